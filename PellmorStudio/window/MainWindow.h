#pragma once
// The application's one window: the sidebar on the left (320 pt), the preview column in the centre (options
// bar, edit toolbar, preview) and the right-hand column (290 pt) for the layer and data panels. It owns the
// open project's view model, the palette and material libraries and the window state every panel shares,
// carries the menus, runs the window's reactions to project changes, and guards closing with the
// running-save, running-export and unsaved-changes questions. The title carries the edited mark while the project has unsaved changes.

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/model/MaterialPresetManager.h"
#include "StencilCore/model/PaletteManager.h"
#include "StencilCore/model/StencilColor.h"
#include "window/ContentViewState.h"
#include "window/ManualOpener.h"

class QAction;
class QMenu;
class QVBoxLayout;
class PreviewCanvas;
class PreviewOptionsBar;
class RunningSaveQuestion;
class SidebarControlsView;
class StencilProjectViewModel;
class ViewMenuContent;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 320;
    static constexpr int rightColumnWidth = 290;
    // Interval of the spray playback's tick, and the time one layer stays in front.
    static constexpr int sprayPlaybackTickMs = 150;
    static constexpr double sprayPlaybackStageSeconds = 2.5;

    // `segmenter` finds the subject for the background removal (null: the engine's default).
    explicit MainWindow(QWidget* parent = nullptr, std::shared_ptr<const stencil::ForegroundSegmenter> segmenter = nullptr);
    ~MainWindow() override;

    StencilProjectViewModel& projectVM() const { return *projectVM_; }
    stencil::PaletteManager& paletteMgr() const { return *paletteMgr_; }
    stencil::MaterialPresetManager& materialMgr() const { return *materialMgr_; }
    ContentViewState& state() { return state_; }
    SidebarControlsView* sidebar() const { return sidebar_; }

    // Places for the panels that arrive later; each is an empty column until its panel is set.
    QWidget* optionsBarSlot() const { return optionsBarSlot_; }
    QWidget* editToolbarSlot() const { return editToolbarSlot_; }
    QWidget* previewSlot() const { return previewSlot_; }
    QWidget* rightPanelSlot() const { return rightPanelSlot_; }
    PreviewCanvas* previewCanvas() const { return preview_; }
    PreviewOptionsBar* previewOptionsBar() const { return optionsBar_; }
    // Replaces the slot's content with `panel` (the window takes it).
    static void fillSlot(QWidget* slot, QWidget* panel);

    // Commands.
    // Asks about unsaved changes, then lets the user choose a picture and starts a new project with it.
    void pickImage();
    // Starts a new project with the picture `file` (no question): the project file is forgotten.
    void openPicture(const QString& file);
    // Separates the current work image again with the view model's settings and the window's motif width.
    void triggerRecalculate();
    void resetZoom();

    // One tick of the spray playback: makes the layer of the elapsed playback time the active one.
    void advanceSprayPlayback();
    const QTimer& sprayPlaybackTimer() const { return sprayPlaybackTimer_; }
    // Recomputes the light/mid/dark suffixes of the layers' colour names.
    void refreshAutoColorNames();

    // How the picture is chosen; replaceable so that tests run without a file dialog. Empty: cancelled.
    std::function<QString()> choosePictureFile;
    // Where the manual is looked for and how it is opened (empty: the desktop's PDF viewer); replaceable
    // so that tests run without one.
    QStringList manualSearchFolders = manualFolders();
    std::function<LaunchResult(const QString& path)> openManualFile;

    // Puts the window into a named state for a screenshot; false for an unknown name.
    bool showScreenshotState(const QString& state);
    // False while the state asked for is still being computed.
    bool screenshotReady();
    // What the user sees: the alert or question in front, else the window with an open menu over it.
    QPixmap screenshotGrab();

    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    ViewMenuContent* viewMenuContent() const { return viewMenuContent_; }
    QAction* openProjectAction() const { return openProjectAction_; }
    QAction* saveProjectAction() const { return saveProjectAction_; }
    QAction* saveProjectAsAction() const { return saveProjectAsAction_; }
    QAction* closeWindowAction() const { return closeWindowAction_; }
    QAction* quitAction() const { return quitAction_; }
    QAction* manualAction() const { return manualAction_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void retranslate();
    void connectReactions();
    void handleAppear();
    QString pictureFilter() const;

    std::unique_ptr<StencilProjectViewModel> projectVM_;
    std::unique_ptr<stencil::PaletteManager> paletteMgr_;
    std::unique_ptr<stencil::MaterialPresetManager> materialMgr_;
    ContentViewState state_;

    SidebarControlsView* sidebar_ = nullptr;
    QWidget* optionsBarSlot_ = nullptr;
    QWidget* editToolbarSlot_ = nullptr;
    QWidget* previewSlot_ = nullptr;
    QWidget* rightPanelSlot_ = nullptr;
    PreviewCanvas* preview_ = nullptr;
    PreviewOptionsBar* optionsBar_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    ViewMenuContent* viewMenuContent_ = nullptr;
    QAction* openProjectAction_ = nullptr;
    QAction* saveProjectAction_ = nullptr;
    QAction* saveProjectAsAction_ = nullptr;
    QAction* closeWindowAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* manualAction_ = nullptr;
    // Asked before closing while a save writes.
    RunningSaveQuestion* runningSaveQuestion_ = nullptr;

    // The values the reactions compare with, so that each runs on a real change only.
    struct WatchedValues {
        std::map<QString, QString> layerNames;
        std::vector<stencil::StencilColor> layerColors;
        int subFoilCount = 1;
        int activeLayerIndex = 0;
        bool partBSelected = false;
        bool bridgeToolActive = false;
        // Inputs of the spray simulation.
        bool spraySimEnabled = false;
        double spraySoftness = 0;
        double sprayGrain = 0;
        double spraySpatter = 0;
        double sprayFlow = 0;
        uint64_t spraySeed = 0;
        bool bleachMode = false;
        bool computing = false;
    };
    // Restarts the spray simulation once, at the end of the current turn, however many inputs changed in it.
    void queueSprayRefresh();
    bool sprayRefreshQueued_ = false;
    WatchedValues watched_;
    QTimer sprayPlaybackTimer_;
    bool appeared_ = false;
    QString screenshotPicture_;
    QString screenshotState_;
    // What a screenshot state does once the sample picture is separated.
    std::function<void()> screenshotStep_;
};
