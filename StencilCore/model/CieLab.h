#pragma once
// sRGB (8-bit channels, D65 white) to CIELAB, the single conversion behind every colour distance of the
// engine. The double form works from integer channels; the single-precision forms serve the classifier,
// the palette and the area edits, which must reproduce single-precision results bit for bit.

namespace stencil {

struct Lab {
    double L = 0, a = 0, b = 0;
};

struct LabF {
    float L = 0, a = 0, b = 0;
};

namespace CieLab {

// Channel values 0 to 255.
Lab fromSRGB(double r, double g, double b);
// Linearisation of one channel value 0 to 255 in single precision.
float linearizeFloat(float v);
// Linear red, green, blue (0 to 1) to Lab in single precision.
LabF fromLinearRGBFloat(float r, float g, float b);
// Linearises in single precision, then `fromLinearRGBFloat`.
LabF fromSRGBFloat(float r, float g, float b);

// CIE76 distance (Euclidean, differences squared and summed in the order L, a, b).
double distance(const Lab& p, const Lab& q);
float distance(const LabF& p, const LabF& q);
// CIE76 distance of two 8-bit sRGB colours, in double precision.
double deltaE76(int r1, int g1, int b1, int r2, int g2, int b2);

}  // namespace CieLab
}  // namespace stencil
