// Overlay parameters, the bridge ribbon, the mask tint's pixels and when the background images refresh.
#include <gtest/gtest.h>

#include <cmath>

#include "QtPrinters.h"
#include "preview/PreviewFixture.h"
#include "window/PreviewOverlayPainter.h"
#include "window/PreviewOverlayRefresh.h"
#include "kit/LanguageService.h"

using namespace previewtest;
using stencil::BridgeStyle;

TEST(PreviewOverlays, WeedingGridAndGapAreClamped)
{
    PreviewFixture f;
    f.giveWorkImage(100, 80);
    PreviewOverlayRefresh refresh(f.vm, f.state);
    struct Case {
        double grid, gap, usedGrid, usedGap;
    };
    // The grid is held within 10 to 200 and the gap within 0.5 to 10; the last case lies inside
    // both ranges and passes unchanged.
    for (const Case& c : {Case{5, 0.1, 10, 0.5}, Case{500, 20, 200, 10}, Case{50, 3, 50, 3}}) {
        f.vm.setWeedingGridMM(c.grid);
        f.vm.setWeedingGapMM(c.gap);
        const auto p = refresh.weedingParameters();
        EXPECT_EQ(p.gridMM, c.usedGrid) << c.grid;
        EXPECT_EQ(p.gapMM, c.usedGap) << c.gap;
        EXPECT_EQ(p.minLengthMM, 8);
    }
    // 200 mm over 100 px gives 2 mm per pixel. The margin counts on both sides: 200 + 2 × 10 = 220
    // wide, and 80 px × 2 + 20 = 180 high.
    f.state.bound.setMotifWidthMM(200);
    f.state.bound.setFrameMarginMM(10);
    const auto p = refresh.weedingParameters();
    EXPECT_DOUBLE_EQ(p.scaleX, 2);
    EXPECT_DOUBLE_EQ(p.totalWidthMM, 220);
    EXPECT_DOUBLE_EQ(p.totalHeightMM, 180);
}

TEST(PreviewOverlays, ThinRadiusAndGrowInWorkPixels)
{
    // 1000 px on 200 mm: 5 px per mm.
    EXPECT_EQ(PreviewOverlayMath::thinSpotRadius(1000, 200, 1.0), 3);   // 2.5 rounds away from zero
    // The radius is half the width in pixels: 0.6 × 5 / 2 = 1.5, rounded to 2.
    EXPECT_EQ(PreviewOverlayMath::thinSpotRadius(1000, 200, 0.6), 2);
    EXPECT_EQ(PreviewOverlayMath::thinSpotRadius(1000, 200, 0.5), 1);   // 1.25 → 1 → below 2 → 1
    // Even a width of zero keeps a radius of 1.
    EXPECT_EQ(PreviewOverlayMath::thinSpotRadius(1000, 200, 0.0), 1);
    EXPECT_EQ(PreviewOverlayMath::thinSpotRadius(1000, 0, 0.001), 1);   // motif width taken as at least 1
    // The grow value counts quarter millimetres, so 4 × 1.25 px = 5. Negative values keep their
    // sign.
    EXPECT_EQ(PreviewOverlayMath::workPixelGrow(4, 200, 1000), 5);      // 0.25 mm is 1.25 px
    EXPECT_EQ(PreviewOverlayMath::workPixelGrow(-2, 200, 1000), -3);    // −2.5 away from zero
    EXPECT_EQ(PreviewOverlayMath::workPixelGrow(4, 0, 1000), 4);        // no motif width: factor 1
}

namespace {
// Width across the ribbon at sample i, which must lie within 0 to 24; the outline needs 25 points
// on each side.
double ribbonWidthAt(const QPainterPath& ribbon, int i)
{
    // Left points 0…24, then right points 24…0.
    const QPointF left = ribbon.elementAt(i);
    // The second side runs backwards, so partners add up to 49: 0 faces 49, and 12 faces 37.
    const QPointF right = ribbon.elementAt(49 - i);
    return std::hypot(left.x() - right.x(), left.y() - right.y());
}
}  // namespace

