/*
 * Builds a sidebar state for pictures by writing stored preferences, view model values, bound
 * settings and a saved template, and by replacing the advice hook with a fixed list. The sections
 * are opened and the sidebar shown last, once that state is in place.
 */
#include "SidebarShowcase.h"

#include "SidebarFixture.h"

void setShowcaseLanguage(const char* code) { setStored("appLanguage", QString::fromUtf8(code)); }

void fillForShowcase(SidebarFixture& s)
{
    using A = stencil::SettingsAdvice;
    setStored("showSidebarExtras", true);
    setStored("showSidebarSpray", true);
    setStored("showSidebarWerkstatt", true);
    // A fixed list is needed because the view model gives no advice in adhesive mode, which is
    // switched on below. Some kinds appear twice because their values select another wording, such
    // as substrate tolerance 10 and 16.
    s.panel->hooks().settingsAdvice = [] {
        return std::vector<A>{A(A::WeakIslands{3, false}),          A(A::BridgeBelowMinimum{0.75, 1.2}),
                              A(A::DetailClean{4, 2, 3.5}),         A(A::DetailClean{4, 0, 0}),
                              A(A::Substrate{42, 10}),              A(A::Substrate{55, 16}),
                              A(A::BleedHigh{1.0}),                 A(A::SmoothingHigh{5}),
                              A(A::ManyLayers{9}),                  A(A::Stability{true, 110}),
                              A(A::Stability{false, 60}),           A(A::WeakIslands{2, true}),
                              A(A::ManyAccents{4}),                 A(A::BleedNone{}),
                              A(A::BackgroundRemoved{})};
    };
    stencil::SeparationReport report;
    // Fewer produced than requested layers bring up the separation hint, and the three fields
    // below each add a reason to it.
    report.requested = 5;
    report.produced = 3;
    report.flatColors = 3;
    report.mergedSimilar = 1;
    report.extraSubstrate = 1;
    s.vm.setSeparationReport(report);
    s.vm.setLayerSuggestion(stencil::LayerSuggestion{3, 5, 8, {}});
    s.vm.setRemoveBackground(true);
    s.vm.setFormatID(QStringLiteral("custom"));
    // The weeding rows need both adhesive mode and weeding lines.
    s.vm.setIsAdhesive(true);
    s.vm.setEnableWeedingLines(true);
    s.vm.setBatchStatus(QStringLiteral("2 / 5"));
    s.bound.setSelectedSubstrate(stencil::SubstrateBackground::canvas);
    stencil::SettingsTemplate saved;
    saved.name = "Poster";
    s.panel->templateMgr().add(saved);
    s.panel->setOpenSections(SidebarControlsView::allSectionIds());
    s.show();
}
