/*
 * Lets the user run the export check by hand, switch the automatic one on or off, and save a PDF
 * report without blocking the window. A report goes from saveProjectReport(), which gathers the
 * values and gets a writer from the view model, through a background task to finishReport(), which
 * restores the box and tells the outcome. The flag writing_ spans that path: it refuses a second
 * report and keeps the button disabled. All words are set in refresh(), so it has to run after
 * construction and again when the language or the project changes.
 */
#include "sidebar/PreflightReportBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/WorkshopLook.h"
#include "viewmodel/StencilProjectViewModel.h"

// Builds the widgets without their words and states, which refresh() supplies. The panel is kept
// by reference and must outlive the box.
PreflightReportBox::PreflightReportBox(SidebarControlsView& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("preflightReportBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_ = workshopTitle(this);
    enabled_ = new QCheckBox(this);
    enabled_->setObjectName(QStringLiteral("preflightEnabled"));
    enabled_->setFont(sidebarFont(11));
    check_ = workshopButton("runExportCheck", "checkmark.shield", this);
    report_ = workshopButton("saveProjectReport", "doc.richtext", this);

    progressRow_ = new QWidget(this);
    progressRow_->setObjectName(QStringLiteral("reportProgress"));
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    progress_ = new QProgressBar(progressRow_);
    progress_->setRange(0, 0);  // the writer tells no steps: a busy bar
    progress_->setTextVisible(false);
    progress_->setFixedSize(48, 8);
    progressText_ = workshopText(9, sidebarSecondaryTextColor(), progressRow_);
    progress->addWidget(progress_, 0, Qt::AlignVCenter);
    progress->addWidget(progressText_, 1);
    progressRow_->hide();

    note_ = workshopNote(this);
    note_->setObjectName(QStringLiteral("reportNote"));
    column->addWidget(title_);
    column->addWidget(enabled_);
    column->addWidget(check_);
    column->addWidget(report_);
    column->addWidget(progressRow_);
    column->addWidget(note_);

    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        // Writes only a real change, so setting the box to the value the model already has does
        // not touch the project.
        if (panel_.projectVM().preflightEnabled() != on) panel_.projectVM().setPreflightEnabled(on);
    });
    connect(check_, &SectionButton::clicked, this, &PreflightReportBox::runExportCheck);
    connect(report_, &SectionButton::clicked, this, &PreflightReportBox::saveProjectReport);
    // The note tells of the report of the picture shown then; another picture or project is not what it wrote.
    connect(&panel_.projectVM(), &StencilProjectViewModel::loadedImageURLChanged, this, [this] {
        // Without a report note there is nothing to take back. Dropping the words as well as the
        // text matters, since the next refresh() would otherwise write the old note again.
        if (!noteWords_) return;
        noteWords_ = nullptr;
        showNote(note_, QString());
    });
}

void PreflightReportBox::refresh()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    const bool hasLayers = !vm.layers().empty();
    title_->setText(loc("EXPORT-PRÜFUNG & BERICHT"));
    enabled_->setText(loc("Vor dem Export prüfen und warnen"));
    enabled_->setToolTip(loc("Prüft vor jedem Export: Plotterbett, Passmarken, leere Folien, winzige Öffnungen und Inseln."));
    {
        // Without the blocker setChecked() would emit toggled, and a mere refresh would run the
        // handler that writes to the model.
        const QSignalBlocker quiet(enabled_);
        enabled_->setChecked(vm.preflightEnabled());
    }
    check_->setText(loc("Jetzt prüfen"));
    check_->setEnabled(hasLayers);
    report_->setText(loc("Projekt-Bericht als PDF"));
    report_->setToolTip(loc("Eine Seite mit Motiv, Folien, Farbmischungen, Reihenfolge, Maßen, Kosten und Hinweisen."));
    // Checking needs only layers and stays possible during a write; the report button also waits
    // for the running report to end.
    report_->setEnabled(hasLayers && !writing_);
    progressText_->setText(loc("Bericht wird geschrieben …"));
    if (noteWords_) showNote(note_, noteWords_());  // worded again, so it follows the language
}

// Findings keep the order of the check. With 20 findings the first 15 become lines; an empty list
// gives an empty string, for which runExportCheck() has its own text.
QString PreflightReportBox::findingLines(const std::vector<PreflightIssue>& issues)
{
    QStringList lines;
    for (size_t i = 0; i < issues.size() && i < mostListed; ++i)
        lines << issues[i].symbol() + QLatin1Char(' ') + issues[i].text;
    return lines.join(QLatin1Char('\n'));
}

