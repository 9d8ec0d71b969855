/*
 * Turns layer data and user settings into production numbers: tile layouts, costs, adhesive
 * contours, film counts and format sizes. Apart from the format list, which is loaded once and
 * then shared, nothing is remembered between calls. Inputs are brought into range where they are
 * used, so a NaN or an odd file value ends in a defined figure. Costs flow in one direction: film
 * and cutting first, then withPaint adds the paint and forms the total.
 */
#include "viewmodel/ProductionFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ProductionFigures {

namespace {

bool isPositive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

stencil::TilePlan tilePlan(double motifW, double margin, int64_t workWidth, int64_t workHeight, double bedW,
                           double bedH, double overlap)
{
    const double lengthX = isPositive(motifW) ? motifW : 0.0;
    // Multiplying as double before dividing keeps the fraction and avoids integer overflow: 300 mm
    // across a 2000 × 1000 image gives 150 mm. A negative image height counts as 0.
    const double lengthY =
        workWidth >= 1 ? double(std::max<int64_t>(workHeight, 0)) * lengthX / double(workWidth) : lengthX;
    // Made finite before the bed sides, because their fallback below is computed from it and would
    // otherwise become NaN too.
    const double safeMargin = std::isfinite(margin) ? margin : 0.0;
    const double safeOverlap = std::isfinite(overlap) ? overlap : 0.0;
    // A bed of exactly twice the margin leaves nothing usable, so the engine takes its smallest side.
    const double safeBedW = isPositive(bedW) ? bedW : 2 * safeMargin;
    const double safeBedH = isPositive(bedH) ? bedH : 2 * safeMargin;
    return stencil::TilePlan::make(lengthX, lengthY, safeBedW, safeBedH, safeMargin, safeOverlap);
}

MotifCosts motifCosts(double motifWidthMM, double marginMM, int64_t workWidth, int64_t workHeight,
                      int64_t filmCount, int64_t cuttingSeconds, std::optional<double> paintML,
                      double filmPricePerM2, double hourlyRate, double paintPricePerML)
{
    MotifCosts c;
    const double motifHeightMM = workWidth > 0 ? double(workHeight) * motifWidthMM / double(workWidth) : 0;
    c.filmCount = filmCount;
    // Square millimetres to square metres: a 300 × 150 mm motif with a 25 mm margin needs 350 ×
    // 200 mm, that is 0.07 m².
    c.sheetAreaM2 = (motifWidthMM + 2 * marginMM) * (motifHeightMM + 2 * marginMM) / 1'000'000;
    c.filmCost = double(filmCount) * c.sheetAreaM2 * filmPricePerM2;
    c.cuttingSeconds = cuttingSeconds;
    // Seconds become hours first: 5400 s at a rate of 40 cost 60.
    c.cuttingCost = double(cuttingSeconds) / 3600 * hourlyRate;
    return withPaint(c, paintML, paintPricePerML);
}

MotifCosts withPaint(MotifCosts costs, std::optional<double> paintML, double paintPricePerML)
{
    costs.paintML = paintML;
    costs.paintCost = paintML ? *paintML * paintPricePerML : 0;
    // Summed afresh from the three parts, so calling this again with another volume replaces the
    // old paint cost instead of adding to it.
    costs.total = costs.filmCost + costs.cuttingCost + costs.paintCost;
    return costs;
}

stencil::PathList effectiveAdhesivePaths(const std::vector<stencil::StencilLayer>& layers,
                                         const std::set<stencil::Uuid>& selection,
                                         const stencil::PathList& wholeMotifPaths)
{
    // Counts layers found in the selection, not the selection's own size: with three layers, two
    // live ids and one vanished id give 2, which still filters.
    size_t selectedLayers = 0;
    for (const stencil::StencilLayer& layer : layers) selectedLayers += selection.count(layer.id());
    if (selectedLayers == 0 || selectedLayers >= layers.size()) return wholeMotifPaths;
    stencil::PathList paths;
    for (const stencil::StencilLayer& layer : layers)
        if (selection.count(layer.id())) paths.insert(paths.end(), layer.pathsA.begin(), layer.pathsA.end());
    return paths;
}

int effectiveSubFoilCount(bool adhesive, bool bleach, int64_t subFoilCount)
{
    if (adhesive || bleach) return 1;
    // Clamped while still 64 bits wide, so 4294967297 becomes 8 rather than wrapping to 1 in the
    // conversion to int.
    return int(std::clamp<int64_t>(subFoilCount, 1, mostPartFilms));
}

// NaN needs its own test because std::clamp would hand it back unchanged; infinities simply land
// on a bound.
double weedingGridEffective(double gridMM) { return std::isnan(gridMM) ? 50.0 : std::clamp(gridMM, 10.0, 200.0); }

double weedingGapEffective(double gapMM) { return std::isnan(gapMM) ? 3.0 : std::clamp(gapMM, 0.5, 10.0); }

std::optional<stencil::Size> formatSizeMM(const std::string& formatID, bool landscape, double customW,
                                          double customH, const std::vector<stencil::SubstrateFormat>& catalogue)
{
    if (formatID == stencil::SubstrateFormats::noneID) return std::nullopt;
    // An infinite side also falls to the floor, since std::max alone would let it through.
    auto side = [](double v) {
        return std::isfinite(v) ? std::max(v, smallestCustomFormatSideMM) : smallestCustomFormatSideMM;
    };
    stencil::SubstrateFormat format;
    if (formatID == stencil::SubstrateFormats::customID) {
        format.widthMM = side(customW);
        format.heightMM = side(customH);
    } else {
        // With duplicate ids the first entry in the catalogue wins.
        const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const stencil::SubstrateFormat& f) { return f.id == formatID; });
        if (found == catalogue.end()) return std::nullopt;
        format = *found;
        // A catalogue file may hold nonsense sides; they get the same floor as a custom format.
        format.widthMM = side(format.widthMM);
        format.heightMM = side(format.heightMM);
    }
    return stencil::SubstrateFormats::size(format, landscape);
}

const std::vector<stencil::SubstrateFormat>& formatCatalogue()
{
    static const std::vector<stencil::SubstrateFormat> catalogue = [] {
        std::optional<std::string> path;
        // applicationDirPath needs the application object. The result of the first call is kept
        // for the whole run, so that call has to come after the object exists for the file to be
        // considered.
        if (QCoreApplication::instance()) {
            const QFileInfo file(QDir(QCoreApplication::applicationDirPath()).filePath("Malgrundformate.json"));
            if (file.isFile()) path = file.absoluteFilePath().toStdString();
        }
        return stencil::SubstrateFormats::load(path);
    }();
    return catalogue;
}

}  // namespace ProductionFigures
