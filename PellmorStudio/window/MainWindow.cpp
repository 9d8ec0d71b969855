#include "window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include "kit/DisplayNames.h"
#include "kit/FilePanels.h"
#include "kit/KitIcons.h"
#include "kit/LanguageService.h"
#include "kit/PanelFocusReturn.h"
#include "kit/ProgramAlert.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/TemplateAndViewSection.h"
#include "sidebar/UnsavedChangesQuestion.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/AutoSaveProblemLine.h"
#include "window/EditToolbar.h"
#include "window/LayerOrderPanel.h"
#include "window/ManualOpener.h"
#include "window/MaskBrushAndCutControls.h"
#include "window/PreviewCanvas.h"
#include "window/PreviewToolDispatcher.h"
#include "window/PreviewOptionsBar.h"
#include "window/QuitGuard.h"
#include "window/RunningExportQuestion.h"
#include "window/RunningSaveQuestion.h"
#include "window/SettingsProblemLine.h"
#include "window/ViewMenuContent.h"

namespace {

QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(52, 54, 60));
    line->setPalette(palette);
    return line;
}

// An empty column in `color` that a later panel fills.
QWidget* panelSlot(const char* name, const QColor& color, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(QString::fromUtf8(name));
    slot->setAutoFillBackground(true);
    QPalette palette = slot->palette();
    palette.setColor(QPalette::Window, color);
    slot->setPalette(palette);
    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return slot;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent, std::shared_ptr<const stencil::ForegroundSegmenter> segmenter)
    : QMainWindow(parent),
      projectVM_(std::make_unique<StencilProjectViewModel>(Preferences::shared(), std::move(segmenter))),
      paletteMgr_(std::make_unique<stencil::PaletteManager>(Preferences::shared())),
      materialMgr_(std::make_unique<stencil::MaterialPresetManager>(Preferences::shared()))
{
    setObjectName(QStringLiteral("MainWindow"));
    // Switching the background removal on should not wait for the subject search.
    projectVM_->setPrefetchesSubjectMask(true);
    // Palettes and profiles another window stored show here as well. Queued: the store also tells of the
    // managers' own writes, while they are still storing.
    connect(
        &Preferences::shared(), &Preferences::changed, this,
        [this](const QString& key) {
            if (key == QLatin1String(stencil::PaletteManager::storageKey)) paletteMgr_->reloadPalettes();
            if (key == QLatin1String(stencil::MaterialPresetManager::storageKey)) materialMgr_->reloadPresets();
        },
        Qt::QueuedConnection);
    // The title names the program only; "[*]" shows the edited mark while the project is dirty. The mark
    // goes in front: a title that ends in the program's name gets no second one from the window manager.
    setWindowTitle(QStringLiteral("[*]Pellmor Studio"));
    // The same picture the desktop's menu shows for the installed program.
    setWindowIcon(QIcon(QStringLiteral(":/desktop/pellmor-studio.svg")));
    choosePictureFile = [this] {
        return chooseOpenFile(this, FileKind::pictures, loc("Bildvorlage auswählen"), pictureFilter());
    };
    buildLayout();
    buildMenus();
    connectReactions();
    runningSaveQuestion_ = new RunningSaveQuestion(this, *projectVM_);
    // After any panel, alert or sheet the keys are the window's (its shortcuts, the canvas), not a field's.
    returnKeysToWindowAfterPanels(*this);
    // A picture that cannot be read (damaged, not a picture, far too large) is reported once; the open
    // project stays as it was.
    connect(projectVM_.get(), &StencilProjectViewModel::computationFailed, this, [this](const QString& message) {
        showProgramAlert(this, QStringLiteral("pictureLoadFailedAlert"), message,
                         loc("Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß."));
    });
    // A crash copy that could not be written leaves the work unprotected: the status line says which file
    // and why, until the next crash copy is written.
    auto* autoSaveLine = new QWidget(this);
    auto* autoSaveRow = new QHBoxLayout(autoSaveLine);
    autoSaveRow->setContentsMargins(0, 0, 0, 0);
    auto* autoSaveProblem = new AutoSaveProblemLine(autoSaveLine);
    autoSaveLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A warning sign in front, so the line is not taken for a passing note.
    auto* autoSaveSign = new QLabel(autoSaveLine);
    autoSaveSign->setPixmap(
        tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, sidebarOrange(), devicePixelRatioF()));
    autoSaveRow->addWidget(autoSaveSign);
    autoSaveRow->addWidget(autoSaveProblem, 1);
    autoSaveLine->hide();
    statusBar()->addWidget(autoSaveLine, 1);
    // Settings that cannot be read or saved: said once, with the reason, until a write succeeds.
    auto* settingsLine = new SettingsProblemLine(Preferences::shared(), this);
    statusBar()->addWidget(settingsLine, 1);
    // An edit the project file could not hold was refused: said in the status line, as a brush drag goes on
    // under it, which an alert would break off. It stays until another picture or project is shown.
    auto* refusedLine = new QWidget(this);
    refusedLine->setObjectName(QStringLiteral("editRefusedLine"));
    auto* refusedRow = new QHBoxLayout(refusedLine);
    refusedRow->setContentsMargins(0, 0, 0, 0);
    auto* refusedSign = new QLabel(refusedLine);
    refusedSign->setPixmap(
        tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, sidebarOrange(), devicePixelRatioF()));
    auto* refusedText = new QLabel(refusedLine);
    refusedText->setObjectName(QStringLiteral("editRefusedText"));
    refusedText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    refusedRow->addWidget(refusedSign);
    refusedRow->addWidget(refusedText, 1);
    refusedLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    refusedLine->hide();
    statusBar()->addWidget(refusedLine, 1);
    const auto fitStatusBar = [this, autoSaveLine, settingsLine, refusedLine] {
        statusBar()->setVisible(!autoSaveLine->isHidden() || !settingsLine->isHidden() || !refusedLine->isHidden());
    };
    connect(projectVM_.get(), &StencilProjectViewModel::editRefused, this,
            [refusedLine, refusedText, fitStatusBar](const QString& message) {
                refusedText->setText(message);
                refusedText->setToolTip(message);
                refusedLine->show();
                fitStatusBar();
            });
    connect(projectVM_.get(), &StencilProjectViewModel::loadedImageURLChanged, this, [refusedLine, fitStatusBar] {
        refusedLine->hide();
        fitStatusBar();
    });
    fitStatusBar();
    connect(settingsLine, &SettingsProblemLine::shownChanged, this, fitStatusBar);
    connect(projectVM_.get(), &StencilProjectViewModel::autoSaveFailed, this,
            [autoSaveLine, autoSaveProblem, fitStatusBar](const QString&, const QString& reason,
                                                          const QString& place) {
                autoSaveProblem->showProblem(reason, place);
                autoSaveLine->show();
                fitStatusBar();
            });
    connect(projectVM_.get(), &StencilProjectViewModel::autoSaveWritten, this,
            [autoSaveLine, autoSaveProblem, fitStatusBar] {
                autoSaveProblem->clearProblem();
                autoSaveLine->hide();
                fitStatusBar();
            });
    resize(1440, 900);
}