TEST(PreviewOverlays, BridgeRibbonWidths)
{
    const QPainterPath straight =
        PreviewOverlayPainter::bridgePreviewPath(BridgeStyle::straight, QPointF(0, 0), QPointF(100, 0), 6);
    for (int i : {0, 12, 24}) EXPECT_NEAR(ribbonWidthAt(straight, i), 6, 1e-9);

    const QPainterPath curved =
        PreviewOverlayPainter::bridgePreviewPath(BridgeStyle::curved, QPointF(0, 0), QPointF(100, 0), 6);
    // Curved bridges flare at both ends, 1.9 × 6 = 11.4, and narrow to the plain width of 6 in the
    // middle.
    EXPECT_NEAR(ribbonWidthAt(curved, 0), 1.9 * 6, 1e-9);
    EXPECT_NEAR(ribbonWidthAt(curved, 24), 1.9 * 6, 1e-6);
    EXPECT_NEAR(ribbonWidthAt(curved, 12), 6, 1e-9);
    // An S-curve leaves the straight line.
    EXPECT_GT(std::abs(QPointF(curved.elementAt(6)).y()), 5);

    // Start and end coincide, so the ribbon has no direction to set its sides off from. Dividing
    // by that zero length would give NaN; instead the outline must collapse onto the point (7, 9).
    const QPainterPath point =
        PreviewOverlayPainter::bridgePreviewPath(BridgeStyle::curved, QPointF(7, 9), QPointF(7, 9), 4);
    // Without this an empty path would pass, since the loop below would check nothing.
    ASSERT_GT(point.elementCount(), 0);
    for (int i = 0; i < point.elementCount(); ++i) {
        const QPointF p = point.elementAt(i);
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_NEAR(p.x(), 7, 1e-9);
        EXPECT_NEAR(p.y(), 9, 1e-9);
    }
}

