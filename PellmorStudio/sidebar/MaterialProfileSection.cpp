/*
 * Builds the sidebar box for painting ground, format, background removal, material profile,
 * palette and tracer, and keeps it in step with the project. The constructor creates the widgets
 * and wires them once; refresh() then writes texts, choices, values and visibility, reading them
 * anew from the view model, the bound values and the two libraries. What the user changes travels
 * the other way, through bindings and signal handlers, so the section holds no copy of a setting
 * itself. Storing a value and starting a recalculation are separate steps: a handler that needs
 * both stores first. Choosing a profile goes through the bound values, whose change signal copies
 * the profile into the project.
 */
#include "sidebar/MaterialProfileSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "StencilCore/model/SubstrateFormats.h"
#include "kit/LanguageService.h"
#include "kit/BoolChoiceSegments.h"
#include "kit/DeferredNumberField.h"
#include "kit/DisplayNames.h"
#include "kit/UniformMenuPicker.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

using stencil::SubstrateBackground;
using stencil::TracingEngine;

namespace {

// Group headings of the format catalogue and names of the built-in profiles and palettes: the pickers show
// them through the language service.
[[maybe_unused]] constexpr const char* catalogueNameKeys[] = {
    LOC_NOOP("DIN"), LOC_NOOP("US"), LOC_NOOP("Keilrahmen"), LOC_NOOP("Keilrahmen US"),
    LOC_NOOP("Mylar-Folie 0.125 mm (Laser)"), LOC_NOOP("Mylar-Folie 0.190 mm (Laser)"),
    LOC_NOOP("Schablonenkarton 250g (Laser)"), LOC_NOOP("Klebefolie / Maskierfilm (Plotter)"),
    LOC_NOOP("Acrylglas 2.0 mm (Laser Schablone)"), LOC_NOOP("Schmincke Aero Color"), LOC_NOOP("Createx Wicked Colors"),
    LOC_NOOP("Standardfarben"), LOC_NOOP("Monochrom / Shading"), LOC_NOOP("Standard Airbrush")};

// Wraps a layout in a widget of its own, so that a whole row can be hidden, disabled or given a
// tooltip with one call. Setting the layout also makes the row the parent of the widgets in it,
// and the zero margins keep it flush with rows added as plain layouts.
QWidget* rowWidget(QWidget* parent, QLayout* layout)
{
    auto* row = new QWidget(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    return row;
}

// Size of the chosen painting-ground format in mm, oriented; none for no format or an unknown id.
std::optional<stencil::Size> chosenFormatSize(const StencilProjectViewModel& vm)
{
    const QString id = vm.formatID();
    std::optional<stencil::SubstrateFormat> format;
    if (id == QString::fromUtf8(stencil::SubstrateFormats::noneID)) return std::nullopt;
    // A custom format has no catalogue entry, so one is made up here from the two stored
    // millimetre values. Each side is at least 10 mm: a stored 4 × 300 gives 10 × 300.
    if (id == QString::fromUtf8(stencil::SubstrateFormats::customID)) {
        format = stencil::SubstrateFormat{};
        format->widthMM = std::max(vm.formatCustomW(), 10.0);
        format->heightMM = std::max(vm.formatCustomH(), 10.0);
    }
    // The test for an empty format inside the loop keeps a custom size from being replaced by a
    // catalogue entry, and lets the first entry win if an id occurs twice.
    for (const stencil::SubstrateFormat& entry : stencil::SubstrateFormats::builtIn())
        if (!format && QString::fromStdString(entry.id) == id) format = entry;
    // Still empty here means that the id is in no catalogue entry; the caller then hides the size
    // label.
    if (!format) return std::nullopt;
    return stencil::SubstrateFormats::size(*format, vm.formatLandscape());
}

// The button gets its icon here and its tooltip in refreshPickers(), since the tooltip depends on
// the language. The parent owns it; the icon colour is read once, when the button is made.
QToolButton* manageButton(const char* symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(sidebarSymbol(QString::fromUtf8(symbol), sidebarPrimaryTextColor(), 13, parent)));
    button->setIconSize(QSize(15, 15));
    return button;
}

}  // namespace

