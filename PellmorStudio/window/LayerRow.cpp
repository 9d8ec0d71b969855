/*
 * Draws one layer as a row and turns mouse input into callbacks, without knowing the view model.
 * `present` puts the layer's values into the labels, the swatches and the name field, and can be
 * called again whenever they change. The mouse handlers share `pressed_` and `pressPos_`, so one
 * press ends as a drag or as a click, never as both. The callbacks are optional, and the drag
 * callback may destroy the row before it returns.
 */
#include "window/LayerRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarLook.h"
#include "window/LayerNameField.h"

namespace {

QColor shownColor(stencil::StencilColor color) { return QColor(color.r, color.g, color.b); }

// A filled circle in the layer colour with a faint outline.
class ColorDot final : public QWidget {
public:
    explicit ColorDot(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    // Assigning the colour does not repaint; `present` calls `update` afterwards.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the outline, one pixel wide, inside the widget: the circle
        // runs from 0.5 to 15.5 of 16.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(circle);
        // Drawn after the fill, so the translucent line lies over the layer colour and a dot close
        // to the row ground stays visible.
        QColor outline = sidebarPrimaryTextColor();
        outline.setAlphaF(0.3f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
};

// The colour well: a small rounded swatch of the layer colour in a frame, at four fifths of a normal well.
class ColorWell final : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("layerColorWell"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(30, 19);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor(90, 92, 100), 1));
        // `QAbstractButton` draws nothing itself, so this lighter ground is the feedback for a
        // press.
        painter.setBrush(isDown() ? QColor(70, 72, 78) : QColor(48, 49, 54));
        painter.drawRoundedRect(frame, 4, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The well of 30 × 19 leaves a frame of 29 × 18 and, 3 in from each side, a swatch of 23 ×
        // 12.
        painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 2, 2);
    }
};

}  // namespace

LayerRow::LayerRow(QWidget* parent)
    : QWidget(parent), grip_(new QLabel(this)), dot_(new ColorDot(this)), step_(new QLabel(this)),
      nameField_(new LayerNameField(this)), hex_(new QLabel(this)), colorWell_(new ColorWell(this))
{
    setObjectName(QStringLiteral("layerRow"));
    setAttribute(Qt::WA_Hover);

    step_->setObjectName(QStringLiteral("layerStep"));
    step_->setFont(sidebarFont(11, QFont::Bold));
    setTextColor(step_, sidebarPrimaryTextColor());
    hex_->setObjectName(QStringLiteral("layerHex"));
    hex_->setFont(sidebarFont(9));
    setSecondaryText(hex_);
    colorWell_->setToolTip(QString());

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(step_);
    texts->addWidget(nameField_);
    texts->addWidget(hex_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(grip_, 0, Qt::AlignVCenter);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    // The texts take the spare width, which keeps the colour well at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(colorWell_, 0, Qt::AlignVCenter);

    // The callback is looked up at the click, so it can be set after construction. The button
    // takes its own mouse events, so picking a colour does not also activate the row.
    connect(colorWell_, &QAbstractButton::clicked, this, [this] {
        if (onPickColor) onPickColor();
    });
    refreshSymbols();
}

void LayerRow::present(int index, stencil::StencilColor color, const QString& paletteName, const QString& storedName,
                       bool active)
{
    // The list's callbacks read the index and colour back from the row, so both must follow each
    // move or recolouring.
    index_ = index;
    color_ = color;
    step_->setText(locf("Step %@", {index + 1}));
    hex_->setText(QString::fromStdString(color.hex()));
    // The two swatch classes have no `Q_OBJECT`, which rules out `qobject_cast`. The static casts
    // hold because the constructor creates exactly these types.
    static_cast<ColorDot*>(dot_)->color = shownColor(color);
    static_cast<ColorWell*>(colorWell_)->color = shownColor(color);
    nameField_->setPlaceholder(paletteName);
    nameField_->setStored(storedName);
    // Setting palettes sends change events and repaints, so it is done only when the active state
    // flips.
    if (active_ != active) {
        active_ = active;
        // Readable on the accent highlight: the secondary grey turns into a light tone.
        setTextColor(hex_, active ? QColor(235, 240, 250) : sidebarSecondaryTextColor());
        QPalette field = nameField_->palette();
        field.setColor(QPalette::PlaceholderText, active ? QColor(225, 232, 245) : sidebarSecondaryTextColor());
        nameField_->setPalette(field);
    }
    dot_->update();
    colorWell_->update();
    update();
}

QSize LayerRow::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // The width hint never falls below 120; the height stays as the layout computes it.
    return {qMax(hint.width(), 120), hint.height()};
}

void LayerRow::paintEvent(QPaintEvent*)
{
    // An inactive row paints no ground, so the list's alternating colour shows through.
    if (!active_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = defaultSectionTint();
    accent.setAlphaF(0.85f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, accent);
}

void LayerRow::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores other buttons, which lets the press travel on to the parent.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A press only arms the row. Activation waits for the release, so starting a drag does not
    // select the layer.
    pressed_ = true;
    pressPos_ = event->position().toPoint();
    event->accept();
}

void LayerRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 4 down
    // starts the drag.
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the callback, because the row may no longer exist after it and a later
    // release must not count as a click.
    pressed_ = false;
    // The drop may rebuild the list; the row must not be touched afterwards unless it is still there.
    QPointer<LayerRow> self(this);
    if (onStartDrag) onStartDrag();
    if (self) event->accept();
}

void LayerRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Releasing outside the row cancels the click.
    if (rect().contains(event->position().toPoint()) && onActivate) onActivate();
}

void LayerRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The grip is a finished pixmap with its colour baked in, so it does not follow a new palette
    // by itself and is drawn again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ScreenChangeInternal) refreshSymbols();
}

void LayerRow::refreshSymbols()
{
    // The symbol follows the font height less 2, but is at least 10: a height of 14 gives 12, a
    // height of 11 gives 10.
    const int side = qMax(10, QFontMetrics(sidebarFont(11)).height() - 2);
    grip_->setPixmap(sidebarSymbol(QStringLiteral("line.3.horizontal"), sidebarSecondaryTextColor(), side, this));
}
