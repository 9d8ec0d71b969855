// Zoom and pan: the options bar's buttons, the wheel, the touchpad, the pinch and the drag on the canvas.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <cmath>

#include "QtPrinters.h"
#include "kit/SectionStyles.h"
#include "preview/PreviewFixture.h"
#include "window/PreviewOptionsBar.h"
#include "window/ZoomPanController.h"

using namespace previewtest;

namespace {
// Bar and canvas are built on the same view model and state, so a click in the bar or an event on
// the canvas is checked through f.state, which both of them work on.
class ZoomPanFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.giveWorkImage(100, 80);
        // Puts the canvas centre at (200, 150), the point that offsets and zoom anchors are
        // measured from.
        canvas.resize(400, 300);
        bar.show();
        canvas.show();
    }
    // Finds the button by its object name; a name the bar doesn't have gives null.
    SectionButton* button(const char* name) { return bar.findChild<SectionButton*>(QString::fromLatin1(name)); }
    QString percent() { return bar.findChild<QLabel*>(QStringLiteral("zoomPercent"))->text(); }
    // Scroll distances in `angle` are eighths of a degree, 120 to a notch, as a mouse wheel sends
    // them; `pixels` are what a touchpad sends. The event is delivered before the call returns, so
    // the state can be checked straight after. By default it lands on the centre.
    void wheel(QPoint angle, QPoint pixels, Qt::KeyboardModifiers mods = Qt::NoModifier, QPointF at = {200, 150})
    {
        QWheelEvent event(at, canvas.mapToGlobal(at), pixels, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &event);
    }

    // Declared first because bar and canvas are built from it and must be destroyed before it.
    PreviewFixture f;
    PreviewOptionsBar bar{f.vm, f.state};
    PreviewCanvas canvas{f.vm, f.state};
};
}  // namespace

TEST_F(ZoomPanFixture, ZoomButtonsStepAboutTheCentre)
{
    QTest::mouseClick(button("zoomInButton"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.state.zoomScale(), 1.25);
    EXPECT_EQ(percent(), QStringLiteral("125 %"));
    QTest::mouseClick(button("zoomInButton"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.state.zoomScale(), 1.5625);
    // 1.25 × 1.25 is 156.25 %, shown without decimals.
    EXPECT_EQ(percent(), QStringLiteral("156 %"));

    f.state.resetZoom();
    f.state.setPanOffset(ZoomPan::toSize(QPointF(100, 40)));
    QTest::mouseClick(button("zoomInButton"), Qt::LeftButton);
    // The offset grows with the zoom: (100, 40) × 1.25. Left as it was, the picture would slide
    // relative to the canvas centre.
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF(125, 50));

    f.state.resetZoom();
    QTest::mouseClick(button("zoomOutButton"), Qt::LeftButton);
    // Zooming out divides by the same 1.25, so 1 becomes 0.8.
    EXPECT_EQ(percent(), QStringLiteral("80 %"));
}

TEST_F(ZoomPanFixture, LimitsStopTheZoomAndLeaveTheOffset)
{
    f.state.setZoomScale(16);
    f.state.setPanOffset(ZoomPan::toSize(QPointF(30, 20)));
    QTest::mouseClick(button("zoomInButton"), Qt::LeftButton);
    EXPECT_EQ(f.state.zoomScale(), 16);
    // At the upper limit the zoom can't change, so the offset mustn't be scaled by 1.25 either.
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF(30, 20));

    f.state.setZoomScale(0.11);
    f.state.setPanOffset(ZoomPan::toSize(QPointF(11, 22)));
    QTest::mouseClick(button("zoomOutButton"), Qt::LeftButton);
    EXPECT_EQ(f.state.zoomScale(), 0.1);
    // 0.11 ÷ 1.25 would be 0.088, which is held at 0.1. The offset follows the ratio really
    // reached, 0.1 ÷ 0.11, and goes from 11 to 10, not to 8.8.
    EXPECT_NEAR(ZoomPan::toPoint(f.state.panOffset()).x(), 11 * 0.1 / 0.11, 1e-9);
    QTest::mouseClick(button("zoomOutButton"), Qt::LeftButton);
    EXPECT_EQ(f.state.zoomScale(), 0.1);

    // At 12 a factor of 2 gives exactly 16 and scales the offset by 16 ÷ 12.
    double zoom = 12;
    QPointF offset(12, 24);
    EXPECT_TRUE(ZoomPan::zoomBy(zoom, offset, 2, QPointF()));
    EXPECT_EQ(zoom, 16);
    EXPECT_NEAR(offset.x(), 16, 1e-9);
}

