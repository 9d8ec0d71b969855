#pragma once
// Content of the section "VORLAGE & ANSICHT": load a picture, save and open projects, the manual bridge
// tool, the contour preview and colour overlay switches, undo of the last manual bridge and the reset.

#include <QWidget>

#include <optional>

#include "sidebar/ProjectSaving.h"
#include "viewmodel/ProjectFileSession.h"

class SectionButton;
class SidebarControlsView;

class TemplateAndViewSection : public QWidget {
    Q_OBJECT
public:
    explicit TemplateAndViewSection(SidebarControlsView& panel);

    void refresh();

    // Saves the project with its picture through the window's one save routine (saveProjectWithDialogs),
    // with the panel's dialog hooks: the button always asks for a location; the File menu's "Sichern"
    // writes to the project's own file when it has one. True when the project counts as saved.
    bool saveProjectFile(ProjectSaveTarget target = ProjectSaveTarget::newLocation);
    // Asks about unsaved work, then opens a project file in the background; once it is applied its motif
    // width, frame margin and painting ground are taken over, and a failure is shown as an alert. The File
    // menu's "Öffnen …" takes pictures too (`files`): the view model then hands a picture chosen to the window
    // (openedFileIsPicture); the button opens projects only.
    void openProjectFile(OpenedFiles files = OpenedFiles::projects);

private:
    bool activeLayerHasManualBridges() const;
    void takeOpenedSizes(std::optional<double> motifWidthMM, std::optional<double> frameMarginMM);

    SidebarControlsView& panel_;
    SectionButton* loadPicture_;
    SectionButton* saveProject_;
    SectionButton* openProject_;
    SectionButton* bridgeTool_;
    SectionButton* contourPreview_;
    SectionButton* undoBridge_;
    SectionButton* reset_;
    SectionButton* colorOverlay_;
};
