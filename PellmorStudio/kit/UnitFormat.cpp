/*
 * Turns lengths, areas, speeds and distances held in metric units into text or editable numbers in
 * the unit the user chose. Each function asks the inch preference when it is called, so a change
 * takes effect at the next call. Stored values stay metric or in reference pixels; the binding
 * functions convert on the way out and back.
 */
#include "kit/UnitFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/Preferences.h"
#include "kit/TextTemplate.h"

namespace {

// mm ÷ 25.4 to the nearest hundredth, halves away from zero.
double inchesToHundredth(double mm)
{
    // For example 100 mm is 3.937 inches, scaled to 393.7, rounded to 394 and returned as 3.94.
    return std::round(mm / mmPerInch * 100.0) / 100.0;
}

}  // namespace

bool unitInchEnabled()
{
    return Preferences::shared().boolValue(QString::fromLatin1(unitInchKey), false);
}

// Inches get one more decimal because the unit is so much larger: 25.4 mm with one decimal gives
// "25.4 mm" or "1.00 in".
QString formatLength(int decimals, double mm)
{
    if (unitInchEnabled()) return formatFixed(mm / mmPerInch, decimals + 1) + QStringLiteral(" in");
    return formatFixed(mm, decimals) + QStringLiteral(" mm");
}

QString formatArea(int decimals, double mm2)
{
    if (unitInchEnabled()) {
        const double in2 = mm2 / mm2PerSquareInch;
        // Below about a tenth of a square inch four decimals are used: 50 mm² gives 0.0775, where
        // two would leave 0.08.
        return formatFixed(in2, mm2 < 64.5 ? 4 : decimals + 1) + QStringLiteral(" in²");
    }
    return formatFixed(mm2, decimals) + QStringLiteral(" mm²");
}

QString formatSpeed(double mmPerSecond)
{
    if (unitInchEnabled()) return formatFixed(mmPerSecond / mmPerInch, 1) + QStringLiteral(" in/s");
    return formatFixed(mmPerSecond, 0) + QStringLiteral(" mm/s");
}

// Takes metres, unlike the millimetre functions around it.
QString formatMetres(double metres)
{
    if (unitInchEnabled()) return formatFixed(metres * feetPerMetre, 1) + QStringLiteral(" ft");
    return formatFixed(metres, 2) + QStringLiteral(" m");
}

// A number without its unit. Inches drop trailing zeros, so 50.8 mm gives "2"; millimetres lose
// their fraction, so 12.9 gives "12".
QString formatPlainLength(double mm)
{
    if (unitInchEnabled()) return formatGeneral(inchesToHundredth(mm));
    // This must precede the clamp, which passes NaN on to an undefined integer conversion.
    if (std::isnan(mm)) return QStringLiteral("0");
    // Ticks are finite and small; clamp the rest instead of converting out of range.
    constexpr double limit = 9.2e18;
    const double clamped = std::clamp(mm, -limit, limit);
    return QString::number(static_cast<qint64>(std::trunc(clamped)));
}

// The bounds are printed in the order given and the unit appears once, as in "0.4 – 1.25 mm".
QString formatRange(double lowMM, double highMM)
{
    if (unitInchEnabled())
        return formatGeneral(inchesToHundredth(lowMM)) + QStringLiteral(" – ") + formatGeneral(inchesToHundredth(highMM)) +
               QStringLiteral(" in");
    return formatGeneral(lowMM) + QStringLiteral(" – ") + formatGeneral(highMM) + QStringLiteral(" mm");
}

double unitLengthBindingGet(double storedMM)
{
    return unitInchEnabled() ? storedMM / mmPerInch : storedMM;
}

// Undoes unitLengthBindingGet as long as the preference is the same for both calls.
double unitLengthBindingSet(double shown)
{
    return unitInchEnabled() ? shown * mmPerInch : shown;
}

double pixelLengthBindingGet(double storedPx)
{
    const double mm = storedPx * mmPerReferencePixel;
    return unitInchEnabled() ? mm / mmPerInch : mm;
}

double pixelLengthBindingSet(double shown)
{
    const double mm = unitInchEnabled() ? shown * mmPerInch : shown;
    const double px = mm * 4.0;  // four reference pixels per millimetre
    // Negative input becomes 0, and so does NaN, because it fails the comparison. Typing 1 with
    // inches on stores 101.6.
    return px >= 0 ? px : 0.0;
}

// The unit is looked up inside the two functions, not when the binding is made, so an existing
// binding follows a change of the preference.
Binding<double> unitLengthBinding(Binding<double> storedMM)
{
    return {[get = storedMM.get] { return unitLengthBindingGet(get()); },
            [set = storedMM.set](double shown) { set(unitLengthBindingSet(shown)); }};
}

// The same wrapping for a value stored in pixels; writing a negative number through it stores 0.
Binding<double> pixelLengthBinding(Binding<double> storedPx)
{
    return {[get = storedPx.get] { return pixelLengthBindingGet(get()); },
            [set = storedPx.set](double shown) { set(pixelLengthBindingSet(shown)); }};
}
