/*
 * Edits the measures of the motif, its bridges, the registration marks and the plotter overcut.
 * The constructor ties each control to a getter and a setter on the view model or the panel's
 * bound values, so the section keeps no copy of a measure. Changes to the bridges are stored first
 * and then trigger a recalculation, while width, frame, mark size and overcut are just stored.
 * refresh() goes the other way: it words all texts in the current language and unit, reads the
 * values back and disables the bridge controls that have no use in adhesive mode.
 */
#include "sidebar/GeometrySection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/DeferredNumberField.h"
#include "kit/DisplayNames.h"
#include "kit/UniformMenuPicker.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

using stencil::BridgeStyle;

namespace {

// A row of a two-line caption, a flexible space and the control.
QHBoxLayout* numberRow(QWidget* caption, QWidget* control)
{
    // The row has no parent yet; the caller must hand it to addLayout(), which takes ownership of
    // it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

DeferredNumberField* numberField(const char* name, Binding<double> value, int maxFractionDigits, QWidget* parent)
{
    auto* field = new DeferredNumberField(std::move(value), maxFractionDigits, parent);
    field->setObjectName(QString::fromUtf8(name));
    // One fixed width for all number fields keeps them in line at the right edge of the rows.
    field->setFixedWidth(70);
    return field;
}

// A length of the main window in the shown unit, stored as entered: the range lines only inform.
Binding<double> windowLength(std::function<double()> get, std::function<void(double)> set)
{
    return unitLengthBinding(Binding<double>{std::move(get), std::move(set)});
}

}  // namespace

// Builds the rows from top to bottom without wording; refresh() supplies the texts and the choices
// of the style picker. The functions capture the view model and the bound values by reference, so
// both must outlive this section.
GeometrySection::GeometrySection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("geometrySection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    StencilProjectViewModel& vm = panel_.projectVM();
    SidebarBoundValues& bound = panel_.bound();

    // Width and frame go to the bound values and start no recalculation from here, unlike the
    // bridge fields further down.
    motifWidth_ = numberField("motifWidth",
                              windowLength([&bound] { return bound.motifWidthMM(); },
                                           [&bound](double mm) { bound.setMotifWidthMM(mm); }),
                              3, this);
    column->addLayout(numberRow(makeTwoLineCaption(motifTitle_, motifRange_, this), motifWidth_));
    frameMargin_ = numberField("frameMargin",
                               windowLength([&bound] { return bound.frameMarginMM(); },
                                            [&bound](double mm) { bound.setFrameMarginMM(mm); }),
                               3, this);
    column->addLayout(numberRow(makeTwoLineCaption(frameTitle_, frameRange_, this), frameMargin_));
    bridgeWidth_ = numberField("bridgeWidth",
                               pixelLengthBinding(Binding<double>{[&vm] { return vm.bridgeWidth(); },
                                                                  [this, &vm](double px) {
                                                                      // The new width has to be stored before the
                                                                      // recalculation is triggered, or the separation
                                                                      // could still run with the old one. The other bridge
                                                                      // settings keep the same order.
                                                                      vm.setBridgeWidth(px);
                                                                      panel_.triggerRecalculate();
                                                                  }}),
                               2, this);
    column->addLayout(numberRow(makeTwoLineCaption(bridgeTitle_, bridgeRange_, this), bridgeWidth_));
    bridgeStyle_ = new UniformMenuPicker(170, this);
    bridgeStyle_->setObjectName(QStringLiteral("bridgeStylePicker"));
    column->addLayout(numberRow(makeTwoLineCaption(styleTitle_, styleDetail_, this), bridgeStyle_));

    // Checkbox, slider and value share one parent widget, so that refresh() can disable them with
    // a single call.
    stableRow_ = new QWidget(this);
    auto* stableLayout = new QHBoxLayout(stableRow_);
    stableLayout->setContentsMargins(0, 0, 0, 0);
    stableLayout->setSpacing(6);
    stableBridges_ = new QCheckBox(stableRow_);
    stableBridges_->setObjectName(QStringLiteral("stableBridges"));
    stableBridges_->setFont(sidebarFont(11));
    span_ = new RecomputingSlider(30, 120, 5, stableRow_);
    span_->setObjectName(QStringLiteral("spanSlider"));
    span_->setFixedWidth(70);
    spanValue_ = new QLabel(stableRow_);
    spanValue_->setObjectName(QStringLiteral("spanValue"));
    spanValue_->setFont(sidebarMonospacedDigitsFont(10));
    stableLayout->addWidget(stableBridges_);
    stableLayout->addStretch(1);
    stableLayout->addWidget(span_);
    stableLayout->addWidget(spanValue_);
    column->addWidget(stableRow_);

    maxLength_ = numberField("maxBridgeLength",
                             Binding<double>{[&vm] { return unitLengthBindingGet(vm.maxBridgeLengthMM()); },
                                             [this, &vm](double shown) {
                                                 // Converts from the shown unit to millimetres before
                                                 // the limit is checked, so the stored value is in
                                                 // millimetres whichever unit is shown.
                                                 const double mm = unitLengthBindingSet(shown);
                                                 // A negative entry is stored as 0, which the caption
                                                 // explains as unlimited; -3 therefore lifts the
                                                 // limit instead of setting a senseless one.
                                                 vm.setMaxBridgeLengthMM(mm < 0 ? 0.0 : mm);
                                                 panel_.triggerRecalculate();
                                             }},
                             3, this);
    column->addLayout(numberRow(makeTwoLineCaption(maxLengthTitle_, maxLengthDetail_, this), maxLength_));
    // Holes or crosses: the row edits the size of the kind chosen at the time.
    markSize_ = numberField("markSize",
                            windowLength(
                                [&bound] { return bound.passmarkTypeHole() ? bound.holeDiameterMM() : bound.passmarkSizeMM(); },
                                [&bound](double mm) {
                                    // The kind is asked at the moment of writing, not when the
                                    // field is built. With holes chosen an entry of 5 mm changes
                                    // the hole diameter and leaves the cross size alone, and the
                                    // other way round.
                                    if (bound.passmarkTypeHole())
                                        bound.setHoleDiameterMM(mm);
                                    else
                                        bound.setPassmarkSizeMM(mm);
                                }),
                            3, this);
    column->addLayout(numberRow(makeTwoLineCaption(markTitle_, markDetail_, this), markSize_));
    overcut_ = numberField("overcut",
                           windowLength([&vm] { return vm.overcutMM(); }, [&vm](double mm) { vm.setOvercutMM(mm); }), 3,
                           this);
    column->addLayout(numberRow(makeTwoLineCaption(overcutTitle_, overcutRange_, this), overcut_));

    // clicked comes from the user alone, whereas toggled would also fire on the setChecked() in
    // refresh() and start a recalculation without any change by the user.
    connect(stableBridges_, &QCheckBox::clicked, this, [this, &vm](bool on) {
        vm.setStableBridges(on);
        panel_.triggerRecalculate();
    });
    // A step of the slider just stores the new distance. The recalculation waits for the slider's
    // separate request, so the costly work is not tied to each step.
    connect(span_, &RecomputingSlider::valueStepped, this, [&vm](int value) { vm.setBridgeMaxSpanMM(double(value)); });
    connect(span_, &RecomputingSlider::recomputeRequested, this, [this] { panel_.triggerRecalculate(); });
}

// Texts, tooltips and values are all set again here, because language, unit, mark kind and
// adhesive mode may have changed since the last call.
void GeometrySection::refresh()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    const SidebarBoundValues& bound = panel_.bound();
    const bool adhesive = vm.isAdhesive();