// The order in which rows are added to the column is their order on screen. Captions, choices and
// visibility are left to refresh(), which therefore has to run before the box is shown. The panel
// is kept by reference and must outlive the section.
MaterialProfileSection::MaterialProfileSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("materialProfileSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    substrateCaption_ = makeCaption(this);
    substrate_ = new UniformMenuPicker(170, this);
    substrate_->setObjectName(QStringLiteral("substratePicker"));
    column->addLayout(captionRow(substrateCaption_, substrate_));

    toleranceCaption_ = makeCaption(this);
    tolerance_ = new RecomputingSlider(0, 20, 1, this);
    tolerance_->setObjectName(QStringLiteral("toleranceSlider"));
    tolerance_->setFixedWidth(110);
    toleranceValue_ = new QLabel(this);
    toleranceValue_->setFont(sidebarMonospacedDigitsFont(10));
    toleranceValue_->setFixedWidth(22);
    toleranceValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* toleranceLayout = new QHBoxLayout;
    toleranceLayout->setSpacing(6);
    toleranceLayout->addWidget(toleranceCaption_);
    toleranceLayout->addStretch(1);
    toleranceLayout->addWidget(tolerance_);
    toleranceLayout->addWidget(toleranceValue_);
    // Caption, slider and number share one widget because refresh() disables them together in
    // bleach mode and sets one tooltip for all of them.
    toleranceRow_ = rowWidget(this, toleranceLayout);
    column->addWidget(toleranceRow_);

    formatCaption_ = makeCaption(this);
    format_ = new UniformMenuPicker(170, this);
    format_->setObjectName(QStringLiteral("formatPicker"));
    column->addLayout(captionRow(formatCaption_, format_));

    // The lambdas below capture the view model itself through this reference, not the local name,
    // so they stay valid after the constructor returns for as long as the view model lives.
    StencilProjectViewModel& vm = panel_.projectVM();
    // The binding reads and writes the view model directly, so no signal handler is needed. The
    // two titles given here are written again by refreshFormatRows() to follow the language.
    orientation_ = new SegmentedBoolPicker(
        Binding<bool>{[&vm] { return vm.formatLandscape(); }, [&vm](bool landscape) { vm.setFormatLandscape(landscape); }},
        boolChoiceSegments(LOC_NOOP("Hoch"), LOC_NOOP("Quer")), this);
    orientation_->setFont(sidebarFont(11));
    orientation_->setMinimumWidth(110);
    orientation_->setObjectName(QStringLiteral("orientationChoice"));
    formatSize_ = new QLabel(this);
    formatSize_->setObjectName(QStringLiteral("formatSize"));
    formatSize_->setFont(sidebarFont(10));
    setSecondaryText(formatSize_);
    auto* orientationLayout = new QHBoxLayout;
    orientationLayout->addWidget(orientation_);
    orientationLayout->addStretch(1);
    orientationLayout->addWidget(formatSize_);
    orientationRow_ = rowWidget(this, orientationLayout);
    column->addWidget(orientationRow_);

    customSizeCaption_ = makeCaption(this);
    // The view model keeps the custom size in millimetres, while the field works in the unit shown
    // to the user. The getter converts on the way out and the setter on the way back; leaving out
    // either would mix the two units in the stored size. The height field works the same way.
    customWidth_ = new DeferredNumberField(
        Binding<double>{[&vm] { return unitLengthBindingGet(vm.formatCustomW()); },
                        [&vm](double shown) { vm.setFormatCustomW(unitLengthBindingSet(shown)); }},
        1, this);
    customWidth_->setFixedWidth(60);
    customWidth_->setObjectName(QStringLiteral("customWidth"));
    customHeight_ = new DeferredNumberField(
        Binding<double>{[&vm] { return unitLengthBindingGet(vm.formatCustomH()); },
                        [&vm](double shown) { vm.setFormatCustomH(unitLengthBindingSet(shown)); }},
        1, this);
    customHeight_->setFixedWidth(60);
    customHeight_->setObjectName(QStringLiteral("customHeight"));
    auto* times = new QLabel(QStringLiteral("×"), this);
    times->setFont(sidebarFont(11));
    auto* customLayout = new QHBoxLayout;
    customLayout->setSpacing(4);
    customLayout->addWidget(customSizeCaption_);
    customLayout->addStretch(1);
    customLayout->addWidget(customWidth_);
    customLayout->addWidget(times);
    customLayout->addWidget(customHeight_);
    customSizeRow_ = rowWidget(this, customLayout);
    column->addWidget(customSizeRow_);

    weaveCaption_ = makeCaption(this);
    weave_ = new SegmentedChoice(170, this);
    weave_->setObjectName(QStringLiteral("weaveChoice"));
    auto* weaveLayout = captionRow(weaveCaption_, weave_);
    // The weave row needs its own widget because refresh() shows it for canvas alone.
    weaveRow_ = rowWidget(this, weaveLayout);
    column->addWidget(weaveRow_);

    removeBackground_ = new QCheckBox(this);
    removeBackground_->setObjectName(QStringLiteral("removeBackground"));
    removeBackground_->setFont(sidebarFont(11));
    column->addWidget(removeBackground_);
    illustrationMode_ = new QCheckBox(this);
    illustrationMode_->setObjectName(QStringLiteral("illustrationMode"));
    illustrationMode_->setFont(sidebarFont(11));
    column->addWidget(illustrationMode_);

    maskCaption_ = makeCaption(this);
    // The slider counts steps, not millimetres: refresh() shows a step as 0.25 mm, so the range of
    // -10 to 10 stands for -2.5 to 2.5 mm.
    maskGrow_ = new RecomputingSlider(-10, 10, 1, this);
    maskGrow_->setObjectName(QStringLiteral("maskGrowSlider"));
    maskValue_ = new QLabel(this);
    maskValue_->setObjectName(QStringLiteral("maskGrowValue"));
    maskValue_->setFont(sidebarMonospacedDigitsFont(10));
    setSecondaryText(maskValue_);
    // The fixed width keeps the slider, which takes the rest of the row, from changing its length
    // as the text goes from a short to a longer number.
    maskValue_->setFixedWidth(62);
    maskValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* maskLayout = new QHBoxLayout;
    maskLayout->setSpacing(6);
    maskLayout->addWidget(maskCaption_);
    maskLayout->addWidget(maskGrow_, 1);
    maskLayout->addWidget(maskValue_);
    maskRow_ = rowWidget(this, maskLayout);
    column->addWidget(maskRow_);

    materialCaption_ = makeCaption(this);
    // This picker and the palette picker are narrower than the 170 of the others, since a manage
    // button shares their row.
    material_ = new UniformMenuPicker(144, this);
    material_->setObjectName(QStringLiteral("materialPicker"));
    manageMaterials_ = manageButton("slider.horizontal.2.square", this);
    manageMaterials_->setObjectName(QStringLiteral("manageMaterials"));
    auto* materialLayout = captionRow(materialCaption_, material_);
    materialLayout->addWidget(manageMaterials_);
    column->addLayout(materialLayout);

    paletteCaption_ = makeCaption(this);
    palette_ = new UniformMenuPicker(144, this);
    palette_->setObjectName(QStringLiteral("palettePicker"));
    managePalettes_ = manageButton("paintpalette", this);
    managePalettes_->setObjectName(QStringLiteral("managePalettes"));
    auto* paletteLayout = captionRow(paletteCaption_, palette_);
    paletteLayout->addWidget(managePalettes_);
    column->addLayout(paletteLayout);

    tracerCaption_ = makeCaption(this);
    tracer_ = new UniformMenuPicker(170, this);
    tracer_->setObjectName(QStringLiteral("tracerPicker"));
    column->addLayout(captionRow(tracerCaption_, tracer_));

    // A step of the slider only stores the value. The recalculation hangs on a second signal, so
    // the two can come at different times and the costly part need not run for every step.
    connect(tolerance_, &RecomputingSlider::valueStepped, this,
            [&vm](int value) { vm.setSubstrateToleranceDE(double(value)); });
    connect(tolerance_, &RecomputingSlider::recomputeRequested, this, [this] { panel_.triggerRecalculate(); });
    // The weave goes to the panel and starts no recalculation, as it changes just the look of the
    // preview.
    connect(weave_, &SegmentedChoice::valueChosen, this,
            [this](const QVariant& value) { panel_.setCanvasWeave(value.toInt()); });
    // The handler listens to clicked, not toggled: setChecked() in refresh() emits no clicked, so
    // showing the stored state neither writes it back nor starts a recalculation. The value is
    // stored first so that the recalculation works with the new one.
    connect(removeBackground_, &QCheckBox::clicked, this, [this, &vm](bool on) {
        vm.setRemoveBackground(on);
        panel_.triggerRecalculate();
    });
    connect(illustrationMode_, &QCheckBox::clicked, this, [this, &vm](bool on) {
        vm.setBackgroundIllustrationMode(on);
        panel_.triggerRecalculate();
    });
    connect(maskGrow_, &RecomputingSlider::valueStepped, this, [&vm](int value) { vm.setBackgroundMaskGrow(value); });
    connect(maskGrow_, &RecomputingSlider::recomputeRequested, this, [this] { panel_.triggerRecalculate(); });
    // The section only asks the panel to show the manager sheets; it neither creates nor owns
    // them.
    connect(manageMaterials_, &QToolButton::clicked, this, [this] { panel_.setShowMaterialManagerSheet(true); });
    connect(managePalettes_, &QToolButton::clicked, this, [this] { panel_.setShowPaletteManagerSheet(true); });

    // The profile is copied only while this box is open, as its content is what watches the choice.
    connect(&panel_.bound(), &SidebarBoundValues::selectedPresetChanged, this,
            [this](const stencil::MaterialPreset& previous) {
                // The signal carries the former profile, and the new one is read from the bound
                // values. A choice equal to the former profile is not copied, so values the user
                // has since changed in the project stay as they are. During a reset of the
                // settings nothing is copied either, which keeps the profile out of the values
                // being reset.
                const stencil::MaterialPreset& current = panel_.bound().selectedPreset();
                if (panel_.isSectionOpen(SidebarControlsView::materialProfileId) && !(current == previous) &&
                    !panel_.isResettingSettings())
                    applyMaterialProfile(current);
            });
}

