/*
 * Places items from left to right and starts a new line when the next one does not fit. arrange()
 * serves both passes: heightForWidth() runs it only to measure, setGeometry() runs it again to
 * move the items, so the height asked for matches the lines drawn. A filler is listed in items_
 * and in fillers_, and takeAt() removes it from both.
 */
#include "window/FlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), hSpace_(horizontalSpacing), vSpace_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not their widgets, which stay with their parent. takeAt(0) gives
// null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::addLineFiller(QWidget* widget)
{
    addWidget(widget);
    // addWidget() has just appended the new item through addItem(), so it is the last one here.
    fillers_.append(items_.last());
}

void FlowLayout::setReservedArrangements(std::function<std::vector<Arrangement>()> arrangements)
{
    reserved_ = std::move(arrangements);
    invalidate();
}

int FlowLayout::count() const { return int(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Qt walks a layout by counting up until it gets null, so an index past the end is normal and
    // must not fail.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    // The caller may delete the item, so no pointer to it may remain here.
    fillers_.removeAll(item);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    // One line of the shown items; with reserved arrangements, the widest of their lines, so that the row
    // is given the same width whichever is shown (and so wraps to the same height).
    const auto oneLine = [this](const Arrangement* only) {
        int width = 0;
        int height = 0;
        int shown = 0;
        for (QLayoutItem* item : items_) {
            const QWidget* widget = item->widget();
            // With an arrangement given, its set decides which widgets count, shown or hidden;
            // otherwise an item counts when it is not empty.
            if (only && widget ? !only->contains(widget) : item->isEmpty()) continue;
            // The item of a hidden widget reports no size, so the widget is asked directly.
            const QSize hint = item->isEmpty() && widget ? widget->sizeHint().expandedTo(widget->minimumSize())
                                                         : item->sizeHint();
            width += hint.width();
            height = std::max(height, hint.height());
            ++shown;
        }
        if (shown > 1) width += (shown - 1) * hSpace_;
        return QSize(width, height);
    };
    QSize size = oneLine(nullptr);
    if (reserved_)
        for (const Arrangement& arrangement : reserved_()) size = size.expandedTo(oneLine(&arrangement));
    const QMargins m = contentsMargins();
    return {size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    // At least 1, so that a width used up by the margins still gives an arrangement, with one item
    // to a line.
    const int lineWidth = std::max(1, area.width());

    struct Placed {
        QLayoutItem* item;
        int x;
        QSize size;
    };
    std::vector<std::vector<Placed>> lines(1);
    int x = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int minimum = item->minimumSize().width();
        const bool fills = fillers_.contains(item);
        // A filler is tested with its minimum only and stretched afterwards. With a line of 200,
        // spacing 10 and a minimum of 80, a filler after 100 used fits (190) and gets the
        // remaining 90; after 120 it would need 210, so it gets a new line and all 200.
        int width = fills ? minimum : std::min(hint.width(), std::max(lineWidth, minimum));
        if (!lines.back().empty() && x + hSpace_ + width > lineWidth) {
            lines.emplace_back();
            x = 0;
        } else if (!lines.back().empty()) {
            x += hSpace_;
        }
        if (fills) width = std::max(minimum, lineWidth - x);
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        lines.back().push_back({item, x, {width, height}});
        x += width;
    }

    int y = area.top();
    bool first = true;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        if (!first) y += vSpace_;
        first = false;
        int lineHeight = 0;
        for (const Placed& p : line) lineHeight = std::max(lineHeight, p.size.height());
        if (apply)
            for (const Placed& p : line)
                p.item->setGeometry(QRect(QPoint(area.left() + p.x, y + (lineHeight - p.size.height()) / 2), p.size));
        y += lineHeight;
    }
    // Lines of 20 and 24 with spacing 6 and margins of 6 above and below give 62.
    return y - area.top() + m.top() + m.bottom();
}
