#pragma once
// A row of controls that wraps onto further lines when the column is too narrow for one. Items keep their
// natural width and are centred vertically in their line; an item that answers height-for-width (a nested
// flow) and is wider than a line gets the whole line and wraps inside itself. A line filler
// (`addLineFiller`) takes the rest of its line, or a line of its own when less than its minimum width is
// left. Hidden items take no room.
//
// A row whose controls change with a choice (the options of a tool's modes) can keep room for each of its
// arrangements (`setReservedArrangements`): its width hint is then that of the widest, so choosing another
// mode never moves the row beside other controls. Its height is that of the lines it shows: a line kept for
// another arrangement would stand empty.

#include <QLayout>
#include <QList>
#include <QSet>

#include <functional>
#include <vector>

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 10, int verticalSpacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Adds `widget` as a line filler.
    void addLineFiller(QWidget* widget);
    // The sets of widgets shown in each arrangement the row keeps room for (asked at every measure);
    // items that are no widget count as shown when they are not empty.
    using Arrangement = QSet<const QWidget*>;
    void setReservedArrangements(std::function<std::vector<Arrangement>()> arrangements);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // One line holding every shown item (with reserved arrangements, the widest such line of them).
    QSize sizeHint() const override;
    // The widest single item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    int horizontalSpacing() const { return hSpace_; }
    int verticalSpacing() const { return vSpace_; }

private:
    // Lays out the shown items in `rect`; returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    QList<QLayoutItem*> fillers_;
    std::function<std::vector<Arrangement>()> reserved_;
    int hSpace_;
    int vSpace_;
};
