#pragma once
// A row of controls that wraps onto further lines when the column is too narrow for one. Items keep their
// natural width and are centred vertically in their line; an item that answers height-for-width (a nested
// flow) and is wider than a line gets the whole line and wraps inside itself. A line filler
// (`addLineFiller`) takes the rest of its line, or a line of its own when less than its minimum width is
// left. Hidden items take no room.

#include <QLayout>
#include <QList>

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 10, int verticalSpacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Adds `widget` as a line filler.
    void addLineFiller(QWidget* widget);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // One line holding every shown item.
    QSize sizeHint() const override;
    // The widest single item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    int horizontalSpacing() const { return hSpace_; }
    int verticalSpacing() const { return vSpace_; }

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    QList<QLayoutItem*> fillers_;
    int hSpace_;
    int vSpace_;
};
