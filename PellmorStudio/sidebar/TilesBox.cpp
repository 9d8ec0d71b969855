/*
 * Shows how a large motif is split into tiles for the plotter bed and runs their export. Bed size
 * and overlap live in the view model in millimetres, while the fields are bound through a unit
 * conversion. Changes in the view model or the bound values are gathered into one deferred
 * refresh, preference changes refresh at once, and a second timer moves only the progress bar
 * while an export runs. A press on the export button passes through the size check and the
 * questions before the view model starts, and its finish signal reports failures back here.
 */
#include "sidebar/TilesBox.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kit/DeferredNumberField.h"
#include "kit/GoOnQuestion.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

QColor fitsGreen() { return QColor(48, 209, 88); }

QLabel* boxTitle(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(sidebarFont(9, QFont::Bold));
    setSecondaryText(label);
    return label;
}

QLabel* statusNote(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(sidebarFont(9));
    label->setWordWrap(true);
    // Selectable text lets the user copy the note, for example a path or an error.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSecondaryText(label);
    return label;
}

// Asked anew on each call, so the captions follow a change of unit with the next refresh.
QString unitWord() { return unitInchEnabled() ? QStringLiteral("in") : QStringLiteral("mm"); }

}  // namespace

// The bindings and several connections capture the view model by reference, so it has to outlive
// this box.
TilesBox::TilesBox(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("tilesBox"));
    StencilProjectViewModel& vm = panel_.projectVM();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    title_ = boxTitle(this);
    column->addWidget(title_);

    // Bed width, bed height and overlap, stored in millimetres and shown in the chosen unit.
    const std::array<Binding<double>, 3> stored{{
        {[&vm] { return vm.tileBedW(); }, [&vm](double mm) { vm.setTileBedW(mm); }},
        {[&vm] { return vm.tileBedH(); }, [&vm](double mm) { vm.setTileBedH(mm); }},
        {[&vm] { return vm.tileOverlapMM(); }, [&vm](double mm) { vm.setTileOverlapMM(mm); }},
    }};
    // The order must match the bindings above and the caption indices in refresh: width, height,
    // overlap.
    const std::array<const char*, 3> fieldNames{"tileBedW", "tileBedH", "tileOverlap"};
    auto* fieldsRow = new QHBoxLayout;
    fieldsRow->setSpacing(4);
    for (size_t i = 0; i < fields_.size(); ++i) {
        auto* holder = new QWidget(this);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(1);
        fieldCaptions_[i] = new QLabel(holder);
        fieldCaptions_[i]->setFont(sidebarFont(9));
        // Room above the line for the dots of capital umlauts ("Überlapp"), which reach past the ascent.
        fieldCaptions_[i]->setContentsMargins(0, 2, 0, 0);
        setSecondaryText(fieldCaptions_[i]);
        // The conversion wraps the binding, so the setters above still receive millimetres when
        // the field shows inches.
        fields_[i] = new DeferredNumberField(unitLengthBinding(stored[i]), 3, holder);
        fields_[i]->setObjectName(QString::fromUtf8(fieldNames[i]));
        fields_[i]->setFont(sidebarFont(11));
        fields_[i]->setMinimumWidth(40);
        stack->addWidget(fieldCaptions_[i]);
        stack->addWidget(fields_[i]);
        fieldsRow->addWidget(holder, 1);
    }
    column->addLayout(fieldsRow);

    showGrid_ = new QCheckBox(this);
    showGrid_->setObjectName(QStringLiteral("showTilesOverlay"));
    showGrid_->setFont(sidebarFont(11));
    column->addWidget(showGrid_);

    plan_ = new QLabel(this);
    plan_->setObjectName(QStringLiteral("tilePlan"));
    plan_->setFont(sidebarFont(10));
    plan_->setWordWrap(true);
    column->addWidget(plan_);

    export_ = makeSectionButton("exportTiles", "square.grid.2x2", this);
    export_->setFont(sidebarFont(10));
    column->addWidget(export_);

    progressRow_ = new QWidget(this);
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(6);
    progress_ = new QProgressBar(progressRow_);
    progress_->setObjectName(QStringLiteral("tileExportProgress"));
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(8);
    cancel_ = makeSectionButton("cancelTileExport", "xmark", progressRow_);
    cancel_->setFont(sidebarFont(10));
    cancel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    progressLayout->addWidget(progress_, 1, Qt::AlignVCenter);
    progressLayout->addWidget(cancel_);
    column->addWidget(progressRow_);

    note_ = statusNote(this);
    note_->setObjectName(QStringLiteral("tileExportNote"));
    column->addWidget(note_);

    // clicked fires for the user's click but not for setChecked, so refresh can set the box
    // without writing the value back.
    connect(showGrid_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setShowTilesOverlay(on); });
    connect(export_, &SectionButton::clicked, this, &TilesBox::chooseTileExportFolder);
    connect(cancel_, &SectionButton::clicked, this, [&vm] { vm.cancelTileExport(); });
    // Only the box that started an export reports its failure (a second box on the same project stays quiet).
    connect(&vm, &StencilProjectViewModel::tileExportFinished, this, [this](bool succeeded, const QString& message) {
        if (!startedExport_) return;
        // Cleared after a success too, otherwise this box would later claim the failure of an
        // export that another one started.
        startedExport_ = false;
        if (!succeeded) showFailure(loc("Kachel-Export fehlgeschlagen"), message);
    });

    // Fires once, on the next turn of the event loop. A burst of changes thus costs a single
    // refresh, which reads the values as they stand after the whole burst.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &TilesBox::refresh);
    // Progress is polled ten times a second and touches only the bar, so a running export does not
    // rebuild the texts and the plan each time.
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &TilesBox::refreshProgress);
    connect(&vm, &StencilProjectViewModel::objectWillChange, this, &TilesBox::scheduleRefresh);
    connect(&panel_.bound(), &SidebarBoundValues::changed, this, &TilesBox::scheduleRefresh);
    // Language and unit switches show at once, also to a panel redrawn in the same turn.
    connect(&Preferences::shared(), &Preferences::changed, this, &TilesBox::refresh);
    refresh();
}

