/*
 * Mirrors the view model's layers as list rows and turns drags into move requests. `sync` compares
 * the current ids and mode with the cached ones and answers with a reset, a layout change or just
 * a data change. A drag passes through `mimeData`, `canDropMimeData`, `dropMimeData` and
 * `moveRows`; the rows themselves change only when the view model's signals come back to `sync`.
 * That method alone writes `kind_` and `ids_`, and `ids_` is empty outside layer mode.
 */
#include "window/LayerListModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <algorithm>
#include <set>

#include "kit/LanguageService.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

QString idText(const stencil::Uuid& id) { return QString::fromStdString(id.toString()); }

}  // namespace

LayerListModel::LayerListModel(StencilProjectViewModel& projectVM, QObject* parent)
    : QAbstractListModel(parent), projectVM_(projectVM)
{
    // The cache starts in layer mode without ids, so for an empty layer list this first call emits
    // nothing.
    sync();
    // The rows follow every new layer list and mode at once, so positions handed to a move always match
    // the list the view model holds.
    connect(&projectVM_, &StencilProjectViewModel::layersChanged, this, &LayerListModel::sync);
    connect(&projectVM_, &StencilProjectViewModel::isAdhesiveChanged, this, &LayerListModel::sync);
    connect(&projectVM_, &StencilProjectViewModel::isBleachModeChanged, this, &LayerListModel::sync);
}

stencil::Uuid LayerListModel::layerId(int row) const
{
    if (kind_ != Kind::layers || row < 0 || size_t(row) >= ids_.size()) return {};
    return ids_[size_t(row)];
}

int LayerListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children. The two special modes
    // report one row although `ids_` is empty, so code that indexes `ids_` must check `kind_`
    // first.
    if (parent.isValid()) return 0;
    return kind_ == Kind::layers ? int(ids_.size()) : 1;
}

QVariant LayerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        if (kind_ == Kind::adhesiveMaster) return loc("Master-Folie (Klebefolie)");
        if (kind_ == Kind::bleachNote) return loc("Bleach-Schablone");
        // Steps count from 1: row 0 reads as step 1.
        return locf("Step %@", {index.row() + 1});
    case LayerIdRole: return kind_ == Kind::layers ? idText(ids_[size_t(index.row())]) : QString();
    case KindRole: return int(kind_);
    default: return {};
    }
}

Qt::ItemFlags LayerListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the list itself. Layer rows lack the drop flag, so a view
    // offers the gaps between them instead of the rows.
    if (!index.isValid()) return kind_ == Kind::layers ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled;
    if (kind_ == Kind::layers) result |= Qt::ItemIsDragEnabled;
    return result;
}

Qt::DropActions LayerListModel::supportedDragActions() const { return Qt::MoveAction; }

Qt::DropActions LayerListModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList LayerListModel::mimeTypes() const { return {QString::fromLatin1(mimeType)}; }

QMimeData* LayerListModel::mimeData(const QModelIndexList& indexes) const
{
    if (kind_ != Kind::layers) return nullptr;
    // The set gives ascending rows without duplicates, whatever order the indexes come in.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < rowCount()) rows.insert(index.row());
    if (rows.empty()) return nullptr;
    // Each row with its layer id, so that a drop after the list changed under the drag is refused.
    QByteArray bytes;
    // The layout is a count, then a row and an id per entry: rows 1 and 2 give 2, 1, id, 2, id.
    // `draggedRows` must read the same types in the same order.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(rows.size());
    for (int row : rows) out << qint32(row) << idText(ids_[size_t(row)]);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), bytes);
    return data;
}

