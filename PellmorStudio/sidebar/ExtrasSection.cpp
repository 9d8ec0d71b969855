/*
 * Offers settings templates, sorting of the layers, and the PNG series and batch exports, with one
 * status row shared by both exports. Buttons call hooks of the panel or methods of the view model,
 * and the view model's signals bring back the outcome. refreshStatus() derives the row from the
 * view model's state and the short-lived note in pngNote_, and it also starts and stops the timer
 * that calls it while an export runs. refresh() updates texts and enabled states, rebuilds the
 * templates menu and ends with the status row.
 */
#include "sidebar/ExtrasSection.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "viewmodel/ViewModelSettings.h"

using stencil::SettingsTemplate;

namespace {

// The status row's text, wrapped between words and, where one word (a picture's file name) is wider than
// the row, inside it: the text never asks the sidebar for more width than the row has.
class WrapAnywhereStatusLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // Tells the layout to ask heightForWidth(), so the row grows when the text needs more lines.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The margins are taken off before wrapping and added again to the height. Rounding up
        // keeps the last line from being cut: three lines of 13.5 px need 41 px, not 40.
        const QMargins m = contentsMargins();
        QTextLayout layout(text(), font());
        return int(std::ceil(linesIn(layout, width - m.left() - m.right()))) + m.top() + m.bottom();
    }
    QSize minimumSizeHint() const override
    {
        // This small minimum lets the layout make the label narrower than its longest word, which
        // linesIn() then breaks.
        const QMargins m = contentsMargins();
        // A few characters wide, one line high: the rest comes from wrapping.
        return {fontMetrics().averageCharWidth() * 4 + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        // The width of the unwrapped text; the extra pixel keeps rounding from forcing a second
        // line.
        const int width = fontMetrics().horizontalAdvance(text()) + 1 + m.left() + m.right();
        return {width, heightForWidth(width)};
    }

protected:
    // Replaces the base class's painting completely, so only plain text in the palette's colour is
    // drawn. It uses the same linesIn() as heightForWidth(), so the drawn lines fit the measured
    // height. In an area 40 px high, a text of 28 px starts 6 px down; one of 60 px starts at the
    // top and not above it.
    void paintEvent(QPaintEvent*) override
    {
        const QRect area = contentsRect();
        QTextLayout layout(text(), font());
        const qreal height = linesIn(layout, area.width());
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        // Vertically centred, as a label sets its text.
        layout.draw(&painter, QPointF(area.left(), area.top() + std::max(0.0, (area.height() - height) / 2)));
    }

private:
    // Lays `layout` out in lines of `width`; returns their total height.
    static qreal linesIn(QTextLayout& layout, int width)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        // createLine() returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Taking off the margins can leave a width of zero or less; at least one pixel is
            // used.
            line.setLineWidth(std::max(1, width));
            // Each line starts where the one before ended: lines of 14 px lie at 0, 14 and 28 and
            // add up to 42. The positions stay in the layout, which paintEvent() then draws.
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        return height;
    }
};

}  // namespace