// Hands the profile to the panel without any condition. The tests for an open box, a real change
// and a running reset sit in the constructor's signal handler, so a direct caller goes past them.
void MaterialProfileSection::applyMaterialProfile(const stencil::MaterialPreset& preset)
{
    panel_.applyPreset(preset);
}

// Can be called at any time and as often as needed, for it rereads the values and looks up the
// texts again, which also makes a change of language visible. It must not disturb input in
// progress, hence the tests on the two sliders.
void MaterialProfileSection::refresh()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    SidebarBoundValues& bound = panel_.bound();

    substrateCaption_->setText(loc("Malgrund:"));
    substrate_->setToolTip(loc("Farbe des Materials, auf das gesprüht wird. Ebenen in dieser Farbe entfallen."));
    // The main window passes the painting ground on to the view model; the section never writes it there.
    std::vector<std::pair<SubstrateBackground, QString>> grounds;
    for (SubstrateBackground ground : stencil::SubstrateBackgrounds::allCases())
        grounds.emplace_back(ground, substrateDisplayName(ground));
    substrate_->bind(Binding<SubstrateBackground>{[&bound] { return bound.selectedSubstrate(); },
                                                  [&bound](SubstrateBackground ground) { bound.setSelectedSubstrate(ground); }},
                     grounds);

    toleranceCaption_->setText(loc("Malgrund-Toleranz:"));
    toleranceRow_->setToolTip(
        loc("Bildfarben, die so nah an der Malgrundfarbe liegen, bekommen keine eigene Folie (Farbabstand ΔE). 0 = nur die eine Ebene, die dem Malgrund am nächsten ist. Standard 10."));
    // While the user drags the handle it is left alone, or a refresh caused by the drag could move
    // it under the pointer. Otherwise the stored decimal value is rounded to the nearest whole
    // step: 9.6 puts the handle at 10.
    if (!tolerance_->isSliderDown()) tolerance_->showValue(int(std::lround(vm.substrateToleranceDE())));
    // Unlike the handle, the number is also written during a drag, so it follows the stored value.
    toleranceValue_->setText(fillTemplate(QStringLiteral("%.0f"), {vm.substrateToleranceDE()}));
    toleranceRow_->setEnabled(!vm.isBleachMode());

    refreshFormatRows();

    weaveCaption_->setText(loc("Gewebe:"));
    weave_->setToolTip(loc("Dichte des Leinwandgewebes in der Vorschau. Nur Optik, ändert nichts an der Berechnung."));
    // The numbers 0 to 2 are the values themselves, not just positions: the chosen one comes back
    // through valueChosen and is passed to the panel as an int.
    weave_->setOptions({{0, loc("Fein")}, {1, loc("Mittel")}, {2, loc("Grob")}}, panel_.canvasWeave());
    // Hiding the row leaves the chosen weave untouched, so it is back when canvas is chosen again.
    weaveRow_->setVisible(bound.selectedSubstrate() == SubstrateBackground::canvas);

    removeBackground_->setText(loc("Hintergrund entfernen"));
    removeBackground_->setToolTip(loc("Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. Dafür entsteht keine Folie. Nicht im Bleach-Modus."));
    removeBackground_->setChecked(vm.removeBackground());
    illustrationMode_->setText(loc("Illustrations-Modus"));
    illustrationMode_->setToolTip(
        loc("Für gezeichnete Motive: Flächen, die vom Bildrand aus nicht als Hintergrund erreichbar sind (z. B. weiße Wolke mit Schrift), bleiben Motiv. Für Fotos ausschalten."));
    illustrationMode_->setChecked(vm.backgroundIllustrationMode());
    // This box and the mask row refine background removal and have no use without it. They are
    // hidden, not reset, so switching removal off and on again brings back the former settings.
    illustrationMode_->setVisible(vm.removeBackground());
    maskCaption_->setText(loc("Maske:"));
    maskRow_->setToolTip(loc("Maske anpassen: Plus vergrößert das erkannte Motiv, Minus verkleinert es."));
    const int grow = vm.backgroundMaskGrow();
    if (!maskGrow_->isSliderDown()) maskGrow_->showValue(grow);
    // The sign is put in front by hand and the length formatted from the absolute value, so that
    // growth carries a plus as well. A value of -3 gives a minus and 0.75 mm, 4 gives a plus and 1
    // mm, and 0 counts as plus.
    maskValue_->setText((grow >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + formatLength(2, std::abs(grow) * 0.25));
    maskRow_->setVisible(vm.removeBackground());

    refreshPickers();
}

