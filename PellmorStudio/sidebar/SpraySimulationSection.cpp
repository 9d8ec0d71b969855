/*
 * Connects the spray controls to the view model in both directions. User actions call its setters,
 * while its change signal and the preferences' signal start a zero-delay timer whose refresh
 * copies all values and translated texts back into the widgets. That return path must not look
 * like user input, so the check box listens to clicked only and the sliders are set with their
 * signals blocked. The four sliders are handled by index, which ties the spec table, the reading
 * switch and the writing switch to one order.
 */
#include "sidebar/SpraySimulationSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "StencilCore/model/SprayGun.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "kit/UniformMenuPicker.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// These ids stand in the picker's list beside the gun ids and reach applySprayGun in the same way,
// so they must differ from every gun's id and match what the view model reports as sprayGunID.
constexpr const char* mineID = "mine";
constexpr const char* customID = "custom";

// Width of the gun picker: the longest gun names are elided on its face and shown whole in its menu.
constexpr int gunPickerWidth = 240;

QLabel* smallCaption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(sidebarFont(10));
    setSecondaryText(label);
    return label;
}

}  // namespace

const std::array<SpraySimulationSection::SliderSpec, 4>& SpraySimulationSection::sliderSpecs()
{
    // The order is binding: entry i belongs to case i of sliderValue and writeSlider, so moving a
    // row means changing both switches. The texts are only marked for translation here; refresh
    // translates them, which lets the static table survive a language switch.
    static const std::array<SliderSpec, 4> specs{{
        {"spraySoftness", LOC_NOOP("Weichheit (Düsenabstand)"),
         LOC_NOOP("Je größer, desto weicher und breiter läuft die Farbe an den Kanten aus."), 1, 14},
        {"sprayGrain", LOC_NOOP("Körnung"), LOC_NOOP("Ungleichmäßige Farbabgabe, wie feine Sprühpunkte."), 0, 1},
        {"spraySpatter", LOC_NOOP("Spritzer"), LOC_NOOP("Einzelne Farbtropfen neben den Kanten (Overspray)."), 0, 1},
        {"sprayFlow", LOC_NOOP("Farbdeckung"), LOC_NOOP("Wie deckend die Farbe aufgetragen wird."), 0.3, 1},
    }};
    return specs;
}

SpraySimulationSection::SpraySimulationSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("spraySimulationSection"));
    StencilProjectViewModel& vm = panel_.projectVM();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    enabled_ = new QCheckBox(this);
    enabled_->setObjectName(QStringLiteral("spraySimEnabled"));
    enabled_->setFont(sidebarFont(11));
    column->addWidget(enabled_);

    auto* gunBlock = new QVBoxLayout;
    gunBlock->setSpacing(3);
    gunCaption_ = smallCaption(this);
    gun_ = new UniformMenuPicker(gunPickerWidth, this);
    gun_->setObjectName(QStringLiteral("sprayGunPicker"));
    gunInfo_ = new QLabel(this);
    gunInfo_->setObjectName(QStringLiteral("sprayGunInfo"));
    gunInfo_->setFont(sidebarFont(10));
    gunInfo_->setWordWrap(true);
    setTextColor(gunInfo_, sidebarOrange());
    gunBlock->addWidget(gunCaption_);
    gunBlock->addWidget(gun_, 0, Qt::AlignLeft);
    gunBlock->addWidget(gunInfo_);
    column->addLayout(gunBlock);

    for (size_t i = 0; i < sliders_.size(); ++i) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        sliderCaptions_[i] = smallCaption(this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromUtf8(sliderSpecs()[i].objectName));
        slider->setRange(0, sliderSteps);
        // Arrow keys move by 10 of the 1000 steps and page keys by 100, which is 1 % and 10 % of
        // any range.
        slider->setSingleStep(sliderSteps / 100);
        slider->setPageStep(sliderSteps / 10);
        sliders_[i] = slider;
        block->addWidget(sliderCaptions_[i]);
        block->addWidget(slider);
        column->addLayout(block);
        // Turns the whole-number position into the spec's range. Softness runs from 1 to 14, so
        // position 500 gives 1 + 13 * 500 / 1000 = 7.5; paint coverage at 250 gives 0.3 + 0.7 *
        // 250 / 1000 = 0.475. The range is a double, so the division loses no fraction.
        connect(slider, &QSlider::valueChanged, this, [this, i](int position) {
            const SliderSpec& spec = sliderSpecs()[i];
            writeSlider(int(i), spec.lowest + (spec.highest - spec.lowest) * position / sliderSteps);
        });
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    play_ = makeSectionButton("sprayPlay", "play.fill", this, true);
    reroll_ = makeSectionButton("sprayReroll", "dice", this);
    reroll_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(play_, 1);
    buttons->addWidget(reroll_);
    column->addLayout(buttons);

    // clicked comes from the user alone, whereas toggled would also fire when refresh calls
    // setChecked and send the value back to the view model.
    connect(enabled_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setSpraySimEnabled(on); });
    connect(play_, &SectionButton::clicked, this, &SpraySimulationSection::togglePlayback);
    connect(reroll_, &SectionButton::clicked, this, [&vm] { vm.rerollSpray(); });

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &SpraySimulationSection::refresh);
    connect(&vm, &StencilProjectViewModel::objectWillChange, this, &SpraySimulationSection::scheduleRefresh);
    connect(&Preferences::shared(), &Preferences::changed, this, &SpraySimulationSection::scheduleRefresh);
    // Fills in the texts, picker entries and slider positions, none of which the construction
    // above has set.
    refresh();
}

