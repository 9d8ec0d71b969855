// The sRGB -> CIELAB conversion must give the same bits as its formula evaluated term by term (sums
// from left to right, each form in its own precision): colour matches and the classifier's ties depend
// on the last bit.

#include "StencilCore/model/CieLab.h"

#include <gtest/gtest.h>

#include <cmath>

#include "StencilCore/engine/ColorSeparation.h"

namespace stencil {
namespace {

float linF(float v) {
    const float c = v / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float fF(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; }

double linD(double v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fD(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

TEST(CieLabTest, FormsFollowTheFormulaBitForBit) {
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 7) {
                const float R = linF(float(r)), G = linF(float(g)), B = linF(float(b));
                float X = 0.4124f * R;
                X = X + 0.3576f * G;
                X = X + 0.1805f * B;
                X = X / 0.95047f;
                float Y = 0.2126f * R;
                Y = Y + 0.7152f * G;
                Y = Y + 0.0722f * B;
                float Z = 0.0193f * R;
                Z = Z + 0.1192f * G;
                Z = Z + 0.9505f * B;
                Z = Z / 1.08883f;
                const LabF want{116.0f * fF(Y) - 16.0f, 500.0f * (fF(X) - fF(Y)), 200.0f * (fF(Y) - fF(Z))};
                const LabF got = ColorSeparation::labFromSRGBFloat(float(r), float(g), float(b));
                ASSERT_EQ(got.L, want.L) << r << "," << g << "," << b;
                ASSERT_EQ(got.a, want.a) << r << "," << g << "," << b;
                ASSERT_EQ(got.b, want.b) << r << "," << g << "," << b;
                const LabF viaLinear = ColorSeparation::labFromLinearRGB(R, G, B);
                ASSERT_EQ(viaLinear.L, want.L);
                ASSERT_EQ(viaLinear.a, want.a);
                ASSERT_EQ(viaLinear.b, want.b);

                const double Rd = linD(r), Gd = linD(g), Bd = linD(b);
                double Xd = 0.4124 * Rd;
                Xd = Xd + 0.3576 * Gd;
                Xd = Xd + 0.1805 * Bd;
                Xd = Xd / 0.95047;
                double Yd = 0.2126 * Rd;
                Yd = Yd + 0.7152 * Gd;
                Yd = Yd + 0.0722 * Bd;
                double Zd = 0.0193 * Rd;
                Zd = Zd + 0.1192 * Gd;
                Zd = Zd + 0.9505 * Bd;
                Zd = Zd / 1.08883;
                const Lab d = ColorSeparation::labFromSRGB(r, g, b);
                ASSERT_EQ(d.L, 116.0 * fD(Yd) - 16.0);
                ASSERT_EQ(d.a, 500.0 * (fD(Xd) - fD(Yd)));
                ASSERT_EQ(d.b, 200.0 * (fD(Yd) - fD(Zd)));
            }
        }
    }
}

TEST(CieLabTest, PaletteEntryLumaAddsGreenAndBlueFirst) {
    // luma = 0.299 r + (0.587 g + 0.114 b) in single precision; some colours give another last bit when
    // summed from the left, and the lightest-first order of near-equal colours depends on it.
    int bracketMatters = 0;
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 7) {
                const std::vector<ColorSeparation::RGBCenter> centers{{float(r), float(g), float(b)}};
                const float want = 0.299f * float(r) + (0.587f * float(g) + 0.114f * float(b));
                const float leftToRight = (0.299f * float(r) + 0.587f * float(g)) + 0.114f * float(b);
                bracketMatters += want != leftToRight;
                ASSERT_EQ(ColorSeparation::paletteEntry(0, centers).luma, want) << r << "," << g << "," << b;
            }
        }
    }
    EXPECT_GT(bracketMatters, 0);
}

}  // namespace
}  // namespace stencil
