/*
 * Builds a card that folds its content away under a clickable header, with a tinted frame and an
 * optional help panel. Whether it is open is read from the bound set of ids each time, while the
 * help flag is a member copied from the preferences. A header click, a flipped info button, a
 * rewritten help flag and an outside `refresh` all end in `applyState`, which derives margins,
 * chevron, visibility and tooltip from these two states. Texts are set separately by
 * `retranslate`, which runs once at construction and again when the language preference changes.
 */
#include "kit/CollapsibleBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVBoxLayout>

#include "kit/KitIcons.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionInfoCatalogue.h"
#include "kit/SectionStyles.h"

namespace {

QColor secondaryText(const QWidget* widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

QFont sizedFont(const QWidget* widget, qreal designPoints, QFont::Weight weight = QFont::Normal)
{
    return kitFont(widget->font(), designPoints, weight);
}

bool storedInfoFlag(const QString& sectionId)
{
    return Preferences::shared().boolValue(sectionInfoKey(sectionId), false);
}

}  // namespace

SectionInfoButton::SectionInfoButton(const QString& sectionId, Binding<bool> shown, QWidget* parent)
    : QToolButton(parent), id_(sectionId), shown_(std::move(shown))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    // The binding is written before the preference and the signal, so a slot on `flipped` already
    // reads the new value. Writing both keeps the owner's copy and the stored flag equal.
    connect(this, &QToolButton::clicked, this, [this] {
        const bool now = !shown_.get();
        shown_.set(now);
        Preferences::shared().setValue(sectionInfoKey(id_), now);
        refresh();
        emit flipped(now);
    });
    refresh();
}

void SectionInfoButton::refresh()
{
    const bool shown = shown_.get();
    // The icon follows the font height less 2, but never drops below 12: a height of 16 gives 14,
    // a height of 13 gives 12.
    const int side = qMax(12, QFontMetrics(sizedFont(this, 11)).height() - 2);
    const QColor color = shown ? sectionTintColor(id_) : secondaryText(this);
    setIcon(QIcon(tintedSymbol(shown ? QStringLiteral("info.circle.fill") : QStringLiteral("info.circle"), side,
                               color, devicePixelRatioF())));
    setIconSize(QSize(side, side));
    // The tooltip names what the next click will do, not the present state.
    setToolTip(shown ? loc("Beschreibungen ausblenden") : loc("Beschreibungen einblenden"));
}

SectionInfoPanel::SectionInfoPanel(const QString& sectionId, QWidget* parent) : QWidget(parent), id_(sectionId)
{
    const auto found = sectionInfoCatalogue().constFind(sectionId);
    // A section without entries gets zero height, no layout and empty label lists; `hasEntries`
    // and `paintEvent` both go by the empty lists.
    if (found == sectionInfoCatalogue().constEnd()) {
        setFixedHeight(0);
        return;
    }
    auto* column = new QVBoxLayout(this);
    // 8 inside the card, 6 of space below it.
    column->setContentsMargins(8, 8, 8, 8 + 6);
    column->setSpacing(5);
    // The labels are made without text and in the order of the catalogue, so index i in both lists
    // belongs to entry i. `retranslate` depends on that pairing.
    for (int i = 0; i < found->size(); ++i) {
        auto* row = new QVBoxLayout;
        row->setSpacing(1);
        auto* title = new QLabel(this);
        title->setFont(sizedFont(this, 10, QFont::DemiBold));
        title->setWordWrap(true);
        auto* body = new QLabel(this);
        body->setFont(sizedFont(this, 10));
        body->setWordWrap(true);
        QPalette secondary = body->palette();
        secondary.setColor(QPalette::WindowText, secondaryText(this));
        body->setPalette(secondary);
        row->addWidget(title);
        row->addWidget(body);
        column->addLayout(row);
        titles_.append(title);
        bodies_.append(body);
    }
    retranslate();
}