ExtrasSection::ExtrasSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("extrasSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    templates_ = new QToolButton(this);
    templates_->setObjectName(QStringLiteral("templatesMenu"));
    templates_->setFont(sidebarFont(11));
    // A click opens the menu at once; the button has no action of its own.
    templates_->setPopupMode(QToolButton::InstantPopup);
    templates_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    templates_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    templates_->setIcon(QIcon(sidebarSymbol(QStringLiteral("slider.horizontal.below.rectangle"),
                                            sidebarPrimaryTextColor(), 11, this)));
    menu_ = new QMenu(templates_);
    templates_->setMenu(menu_);
    column->addWidget(templates_);

    orderLayers_ = makeSectionButton("orderLayers", "arrow.up.arrow.down", this);
    column->addWidget(orderLayers_);
    auto* exports = new QHBoxLayout;
    exports->setSpacing(6);
    pngSeries_ = makeSectionButton("pngSeries", "photo.stack", this);
    batch_ = makeSectionButton("batchExport", "square.stack.3d.up", this);
    exports->addWidget(pngSeries_, 1);
    exports->addWidget(batch_, 1);
    column->addLayout(exports);

    statusRow_ = new QWidget(this);
    auto* status = new QHBoxLayout(statusRow_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(6);
    statusProgress_ = new QProgressBar(statusRow_);
    statusProgress_->setObjectName(QStringLiteral("extrasProgress"));
    // Equal limits of 0 make Qt show a busy bar without a value; refreshStatus() sets a real range
    // for a PNG series.
    statusProgress_->setRange(0, 0);
    statusProgress_->setTextVisible(false);
    statusProgress_->setFixedSize(48, 8);
    statusText_ = new WrapAnywhereStatusLabel(statusRow_);
    statusText_->setObjectName(QStringLiteral("batchStatus"));
    statusText_->setFont(sidebarFont(10));
    // Wrapped over as many lines as it takes: the end of a batch names every picture that failed and why.
    statusText_->setWordWrap(true);
    setSecondaryText(statusText_);
    cancel_ = makeSectionButton("cancelExtrasExport", "xmark", statusRow_);
    cancel_->setFont(sidebarFont(10));
    cancel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    status->addWidget(statusProgress_, 0, Qt::AlignVCenter);
    status->addWidget(statusText_, 1);
    status->addWidget(cancel_, 0, Qt::AlignVCenter);
    column->addWidget(statusRow_);

    // The count of written films is polled while a series runs; the outcome note goes after a while.
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(150);
    connect(progressTimer_, &QTimer::timeout, this, &ExtrasSection::refreshStatus);
    pngNoteClear_ = new QTimer(this);
    pngNoteClear_->setSingleShot(true);
    pngNoteClear_->setInterval(pngNoteMs);
    // Removes the note first, so that refreshStatus() finds no text and hides the row, unless an
    // export or a batch status has something to show.
    connect(pngNoteClear_, &QTimer::timeout, this, [this] {
        pngNote_ = nullptr;
        refreshStatus();
    });
    connect(&panel_.projectVM(), &StencilProjectViewModel::pngSeriesFinished, this, &ExtrasSection::pngSeriesFinished);
    // The note tells of the films of the picture shown then; another picture or project is not what it wrote.
    connect(&panel_.projectVM(), &StencilProjectViewModel::loadedImageURLChanged, this, [this] {
        if (!pngNote_) return;
        pngNote_ = nullptr;
        pngNoteClear_->stop();
        refreshStatus();
    });
    // After the view model has finished its own bookkeeping: the outcome may raise an alert.
    connect(&panel_.projectVM(), &StencilProjectViewModel::batchFinished, this, &ExtrasSection::batchFinished,
            Qt::QueuedConnection);
    // One button serves both exports. The batch is asked first, in the same order as the tooltip
    // in refreshStatus().
    connect(cancel_, &SectionButton::clicked, this, [this] {
        StencilProjectViewModel& vm = panel_.projectVM();
        if (vm.isBatchRunning())
            vm.cancelBatch();
        else
            vm.cancelPNGSeriesExport();
        // Stopping can take a while, so the button is disabled against repeated requests.
        // refreshStatus() enables it again once nothing runs.
        cancel_->setEnabled(false);
    });

    connect(orderLayers_, &SectionButton::clicked, this, [this] {
        if (panel_.hooks().autoOrderLayersLightToDark) panel_.hooks().autoOrderLayersLightToDark();
    });
    connect(pngSeries_, &SectionButton::clicked, this, &ExtrasSection::exportPngSeries);
    connect(batch_, &SectionButton::clicked, this, &ExtrasSection::startBatch);
}

// Also runs after an export has started or ended, because the enabled states of both export
// buttons depend on it.
void ExtrasSection::refresh()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    templates_->setText(loc("Voreinstellungen"));
    templates_->setToolTip(loc("Komplette Einstellungssätze speichern, laden und löschen."));
    rebuildTemplatesMenu();

    orderLayers_->setText(loc("Reihenfolge: hell → dunkel"));
    orderLayers_->setToolTip(loc("Sortiert die Ebenen nach Helligkeit, helle Töne zuerst."));
    // With fewer than two layers there is nothing to sort.
    orderLayers_->setEnabled(vm.layers().size() >= 2);
    pngSeries_->setText(loc("PNG-Serie"));
    pngSeries_->setToolTip(loc("Exportiert jede Folie als farbiges PNG mit Transparenz (zum Prüfen oder Drucken)."));
    // The hooks are optional: an export button whose hook is not set stays disabled.
    pngSeries_->setEnabled(!vm.layers().empty() && !vm.isExportingPNGSeries() && bool(panel_.hooks().exportPNGSeries));
    batch_->setText(loc("Stapel-Export"));
    batch_->setToolTip(loc("Mehrere Bilder mit den aktuellen Einstellungen berechnen und je Bild ein Export-Bundle erzeugen."));
    batch_->setEnabled(!vm.isBatchRunning() && bool(panel_.hooks().runBatch));

    refreshStatus();
}

