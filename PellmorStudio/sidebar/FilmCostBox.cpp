/*
 * Shows the paint and money figures of one motif in two sidebar boxes. PerFilmBox::refresh takes a
 * finished analysis, matches its FilmRow widgets to the number of films, has each row word its own
 * figures and ends with the total paint. CostAndTimeBox needs no analysis: its three price fields
 * write straight to the view model, and its refresh asks that model for the costs at the current
 * width, margin and cutting speed. The constructors build widgets without wording, so a box stays
 * blank until its first refresh, and a change of language shows at the next one.
 */
#include "sidebar/FilmCostBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/WorkshopLook.h"
#include "viewmodel/StencilProjectViewModel.h"

using stencil::WorkshopAnalysis;
using stencil::WorkshopLayerInfo;

// The film's colour: 12 × 12, rounded, with a faint grey outline so that dark colours stay visible.
class FilmRow::Swatch : public QWidget {
public:
    using QWidget::QWidget;
    // A plain field without a setter, so whoever changes it must also call update() to get a
    // repaint.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the outline half a pixel inwards: the 12 × 12 widget gives a square from 0.5 to
        // 11.5. A pen 1 wide, centred on that edge, then fills the outermost pixels and is not cut
        // off by the widget's border.
        const QRectF square = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(color);
        QColor outline(Qt::gray);
        outline.setAlphaF(0.5);
        painter.setPen(QPen(outline, 1));
        painter.drawRoundedRect(square, 2, 2);
    }
};

FilmRow::FilmRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filmRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(5);
    swatch_ = new Swatch(this);
    swatch_->setFixedSize(12, 12);
    header_ = new ElidingLabel(this);
    header_->setFont(sidebarFont(10, QFont::DemiBold));
    volume_ = new QLabel(this);
    volume_->setFont(sidebarFont(10));
    setSecondaryText(volume_);
    header->addWidget(swatch_, 0, Qt::AlignVCenter);
    // The header is the one item with stretch, so it takes the spare width and the volume keeps
    // the room its text needs.
    header->addWidget(header_, 1);
    header->addWidget(volume_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    mix_ = workshopText(9, sidebarSecondaryTextColor(), this);
    // No colour is fixed here because display() picks red, orange or green with the rating.
    overspray_ = workshopText(9, QColor(), this);
    weakSpots_ = workshopText(9, workshopRed(), this);
    column->addWidget(mix_);
    column->addWidget(overspray_);
    column->addWidget(weakSpots_);
}

void FilmRow::display(int index, const WorkshopLayerInfo& info, const QString& name)
{
    // QColor turns invalid when a component lies outside 0 to 255, so each one is clamped first;
    // 260 becomes 255.
    swatch_->color = QColor(std::clamp(info.r, 0, 255), std::clamp(info.g, 0, 255), std::clamp(info.b, 0, 255));
    swatch_->update();
    header_->setText(locf("Folie %@ · %@", {int64_t(index) + 1, name}));
    // Not a language text: the volume reads the same everywhere.
    volume_->setText(fillTemplate(QStringLiteral("~%.1f ml"), {info.ml}));
    // The components are fractions from the record; times 100 they read as percent, so 0.25 shows
    // as 25.
    const stencil::CMYK cmyk = info.cmyk();
    mix_->setText(locf("Mischung (CMYK-Näherung): C %.0f · M %.0f · Y %.0f · K %.0f %%",
                       {cmyk.c * 100, cmyk.m * 100, cmyk.y * 100, cmyk.k * 100}));

    // The first film lands on bare ground: there is nothing finished to spray over.
    overspray_->setVisible(index >= 1);
    // Both limits are exclusive. A ratio of 0.07 is high, 0.06 and 0.04 are medium, and exactly
    // 0.02 is still low. The low line names no area. For the first film the text is left as it
    // was, which does no harm while the line is hidden.
    if (index >= 1) {
        const QString area = formatArea(0, info.oversprayMM2);
        if (info.oversprayRatio > highOverspray) {
            overspray_->setText(locf("⚠ Überspray hoch (%@ auf fertige Nachbarflächen) – abkleben/maskieren", {area}));
            setTextColor(overspray_, workshopRed());
        } else if (info.oversprayRatio > mediumOverspray) {
            overspray_->setText(locf("Überspray mittel (%@) – Rand beobachten", {area}));
            setTextColor(overspray_, sidebarOrange());
        } else {
            overspray_->setText(loc("Überspray niedrig"));
            setTextColor(overspray_, workshopGreen());
        }
    }
    weakSpots_->setVisible(info.thinCount >= 1);
    if (info.thinCount >= 1)
        weakSpots_->setText(locf("⚠ %@ bruchgefährdete Stelle(n) – rot in der Vorschau", {QString::number(info.thinCount)}));
}

QString FilmRow::headerText() const { return header_->text(); }
QString FilmRow::volumeText() const { return volume_->text(); }
QString FilmRow::mixText() const { return mix_->text(); }
// isHidden() asks about this label's own flag. isVisible() would also be false while the window or
// a parent is not on screen, and the text would then read as empty although the line is switched
// on.
QString FilmRow::oversprayText() const { return overspray_->isHidden() ? QString() : overspray_->text(); }
QString FilmRow::weakSpotsText() const { return weakSpots_->isHidden() ? QString() : weakSpots_->text(); }

