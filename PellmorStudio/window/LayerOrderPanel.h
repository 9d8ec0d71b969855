#pragma once
// The right-hand column of the main window: the title, the layer list in spraying order (select, rename,
// recolour, drag to reorder; the master film in adhesive mode, a note in bleach mode), the buttons that
// move the active layer up or down, and below a divider the project and cutting figures. It keeps no
// state of its own: it reads the view model, the palette library and the window's bound values, and every
// edit is an operation of the view model.

#include <QWidget>
#include <vector>

class QLabel;
class LayerListView;
class ProjectDataSection;
class SectionButton;
class SidebarBoundValues;
class StencilProjectViewModel;
namespace stencil {
class PaletteManager;
}

class LayerOrderPanel final : public QWidget {
    Q_OBJECT
public:
    LayerOrderPanel(StencilProjectViewModel& projectVM, stencil::PaletteManager& paletteMgr,
                    SidebarBoundValues& bound, QWidget* parent = nullptr);
    ~LayerOrderPanel() override;

    LayerListView* layerList() const { return list_; }
    SectionButton* moveUpButton() const { return up_; }
    SectionButton* moveDownButton() const { return down_; }
    ProjectDataSection* projectData() const { return data_; }
    QLabel* titleLabel() const { return title_; }

    // Reads everything again now (normally done once after a burst of changes).
    void refreshNow();

private:
    void scheduleRefresh();

    StencilProjectViewModel& projectVM_;
    stencil::PaletteManager& paletteMgr_;
    QLabel* title_;
    LayerListView* list_;
    SectionButton* up_;
    SectionButton* down_;
    ProjectDataSection* data_;
    class QTimer* refreshTimer_;
    quint64 paletteToken_ = 0;
    std::vector<QMetaObject::Connection> incoming_;
};
