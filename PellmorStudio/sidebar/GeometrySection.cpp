#include "sidebar/GeometrySection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/Units.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/SidebarPreferences.h"
#include "viewmodel/StencilProjectViewModel.h"

using stencil::BridgeStyle;

namespace {

// A row of a two-line caption, a flexible space and the control.
QHBoxLayout* numberRow(QWidget* caption, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

NumberField* numberField(const char* name, int maxFractionDigits, QWidget* parent)
{
    auto* field = new NumberField(70, maxFractionDigits, parent);
    field->setObjectName(QString::fromUtf8(name));
    return field;
}

}  // namespace

GeometrySection::GeometrySection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("geometrySection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    StencilProjectViewModel& vm = panel_.projectVM();
    SidebarBoundValues& bound = panel_.bound();

    motifWidth_ = numberField("motifWidth", 3, this);
    column->addLayout(numberRow(makeTwoLineCaption(motifTitle_, motifRange_, this), motifWidth_));
    frameMargin_ = numberField("frameMargin", 3, this);
    column->addLayout(numberRow(makeTwoLineCaption(frameTitle_, frameRange_, this), frameMargin_));
    bridgeWidth_ = numberField("bridgeWidth", 2, this);
    column->addLayout(numberRow(makeTwoLineCaption(bridgeTitle_, bridgeRange_, this), bridgeWidth_));
    bridgeStyle_ = new MenuPicker(170, this);
    bridgeStyle_->setObjectName(QStringLiteral("bridgeStylePicker"));
    column->addLayout(numberRow(makeTwoLineCaption(styleTitle_, styleDetail_, this), bridgeStyle_));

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

    maxLength_ = numberField("maxBridgeLength", 3, this);
    column->addLayout(numberRow(makeTwoLineCaption(maxLengthTitle_, maxLengthDetail_, this), maxLength_));
    markSize_ = numberField("markSize", 3, this);
    column->addLayout(numberRow(makeTwoLineCaption(markTitle_, markDetail_, this), markSize_));
    overcut_ = numberField("overcut", 3, this);
    column->addLayout(numberRow(makeTwoLineCaption(overcutTitle_, overcutRange_, this), overcut_));

    // Sizes of the main window take the entry as it is: the range lines only inform.
    connect(motifWidth_, &NumberField::valueCommitted, this,
            [&bound](double shown) { bound.setMotifWidthMM(unitLengthBindingSet(shown)); });
    connect(frameMargin_, &NumberField::valueCommitted, this,
            [&bound](double shown) { bound.setFrameMarginMM(unitLengthBindingSet(shown)); });
    connect(bridgeWidth_, &NumberField::valueCommitted, this, [this, &vm](double shown) {
        vm.setBridgeWidth(pixelLengthBindingSet(shown));
        panel_.triggerRecalculate();
    });
    connect(bridgeStyle_, &MenuPicker::valueChosen, this, [this, &vm](const QVariant& value) {
        vm.setBridgeStyle(BridgeStyle(value.toInt()));
        panel_.triggerRecalculate();
    });
    connect(stableBridges_, &QCheckBox::clicked, this, [this, &vm](bool on) {
        vm.setStableBridges(on);
        panel_.triggerRecalculate();
    });
    connect(span_, &RecomputingSlider::valueStepped, this, [&vm](int value) { vm.setBridgeMaxSpanMM(double(value)); });
    connect(span_, &RecomputingSlider::recomputeRequested, this, [this] { panel_.triggerRecalculate(); });
    connect(maxLength_, &NumberField::valueCommitted, this, [this, &vm](double shown) {
        const double mm = storedUnitInch() ? shown * 25.4 : shown;
        vm.setMaxBridgeLengthMM(mm < 0 ? 0.0 : mm);
        panel_.triggerRecalculate();
    });
    connect(markSize_, &NumberField::valueCommitted, this, [&bound](double shown) {
        if (bound.passmarkTypeHole())
            bound.setHoleDiameterMM(unitLengthBindingSet(shown));
        else
            bound.setPassmarkSizeMM(unitLengthBindingSet(shown));
    });
    connect(overcut_, &NumberField::valueCommitted, this,
            [&vm](double shown) { vm.setOvercutMM(unitLengthBindingSet(shown)); });
}

void GeometrySection::refresh()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    const SidebarBoundValues& bound = panel_.bound();
    const bool adhesive = vm.isAdhesive();

