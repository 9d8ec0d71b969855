/*
 * Shows the palette library in a modal sheet, with the palettes on the left and the colours of the
 * active one on the right. The library's active index is the shared state: choosing a row writes
 * it, and the right side, adding and deleting all work on the palette it points to. Adding or
 * deleting colours changes the library, stores it and then builds the rows again from it. Renaming
 * a colour changes only the library in memory, and "done" stores that too.
 */
#include "sidebar/PaletteManagerSheet.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kit/LanguageService.h"
#include "sidebar/LibrarySheetFrame.h"

namespace {

// A filled circle with a faint outline, as the colour rows and the colour button show it.
QPixmap swatch(const QColor& color, int size, const QColor& outline)
{
    // The bitmap has twice the pixels in each direction and a pixel ratio of 2, so it stays sharp
    // on dense screens while the painter still works in plain units: size 18 gives 36 × 36 pixels,
    // drawn as 18 × 18.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor rim = outline;
    rim.setAlphaF(0.2);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(color);
    // The circle is inset by half a unit because the pen is centred on the edge. With size 18 it
    // runs from 0.5 to 17.5, so the outline of width 1 ends exactly at 0 and 18 and is not cut
    // off.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return pixmap;
}

}  // namespace

// Turns a colour component into a byte: 0.5 becomes 127.5 and rounds to 128. Components outside 0
// to 1 are limited, so 1.2 gives 255 and -0.1 gives 0; without the limit, converting such a number
// to uint8_t would be undefined. NaN and both infinities give 0.
uint8_t paletteChannel(double component)
{
    const double value = std::round(component * 255.0);
    if (!std::isfinite(value)) return 0;
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

PaletteManagerSheet::PaletteManagerSheet(stencil::PaletteManager& paletteMgr, QWidget* parent)
    : QDialog(parent), paletteMgr_(paletteMgr)
{
    setObjectName(QStringLiteral("paletteManagerSheet"));
    setWindowTitle(loc("Farbpaletten verwalten"));
    setModal(true);
    setFixedSize(650, 420);

    const LibrarySheetFrame frame(this, {loc("Farbpaletten verwalten"), QStringLiteral("palettes"), 200, 240, 8, 6});
    connect(frame.done, &QPushButton::clicked, this, &PaletteManagerSheet::finish);
    QWidget* left = frame.listColumn;
    palettes_ = frame.list;
    QHBoxLayout* paletteBar = frame.bar;
    newPaletteName_ = new QLineEdit(left);
    newPaletteName_->setObjectName(QStringLiteral("newPaletteName"));
    newPaletteName_->setPlaceholderText(loc("Neue Palette..."));
    auto* plus = new QToolButton(left);
    plus->setObjectName(QStringLiteral("addPalette"));
    plus->setText(QStringLiteral("+"));
    connect(plus, &QToolButton::clicked, this, &PaletteManagerSheet::addPalette);
    paletteBar->addWidget(newPaletteName_, 1);
    paletteBar->addWidget(plus);

    right_ = frame.detail;
    // The empty page has to be added before the colours pane, as rebuildColors() picks the pages
    // by number: 0 without a valid palette, 1 with one.
    right_->addWidget(new QWidget(right_));
    auto* colorsPane = new QWidget(right_);
    auto* rightColumn = new QVBoxLayout(colorsPane);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    colors_ = new QListWidget(colorsPane);
    colors_->setObjectName(QStringLiteral("colors"));
    colors_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    colors_->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The list and its viewport are both watched because the events arrive at different places:
    // key presses at the list, context menu requests at the viewport.
    colors_->installEventFilter(this);
    colors_->viewport()->installEventFilter(this);
    rightColumn->addWidget(colors_, 1);
    rightColumn->addWidget(sheetDivider(colorsPane));
    auto* colorBar = new QHBoxLayout;
    colorBar->setContentsMargins(10, 10, 10, 10);
    colorBar->setSpacing(8);
    newColorName_ = new QLineEdit(loc("Neue Farbe"), colorsPane);
    newColorName_->setObjectName(QStringLiteral("newColorName"));
    newColorName_->setPlaceholderText(loc("Farbname"));
    colorButton_ = new QToolButton(colorsPane);
    colorButton_->setObjectName(QStringLiteral("newColorPick"));
    colorButton_->setIconSize(QSize(18, 18));
    connect(colorButton_, &QToolButton::clicked, this, &PaletteManagerSheet::pickColor);
    auto* addColor = new QPushButton(loc("Hinzufügen"), colorsPane);
    addColor->setObjectName(QStringLiteral("addColor"));
    // Without this the dialog could take the button as its default one, and Enter in a name field
    // would add a colour.
    addColor->setAutoDefault(false);
    connect(addColor, &QPushButton::clicked, this, &PaletteManagerSheet::addColor);
    colorBar->addWidget(newColorName_, 1);
    colorBar->addWidget(colorButton_);
    colorBar->addWidget(addColor);
    rightColumn->addLayout(colorBar);
    right_->addWidget(colorsPane);
    frame.split->setStretchFactor(1, 1);

    // A row of -1 means that no palette is selected; the library then keeps its active index and
    // the colours stay as they are.
    connect(palettes_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        paletteMgr_.setActivePaletteIndex(row);
        rebuildColors();
    });

    setNewColorPick(newColorPick_);
    rebuildPalettes();
}

