#include "sidebar/ColorSeparationSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/Units.h"
#include "sidebar/SeparationHint.h"
#include "sidebar/SettingsAdviceBox.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// One suggested count: the number over its name; the whole row's width is shared by the three.
QPushButton* choiceButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(4, 3, 4, 3);
    column->setSpacing(0);
    auto* count = new QLabel(button);
    count->setObjectName(QStringLiteral("count"));
    count->setFont(sidebarFont(13, QFont::DemiBold));
    count->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(button);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(sidebarFont(9));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(count);
    column->addWidget(title);
    button->setMinimumHeight(38);
    return button;
}

void setChoice(QPushButton* button, int count, const QString& title)
{
    button->findChild<QLabel*>(QStringLiteral("count"))->setText(QString::number(count));
    button->findChild<QLabel*>(QStringLiteral("title"))->setText(title);
    button->setProperty("count", count);
    button->setToolTip(locf("%@ Schichten übernehmen", {QString::number(count)}));
}

// Entries of the bleed and detail-clean pickers: lengths of whole reference pixels of 0.25 mm.
std::vector<std::pair<QVariant, QString>> pixelLengthOptions(int highest)
{
    std::vector<std::pair<QVariant, QString>> options;
    for (int px = 0; px <= highest; ++px) options.emplace_back(px, formatLength(2, px * 0.25));
    return options;
}

// Whole smoothing level of a stored value, truncated toward zero; none for a value out of range.
QVariant smoothingLevel(double epsilon)
{
    if (!std::isfinite(epsilon) || std::abs(epsilon) > 1e9) return {};
    return int(std::trunc(epsilon));
}

}  // namespace

ColorSeparationSection::ColorSeparationSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("colorSeparationSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    StencilProjectViewModel& vm = panel_.projectVM();

    layersCaption_ = makeCaption(this);
    layers_ = new MenuPicker(170, this);
    layers_->setObjectName(QStringLiteral("layerCountPicker"));
    column->addLayout(captionRow(layersCaption_, layers_));

    hint_ = new SeparationHint(this);
    hint_->setObjectName(QStringLiteral("separationHint"));
    column->addWidget(hint_);

    advice_ = new SettingsAdviceBox(
        [this] {
            return panel_.hooks().settingsAdvice ? panel_.hooks().settingsAdvice()
                                                 : std::vector<stencil::SettingsAdvice>();
        },
        [&vm] { return vm.dismissedAdvice(); },
        [&vm](const QString& id) {
            QSet<QString> hidden = vm.dismissedAdvice();
            hidden.insert(id);
            vm.setDismissedAdvice(hidden);
        },
        this);
    advice_->setObjectName(QStringLiteral("settingsAdvice"));
    column->addWidget(advice_);

    auto* recommendation = new QVBoxLayout;
    recommendation->setSpacing(4);
    recommend_ = new QPushButton(this);
    recommend_->setObjectName(QStringLiteral("recommendLayers"));
    recommend_->setFont(sidebarFont(11));
    const QPixmap wand = sidebarSymbol(QStringLiteral("wand.and.stars"), sidebarPrimaryTextColor(), 11);
    if (!wand.isNull()) recommend_->setIcon(QIcon(wand));
    styleSectionButton(recommend_, QString::fromUtf8(SidebarControlsView::colorSeparationId));
    recommendation->addWidget(recommend_);
    choices_ = new QWidget(this);
    auto* choiceRow = new QHBoxLayout(choices_);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(4);
    economy_ = choiceButton("economyChoice", choices_);
    balanced_ = choiceButton("balancedChoice", choices_);
    detailed_ = choiceButton("detailedChoice", choices_);
    for (QPushButton* choice : {economy_, balanced_, detailed_}) {
        choiceRow->addWidget(choice, 1);
        connect(choice, &QPushButton::clicked, this, [this, choice, &vm] {
            vm.setKLayers(choice->property("count").toInt());
            panel_.triggerRecalculate();
        });
    }
    recommendation->addWidget(choices_);
    recommendation_ = new QLabel(this);
    recommendation_->setObjectName(QStringLiteral("recommendationLine"));
    recommendation_->setFont(sidebarFont(10));
    setTextColor(recommendation_, sidebarOrange());
    recommendation->addWidget(recommendation_);
    column->addLayout(recommendation);
    connect(recommend_, &QPushButton::clicked, this, [this] {
        if (panel_.hooks().analyzeLayerSuggestion) panel_.hooks().analyzeLayerSuggestion();
    });

    smoothingCaption_ = makeCaption(this);
    smoothing_ = new MenuPicker(170, this);
    smoothing_->setObjectName(QStringLiteral("smoothingPicker"));
    column->addLayout(captionRow(smoothingCaption_, smoothing_));
    bleedCaption_ = makeCaption(this);
    bleed_ = new MenuPicker(170, this);
    bleed_->setObjectName(QStringLiteral("bleedPicker"));
    column->addLayout(captionRow(bleedCaption_, bleed_));
    cleanCaption_ = makeCaption(this);
    clean_ = new MenuPicker(170, this);
    clean_->setObjectName(QStringLiteral("cleanPicker"));
    column->addLayout(captionRow(cleanCaption_, clean_));

    connect(layers_, &MenuPicker::valueChosen, this, [this, &vm](const QVariant& value) {
        vm.setKLayers(value.toInt());
        panel_.triggerRecalculate();
    });
    connect(smoothing_, &MenuPicker::valueChosen, this, [this, &vm](const QVariant& value) {
        vm.setRdpEpsilon(double(value.toInt()));
        panel_.triggerRecalculate();
    });
    connect(bleed_, &MenuPicker::valueChosen, this, [this, &vm](const QVariant& value) {
        vm.setBleedPx(value.toInt());
        panel_.triggerRecalculate();
    });
    connect(clean_, &MenuPicker::valueChosen, this, [this, &vm](const QVariant& value) {
        vm.setCleanVal(value.toInt());
        panel_.triggerRecalculate();
    });
}

