/*
 * Hands single films to external programs and writes the whole production bundle to a folder. A
 * hand-over runs at once on the calling thread: it writes the files, picks part A or B and
 * launches the program. A bundle takes its values into a shared BundleJob, exports on a worker
 * thread and sends progress and outcome back to the GUI thread as queued calls. While job_ is set
 * a bundle is running, which blocks a second one and shows the progress row. refresh() derives
 * texts and states from the view model, job_ and noteWords_, so code that changes one of these
 * calls it afterwards.
 */
#include "sidebar/HandoverExportBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <optional>

#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/NameTrimming.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/PreExportGate.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/TargetProgramsPopover.h"
#include "viewmodel/PaletteSnapshot.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "viewmodel/WorkPool.h"

namespace qlp = QuickLaunchPrograms;
using stencil::StencilExporter::BundleParameters;

namespace {

// Thrown from the per-file callback to stop a bundle export; the export then removes what it wrote.
struct BundleCancelled {};

QColor boxTint() { return sectionTintColor(QString::fromUtf8(SidebarControlsView::handoverExportId)); }

// completeBaseName() cuts off just the last suffix, so "motif_2_B.svg" is tested as "motif_2_B"
// and counts as part B.
bool isPartB(const QUrl& file) { return QFileInfo(file.toLocalFile()).completeBaseName().endsWith(QLatin1String("_B")); }

QString writtenFilesText(int64_t written)
{
    return written == 1 ? loc("1 Datei geschrieben") : locf("%@ Dateien geschrieben", {written});
}

}  // namespace

// Everything a bundle export needs, owned by the export's thread and the box together: the values taken
// when it started, a copy of the palettes (the user may edit the library meanwhile) and the cancel flag.
struct HandoverExportBox::BundleJob {
    // Filled on the GUI thread before the work starts. The worker makes its own copy and adds the
    // file callback there.
    BundleParameters parameters;
    std::unique_ptr<PaletteSnapshot> palette;
    std::function<void(const QString&)> fileWritten;
    // With the background removed, the search for the part the removal keeps: the outline follows it.
    std::function<std::optional<stencil::MaskBytes>(const stencil::CancellationToken&)> keptSubject;
    // Cancelling has two channels: this source reaches into the search for the kept part through
    // its token, while the flag below is checked between the steps and after each written file.
    stencil::CancellationSource stop;
    // Set by the GUI thread and read by the worker, hence atomic; the same goes for the counter,
    // which the worker raises and the GUI reads.
    std::atomic<bool> cancelled{false};
    std::atomic<int> written{0};
    // An estimate that sets the end of the progress bar, not a promise; more files than this may
    // be written.
    int expectedFiles = 1;
};

// The result the worker hands back, copied into the queued call. It starts as failed, so success
// has to be set explicitly; error is filled on failure, files and folder on success.
struct HandoverExportBox::BundleOutcome {
    enum class Kind { written, cancelled, failed } kind = Kind::failed;
    QString error;
    int files = 0;
    QString folder;
};