TEST(PreviewOverlays, DrawnLayersFollowTheModes)
{
    std::vector<stencil::Uuid> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(stencil::Uuid::random());
    using PreviewOverlayPainter::drawnLayers;
    // With the first flag off and the last one on, the layers from 0 up to the active one are
    // drawn. The index is clamped: 9 gives all five, -1 gives just the first.
    EXPECT_EQ(drawnLayers(ids, 2, false, {}, true), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(drawnLayers(ids, 9, false, {}, true), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(drawnLayers(ids, -1, false, {}, true), (std::vector<int>{0}));
    // With both flags off the index is not clamped, and 9 names no layer, so nothing is drawn.
    EXPECT_EQ(drawnLayers(ids, 9, false, {}, false), (std::vector<int>{}));
    // The first flag overrides the active index. An empty id list then stands for all layers;
    // otherwise the listed ones come out in layer order, so ids 3 and 0 give 0, 3.
    EXPECT_EQ(drawnLayers(ids, 1, true, {}, false), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(drawnLayers(ids, 1, true, {ids[3], ids[0]}, true), (std::vector<int>{0, 3}));
}

TEST(PreviewOverlays, FormatPreviewWithoutAFormatHasMarksButNoFrameOrWarning)
{
    PreviewOverlayPainter::FormatInputs in;
    in.workWidth = 1000;
    in.workHeight = 500;
    in.motifWidthMM = 200;
    in.frameMarginMM = 20;
    in.passmarkSizeMM = 5;
    in.passmarksEnabled = true;
    auto preview = PreviewOverlayPainter::formatPreview(in);
    // The four marks need no format; motif size and margin are enough to place them.
    EXPECT_FALSE(preview.layout.has_value());
    EXPECT_EQ(preview.passmarkCenters.size(), 4u);
    EXPECT_TRUE(PreviewOverlayPainter::formatWarningText(preview).isEmpty());
    // Adhesive mode drops the marks although passmarksEnabled is still on.
    in.isAdhesive = true;
    EXPECT_TRUE(PreviewOverlayPainter::formatPreview(in).passmarkCenters.empty());
    in.isAdhesive = false;
    in.formatSizeMM = stencil::Size{100, 100};  // smaller than the motif
    preview = PreviewOverlayPainter::formatPreview(in);
    // A format that is too small still gets a layout; the warning comes in addition to it. The
    // text is compared through loc, so the check does not depend on the language set.
    ASSERT_TRUE(preview.layout.has_value());
    EXPECT_EQ(PreviewOverlayPainter::formatWarningText(preview), loc("Das Motiv ist größer als das gewählte Format."));
}

TEST(PreviewOverlays, MaskTintIsValidPremultipliedRedAtAlpha120)
{
    // One byte per pixel, where 0 is tinted and 255 stays clear: just the first pixel gets colour.
    stencil::MaskBytes mask(4 * 2, 255);
    mask[0] = 0;
    const QImage tint = PreviewOverlayMath::maskTint(mask, 4, 2);
    ASSERT_FALSE(tint.isNull());
    // Read as raw bytes, because pixelColor would undo the premultiplication and hide a colour
    // byte larger than its alpha.
    const QRgb px = reinterpret_cast<const QRgb*>(tint.constScanLine(0))[0];
    EXPECT_EQ(qAlpha(px), 120);
    EXPECT_LE(qRed(px), qAlpha(px));  // a colour byte never above its alpha
    // 230 × 120 / 255 = 108.2, stored as 108.
    EXPECT_EQ(qRed(px), 108);
    EXPECT_EQ(tint.pixelColor(1, 0).alpha(), 0);
    // Over white it shows the intended red at 120/255.
    QImage white(4, 2, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, tint);
    painter.end();
    const double a = 120.0 / 255;
    // Red comes to 108.2 + 135 = 243, green and blue to 135; the tolerance of 2 allows for
    // rounding.
    EXPECT_PRED3(near, white.pixelColor(0, 0), QColor(qRound(230 * a + 255 * (1 - a)), qRound(255 * (1 - a)),
                                                      qRound(255 * (1 - a))), 2);
    // 5 × 2 pixels would need 10 bytes and the mask has 8, so the result is a null image.
    EXPECT_TRUE(PreviewOverlayMath::maskTint(mask, 5, 2).isNull());
}

namespace {
// qWaitFor keeps processing events, so results delivered through the event loop can arrive, which
// a plain sleep would block.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}
}  // namespace

TEST(PreviewOverlays, MaskTintFollowsBackgroundRemovalAndNewPictures)
{
    PreviewFixture f;
    f.vm.setBackgroundIllustrationMode(false);  // the fake subject as it stands
    f.giveWorkImage(40, 40);
    // The fake subject's middle half dark on the grey: its outline lies on an edge, so it is set apart.
    std::vector<uint8_t> px(40 * 40 * 4, 120);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[size_t(y * 40 + x) * 4];
            if (x >= 10 && x < 30 && y >= 10 && y < 30) p[0] = p[1] = p[2] = 20;
            // The initial fill put 120 into the alpha byte too; this makes each pixel opaque.
            p[3] = 255;
        }
    f.vm.setCurrentWorkCGImage(stencil::Image::make(40, 40, stencil::PixelLayout::BGRAPremultipliedFirst, std::move(px)));
    f.vm.setLoadedImage(f.vm.currentWorkCGImage());
    // Built before the switches are set: it has to notice the changes itself, as nothing here
    // tells it to update.
    PreviewOverlayRefresh refresh(f.vm, f.state);
    f.vm.setRemoveBackground(true);
    // The tint needs a brush mode other than 0; going back to 0 at the end clears it.
    f.state.setMaskBrushMode(1);
    ASSERT_TRUE(waitFor([&] { return !refresh.maskOverlay().isNull(); }));
    // The fake subject is the middle half: a corner is tinted, the centre is clear.
    EXPECT_EQ(refresh.maskOverlay().pixelColor(0, 0).alpha(), 120);
    EXPECT_EQ(refresh.maskOverlay().pixelColor(20, 20).alpha(), 0);
    ASSERT_TRUE(waitFor([&] { return !refresh.previewCutout().isNull(); }));
    // The cutout is the reverse of the tint: transparent in the removed corner, opaque on the
    // subject.
    EXPECT_EQ(refresh.previewCutout().pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(refresh.previewCutout().pixelColor(20, 20).alpha(), 255);

    // Switching background removal off clears the tint at once.
    f.vm.setRemoveBackground(false);
    EXPECT_TRUE(refresh.maskOverlay().isNull());
    EXPECT_TRUE(refresh.previewCutout().isNull());

    // A new work image of another size gets a new tint.
    f.vm.setRemoveBackground(true);
    ASSERT_TRUE(waitFor([&] { return refresh.maskOverlay().width() == 40; }));
    f.giveWorkImage(60, 30);
    // Waits for the new width rather than for just an image, since the 40-pixel tint may still be
    // there.
    ASSERT_TRUE(waitFor([&] { return refresh.maskOverlay().width() == 60; }));
    EXPECT_EQ(refresh.maskOverlay().height(), 30);

    f.state.setMaskBrushMode(0);
    EXPECT_TRUE(refresh.maskOverlay().isNull());
    // Called while the fixture and refresh still exist, so that work started for them does not
    // outlast them.
    viewmodeltest::drainBackgroundWork();
}

TEST(PreviewOverlays, ThinWebOverlayForTheActiveFilmOnly)
{
    PreviewFixture f;
    f.giveWorkImage(40, 40);
    // Film everywhere but a 1-pixel web between two openings.
    stencil::MaskBytes bytes(40 * 40, 255);
    // Column 20 is cleared from row 5 to 34, so (20, 20) lies on the thin strip and (5, 20) is 15
    // px away from it, far beyond the radius.
    for (int y = 5; y < 35; ++y) bytes[y * 40 + 20] = 0;
    stencil::StencilLayer layer = layerWith(10, 10, 10, {});
    layer.maskA = stencil::makeMask(bytes);
    f.vm.setLayers({layer});
    f.state.bound.setMotifWidthMM(40);  // 1 px per mm
    f.state.setThinMM(4);         // radius 2
    PreviewOverlayRefresh refresh(f.vm, f.state);
    f.state.setThinWarning(true);
    ASSERT_TRUE(waitFor([&] { return !refresh.thinImage().isNull(); }));
    EXPECT_GT(refresh.thinImage().pixelColor(20, 20).alpha(), 0);
    EXPECT_EQ(refresh.thinImage().pixelColor(5, 20).alpha(), 0);

    // The list holds one layer, so index 3 names none. The image goes at once instead of falling
    // back to the nearest layer.
    f.vm.setActiveLayerIndex(3);  // outside the list
    EXPECT_TRUE(refresh.thinImage().isNull());
    viewmodeltest::drainBackgroundWork();
}