void SectionInfoPanel::retranslate()
{
    const auto found = sectionInfoCatalogue().constFind(id_);
    if (found == sectionInfoCatalogue().constEnd()) return;
    for (int i = 0; i < titles_.size(); ++i) {
        titles_[i]->setText(appLanguageLocalizer(found->at(i).title));
        bodies_[i]->setText(appLanguageLocalizer(found->at(i).body));
    }
}

QStringList SectionInfoPanel::shownTitles() const
{
    QStringList texts;
    for (const QLabel* label : titles_) texts << label->text();
    return texts;
}

QStringList SectionInfoPanel::shownBodies() const
{
    QStringList texts;
    for (const QLabel* label : bodies_) texts << label->text();
    return texts;
}

void SectionInfoPanel::paintEvent(QPaintEvent*)
{
    if (titles_.isEmpty()) return;
    const QColor tint = sectionTintColor(id_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The lowest 6 pixels stay unpainted, matching the extra 6 in the bottom margin of the layout:
    // at a height of 100 the card ends at 94.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -6);
    QPainterPath shape;
    shape.addRoundedRect(card, 6, 6);
    QColor fill = tint;
    fill.setAlphaF(0.08f);
    painter.fillPath(shape, fill);
    QColor border = tint;
    border.setAlphaF(0.35f);
    painter.setPen(QPen(border, 0.75));
    // A pen is centred on its path, so insetting by half its width of 0.75 keeps the whole stroke
    // inside the card.
    painter.drawRoundedRect(card.adjusted(0.375, 0.375, -0.375, -0.375), 6, 6);
}

// Only the pointer `titleKey` is kept, so the text behind it must outlive the box, as a literal
// does. `content` may be null, which leaves the body empty.
CollapsibleBox::CollapsibleBox(const QString& sectionId, Binding<QSet<QString>> openSections, const char* titleKey,
                               const QString& iconName, QWidget* content, QWidget* parent)
    : QWidget(parent), id_(sectionId), open_(std::move(openSections)), titleKey_(titleKey),
      infoShown_(storedInfoFlag(sectionId)), content_(content)
{
    const QColor tint = sectionTintColor(id_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setCursor(Qt::PointingHandCursor);
    // A plain widget has no clicked signal, so the header's mouse releases are picked up in
    // `eventFilter`. The info button consumes its own clicks, which is why flipping the help does
    // not also fold the box.
    header_->installEventFilter(this);
    auto* row = new QHBoxLayout(header_);
    row->setSpacing(6);
    chevron_ = new QLabel(header_);
    chevron_->setFixedWidth(10);
    chevron_->setAlignment(Qt::AlignCenter);
    label_ = new SectionIconLabel(QString(), iconName, tint, header_);
    QFont titleFont = font();
    titleFont.setWeight(QFont::DemiBold);
    label_->setFont(titleFont);
    row->addWidget(chevron_);
    row->addWidget(label_, 1);
    if (sectionInfoCatalogue().contains(id_)) {
        // The button works on `infoShown_` itself through these lambdas. They capture the box,
        // which owns the button through the header.
        infoButton_ = new SectionInfoButton(id_, Binding<bool>{[this] { return infoShown_; },
                                                               [this](bool shown) { infoShown_ = shown; }},
                                            header_);
        connect(infoButton_, &SectionInfoButton::flipped, this, [this] { applyState(); });
        row->addWidget(infoButton_);
    }
    column->addWidget(header_);

    panelHolder_ = new QWidget(this);
    auto* panelRow = new QVBoxLayout(panelHolder_);
    panelRow->setContentsMargins(10, 0, 10, 0);
    panel_ = new SectionInfoPanel(id_, panelHolder_);
    panelRow->addWidget(panel_);
    column->addWidget(panelHolder_);

    contentHolder_ = new QWidget(this);
    auto* contentRow = new QVBoxLayout(contentHolder_);
    contentRow->setContentsMargins(10, 0, 10, 10);
    // Adding the content to the layout reparents it to the holder, so from here on it is deleted
    // with the box.
    if (content_) contentRow->addWidget(content_);
    setSectionTint(contentHolder_, tint);
    column->addWidget(contentHolder_);

    // With a vertical policy of Maximum the box does not grow past its size hint, so spare height
    // in the surrounding layout does not stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(&SectionInfoNotifier::shared(), &SectionInfoNotifier::sectionInfoChanged, this,
            &CollapsibleBox::rereadInfoFlag);
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appLanguageKey)) retranslate();
    });
    // Both calls use the widgets built above and so come last. The first also gives the header
    // label the title it was created without.
    retranslate();
    applyState();
}

