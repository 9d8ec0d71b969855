/*
 * Shows one widget per model row and keeps the widgets filled from the view model. `refreshRows`
 * is the hub: it runs after model signals, creates the widgets that are absent and updates the
 * others in place. Input flows back through row callbacks: a click, a name or a picked colour goes
 * to the view model, a drag to the model's MIME data. The callbacks ask the row for its index or
 * colour when they fire, because a row widget can change its position during its life.
 */
#include "window/LayerListView.h"

#include <QColorDialog>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

#include "StencilCore/model/PaletteManager.h"
#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/AdhesiveMasterRow.h"
#include "window/BleachInfoRow.h"
#include "window/LayerListModel.h"
#include "window/LayerNameField.h"
#include "window/LayerRow.h"

namespace {

// Rows are widgets: the delegate draws only the alternating row ground and takes each row's height from
// its widget.
class RowGroundDelegate final : public QStyledItemDelegate {
public:
    explicit RowGroundDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem ground = option;
        initStyleOption(&ground, index);
        // The view sets this feature on every second row. The base class's `paint` is never
        // called, so the model's display text does not appear beneath the row widget.
        if (!(ground.features & QStyleOptionViewItem::Alternate)) return;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect), 6, 6);
        // The painter is shared with the rows drawn next, so the render hint must not leak out.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, option.palette.color(QPalette::AlternateBase));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* row = view_->indexWidget(index);
        // A row that has no widget yet gets a provisional height of 44; `refreshRows` lays the
        // list out again once it has created widgets.
        if (!row) return {option.rect.width(), 44};
        const int width = view_->viewport()->width() - 2 * view_->spacing();
        const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
        // The minimum hint guards against a height that would cut off the row's contents.
        return {width, std::max(height, row->minimumSizeHint().height())};
    }

private:
    QListView* view_;
};

// Picked colours become bytes: each channel × 255, clamped, truncated; alpha is dropped.
uint8_t channelByte(float value)
{
    // A NaN would pass through `std::clamp` unchanged, and converting it to an integer is
    // undefined.
    if (!std::isfinite(value)) return 0;
    // For example 0.5 gives 127.5 and becomes 127, while 1.2 gives 306 and is held at 255.
    return uint8_t(std::clamp(double(value) * 255.0, 0.0, 255.0));
}

}  // namespace

LayerListView::LayerListView(StencilProjectViewModel& projectVM, const stencil::PaletteManager& paletteMgr,
                             QWidget* parent)
    : QListView(parent), projectVM_(projectVM), paletteMgr_(paletteMgr), model_(new LayerListModel(projectVM, this))
{
    setObjectName(QStringLiteral("layerList"));
    // The model must be set before `refreshRows` runs, since index widgets belong to indexes of
    // the view's current model.
    setModel(model_);
    setItemDelegate(new RowGroundDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAlternatingRowColors(true);
    setSpacing(0);
    setViewportMargins(8, 4, 8, 4);
    // Drops come from our own rows only (the model accepts nothing else); the move itself is the view
    // model's, so the list never rearranges rows on its own.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Without overwriting, the indicator marks gaps between rows, which is the kind of position
    // `moveRows` takes.
    setDragDropOverwriteMode(false);

    QPalette look = palette();
    look.setColor(QPalette::Base, sidebarBackground());
    look.setColor(QPalette::Window, sidebarBackground());
    // This is the colour `RowGroundDelegate` fills the alternate rows with.
    look.setColor(QPalette::AlternateBase, QColor(30, 31, 35));
    setPalette(look);
    viewport()->setAutoFillBackground(true);
    setAutoFillBackground(true);

    // A reset discards the row widgets. The zero timer builds new ones only when control is back
    // in an event loop, not in the midst of the reset, and it lapses if the view is destroyed
    // first. The other two signals refresh directly, since widgets survive them.
    const auto later = [this] { QTimer::singleShot(0, this, &LayerListView::refreshRows); };
    connect(model_, &QAbstractItemModel::modelReset, this, later);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &LayerListView::refreshRows);
    connect(model_, &QAbstractItemModel::dataChanged, this, &LayerListView::refreshRows);
    refreshRows();
}

LayerRow* LayerListView::layerRow(int row) const
{
    // Null covers three cases: another mode, a row out of range, and a row whose widget does not
    // exist yet.
    if (model_->kind() != LayerListModel::Kind::layers) return nullptr;
    return qobject_cast<LayerRow*>(indexWidget(model_->index(row)));
}

AdhesiveMasterRow* LayerListView::adhesiveRow() const
{
    // No mode check is needed: the cast gives null when row 0 holds another type of widget or
    // none.
    return qobject_cast<AdhesiveMasterRow*>(indexWidget(model_->index(0)));
}

BleachInfoRow* LayerListView::bleachRow() const { return qobject_cast<BleachInfoRow*>(indexWidget(model_->index(0))); }

