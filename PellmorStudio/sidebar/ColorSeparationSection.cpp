/*
 * Builds the controls for separating a picture into colour layers and keeps them in step with the
 * view model. The constructor creates the widgets without captions or entries, and refresh() fills
 * in texts, entries and values, so a change of language, unit or project shows once refresh() has
 * run. The settings themselves live in the view model: a choice in a picker or on a suggestion
 * button writes there and then asks the panel to compute anew. The suggestion buttons carry their
 * layer count as a property, which links filling, clicking and marking them.
 */
#include "sidebar/ColorSeparationSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "kit/UniformMenuPicker.h"
#include "kit/UnitFormat.h"
#include "sidebar/SeparationHint.h"
#include "sidebar/SettingsAdviceBox.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// One suggested count: the number over its name; the whole row's width is shared by the three.
SectionButton* choiceButton(const char* name, QWidget* parent)
{
    // The button's own text stays empty, because two labels laid out inside it show the number and
    // the name.
    auto* button = new SectionButton(QString(), SectionButton::Kind::standard, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(4, 3, 4, 3);
    column->setSpacing(0);
    auto* count = new QLabel(button);
    // Lets mouse events pass through to the button, so that hovering over or clicking the number
    // acts on the button itself.
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    // setChoice() finds the two labels by the object names "count" and "title", so the names must
    // agree in both places.
    count->setObjectName(QStringLiteral("count"));
    count->setFont(sidebarFont(13, QFont::DemiBold));
    count->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(button);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(sidebarFont(9));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(count);
    column->addWidget(title);
    button->setMinimumHeight(38);
    return button;
}

void setChoice(SectionButton* button, int count, const QString& title)
{
    button->findChild<QLabel*>(QStringLiteral("count"))->setText(QString::number(count));
    button->findChild<QLabel*>(QStringLiteral("title"))->setText(title);
    // The click handler and the marking in refreshRecommendation() read the count back from this
    // property, not from the label's text.
    button->setProperty("count", count);
    button->setToolTip(count == 1 ? loc("1 Schicht übernehmen") : locf("%@ Schichten übernehmen", {QString::number(count)}));
}

// Entries of the bleed and detail-clean pickers: lengths of whole reference pixels of 0.25 mm.
std::vector<std::pair<int, QString>> pixelLengthOptions(int highest)
{
    std::vector<std::pair<int, QString>> options;
    // Both ends are included: a highest value of 4 gives five entries, from 0 px to 4 px, the last
    // shown as "1.00 mm" or "0.039 in". The stored value stays in pixels whatever unit is shown.
    for (int px = 0; px <= highest; ++px) options.emplace_back(px, formatLength(2, px * 0.25));
    return options;
}

// Whole smoothing level of a stored value, truncated toward zero; 0 (no entry) for a value out of range.
int smoothingLevel(double epsilon)
{
    // Converting a double that does not fit into an int is undefined in C++, hence the test before
    // the cast. The bound of 1e9 lies well inside a 32-bit int. A stored 2.7 gives level 2, and
    // 0.7 gives 0, which matches no entry.
    if (!std::isfinite(epsilon) || std::abs(epsilon) > 1e9) return 0;
    return int(std::trunc(epsilon));
}

// A picker binding onto a plain field of the view model: every choice stores and separates anew, also a
// choice of the value already stored.
template <class T>
Binding<T> recomputing(SidebarControlsView& panel, std::function<T()> get, std::function<void(T)> set)
{
    // The getter reads the view model when it is called, so the binding holds no copy of the
    // value. The panel is captured by reference and must outlive the binding.
    return {std::move(get), [&panel, set = std::move(set)](T value) {
                set(value);
                // Must follow the setter, so that the new computation works with the value just
                // chosen.
                panel.triggerRecalculate();
            }};
}

}  // namespace

