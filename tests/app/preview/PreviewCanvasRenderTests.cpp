// The canvas painted into an image: a ring-shaped layer over a flat ground, compared pixel by pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QSignalSpy>

#include "QtPrinters.h"
#include "preview/PreviewFixture.h"
#include "window/ImageConversion.h"
#include "window/PreviewOverlayPainter.h"

using namespace previewtest;

namespace {
// Over a canvas of 300 × 200 a work image of 100 × 80 sits at (100, 60) at zoom 1.
constexpr int canvasW = 300, canvasH = 200;

QColor blend(QColor over, double alpha, QColor under)
{
    return QColor(qRound(over.red() * alpha + under.red() * (1 - alpha)),
                  qRound(over.green() * alpha + under.green() * (1 - alpha)),
                  qRound(over.blue() * alpha + under.blue() * (1 - alpha)));
}

class PreviewCanvasRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.state.bound.setSelectedSubstrate(stencil::SubstrateBackground::custom);  // flat grey 0.9
        f.state.bound.setShowColorOverlay(false);
        f.giveWorkImage(100, 80);
        // A red ring: outer square 20…80, hole 40…60 (work pixels).
        f.vm.setLayers({layerWith(255, 0, 0, {ringPath(20, 10, 60, 20)})});
    }
    PreviewFixture f;
    const QColor ground = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
};
}  // namespace

TEST_F(PreviewCanvasRender, RingFillHoleAndBackdropAtZoomOne)
{
    PreviewCanvas canvas(f.vm, f.state);
    const QImage image = PreviewFixture::render(canvas, canvasW, canvasH);
    const QColor fill = blend(QColor(255, 0, 0), 0.85, ground);
    EXPECT_PRED3(near, image.pixelColor(100 + 30, 60 + 20), fill, 3);   // inside the ring
    EXPECT_PRED3(near, image.pixelColor(100 + 50, 60 + 40), ground, 3); // the hole (even-odd)
    EXPECT_PRED3(near, image.pixelColor(10, 10), ground, 3);            // backdrop outside the picture
    EXPECT_PRED3(near, image.pixelColor(100 + 5, 60 + 5), ground, 3);   // picture off: backdrop inside too
}

TEST_F(PreviewCanvasRender, ZoomAndPanMoveThePictureAsOne)
{
    f.state.setZoomScale(2);
    f.state.setPanOffset(ZoomPan::toSize(QPointF(10, -5)));
    PreviewCanvas canvas(f.vm, f.state);
    canvas.resize(canvasW, canvasH);
    const QImage image = PreviewFixture::render(canvas, canvasW, canvasH);
    // Work point (p) lies at (150, 100) + (10, -5) + 2 × (p − (50, 40)).
    const auto at = [](double x, double y) { return QPoint(int(160 + 2 * (x - 50)), int(95 + 2 * (y - 40))); };
    const QColor fill = blend(QColor(255, 0, 0), 0.85, ground);
    EXPECT_PRED3(near, image.pixelColor(at(30, 20)), fill, 3);
    EXPECT_PRED3(near, image.pixelColor(at(50, 40)), ground, 3);
    EXPECT_EQ(canvas.workToCanvas().map(QPointF(50, 40)), QPointF(160, 95));
}

TEST_F(PreviewCanvasRender, PictureIsDrawnAtItsOpacityUnderTheLayers)
{
    f.state.bound.setShowColorOverlay(true);
    f.state.setOpacityVal(0.5);
    f.vm.setLayers({});
    PreviewCanvas canvas(f.vm, f.state);
    const QImage image = PreviewFixture::render(canvas, canvasW, canvasH);
    EXPECT_PRED3(near, image.pixelColor(150, 100), blend(QColor(120, 120, 120), 0.5, ground), 3);
}

TEST_F(PreviewCanvasRender, PartBOnlyInSplitMode)
{
    // Part A fills the left block, part B the right one.
    const stencil::Mask maskB = stencil::makeMask(stencil::MaskBytes(100 * 80, 255));
    f.vm.setLayers({layerWith(0, 0, 255, {fixtures::rectanglePath(5, 5, 30, 30)},
                              {fixtures::rectanglePath(60, 5, 30, 30)}, maskB)});
    f.state.setIsPartBSelected(true);
    PreviewCanvas canvas(f.vm, f.state);
    const QColor fill = blend(QColor(0, 0, 255), 0.85, ground);

    f.vm.setSplitMode(true);
    QImage image = PreviewFixture::render(canvas, canvasW, canvasH);
    EXPECT_PRED3(near, image.pixelColor(100 + 75, 60 + 20), fill, 3);
    EXPECT_PRED3(near, image.pixelColor(100 + 20, 60 + 20), ground, 3);

    // Outside split mode film B has no manual bridges: the switch shows part A.
    f.vm.setSplitMode(false);
    image = PreviewFixture::render(canvas, canvasW, canvasH);
    EXPECT_PRED3(near, image.pixelColor(100 + 20, 60 + 20), fill, 3);
    EXPECT_PRED3(near, image.pixelColor(100 + 75, 60 + 20), ground, 3);
}