// Works whether or not the automatic check is switched on, and unlike the question before an
// export it lists notes of the info level too, so a single note already makes the alert a warning.
void PreflightReportBox::runExportCheck()
{
    const SidebarBoundValues& bound = panel_.bound();
    const std::vector<PreflightIssue> issues =
        panel_.projectVM().preflightIssues(bound.motifWidthMM(), bound.frameMarginMM(), bound.passmarkSizeMM(),
                                           bound.passmarkTypeHole(), bound.holeDiameterMM());
    QMessageBox alert(window());
    alert.setObjectName(QStringLiteral("exportCheckAlert"));
    dressProgramAlert(alert, issues.empty() ? QMessageBox::Information : QMessageBox::Warning,
                      issues.empty() ? loc("Alles in Ordnung") : loc("Prüfergebnis"),
                      issues.empty() ? loc("Keine Auffälligkeiten gefunden.") : findingLines(issues));
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert.exec();
}

QString PreflightReportBox::proposedReportName() const
{
    return panel_.projectVM().proposedFileName(QStringLiteral("_Bericht.pdf"));
}

void PreflightReportBox::saveProjectReport()
{
    // The disabled button does not cover direct calls of this public method, so the flag is tested
    // here as well.
    if (writing_) return;
    SidebarHooks& hooks = panel_.hooks();
    if (!hooks.chooseSaveLocation) return;
    QString path = hooks.chooseSaveLocation(loc("Projekt-Bericht sichern"), proposedReportName());
    if (path.isEmpty()) return;
    // The comparison ignores case: "Motiv.PDF" stays as it is, "Motiv" becomes "Motiv.pdf" and
    // "Motiv.v2" becomes "Motiv.v2.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");

    const SidebarBoundValues& bound = panel_.bound();
    const stencil::MaterialPreset& preset = bound.selectedPreset();
    // The sidebar's values are read here, on the calling thread. The background task receives the
    // finished function and has no need to reach into the widgets.
    std::function<bool(std::string*)> write = panel_.projectVM().reportPDFWriter(
        QUrl::fromLocalFile(path), bound.motifWidthMM(), bound.frameMarginMM(), materialProfileDisplayName(preset.name),
        preset.speedMMPerSec, bound.passmarkSizeMM(), bound.passmarkTypeHole(), bound.holeDiameterMM(),
        panel_.paletteMgr());
    // An empty function means there is nothing to write. This is settled before writing_ and the
    // ticket are set, so the return has no state to undo, and reportFinished is not emitted.
    if (!write) {
        showReportError(loc("Es gibt keine Schablonen oder keine gültige Motivbreite für den Bericht."));
        return;
    }
    // Has to be set before the refresh() below, which disables the report button by this flag.
    writing_ = true;
    // The writer cannot be stopped: closing the window waits for it.
    reportTicket_ = panel_.projectVM().exportsInFlight().begin(
        {}, [] { return ExportsInFlight::Progress{0, 0, loc("Bericht wird geschrieben …")}; });
    noteWords_ = nullptr;
    showNote(note_, QString());
    progressRow_->show();
    refresh();
    // Nothing when written, else the writer's reason.
    reportTask_.start<std::optional<std::string>>(
        this,
        [write = std::move(write),
         writing = reportWriting](const stencil::CancellationToken&) -> std::optional<std::string> {
            if (writing) writing();
            std::string error;
            // Success is the missing value. A failure for which the writer gave no reason returns
            // an empty string, which still counts as a failure.
            if (write(&error)) return std::nullopt;
            return error;
        },
        [this, path](std::optional<std::string> failure) {
            finishReport(!failure, path, failure ? QString::fromStdString(*failure) : QString());
        });
}

// Ends what saveProjectReport() began. It changes widgets, so it must run on the GUI thread. The
// flag is cleared before refresh(), or the report button would stay disabled, and the ticket ends
// before any alert, so an open alert does not keep the export counted as running.
void PreflightReportBox::finishReport(bool written, const QString& path, const QString& error)
{
    writing_ = false;
    reportTicket_.end();
    progressRow_->hide();
    refresh();
    if (written) {
        // Keeps the file name and not the finished sentence, so refresh() can word it again in
        // another language.
        noteWords_ = [name = QFileInfo(path).fileName()] { return locf("Bericht gesichert: %@", {name}); };
        showNote(note_, noteWords_());
    } else {
        const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        // The writer's reason goes on a second line; without one the message ends after the path,
        // with no empty line.
        showReportError(locf("Die Datei „%@“ konnte nicht geschrieben werden.", {file}) +
                        (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
    }
    // Comes last, so a listener finds isWritingReport() false and the note or error already shown.
    emit reportFinished(written);
}

void PreflightReportBox::showReportError(const QString& reason)
{
    const QString message = loc("Der Projekt-Bericht wurde nicht gesichert.");
    if (panel_.hooks().showError) {
        panel_.hooks().showError(message, reason);
        return;
    }
    showProgramAlert(this, QStringLiteral("reportErrorAlert"), message, reason);
}
