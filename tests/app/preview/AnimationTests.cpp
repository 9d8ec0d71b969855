// Spray playback and cut simulation timing, and the clock that runs only while something moves.
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "preview/PreviewFixture.h"
#include "window/PreviewAnimations.h"

using namespace PreviewAnimation;
using namespace previewtest;

TEST(PreviewAnimation, SprayPlaybackFadesStageToStage)
{
    struct Case {
        double seconds;
        int stage;
        bool fading;
        double opacity;
    };
    // Stages begin 2.5 s apart: at 1.25 s the next one is half faded in, at 2.5 s it has taken
    // over and no fade runs. Times before the start hold stage 0, and from 5 s on the last of the
    // three stages stays, as none follows it.
    for (const Case& c : {Case{-0.3, 0, false, 0}, Case{0, 0, false, 0}, Case{1.25, 0, true, 0.5},
                          Case{2.5, 1, false, 0}, Case{3.75, 1, true, 0.5}, Case{5, 2, false, 0},
                          Case{60, 2, false, 0}}) {
        const SprayFrame f = sprayFrame(3, c.seconds);
        EXPECT_EQ(f.stage, c.stage) << c.seconds;
        EXPECT_EQ(f.fading, c.fading) << c.seconds;
        EXPECT_NEAR(f.nextOpacity, c.opacity, 1e-12) << c.seconds;
    }
}

TEST(PreviewAnimation, CutSimulationGivesEveryPathTheSameTime)
{
    // Four paths share 8 s, so each gets 2 s. At exactly 2 s the first is complete and the second
    // active at fraction 0: a boundary belongs to the path that follows.
    CutFrame f = cutFrame(4, 2, 8);
    EXPECT_EQ(f.completePaths, 1);
    EXPECT_TRUE(f.hasActivePath());
    EXPECT_EQ(f.activePath, 1);
    EXPECT_NEAR(f.activeFraction, 0, 1e-12);

    // 5 s / 2 s = 2.5, so two paths are done and index 2 is half cut.
    f = cutFrame(4, 5, 8);
    EXPECT_EQ(f.completePaths, 2);
    EXPECT_EQ(f.activePath, 2);
    EXPECT_NEAR(f.activeFraction, 0.5, 1e-12);

    f = cutFrame(4, 9, 8);
    EXPECT_EQ(f.completePaths, 4);
    EXPECT_FALSE(f.hasActivePath());

    // Without paths there is no time share to divide by, and no path may be reported as active.
    f = cutFrame(0, 3, 8);
    EXPECT_EQ(f.completePaths, 0);
    EXPECT_FALSE(f.hasActivePath());
}

TEST(PreviewAnimation, HalfATrimmedPathEndsAtItsMiddle)
{
    // Two legs of 20 make a length of 40: half of it ends in the corner (30, 10), a quarter at x
    // 20.
    QPainterPath line(QPointF(10, 10));
    line.lineTo(30, 10);
    line.lineTo(30, 30);
    const TrimmedPath half = trimPath(line, 0.5);
    ASSERT_TRUE(half.end.has_value());
    EXPECT_NEAR(half.end->x(), 30, 1e-9);
    EXPECT_NEAR(half.end->y(), 10, 1e-9);
    EXPECT_NEAR(trimPath(line, 0.25).end->x(), 20, 1e-9);
    EXPECT_FALSE(trimPath(QPainterPath(), 0.5).end.has_value());
}

TEST(PreviewAnimation, CutSimulationDrawsTheHeadOnThePathBeingCut)
{
    PreviewFixture f;
    // A flat ground without picture or contours keeps other colours out of the sampled pixels.
    f.state.bound.setSelectedSubstrate(stencil::SubstrateBackground::custom);
    f.state.bound.setShowColorOverlay(false);
    f.state.bound.setShowContourPreview(false);
    f.giveWorkImage(100, 80);
    // Four horizontal lines of 40 px; at 5 s the third (y 50) is half cut: head at x 50.
    stencil::PathList paths;
    for (int i = 0; i < 4; ++i) {
        stencil::PathBuilder b;
        b.moveTo({30, 20.5 + 15 * i});
        b.lineTo({70, 20.5 + 15 * i});
        paths.push_back(b.build());
    }
    f.vm.setLayers({layerWith(0, 0, 0, paths)});
    const QDateTime start = QDateTime::currentDateTime();
    f.state.setSimStart(start);
    PreviewCanvas canvas(f.vm, f.state);
    // The time of the frame is handed in, so the result does not depend on how fast the test runs.
    const QImage image = PreviewFixture::render(canvas, 100, 80, start.addMSecs(5000));
    // Canvas and work image have the same size, so work pixels are canvas pixels.
    const QColor head = image.pixelColor(50, 50);
    EXPECT_GT(head.red(), 200);
    EXPECT_LT(head.green(), 100);
    // This corner is clear of the paths, so it shows how far the simulation dims the ground.
    const QColor darkened = image.pixelColor(5, 5);
    EXPECT_LT(darkened.lightness(), QColor::fromRgbF(0.9f, 0.9f, 0.9f).lightness() * 0.7);
    EXPECT_GT(image.pixelColor(60, 20).red(), 200);   // path 1 cut: orange
    EXPECT_LT(image.pixelColor(60, 50).lightness(), 140);  // path 3 beyond the head: not yet cut
}

TEST(PreviewAnimation, ClockRunsOnlyWhileAnAnimationRuns)
{
    PreviewFixture f;
    f.giveWorkImage(40, 30);
    PreviewCanvas canvas(f.vm, f.state);
    // A new canvas may still be animating. Waiting for rest makes sure that the clock seen running
    // below was started by the simulation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas.isAnimating(); }, 1000));
    f.state.setSimStart(QDateTime::currentDateTime());
    EXPECT_TRUE(canvas.isAnimating());
    // Starting must show at once, while stopping may take a moment, hence the wait.
    f.state.setSimStart(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas.isAnimating(); }, 5000));
}