void SpraySimulationSection::scheduleRefresh()
{
    // Further changes in the same turn find the timer running and share its one refresh.
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

// The default branch serves index 3; a fifth slider would need a case of its own here and in
// writeSlider, or it would share the paint coverage.
double SpraySimulationSection::sliderValue(int index) const
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    switch (index) {
    case 0: return vm.spraySoftness();
    case 1: return vm.sprayGrain();
    case 2: return vm.spraySpatter();
    default: return vm.sprayFlow();
    }
}

void SpraySimulationSection::writeSlider(int index, double value)
{
    StencilProjectViewModel& vm = panel_.projectVM();
    switch (index) {
    case 0: vm.setSpraySoftness(value); break;
    case 1: vm.setSprayGrain(value); break;
    case 2: vm.setSpraySpatter(value); break;
    default: vm.setSprayFlow(value); break;
    }
}

void SpraySimulationSection::togglePlayback()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    // Playing always shows the simulation; stopping leaves it on.
    vm.setSpraySimEnabled(true);
    // A set start time is what counts as playing, here and for the button's text and icon in
    // refresh, so the two cannot disagree.
    if (vm.sprayPlayStart())
        vm.stopSprayPlayback();
    else
        vm.startSprayPlayback();
}

void SpraySimulationSection::refresh()
{
    refreshTimer_->stop();
    StencilProjectViewModel& vm = panel_.projectVM();

    enabled_->setText(loc("Simulation in der Vorschau"));
    enabled_->setToolTip(loc("Zeigt das Motiv so, wie es nach dem Sprühen durch die Schablonen aussehen würde: "
                             "weiche Kanten, Körnung und Spritzer. Die Ebenen werden in der Reihenfolge der Liste "
                             "gesprüht."));
    enabled_->setChecked(vm.spraySimEnabled());

    gunCaption_->setText(loc("Airbrush-Pistole / Düse"));
    // Rebuilt on each refresh, since the labels follow the language and the calibrated profile can
    // appear later. The guns come first, then that profile if one is stored, and the custom entry
    // always closes the list.
    std::vector<std::pair<QString, QString>> options;
    for (const stencil::SprayGun& gun : stencil::SprayGun::all())
        options.emplace_back(QString::fromStdString(gun.id), sprayGunLabel(gun));
    // Any stored list offers the calibrated profile, even one the view model would not apply.
    if (vm.hasStoredSprayProfileList())
        options.emplace_back(QString::fromLatin1(mineID), loc("Mein Profil (Foto-kalibriert)"));
    options.emplace_back(QString::fromLatin1(customID), loc("Eigene Einstellung"));
    gun_->bind<QString>({[&vm] { return vm.sprayGunID(); }, [&vm](QString id) { vm.applySprayGun(id); }},
                        std::move(options));
    gun_->setToolTip(loc("Vorkonfigurierte Sprühcharakteristik nach Düsengröße. Richtwerte, keine Herstellermessung – "
                         "die Regler darunter lassen sich frei anpassen (dann wird „Eigene Einstellung“ gewählt)."));
    gun_->update();

    // A gun found by the view model gives its nozzle and fan measures; without one, the id tells
    // the calibrated profile from free settings. Any other unknown id is shown as custom too.
    if (const stencil::SprayGun* gun = vm.sprayGun())
        gunInfo_->setText(locf("Düse %@ · Sprühbreite ca. %@",
                               {formatLength(2, gun->nozzleMM), formatLength(0, double(gun->fanMM))}));
    else if (vm.sprayGunID() == QLatin1String(mineID))
        gunInfo_->setText(loc("Mein kalibriertes Profil"));
    else
        gunInfo_->setText(loc("Eigene Sprühcharakteristik"));

    for (size_t i = 0; i < sliders_.size(); ++i) {
        const SliderSpec& spec = sliderSpecs()[i];
        sliderCaptions_[i]->setText(loc(spec.caption));
        sliders_[i]->setToolTip(loc(spec.help));
        // A handle under the pointer stays where the user holds it.
        if (sliders_[i]->isSliderDown()) continue;
        // The reverse of the slider handler: softness 7.5 gives (7.5 - 1) / 13 = 0.5 and so
        // position 500.
        const double share = (sliderValue(int(i)) - spec.lowest) / (spec.highest - spec.lowest);
        // Values outside the range stop at its end: softness 20 gives a share of about 1.46,
        // clamped to 1, position 1000. The finite test comes first because clamp lets NaN through
        // and lround has no defined result for it.
        const int position = std::isfinite(share) ? int(std::lround(std::clamp(share, 0.0, 1.0) * sliderSteps)) : 0;
        // Without the blocker, setValue would run the slider handler and write the rounded
        // position back: a softness of 3.3333 lands on position 179 and would become 3.327. The
        // handle is still redrawn, as that does not depend on the signal.
        const QSignalBlocker quiet(sliders_[i]);
        sliders_[i]->setValue(position);
    }

    const bool playing = vm.sprayPlayStart().has_value();
    play_->setText(playing ? loc("Stopp") : loc("Sprühen abspielen"));
    play_->setIconName(playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    play_->setToolTip(loc("Spielt den Sprühvorgang Ebene für Ebene ab."));
    // Playback goes layer by layer, so the button is off while there are none; the re-roll button
    // is not restricted.
    play_->setEnabled(!vm.layers().empty());
    reroll_->setToolTip(loc("Würfelt Körnung und Spritzer neu."));
}
