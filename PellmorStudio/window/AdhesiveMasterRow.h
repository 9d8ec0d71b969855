#pragma once
// The single row of the layer list in adhesive mode: the master film, with one colour chip per layer that
// chooses whether that colour belongs to the film, and "Alle" to take all colours again.

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "StencilCore/graphics/Uuid.h"

class QHBoxLayout;
class QLabel;
class SectionButton;
class StencilProjectViewModel;

// One chip: a dot in the layer colour, full while the colour is on the film, faint while it is not.
class AdhesiveColorChip final : public QAbstractButton {
    Q_OBJECT
public:
    AdhesiveColorChip(const stencil::Uuid& layerId, QWidget* parent = nullptr);
    const stencil::Uuid& layerId() const { return layerId_; }
    void present(const QColor& color, bool selected);
    bool isSelectedColor() const { return selected_; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    stencil::Uuid layerId_;
    QColor color_;
    bool selected_ = true;
};

class AdhesiveMasterRow final : public QWidget {
    Q_OBJECT
public:
    explicit AdhesiveMasterRow(StencilProjectViewModel& projectVM, QWidget* parent = nullptr);
    // Reads the layers, the selection and the texts again.
    void refresh();

    const std::vector<AdhesiveColorChip*>& chips() const { return chips_; }
    SectionButton* allButton() const { return all_; }

private:
    StencilProjectViewModel& projectVM_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* note_;
    QHBoxLayout* chipRow_;
    std::vector<AdhesiveColorChip*> chips_;
    SectionButton* all_;
};