QString PaletteManagerSheet::newPaletteName() const { return newPaletteName_->text(); }
QString PaletteManagerSheet::newColorName() const { return newColorName_->text(); }

// Changes the colour and the icon of the button together, so the two cannot differ. The
// constructor also calls it once to give the button its first icon.
void PaletteManagerSheet::setNewColorPick(const QColor& color)
{
    newColorPick_ = color;
    colorButton_->setIcon(QIcon(swatch(color, 18, palette().color(QPalette::WindowText))));
}

// Has to be asked before the active index is used to reach into the palettes. With an empty
// library it is false for whatever index is stored.
bool PaletteManagerSheet::activeIndexValid() const
{
    const int index = paletteMgr_.activePaletteIndex();
    return index >= 0 && index < int(paletteMgr_.palettes().size());
}

void PaletteManagerSheet::rebuildPalettes()
{
    {
        // Clearing the list and setting the row would otherwise emit currentRowChanged, and its
        // handler would write the active index back in the middle of the rebuild. As the handler
        // stays silent, the colours are rebuilt by hand after this block.
        const QSignalBlocker quiet(palettes_);
        palettes_->clear();
        for (const stencil::StencilPalette& palette : paletteMgr_.palettes())
            palettes_->addItem(appLanguageLocalizer(QString::fromStdString(palette.name)));
        palettes_->setCurrentRow(activeIndexValid() ? paletteMgr_.activePaletteIndex() : -1);
    }
    rebuildColors();
}

