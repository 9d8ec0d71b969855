#pragma once
// The rows of the layer list: one per layer in spraying order, or, in adhesive mode, the one master-film
// row and, in bleach mode, the one bleach note. The list never changes its own order: a drop reaches
// `moveRows`, which hands the move to the view model, and the rows follow the view model's new layer list
// (rows keep their identity, the layer id, across the move). Only layer rows can be dragged.

#include <QAbstractListModel>
#include <vector>

#include "StencilCore/graphics/Uuid.h"

class StencilProjectViewModel;

class LayerListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { layers, adhesiveMaster, bleachNote };
    enum Role { LayerIdRole = Qt::UserRole + 1, KindRole };
    static constexpr const char* mimeType = "application/x-pellmor-layer-rows";

    explicit LayerListModel(StencilProjectViewModel& projectVM, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    // The layer id of a row (layer rows only).
    stencil::Uuid layerId(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // Asks the view model to move the rows; `destinationChild` counts positions before the moved rows are
    // taken out, as a list move does. A move onto itself does nothing.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

    // Brings the rows in line with the view model's layers and modes.
    void sync();

private:
    // The rows a drag carries, or none when they no longer match the list.
    std::vector<int> draggedRows(const QMimeData* data) const;

    StencilProjectViewModel& projectVM_;
    Kind kind_ = Kind::layers;
    std::vector<stencil::Uuid> ids_;
};
