// Ruler steps, tick values and labels in millimetres and inches, with and without the frame.
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

#include "QtPrinters.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/TextTemplate.h"
#include "kit/UnitFormat.h"
#include "window/RulerRenderer.h"

using namespace RulerRenderer;

namespace {
// A 200 mm motif on a 1000-pixel work image at zoom 1 (5 points per mm), centred in a wide canvas so the
// whole ruler is visible.
Inputs motif200(bool inch)
{
    Inputs in;
    in.workWidth = 1000;
    in.workHeight = 1000;
    in.motifWidthMM = 200;
    in.frameMarginMM = 20;
    in.zoomScale = 1;
    in.inch = inch;
    in.canvas = QSizeF(1200, 1200);
    return in;
}

QStringList labels(const std::vector<Tick>& ticks)
{
    QStringList out;
    for (const Tick& t : ticks)
        if (t.major) out << t.label;
    return out;
}

// Labels are formatted in the unit of the stored preference.
struct UnitPreference {
    explicit UnitPreference(bool inch) { Preferences::shared().setValue(QString::fromLatin1(unitInchKey), inch); }
    ~UnitPreference() { Preferences::shared().remove(QString::fromLatin1(unitInchKey)); }
};
}  // namespace

TEST(Rulers, MillimetreSteps)
{
    UnitPreference unit(false);
    const Step step = chooseStep(5, false);
    EXPECT_DOUBLE_EQ(step.majorMM, 10);
    EXPECT_DOUBLE_EQ(step.minorMM, 2);
    const std::vector<Tick> top = ticks(motif200(false), Axis::top);
    QStringList expected;
    for (int v = 0; v <= 200; v += 10) expected << QString::number(v);
    EXPECT_EQ(labels(top), expected);
    EXPECT_EQ(top.size(), 101u);
    // The motif's left edge is at 600 − 500 = 100 points.
    EXPECT_DOUBLE_EQ(top.front().screen, 100);
}

TEST(Rulers, InchSteps)
{
    UnitPreference unit(true);
    const Step step = chooseStep(5, true);
    EXPECT_DOUBLE_EQ(step.majorMM, 0.5 * 25.4);
    EXPECT_NEAR(step.minorMM, 0.1 * 25.4, 1e-12);
    const std::vector<Tick> top = ticks(motif200(true), Axis::top);
    QStringList expected;
    for (int i = 0; i <= 15; ++i) expected << formatGeneral(i * 0.5);
    EXPECT_EQ(labels(top), expected);
    // The last tick is 7.8 in; 7.9 in would pass the total of about 7.87 in.
    EXPECT_NEAR(top.back().valueMM, 78 * 2.54, 1e-9);
}

TEST(Rulers, FarOutKeepsTheLargestStep)
{
    EXPECT_DOUBLE_EQ(chooseStep(0.01, false).majorMM, 500);
    EXPECT_DOUBLE_EQ(chooseStep(0.01, true).majorMM, 20 * 25.4);
}

TEST(Rulers, FrameMovesZeroOutwardAndNamesTheTotal)
{
    UnitPreference unit(false);
    Inputs in = motif200(false);
    in.withFrame = true;
    in.canvas = QSizeF(1300, 1200);  // motif's left edge at 150, the frame's at 50
    const std::vector<Tick> top = ticks(in, Axis::top);
    EXPECT_DOUBLE_EQ(top.front().screen, 150 - 20 * 5);
    EXPECT_EQ(top.front().label, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(top.back().valueMM, 240);
    EXPECT_EQ(sizeText(in), locf("Gesamt %@ × %@", {formatLength(0, 240), formatLength(0, 240)}));
    in.withFrame = false;
    EXPECT_EQ(sizeText(in), QStringLiteral("200 mm × 200 mm"));
}

// The size text sits at the right end of the top band. A tick label that would run under it is not written
// (it would show cut off, its number unreadable); the labels clear of it are written as before.
TEST(Rulers, NoLabelRunsUnderTheSizeText)
{
    UnitPreference unit(false);
    for (const bool withFrame : {false, true}) {
        SCOPED_TRACE(withFrame ? "with frame" : "motif only");
        Inputs in = motif200(false);
        in.withFrame = withFrame;
        in.canvas = QSizeF(900, 300);
        const QRectF plate = sizePlate(in);
        ASSERT_GT(plate.width(), 60);
        // The pan that puts the "150" tick 6 points left of the plate, so its label runs into it.
        const auto tickOf = [&](const QString& label) {
            for (const Tick& t : ticks(in, Axis::top))
                if (t.label == label) return t;
            return Tick{};
        };
        in.panOffset.rx() += plate.left() - 6 - 2 - tickOf(QStringLiteral("150")).screen;
        const Tick hidden = tickOf(QStringLiteral("150"));
        const Tick clear = tickOf(QStringLiteral("100"));
        ASSERT_TRUE(hidden.major);
        ASSERT_TRUE(clear.major);
        EXPECT_FALSE(labelShown(in, hidden, Axis::top));
        EXPECT_TRUE(labelShown(in, clear, Axis::top));
        for (const Tick& t : ticks(in, Axis::top)) {
            if (labelShown(in, t, Axis::top)) {
                EXPECT_FALSE(labelRect(t, Axis::top).intersects(plate)) << t.label.toStdString();
            }
        }

        // On screen: no white of a cut-off "150" left of the plate, above the tick lines; "100" is there.
        QImage image(in.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter, in);
        painter.end();
        const auto whiteIn = [&](double fromX, double toX) {
            int count = 0;
            for (int y = 1; y < 9; ++y)
                for (int x = int(std::ceil(fromX)); x < int(toX); ++x) count += image.pixelColor(x, y).lightness() > 180;
            return count;
        };
        EXPECT_EQ(whiteIn(hidden.screen + 1.5, plate.left()), 0);
        EXPECT_GT(whiteIn(clear.screen + 1.5, clear.screen + 20), 0);
    }
}

TEST(Rulers, TicksUnderTheOtherBandOrPastTheEdgeAreLeftOut)
{
    Inputs in = motif200(false);
    in.panOffset = QPointF(-90, -95);  // motif's left edge at x 10, top edge at y 5
    in.canvas = QSizeF(1200, 600);
    for (const Tick& t : ticks(in, Axis::top)) EXPECT_GE(t.screen, leftBand);
    const std::vector<Tick> left = ticks(in, Axis::left);
    ASSERT_FALSE(left.empty());
    for (const Tick& t : left) {
        EXPECT_GE(t.screen, topBand);
        EXPECT_LE(t.screen, 600);
    }
    EXPECT_GT(left.front().valueMM, 0);
}

TEST(Rulers, DrawingPaintsTheBands)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Inputs in = motif200(false);
    in.canvas = QSizeF(400, 300);
    draw(painter, in);
    painter.end();
    EXPECT_LT(image.pixelColor(200, 3).lightness(), 100);   // top band
    EXPECT_LT(image.pixelColor(3, 200).lightness(), 100);   // left band
    EXPECT_EQ(image.pixelColor(200, 200), QColor(Qt::white));
}