MainWindow::~MainWindow()
{
    // The sidebar observes the libraries and the view model; it goes first.
    delete takeCentralWidget();
}

void MainWindow::buildLayout()
{
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    SidebarCallbacks callbacks;
    callbacks.onPickImage = [this] { pickImage(); };
    callbacks.onResetZoom = [this] { resetZoom(); };
    callbacks.onTriggerRecalculate = [this] { triggerRecalculate(); };
    sidebar_ = new SidebarControlsView(*projectVM_, *paletteMgr_, *materialMgr_, state_.bound, callbacks, nullptr,
                                       central);
    sidebar_->setFixedWidth(sidebarWidth);

    SidebarHooks& hooks = sidebar_->hooks();
    StencilProjectViewModel& vm = *projectVM_;
    hooks.confirmUnsavedChanges = [this] { return confirmUnsavedChanges(*projectVM_, this, state_.bound); };
    // Another project's picture starts at zoom 1 in the centre, like a newly opened picture.
    connect(projectVM_.get(), &StencilProjectViewModel::projectOpened, this, [this] { resetZoom(); });
    // A picture chosen in "Öffnen …" is loaded as the picture button loads it (its unsaved-changes question
    // was asked before the panel).
    connect(projectVM_.get(), &StencilProjectViewModel::openedFileIsPicture, this,
            [this](const QUrl& picture) { openPicture(picture.toLocalFile()); });
    hooks.undoLastManualBridge = [&vm] { vm.undoLastManualBridge(); };
    hooks.autoOrderLayersLightToDark = [&vm] { vm.autoOrderLayersLightToDark(); };
    hooks.analyzeLayerSuggestion = [&vm] { vm.analyzeLayerSuggestion(); };
    hooks.formatSizeMM = [&vm] { return vm.formatSizeMM(); };
    hooks.settingsAdvice = [&vm] { return vm.settingsAdvice(); };
    // The exports take the sizes the window shows, which may be newer than the view model's copy.
    hooks.exportPNGSeries = [this](const QString& folder) {
        const SidebarBoundValues& b = state_.bound;
        return projectVM_->startPNGSeriesExport(QUrl::fromLocalFile(folder), *paletteMgr_, b.motifWidthMM(),
                                                b.frameMarginMM(), b.passmarkSizeMM(), b.passmarkTypeHole(),
                                                b.holeDiameterMM());
    };
    hooks.runBatch = [this](const QStringList& pictures, const QString& folder) {
        const SidebarBoundValues& b = state_.bound;
        std::vector<QUrl> urls;
        for (const QString& picture : pictures) urls.push_back(QUrl::fromLocalFile(picture));
        projectVM_->runBatch(urls, QUrl::fromLocalFile(folder), *paletteMgr_, b.motifWidthMM(), b.frameMarginMM(),
                             b.passmarkSizeMM(), b.passmarkTypeHole(), b.holeDiameterMM(),
                             materialProfileDisplayName(b.selectedPreset().name), substrateDisplayName(b.selectedSubstrate()));
    };

    // Centre column: options bar, edit toolbar, preview; the bars stay above a zoomed preview.
    auto* centre = new QWidget(central);
    centre->setObjectName(QStringLiteral("centreColumn"));
    auto* centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    centreColumn->setSpacing(0);
    optionsBarSlot_ = panelSlot("optionsBarSlot", panelBackground(), centre);
    editToolbarSlot_ = panelSlot("editToolbarSlot", panelBackground(), centre);
    auto* editToolbar = new EditToolbar(*projectVM_, state_, [this] { triggerRecalculate(); });
    auto* maskAndCut = new MaskBrushAndCutControls(*projectVM_, state_);
    maskAndCut->triggerRecalculate = [this] { triggerRecalculate(); };
    editToolbar->setMaskBrushAndCutControls(maskAndCut);
    fillSlot(editToolbarSlot_, editToolbar);
    previewSlot_ = panelSlot("previewSlot", sidebarBackground(), centre);
    preview_ = new PreviewCanvas(*projectVM_, state_, previewSlot_);
    connect(preview_, &PreviewCanvas::pickImageRequested, this, &MainWindow::pickImage);
    auto* toolDispatcher = new PreviewToolDispatcher(*projectVM_, state_, *paletteMgr_, preview_);
    toolDispatcher->triggerRecalculate = [this] { triggerRecalculate(); };
    preview_->setToolDispatcher(toolDispatcher);
    previewSlot_->layout()->addWidget(preview_);
    optionsBar_ = new PreviewOptionsBar(*projectVM_, state_, paletteMgr_.get(), optionsBarSlot_);
    optionsBarSlot_->layout()->setContentsMargins(16, 8, 16, 8);
    optionsBarSlot_->layout()->addWidget(optionsBar_);
    centreColumn->addWidget(optionsBarSlot_);
    centreColumn->addWidget(divider(QFrame::HLine, centre));
    centreColumn->addWidget(editToolbarSlot_);
    centreColumn->addWidget(divider(QFrame::HLine, centre));
    centreColumn->addWidget(previewSlot_, 1);
    previewSlot_->lower();

    rightPanelSlot_ = panelSlot("rightPanelSlot", sidebarBackground(), central);
    rightPanelSlot_->setFixedWidth(rightColumnWidth);
    fillSlot(rightPanelSlot_, new LayerOrderPanel(*projectVM_, *paletteMgr_, state_.bound));

    columns->addWidget(sidebar_);
    columns->addWidget(divider(QFrame::VLine, central));
    columns->addWidget(centre, 1);
    columns->addWidget(divider(QFrame::VLine, central));
    columns->addWidget(rightPanelSlot_);
    setCentralWidget(central);
}

