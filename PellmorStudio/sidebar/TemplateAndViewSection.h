#pragma once
// Content of the section "VORLAGE & ANSICHT": load a picture, save and open projects, the manual bridge
// tool, the contour preview and colour overlay switches, undo of the last manual bridge and the reset.

#include <QWidget>

class QPushButton;
class SidebarControlsView;

class TemplateAndViewSection : public QWidget {
    Q_OBJECT
public:
    explicit TemplateAndViewSection(SidebarControlsView& panel);

    void refresh();

    // Asks for a location and writes the project file with the picture embedded.
    void saveProjectFile();
    // Asks about unsaved work, then loads a project file and takes over its motif width, frame margin and
    // painting ground.
    void openProjectFile();

private:
    QPushButton* addButton(const char* symbol, bool prominent);
    bool activeLayerHasManualBridges() const;

    SidebarControlsView& panel_;
    QPushButton* loadPicture_;
    QPushButton* saveProject_;
    QPushButton* openProject_;
    QPushButton* bridgeTool_;
    QPushButton* contourPreview_;
    QPushButton* undoBridge_;
    QPushButton* reset_;
    QPushButton* colorOverlay_;
};
