#pragma once
// One row of the layer list: drag grip, colour dot, "Step n" with the inline name field and the hex text
// below it, and a colour well at the trailing edge. The row is highlighted while its layer is the active
// one. A click anywhere on the row outside the name field and the well activates the layer; pressing and
// dragging starts moving the row.

#include <QWidget>
#include <functional>

#include "StencilCore/model/StencilColor.h"

class QAbstractButton;
class QLabel;
class LayerNameField;

class LayerRow final : public QWidget {
    Q_OBJECT
public:
    explicit LayerRow(QWidget* parent = nullptr);

    // What the row shows: its list position (0-based), the layer colour, the palette name as hint, the
    // user's name (empty: none) and whether it is the active layer.
    void present(int index, stencil::StencilColor color, const QString& paletteName, const QString& storedName,
                 bool active);

    int index() const { return index_; }
    bool isActive() const { return active_; }
    stencil::StencilColor color() const { return color_; }
    LayerNameField* nameField() const { return nameField_; }
    QAbstractButton* colorWell() const { return colorWell_; }
    QLabel* stepLabel() const { return step_; }
    QLabel* hexLabel() const { return hex_; }

    std::function<void()> onActivate;
    std::function<void()> onStartDrag;
    std::function<void()> onPickColor;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshSymbols();

    int index_ = -1;
    bool active_ = false;
    stencil::StencilColor color_;
    QLabel* grip_;
    QWidget* dot_;
    QLabel* step_;
    LayerNameField* nameField_;
    QLabel* hex_;
    QAbstractButton* colorWell_;
    QPoint pressPos_;
    bool pressed_ = false;
};