void MainWindow::fillSlot(QWidget* slot, QWidget* panel)
{
    while (QLayoutItem* item = slot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    slot->layout()->addWidget(panel);
}

void MainWindow::buildMenus()
{
    fileMenu_ = menuBar()->addMenu(QString());
    // The sidebar's routines: opening asks about unsaved work first; "Sichern" writes to the project's
    // own file when it has one, "Sichern unter …" always asks. The keys are set explicitly, as some
    // platforms give QKeySequence::SaveAs none.
    // "Öffnen …" takes a picture too, and loads it as the picture button does (openedFileIsPicture).
    openProjectAction_ = fileMenu_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] {
        sidebar_->templateAndViewSection()->openProjectFile(OpenedFiles::projectsAndPictures);
    });
    const auto save = [this](ProjectSaveTarget target) {
        // Like the sidebar's button: a project is there to save once it has layers.
        if (projectVM_->layers().empty()) return;
        sidebar_->templateAndViewSection()->saveProjectFile(target);
    };
    saveProjectAction_ = fileMenu_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                                              [save] { save(ProjectSaveTarget::itsFile); });
    saveProjectAsAction_ = fileMenu_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                                                [save] { save(ProjectSaveTarget::newLocation); });
    fileMenu_->addSeparator();
    closeWindowAction_ = fileMenu_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_W), this, &QWidget::close);
    fileMenu_->addSeparator();
    quitAction_ = fileMenu_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                                       [] { requestApplicationQuit(); });
    quitAction_->setMenuRole(QAction::QuitRole);

    viewMenu_ = menuBar()->addMenu(QString());
    viewMenuContent_ = new ViewMenuContent(viewMenu_);

    helpMenu_ = menuBar()->addMenu(QString());
    manualAction_ = helpMenu_->addAction(QString(), QKeySequence(Qt::Key_F1), this,
                                         [this] { openManual(this, manualSearchFolders, openManualFile); });

    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appLanguageKey)) retranslate();
    });
    retranslate();
}