    motifTitle_->setText(loc("Motivbreite:"));
    motifRange_->setText(formatRange(50, 600));
    motifWidth_->setToolTip(loc("Breite des Motivs. Die Höhe folgt dem Seitenverhältnis des Bildes."));
    motifWidth_->refresh();

    frameTitle_->setText(loc("Rahmen:"));
    frameRange_->setText(formatRange(5, 60));
    frameMargin_->setToolTip(loc("Freier Rand um das Motiv, hier sitzen die Passmarken."));
    frameMargin_->refresh();

    bridgeTitle_->setText(loc("Stegbreite:"));
    bridgeRange_->setText(formatRange(0.75, 3.75));
    bridgeWidth_->setToolTip(loc("Breite der Stege in Pixeln des Arbeitsbilds."));
    bridgeWidth_->refresh();

    styleTitle_->setText(loc("Steg-Stil:"));
    styleDetail_->setText(loc("Form der automatischen Stege"));
    std::vector<std::pair<BridgeStyle, QString>> styles;
    // The list is built anew each time so that the style names follow the language; its order is
    // that of allCases().
    for (BridgeStyle style : stencil::BridgeStyles::allCases()) styles.emplace_back(style, bridgeStyleDisplayName(style));
    // Every choice, also of the style shown, stores and separates anew.
    bridgeStyle_->bind(Binding<BridgeStyle>{[&vm] { return vm.bridgeStyle(); },
                                            [this, &vm](BridgeStyle style) {
                                                vm.setBridgeStyle(style);
                                                panel_.triggerRecalculate();
                                            }},
                       styles);
    // The tooltip describes the style in use, so it is right again after a choice only once
    // refresh() has run.
    bridgeStyle_->setToolTip(bridgeStyleDescription(vm.bridgeStyle()));
    // Adhesive mode locks the style, the stable bridges and the longest length. The bridge width
    // field is not locked.
    bridgeStyle_->setEnabled(!adhesive);

