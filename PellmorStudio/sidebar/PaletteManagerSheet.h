#pragma once
// The sheet in which the user edits the paint-palette library: the palettes on the left (the selection is
// the active palette), the active palette's colours on the right, with fields to add a palette and a colour.
// Colour rows are deleted with the Delete key or the row's context menu. The list is stored when a palette
// or colour is added, when colours are deleted and on "Fertig"; the active index at once.

#include <QColor>
#include <QDialog>
#include <QList>
#include <cstdint>

#include "StencilCore/model/PaletteManager.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

// One 8-bit channel of a picked colour component: rounded half away from zero, clamped to 0…255; a value
// that is no number gives 0.
uint8_t paletteChannel(double component);

class PaletteManagerSheet final : public QDialog {
    Q_OBJECT
public:
    explicit PaletteManagerSheet(stencil::PaletteManager& paletteMgr, QWidget* parent = nullptr);

    QString newPaletteName() const;
    QString newColorName() const;
    QColor newColorPick() const { return newColorPick_; }
    void setNewColorPick(const QColor& color);

    void addPalette();
    void addColor();
    // Removes the colours at `rows` of the active palette and stores.
    void deleteColors(QList<int> rows);
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool activeIndexValid() const;
    void rebuildPalettes();
    void rebuildColors();
    void pickColor();

    stencil::PaletteManager& paletteMgr_;
    QColor newColorPick_{0, 122, 255};

    QListWidget* palettes_;
    QLineEdit* newPaletteName_;
    QStackedWidget* right_;
    QListWidget* colors_;
    QLineEdit* newColorName_;
    QToolButton* colorButton_;
};