TEST_F(PreviewCanvasRender, EmptyProjectShowsTheCardAndItsLoadButton)
{
    PreviewFixture empty;
    empty.state.bound.setSelectedSubstrate(stencil::SubstrateBackground::black);
    PreviewCanvas canvas(empty.vm, empty.state);
    canvas.resize(canvasW * 2, canvasH * 2);
    const QImage image = PreviewFixture::render(canvas, canvasW * 2, canvasH * 2);
    // On a dark ground the card is darker than the ground around it.
    EXPECT_LT(image.pixelColor(245, 130).lightness(), image.pixelColor(5, 5).lightness());
    auto* button = canvas.findChild<QPushButton*>(QStringLiteral("previewLoadButton"));
    ASSERT_NE(button, nullptr);
    canvas.show();
    EXPECT_TRUE(button->isVisible());
    QSignalSpy picked(&canvas, &PreviewCanvas::pickImageRequested);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(picked.count(), 1);
}

TEST_F(PreviewCanvasRender, ComputingOverlayFadesInOverAFifthOfASecond)
{
    PreviewCanvas canvas(f.vm, f.state);
    const QColor before = PreviewFixture::render(canvas, canvasW, canvasH).pixelColor(5, 5);
    f.vm.setIsComputing(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas.isAnimating());
    // Black at 0.3 over the ground once faded in.
    const QColor faded = blend(Qt::black, 0.3, before);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return near(PreviewFixture::render(canvas, canvasW, canvasH).pixelColor(5, 5), faded, 3); }, 5000))
        << "the overlay never reached its full shade";
    f.vm.setIsComputing(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas.isAnimating(); }, 1000));
    EXPECT_PRED3(near, PreviewFixture::render(canvas, canvasW, canvasH).pixelColor(5, 5), before, 1);
}

namespace {
// Largest difference of any channel between two images of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}
}  // namespace

// The layers are rendered once and reused; whatever was cached, a repaint looks like a fresh canvas's.
TEST_F(PreviewCanvasRender, ReusedLayersLookLikeAFreshRender)
{
    f.vm.setLayers({layerWith(255, 0, 0, {ringPath(20, 10, 60, 20)}), layerWith(0, 0, 255, {ringPath(5, 5, 30, 8)})});
    f.state.setIsCumulativeMode(true);
    f.vm.setActiveLayerIndex(1);
    PreviewCanvas reused(f.vm, f.state);
    PreviewFixture::render(reused, canvasW, canvasH);
    struct View {
        double zoom;
        QPointF pan;
    };
    // Pans within and beyond the rendered room, sub-pixel pans, other zooms.
    const View views[] = {{1, {7, -3}}, {1, {140, 90}}, {1, {-260, 0}}, {1, {2.5, 0.25}}, {2, {10, -5}},
                          {3.7, {-31.3, 12.6}}, {0.5, {0, 0}}};
    for (const View& v : views) {
        f.state.setZoomScale(v.zoom);
        f.state.setPanOffset(ZoomPan::toSize(v.pan));
        const QImage again = PreviewFixture::render(reused, canvasW, canvasH);
        PreviewCanvas fresh(f.vm, f.state);
        const QImage expected = PreviewFixture::render(fresh, canvasW, canvasH);
        EXPECT_LE(largestDifference(again, expected), 2) << "zoom " << v.zoom << " pan " << v.pan.x() << ", " << v.pan.y();
    }
    // New layers, other drawn layers and film B are never taken from the old image.
    f.state.setZoomScale(1);
    f.state.setPanOffset(QSizeF(0, 0));
    const QPoint insideRed(100 + 70, 60 + 50);  // in the red ring, clear of the blue one
    EXPECT_PRED3(near, PreviewFixture::render(reused, canvasW, canvasH).pixelColor(insideRed),
                 blend(QColor(255, 0, 0), 0.85, ground), 3);
    f.vm.setLayers({layerWith(0, 255, 0, {ringPath(20, 10, 60, 20)}), layerWith(0, 0, 255, {ringPath(5, 5, 30, 8)})});
    EXPECT_PRED3(near, PreviewFixture::render(reused, canvasW, canvasH).pixelColor(insideRed),
                 blend(QColor(0, 255, 0), 0.85, ground), 3);
    f.state.setIsCumulativeMode(false);
    EXPECT_PRED3(near, PreviewFixture::render(reused, canvasW, canvasH).pixelColor(insideRed), ground, 3)
        << "only the active (blue) layer";
}

