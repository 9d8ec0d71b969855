/*
 * Runs one table of templates, arguments and expected texts through fillTemplate twice: under the
 * locale the tests start with, and under one whose decimal sign is a comma. Both runs must give
 * the same text, because the filled sentences may not depend on the C library's locale.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <cstdio>

#include "CommaLocale.h"
#include "kit/TextTemplate.h"

namespace {

struct Case {
    const char* tmpl;
    std::vector<TemplateArg> args;
    const char* expected;
};

// The last branch passes exactly three arguments, so a table row with four would lose its fourth
// without a word; add a branch before adding such a row.
QString fill(const Case& c)
{
    // fillTemplate takes an initializer list; spread the case's arguments into one.
    switch (c.args.size()) {
    case 0: return fillTemplate(QString::fromUtf8(c.tmpl), {});
    case 1: return fillTemplate(QString::fromUtf8(c.tmpl), {c.args[0]});
    case 2: return fillTemplate(QString::fromUtf8(c.tmpl), {c.args[0], c.args[1]});
    default: return fillTemplate(QString::fromUtf8(c.tmpl), {c.args[0], c.args[1], c.args[2]});
    }
}

// Some rows guard a single trap: 9007199254740993 is 2^53 + 1, which a double cannot hold, so
// integers must not pass through one; in %03d the minus sign counts towards the width, giving -05;
// -0.04 rounds to zero but keeps its sign.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"%d Folien", {3}, "3 Folien"},
        {"%lld px", {int64_t(9007199254740993LL)}, "9007199254740993 px"},
        {"%02d:%02d", {5, 7}, "05:07"},
        {"%02d", {-5}, "-5"},
        {"%03d", {-5}, "-05"},
        {"%.1f mm", {12.25}, "12.2 mm"},        // 12.25 is exact: tie to even
        {"%.0f", {12.5}, "12"},
        {"%.0f", {13.5}, "14"},
        {"%.2f", {0.125}, "0.12"},
        {"%.2f", {0.135}, "0.14"},              // 0.135 is a little above in binary
        {"%.1f", {1234567.25}, "1234567.2"},    // no grouping
        {"%.1f", {3}, "3.0"},                   // an integer argument is converted
        {"%d", {7.9}, "7"},                     // a floating-point argument is truncated
        {"%g", {0.1}, "0.1"},
        {"%g", {1234567.0}, "1.23457e+06"},
        {"%g", {2.5}, "2.5"},
        {"%@ – %@", {"Iwata", 0.25}, "Iwata – 0.25"},
        {"%@ (%d)", {std::string("Folie ü"), true}, "Folie ü (1)"},
        {"%2$@ vor %1$@", {"A", "B"}, "B vor A"},
        {"100 %%", {}, "100 %"},
        {"%d von %d", {1}, "1 von %d"},         // a missing argument keeps its placeholder
        {"%5.1f|%-4d|", {2.25, 3}, "  2.2|3   |"},
        {"%.1f", {-0.04}, "-0.0"},
        {"%x", {255}, "ff"},
        {"%.1f %", {1.0}, "1.0 %"},             // a lone percent sign stays
        {"%f", {std::numeric_limits<double>::infinity()}, "inf"},
    };
    return all;
}

}  // namespace

TEST(TextTemplate, FillsPlaceholdersLikeCPrintf)
{
    for (const Case& c : cases()) EXPECT_EQ(fill(c).toStdString(), c.expected) << c.tmpl;
}

TEST(TextTemplate, KeepsTheDecimalPointUnderACommaLocale)
{
    CommaLocale german;
    // Proves that the comma is really in force, without which the second run would show nothing
    // new. Where the C library keeps its point, this check is skipped and the table still runs.
    if (german.cLibraryUsesComma()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        ASSERT_STREQ(buffer, "1,5") << "the C library should now write a comma";
    }
    for (const Case& c : cases()) EXPECT_EQ(fill(c).toStdString(), c.expected) << c.tmpl;
    // 2.5 is exact in binary, so the tie goes to the even digit, 2 and not 3.
    EXPECT_EQ(formatFixed(2.5, 0).toStdString(), "2");
    EXPECT_EQ(formatGeneral(0.04).toStdString(), "0.04");
}
