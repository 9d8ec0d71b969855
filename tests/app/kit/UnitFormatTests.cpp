/*
 * Checks the texts and values that depend on the stored unit or language: one table of formatter
 * calls with the expected text in both units, two bindings that convert a stored length into the
 * shown number and back, and lookups of translated names. None of the functions takes the unit or
 * language as an argument, so a test that depends on one writes it into the shared Preferences
 * before the call. The fixture removes both keys afterwards, which keeps the tests independent of
 * their order.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <cmath>
#include <limits>

#include "CommaLocale.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/UnitFormat.h"

namespace {

class UnitFormatTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Preferences::shared().remove(unitInchKey);
        Preferences::shared().remove(appLanguageKey);
    }
    void inches(bool on) { Preferences::shared().setValue(unitInchKey, on); }
};

struct FormatCase {
    // A plain function pointer is enough because the lambdas below capture nothing. The formatter
    // runs when the table is walked, so the unit set at that moment decides the text.
    QString (*format)();
    const char* millimetres;
    const char* inch;
};

// Inch texts divide by 25.4, areas by 645.16: 64.5 mm² is 0.09998 in², which rounds to 0.1000 and
// loses its trailing zeros. Plain lengths are cut toward zero in millimetres (-12.9 gives -12) but
// rounded in inches (12.9 / 25.4 = 0.508 gives 0.51).
const std::vector<FormatCase> formatCases = {
    {[] { return formatLength(1, 25.4); }, "25.4 mm", "1.00 in"},
    {[] { return formatLength(0, 8); }, "8 mm", "0.3 in"},
    {[] { return formatLength(2, 0.2); }, "0.20 mm", "0.008 in"},
    {[] { return formatArea(0, 64.4); }, "64 mm²", "0.0998 in²"},
    {[] { return formatArea(0, 64.5); }, "64 mm²", "0.1 in²"},   // 64.5 with no decimals ties to even
    {[] { return formatArea(1, 1000); }, "1000.0 mm²", "1.55 in²"},
    {[] { return formatSpeed(25.4); }, "25 mm/s", "1.0 in/s"},
    {[] { return formatSpeed(12.5); }, "12 mm/s", "0.5 in/s"},
    {[] { return formatMetres(1); }, "1.00 m", "3.3 ft"},
    {[] { return formatPlainLength(12.9); }, "12", "0.51"},
    {[] { return formatPlainLength(-12.9); }, "-12", "-0.51"},
    {[] { return formatPlainLength(25.4); }, "25", "1"},
    {[] { return formatPlainLength(10); }, "10", "0.39"},
    {[] { return formatRange(1, 2.5); }, "1 – 2.5 mm", "0.04 – 0.1 in"},
    {[] { return formatRange(0, 2); }, "0 – 2 mm", "0 – 0.08 in"},
};

void expectFormats(bool inch)
{
    // The lambdas have no name to print, so the index tells which row failed.
    for (size_t i = 0; i < formatCases.size(); ++i)
        EXPECT_EQ(formatCases[i].format().toStdString(), inch ? formatCases[i].inch : formatCases[i].millimetres)
            << "case " << i;
}

}  // namespace

TEST_F(UnitFormatTest, FormattersInMillimetresAndInches)
{
    inches(false);
    expectFormats(false);
    inches(true);
    expectFormats(true);
}

TEST_F(UnitFormatTest, FormattersKeepTheDecimalPointUnderACommaLocale)
{
    // Named so that it lives until the end of the test; a temporary would be gone before the first
    // formatter ran.
    CommaLocale german;
    inches(false);
    expectFormats(false);
    inches(true);
    expectFormats(true);
}

TEST_F(UnitFormatTest, PlainLengthOfNonFiniteMillimetresStaysReadable)
{
    EXPECT_EQ(formatPlainLength(std::nan("")), "0");
    EXPECT_FALSE(formatPlainLength(std::numeric_limits<double>::infinity()).isEmpty());
}

TEST_F(UnitFormatTest, LengthAdapterConvertsWithoutClamping)
{
    double storedMM = 25.4;
    const Binding<double> shown = unitLengthBinding(Binding<double>::of(storedMM));
    inches(false);
    EXPECT_EQ(shown.get(), 25.4);
    // 600 and -3 are stored as they are; a range limit has to come from elsewhere.
    shown.set(600);
    EXPECT_EQ(storedMM, 600);
    shown.set(-3);
    EXPECT_EQ(storedMM, -3);
    // The same binding follows the unit without being rebuilt.
    inches(true);
    storedMM = 25.4;
    EXPECT_DOUBLE_EQ(shown.get(), 1.0);
    shown.set(1);
    EXPECT_DOUBLE_EQ(storedMM, 25.4);
}

TEST_F(UnitFormatTest, PixelAdapterStoresQuarterMillimetrePixelsNeverBelowZero)
{
    // Four pixels make a millimetre: 5 px reads as 1.25 mm, and 1.5 mm is stored as 6 px.
    double storedPx = 5;
    const Binding<double> shown = pixelLengthBinding(Binding<double>::of(storedPx));
    inches(false);
    EXPECT_DOUBLE_EQ(shown.get(), 1.25);
    shown.set(1.5);
    EXPECT_DOUBLE_EQ(storedPx, 6);
    shown.set(-1);
    EXPECT_EQ(storedPx, 0);
    // The step before already left 0, so 9 is put in to prove that NaN is written as 0 and not
    // just ignored.
    storedPx = 9;
    shown.set(std::nan(""));
    EXPECT_EQ(storedPx, 0);
    inches(true);
    shown.set(0.1);
    // 0.1 in is 2.54 mm or 10.16 px, stored without rounding to whole pixels.
    EXPECT_DOUBLE_EQ(storedPx, 0.1 * 25.4 * 4);
    EXPECT_DOUBLE_EQ(shown.get(), 0.1);
}

TEST_F(UnitFormatTest, SprayGunLabelLooksUpTheModelAndFollowsTheUnit)
{
    stencil::SprayGun gun;
    gun.brand = "Harder & Steenbeck";
    // The German wording is also the lookup key: English translates it, German shows it unchanged.
    gun.model = "Evolution (fein)";
    gun.nozzleMM = 0.2;
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("en"));
    inches(false);
    EXPECT_EQ(sprayGunLabel(gun), "Harder & Steenbeck Evolution (fine) · 0.20 mm");
    inches(true);
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
    EXPECT_EQ(sprayGunLabel(gun), "Harder & Steenbeck Evolution (fein) · 0.008 in");
}

TEST_F(UnitFormatTest, EveryBuiltInGunModelHasATableKey)
{
    // A gun added to the built-in list needs a key that equals its model string exactly.
    for (const stencil::SprayGun& gun : stencil::SprayGun::all())
        EXPECT_TRUE(sprayGunModelKeys().contains(QString::fromStdString(gun.model))) << gun.model;
}

TEST_F(UnitFormatTest, DisplayNamesFollowTheLanguage)
{
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("en"));
    EXPECT_EQ(substrateDisplayName(stencil::SubstrateBackground::canvas), "Canvas (stretched)");
    EXPECT_EQ(bridgeStyleDisplayName(stencil::BridgeStyle::natural), "Natural (irregular)");
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
    EXPECT_EQ(substrateDisplayName(stencil::SubstrateBackground::white), "Weiß (Standard)");
    EXPECT_EQ(bridgeStyleDescription(stencil::BridgeStyle::straight), "Gerade Stege mit gleichbleibender Breite.");
    EXPECT_TRUE(tracingEngineDescription(stencil::TracingEngine::smoothFit).startsWith("Eigene Kurvenanpassung"));
}