    motifTitle_->setText(loc("Motivbreite:"));
    motifRange_->setText(formatRange(50, 600));
    motifWidth_->setToolTip(loc("Breite des Motivs. Die Höhe folgt dem Seitenverhältnis des Bildes."));
    motifWidth_->setValue(unitLengthBindingGet(bound.motifWidthMM()));

    frameTitle_->setText(loc("Rahmen:"));
    frameRange_->setText(formatRange(5, 60));
    frameMargin_->setToolTip(loc("Freier Rand um das Motiv, hier sitzen die Passmarken."));
    frameMargin_->setValue(unitLengthBindingGet(bound.frameMarginMM()));

    bridgeTitle_->setText(loc("Stegbreite:"));
    bridgeRange_->setText(formatRange(0.75, 3.75));
    bridgeWidth_->setToolTip(loc("Breite der Stege in Pixeln des Arbeitsbilds."));
    bridgeWidth_->setValue(pixelLengthBindingGet(vm.bridgeWidth()));

    styleTitle_->setText(loc("Steg-Stil:"));
    styleDetail_->setText(loc("Form der automatischen Stege"));
    std::vector<std::pair<QVariant, QString>> styles;
    for (BridgeStyle style : stencil::BridgeStyles::allCases())
        styles.emplace_back(int(style), bridgeStyleDisplayName(style));
    bridgeStyle_->setOptions(styles, int(vm.bridgeStyle()));
    bridgeStyle_->setToolTip(bridgeStyleDescription(vm.bridgeStyle()));
    bridgeStyle_->setEnabled(!adhesive);

    stableBridges_->setText(loc("Stabile Stege"));
    stableBridges_->setToolTip(loc("Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (1 cm²: 2, ab 10 cm²: 3, dazu höchstens der eingestellte Abstand entlang des Umfangs)."));
    stableBridges_->setChecked(vm.stableBridges());
    if (!span_->isSliderDown()) span_->showValue(int(std::lround(vm.bridgeMaxSpanMM())));
    spanValue_->setText(formatLength(0, vm.bridgeMaxSpanMM()));
    spanValue_->setToolTip(loc("Höchster Abstand zwischen zwei Stegen entlang des Inselrands"));
    span_->setVisible(vm.stableBridges());
    spanValue_->setVisible(vm.stableBridges());
    stableRow_->setEnabled(!adhesive);

    const bool inch = storedUnitInch();
    maxLengthTitle_->setText(loc("Max. Steglänge:"));
    maxLengthDetail_->setText(locf("0 = unbegrenzt (%@)", {inch ? QStringLiteral("in") : QStringLiteral("mm")}));
    maxLength_->setToolTip(loc("Kleine Reste, die weiter als dieser Wert von der Folie entfernt liegen, werden entfernt statt mit langen Stegen verbunden. Große Motivteile bleiben immer erhalten."));
    maxLength_->setValue(inch ? vm.maxBridgeLengthMM() / 25.4 : vm.maxBridgeLengthMM());
    maxLength_->setEnabled(!adhesive);

    if (bound.passmarkTypeHole()) {
        markTitle_->setText(loc("Bohrung Ø:"));
        markDetail_->setText(locf("Durchmesser, %@", {formatRange(2, 10)}));
        markSize_->setToolTip(loc("Durchmesser (Ø) der Passbohrungen."));
        markSize_->setValue(unitLengthBindingGet(bound.holeDiameterMM()));
    } else {
        markTitle_->setText(loc("Passkreuz:"));
        markDetail_->setText(formatRange(4, 16));
        markSize_->setToolTip(loc("Größe der Passkreuze."));
        markSize_->setValue(unitLengthBindingGet(bound.passmarkSizeMM()));
    }

    overcutTitle_->setText(loc("Overcut (Plotter):"));
    overcutRange_->setText(formatRange(0, 2));
    overcut_->setToolTip(loc("Überschneidung beim Plotterschnitt, damit Ecken sauber durchtrennt werden."));
    overcut_->setValue(unitLengthBindingGet(vm.overcutMM()));
}