void ExtrasSection::refreshStatus()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    const bool png = vm.isExportingPNGSeries();
    const bool running = vm.isBatchRunning() || png;
    // The timer is touched only when the running state changes. Starting an active timer begins
    // its interval again, so frequent refreshes could keep putting off the next poll.
    if (running != progressTimer_->isActive()) {
        if (running)
            progressTimer_->start();
        else
            progressTimer_->stop();
    }
    // Only done when nothing runs; otherwise the next poll would undo the disabling after a click
    // on cancel.
    if (!running) cancel_->setEnabled(true);
    cancel_->setText(loc("Abbrechen"));
    cancel_->setToolTip(vm.isBatchRunning()
                            ? loc("Hält den Stapel-Export nach dem Bild an, das gerade berechnet wird.")
                            : loc("Hält die PNG-Serie an; bereits geschriebene Folien bleiben erhalten."));
    cancel_->setVisible(running);
    statusProgress_->setVisible(running);
    QString text;
    // The order decides what the row tells: a batch status first, then the progress of a PNG
    // series, then the note. A batch status left standing would therefore hide the progress of a
    // series, which is why exportPngSeries() dismisses it.
    if (vm.batchStatus()) {
        text = *vm.batchStatus();
        statusProgress_->setRange(0, 0);  // a batch tells its pictures in the text: a busy bar
    } else if (png) {
        const auto [written, expected] = vm.pngSeriesProgress();
        text = expected == 1 ? locf("PNG-Serie: %@ von 1 Folie …", {written})
                             : locf("PNG-Serie: %@ von %@ Folien …", {written, expected});
        // With nothing expected the range would be 0 to 0, which is the busy bar; at least 1
        // prevents that. With 5 of 12 films written the bar runs from 0 to 12 and stands at 5.
        statusProgress_->setRange(0, int(std::max<int64_t>(expected, 1)));
        statusProgress_->setValue(int(written));
    } else {
        // The note is a function and not a stored string, so its text is made again in the
        // language set at the time.
        text = pngNote_ ? pngNote_() : QString();
    }
    // Hiding the row also hides the bar and the cancel button inside it.
    statusRow_->setVisible(!text.isEmpty());
    statusText_->setText(text);
}

