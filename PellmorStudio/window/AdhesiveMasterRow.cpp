/*
 * Shows the master film in the layer list with a title, a note, a button for all colours and one
 * chip per layer. The row holds no selection of its own: clicks go to the project view model, and
 * refresh copies layers, selection and texts from there into the widgets. The constructor calls
 * refresh once and connects no signal of the view model, so later changes appear when refresh is
 * called again.
 */
#include "window/AdhesiveMasterRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

AdhesiveColorChip::AdhesiveColorChip(const stencil::Uuid& layerId, QWidget* parent)
    : QAbstractButton(parent), layerId_(layerId)
{
    setObjectName(QStringLiteral("adhesiveColorChip"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(16, 16);
}

// The chip draws what it is given here and does not change its look on a click; the new state
// comes back through the row's refresh.
void AdhesiveColorChip::present(const QColor& color, bool selected)
{
    color_ = color;
    selected_ = selected;
    update();
}

void AdhesiveColorChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 px ring is centred on the outline, so an inset of 1 px keeps it inside the widget: 16
    // px leave a circle of 14.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(selected_ ? 1.0 : 0.25);
    painter.setBrush(color_);
    painter.drawEllipse(circle);
    // The ring is never faded.
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    if (selected_) {
        painter.setPen(QPen(defaultSectionTint(), 2));
    } else {
        QColor ring = sidebarPrimaryTextColor();
        ring.setAlphaF(0.3f);
        painter.setPen(QPen(ring, 1));
    }
    painter.drawEllipse(circle);
}

AdhesiveMasterRow::AdhesiveMasterRow(StencilProjectViewModel& projectVM, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), icon_(new QLabel(this)), title_(new QLabel(this)),
      note_(new QLabel(this)), chipRow_(new QHBoxLayout), all_(new SectionButton(QString(), SectionButton::Kind::standard, this))
{
    setObjectName(QStringLiteral("adhesiveMasterRow"));
    title_->setObjectName(QStringLiteral("adhesiveTitle"));
    title_->setFont(sidebarFont(11, QFont::Bold));
    setTextColor(title_, sidebarPrimaryTextColor());
    note_->setObjectName(QStringLiteral("adhesiveNote"));
    note_->setFont(sidebarFont(9));
    note_->setWordWrap(true);
    setSecondaryText(note_);
    icon_->setPixmap(sidebarSymbol(QStringLiteral("square.stack.3d.up.fill"), defaultSectionTint(), 15, this));
    all_->setObjectName(QStringLiteral("adhesiveAllButton"));
    all_->setFont(sidebarFont(9));

    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(6);
    chipRow_->addWidget(all_, 0, Qt::AlignVCenter);
    chipRow_->addStretch(1);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(note_);
    texts->addLayout(chipRow_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);

    // An empty selection stands for all colours, which is also why refresh disables this button
    // while the selection is empty.
    connect(all_, &QAbstractButton::clicked, this, [this] { projectVM_.setAdhesiveSelection({}); });
    refresh();
}

void AdhesiveMasterRow::refresh()
{
    title_->setText(loc("Master-Folie (Klebefolie)"));
    note_->setText(loc("Alle Farben auf einer Folie – wird nach dem Schneiden entgittert und farbig ausgemalt."));
    all_->setText(loc("Alle"));
    all_->setToolTip(loc("Alle Farben in der Master-Folie anzeigen."));
    all_->setEnabled(!projectVM_.adhesiveSelection().empty());

    const auto& layers = projectVM_.layers();
    bool sameLayers = chips_.size() == layers.size();
    // Compares ids in order, so a mere reordering rebuilds the chips too. The loop runs only while
    // the sizes match, which keeps both indices in range.
    for (size_t i = 0; sameLayers && i < layers.size(); ++i) sameLayers = chips_[i]->layerId() == layers[i].id();
    if (!sameLayers) {
        // Deleting a chip also takes it out of chipRow_ and ends its click connection.
        for (AdhesiveColorChip* chip : chips_) delete chip;
        chips_.clear();
        for (size_t i = 0; i < layers.size(); ++i) {
            auto* chip = new AdhesiveColorChip(layers[i].id(), this);
            const stencil::Uuid id = layers[i].id();
            connect(chip, &QAbstractButton::clicked, this, [this, id] { projectVM_.toggleAdhesiveColor(id); });
            // Inserting at the layer's index keeps the chips in layer order before the button and
            // the stretch; with three layers the button moves to index 3.
            chipRow_->insertWidget(int(i), chip, 0, Qt::AlignVCenter);
            chips_.push_back(chip);
        }
    }
    // Runs for kept chips as well, since a layer can change its colour or selection while its id
    // stays the same.
    for (size_t i = 0; i < layers.size(); ++i) {
        const stencil::StencilColor color = layers[i].color;
        chips_[i]->present(QColor(color.r, color.g, color.b), projectVM_.isAdhesiveColorSelected(layers[i].id()));
        chips_[i]->setToolTip(locf("Farbe %@ für die Master-Folie an- oder abwählen. Klick auf „Alle“ wählt wieder "
                                   "alle Farben.",
                                   {QString::fromStdString(color.hex())}));
    }
}
