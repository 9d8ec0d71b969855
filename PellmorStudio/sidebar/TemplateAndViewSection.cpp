/*
 * Lays out the buttons for picture, project and view, and passes each press on to the panel, its
 * bound values, its hooks or the view model. The buttons have no text until refresh is called,
 * which also sets tints and enabled states from the current values. Opening a project runs in two
 * halves: openProjectFile asks its questions and starts the work, and the view model's signals
 * later bring either the sizes to take over or an error to show. Hooks may be unset and are tested
 * before they are called here.
 */
#include "sidebar/TemplateAndViewSection.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <new>
#include <optional>

#include "StencilCore/graphics/ImageFile.h"
#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "sidebar/ProjectSaving.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/StencilProjectViewModel.h"

TemplateAndViewSection::TemplateAndViewSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("templateAndViewSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Puts two buttons of equal width in a row. With a null second button the first one takes the
    // whole width.
    const auto pair = [column](QWidget* left, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(left, 1);
        if (right) row->addWidget(right, 1);
        column->addLayout(row);
    };

    loadPicture_ = makeSectionButton("loadPicture", "photo.badge.arrow.down", this, true);
    column->addWidget(loadPicture_);
    saveProject_ = makeSectionButton("saveProject", "square.and.arrow.down", this);
    openProject_ = makeSectionButton("openProject", "folder", this);
    pair(saveProject_, openProject_);
    bridgeTool_ = makeSectionButton("bridgeTool", nullptr, this);
    contourPreview_ = makeSectionButton("contourPreview", nullptr, this);
    pair(bridgeTool_, contourPreview_);
    undoBridge_ = makeSectionButton("undoBridge", "arrow.uturn.backward", this);
    reset_ = makeSectionButton("reset", "arrow.counterclockwise", this);
    pair(undoBridge_, reset_);
    colorOverlay_ = makeSectionButton("colorOverlay", nullptr, this);
    pair(colorOverlay_, nullptr);

    connect(loadPicture_, &SectionButton::clicked, this, [this] { panel_.pickImage(); });
    // Every press asks for a location; the File menu's "Sichern" writes to the project's own file.
    connect(saveProject_, &SectionButton::clicked, this, [this] { saveProjectFile(ProjectSaveTarget::newLocation); });
    connect(openProject_, &SectionButton::clicked, this, [this] { openProjectFile(); });
    // Connected once for the life of the section, since the outcome of an open arrives after
    // openProjectFile has returned.
    connect(&panel_.projectVM(), &StencilProjectViewModel::projectOpened, this, &TemplateAndViewSection::takeOpenedSizes);
    connect(&panel_.projectVM(), &StencilProjectViewModel::projectOpenFailed, this,
            [this](const QString& message, const QString& details) {
                // The hook is looked up when the failure arrives, so one that was set or replaced
                // after construction is used.
                if (panel_.hooks().showError) panel_.hooks().showError(message, details);
            });
    connect(bridgeTool_, &SectionButton::clicked, this, [this] {
        panel_.bound().setBridgeToolActive(!panel_.bound().isBridgeToolActive());
        // A start point already set is dropped on switching either way, so a later click cannot
        // complete a bridge begun in an earlier round.
        panel_.projectVM().setBridgeStartPoint(std::nullopt);
    });
    connect(contourPreview_, &SectionButton::clicked, this,
            [this] { panel_.bound().setShowContourPreview(!panel_.bound().showContourPreview()); });
    connect(colorOverlay_, &SectionButton::clicked, this,
            [this] { panel_.bound().setShowColorOverlay(!panel_.bound().showColorOverlay()); });
    connect(undoBridge_, &SectionButton::clicked, this, [this] {
        // Without the hook a press does nothing.
        if (panel_.hooks().undoLastManualBridge) panel_.hooks().undoLastManualBridge();
    });
    // The press only raises the panel's alert flag; no setting is changed here.
    connect(reset_, &SectionButton::clicked, this, [this] { panel_.setShowResetAlert(true); });
}

bool TemplateAndViewSection::activeLayerHasManualBridges() const
{
    const auto& layers = panel_.projectVM().layers();
    const int active = panel_.projectVM().activeLayerIndex();
    // The range check has to come before the indexing. An index of -1 or an empty layer list gives
    // false, which disables the undo button.
    return active >= 0 && active < int(layers.size()) && !layers[size_t(active)].manualBridges.empty();
}