void TilesBox::scheduleRefresh()
{
    // A refresh that is already waiting will cover this change as well.
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void TilesBox::refresh()
{
    // This run does the work of a pending one, so a direct call is not followed by a second
    // refresh.
    refreshTimer_->stop();
    StencilProjectViewModel& vm = panel_.projectVM();
    const SidebarBoundValues& bound = panel_.bound();

    title_->setText(loc("GROSSE MOTIVE – KACHELN"));
    fieldCaptions_[0]->setText(locf("Bett B (%@)", {unitWord()}));
    fieldCaptions_[1]->setText(locf("Bett H (%@)", {unitWord()}));
    fieldCaptions_[2]->setText(loc("Überlapp"));
    // Rereads the bound values, so the numbers change together with the unit in the captions.
    for (DeferredNumberField* field : fields_) field->refresh();
    showGrid_->setText(loc("Kachelraster in der Vorschau"));
    showGrid_->setChecked(vm.showTilesOverlay());

    const stencil::TilePlan plan = vm.tilePlan(bound.motifWidthMM(), bound.frameMarginMM());
    // The first factor is widened so that the product is formed in 64 bits: 70000 × 70000 tiles
    // are 4.9 billion, too many for 32 bits.
    const int64_t tiles = int64_t(plan.nx) * plan.ny;
    // One tile means that the motif fits as it is. A count of 0 takes the same green branch.
    if (tiles > 1) {
        plan_->setText(locf("%d × %d = %d Kacheln à %@ × %@ Motiv (je + Rahmen und Passmarken)",
                            {plan.nx, plan.ny, tiles, formatLength(0, plan.tileW), formatLength(0, plan.tileH)}));
        setTextColor(plan_, sidebarOrange());
    } else {
        plan_->setText(loc("✓ Passt auf eine Folie – keine Aufteilung nötig."));
        setTextColor(plan_, fitsGreen());
    }
    export_->setVisible(tiles > 1);
    export_->setText(loc("Kacheln exportieren (SVG + DXF)"));
    export_->setToolTip(loc("Schneidet jede Ebene in Kacheln, die auf das Plotterbett passen. Jede Kachel bekommt "
                            "eigenen Rahmen und eigene Passmarken; benachbarte Kacheln überlappen."));
    export_->setEnabled(!vm.isExportingTiles());

    cancel_->setText(loc("Abbrechen"));
    cancel_->setToolTip(loc("Bricht den Kachel-Export ab; bereits geschriebene Kacheln werden verworfen."));
    progressRow_->setVisible(vm.isExportingTiles());
    // Acts only when the timer and the export disagree. Calling start() on a running timer would
    // begin its 100 ms anew, and frequent refreshes could then keep it from ever firing.
    if (vm.isExportingTiles() != progressTimer_->isActive()) {
        if (vm.isExportingTiles())
            progressTimer_->start();
        else
            progressTimer_->stop();
    }
    // Sets the bar right away instead of leaving the value of the previous export until the first
    // tick.
    refreshProgress();

    note_->setText(vm.tileExportNote());
    // Hidden when empty, so that it leaves no gap in the column.
    note_->setVisible(!vm.tileExportNote().isEmpty());
}

void TilesBox::refreshProgress()
{
    const auto [written, expected] = panel_.projectVM().tileExportProgress();
    // The bar counts in whole per-mille, so huge plans fit its integer range.
    progress_->setRange(0, 1000);
    // Multiplying before dividing keeps the fraction: 37 of 120 files give 308 per mille, whereas
    // 37 / 120 in whole numbers would be 0. The test avoids a division by zero before the expected
    // count is known.
    progress_->setValue(expected > 0 ? int(written * 1000 / expected) : 0);
}

// Returns the message for the first unusable size in the order of the table, or nothing when all
// of them will do. Later problems show only once the earlier ones are corrected.
std::optional<QString> TilesBox::sizeProblem(double motifWidthMM, double marginMM, double bedWMM, double bedHMM,
                                             double overlapMM, double passSzMM, double holeDiameterMM)
{
    // The name is the untranslated text; loc() translates it when a message is built, so the table
    // holds no language of its own.
    struct Size {
        const char* name;
        double value;
        bool mayBeZero;
    };
    // A negative overlap counts as none; everything else must be a real, usable length.
    const Size sizes[] = {
        {LOC_NOOP("Motivbreite"), motifWidthMM, false},
        {LOC_NOOP("Bett-Breite"), bedWMM, false},
        {LOC_NOOP("Bett-Höhe"), bedHMM, false},
        {LOC_NOOP("Rahmen"), marginMM, true},
        {LOC_NOOP("Überlapp"), std::max(overlapMM, 0.0), true},
        {LOC_NOOP("Passmarken-Größe"), passSzMM, true},
        {LOC_NOOP("Bohrungs-Durchmesser"), holeDiameterMM, true},
    };
    for (const Size& size : sizes) {
        // isfinite turns away infinity and not-a-number, which a test against 0 alone would not do
        // for infinity. A bed width of 0 is refused and a frame of 0 passes. An overlap of -3
        // arrives here as 0, while one that is not a number survives the max in the table and is
        // refused.
        const bool usable = std::isfinite(size.value) && (size.mayBeZero ? size.value >= 0 : size.value > 0);
        if (!usable)
            return locf("„%@“ ist keine gültige Größe (%@). Bitte eine Zahl größer als 0 eingeben.",
                        {loc(size.name), QString::number(size.value)});
    }
    return std::nullopt;
}

void TilesBox::chooseTileExportFolder()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    // The button is disabled during an export, but only a refresh does that, so the state is asked
    // again here.
    if (vm.isExportingTiles()) return;
    const SidebarBoundValues& bound = panel_.bound();
    // Both values are copied once, so the check, the plan and the export agree on them even though
    // dialogs run in between.
    const double motifWidthMM = bound.motifWidthMM(), marginMM = bound.frameMarginMM();
    if (const std::optional<QString> problem =
            sizeProblem(motifWidthMM, marginMM, vm.tileBedW(), vm.tileBedH(), vm.tileOverlapMM(),
                        bound.passmarkSizeMM(), bound.holeDiameterMM())) {
        showFailure(loc("Kachel-Export nicht möglich"), *problem);
        return;
    }
    const stencil::TilePlan plan = vm.tilePlan(motifWidthMM, marginMM);
    const int64_t tiles = int64_t(plan.nx) * plan.ny;
    if (tiles > tileCountToAskAbout) {
        // Every film gets an SVG and a DXF file per tile.
        const int64_t films = std::max<int64_t>(vm.foilCount(), 1);
        // Tiles are counted per film, files over all films: 300 tiles on 4 films make 300 × 4 × 2
        // = 2400 files. A film count of 0 is taken as 1, so the question does not speak of 0
        // files.
        if (!askAboutTileCount(tiles, tiles * films * 2)) return;
    }
    // An unset callback means there is nothing to confirm; one that is set can still stop the
    // export.
    if (confirmBeforeExport && !confirmBeforeExport()) return;
    // Without a folder dialog there is no target, and the call ends with nothing started.
    if (!panel_.hooks().chooseFolder) return;
    const QString folder = panel_.hooks().chooseFolder(loc("Zielordner für den Kachel-Export wählen"));
    if (folder.isEmpty()) return;
    // Set before the start, so that a finish signal sent from within the call would still be taken
    // as this box's own.
    startedExport_ = true;
    vm.startTileExport(motifWidthMM, marginMM, bound.passmarkSizeMM(), bound.passmarkTypeHole(),
                       bound.holeDiameterMM(), panel_.paletteMgr(), QUrl::fromLocalFile(folder));
    // Shows the progress row and locks the button at once instead of waiting for the deferred
    // refresh.
    refresh();
}

// Returns whether the user wants to go on. The first number is the tiles of one film, the second
// the upper limit of files for the whole export.
bool TilesBox::askAboutTileCount(int64_t tiles, int64_t files)
{
    GoOnQuestion question;
    question.objectName = QStringLiteral("tileCountQuestion");
    question.icon = QMessageBox::Question;
    question.text = locf("Das Motiv wird in %@ Kacheln je Folie geteilt.", {tiles});
    question.details =
        locf("Der Export schreibt bis zu %@ Dateien. Stimmen Motivbreite und Bettgröße? Trotzdem exportieren?", {files});
    question.action = loc("Exportieren");
    question.actionName = QStringLiteral("exportTiles");
    return askToGoOn(this, question);
}

void TilesBox::showFailure(const QString& message, const QString& details)
{
    // The panel's hook has precedence. The alert below is the fallback, so a failure is shown even
    // when no hook is set.
    if (panel_.hooks().showError) {
        panel_.hooks().showError(message, details);
        return;
    }
    showProgramAlert(this, QStringLiteral("tileExportError"), message, details);
}