void ColorSeparationSection::refresh()
{
    const StencilProjectViewModel& vm = panel_.projectVM();

    layersCaption_->setText(loc("Schichten (K):"));
    layers_->setToolTip(loc("Anzahl der Farbfolien. Die Malgrundfarbe zählt nicht mit."));
    std::vector<std::pair<QVariant, QString>> counts;
    for (int k = 2; k <= 16; ++k) counts.emplace_back(k, locf("%@ Schichten", {QString::number(k)}));
    layers_->setOptions(counts, int(vm.kLayers()));

    const std::optional<stencil::SeparationReport>& report = vm.separationReport();
    const bool showHint = report && report->produced < report->requested && !vm.isBleachMode();
    if (showHint) hint_->setReport(*report);
    hint_->setToolTip(loc("Der eingestellte Wert ist eine Obergrenze. Mehr Folien würden nur eine Farbe auf zwei fast gleiche Folien verteilen."));
    hint_->setVisible(showHint);

    advice_->refresh();
    refreshRecommendation();

    smoothingCaption_->setText(loc("Glättung:"));
    smoothing_->setToolTip(loc("Konturvereinfachung: höher = glattere Konturen mit weniger Details."));
    smoothing_->setOptions({{1, loc("Stufe 1 (Sehr fein)")},
                            {2, loc("Stufe 2")},
                            {3, loc("Stufe 3 (Ausgewogen)")},
                            {4, loc("Stufe 4 (Glatt)")},
                            {5, loc("Stufe 5 (Sehr glatt)")}},
                           smoothingLevel(vm.rdpEpsilon()));
    bleedCaption_->setText(loc("Bleed:"));
    bleed_->setToolTip(loc("Vergrößert die Ausschnitte um so viele Pixel, damit sich Farben leicht überlappen."));
    bleed_->setOptions(pixelLengthOptions(4), int(vm.bleedPx()));
    cleanCaption_->setText(loc("Detail-Clean:"));
    clean_->setToolTip(loc("Entfernt kleine Flecken und Details bis zu dieser Größe (Pixel)."));
    clean_->setOptions(pixelLengthOptions(5), int(vm.cleanVal()));
}

void ColorSeparationSection::refreshRecommendation()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    recommend_->setText(vm.isAnalyzingLayers() ? loc("Analysiere …") : loc("Schichtanzahl empfehlen"));
    recommend_->setToolTip(loc("Analysiert die Farben des geladenen Bildes und schlägt vor, wie viele Folien für ein sparsames, ausgewogenes oder detailreiches Ergebnis nötig sind. Richtwert – der Malgrund zählt nicht mit."));
    recommend_->setEnabled(vm.loadedImage().has_value() && !vm.isAnalyzingLayers());

    const std::optional<stencil::LayerSuggestion>& suggestion = vm.layerSuggestion();
    choices_->setVisible(suggestion.has_value());
    recommendation_->setVisible(suggestion.has_value());
    if (!suggestion) return;
    setChoice(economy_, suggestion->economy, loc("Sparsam"));
    setChoice(balanced_, suggestion->balanced, loc("Ausgewogen"));
    setChoice(detailed_, suggestion->detailed, loc("Detailreich"));
    const QString sectionId = QString::fromUtf8(SidebarControlsView::colorSeparationId);
    for (QPushButton* choice : {economy_, balanced_, detailed_}) {
        const bool current = choice->property("count").toInt() == int(vm.kLayers());
        choice->setProperty("current", current);
        if (current)
            tintSectionButton(choice, sidebarOrange());
        else
            styleSectionButton(choice, sectionId);
    }
    recommendation_->setText(locf("Empfehlung: %@ Schichten (ausgewogen)", {QString::number(suggestion->balanced)}));
}
