/*
 * Converts sRGB channels to CIELAB by undoing the gamma curve, weighting into X, Y and Z relative
 * to white and applying a cube root; colour difference is then a straight-line distance. The
 * double and float paths spell out the same formulas separately, so a changed constant has to be
 * changed in both.
 */
#include "StencilCore/model/CieLab.h"

#include <cmath>

namespace stencil::CieLab {

namespace {
double linearize(double v) {
    const double c = v / 255.0;
    // Channels 0 to 10 take the linear part: 10 / 255 is 0.0392, but 11 / 255 is 0.0431.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// Both branches give about 0.2069 at the threshold, so there is no jump; 0 maps to 16 / 116, which
// brings L to 0 for black.
double f(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }
// The f suffixes matter: a double literal would widen the arithmetic and change the rounded
// result.
float ff(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; }
}  // namespace

Lab fromSRGB(double r, double g, double b) {
    const double R = linearize(r), G = linearize(g), B = linearize(b);
    const double X = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
    const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    const double Z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
    const double fx = f(X), fy = f(Y), fz = f(Z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

float linearizeFloat(float v) {
    const float c = v / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

LabF fromLinearRGBFloat(float R, float G, float B) {
    const float X = (0.4124f * R + 0.3576f * G + 0.1805f * B) / 0.95047f;
    const float Y = 0.2126f * R + 0.7152f * G + 0.0722f * B;
    const float Z = (0.0193f * R + 0.1192f * G + 0.9505f * B) / 1.08883f;
    const float fx = ff(X), fy = ff(Y), fz = ff(Z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

LabF fromSRGBFloat(float r, float g, float b) {
    return fromLinearRGBFloat(linearizeFloat(r), linearizeFloat(g), linearizeFloat(b));
}

double distance(const Lab& p, const Lab& q) {
    const double dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

float distance(const LabF& p, const LabF& q) {
    const float dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

double deltaE76(int r1, int g1, int b1, int r2, int g2, int b2) {
    return distance(fromSRGB(r1, g1, b1), fromSRGB(r2, g2, b2));
}

}  // namespace stencil::CieLab