TEST_F(ZoomPanFixture, ZoomAboutAPointKeepsThePictureUnderIt)
{
    double zoom = 1;
    QPointF offset;
    EXPECT_TRUE(ZoomPan::zoomBy(zoom, offset, 2, QPointF(100, 0)));
    // The anchor counts from the canvas centre. Doubling the zoom would push the point there from
    // 100 to 200, so the picture moves 100 to the left to bring it back.
    EXPECT_EQ(offset, QPointF(-100, 0));
    // Work point under the canvas point (centre + 100) before and after.
    const QSizeF canvasSize(400, 300), work(100, 80);
    const QPointF before = ZoomPan::previewTransform(canvasSize, work, 1, {}).inverted().map(QPointF(300, 150));
    const QPointF after = ZoomPan::previewTransform(canvasSize, work, zoom, offset).inverted().map(QPointF(300, 150));
    EXPECT_NEAR(before.x(), after.x(), 1e-9);
}

TEST_F(ZoomPanFixture, WheelTouchpadAndPinch)
{
    wheel({0, 120}, {});  // one notch
    // The zoom factor is the exponential of the distance, 0.0005 per angle unit here, so an equal
    // turn back multiplies to exactly 1 again.
    EXPECT_NEAR(f.state.zoomScale(), std::exp(0.06), 1e-9);
    wheel({0, -120}, {});
    EXPECT_NEAR(f.state.zoomScale(), 1, 1e-9);

    // Touchpad: pans unless a modifier is held or scrolling zooms.
    wheel({0, 0}, {7, 10});
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF(7, 10));
    EXPECT_NEAR(f.state.zoomScale(), 1, 1e-9);
    for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier}) {
        f.state.resetZoom();
        wheel({0, 0}, {0, 10}, mod);
        // Touchpad pixels count 0.01 each in the exponent: 10 pixels give exp(0.1).
        EXPECT_NEAR(f.state.zoomScale(), std::exp(0.1), 1e-9) << mod;
    }
    f.state.resetZoom();
    // Clicking the real checkbox covers the way from the bar through the shared state to the
    // canvas.
    bar.findChild<QCheckBox*>(QStringLiteral("scrollZoomsCheck"))->click();
    EXPECT_TRUE(f.state.scrollZoomsPreview());
    wheel({0, 0}, {0, 10});
    EXPECT_NEAR(f.state.zoomScale(), std::exp(0.1), 1e-9);
    bar.findChild<QCheckBox*>(QStringLiteral("scrollZoomsCheck"))->click();

    // One event never zooms by more than 2.
    f.state.resetZoom();
    wheel({0, 120 * 100}, {});
    // A hundred notches would otherwise give exp(6), about 403.
    EXPECT_NEAR(f.state.zoomScale(), 2, 1e-9);

    f.state.resetZoom();
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(200, 150),
                              QPointF(200, 150), canvas.mapToGlobal(QPointF(200, 150)), 0.1, QPointF());
    QCoreApplication::sendEvent(&canvas, &pinch);
    // The gesture's value is the change in scale, so 0.1 means a factor of 1.1.
    EXPECT_NEAR(f.state.zoomScale(), 1.1, 1e-9);
}

TEST_F(ZoomPanFixture, DragPansAndResetWinsMidDrag)
{
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&canvas, QPoint(102, 101));  // below the threshold: no pan yet
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF());
    QTest::mouseMove(&canvas, QPoint(130, 90));
    // Counted from the press at (100, 100), not from where the threshold was passed: the first few
    // points of the drag aren't lost.
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF(30, -10));
    // The left button is still down on the canvas here; the reset has to take effect without
    // ending the drag.
    QTest::mouseClick(bar.findChild<SectionButton*>(QStringLiteral("resetZoomButton")), Qt::LeftButton);
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF());
    EXPECT_EQ(f.state.zoomScale(), 1);
    QTest::mouseMove(&canvas, QPoint(140, 90));
    // After the reset the drag goes on from the last position, (130, 90), so only the new 10
    // points count. Measured from the press it would jump to (40, -10).
    EXPECT_EQ(ZoomPan::toPoint(f.state.panOffset()), QPointF(10, 0));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(140, 90));
    // The start of a drag is kept in the shared state, so the release has to clear it there.
    EXPECT_FALSE(f.state.panStartOffset().has_value());
}
