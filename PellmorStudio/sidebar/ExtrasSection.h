#pragma once
// Content of the section "EXTRAS": the settings templates (save, apply, delete), the light-to-dark layer
// order, the PNG series and batch exports, and the progress row of a running batch.

#include <QWidget>

#include "StencilCore/model/SettingsTemplate.h"

class QLabel;
class QMenu;
class QProgressBar;
class SectionButton;
class QToolButton;
class SidebarControlsView;

class ExtrasSection : public QWidget {
    Q_OBJECT
public:
    explicit ExtrasSection(SidebarControlsView& panel);

    void refresh();
    // Writes a template's settings into the project and the main window's values, then separates anew. The
    // production modes are written as stored, without the mode rule.
    void applyTemplate(const stencil::SettingsTemplate& settingsTemplate);
    QMenu* templatesMenu() const { return menu_; }

private:
    void rebuildTemplatesMenu();
    void exportPngSeries();
    void startBatch();

    SidebarControlsView& panel_;
    QToolButton* templates_;
    QMenu* menu_;
    SectionButton* orderLayers_;
    SectionButton* pngSeries_;
    SectionButton* batch_;
    QWidget* statusRow_;
    QProgressBar* statusProgress_;
    QLabel* statusText_;
};