void ExtrasSection::rebuildTemplatesMenu()
{
    menu_->clear();
    // The delete submenu is a child widget of the menu, which clearing the actions leaves alive.
    if (removeMenu_) removeMenu_->deleteLater();
    // Must be reset, because without templates the method returns before it makes a new submenu,
    // and the next rebuild would use the old pointer. The old submenu goes through deleteLater()
    // and not delete, so it survives until control is back in the event loop, even if one of its
    // own actions led here.
    removeMenu_ = nullptr;
    QAction* save = menu_->addAction(loc("Aktuelle Einstellungen speichern …"));
    connect(save, &QAction::triggered, this, [this] {
        // Emptied before the alert opens, so that the name typed last time does not show again.
        panel_.setNewTemplateName(QString());
        panel_.setShowSaveTemplateAlert(true);
    });
    const std::vector<SettingsTemplate>& templates = panel_.templateMgr().templates();
    if (templates.empty()) return;
    menu_->addSeparator();
    for (const SettingsTemplate& entry : templates) {
        QAction* apply = menu_->addAction(QString::fromStdString(entry.name));
        // The lambda holds its own copy of the template, so the action does not depend on the
        // manager's list staying unchanged.
        connect(apply, &QAction::triggered, this, [this, entry] { applyTemplate(entry); });
    }
    menu_->addSeparator();
    removeMenu_ = menu_->addMenu(loc("Voreinstellung löschen"));
    for (const SettingsTemplate& entry : templates) {
        QAction* action = removeMenu_->addAction(QString::fromStdString(entry.name));
        // The copy matters here too: a reference into the list would point at the very element
        // being removed.
        connect(action, &QAction::triggered, this, [this, entry] { panel_.templateMgr().remove(entry); });
    }
}

void ExtrasSection::applyTemplate(const SettingsTemplate& settingsTemplate)
{
    StencilProjectViewModel& vm = panel_.projectVM();
    // The template gets the project's current values and returns the full set, from which the
    // calls below take the fields they name.
    const stencil::SettingValues values = settingsTemplate.appliedTo(ViewModelSettings::current(vm));
    // What a template holds; its sizes and painting ground reach the project through the sidebar.
    using ViewModelSettings::Field;
    ViewModelSettings::apply(vm, values,
                             {Field::kLayers, Field::rdpEpsilon, Field::bleedPx, Field::cleanVal, Field::bridgeWidth,
                              Field::tracingEngine, Field::splitMode, Field::isBleachMode, Field::bridgeStyle,
                              Field::maxBridgeLengthMM, Field::removeBackground, Field::backgroundMaskGrow});

    SidebarBoundValues& bound = panel_.bound();
    // The three bound values are set after the fields above and before the recalculation.
    bound.setMotifWidthMM(values.motifWidthMM);
    bound.setFrameMarginMM(values.frameMarginMM);
    bound.setSelectedSubstrate(values.substrate);
    ViewModelSettings::apply(vm, values, {Field::substrate});
    // Called once at the end, so that the computation sees the complete set and not a mixture of
    // old and new values.
    panel_.triggerRecalculate();
}

void ExtrasSection::exportPngSeries()
{
    SidebarHooks& hooks = panel_.hooks();
    // Each return up to the folder check leaves everything as it was, including the note of an
    // earlier series; an empty folder means that none was chosen.
    if (!hooks.chooseFolder || !hooks.exportPNGSeries) return;
    const QString folder = hooks.chooseFolder(loc("Ordner für die PNG-Serie wählen"));
    if (folder.isEmpty()) return;
    // A note left from an earlier series would otherwise still be there when this one ends in an
    // error, and pngSeriesFinished() would show it again as if it belonged to this one.
    pngNote_ = nullptr;
    pngNoteClear_->stop();
    panel_.projectVM().dismissBatchStatus();  // the row tells of this series now
    if (!hooks.exportPNGSeries(folder)) {
        if (hooks.showError) hooks.showError(loc("PNG-Serie konnte nicht geschrieben werden"), folder);
        return;
    }
    // Disables the series button while the series runs and, through refreshStatus(), starts the
    // polling.
    refresh();
}