ColorSeparationSection::ColorSeparationSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("colorSeparationSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The lambdas below that capture this reference refer to the view model itself, not to a local
    // variable. They stay valid after the constructor returns, for as long as the view model
    // lives.
    StencilProjectViewModel& vm = panel_.projectVM();

    layersCaption_ = makeCaption(this);
    layers_ = new UniformMenuPicker(170, this);
    layers_->setObjectName(QStringLiteral("layerCountPicker"));
    column->addLayout(captionRow(layersCaption_, layers_));

    hint_ = new SeparationHint(this);
    hint_->setObjectName(QStringLiteral("separationHint"));
    column->addWidget(hint_);

    // The box gets three functions: one for the advice to show, one for the ids already dismissed
    // and one that dismisses an id. Without the hook the advice list is empty.
    advice_ = new SettingsAdviceBox(
        [this] {
            return panel_.hooks().settingsAdvice ? panel_.hooks().settingsAdvice()
                                                 : std::vector<stencil::SettingsAdvice>();
        },
        [&vm] {
            QSet<QString> hidden;
            for (const QString& id : vm.dismissedAdvice()) hidden.insert(id);
            return hidden;
        },
        [&vm](const QString& id) {
            // Works on a copy and hands the whole set back through the setter, so the change goes
            // through the view model. Dismissing an id twice leaves the set as it was.
            std::set<QString> hidden = vm.dismissedAdvice();
            hidden.insert(id);
            vm.setDismissedAdvice(hidden);
        },
        this);
    advice_->setObjectName(QStringLiteral("settingsAdvice"));
    column->addWidget(advice_);

    auto* recommendation = new QVBoxLayout;
    recommendation->setSpacing(4);
    recommend_ = makeSectionButton("recommendLayers", "wand.and.stars", this);
    recommendation->addWidget(recommend_);
    choices_ = new QWidget(this);
    auto* choiceRow = new QHBoxLayout(choices_);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(4);
    economy_ = choiceButton("economyChoice", choices_);
    balanced_ = choiceButton("balancedChoice", choices_);
    detailed_ = choiceButton("detailedChoice", choices_);
    for (SectionButton* choice : {economy_, balanced_, detailed_}) {
        choiceRow->addWidget(choice, 1);
        // Reads the count at the time of the click, so this one connection also serves later
        // suggestions. The row is shown only while a suggestion exists, and the property is set by
        // then.
        connect(choice, &SectionButton::clicked, this, [this, choice, &vm] {
            vm.setKLayers(choice->property("count").toInt());
            panel_.triggerRecalculate();
        });
    }
    recommendation->addWidget(choices_);
    recommendation_ = new QLabel(this);
    recommendation_->setObjectName(QStringLiteral("recommendationLine"));
    recommendation_->setFont(sidebarFont(10));
    recommendation_->setWordWrap(true);
    setTextColor(recommendation_, sidebarOrange());
    recommendation->addWidget(recommendation_);
    column->addLayout(recommendation);
    connect(recommend_, &SectionButton::clicked, this, [this] {
        if (panel_.hooks().analyzeLayerSuggestion) panel_.hooks().analyzeLayerSuggestion();
    });

    smoothingCaption_ = makeCaption(this);
    smoothing_ = new UniformMenuPicker(170, this);
    smoothing_->setObjectName(QStringLiteral("smoothingPicker"));
    column->addLayout(captionRow(smoothingCaption_, smoothing_));
    bleedCaption_ = makeCaption(this);
    bleed_ = new UniformMenuPicker(170, this);
    bleed_->setObjectName(QStringLiteral("bleedPicker"));
    column->addLayout(captionRow(bleedCaption_, bleed_));
    cleanCaption_ = makeCaption(this);
    clean_ = new UniformMenuPicker(170, this);
    clean_->setObjectName(QStringLiteral("cleanPicker"));
    column->addLayout(captionRow(cleanCaption_, clean_));

}

