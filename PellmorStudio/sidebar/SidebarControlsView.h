#pragma once
// The left-hand control panel: a scrolling column of collapsible section boxes above the fixed hand-over and
// export box. The panel holds the state its sections share (the view model, the two libraries, the main
// window's values, the three callbacks, a few stored settings and its own view-local flags); the sections
// build their controls from it.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "StencilCore/engine/SettingsAdvisor.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/model/MaterialPresetManager.h"
#include "StencilCore/model/PaletteManager.h"
#include "StencilCore/model/SettingsTemplateManager.h"

class QScrollArea;
class QTimer;
class QVBoxLayout;
class SidebarBoundValues;
class CollapsibleBox;
class StencilProjectViewModel;
class TemplateAndViewSection;
class MaterialProfileSection;
class ColorSeparationSection;
class GeometrySection;
class ProductionModeSection;
class ExtrasSection;

// The main window's three callbacks.
struct SidebarCallbacks {
    std::function<void()> onPickImage;
    std::function<void()> onResetZoom;
    std::function<void()> onTriggerRecalculate;
};

// Operations the panel calls that other parts of the program provide. Each is optional: an empty one makes
// its control do nothing useful (see each entry). The main window wires them once.
struct SidebarHooks {
    // Asked before opening a project; false stops the action. Without it the action goes on.
    std::function<bool()> confirmUnsavedChanges;

    // Saving and opening have no hooks: they go through the view model's saveProject (sidebar/ProjectSaving.h)
    // and openProject.

    // Layer and analysis operations of the view model.
    std::function<void()> undoLastManualBridge;
    std::function<void()> autoOrderLayersLightToDark;
    std::function<void()> analyzeLayerSuggestion;
    // Advice on the current settings; none when empty.
    std::function<std::vector<stencil::SettingsAdvice>()> settingsAdvice;
    // Size of the chosen painting-ground format in mm, oriented; computed by the panel from the built-in
    // catalogue when empty.
    std::function<std::optional<stencil::Size>()> formatSizeMM;
    // Starts writing one PNG per film into `folder` in the background (the view model reports the end);
    // false when nothing could be started.
    std::function<bool(const QString& folder)> exportPNGSeries;
    // Separates every picture with the current settings and exports a bundle per picture into `folder`.
    std::function<void(const QStringList& pictures, const QString& folder)> runBatch;

    // Dialogs, replaceable so that tests run without modal windows. Empty results mean "cancelled".
    std::function<QString(const QString& title, const QString& proposedName)> chooseSaveLocation;
    std::function<QString(const QString& title)> chooseOpenLocation;
    std::function<QString(const QString& title)> chooseFolder;
    std::function<QStringList(const QString& title)> choosePictures;
    std::function<void(const QString& message, const QString& details)> showError;
};

class SidebarControlsView : public QWidget {
    Q_OBJECT
public:
    // Section ids: fixed texts that key a section's tint, help texts, open state and stored help flag.
    static constexpr const char* templateAndViewId = "VORLAGE & ANSICHT";
    static constexpr const char* materialProfileId = "MATERIAL & PROFILE";
    static constexpr const char* colorSeparationId = "FARBSEPARATION & DETAILS";
    static constexpr const char* geometryId = "GEOMETRIE & PASSMARKEN";
    static constexpr const char* productionModeId = "FERTIGUNGS-MODUS";
    static constexpr const char* extrasId = "EXTRAS";
    static constexpr const char* sprayId = "SPRAY";
    static constexpr const char* workshopId = "WERKSTATT";
    static constexpr const char* handoverExportId = "ÜBERGABE & EXPORT";
    // The ids of every collapsible section (the hand-over box at the foot is not one).
    static QSet<QString> allSectionIds();

    // The view model, the libraries and the bound values belong to the main window and must outlive the
    // panel. The panel creates its template library on `templateStore` (the process's preferences unless
    // given).
    SidebarControlsView(StencilProjectViewModel& projectVM, stencil::PaletteManager& paletteMgr,
                        stencil::MaterialPresetManager& materialMgr, SidebarBoundValues& bound,
                        SidebarCallbacks callbacks, stencil::PreferencesStore* templateStore = nullptr,
                        QWidget* parent = nullptr);
    ~SidebarControlsView() override;

    StencilProjectViewModel& projectVM() const { return projectVM_; }
    stencil::PaletteManager& paletteMgr() const { return paletteMgr_; }
    stencil::MaterialPresetManager& materialMgr() const { return materialMgr_; }
    SidebarBoundValues& bound() const { return bound_; }
    stencil::SettingsTemplateManager& templateMgr() const { return *templateMgr_; }
    SidebarHooks& hooks() { return hooks_; }
    // The section whose save and open routines the File menu shares.
    TemplateAndViewSection* templateAndViewSection() const { return templateAndView_; }

    void pickImage() const;
    void resetZoom() const;
    void triggerRecalculate() const;

    // Stored settings, read afresh and written at once.
    int canvasWeave() const;
    void setCanvasWeave(int weave);
    bool showExtras() const;
    bool showSpray() const;
    bool showWerkstatt() const;