std::vector<int> LayerListModel::draggedRows(const QMimeData* data) const
{
    if (!data || kind_ != Kind::layers || !data->hasFormat(QString::fromLatin1(mimeType))) return {};
    QDataStream in(data->data(QString::fromLatin1(mimeType)));
    qint32 count = 0;
    in >> count;
    if (count <= 0 || count > rowCount()) return {};
    std::vector<int> rows;
    for (qint32 i = 0; i < count; ++i) {
        qint32 row = -1;
        QString id;
        in >> row >> id;
        // One bad entry refuses the whole drag, never a part of it. The stream status and the
        // range are tested before `ids_` is indexed.
        if (in.status() != QDataStream::Ok || row < 0 || row >= rowCount() || idText(ids_[size_t(row)]) != id)
            return {};
        rows.push_back(row);
    }
    // `dropMimeData` measures the block from first to last row, which needs sorted rows without
    // repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool LayerListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                     const QModelIndex&) const
{
    // The payload is decoded here too, so a stale drag is already refused while it hovers.
    return action == Qt::MoveAction && !draggedRows(data).empty();
}

bool LayerListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    if (action != Qt::MoveAction) return false;
    const std::vector<int> rows = draggedRows(data);
    if (rows.empty()) return false;
    // Dropped between rows: `row`; onto a row: before it; onto the empty space below: the end.
    int destination = row;
    if (destination < 0) destination = parent.isValid() ? parent.row() : rowCount();
    // A drag carries one contiguous block of rows.
    if (rows.back() - rows.front() + 1 != int(rows.size())) return false;
    // The rows are a gapless run by now: 2, 3, 4 pass because 4 - 2 + 1 = 3, while 2 and 4 give 3
    // against a count of 2.
    return moveRows(QModelIndex(), rows.front(), int(rows.size()), QModelIndex(), destination);
}

bool LayerListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                              const QModelIndex& destinationParent, int destinationChild)
{
    if (kind_ != Kind::layers || sourceParent.isValid() || destinationParent.isValid()) return false;
    if (count <= 0 || sourceRow < 0 || sourceRow + count > rowCount()) return false;
    // A destination equal to the row count is valid and means the end.
    if (destinationChild < 0 || destinationChild > rowCount()) return false;
    // Onto itself or just behind itself: the order stays, so no undo step either.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count) return false;
    std::set<int> sources;
    for (int i = 0; i < count; ++i) sources.insert(sourceRow + i);
    // The destination goes on uncorrected: moving row 1 of four to the end passes {1} and 4. No
    // row signals are sent here; `sync` announces the new order.
    projectVM_.moveLayer(sources, destinationChild);
    return true;
}

void LayerListModel::sync()
{
    Kind kind = Kind::layers;
    // Adhesive mode wins when both modes are on.
    if (projectVM_.isAdhesive()) kind = Kind::adhesiveMaster;
    else if (projectVM_.isBleachMode()) kind = Kind::bleachNote;
    std::vector<stencil::Uuid> ids;
    if (kind == Kind::layers)
        for (const stencil::StencilLayer& layer : projectVM_.layers()) ids.push_back(layer.id());

    // A changed mode or a layer added, removed or replaced ends here. `is_permutation` with both
    // end iterators also turns down lists of different length, so the code below can rely on equal
    // sizes.
    if (kind != kind_ || !std::is_permutation(ids.begin(), ids.end(), ids_.begin(), ids_.end())) {
        beginResetModel();
        kind_ = kind;
        ids_ = std::move(ids);
        endResetModel();
        return;
    }
    if (ids != ids_) {
        // Same layers in a new order: the rows move with their layers (and keep their row widgets).
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Marking new rows as taken gives equal ids distinct targets. Old A, B, C and new B, C, A
        // give `newRowOf` = 2, 0, 1; since the lists are permutations, no -1 remains.
        std::vector<bool> taken(ids.size(), false);
        std::vector<int> newRowOf(ids_.size(), -1);
        for (size_t oldRow = 0; oldRow < ids_.size(); ++oldRow)
            for (size_t newRow = 0; newRow < ids.size(); ++newRow)
                if (!taken[newRow] && ids[newRow] == ids_[oldRow]) {
                    taken[newRow] = true;
                    newRowOf[oldRow] = int(newRow);
                    break;
                }
        // Read after the announcement above, because a listener may create persistent indexes in
        // answer to it.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before) after << this->index(newRowOf[size_t(index.row())], index.column());
        ids_ = std::move(ids);
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Colours, names and numbers may have changed on any row.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}
