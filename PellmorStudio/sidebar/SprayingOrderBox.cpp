/*
 * Builds two column boxes for the sidebar whose texts and colours are set in refresh, while their
 * buttons hand the work to the project's view model. The spraying box compares the current risk
 * area with a fixed threshold and offers the reordering only above it. The repair box binds a
 * two-way switch to a flag of the panel and passes that flag on together with the motif width.
 * Neither box listens for changes itself, so what it shows stays as it is until its owner calls
 * refresh.
 */
#include "sidebar/SprayingOrderBox.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/BoolChoiceSegments.h"
#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/WorkshopLook.h"
#include "viewmodel/StencilProjectViewModel.h"

SprayingOrderBox::SprayingOrderBox(SidebarControlsView& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("sprayingOrderBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    title_ = workshopTitle(this);
    verdict_ = workshopText(10, QColor(), this);
    verdict_->setObjectName(QStringLiteral("sprayingOrderVerdict"));
    reorder_ = workshopButton("applyLightToDark", "arrow.up.arrow.down", this);
    column->addWidget(title_);
    column->addWidget(verdict_);
    column->addWidget(reorder_);
    connect(reorder_, &SectionButton::clicked, this, &SprayingOrderBox::applyLightToDark);
}

void SprayingOrderBox::refresh(const stencil::WorkshopAnalysis& analysis)
{
    title_->setText(loc("SPRÜHREIHENFOLGE"));
    // The comparison is strict: 0.5 mm² still gives the green verdict, 0.6 mm² the orange one with
    // the button.
    const bool risky = analysis.riskCurrent > negligibleRiskMM2;
    if (risky) {
        verdict_->setText(locf("Überdeckungsrisiko: %@ (helle Farbe über dunkler). Vorschlag hell → dunkel: %@.",
                               {formatArea(0, analysis.riskCurrent), formatArea(0, analysis.riskSuggested)}));
        setTextColor(verdict_, sidebarOrange());
    } else {
        verdict_->setText(loc("✓ Keine Stelle, an der Hell über Dunkel gesprüht wird."));
        setTextColor(verdict_, workshopGreen());
    }
    reorder_->setVisible(risky);
    reorder_->setText(loc("Reihenfolge hell → dunkel anwenden"));
    reorder_->setToolTip(loc("Ordnet die Ebenen neu. Mit Rückgängig (⌘Z) lässt sich das wieder zurücknehmen; die "
                             "Sprüh-Simulation zeigt den Unterschied."));
}

// Reorders at once (one undo step) and asks for the figures of the new order; a running analysis or
// repair keeps its own request and this one is dropped by the view model.
void SprayingOrderBox::applyLightToDark()
{
    // The reordering has to come first, so that the analysis started after it works on the new
    // order.
    StencilProjectViewModel& vm = panel_.projectVM();
    vm.autoOrderLayersLightToDark();
    vm.analyzeWorkshop(panel_.bound().motifWidthMM());
}

WeakSpotFixBox::WeakSpotFixBox(SidebarControlsView& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("weakSpotFixBox"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(3);
    title_ = workshopTitle(this);
    fix_ = workshopButton("fixWeakSpots", "wrench.and.screwdriver", this);
    note_ = workshopNote(this);
    note_->setObjectName(QStringLiteral("weakFixNote"));
    column_->addWidget(title_);
    column_->addWidget(fix_);
    column_->addWidget(note_);
    rebuildModePicker();
    // Mode and width are read at the click, not when the box is built, so the latest choice
    // counts.
    connect(fix_, &SectionButton::clicked, this, [this] {
        panel_.projectVM().fixWeakSpots(panel_.weakFixWiden(), panel_.bound().motifWidthMM());
    });
}

// The segments carry their words from the start; a change of language builds them anew.
void WeakSpotFixBox::rebuildModePicker()
{
    // On the first call this deletes a null pointer, which does nothing. Later it also takes the
    // old picker out of the column. Pointers obtained earlier from modePicker() are dead
    // afterwards.
    delete mode_;
    modeLanguage_ = appLanguage();
    mode_ = new SegmentedBoolPicker(
        Binding<bool>{[this] { return panel_.weakFixWiden(); }, [this](bool widen) { panel_.setWeakFixWiden(widen); }},
        boolChoiceSegments(LOC_NOOP("Verschmelzen"), LOC_NOOP("Verbreitern")), this);
    mode_->setObjectName(QStringLiteral("weakFixMode"));
    mode_->setFont(sidebarFont(10));
    // Index 1 lies between title and button, because the constructor calls this only after the
    // other widgets are in the column.
    column_->insertWidget(1, mode_);
}

void WeakSpotFixBox::refresh()
{
    // This must precede the lines below, which set the tooltip and state on whichever picker is
    // then in place.
    if (appLanguage() != modeLanguage_) rebuildModePicker();
    title_->setText(loc("SCHWACHSTELLEN BEHEBEN"));
    mode_->setToolTip(loc("Verschmelzen: dünne Stege fallen weg, die Öffnungen daneben werden eins. Verbreitern: "
                          "Stege werden auf die Mindestbreite verstärkt, die Öffnungen daneben etwas kleiner."));
    mode_->refresh();
    const StencilProjectViewModel& vm = panel_.projectVM();
    fix_->setText(loc("Alle Schwachstellen beheben"));
    fix_->setEnabled(!vm.isAnalyzingWorkshop());
    showNote(note_, vm.weakFixNote());
}
