#pragma once
// The figures production needs, computed from layers and settings: tiles for the plotter bed, cut
// length and time, the number of films, the adhesive film's contours, part-film counts, weeding values
// and the painting-ground format size. Pure functions; numbers that come from files and fields are
// checked here (computed in floating point, clamped before any integer conversion).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/AnalysisRecords.h"
#include "StencilCore/model/StencilLayer.h"
#include "StencilCore/model/SubstrateFormats.h"

namespace ProductionFigures {

inline constexpr double smallestCustomFormatSideMM = 10;
inline constexpr int mostPartFilms = 8;

// Tiles of a motif `motifW` mm wide (its height follows the work image's aspect; a missing work image
// makes it square) on a bed of bedW × bedH mm, keeping `margin` free on every side, with `overlap`.
// A non-finite or non-positive motif width counts as 0 (one empty tile); a non-finite or non-positive
// bed side counts as the smallest usable side (2 × overlap + 10); a non-finite overlap or margin as 0.
stencil::TilePlan tilePlan(double motifW, double margin, int64_t workWidth, int64_t workHeight, double bedW,
                           double bedH, double overlap);

struct CuttingStats {
    double meters = 0;
    int64_t estimatedTimeSec = 0;
    friend bool operator==(const CuttingStats&, const CuttingStats&) = default;
};

// The costs of one motif: the films by their sheet area, the cutting by its time, the paint by the
// workshop analysis's volume when there is one. The workshop and the project report show these figures.
struct MotifCosts {
    int64_t filmCount = 0;
    double sheetAreaM2 = 0;
    double filmCost = 0;
    int64_t cuttingSeconds = 0;
    double cuttingCost = 0;
    std::optional<double> paintML;  // nothing before the workshop analysis
    double paintCost = 0;
    double total = 0;
};
// The sheet is the motif (its height follows the work image's aspect; none makes it 0) with `margin`
// on every side.
MotifCosts motifCosts(double motifWidthMM, double marginMM, int64_t workWidth, int64_t workHeight,
                      int64_t filmCount, int64_t cuttingSeconds, std::optional<double> paintML,
                      double filmPricePerM2, double hourlyRate, double paintPricePerML);
// `costs` with the paint of `paintML` millilitres at `paintPricePerML` in place of what they held.
MotifCosts withPaint(MotifCosts costs, std::optional<double> paintML, double paintPricePerML);

// Contours of the adhesive film: the film A contours of the selected layers in layer order, or the
// whole-motif contours when the selection (ids of vanished layers ignored) is empty or covers every layer.
stencil::PathList effectiveAdhesivePaths(const std::vector<stencil::StencilLayer>& layers,
                                         const std::set<stencil::Uuid>& selection,
                                         const stencil::PathList& wholeMotifPaths);

// Part-films per layer: 1 in adhesive or bleach mode, otherwise the count limited to 1 … 8.
int effectiveSubFoilCount(bool adhesive, bool bleach, int64_t subFoilCount);

// Films to cut; `partFilmsOfLayer(i)` gives the number of part-films of layer i when they are in use.
template <class PartFilmsOfLayer>
int64_t foilCount(const std::vector<stencil::StencilLayer>& layers, bool splitMode, bool adhesive, bool bleach,
                  int64_t subFoilCount, PartFilmsOfLayer partFilmsOfLayer)
{
    if (adhesive || bleach) return 1;
    if (effectiveSubFoilCount(adhesive, bleach, subFoilCount) >= 2) {
        int64_t total = 0;
        for (size_t i = 0; i < layers.size(); ++i) total += int64_t(partFilmsOfLayer(i));
        return total;
    }
    int64_t count = int64_t(layers.size());
    if (splitMode)
        for (const stencil::StencilLayer& layer : layers) count += layer.hasPartB() ? 1 : 0;
    return count;
}

// Weeding grid limited to 10 … 200 mm and clearance to 0.5 … 10 mm (a NaN gives the default 50 / 3).
double weedingGridEffective(double gridMM);
double weedingGapEffective(double gapMM);

// Size of the chosen format, oriented (landscape: the longer side across). Nothing for "none" or an id
// missing from the catalogue. Custom sides are at least 10 mm; a non-finite side counts as 10 mm.
std::optional<stencil::Size> formatSizeMM(const std::string& formatID, bool landscape, double customW,
                                          double customH, const std::vector<stencil::SubstrateFormat>& catalogue);

// The painting-ground format catalogue: "Malgrundformate.json" beside the program when present and
// readable, otherwise the built-in list. Read once, thread-safe.
const std::vector<stencil::SubstrateFormat>& formatCatalogue();

}  // namespace ProductionFigures
