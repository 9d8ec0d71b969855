// The pre-export check: problems that would spoil the cut or the spraying, in a fixed order, each with
// its severity and translated message. Reads the state only.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "StencilCore/engine/WorkshopAnalysis.h"
#include "kit/LanguageService.h"
#include "kit/UnitFormat.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

// Quoted in the messages on tiny openings and islands. layerFindings does the counting and is not
// given this value, so a change here alters the wording only.
constexpr double tinyAreaMM2 = 0.8;

}  // namespace

// Appends to one list check by check, so the messages come in the order of the code and one film
// can bring several. Only missing layers or an empty work image end the check early. The measures
// of the motif, margin and marks are arguments, while the layers, the bed size and the modes are
// read from the view model.
std::vector<PreflightIssue> StencilProjectViewModel::preflightIssues(double motifWidthMM, double marginMM,
                                                                     double passSzMM, bool holeType,
                                                                     double holeDiameterMM)
{
    using Level = PreflightIssue::Level;
    std::vector<PreflightIssue> issues;
    const auto add = [&issues](Level level, QString text, PreflightIssue::Topic topic = PreflightIssue::Topic::general) {
        PreflightIssue issue;
        issue.level = level;
        issue.topic = topic;
        issue.text = std::move(text);
        issues.push_back(std::move(issue));
    };

    // This also guards the divisions by workWidth_ further down.
    if (layers_.empty() || workWidth_ < 1 || workHeight_ < 1) {
        add(Level::error, loc("Es sind keine Schablonen vorhanden."));
        return issues;
    }
    // Without a usable motif width there is no scale: the size and per-film checks would only report
    // nonsense (every film "empty"), so they are left out.
    const bool hasScale = std::isfinite(motifWidthMM) && motifWidthMM > 0;

    if (hasScale) {
        const double needW = motifWidthMM + 2 * marginMM;
        // The height follows from the proportions of the work image. A motif 400 mm wide with 20
        // mm margins and 1600 × 1200 work pixels needs 440 × 340 mm, which a bed of 350 × 500 mm
        // takes only when the film is turned.
        const double needH = 2 * marginMM + double(workHeight_) * motifWidthMM / double(workWidth_);
        const bool fits = (tileBedW_ >= needW && tileBedH_ >= needH) || (tileBedW_ >= needH && tileBedH_ >= needW);
        if (!fits)
            add(Level::error, locf("Folie %@ × %@ passt nicht auf das Plotterbett (%@ × %@). Kachel-Export in der "
                                   "Werkstatt-Analyse nutzen.",
                                   {formatLength(0, needW), formatLength(0, needH), formatLength(0, tileBedW_),
                                    formatLength(0, tileBedH_)}),
                PreflightIssue::Topic::plotterBed);
    }

    // Neither the margin nor the hole is checked for an adhesive film or in bleach mode, even with
    // the marks switched on.
    if (passmarksEnabled_ && !isAdhesive_ && !isBleachMode_) {
        // The margin has to hold one and a half marks plus 2 mm: marks of 10 mm need at least 17
        // mm.
        if (marginMM < 1.5 * passSzMM + 2)
            add(Level::warning, locf("Rahmen (%@) ist schmal für Passmarken (%@) – sie könnten zu nah an der "
                                     "Folienkante sitzen.",
                                     {formatLength(0, marginMM), formatLength(0, passSzMM)}));
        if (holeType) {
            // The two hole checks are independent, so a hole of 1.5 mm in a mark of 1 mm brings
            // both messages. A hole of exactly 2 mm, or one just as large as the mark, passes.
            if (holeDiameterMM < 2)
                add(Level::warning, locf("Bohrung Ø %@ ist sehr klein – Passstifte passen evtl. nicht.",
                                         {formatLength(1, holeDiameterMM)}));
            if (holeDiameterMM > passSzMM) add(Level::warning, loc("Bohrung ist größer als die Passmarken-Größe."));
        }
    }

    if (hasScale) {
        // The last argument is the size of a work pixel in millimetres, 0.25 for 400 mm over 1600
        // pixels. Findings are reported by their index plus one, so they have to come in layer
        // order.
        const std::vector<LayerFinding> findings =
            StencilAnalysis::layerFindings(layers_, workWidth_, workHeight_, motifWidthMM / workWidth_);
        const QString tinyArea = formatArea(1, tinyAreaMM2);
        for (size_t i = 0; i < findings.size(); ++i) {
            const LayerFinding& finding = findings[i];
            const int number = int(i) + 1;
            // An empty film and one cut away too far exclude each other; the two checks for tiny
            // parts come on top. An open ratio of 0.9 is reported as 90 %, one of exactly 0.85 is
            // not.
            if (finding.openRatio == 0)
                add(Level::error, locf("Folie %@ ist leer (nichts auszuschneiden).", {number}));
            else if (finding.openRatio > 0.85)
                add(Level::warning, locf("Folie %d ist zu %.0f %% ausgeschnitten – kaum noch Folie übrig.",
                                         {number, finding.openRatio * 100}));
            if (finding.tinyHoles > 0)
                add(Level::warning, locf("Folie %@: %@ winzige Öffnung(en) unter %@ – der Plotter schneidet sie "
                                         "vermutlich nicht sauber.",
                                         {number, finding.tinyHoles, tinyArea}));
            if (finding.tinyIslands > 0)
                add(Level::warning, locf("Folie %@: %@ winzige Folieninsel(n) unter %@ – sie fallen beim "
                                         "Entgittern ab.",
                                         {number, finding.tinyIslands, tinyArea}));
        }
    }

    const int parts = effectiveSubFoilCount();
    if (parts >= 2) {
        // The number of films without the distribution: one for each layer and, in split mode, one
        // more for each layer with a part B. Five layers, two of them with a part B, make seven.
        int64_t withoutParts = int64_t(layers_.size());
        if (splitMode_)
            withoutParts += std::count_if(layers_.begin(), layers_.end(), [](const StencilLayer& l) { return l.hasPartB(); });
        add(Level::info, locf("Folien je Teil (bis %@): %@ Folien statt %@ – Öffnungen sind auf Teilfolien verteilt, "
                              "keine neuen Stege.",
                              {parts, foilCount(), withoutParts}));
    }

    // Taken from the count stored in each layer and not from the findings above, so this check
    // needs no scale and also runs without a usable motif width.
    if (!isAdhesive_) {
        for (size_t i = 0; i < layers_.size(); ++i)
            if (layers_[i].weakIslands >= 1)
                add(Level::warning, locf("Folie %@: %@ Insel(n) haben weniger Stege als für ihre Größe nötig – "
                                         "instabil. Steg von Hand ergänzen oder Steg-Abstand verringern.",
                                         {int(i) + 1, layers_[i].weakIslands}));
    }

    // The findings of an analysis of other layers would be reported as those of the films shown.
    if (workshop_ && !workshopStale()) {
        std::vector<PreflightIssue> found = workshopIssues(*workshop_);
        issues.insert(issues.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return issues;
}

// Turns an analysis into at most two issues, one on thin places and one on the spraying order. It
// looks at its argument alone and cannot tell whether the analysis still belongs to the current
// layers; preflightIssues settles that before calling.
std::vector<PreflightIssue> StencilProjectViewModel::workshopIssues(const WorkshopAnalysis& workshop)
{
    std::vector<PreflightIssue> issues;
    const auto add = [&issues](PreflightIssue::Level level, QString text) {
        PreflightIssue issue;
        issue.level = level;
        issue.text = std::move(text);
        issues.push_back(std::move(issue));
    };
    // The start value sets the type of the sum: with a plain 0, std::accumulate would keep it in
    // an int.
    const int64_t thin = std::accumulate(workshop.layers.begin(), workshop.layers.end(), int64_t(0),
                                         [](int64_t sum, const WorkshopLayerInfo& l) { return sum + l.thinCount; });
    if (thin > 0)
        add(PreflightIssue::Level::warning, locf("%@ bruchgefährdete Stelle(n) laut Werkstatt-Analyse – dort „Schwachstellen "
                                                 "beheben“ nutzen.",
                                                 {thin}));
    // A value of up to 0.5 goes unmentioned, and a larger one is only an info.
    if (workshop.riskCurrent > 0.5)
        add(PreflightIssue::Level::info,
            locf("Sprühreihenfolge: %@ mit heller Farbe über dunkler.", {formatArea(0, workshop.riskCurrent)}));
    return issues;
}