    // View-local state.
    int lightBurnPartIndex() const { return lightBurnPartIndex_; }
    void setLightBurnPartIndex(int index);
    const QSet<QString>& openSections() const { return openSections_; }
    void setOpenSections(const QSet<QString>& ids);
    bool isSectionOpen(const char* id) const;
    bool showSettingsPopover() const { return showSettingsPopover_; }
    void setShowSettingsPopover(bool show);
    bool showMaterialManagerSheet() const { return showMaterialManagerSheet_; }
    void setShowMaterialManagerSheet(bool show);
    bool showPaletteManagerSheet() const { return showPaletteManagerSheet_; }
    void setShowPaletteManagerSheet(bool show);
    bool showSaveTemplateAlert() const { return showSaveTemplateAlert_; }
    void setShowSaveTemplateAlert(bool show);
    bool showResetAlert() const { return showResetAlert_; }
    void setShowResetAlert(bool show);
    bool weakFixWiden() const { return weakFixWiden_; }
    void setWeakFixWiden(bool widen);
    QString newTemplateName() const { return newTemplateName_; }
    void setNewTemplateName(const QString& name);

    // Contents provided by the second half of the sidebar; the panel keeps and places them.
    void setSpraySimulationSection(QWidget* content);
    void setWorkshopSection(QWidget* content);
    void setHandoverExportBox(QWidget* content);

    // The section box of `id`, or nothing when the section is not in the list right now.
    CollapsibleBox* sectionBox(const QString& id) const;
    // Ids of the sections in the list, top to bottom.
    QStringList shownSectionIds() const;
    // Scrolls the column so that `widget` (inside it) is in sight.
    void bringIntoView(QWidget* widget);

    // Re-reads every value and text now (normally done once per event-loop turn after a change).
    void refreshNow();

    // Writes the active material profile's bridge width, bleed, clean value and frame margin into the
    // project, then separates anew (the profile sheet's callback).
    void applySelectedPreset();
    // The same for any profile. A bleed or clean value that is no number keeps the project's value.
    void applyPreset(const stencil::MaterialPreset& preset);
    // Puts every project setting back to its default, in a fixed order, then resets the zoom and separates
    // anew. The picture, area edits, spray and workshop values stay.
    void resetAllSettings();
    // Stores the current separation settings as a template under the trimmed `newTemplateName`.
    void saveTemplate();
    // True while resetAllSettings() runs: the profile choice it makes must not apply the profile's values.
    bool isResettingSettings() const { return resettingSettings_; }

signals:
    void openSectionsChanged();
    void showSettingsPopoverChanged(bool show);
    void showMaterialManagerSheetChanged(bool show);
    void showPaletteManagerSheetChanged(bool show);
    void showSaveTemplateAlertChanged(bool show);
    void showResetAlertChanged(bool show);
    void weakFixWidenChanged(bool widen);
    void newTemplateNameChanged();
    void lightBurnPartIndexChanged();

public slots:
    void scheduleRefresh();

private:
    void installDefaultDialogs();
    void buildSections();
    CollapsibleBox* addSection(const char* id, const char* title, const char* symbol, QWidget* content);
    void placeSections();
    void placeContent(QWidget* holder, QWidget* content);
    void watchLibraries();
    // Presents the two library sheets and the two alerts while their flags are set.
    void hostSheetsAndAlerts();
    void presentMaterialManagerSheet();
    void presentPaletteManagerSheet();
    void presentResetAlert();
    void presentSaveTemplateAlert();

    StencilProjectViewModel& projectVM_;
    stencil::PaletteManager& paletteMgr_;
    stencil::MaterialPresetManager& materialMgr_;
    SidebarBoundValues& bound_;
    SidebarCallbacks callbacks_;
    SidebarHooks hooks_;
    std::unique_ptr<stencil::SettingsTemplateManager> templateMgr_;

    int lightBurnPartIndex_ = 0;
    bool showSettingsPopover_ = false;
    QSet<QString> openSections_{QString::fromUtf8(templateAndViewId)};
    bool showMaterialManagerSheet_ = false;
    bool showPaletteManagerSheet_ = false;
    bool showSaveTemplateAlert_ = false;
    bool showResetAlert_ = false;
    bool weakFixWiden_ = false;
    QString newTemplateName_;
    bool resettingSettings_ = false;
    bool presenting_ = false;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* bottomBox_ = nullptr;
    QVBoxLayout* bottomLayout_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    std::vector<CollapsibleBox*> boxes_;
    TemplateAndViewSection* templateAndView_ = nullptr;
    MaterialProfileSection* materialProfile_ = nullptr;
    ColorSeparationSection* colorSeparation_ = nullptr;
    GeometrySection* geometry_ = nullptr;
    ProductionModeSection* productionMode_ = nullptr;
    ExtrasSection* extras_ = nullptr;
    QWidget* sprayHolder_ = nullptr;
    QWidget* workshopHolder_ = nullptr;
    stencil::ObserverList::Token paletteToken_ = 0;
    stencil::ObserverList::Token materialToken_ = 0;
    stencil::ObserverList::Token templateToken_ = 0;
};