// While the wheel zooms, the last rendered layers are scaled instead of rendered anew; once the wheel
// rests, the repaint is a fresh render at the new zoom.
TEST_F(PreviewCanvasRender, WheelZoomScalesTheLastImageUntilItRests)
{
    PreviewCanvas reused(f.vm, f.state);
    reused.resize(canvasW, canvasH);
    PreviewFixture::render(reused, canvasW, canvasH);
    const QPointF centre(canvasW / 2.0, canvasH / 2.0);
    QWheelEvent wheel(centre, reused.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&reused, &wheel);
    ASSERT_GT(f.state.zoomScale(), 1.0);
    // Inside the ring at the new zoom: the scaled image already shows the layer there.
    const QPointF inside = reused.workToCanvas().map(QPointF(30.5, 20.5));
    EXPECT_PRED3(near, PreviewFixture::render(reused, canvasW, canvasH).pixelColor(inside.toPoint()),
                 blend(QColor(255, 0, 0), 0.85, ground), 6);
    PreviewCanvas fresh(f.vm, f.state);
    const QImage expected = PreviewFixture::render(fresh, canvasW, canvasH);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return largestDifference(PreviewFixture::render(reused, canvasW, canvasH), expected) <= 2; }, 3000));
}

// New layers are rendered in the background: the paint right after the change shows the previous layers
// (never a blank picture, never the new ones half drawn), and the next paint once they are rendered shows
// the new ones. A picture of another size never shows the old layers.
TEST_F(PreviewCanvasRender, NewLayersArriveFromTheBackgroundOverThePreviousOnes)
{
    PreviewCanvas canvas(f.vm, f.state);
    canvas.resize(canvasW, canvasH);
    const QPoint insideRing(100 + 30, 60 + 20);
    EXPECT_PRED3(near, PreviewFixture::render(canvas, canvasW, canvasH).pixelColor(insideRing),
                 blend(QColor(255, 0, 0), 0.85, ground), 3);

    f.vm.setLayers({layerWith(0, 0, 255, {ringPath(20, 10, 60, 20)})});
    const QImage meanwhile = PreviewFixture::renderOnce(canvas, canvasW, canvasH);
    ASSERT_TRUE(canvas.layerRenderPending());
    EXPECT_PRED3(near, meanwhile.pixelColor(insideRing), blend(QColor(255, 0, 0), 0.85, ground), 6)
        << "the previous layers stay until the new ones are rendered";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas.layerRenderPending(); }, 10000));
    EXPECT_PRED3(near, PreviewFixture::renderOnce(canvas, canvasW, canvasH).pixelColor(insideRing),
                 blend(QColor(0, 0, 255), 0.85, ground), 3);

    // A request overtaken by a newer one never shows: only the newest layers arrive.
    f.vm.setLayers({layerWith(0, 255, 0, {ringPath(20, 10, 60, 20)})});
    PreviewFixture::renderOnce(canvas, canvasW, canvasH);
    f.vm.setLayers({layerWith(255, 255, 0, {ringPath(20, 10, 60, 20)})});
    EXPECT_PRED3(near, PreviewFixture::render(canvas, canvasW, canvasH).pixelColor(insideRing),
                 blend(QColor(255, 255, 0), 0.85, ground), 3);

    // Another picture: its first paint shows the ground where the old ring was.
    f.giveWorkImage(100, 90);
    f.vm.setLayers({layerWith(0, 0, 255, {ringPath(0, 0, 10, 3)})});
    const QPoint wasRing = canvas.workToCanvas().map(QPointF(30.5, 20.5)).toPoint();
    EXPECT_PRED3(near, PreviewFixture::renderOnce(canvas, canvasW, canvasH).pixelColor(wasRing), ground, 3);
}

// The layer image is rendered in bands side by side, each drawing only the outlines that reach into it:
// over a canvas tall enough for several bands, with outlines crossing the band edges, a straight line
// and bridge markers, it matches the layer drawn in one piece straight onto the canvas.
TEST_F(PreviewCanvasRender, BandsMatchTheLayerDrawnInOnePiece)
{
    constexpr int w = 700, h = 900;
    f.giveWorkImage(600, 800);
    stencil::PathList paths;
    for (int i = 0; i < 12; ++i) paths.push_back(ringPath(15 + 45 * i, 10 + 62 * i, 90, 25));
    stencil::PathBuilder line;
    line.moveTo({20, 400});
    line.lineTo({580, 400});
    paths.push_back(line.build());
    stencil::StencilLayer layer = layerWith(200, 40, 90, paths);
    layer.computedBridges = {{100, 127.5}, {300, 255}, {500, 383}};
    f.vm.setLayers({layer});
    for (double zoom : {1.0, 1.37}) {
        f.state.setZoomScale(zoom);
        PreviewCanvas canvas(f.vm, f.state);
        canvas.resize(w, h);
        const QImage shown = PreviewFixture::render(canvas, w, h);

        QImage expected(w, h, QImage::Format_ARGB32_Premultiplied);
        expected.fill(ground);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(canvas.workToCanvas());
        QPainterPath path = toQPainterPath(paths);
        path.setFillRule(Qt::OddEvenFill);
        std::vector<QPointF> bridges;
        for (const stencil::Point& b : layer.computedBridges) bridges.emplace_back(b.x, b.y);
        PreviewOverlayPainter::drawLayer(painter, path, QColor(200, 40, 90), bridges);
        painter.end();
        EXPECT_LE(largestDifference(shown, expected), 2) << "zoom " << zoom;
    }
}