// Throws away the rows and makes them anew, so the selection and the input focus in a name field
// are lost. That is why renaming does not call it.
void PaletteManagerSheet::rebuildColors()
{
    colors_->clear();
    if (!activeIndexValid()) {
        right_->setCurrentIndex(0);
        return;
    }
    right_->setCurrentIndex(1);
    const size_t paletteIndex = size_t(paletteMgr_.activePaletteIndex());
    const stencil::StencilPalette& palette = paletteMgr_.palettes()[paletteIndex];
    for (size_t i = 0; i < palette.colors.size(); ++i) {
        const stencil::StencilPaletteItem& entry = palette.colors[i];
        auto* item = new QListWidgetItem(colors_);
        auto* row = new QWidget(colors_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(10);
        auto* dot = new QLabel(row);
        // The local palette hides the widget's function of the same name, hence the explicit this.
        dot->setPixmap(swatch(QColor(entry.r, entry.g, entry.b), 18, this->palette().color(QPalette::WindowText)));
        auto* name = new QLineEdit(QString::fromStdString(entry.name), row);
        name->setObjectName(QStringLiteral("colorName"));
        name->setPlaceholderText(loc("Farbe"));
        // The id is copied for the rename handler, since entry refers into a vector whose elements
        // can move when colours are added or deleted. The handler finds its colour by this id
        // within the palette the row was built for, and does nothing if that palette or colour is
        // gone.
        const stencil::Uuid id = entry.id;
        // Renaming changes the library at once; it is stored with the next save.
        connect(name, &QLineEdit::textEdited, this, [this, paletteIndex, id](const QString& text) {
            paletteMgr_.modifyPalettes([&](std::vector<stencil::StencilPalette>& palettes) {
                if (paletteIndex >= palettes.size()) return;
                for (stencil::StencilPaletteItem& color : palettes[paletteIndex].colors)
                    if (color.id == id) color.name = text.toStdString();
            });
        });
        auto* hex = new QLabel(QString::fromStdString(entry.hex()), row);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSize(11);
        hex->setFont(mono);
        hex->setForegroundRole(QPalette::WindowText);
        layout->addWidget(dot);
        layout->addWidget(name, 1);
        layout->addWidget(hex);
        // The list does not size a row by its widget, so the height is taken over by hand, once
        // the layout is filled and its size is known.
        item->setSizeHint(row->sizeHint());
        colors_->setItemWidget(item, row);
    }
}

// An empty name is ignored. Which palette is selected afterwards is decided by the active index in
// the library, which rebuildPalettes() reads again.
void PaletteManagerSheet::addPalette()
{
    if (newPaletteName_->text().isEmpty()) return;
    paletteMgr_.addPalette(newPaletteName_->text().toStdString());
    newPaletteName_->clear();
    rebuildPalettes();
}

void PaletteManagerSheet::addColor()
{
    if (!activeIndexValid() || !newColorPick_.isValid()) return;
    // The picked colour may be given in another model, such as HSV. The extended form provides
    // red, green and blue without limiting them to 0 to 1, which paletteChannel() does afterwards.
    const QColor color = newColorPick_.toExtendedRgb();
    const size_t paletteIndex = size_t(paletteMgr_.activePaletteIndex());
    // Each new colour gets its own random id, so two colours with the same name and value can
    // still be renamed separately.
    stencil::StencilPaletteItem entry(stencil::Uuid::random(), newColorName_->text().toStdString(),
                                      paletteChannel(color.redF()), paletteChannel(color.greenF()),
                                      paletteChannel(color.blueF()));
    paletteMgr_.modifyPalettes(
        [&](std::vector<stencil::StencilPalette>& palettes) { palettes[paletteIndex].colors.push_back(entry); });
    paletteMgr_.savePalettes();
    rebuildColors();
}

void PaletteManagerSheet::deleteColors(QList<int> rows)
{
    if (!activeIndexValid() || rows.isEmpty()) return;
    // Deleting from the highest row down keeps the remaining row numbers right. For rows 1 and 3,
    // deleting 1 first would move the former row 4 to place 3, and the wrong colour would go.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Works only on the sorted list, as it compares neighbours. A row given twice would otherwise
    // also delete the colour that moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const size_t paletteIndex = size_t(paletteMgr_.activePaletteIndex());
    paletteMgr_.modifyPalettes([&](std::vector<stencil::StencilPalette>& palettes) {
        std::vector<stencil::StencilPaletteItem>& colors = palettes[paletteIndex].colors;
        // Row numbers outside the palette are skipped, so the caller need not check them.
        for (int row : rows)
            if (row >= 0 && size_t(row) < colors.size()) colors.erase(colors.begin() + row);
    });
    paletteMgr_.savePalettes();
    rebuildColors();
}

// Stores the library before closing, because names edited in the rows are so far changed only in
// memory.
void PaletteManagerSheet::finish()
{
    paletteMgr_.savePalettes();
    accept();
}

void PaletteManagerSheet::pickColor()
{
    QColorDialog picker(newColorPick_, this);
    picker.setObjectName(QStringLiteral("colorPicker"));
    picker.setOption(QColorDialog::ShowAlphaChannel);
    picker.setWindowModality(Qt::WindowModal);
    // Cancelling the picker leaves the former colour in place.
    if (picker.exec() == QDialog::Accepted) setNewColorPick(picker.selectedColor());
}

bool PaletteManagerSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Collects the row numbers into a list of its own before anything is deleted, since
    // deleteColors() ends by clearing the very list they come from.
    const auto selectedRows = [this] {
        QList<int> rows;
        for (const QModelIndex& index : colors_->selectionModel()->selectedRows()) rows.append(index.row());
        return rows;
    };
    if (watched == colors_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key press is consumed even when no row is selected; deleteColors() then returns at
        // once.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            deleteColors(selectedRows());
            return true;
        }
    }
    if (watched == colors_->viewport() && event->type() == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QListWidgetItem* item = colors_->itemAt(menuEvent->pos());
        if (!item) return true;
        // A right click on an unselected row selects it first, so the menu acts on the row under
        // the pointer. On a row already selected the whole selection is kept, and "Löschen"
        // removes all of it.
        if (!item->isSelected()) colors_->setCurrentItem(item);
        QMenu menu(this);
        QAction* remove = menu.addAction(loc("Löschen"));
        // The menu returns null when it is closed without a choice, so the comparison fails and
        // nothing is deleted.
        if (menu.exec(menuEvent->globalPos()) == remove) deleteColors(selectedRows());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