// The id of the chosen format decides what is visible: without a format neither row below the
// picker, with a catalogue format the orientation, with a custom one the orientation and the two
// size fields.
void MaterialProfileSection::refreshFormatRows()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    formatCaption_->setText(loc("Format:"));
    format_->setToolTip(loc("Größe des Malgrunds. Die Vorschau zeigt sie als gepunkteten Rahmen, dazu die Passermarken."));
    // The list starts with "no format" and ends with the custom one, with the catalogue in its own
    // order between them. The group heading is translated, the name of the entry is taken as it
    // is.
    std::vector<std::pair<QString, QString>> formats{{QString::fromUtf8(stencil::SubstrateFormats::noneID), loc("Kein Format")}};
    for (const stencil::SubstrateFormat& entry : stencil::SubstrateFormats::builtIn())
        formats.emplace_back(QString::fromStdString(entry.id), appLanguageLocalizer(QString::fromStdString(entry.group)) +
                                                                  QStringLiteral(" ") + QString::fromStdString(entry.name));
    formats.emplace_back(QString::fromUtf8(stencil::SubstrateFormats::customID), loc("Eigenes Format"));
    format_->bind(Binding<QString>{[&vm] { return vm.formatID(); }, [&vm](QString id) { vm.setFormatID(id); }}, formats);
    const QString formatID = vm.formatID();

    const bool anyFormat = formatID != QString::fromUtf8(stencil::SubstrateFormats::noneID);
    orientationRow_->setVisible(anyFormat);
    // The two segments are relabelled in place, matched by their bool value, so the picker and its
    // binding from the constructor stay in use.
    for (const auto& [landscape, title] : boolChoiceSegments(LOC_NOOP("Hoch"), LOC_NOOP("Quer")))
        orientation_->segment(landscape)->setText(title);
    orientation_->refresh();
    // A hook set on the panel replaces the calculation in this file altogether. If it returns no
    // size, the label is hidden and chosenFormatSize() is not asked as a second source.
    const std::optional<stencil::Size> size =
        panel_.hooks().formatSizeMM ? panel_.hooks().formatSizeMM() : chosenFormatSize(vm);
    formatSize_->setVisible(size.has_value());
    if (size) formatSize_->setText(formatLength(0, size->width) + QStringLiteral(" × ") + formatLength(0, size->height));

    customSizeCaption_->setText(loc("Breite × Höhe:"));
    customSizeRow_->setVisible(formatID == QString::fromUtf8(stencil::SubstrateFormats::customID));
    // The fields are reread even while their row is hidden, so they are up to date when it appears
    // and follow a change of the display unit.
    customWidth_->refresh();
    customHeight_->refresh();
}