PerFilmBox::PerFilmBox(SidebarControlsView& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("perFilmBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    title_ = workshopTitle(this);
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(5);
    total_ = workshopText(9, sidebarSecondaryTextColor(), this);
    total_->setObjectName(QStringLiteral("totalPaint"));
    column->addWidget(title_);
    column->addLayout(rowsColumn_);
    column->addWidget(total_);
}

QString PerFilmBox::filmName(const WorkshopLayerInfo& info) const
{
    // Clamps before narrowing: a plain cast of 300 to uint8_t would give 44, a quite different
    // colour, instead of 255.
    const auto byte = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
    return panel_.projectVM().layerDisplayName(QString::fromStdString(info.hex()), byte(info.r), byte(info.g),
                                               byte(info.b), panel_.paletteMgr());
}

// Can be called again with any number of films, none included: then all rows go and just the title
// and the total remain.
void PerFilmBox::refresh(const WorkshopAnalysis& analysis)
{
    title_->setText(loc("PRO FOLIE"));
    // Rows are kept and re-filled; only a change in the number of films adds or removes some.
    while (rows_.size() > analysis.layers.size()) {
        // Deleting the widget also takes it out of the layout and of its parent's children. The
        // pointer must leave rows_ as well, or the next pass would use a dead row.
        delete rows_.back();
        rows_.pop_back();
    }
    while (rows_.size() < analysis.layers.size()) {
        // The new row is appended to the layout and the vector alike, so position i in rows_ is
        // also the i-th row on screen.
        auto* row = new FilmRow(this);
        rowsColumn_->addWidget(row);
        rows_.push_back(row);
    }
    // Kept rows are filled again too, since the film at a given position may have changed.
    for (size_t i = 0; i < analysis.layers.size(); ++i)
        rows_[i]->display(int(i), analysis.layers[i], filmName(analysis.layers[i]));
    total_->setText(locf("Farbe gesamt ≈ %.1f ml inkl. 20 %% Reserve (Richtwert, abhängig von Düse und Verdünnung).",
                         {analysis.totalML()}));
}

QString PerFilmBox::totalText() const { return total_->text(); }

namespace {

// The field reads and writes through the two functions and holds no link to the view model itself.
// The object name lets the field be found by name.
LabeledNumberField* priceField(const char* name, std::function<double()> get, std::function<void(double)> set,
                               QWidget* parent)
{
    auto* field = new LabeledNumberField(Binding<double>{std::move(get), std::move(set)}, parent);
    field->setObjectName(QString::fromUtf8(name));
    return field;
}

}  // namespace

CostAndTimeBox::CostAndTimeBox(SidebarControlsView& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("costAndTimeBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_ = workshopTitle(this);
    // The price functions capture this reference, not a copy, so the view model has to outlive the
    // fields.
    StencilProjectViewModel& vm = panel_.projectVM();
    foilPrice_ = priceField("foilPrice", [&vm] { return vm.foilPricePerM2(); },
                            [&vm](double v) { vm.setFoilPricePerM2(v); }, this);
    hourlyRate_ = priceField("hourlyRate", [&vm] { return vm.hourlyRate(); }, [&vm](double v) { vm.setHourlyRate(v); },
                             this);
    paintPrice_ = priceField("paintPrice", [&vm] { return vm.paintPricePerMl(); },
                             [&vm](double v) { vm.setPaintPricePerMl(v); }, this);
    auto* prices = new QHBoxLayout;
    prices->setContentsMargins(0, 0, 0, 0);
    prices->setSpacing(4);
    prices->addWidget(foilPrice_, 1);
    prices->addWidget(hourlyRate_, 1);
    prices->addWidget(paintPrice_, 1);
    film_ = workshopText(10, QColor(), this);
    film_->setObjectName(QStringLiteral("filmCost"));
    cutting_ = workshopText(10, QColor(), this);
    cutting_->setObjectName(QStringLiteral("cuttingCost"));
    paint_ = workshopText(10, QColor(), this);
    paint_->setObjectName(QStringLiteral("paintCost"));
    total_ = workshopText(11, sidebarOrange(), this, QFont::DemiBold);
    total_->setObjectName(QStringLiteral("totalCost"));
    column->addWidget(title_);
    column->addLayout(prices);
    column->addWidget(film_);
    column->addWidget(cutting_);
    column->addWidget(paint_);
    column->addWidget(total_);
}

void CostAndTimeBox::refresh()
{
    title_->setText(loc("KOSTEN & ZEIT"));
    foilPrice_->setCaption(loc("Folie €/m²"));
    hourlyRate_->setCaption(loc("Std. €/h"));
    paintPrice_->setCaption(loc("Farbe €/ml"));
    // The fields read the prices back from the view model, so a price changed elsewhere shows up
    // here too.
    for (LabeledNumberField* field : {foilPrice_, hourlyRate_, paintPrice_}) field->refresh();

    const SidebarBoundValues& bound = panel_.bound();
    // The costs are worked out anew at each refresh from the width, the margin and the speed of
    // the chosen preset. A change to one of these shows here after the next refresh.
    const StencilProjectViewModel::CostTexts texts = StencilProjectViewModel::costTexts(panel_.projectVM().motifCosts(
        bound.motifWidthMM(), bound.frameMarginMM(), bound.selectedPreset().speedMMPerSec));
    film_->setText(texts.film);
    cutting_->setText(texts.cutting);
    paint_->setText(texts.paint);
    total_->setText(texts.total);
}
