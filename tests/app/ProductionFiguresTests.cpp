// Tiles, cut figures, film counts, weeding values and format sizes, with the unchecked numbers that
// fields and files can bring.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LayerFixtures.h"
#include "viewmodel/ProductionFigures.h"

namespace {

// A NaN makes each ordered comparison false, so a plain range check can let it through. That is
// why the tests below feed it in separately from infinity and expect a definite result for each.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(ProductionTiles, AcceptanceValues)
{
    // 500 × 300 mm motif (work image 500 × 300 px) on a 600 × 900 bed, margin 10, overlap 10: one tile.
    const stencil::TilePlan one = ProductionFigures::tilePlan(500, 10, 500, 300, 600, 900, 10);
    // The arguments are motif width, margin, work image width and height, bed width and height,
    // then overlap. The motif height follows from the image's proportions: 500 × 300 ÷ 500 = 300.
    // A single tile has no neighbour to overlap, so its step is the full tile size, not 490.
    EXPECT_EQ(one.nx, 1);
    EXPECT_EQ(one.ny, 1);
    EXPECT_DOUBLE_EQ(one.tileW, 500);
    EXPECT_DOUBLE_EQ(one.tileH, 300);
    EXPECT_DOUBLE_EQ(one.stepX, 500);
    EXPECT_DOUBLE_EQ(one.stepY, 300);

    // 1200 mm wide on a usable width of 580 (600 − 2 × 10) with overlap 10: 3 tiles of 406.67, step 396.67.
    const stencil::TilePlan three = ProductionFigures::tilePlan(1200, 10, 1200, 100, 600, 900, 10);
    // The count is ⌈(1200 − 10) ÷ (580 − 10)⌉ = ⌈2.09⌉ = 3. The two overlaps are added to the
    // motif before it is divided evenly: (1200 + 2 × 10) ÷ 3.
    EXPECT_EQ(three.nx, 3);
    EXPECT_NEAR(three.tileW, 1220.0 / 3, 1e-9);
    EXPECT_NEAR(three.stepX, 1220.0 / 3 - 10, 1e-9);
    EXPECT_EQ(three.ny, 1);
    EXPECT_DOUBLE_EQ(three.tileH, 100);
}

TEST(ProductionTiles, CheckedInputs)
{
    // A margin beyond half the bed leaves the smallest usable side, 2 × 10 + 10 = 30.
    const stencil::TilePlan wideMargin = ProductionFigures::tilePlan(100, 400, 100, 100, 600, 600, 10);
    EXPECT_EQ(wideMargin.nx, 5);  // ⌈90 ÷ 20⌉
    // Five tiles share four overlaps: (100 + 4 × 10) ÷ 5 = 28, which fits the usable 30.
    EXPECT_NEAR(wideMargin.tileW, 140.0 / 5, 1e-9);

    // A negative overlap counts as 0; a missing work image makes the motif square.
    const stencil::TilePlan noOverlap = ProductionFigures::tilePlan(1000, 0, 0, 0, 500, 500, -5);
    // 1000 ÷ 500 is exactly 2, so an exact fit must not round up to a third tile. With no overlap
    // the step equals the tile size.
    EXPECT_EQ(noOverlap.nx, 2);
    EXPECT_EQ(noOverlap.ny, 2);
    EXPECT_DOUBLE_EQ(noOverlap.stepX, 500);

    // Beds that are zero, negative, infinite or NaN count as the smallest usable side (2 o + 10 = 30).
    for (double bed : {0.0, -600.0, inf, -inf, notANumber}) {
        const stencil::TilePlan plan = ProductionFigures::tilePlan(90, 10, 90, 90, bed, bed, 10);
        EXPECT_EQ(plan.nx, 4) << bed;  // ⌈80 ÷ 20⌉
        // (90 + 3 × 10) ÷ 4 = 30, exactly the smallest usable side. An infinite bed gets the same
        // plan as a zero one; it does not count as unlimited room.
        EXPECT_NEAR(plan.tileW, 120.0 / 4, 1e-9) << bed;
    }
    // Motif widths that are not finite and positive give one empty tile, never a huge count.
    for (double motif : {0.0, -5.0, inf, notANumber}) {
        const stencil::TilePlan plan = ProductionFigures::tilePlan(motif, 10, 100, 100, 600, 900, 10);
        EXPECT_EQ(plan.count(), 1) << motif;
        EXPECT_EQ(plan.tileW, 0) << motif;
    }
    // A NaN overlap or margin counts as 0; an absurd motif stays within the tile cap.
    EXPECT_EQ(ProductionFigures::tilePlan(1000, notANumber, 1, 1, 500, 500, notANumber).nx, 2);
    // The motif is finite, so the check for unusable widths does not catch it; the count itself
    // has to be bounded before it can overflow an int.
    const stencil::TilePlan absurd = ProductionFigures::tilePlan(1e300, 0, 1, 1, 600, 900, 10);
    EXPECT_GE(absurd.nx, 1);
    EXPECT_LE(absurd.nx, 10000);
}

TEST(ProductionAdhesive, SelectedLayersOrWholeMotif)
{
    // Each layer gets rectangles of its own size and the whole motif a much larger one, so a
    // comparison shows which source the paths came from.
    stencil::StencilLayer a = fixtures::layerOfColor(1, 1, 1), b = fixtures::layerOfColor(2, 2, 2),
                          c = fixtures::layerOfColor(3, 3, 3);
    a.pathsA = {fixtures::rectanglePath(0, 0, 1, 1)};
    b.pathsA = {fixtures::rectanglePath(0, 0, 2, 2)};
    c.pathsA = {fixtures::rectanglePath(0, 0, 3, 3), fixtures::rectanglePath(5, 5, 1, 1)};
    const stencil::PathList whole = {fixtures::rectanglePath(0, 0, 50, 50)};
    const std::vector<stencil::StencilLayer> layers = {a, b, c};
    using ProductionFigures::effectiveAdhesivePaths;

    // Three selections fall back to the whole motif: none, every layer, and one naming no existing
    // layer. With every layer selected the result is the motif's own path, not the layers' paths
    // joined together.
    EXPECT_EQ(effectiveAdhesivePaths(layers, {}, whole), whole);
    EXPECT_EQ(effectiveAdhesivePaths(layers, {a.id(), b.id(), c.id()}, whole), whole);
    EXPECT_EQ(effectiveAdhesivePaths(layers, {stencil::Uuid::random()}, whole), whole) << "vanished layers";
    // The ids are given with c first, yet a's path comes first in the result, because the order
    // follows the layer list. The unknown id is skipped and does not trigger the fallback while
    // others match.
    const stencil::PathList selected = effectiveAdhesivePaths(layers, {c.id(), a.id(), stencil::Uuid::random()}, whole);
    EXPECT_EQ(selected, (stencil::PathList{a.pathsA[0], c.pathsA[0], c.pathsA[1]})) << "layer order";
}

TEST(ProductionFilms, CountsAndPartFilms)
{
    using ProductionFigures::effectiveSubFoilCount;
    // The count is held between 1 and 8, and either flag forces it to 1 whatever number was asked
    // for.
    EXPECT_EQ(effectiveSubFoilCount(false, false, 0), 1);
    EXPECT_EQ(effectiveSubFoilCount(false, false, 12), 8);
    EXPECT_EQ(effectiveSubFoilCount(false, false, 3), 3);
    EXPECT_EQ(effectiveSubFoilCount(true, false, 5), 1);
    EXPECT_EQ(effectiveSubFoilCount(false, true, 5), 1);

    // The first three layers get a B mask and B paths; the fourth stays without, so the two kinds
    // of layer can be told apart in the counts.
    std::vector<stencil::StencilLayer> layers(4);
    for (int i = 0; i < 3; ++i) {
        layers[size_t(i)].maskB = stencil::makeMask(stencil::MaskBytes(1, 255));
        layers[size_t(i)].pathsB = {fixtures::rectanglePath(0, 0, 1, 1)};
    }
    // This callback fails the test when called: with a part count of 1, or with a flag that forces
    // a single film, part-films must not be computed.
    auto noParts = [](size_t) -> int { ADD_FAILURE() << "part-films asked for"; return 0; };
    // Four layers plus three with B paths give 7. With the first flag off the B paths add nothing,
    // leaving 4.
    EXPECT_EQ(ProductionFigures::foilCount(layers, true, false, false, 1, noParts), 7);
    EXPECT_EQ(ProductionFigures::foilCount(layers, false, false, false, 1, noParts), 4);
    EXPECT_EQ(ProductionFigures::foilCount(layers, true, true, false, 4, noParts), 1);
    EXPECT_EQ(ProductionFigures::foilCount(layers, true, false, true, 4, noParts), 1);
    // With more than one part per film the callback decides each layer's number by index: 1 + 2 +
    // 3 + 4 = 10.
    EXPECT_EQ(ProductionFigures::foilCount(layers, true, false, false, 3, [](size_t i) { return int(i) + 1; }), 10);
}

TEST(ProductionWeeding, Limits)
{
    // The grid is held to 10–200. NaN lies on neither side of that range, so it takes a fixed 50
    // instead of a limit.
    EXPECT_EQ(ProductionFigures::weedingGridEffective(5), 10);
    EXPECT_EQ(ProductionFigures::weedingGridEffective(500), 200);
    EXPECT_EQ(ProductionFigures::weedingGridEffective(60), 60);
    EXPECT_EQ(ProductionFigures::weedingGridEffective(notANumber), 50);
    EXPECT_EQ(ProductionFigures::weedingGapEffective(0), 0.5);
    // Infinity is clamped to the upper limit, whereas NaN falls back to 3.
    EXPECT_EQ(ProductionFigures::weedingGapEffective(inf), 10);
    EXPECT_EQ(ProductionFigures::weedingGapEffective(notANumber), 3);
}

TEST(ProductionFormat, SizesAndOrientation)
{
    using ProductionFigures::formatSizeMM;
    const std::vector<stencil::SubstrateFormat> catalogue = {{"a4", "DIN", "A4", 297, 210},
                                                             {"broken", "X", "Broken", -3, 400}};
    // An id that is not in the catalogue gives no size, just like "none"; callers have to handle
    // the empty optional.
    EXPECT_FALSE(formatSizeMM("none", false, 300, 400, catalogue).has_value());
    EXPECT_FALSE(formatSizeMM("missing", false, 300, 400, catalogue).has_value());
    EXPECT_EQ(formatSizeMM("custom", false, 5, 400, catalogue), (stencil::Size{10, 400}));
    EXPECT_EQ(formatSizeMM("custom", true, 5, 400, catalogue), (stencil::Size{400, 10}));
    // Here infinity becomes the minimum of 10, unlike the weeding gap, where it becomes the
    // maximum.
    EXPECT_EQ(formatSizeMM("custom", false, notANumber, inf, catalogue), (stencil::Size{10, 10}));
    // The entry is stored as 297 × 210, but the flag decides the orientation: the shorter side is
    // the width unless landscape is asked for. The custom sizes of 0 have no effect on a catalogue
    // format.
    EXPECT_EQ(formatSizeMM("a4", false, 0, 0, catalogue), (stencil::Size{210, 297}));
    EXPECT_EQ(formatSizeMM("a4", true, 0, 0, catalogue), (stencil::Size{297, 210}));
    // A catalogue entry's sides get the same minimum of 10 as custom ones, so −3 becomes 10.
    EXPECT_EQ(formatSizeMM("broken", false, 0, 0, catalogue), (stencil::Size{10, 400}));
}

TEST(ProductionFormat, CatalogueFallsBackToTheBuiltInList)
{
    // Nothing is set up beforehand, so this compares the list a plain test process gets, entry by
    // entry and in order.
    EXPECT_EQ(ProductionFigures::formatCatalogue(), stencil::SubstrateFormats::builtIn());
}
