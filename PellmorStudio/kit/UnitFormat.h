#pragma once
// Lengths are stored in millimetres (some widths in reference pixels of 0.25 mm) and shown in millimetres
// or inches as the preference "unitInch" says; it is read at every call, so a change shows at the next
// redraw. The texts use a decimal point and no grouping whatever the locale.

#include <QString>

#include "kit/Binding.h"

inline constexpr const char* unitInchKey = "unitInch";
inline constexpr double mmPerInch = 25.4;
inline constexpr double mm2PerSquareInch = 645.16;
inline constexpr double feetPerMetre = 3.28084;
inline constexpr double mmPerReferencePixel = 0.25;

// Whether lengths are shown in inches (the preference "unitInch", missing = false).
bool unitInchEnabled();

// "12.5 mm" with `decimals` decimals, or "0.49 in" with one decimal more.
QString formatLength(int decimals, double mm);
// "64 mm²" with `decimals` decimals; in² with four decimals below 64.5 mm², else one decimal more.
QString formatArea(int decimals, double mm2);
// "25 mm/s" or "1.0 in/s".
QString formatSpeed(double mmPerSecond);
// "1.00 m" or "3.3 ft".
QString formatMetres(double metres);
// Ruler labels: whole millimetres truncated toward zero, or "%g" of inches to the nearest hundredth; no unit.
QString formatPlainLength(double mm);
// Range hints: "0 – 2 mm", or "0 – 0.08 in" with inches to the nearest hundredth.
QString formatRange(double lowMM, double highMM);

// The shown value of a stored millimetre value and back; no clamping, no rounding.
double unitLengthBindingGet(double storedMM);
double unitLengthBindingSet(double shown);
// The shown value of a stored width in reference pixels and back; negative or not-a-number gives 0 pixels.
double pixelLengthBindingGet(double storedPx);
double pixelLengthBindingSet(double shown);

// The stored binding seen in the shown unit.
Binding<double> unitLengthBinding(Binding<double> storedMM);
Binding<double> pixelLengthBinding(Binding<double> storedPx);