// Sets all texts and binds the pickers again on each call, so entries formatted in an earlier
// language or unit are replaced.
void ColorSeparationSection::refresh()
{
    StencilProjectViewModel& vm = panel_.projectVM();

    layersCaption_->setText(loc("Schichten (K):"));
    layers_->setToolTip(loc("Anzahl der Farbfolien. Die Malgrundfarbe zählt nicht mit."));
    std::vector<std::pair<int, QString>> counts;
    for (int k = 2; k <= 16; ++k) counts.emplace_back(k, locf("%@ Schichten", {QString::number(k)}));
    layers_->bind(recomputing<int>(panel_, [&vm] { return vm.kLayers(); }, [&vm](int k) { vm.setKLayers(k); }), counts);

    const std::optional<stencil::SeparationReport>& report = vm.separationReport();
    // The hint appears only when the last separation gave fewer layers than asked for, say 6 of 8.
    // Equal numbers, a missing report or bleach mode hide it.
    const bool showHint = report && report->produced < report->requested && !vm.isBleachMode();
    if (showHint) hint_->setReport(*report);
    hint_->setToolTip(loc("Der eingestellte Wert ist eine Obergrenze. Mehr Folien würden nur eine Farbe auf zwei fast gleiche Folien verteilen."));
    hint_->setVisible(showHint);

    advice_->refresh();
    refreshRecommendation();

    smoothingCaption_->setText(loc("Glättung:"));
    smoothing_->setToolTip(loc("Konturvereinfachung: höher = glattere Konturen mit weniger Details."));
    // The view model stores a double while the picker works with whole levels. Showing a stored
    // 2.7 as level 2 does not change it; only a choice overwrites it, for example with 3.0.
    smoothing_->bind(recomputing<int>(
                         panel_, [&vm] { return smoothingLevel(vm.rdpEpsilon()); },
                         [&vm](int level) { vm.setRdpEpsilon(double(level)); }),
                     std::vector<std::pair<int, QString>>{{1, loc("Stufe 1 (Sehr fein)")},
                                                          {2, loc("Stufe 2")},
                                                          {3, loc("Stufe 3 (Ausgewogen)")},
                                                          {4, loc("Stufe 4 (Glatt)")},
                                                          {5, loc("Stufe 5 (Sehr glatt)")}});
    bleedCaption_->setText(loc("Bleed:"));
    bleed_->setToolTip(loc("Vergrößert die Ausschnitte um so viele Pixel, damit sich Farben leicht überlappen."));
    bleed_->bind(recomputing<int>(panel_, [&vm] { return vm.bleedPx(); }, [&vm](int px) { vm.setBleedPx(px); }),
                 pixelLengthOptions(4));
    cleanCaption_->setText(loc("Detail-Clean:"));
    clean_->setToolTip(loc("Entfernt kleine Flecken und Details bis zu dieser Größe (Pixel)."));
    clean_->bind(recomputing<int>(panel_, [&vm] { return vm.cleanVal(); }, [&vm](int px) { vm.setCleanVal(px); }),
                 pixelLengthOptions(5));
}

void ColorSeparationSection::refreshRecommendation()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    recommend_->setText(vm.isAnalyzingLayers() ? loc("Analysiere …") : loc("Schichtanzahl empfehlen"));
    recommend_->setToolTip(loc("Analysiert die Farben des geladenen Bildes und schlägt vor, wie viele Folien für ein sparsames, ausgewogenes oder detailreiches Ergebnis nötig sind. Richtwert – der Malgrund zählt nicht mit."));
    // Needs a loaded picture, and stays off during an analysis so that a second one cannot be
    // started from here.
    recommend_->setEnabled(vm.loadedImage() != nullptr && !vm.isAnalyzingLayers());

    const std::optional<stencil::LayerSuggestion>& suggestion = vm.layerSuggestion();
    choices_->setVisible(suggestion.has_value());
    recommendation_->setVisible(suggestion.has_value());
    // Without a suggestion the buttons and the line are hidden, so their old contents can stay.
    if (!suggestion) return;
    setChoice(economy_, suggestion->economy, loc("Sparsam"));
    setChoice(balanced_, suggestion->balanced, loc("Ausgewogen"));
    setChoice(detailed_, suggestion->detailed, loc("Detailreich"));
    const QColor sectionTint = sectionTintColor(QString::fromUtf8(SidebarControlsView::colorSeparationId));
    for (SectionButton* choice : {economy_, balanced_, detailed_}) {
        // Compares the count that setChoice() has just stored, so this loop must come after the
        // three calls. Suggestions with equal counts, such as 3, 3 and 5 with three layers set,
        // are marked together.
        const bool current = choice->property("count").toInt() == vm.kLayers();
        choice->setProperty("current", current);
        // The tint is set in both cases, because a button marked earlier would otherwise keep its
        // orange after the layer count changes.
        setSectionTint(choice, current ? sidebarOrange() : sectionTint);
    }
    recommendation_->setText(suggestion->balanced == 1
                                 ? loc("Empfehlung: 1 Schicht (ausgewogen)")
                                 : locf("Empfehlung: %@ Schichten (ausgewogen)", {QString::number(suggestion->balanced)}));
}