void TemplateAndViewSection::refresh()
{
    const SidebarBoundValues& bound = panel_.bound();
    // Switches that are on carry the orange tint.
    const QColor sectionTint = sectionTintColor(QString::fromUtf8(SidebarControlsView::templateAndViewId));
    // The plain section tint is set again when a switch is off, otherwise the orange would remain
    // after switching it off.
    const auto toggleTint = [&](SectionButton* button, bool on) { setSectionTint(button, on ? sidebarOrange() : sectionTint); };

    loadPicture_->setText(loc("Bild laden"));
    loadPicture_->setToolTip(loc("Anderes Bild als Vorlage laden. Die Einstellungen bleiben erhalten."));
    saveProject_->setText(loc("Projekt sichern"));
    saveProject_->setToolTip(loc("Speichert Einstellungen, manuelle Stege, Ebenennamen und Maske als .pellmor-Datei."));
    // Saving stays disabled as long as the project has no layers.
    saveProject_->setEnabled(!panel_.projectVM().layers().empty());
    openProject_->setText(loc("Projekt öffnen"));
    openProject_->setToolTip(loc("Öffnet ein gespeichertes Projekt (.pellmor)."));

    // The caption carries the state as well as the tint, so both have to be set from the same
    // bound value.
    bridgeTool_->setText(bound.isBridgeToolActive() ? loc("Steg: AKTIV") : loc("Stege"));
    bridgeTool_->setToolTip(loc("Manuelle Stege setzen: erst Startpunkt, dann Endpunkt auf einer Kontur anklicken."));
    toggleTint(bridgeTool_, bound.isBridgeToolActive());
    contourPreview_->setText(bound.showContourPreview() ? loc("Vorschau: AN") : loc("Vorschau: AUS"));
    contourPreview_->setToolTip(loc("Blendet die berechneten Schnittkonturen der aktiven Ebene ein oder aus."));
    toggleTint(contourPreview_, bound.showContourPreview());

    undoBridge_->setText(loc("Steg zurück"));
    undoBridge_->setToolTip(loc("Entfernt den zuletzt gesetzten manuellen Steg der aktiven Ebene."));
    // Looks at the active layer alone: bridges on another layer do not enable the button.
    undoBridge_->setEnabled(activeLayerHasManualBridges());
    reset_->setText(loc("Reset"));
    reset_->setToolTip(loc("Setzt alle Einstellungen auf die Grundwerte zurück (Schichten, Glättung, Stege, Malgrund, Maße, Maske, Ebenennamen). Das Bild bleibt geladen."));

    colorOverlay_->setText(bound.showColorOverlay() ? loc("Farben: AN") : loc("Farben: AUS"));
    colorOverlay_->setToolTip(loc("Blendet das Originalbild unter den Konturen ein oder aus."));
    toggleTint(colorOverlay_, bound.showColorOverlay());
}

bool TemplateAndViewSection::saveProjectFile(ProjectSaveTarget target)
{
    // The dialogs are taken from the hooks on each call, so a hook replaced in the meantime takes
    // effect with the next save. Unset hooks are passed on unset.
    SidebarHooks& hooks = panel_.hooks();
    ProjectSaveDialogs dialogs;
    dialogs.chooseLocation = hooks.chooseSaveLocation;
    dialogs.showError = hooks.showError;
    return saveProjectWithDialogs(panel_.projectVM(), window(), panel_.bound(), target, dialogs);
}

// Works through its refusals from the cheapest to the last: a save in flight, unsaved work, no
// file dialog, no file chosen. Up to the final call nothing in the project has been touched, so
// leaving at any of these steps changes nothing.
void TemplateAndViewSection::openProjectFile(OpenedFiles files)
{
    SidebarHooks& hooks = panel_.hooks();
    const auto refused = [&hooks](const QString& why) {
        if (hooks.showError) hooks.showError(loc("Projekt konnte nicht geöffnet werden"), why);
    };
    // A save in flight ends on the project it began with: nothing replaces that project before.
    if (panel_.projectVM().fileSession().isSaving()) return refused(panel_.projectVM().fileSession().fileActionInFlight());
    // An unset hook counts as consent and the question is skipped. The question comes before the
    // file dialog, so a user who wants to keep the work is not asked for a file first.
    if (hooks.confirmUnsavedChanges && !hooks.confirmUnsavedChanges()) return;
    if (!hooks.chooseOpenLocation) return;
    const QString path = hooks.chooseOpenLocation(loc("Pellmor-Projekt öffnen"));
    // An empty path means the dialog was cancelled, which needs no message.
    if (path.isEmpty()) return;
    // Read, decoded and checked in the background while the window goes on answering; the open project
    // stays as it was until all of it succeeded (see projectOpened and projectOpenFailed).
    QString refusal;
    // A false result is a refusal on the spot, with its reason in the string. True does not mean
    // that the project is open, only that the outcome will come by signal.
    if (!panel_.projectVM().openProject(QUrl::fromLocalFile(path), &refusal, files)) refused(refusal);
}

void TemplateAndViewSection::takeOpenedSizes(std::optional<double> motifWidthMM, std::optional<double> frameMarginMM)
{
    SidebarBoundValues& bound = panel_.bound();
    // A width that is missing, zero, negative or not a number leaves the current one in place. A
    // frame margin of 0 is a real setting, so below only a missing one is skipped.
    if (motifWidthMM && *motifWidthMM > 0) bound.setMotifWidthMM(*motifWidthMM);
    if (frameMarginMM) bound.setFrameMarginMM(*frameMarginMM);
    // The painting ground does not come with the signal but is read from the view model, so this
    // relies on the signal arriving after the project was applied.
    bound.setSelectedSubstrate(panel_.projectVM().substrate());
}
