#pragma once
// The row of controls above the preview: zoom in and out about the centre, scrolling zooms, the zoom
// shown in percent, back to 100 %, the picture's opacity, the cumulative view, part B, one part-film of
// the active layer, and the name of the active layer (cut short when there is no room; its tooltip is whole).
// The row wraps when the column is narrow. It keeps no state of its own: everything lives in
// the window state, the view model and the stored settings.

#include <QWidget>
#include <vector>

#include "StencilCore/geometry/SubFoilSplitter.h"

class ContentViewState;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class SectionButton;
class StencilProjectViewModel;
namespace stencil {
class PaletteManager;
}

class PreviewOptionsBar final : public QWidget {
    Q_OBJECT
public:
    // `paletteMgr` names the active layer's colour; without one the hex text stands for it.
    PreviewOptionsBar(StencilProjectViewModel& projectVM, ContentViewState& state,
                      const stencil::PaletteManager* paletteMgr = nullptr, QWidget* parent = nullptr);

    // The part-films of the active layer on the side shown (A or B).
    static std::vector<stencil::SubFoilSplitter::FoilPart> visibleSubFoilParts(StencilProjectViewModel& projectVM,
                                                                               const ContentViewState& state);

    void zoomIn();
    void zoomOut();
    void resetZoom();

    // Re-reads the state and the texts.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideActiveLayer();

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    const stencil::PaletteManager* paletteMgr_;
    QLabel* title_;
    SectionButton* zoomInButton_;
    SectionButton* zoomOutButton_;
    QCheckBox* scrollZooms_;
    QLabel* zoomPercent_;
    SectionButton* resetButton_;
    QLabel* opacityTitle_;
    QSlider* opacity_;
    QLabel* opacityPercent_;
    QCheckBox* cumulative_;
    QCheckBox* partB_;
    QLabel* noPartB_;
    QLabel* singleSubFoil_;
    QLabel* subFoilTitle_;
    QComboBox* subFoil_;
    QWidget* subFoilPiece_;
    QLabel* activeLayer_;
    QString activeLayerText_;
    bool refreshing_ = false;
};
