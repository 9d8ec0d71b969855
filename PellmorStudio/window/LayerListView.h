#pragma once
// The list of the layer panel: a list view over `LayerListModel` whose rows are widgets (a `LayerRow`
// per layer, or the one adhesive or bleach row). A row clicked becomes the active layer; a row dragged
// is dropped through the model, which asks the view model to move the layer; the colour well opens a
// colour dialog and recolours the layer.

#include <QListView>

class AdhesiveMasterRow;
class BleachInfoRow;
class LayerListModel;
class LayerRow;
class StencilProjectViewModel;
namespace stencil {
class PaletteManager;
}

class LayerListView final : public QListView {
    Q_OBJECT
public:
    LayerListView(StencilProjectViewModel& projectVM, const stencil::PaletteManager& paletteMgr,
                  QWidget* parent = nullptr);

    LayerListModel* layerModel() const { return model_; }
    // Brings every row widget up to date with the view model (creating missing ones).
    void refreshRows();

    LayerRow* layerRow(int row) const;
    AdhesiveMasterRow* adhesiveRow() const;
    BleachInfoRow* bleachRow() const;

    // Starts moving the layer row `row` by drag and drop.
    void startRowDrag(int row);
    // Lets the user choose a new colour for the layer at `row`.
    void pickColor(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StencilProjectViewModel& projectVM_;
    const stencil::PaletteManager& paletteMgr_;
    LayerListModel* model_;
};
