/*
 * Follows a silhouette from foreground map to contours. subjectMask scales a segmenter's map to
 * the work size, motifMask picks the motif from that subject or else from the layers, closeMask
 * bridges gaps, and build returns the contours of the separate and of the merged pieces. Masks are
 * row-major with one byte per pixel, 255 inside and 0 outside. A stub segmenter with hand-made
 * maps keeps every expected pixel computable by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "LayerFixtures.h"
#include "StencilCore/engine/SilhouetteBuilder.h"

using namespace stencil;
using namespace stencil::testing;
namespace SB = stencil::SilhouetteBuilder;

namespace {

// A segmenter that hands out a fixed map (or nothing).
class FixedSegmenter final : public ForegroundSegmenter {
public:
    // Passing nullopt imitates a segmenter that finds nothing. foreground ignores its picture and
    // returns a copy, so one instance can serve several calls.
    explicit FixedSegmenter(std::optional<ForegroundMap> map) : map_(std::move(map)) {}
    std::optional<ForegroundMap> foreground(const ImageRef&) const override { return map_; }

private:
    std::optional<ForegroundMap> map_;
};

// The content does not matter, since the stub segmenter never looks at it; 64 is simply 8 * 8 gray
// bytes.
ImageRef anyPicture() { return Image::make(8, 8, PixelLayout::Gray, std::vector<uint8_t>(64, 128)); }

// Rows are packed without padding. The byte count is not checked against w * h, which lets the
// failure test build a map that is too short.
ForegroundMap byteMap(int w, int h, std::vector<uint8_t> bytes) {
    ForegroundMap map;
    map.width = w;
    map.height = h;
    map.bytesPerRow = w;
    map.format = ForegroundMap::Format::Byte;
    map.data = std::move(bytes);
    return map;
}

ForegroundMap floatMap(int w, int h, const std::vector<float>& values) {
    ForegroundMap map;
    map.width = w;
    map.height = h;
    // The stride is in bytes, so a row of w floats takes w * 4.
    map.bytesPerRow = w * 4;
    map.format = ForegroundMap::Format::Float32;
    map.data.resize(values.size() * 4);
    std::memcpy(map.data.data(), values.data(), map.data.size());
    return map;
}

// Background layer open everywhere except `hole`; motif layer open on `hole`.
std::vector<StencilLayer> backgroundAndMotif(int w, int h, std::function<bool(int, int)> hole) {
    // The two masks are complements: each pixel belongs to exactly one layer, with the background
    // first in the list.
    return {layerWith(rgb(255, 255, 255), maskWhere(w, h, [&](int x, int y) { return !hole(x, y); })),
            layerWith(rgb(0, 0, 0), maskWhere(w, h, hole))};
}

Rect boundsOf(const PathList& paths) {
    // Starting from the null rectangle rather than one at the origin keeps (0, 0) from being drawn
    // into the bounds.
    Rect bounds = Rect::null();
    for (const Path& p : paths) bounds = bounds.unionWith(p.boundingBox());
    return bounds;
}

}  // namespace

TEST(SilhouetteBuilderTest, SubjectMaskSamplesTheMapByNearestPixel) {
    // Scaled from 2 to 6, each map pixel covers a 3 by 3 block. The value 128 must come out as
    // 255, because the mask is thresholded and not copied.
    auto diagonal = std::make_shared<FixedSegmenter>(byteMap(2, 2, {255, 0, 0, 128}));
    const auto mask = SB::subjectMask(anyPicture(), 6, 6, diagonal);
    ASSERT_TRUE(mask);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ((*mask)[y * 6 + x], ((x < 3) == (y < 3)) ? 255 : 0) << x << "," << y;

    // Five columns read two map pixels. The expected split fits x * 2 / 5 in whole numbers: x = 2
    // gives column 0 and x = 3 gives column 1.
    auto floats = std::make_shared<FixedSegmenter>(floatMap(2, 1, {0.5f, 0.6f}));
    const auto half = SB::subjectMask(anyPicture(), 5, 5, floats);
    ASSERT_TRUE(half);
    EXPECT_EQ((*half)[0], 0);  // x = 0..2 read 0.5: not above 0.5
    EXPECT_EQ((*half)[2], 0);
    EXPECT_EQ((*half)[3], 255);
    EXPECT_EQ((*half)[4 * 5 + 4], 255);
}

TEST(SilhouetteBuilderTest, SubjectMaskFailures) {
    auto full = std::make_shared<FixedSegmenter>(byteMap(2, 2, {255, 255, 255, 255}));
    // A side of 4 is too small whichever side it is; the 5 by 5 call at the end succeeds with the
    // same segmenter, so size alone decides here.
    EXPECT_FALSE(SB::subjectMask(anyPicture(), 4, 100, full));
    EXPECT_FALSE(SB::subjectMask(anyPicture(), 100, 4, full));
    EXPECT_FALSE(SB::subjectMask(nullptr, 10, 10, full));
    EXPECT_FALSE(SB::subjectMask(anyPicture(), 10, 10, std::make_shared<FixedSegmenter>(std::nullopt)));
    // The map claims 4 by 4 pixels but holds two bytes, so it has to be rejected before sampling
    // reads past its end.
    EXPECT_FALSE(SB::subjectMask(anyPicture(), 10, 10, std::make_shared<FixedSegmenter>(byteMap(4, 4, {1, 2}))));
    EXPECT_TRUE(SB::subjectMask(anyPicture(), 5, 5, full));
}

TEST(SilhouetteBuilderTest, MotifMaskNeedsSizeAndNonPatternLayers) {
    const auto layers = backgroundAndMotif(4, 100, rect(1, 10, 2, 20));
    // The subject covers all 400 pixels, so the refusal comes from the width of 4 and not from a
    // missing subject.
    const MaskBytes subject(400, 255);
    EXPECT_FALSE(SB::motifMask(layers, 4, 100, subject));
    const int w = 40, h = 40;
    std::vector<StencilLayer> patterns = backgroundAndMotif(w, h, rect(15, 15, 24, 24));
    // With every layer marked as a pattern none is left to work with, and even a full subject does
    // not make up for that. The empty layer list below ends the same way.
    for (StencilLayer& layer : patterns) layer.isPattern = true;
    EXPECT_FALSE(SB::motifMask(patterns, w, h, MaskBytes(w * h, 255)));
    EXPECT_FALSE(SB::motifMask({}, w, h, MaskBytes(w * h, 255)));
}

TEST(SilhouetteBuilderTest, SubjectMaskIsUsedOnlyAboveOneInTwoHundred) {
    const int w = 40, h = 40;  // n / 200 = 8
    const auto layers = backgroundAndMotif(w, h, rect(15, 15, 24, 24));
    // The corners of rect are inclusive: 2...5 by 2...3 is 4 * 2 = 8 pixels, which is not above
    // the limit, while 2...4 squared is 9 and is. The subject lies away from the layers' square,
    // so the result shows which source was used.
    const MaskBytes eight = maskWhere(w, h, rect(2, 2, 5, 3));
    const MaskBytes nine = maskWhere(w, h, rect(2, 2, 4, 4));
    const auto fromLayers = SB::motifMask(layers, w, h, eight);
    ASSERT_TRUE(fromLayers);
    EXPECT_EQ(*fromLayers, maskWhere(w, h, rect(15, 15, 24, 24)));
    const auto fromSubject = SB::motifMask(layers, w, h, nine);
    ASSERT_TRUE(fromSubject);
    EXPECT_EQ(*fromSubject, nine);
    // A subject of the wrong size is ignored.
    EXPECT_EQ(*SB::motifMask(layers, w, h, MaskBytes(10, 255)), *fromLayers);
}

TEST(SilhouetteBuilderTest, SmallPiecesVanishAndHolesAreFilled) {
    const int w = 40, h = 40;
    const auto layers = backgroundAndMotif(w, h, rect(15, 15, 24, 24));
    // A ring with a hole, a piece of 8 pixels (kept) and one of 7 (removed).
    const MaskBytes subject = maskWhere(w, h, [](int x, int y) {
        // An 11 by 11 square with a 5 by 5 hole. The expected motif below is the full square,
        // since enclosed holes are filled.
        const bool ring = x >= 10 && x <= 20 && y >= 10 && y <= 20 && !(x >= 13 && x <= 17 && y >= 13 && y <= 17);
        const bool eight = y == 30 && x >= 2 && x <= 9;
        const bool seven = y == 35 && x >= 2 && x <= 8;
        return ring || eight || seven;
    });
    const auto motif = SB::motifMask(layers, w, h, subject);
    ASSERT_TRUE(motif);
    EXPECT_EQ(*motif, maskWhere(w, h, [](int x, int y) {
        return (x >= 10 && x <= 20 && y >= 10 && y <= 20) || (y == 30 && x >= 2 && x <= 9);
    }));
    // Only pieces below the minimum: nothing left.
    const MaskBytes crumbs = maskWhere(w, h, [](int x, int y) { return y % 4 == 0 && x % 4 == 0; });
    EXPECT_FALSE(SB::motifMask(layers, w, h, crumbs));
}

TEST(SilhouetteBuilderTest, BackgroundLayersFromTheEdge) {
    const int w = 40, h = 40;
    // Background everywhere but a ring (12...27, 4 px wide); inside the ring background again.
    auto ring = [](int x, int y) {
        // The inner square 16...23 belongs to the background layer but cannot be reached from the
        // picture edge, so the expected motif is the whole square 12...27.
        const bool outer = x >= 12 && x <= 27 && y >= 12 && y <= 27;
        const bool inner = x >= 16 && x <= 23 && y >= 16 && y <= 23;
        return outer && !inner;
    };
    const auto layers = backgroundAndMotif(w, h, ring);
    const auto motif = SB::motifMask(layers, w, h, std::nullopt);
    ASSERT_TRUE(motif);
    EXPECT_EQ(*motif, maskWhere(w, h, rect(12, 12, 27, 27))) << "cut-off background pixels stay motif";

    // No layer touches the edge: no motif.
    EXPECT_FALSE(SB::motifMask({layerWith(rgb(0, 0, 0), maskWhere(w, h, rect(5, 5, 30, 30)))}, w, h, std::nullopt));

    // No layer reaches 30 % of the 156 edge pixels: the first layer with the most edge pixels is the
    // background (top row and bottom row tie at 40; the top row wins).
    const std::vector<StencilLayer> thin = {
        layerWith(rgb(0, 0, 0), maskWhere(w, h, rect(0, 10, 20, 20))),   // left column: 11
        layerWith(rgb(1, 1, 1), maskWhere(w, h, rect(0, 0, 39, 0))),     // top row: 40
        layerWith(rgb(2, 2, 2), maskWhere(w, h, rect(0, 39, 39, 39))),   // bottom row: 40
    };
    const auto fallback = SB::motifMask(thin, w, h, std::nullopt);
    ASSERT_TRUE(fallback);
    // Everything except row 0 is motif, including the bottom row that tied and the pixels that no
    // layer covers.
    EXPECT_EQ(*fallback, maskWhere(w, h, rect(0, 1, 39, 39)));
}

TEST(SilhouetteBuilderTest, RawMasksDecide) {
    const int w = 30, h = 30;
    // The cut masks say nothing; the raw masks (A, and B where present) give the regions.
    StencilLayer background = layerWith(rgb(255, 255, 255), MaskBytes(w * h, 0));
    // A covers the left half without columns 10...14 of the block, B the right half without
    // columns 15...20. Only their union leaves exactly the square 10...20; with A alone the whole
    // right half would count as motif.
    background.rawMaskA = makeMask(maskWhere(w, h, [](int x, int y) { return x < 15 && !(x >= 10 && y >= 10 && y <= 20); }));
    background.rawMaskB = makeMask(maskWhere(w, h, [](int x, int y) { return x >= 15 && !(x <= 20 && y >= 10 && y <= 20); }));
    const auto motif = SB::motifMask({background}, w, h, std::nullopt);
    ASSERT_TRUE(motif);
    EXPECT_EQ(*motif, maskWhere(w, h, rect(10, 10, 20, 20)));
}

TEST(SilhouetteBuilderTest, CloseMaskJoinsGapsUpToTwiceTheRadius) {
    const int w = 40, h = 20;
    for (int gap : {4, 5}) {
        // The empty columns run from 15 to 14 + gap. Growing both blocks by 2 fills four columns,
        // but with five the middle one stays open and shrinking back restores the two blocks.
        const MaskBytes blocks = maskWhere(w, h, [gap](int x, int y) {
            return y >= 5 && y <= 14 && ((x >= 5 && x <= 14) || (x >= 15 + gap && x <= 24 + gap));
        });
        const MaskBytes closed = SB::closeMask(blocks, w, h, 2);
        // Pixel (15, 10) is the first gap column at mid-height, so it is set only if the blocks
        // have joined.
        const bool joined = closed[10 * w + 15] == 255;
        EXPECT_EQ(joined, gap <= 4) << gap;
        if (gap == 4) EXPECT_EQ(closed, maskWhere(w, h, rect(5, 5, 28, 14)));
        else EXPECT_EQ(closed, blocks);
    }
    // A shape touching the edge stays as it is: the padding keeps the edge from eroding it.
    const MaskBytes corner = maskWhere(w, h, rect(0, 0, 9, 9));
    EXPECT_EQ(SB::closeMask(corner, w, h, 3), corner);
    // The mask holds w * h bytes, so a width of w + 1 does not match it and yields an empty mask.
    EXPECT_TRUE(SB::closeMask(corner, w + 1, h, 3).empty());
    // Beyond the larger side a bigger radius changes nothing; an enormous one must not overflow the padding.
    const MaskBytes two = maskWhere(w, h, [](int x, int y) { return (x == 3 && y == 4) || (x == 30 && y == 15); });
    // The radius equals the larger side, 40, and serves as the reference for the two larger radii
    // below.
    const MaskBytes atSide = SB::closeMask(two, w, h, w);
    EXPECT_EQ(SB::closeMask(two, w, h, 3 * w), atSide);
    EXPECT_EQ(SB::closeMask(two, w, h, std::numeric_limits<int>::max()), atSide);
}

TEST(SilhouetteBuilderTest, BuildOnePieceGivesEqualContours) {
    const int w = 40, h = 40;
    const auto layers = backgroundAndMotif(w, h, rect(10, 12, 29, 27));
    const auto result = SB::build(layers, w, h, 2, std::nullopt, 1.0, 0.25);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->componentCount, 1);
    EXPECT_EQ(result->mergedComponentCount, 1);
    ASSERT_FALSE(result->separate.empty());
    ASSERT_EQ(result->merged.size(), result->separate.size());
    // With one piece there is nothing to merge, so both lists must match path by path in their
    // number of elements, not merely in their number of paths.
    for (std::size_t i = 0; i < result->merged.size(); ++i)
        EXPECT_EQ(result->merged[i].elements().size(), result->separate[i].elements().size());
    // Contours in work-image coordinates although traced on the padded mask.
    const Rect bounds = boundsOf(result->separate);
    // Pixel 29 reaches to coordinate 30, so columns 10...29 give bounds of 10 and 30; rows 12...27
    // give 12 and 28 in the same way. Leaving the padding offset in would shift all four.
    EXPECT_NEAR(bounds.minX(), 10, 1.0);
    EXPECT_NEAR(bounds.maxX(), 30, 1.0);
    EXPECT_NEAR(bounds.minY(), 12, 1.0);
    EXPECT_NEAR(bounds.maxY(), 28, 1.0);
    EXPECT_FALSE(SB::build({}, w, h, 2, std::nullopt, 1.0, 0.25));
}

TEST(SilhouetteBuilderTest, BuildJoinsNearbyPieces) {
    const int w = 60, h = 60;
    // Two squares 6 pixels apart: radius 2 does not join them, 4 does.
    const auto layers = backgroundAndMotif(w, h, [](int x, int y) {
        return y >= 20 && y <= 39 && ((x >= 10 && x <= 24) || (x >= 31 && x <= 45));
    });
    // Columns 25...30 are the gap. The requested radius 2 bridges only 4 pixels, so build has to
    // go on to a larger radius by itself to reach one merged piece.
    const auto result = SB::build(layers, w, h, 2, std::nullopt, 0, 0.25);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->componentCount, 2);
    EXPECT_EQ(result->mergedComponentCount, 1);
    // The separate contours keep both squares, even though the merged list holds a single one
    // spanning columns 10...45.
    EXPECT_EQ(result->separate.size(), 2u);
    EXPECT_EQ(result->merged.size(), 1u);
    const Rect bounds = boundsOf(result->merged);
    EXPECT_NEAR(bounds.minX(), 10, 1.0);
    EXPECT_NEAR(bounds.maxX(), 46, 1.0);
}

TEST(SilhouetteBuilderTest, BuildStopsAtTheRadiusLimit) {
    const int w = 60, h = 60;  // limit max(2, 60 / 6) = 10: gaps above 20 stay open
    // Columns 15...44 leave a gap of 30 pixels, more than the 20 that radius 10 can bridge.
    const auto layers = backgroundAndMotif(w, h, [](int x, int y) {
        return y >= 20 && y <= 39 && ((x >= 5 && x <= 14) || (x >= 45 && x <= 54));
    });
    const auto result = SB::build(layers, w, h, 2, std::nullopt, 0, 0.25);
    // Failing to join everything is not an error: the result is still returned, with both pieces
    // in the merged list.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->componentCount, 2);
    EXPECT_EQ(result->mergedComponentCount, 2);
    EXPECT_EQ(result->merged.size(), 2u);
    // An absurd merge radius is bounded by the picture and joins everything.
    const auto huge = SB::build(layers, w, h, std::numeric_limits<int>::max(), std::nullopt, 0, 0.25);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->mergedComponentCount, 1);
}