void LayerListView::refreshRows()
{
    bool created = false;
    const int rows = model_->rowCount();
    switch (model_->kind()) {
    case LayerListModel::Kind::adhesiveMaster:
        if (auto* row = adhesiveRow()) {
            row->refresh();
        } else if (rows > 0) {
            // `setIndexWidget` hands the row to the view, which deletes it, so it is created
            // without a parent.
            setIndexWidget(model_->index(0), new AdhesiveMasterRow(projectVM_));
            created = true;
        }
        break;
    case LayerListModel::Kind::bleachNote:
        if (auto* row = bleachRow()) {
            row->retranslate();
        } else if (rows > 0) {
            setIndexWidget(model_->index(0), new BleachInfoRow);
            created = true;
        }
        break;
    case LayerListModel::Kind::layers: {
        const auto& layers = projectVM_.layers();
        // Both bounds matter: between a change in the view model and the model's `sync` the two
        // lengths can differ.
        for (int i = 0; i < rows && size_t(i) < layers.size(); ++i) {
            LayerRow* row = layerRow(i);
            if (!row) {
                row = new LayerRow;
                // The pointer turns null when the row is deleted, and each callback tests it
                // before use.
                QPointer<LayerRow> guard(row);
                row->onActivate = [this, guard] {
                    if (!guard) return;
                    projectVM_.setActiveLayerIndex(guard->index());
                    projectVM_.setBridgeStartPoint(std::nullopt);
                };
                row->onStartDrag = [this, guard] {
                    if (guard) startRowDrag(guard->index());
                };
                row->onPickColor = [this, guard] {
                    if (guard) pickColor(guard->index());
                };
                row->nameField()->onCommit = [this, guard](const QString& text) {
                    if (!guard) return;
                    // The colour is read at commit time, so the name is filed under the colour the
                    // row holds then.
                    projectVM_.setLayerName(text, QString::fromStdString(guard->color().hex()));
                };
                setIndexWidget(model_->index(i), row);
                created = true;
            }
            const stencil::StencilColor color = layers[size_t(i)].color;
            const QString hex = QString::fromStdString(color.hex());
            // Names are stored by colour, not by layer: two layers of the same colour share one
            // name, and a recoloured layer shows the name of its new colour. Without an entry the
            // row gets a null string.
            const auto stored = projectVM_.layerNames().find(hex);
            row->present(i, color, QString::fromStdString(paletteMgr_.nearestPaletteName(color.b, color.g, color.r)),
                         stored == projectVM_.layerNames().end() ? QString() : stored->second,
                         i == projectVM_.activeLayerIndex());
        }
        break;
    }
    }
    // New widgets bring their own heights, so the rows are laid out again and the scroll range
    // follows. Rows that were only updated skip this.
    if (created) {
        doItemsLayout();
        updateGeometries();
    }
}

void LayerListView::startRowDrag(int row)
{
    if (model_->kind() != LayerListModel::Kind::layers || row < 0 || row >= model_->rowCount()) return;
    QMimeData* data = model_->mimeData({model_->index(row)});
    if (!data) return;
    // The model is the drag's source: it outlives any row the drop may replace.
    auto* drag = new QDrag(model_);
    drag->setMimeData(data);
    if (LayerRow* source = layerRow(row)) {
        drag->setPixmap(source->grab());
        drag->setHotSpot(QPoint(source->width() / 2, source->height() / 2));
    }
    // This call blocks in its own event loop, and the drop arrives inside it, so the row may be
    // gone when it returns. The result is not needed, because `dropMimeData` has already asked for
    // the move.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void LayerListView::pickColor(int row)
{
    if (row < 0 || size_t(row) >= projectVM_.layers().size()) return;
    // Colour and id are copied, because the layer list may be replaced while the dialog runs.
    const stencil::StencilColor current = projectVM_.layers()[size_t(row)].color;
    const stencil::Uuid layerId = projectVM_.layers()[size_t(row)].id();
    QColorDialog picker(QColor(current.r, current.g, current.b), window());
    picker.setObjectName(QStringLiteral("layerColorPicker"));
    picker.setOption(QColorDialog::ShowAlphaChannel);
    picker.setWindowModality(Qt::WindowModal);
    if (picker.exec() != QDialog::Accepted) return;
    const QColor chosen = picker.selectedColor().toRgb();
    if (!chosen.isValid()) return;
    // The layer may have moved while the dialog was open (undo from the menu); follow it by its id.
    const auto& layers = projectVM_.layers();
    // If the layer was deleted meanwhile, no id matches and the chosen colour is dropped.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id() == layerId) {
            projectVM_.updateLayerColor(int(i), channelByte(chosen.redF()), channelByte(chosen.greenF()),
                                        channelByte(chosen.blueF()));
            return;
        }
}

// The delayed layout merges a run of resize steps into one pass.
void LayerListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Row heights depend on the width (wrapped notes).
    scheduleDelayedItemsLayout();
}