// Joins the causes with line breaks and cuts the list at mostCausesListed. A list of exactly that
// length is shown whole; one more cause adds a last line with "…".
QString ExtrasSection::causeLines(const QStringList& causes)
{
    QStringList lines = causes.mid(0, mostCausesListed);
    if (causes.size() > mostCausesListed) lines << QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

void ExtrasSection::pngSeriesFinished(int written, int expected, bool cancelled, const QString& folder,
                                      const QStringList& failures)
{
    SidebarHooks& hooks = panel_.hooks();
    // Only the last part of the path, "Films" for "/home/user/Films", to keep the note short.
    const QString where = QFileInfo(folder).fileName();
    // Tested first, so that a series cancelled before its first film gives a note and not an
    // error. After that the order runs from none written to some to all: 0 of 12 and 7 of 12 raise
    // an error, 12 of 12 leaves a note.
    if (cancelled) {
        pngNote_ = [written, expected] {
            return expected == 1 ? locf("PNG-Serie abgebrochen: %@ von 1 Folie geschrieben.", {int64_t(written)})
                                 : locf("PNG-Serie abgebrochen: %@ von %@ Folien geschrieben.",
                                        {int64_t(written), int64_t(expected)});
        };
    } else if (written == 0) {
        // Names the causes when there are any, else the folder.
        if (hooks.showError)
            hooks.showError(loc("PNG-Serie konnte nicht geschrieben werden"),
                            failures.isEmpty() ? folder : causeLines(failures));
    } else if (written < expected) {
        // Some films could not be written (a full disk, too little memory): never reported as done.
        const QString count =
            locf("%@ von %@ Folien nach „%@“ geschrieben.", {int64_t(written), int64_t(expected), folder});
        if (hooks.showError)
            hooks.showError(loc("PNG-Serie unvollständig"),
                            failures.isEmpty() ? count : count + QLatin1Char('\n') + causeLines(failures));
    } else {
        pngNote_ = [written, where] {
            return written == 1 ? locf("1 Folie als PNG nach „%@“ geschrieben.", {where})
                                : locf("%@ Folien als PNG nach „%@“ geschrieben.", {int64_t(written), where});
        };
    }
    // The error cases set no note, so there is nothing to clear later. Starting the timer gives a
    // new note its full time.
    if (pngNote_) pngNoteClear_->start();
    refresh();
}

// Asks for the pictures and then for the folder; leaving either choice empty ends the method
// before anything has started.
void ExtrasSection::startBatch()
{
    SidebarHooks& hooks = panel_.hooks();
    if (!hooks.choosePictures || !hooks.chooseFolder || !hooks.runBatch) return;
    const QStringList pictures = hooks.choosePictures(loc("Bilder für den Stapel-Export wählen"));
    if (pictures.isEmpty()) return;
    const QString folder = hooks.chooseFolder(loc("Zielordner für den Stapel-Export wählen"));
    if (folder.isEmpty()) return;
    hooks.runBatch(pictures, folder);
    // Comes before the scrolling below, because the row is hidden until refreshStatus() has a text
    // for it.
    refresh();
    // The batch tells its progress only in the status row: it must be in sight.
    if (panel_.projectVM().isBatchRunning()) panel_.bringIntoView(statusRow_);
}

void ExtrasSection::batchFinished()
{
    refresh();
    // isVisible() is false as well when a parent widget is hidden, so the panel does not scroll to
    // a row that cannot be seen.
    if (statusRow_->isVisible()) panel_.bringIntoView(statusRow_);
    const QStringList failures = panel_.projectVM().batchFailureLines();
    // The alert comes last, when buttons and status row already show the finished state. Without
    // failures, or without the hook, the status row alone tells the outcome.
    if (failures.isEmpty() || !panel_.hooks().showError) return;
    panel_.hooks().showError(loc("Stapel-Export: Nicht alle Bilder wurden exportiert."), causeLines(failures));
}