    stableBridges_->setText(loc("Stabile Stege"));
    stableBridges_->setToolTip(loc("Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (1 cm²: 2, ab 10 cm²: 3, dazu höchstens der eingestellte Abstand entlang des Umfangs)."));
    stableBridges_->setChecked(vm.stableBridges());
    // While the user holds the handle the slider is left alone, or a refresh in the middle of a
    // drag would pull it from under the mouse. Otherwise the stored distance is rounded to a whole
    // number, 62.6 to 63.
    if (!span_->isSliderDown()) span_->showValue(int(std::lround(vm.bridgeMaxSpanMM())));
    spanValue_->setText(formatLength(0, vm.bridgeMaxSpanMM()));
    spanValue_->setToolTip(loc("Höchster Abstand zwischen zwei Stegen entlang des Inselrands"));
    // The distance matters just for stable bridges, so slider and value disappear while the
    // checkbox is off.
    span_->setVisible(vm.stableBridges());
    spanValue_->setVisible(vm.stableBridges());
    stableRow_->setEnabled(!adhesive);

    const bool inch = unitInchEnabled();
    maxLengthTitle_->setText(loc("Max. Steglänge:"));
    maxLengthDetail_->setText(locf("0 = unbegrenzt (%@)", {inch ? QStringLiteral("in") : QStringLiteral("mm")}));
    maxLength_->setToolTip(loc("Kleine Reste, die weiter als dieser Wert von der Folie entfernt liegen, werden entfernt statt mit langen Stegen verbunden. Große Motivteile bleiben immer erhalten."));
    maxLength_->refresh();
    maxLength_->setEnabled(!adhesive);

    // Title, detail, range and tooltip must follow the same kind that the markSize binding asks
    // for; otherwise the caption would name one size and the field would edit the other.
    if (bound.passmarkTypeHole()) {
        markTitle_->setText(loc("Bohrung Ø:"));
        markDetail_->setText(locf("Durchmesser, %@", {formatRange(2, 10)}));
        markSize_->setToolTip(loc("Durchmesser (Ø) der Passbohrungen."));
    } else {
        markTitle_->setText(loc("Passkreuz:"));
        markDetail_->setText(formatRange(4, 16));
        markSize_->setToolTip(loc("Größe der Passkreuze."));
    }

    overcutTitle_->setText(loc("Overcut (Plotter):"));
    overcutRange_->setText(formatRange(0, 2));
    overcut_->setToolTip(loc("Überschneidung beim Plotterschnitt, damit Ecken sauber durchtrennt werden."));
    // Comes after the choice above, so that caption and number change together when the kind of
    // mark has changed.
    markSize_->refresh();
    overcut_->refresh();
}