// Every text of the window at once; the sidebar and the preview follow the same setting by themselves.
void MainWindow::retranslate()
{
    fileMenu_->setTitle(loc("Datei"));
    openProjectAction_->setText(loc("Öffnen …"));
    saveProjectAction_->setText(loc("Sichern"));
    saveProjectAsAction_->setText(loc("Sichern unter …"));
    closeWindowAction_->setText(loc("Fenster schließen"));
    quitAction_->setText(loc("Beenden"));
    viewMenu_->setTitle(loc("Ansicht"));
    viewMenuContent_->retranslate();
    helpMenu_->setTitle(loc("Hilfe"));
    manualAction_->setText(loc("Bedienungsanleitung (PDF)"));
    preview_->refresh();
    optionsBar_->refresh();
    sidebar_->refreshNow();
    refreshAutoColorNames();
}

QString MainWindow::pictureFilter() const { return pictureFileFilter(); }

void MainWindow::pickImage()
{
    // A save in flight ends on the project it began with: nothing replaces that project before.
    if (projectVM_->fileSession().isSaving()) {
        showProgramAlert(this, QStringLiteral("pictureRefusedAlert"), loc("Das Bild wurde nicht geöffnet."),
                         projectVM_->fileSession().fileActionInFlight());
        return;
    }
    if (!confirmUnsavedChanges(*projectVM_, this, state_.bound)) return;
    const QString file = choosePictureFile ? choosePictureFile() : QString();
    if (file.isEmpty()) return;
    openPicture(file);
}

void MainWindow::openPicture(const QString& file)
{
    StencilProjectViewModel& vm = *projectVM_;
    // The picture starts a new project once it has been read: a later save asks for a new project file. A
    // picture that cannot be read leaves the open project, its file included, as it was.
    // A project being opened is cancelled: the picture chosen later wins.
    const QUrl url = QUrl::fromLocalFile(file);
    QString refusal;
    if (!vm.fileSession().startProjectFromPicture(url, &refusal)) {
        showProgramAlert(this, QStringLiteral("pictureRefusedAlert"), loc("Das Bild wurde nicht geöffnet."), refusal);
        return;
    }
    resetZoom();
    vm.loadImage(url, vm.kLayers(), vm.bridgeWidth(), state_.bound.motifWidthMM(), vm.splitMode(),
                 vm.bleedPx(), vm.cleanVal(), vm.isAdhesive(), false);
}

void MainWindow::triggerRecalculate()
{
    StencilProjectViewModel& vm = *projectVM_;
    vm.recalculateLayers(vm.kLayers(), vm.rdpEpsilon(), vm.bridgeWidth(), state_.bound.motifWidthMM(), vm.splitMode(),
                         vm.bleedPx(), vm.cleanVal(), vm.isAdhesive());
}

void MainWindow::resetZoom() { state_.resetZoom(); }

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    handleAppear();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A save the user started is never dropped unasked: while one writes, the close waits for the user's
    // answer, and the window, its saving panel and the save go on meanwhile.
    if (!runningSaveQuestion_->mayClose()) {
        event->ignore();
        return;
    }
    // A running export is asked about next: waiting for it may take a while, and its end leaves the project
    // as it was. The unsaved changes are not asked about once the user chose to end without the save that
    // writes them: its "Speichern" could not start meanwhile.
    if (!confirmCloseWhileExporting(*projectVM_, this) ||
        (!runningSaveQuestion_->closingWithoutSave() && !confirmUnsavedChanges(*projectVM_, this, state_.bound))) {
        event->ignore();
        return;
    }
    // Settings still pending are written now, waiting a moment at most; the user hears when they could not be.
    if (!Preferences::shared().syncBeforeQuit())
        showProgramAlert(this, QStringLiteral("settingsNotSavedAlert"), loc("Die Einstellungen wurden nicht gesichert."),
                         Preferences::shared().problemText());
    event->accept();
    QMainWindow::closeEvent(event);
}