HandoverExportBox::HandoverExportBox(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("handoverExportContent"));
    // A replaceable function, so that a hand-over can be run without starting a real program.
    // handOver() treats an empty one as a failed start.
    launch = [](const QString& appPath, const QUrl& file) { return ExternalLauncher::launch(appPath, file); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 11, 10, 8);
    title_ = new SectionIconLabel(QString(), QStringLiteral("paperplane"), boxTint(), header);
    QFont titleFont = font();
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    setTextColor(title_, boxTint());
    gear_ = new QToolButton(header);
    gear_->setObjectName(QStringLiteral("targetProgramsGear"));
    gear_->setAutoRaise(true);
    gear_->setCursor(Qt::PointingHandCursor);
    gear_->setIcon(QIcon(sidebarSymbol(QStringLiteral("gearshape"), sidebarSecondaryTextColor(), 11, this)));
    headerRow->addWidget(title_);
    headerRow->addStretch(1);
    headerRow->addWidget(gear_);
    column->addWidget(header);

    auto* stack = new QWidget(this);
    setSectionTint(stack, boxTint());
    auto* buttons = new QVBoxLayout(stack);
    buttons->setContentsMargins(14, 4, 14, 14);
    buttons->setSpacing(8);
    bundle_ = makeSectionButton("productionBundle", "archivebox", stack, true);
    buttons->addWidget(bundle_);
    auto* slotRow = new QHBoxLayout;
    slotRow->setSpacing(6);
    slot1_ = makeSectionButton("quickLaunch1", "arrow.up.forward.app", stack);
    slot2_ = makeSectionButton("quickLaunch2", "arrow.up.forward.app", stack);
    // Two program names side by side in the narrow panel: one size smaller than the other buttons.
    for (SectionButton* slot : {slot1_, slot2_}) slot->setFont(sidebarFont(10));
    slotRow->addWidget(slot1_, 1);
    slotRow->addWidget(slot2_, 1);
    buttons->addLayout(slotRow);

    progressRow_ = new QWidget(stack);
    auto* progressLine = new QHBoxLayout(progressRow_);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->setSpacing(6);
    progress_ = new QProgressBar(progressRow_);
    progress_->setObjectName(QStringLiteral("bundleProgress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    cancel_ = new SectionButton(QString(), SectionButton::Kind::standard, progressRow_);
    cancel_->setObjectName(QStringLiteral("cancelBundle"));
    cancel_->setFont(sidebarFont(10));
    cancel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    progressLine->addWidget(progress_, 1, Qt::AlignVCenter);
    progressLine->addWidget(cancel_);
    progressRow_->hide();
    buttons->addWidget(progressRow_);

    note_ = new QLabel(stack);
    note_->setObjectName(QStringLiteral("bundleNote"));
    note_->setFont(sidebarFont(10));
    note_->setWordWrap(true);
    setSecondaryText(note_);
    note_->hide();
    buttons->addWidget(note_);
    column->addWidget(stack);

    popover_ = new TargetProgramsPopover(panel_, gear_);

    // The button does not open the popover itself; it flips the panel's state.
    connect(gear_, &QToolButton::clicked, this,
            [this] { panel_.setShowSettingsPopover(!panel_.showSettingsPopover()); });
    connect(bundle_, &SectionButton::clicked, this, &HandoverExportBox::exportProductionBundle);
    connect(slot1_, &SectionButton::clicked, this, [this] { handOver(1); });
    connect(slot2_, &SectionButton::clicked, this, [this] { handOver(2); });
    connect(cancel_, &SectionButton::clicked, this, &HandoverExportBox::cancelBundleExport);

    // The view model and the preferences tell before they change: read them once the change is done.
    refreshTimer_ = new QTimer(this);
    // An interval of 0 fires once control is back in the event loop, when the announced change has
    // been made.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &HandoverExportBox::refresh);
    connect(&panel_.projectVM(), &StencilProjectViewModel::objectWillChange, this, &HandoverExportBox::scheduleRefresh);
    connect(&Preferences::shared(), &Preferences::changed, this, &HandoverExportBox::scheduleRefresh);
    // This signal reports a change already made, so the tooltips of the slots are refreshed
    // directly and without the timer.
    connect(&panel_, &SidebarControlsView::lightBurnPartIndexChanged, this, &HandoverExportBox::refresh);
    // The note tells of the last bundle of the picture shown then; another picture is not what it wrote.
    connect(&panel_.projectVM(), &StencilProjectViewModel::loadedImageURLChanged, this, [this] {
        // Without a note there is nothing to take back, and the refresh is saved.
        if (!noteWords_) return;
        noteWords_ = nullptr;
        note_->setToolTip(QString());
        refresh();
    });
    refresh();
}

// The worker holds its own reference to the job, so the job outlives this box until the export has
// ended. Queued calls find the guard empty and do nothing.
HandoverExportBox::~HandoverExportBox()
{
    // A running export stops at its next file and removes what it wrote; nothing reaches this box any more.
    if (job_) job_->cancelled = true;
    delete popover_;
}

void HandoverExportBox::scheduleRefresh()
{
    // A running timer is left alone, so a burst of change signals ends in a single refresh.
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

// Gives " (A)" or " (B)" when split mode is on and the target's path, or its name if the path is
// blank, contains "lightburn" in any case. Otherwise the result is empty, which handOver() reads
// as "no alternating parts". An even index means A and an odd one B, so index 3 gives " (B)".
QString HandoverExportBox::lightBurnPartHint(const QString& appName, const QString& appPath) const
{
    const QString& names = trimmedBlanksAndTabs(appPath).isEmpty() ? appName : appPath;
    if (!panel_.projectVM().splitMode() || !names.toLower().contains(QLatin1String("lightburn"))) return QString();
    return panel_.lightBurnPartIndex() % 2 == 0 ? QStringLiteral(" (A)") : QStringLiteral(" (B)");
}

void HandoverExportBox::refresh()
{
    // A pending timer would repeat the work done here, so it is stopped first.
    refreshTimer_->stop();
    const bool hasLayers = !panel_.projectVM().layers().empty();
    title_->setTitle(loc("ÜBERGABE & EXPORT"));
    gear_->setToolTip(loc("Zielprogramme anpassen"));

    bundle_->setText(loc("Produktions-Bundle (ZIP/DXF/SVG)"));
    bundle_->setToolTip(loc("Exportiert alle Folien als SVG und DXF samt JobSheet (PDF) in einen Ordner."));
    // The bundle button is blocked while a bundle runs. The two program buttons depend on the
    // layers alone and stay usable meanwhile.
    bundle_->setEnabled(hasLayers && !job_);

    for (int slot : {1, 2}) {
        SectionButton* button = slot == 1 ? slot1_ : slot2_;
        button->setText(qlp::title(slot));
        const QString hint = lightBurnPartHint(qlp::name(slot), qlp::path(slot));
        button->setToolTip(hint.isEmpty() ? loc("Datei an das Zielprogramm übergeben")
                                          : locf("Nächster Klick sendet Teil%@", {hint}));
        button->setEnabled(hasLayers);
    }
    cancel_->setText(loc("Abbrechen"));
    // The button's width follows its text, so the layout has to be told that the word may have
    // changed length.
    cancel_->updateGeometry();
    progressRow_->setVisible(bool(job_));
    if (job_) progress_->setToolTip(writtenFilesText(job_->written.load()));
    // The outcome of the last export, worded at every refresh so it follows the language.
    note_->setText(noteWords_ ? noteWords_() : QString());
    note_->setVisible(bool(noteWords_));
}

// Writes the file or files of the active layer, launches the program of the given slot with one of
// them and, for alternating parts, moves on to the next part. Each failure is shown and leaves the
// part index as it was.
void HandoverExportBox::handOver(int slot)
{
    StencilProjectViewModel& vm = panel_.projectVM();
    if (vm.layers().empty()) return;
    // The user can still back out here: nothing has been written and the old note is still in
    // place.
    if (!confirmExportDespitePreflight(panel_, this)) return;

    const QString appPath = qlp::path(slot);
    // The hint is taken once at the start and decides both which part is sent and whether the
    // index moves on afterwards, so the two agree.
    const QString hint = lightBurnPartHint(qlp::name(slot), appPath);
    const SidebarBoundValues& bound = panel_.bound();
    QString writeError;
    bool labelsLeftOut = false;
    const std::vector<QUrl> files =
        vm.generateHandoverFile(panel_.paletteMgr(), qlp::format(slot), bound.motifWidthMM(), bound.frameMarginMM(),
                                bound.passmarkSizeMM(), bound.passmarkTypeHole(), bound.holeDiameterMM(),
                                vm.overcutMM(), &writeError, &labelsLeftOut);
    // The note tells of this export now; a film that went without its label is never handed over silently.
    noteWords_ = nullptr;
    note_->setToolTip(QString());
    if (labelsLeftOut)
        noteWords_ = [] { return loc("Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür."); };
    // Comes before the check for files, so that an outdated note is gone even when the error is
    // shown.
    refresh();
    if (files.empty()) {
        showExportError(panel_, this, loc("Es wurde keine Datei zum Übergeben geschrieben"),
                        !writeError.isEmpty()
                            ? writeError
                            : locf("Ebene %@ hat nichts zu schneiden.", {int64_t(vm.activeLayerIndex()) + 1}));
        return;
    }

    // Part A is the first film that is not part B (or the only film); part B only exists in split mode.
    std::optional<QUrl> partB;
    // The first file is the fallback in case no file passes the test for a part other than B.
    QUrl partA = files.front();
    for (const QUrl& file : files)
        if (isPartB(file)) partB = file;
    for (const QUrl& file : files)
        if (!isPartB(file)) {
            partA = file;
            break;
        }
    // The index keeps counting up; just its parity matters, as in lightBurnPartHint().
    const int index = panel_.lightBurnPartIndex();
    const bool wantsB = !hint.isEmpty() && index % 2 != 0;
    // If B is due but was not written, part A is sent instead of nothing.
    const QUrl file = wantsB && partB ? *partB : partA;

    const LaunchResult result = launch ? launch(appPath, file) : LaunchResult{false, QString()};
    // Returning here leaves the index alone, so the next click tries the same part again.
    if (!result.started) {
        showExportError(panel_, this, locf("„%@“ konnte die Datei nicht übernehmen", {qlp::title(slot)}),
                        result.message);
        return;
    }
    // Without alternating parts the index has no meaning for this target and must stay as it is.
    if (hint.isEmpty()) return;
    // The hint announces what the next click sends: part B after part A when the layer has one, else A.
    const bool nextB = file != partB && partB.has_value();
    // Advances when the index does not yet point to the next part. After A at index 0 with a part
    // B it becomes 1; after B at index 1 it becomes 2, which means A again. If there is no part B,
    // index 0 already points to A and stays.
    if ((index % 2 != 0) != nextB) panel_.setLightBurnPartIndex(index + 1);
}

// Asks for a folder, gathers all values on the GUI thread and starts the worker. The method
// returns while the export is still running; finishBundleExport() closes it.
void HandoverExportBox::exportProductionBundle()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    // One bundle at a time: progress bar, ticket and job_ exist just once.
    if (vm.layers().empty() || job_) return;
    if (!confirmExportDespitePreflight(panel_, this)) return;
    SidebarHooks& hooks = panel_.hooks();
    if (!hooks.chooseFolder) return;
    const QString folder = hooks.chooseFolder(loc("Zielordner für das Produktions-Bundle wählen"));
    // An empty name means that no folder was chosen; nothing has been changed up to here.
    if (folder.isEmpty()) return;

    const SidebarBoundValues& bound = panel_.bound();
    // Shared by the box, the progress function of the ticket and the worker, so the last of them
    // to let go frees it.
    auto job = std::make_shared<BundleJob>();
    BundleParameters& p = job->parameters;
    p.targetFolder = QDir::toNativeSeparators(folder).toStdString();
    p.baseName = vm.baseName().toStdString();
    p.imageWidthPx = vm.workWidth();
    p.imageHeightPx = vm.workHeight();
    p.layers = vm.layers();
    p.motifWidthMM = bound.motifWidthMM();
    // The height follows the proportions of the working image: 300 mm wide at 1200 × 800 pixels
    // gives 200 mm. The test for zero width avoids a division by zero.
    p.motifHeightMM = vm.workWidth() > 0 ? bound.motifWidthMM() * vm.workHeight() / vm.workWidth() : 0;
    p.marginMM = bound.frameMarginMM();
    p.passmarkSizeMM = bound.passmarkSizeMM();
    p.passTypeHole = bound.passmarkTypeHole();
    p.holeDiameterMM = bound.holeDiameterMM();
    p.overcutMM = vm.overcutMM();
    p.exportDXF = true;
    p.splitMode = vm.splitMode();
    p.isAdhesive = vm.isAdhesive();
    p.adhesivePaths = vm.isAdhesive() ? vm.effectiveAdhesivePaths() : stencil::PathList{};
    // Weeding lines belong to the adhesive film, as in the single-file exports.
    p.enableWeedingLines = vm.enableWeedingLines() && vm.isAdhesive();
    p.weedingGridMM = vm.isAdhesive() ? vm.weedingGridEffective() : 0;
    p.weedingGapMM = vm.weedingGapEffective();
    p.passmarksEnabled = vm.passmarksEnabled();
    p.enableEngraveText = vm.enableEngraveText();
    p.includeSilhouette = true;
    // The search is just obtained here and runs later on the worker, so it does not hold up the
    // window. An empty function means there is nothing to search.
    job->keptSubject = vm.keptSubjectSearch();
    p.exportSubstrateControl = false;
    p.createZip = true;  // the button promises a ZIP beside the single files
    p.subFoilCount = vm.effectiveSubFoilCount();
    p.tracingEngine = vm.selectedEngine();
    p.substrateDesc = substrateDisplayName(vm.substrate()).toStdString();
    p.presetName = materialProfileDisplayName(bound.selectedPreset().name).toStdString();
    p.labels = jobSheetLabels();
    p.isDarkShirt = vm.isBleachMode();
    // A speed of zero or less is not passed on; the default in the parameters stays in force.
    if (bound.selectedPreset().speedMMPerSec > 0) p.cuttingSpeedMMPerSec = bound.selectedPreset().speedMMPerSec;

    // The export reads its own copy of the palettes on its thread.
    job->palette = std::make_unique<PaletteSnapshot>(panel_.paletteMgr());
    // Copied into the job, because the worker may outlive this box and must not reach into its
    // members. The function is called on the worker thread.
    job->fileWritten = bundleFileWritten;

    // Films (two files each), the job sheet, the silhouette's two files and the ZIP: an upper bound.
    const int perLayer = (p.splitMode ? 2 : 1) * std::clamp(p.subFoilCount, 1, 8);
    const int films = p.isAdhesive ? 1 : int(p.layers.size()) * perLayer;
    // Example: 5 layers in split mode with 2 sub-foils give 2 × 2 = 4 films each, so 20 films and
    // 20 × 2 + 4 = 44 files. An adhesive job counts as one film and expects 6.
    job->expectedFiles = films * 2 + 4;
    progress_->setRange(0, job->expectedFiles);
    progress_->setValue(0);
    noteWords_ = nullptr;
    // Must be set before refresh() below, which uses it to block the button and show the progress
    // row.
    job_ = job;
    // Closing the window asks about the bundle as about every other export.
    bundleTicket_ = vm.exportsInFlight().begin([this] { cancelBundleExport(); }, [job] {
        // Reads the atomic counter through the captured job and so does not depend on this box.
        const int64_t written = job->written.load();
        return ExportsInFlight::Progress{written, 0, locf("%@ Dateien geschrieben", {written})};
    });
    refresh();

    // Turns null when the box is destroyed. The worker just carries it along; it is tested inside
    // the queued calls, on the GUI thread where the box lives and dies.
    QPointer<HandoverExportBox> guard(this);
    startProgramWork([job, guard] {
        BundleOutcome outcome;
        // The callback set next holds the job. Stored in the job's own parameters it would make
        // the job own itself and never be freed; in this local copy it goes away with the work.
        BundleParameters parameters = job->parameters;
        // Called on the worker for a written file: it counts first, so that the number reported
        // already includes this file, and checks for a cancel last.
        parameters.onFileWritten = [job, guard](const std::filesystem::path& file) {
            const int written = ++job->written;
            if (job->fileWritten) job->fileWritten(QString::fromStdString(file.string()));
            // Queued to the application object, because widgets may be touched on the GUI thread
            // alone.
            QMetaObject::invokeMethod(
                qApp, [guard, written] { if (guard) guard->showBundleProgress(written); }, Qt::QueuedConnection);
            if (job->cancelled) throw BundleCancelled{};
        };
        try {
            if (job->keptSubject) parameters.subjectMask = job->keptSubject(job->stop.token());
            // A cancel during the search is caught here, before the first file is written.
            if (job->cancelled) throw BundleCancelled{};
            const std::vector<std::filesystem::path> written =
                stencil::StencilExporter::exportBundle(parameters, job->palette->manager());
            outcome.kind = BundleOutcome::Kind::written;
            outcome.files = int(written.size());
            // front() on an empty list would be undefined, so the folder stays empty if nothing
            // was written.
            if (!written.empty()) outcome.folder = QString::fromStdString(written.front().parent_path().string());
        } catch (const BundleCancelled&) {
            // BundleCancelled does not derive from std::exception, so without this handler a
            // cancel would leave the work function as an uncaught exception.
            outcome.kind = BundleOutcome::Kind::cancelled;
        } catch (const std::exception& error) {
            outcome.kind = BundleOutcome::Kind::failed;
            outcome.error = QString::fromUtf8(error.what());
        }
        // The application object may already be gone when the program is closing; then there is no
        // one left to tell.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [guard, outcome] { if (guard) guard->finishBundleExport(outcome); }, Qt::QueuedConnection);
    });
}

// Merely asks for the stop and returns at once. job_ stays set until the worker reports back, so
// no new bundle can start in between.
void HandoverExportBox::cancelBundleExport()
{
    if (!job_) return;
    job_->cancelled = true;
    // Ends the search for the kept part early; the flag alone would be looked at only after that
    // search.
    job_->stop.cancel();
    // Shows that the request was taken; finishBundleExport() enables the button again for the next
    // bundle.
    cancel_->setEnabled(false);
}

void HandoverExportBox::showBundleProgress(int written)
{
    // The estimate is read through job_, so without a job there is nothing to show.
    if (!job_) return;
    // Files beyond the estimate keep the bar just short of its end until the export is done.
    progress_->setValue(std::min(written, job_->expectedFiles - 1));
    progress_->setToolTip(writtenFilesText(written));
}

// Runs on the GUI thread once the worker is through, whatever the result, and puts the box back to
// idle.
void HandoverExportBox::finishBundleExport(const BundleOutcome& outcome)
{
    // Has to happen before refresh(), which otherwise would keep the button blocked and the
    // progress row in view.
    job_.reset();
    // From here on the bundle no longer counts as an export in flight.
    bundleTicket_.end();
    cancel_->setEnabled(true);
    progress_->setValue(progress_->maximum());
    switch (outcome.kind) {
    case BundleOutcome::Kind::written:
        // Number and folder name are captured by value, because the outcome is gone when a later
        // refresh words the note again. The note names just the last part of the path,
        // "/work/Motif" as "Motif"; the tooltip holds the full one.
        noteWords_ = [files = int64_t(outcome.files), folder = QFileInfo(outcome.folder).fileName()] {
            return files == 1 ? locf("1 Datei nach „%@“ exportiert.", {folder})
                              : locf("%@ Dateien nach „%@“ exportiert.", {files, folder});
        };
        note_->setToolTip(outcome.folder);
        break;
    case BundleOutcome::Kind::cancelled:
        noteWords_ = [] { return loc("Export abgebrochen, es wurde nichts geschrieben."); };
        note_->setToolTip(QString());
        break;
    case BundleOutcome::Kind::failed:
        // A failure leaves no note; its reason is shown as an error below.
        noteWords_ = nullptr;
        break;
    }
    // Comes before the error is shown, so the box behind it no longer looks as if the export were
    // running.
    refresh();
    if (outcome.kind == BundleOutcome::Kind::failed)
        showExportError(panel_, this, loc("Das Produktions-Bundle konnte nicht exportiert werden"), outcome.error);
    // Sent last and for all three outcomes, so a listener finds the box idle but cannot take the
    // signal as a sign of success.
    emit bundleExportFinished();
}