// Both lists are built again from the libraries on each call. That is how profiles and palettes
// added, renamed or deleted elsewhere reach the pickers, so a refresh has to follow such a change.
void MaterialProfileSection::refreshPickers()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    SidebarBoundValues& bound = panel_.bound();
    const stencil::MaterialPresetManager& materials = panel_.materialMgr();
    materialCaption_->setText(loc("Material:"));
    material_->setToolTip(loc("Materialprofil mit Stegbreite, Rahmen und Schnittgeschwindigkeit."));
    manageMaterials_->setToolTip(loc("Materialprofile anlegen & bearbeiten"));
    // The picker works on ids: a profile no longer in the library shows the first one, and choosing writes
    // the whole profile from the library.
    std::vector<std::pair<stencil::Uuid, QString>> profiles;
    for (const stencil::MaterialPreset& preset : materials.presets())
        profiles.emplace_back(preset.id, materialProfileDisplayName(preset.name));
    // Both lambdas refer to the library itself and search it when they are called, not when they
    // are bound. The library and the bound values must therefore outlive the picker.
    material_->bind(Binding<stencil::Uuid>{[&bound, &materials] {
                                               const stencil::Uuid selected = bound.selectedPreset().id;
                                               for (const stencil::MaterialPreset& preset : materials.presets())
                                                   if (preset.id == selected) return selected;
                                               // With an empty library there is no first profile to
                                               // fall back on, so the selected id is returned
                                               // although no row matches it. The test also keeps
                                               // front() from being called on an empty list. This
                                               // getter never changes the selection, even when it
                                               // shows another profile.
                                               return materials.presets().empty() ? selected
                                                                                   : materials.presets().front().id;
                                           },
                                           [&bound, &materials](stencil::Uuid id) {
                                               // The picker passes an id, and the profile is taken
                                               // from the library as it is now, including edits
                                               // made since the list was built. An id that is no
                                               // longer there changes nothing. Copying the values
                                               // into the project is left to the handler of
                                               // selectedPresetChanged.
                                               for (const stencil::MaterialPreset& preset : materials.presets()) {
                                                   if (preset.id != id) continue;
                                                   bound.setSelectedPreset(preset);
                                                   return;
                                               }
                                           }},
                    profiles);

    paletteCaption_->setText(loc("Palette:"));
    palette_->setToolTip(loc("Farbpalette für Ebenennamen und die Pipette."));
    managePalettes_->setToolTip(loc("Farbpaletten verwalten"));
    stencil::PaletteManager& paletteMgr = panel_.paletteMgr();
    std::vector<std::pair<int, QString>> palettes;
    // Palettes are addressed by position, not by id as the profiles are. The numbers in the picker
    // match the library only as long as its order stays the same, so the list has to be rebuilt
    // when palettes come or go.
    const auto& all = paletteMgr.palettes();
    for (size_t i = 0; i < all.size(); ++i)
        palettes.emplace_back(int(i), appLanguageLocalizer(QString::fromStdString(all[i].name)));
    palette_->bind(Binding<int>{[&paletteMgr] { return paletteMgr.activePaletteIndex(); },
                                [&paletteMgr](int index) { paletteMgr.setActivePaletteIndex(index); }},
                   palettes);

    tracerCaption_->setText(loc("Vektorisierung:"));
    tracer_->bind(Binding<TracingEngine>{[&vm] { return vm.selectedEngine(); },
                                         [&vm](TracingEngine engine) { vm.setSelectedEngine(engine); }},
                  std::vector<std::pair<TracingEngine, QString>>{{TracingEngine::visionPoly, loc("Präzise (Polygone)")},
                                                                 {TracingEngine::smoothFit, loc("Glatte Kurven (Bézier)")}});
    // The tooltip describes the engine chosen at this moment, so it changes with the next refresh
    // after a new choice.
    tracer_->setToolTip(tracingEngineDescription(vm.selectedEngine()));
}