bool CollapsibleBox::isOpen() const
{
    return open_.get().contains(id_);
}

void CollapsibleBox::refresh()
{
    applyState();
}

void CollapsibleBox::retranslate()
{
    label_->setTitle(appLanguageLocalizer(QString::fromUtf8(titleKey_)));
    panel_->retranslate();
    if (infoButton_) infoButton_->refresh();
    header_->setToolTip(isOpen() ? loc("Bereich einklappen") : loc("Bereich aufklappen"));
}

// Edits a copy of the whole set and writes it back, which preserves the ids of the other sections:
// with {a, b} stored, toggling b writes {a}. The card is updated before `openToggled` goes out, so
// listeners find it in its new state.
void CollapsibleBox::toggleOpen()
{
    QSet<QString> sections = open_.get();
    const bool nowOpen = !sections.contains(id_);
    if (nowOpen) sections.insert(id_);
    else sections.remove(id_);
    open_.set(sections);
    applyState();
    emit openToggled(nowOpen);
}

// Takes over the stored flag without writing it back or emitting `flipped`, as the change came
// from the preferences.
void CollapsibleBox::rereadInfoFlag()
{
    infoShown_ = storedInfoFlag(id_);
    if (infoButton_) infoButton_->refresh();
    applyState();
}

void CollapsibleBox::applyState()
{
    const bool open = isOpen();
    auto* row = static_cast<QHBoxLayout*>(header_->layout());
    // Closed, the header has equal space above and below; open, it gives up 3 pixels because the
    // content follows.
    row->setContentsMargins(10, 11, 10, open ? 8 : 11);
    const int side = 9;
    QPixmap chevron = tintedSymbol(QStringLiteral("chevron.right"), side, secondaryText(this), devicePixelRatioF());
    // One symbol serves both states: a quarter turn clockwise makes the right-pointing chevron
    // point down.
    if (open) chevron = chevron.transformed(QTransform().rotate(90));
    // The ratio turns the pixmap's pixels into its size on the label: at a ratio of 2, 18 pixels
    // take up 9.
    chevron.setDevicePixelRatio(devicePixelRatioF());
    chevron_->setPixmap(chevron);
    panelHolder_->setVisible(open && infoShown_ && panel_->hasEntries());
    contentHolder_->setVisible(open);
    header_->setToolTip(open ? loc("Bereich einklappen") : loc("Bereich aufklappen"));
    if (infoButton_) infoButton_->refresh();
    // The frame's width and opacity depend on the open state, so a repaint is needed even if the
    // size stays the same.
    update();
}

// Toggles on release rather than press, and only inside the header, so dragging off before letting
// go cancels the click. Everything else goes on to the base class.
bool CollapsibleBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint())) {
            toggleOpen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CollapsibleBox::paintEvent(QPaintEvent*)
{
    const bool open = isOpen();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, 8, 8);
    painter.fillPath(shape, panelBackground());
    QColor border = sectionTintColor(id_);
    const qreal width = open ? 2.0 : 1.0;
    border.setAlphaF(open ? 1.0f : 0.5f);
    painter.setPen(QPen(border, width));
    // Insetting by half the pen width keeps the stroke inside the card, and reducing the radius by
    // the same amount lets its outer edge follow the radius of 8. Open, that means an inset of 1
    // and a radius of 7; closed, 0.5 and 7.5.
    const qreal half = width / 2;
    painter.drawRoundedRect(card.adjusted(half, half, -half, -half), 8 - half, 8 - half);
}
