// The production bundle and the single-file exports of a synthetic separation.

#include <gtest/gtest.h>

#include <atomic>
#include <sys/prctl.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <set>

#include "ChildTestRun.h"
#include "ExportTestSupport.h"
#include "PdfTextReader.h"
#include "StencilCore/export/DxfWriter.h"
#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/export/TileExporter.h"
#include "StencilCore/export/ZipArchive.h"
#include "StencilCore/geometry/KerfHooks.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/FormatLayout.h"
#include "StencilCore/model/PaletteManager.h"

namespace stencil {
namespace {

using namespace exporttest;
using testsupport::ChildTestRun;
namespace fs = std::filesystem;

// GoogleTest builds a fresh fixture object for each TEST_F, so a palette or store changed by one
// test is not seen by the next. The helpers give the tests one common geometry, and many expected
// numbers further down are worked out from it.
class StencilExporterTests : public ::testing::Test {
protected:
    // The store must be declared before the palette: members are constructed in declaration order
    // and destroyed in reverse, and the palette is constructed from the store.
    InMemoryPreferencesStore store;
    PaletteManager palette{store};

    // Two layers (lightest first); the second carries a part B. 200 x 150 px as 100 x 75 mm.
    StencilExporter::BundleParameters parameters(const fs::path& target) {
        StencilExporter::BundleParameters p;
        p.targetFolder = target;
        // The space and the umlaut are deliberate input for the file naming: the tests expect the
        // stem "Tiger-Ae", so changing this name breaks the expected file and folder names below.
        p.baseName = "Tiger Ä";
        p.imageWidthPx = 200;
        p.imageHeightPx = 150;
        p.layers = {makeLayer(StencilColor(0, 215, 255), 0, false), makeLayer(StencilColor(45, 25, 210), 3, true)};
        // 100 mm over 200 px and 75 mm over 150 px both give 0.5 mm per pixel, so the scale is
        // uniform. Tests that convert between sheet and mask rely on this factor.
        p.motifWidthMM = 100;
        p.motifHeightMM = 75;
        // The margin is added on both sides: the sheet becomes 100 + 2 x 15 = 130 mm wide and 75 +
        // 2 x 15 = 105 mm high.
        p.marginMM = 15;
        p.overcutMM = 0;
        p.splitMode = true;
        p.presetName = "Mylar-Folie 0.125 mm (Laser)";
        p.substrateDesc = "Leinwand";
        p.dateText = "2026-12-16";
        return p;
    }

    // Lists the direct children only, without descending into folders. The set makes comparisons
    // independent of directory order, and iterating a folder that does not exist throws, which
    // fails the test.
    static std::set<std::string> entries(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(StencilExporterTests, FileNamesAreSafeAndCarryNumberColourAndPart) {
    using StencilExporter::filmStem;
    // The sign and the space in front of the colour vanish, ä becomes ae, inner spaces become
    // hyphens, and the film number is padded to two digits. The part is joined with an underscore.
    EXPECT_EQ(filmStem("Tiger Ä", 1, "≈ Primär-Gelb hell", "A1"), "Tiger-Ae_01_Primaer-Gelb-hell_A1");
    // Path separators and the colon become hyphens, so a project name cannot introduce a folder. A
    // suffix that already starts with a hyphen is attached directly: "Rot" and "-2" give "Rot-2",
    // not "Rot_-2".
    EXPECT_EQ(filmStem("a/b\\c:d", 12, "Rot", "-2"), "a-b-c-d_12_Rot-2");
    // An empty project name and a colour name with no usable character fall back to "Stencil" and
    // "Film", so the stem keeps its three parts; the empty suffix adds no trailing underscore.
    EXPECT_EQ(filmStem("", 3, "***", ""), "Stencil_03_Film");
    // Eighty characters go in and forty come out: a single name part is cut to that length.
    EXPECT_EQ(StencilExporter::fileSafe(std::string(80, 'x'), "f").size(), 40u);
}

TEST_F(StencilExporterTests, FilmListFollowsSplitModePartFilmsAndAdhesiveMode) {
    const std::vector<StencilLayer> layers = {makeLayer(StencilColor(0, 215, 255), 0, false),
                                              makeLayer(StencilColor(45, 25, 210), 3, true)};
    StencilExporter::FilmListOptions o;
    auto films = StencilExporter::filmList("T", layers, o, palette);
    // With the options left at their defaults the second layer still yields a single film,
    // although it carries a part B. The size is asserted, not just expected, because the lines
    // after it index the list.
    ASSERT_EQ(films.size(), 2u);
    EXPECT_EQ(films[0].suffix, "");
    EXPECT_EQ(films[1].number, 2);
    o.splitMode = true;
    films = StencilExporter::filmList("T", layers, o, palette);
    // Split mode divides only the layer that has a part B: the first layer stays one film, the
    // second becomes A and B, so 1 + 2 = 3.
    ASSERT_EQ(films.size(), 3u);
    EXPECT_EQ(films[1].suffix, "A");
    EXPECT_EQ(films[2].suffix, "B");
    // The number counts layers, not films: this is the third film, yet its stem says 02, the same
    // as its sibling A. The colour is taken from the film itself, so the expectation does not
    // depend on the palette's wording.
    EXPECT_EQ(films[2].fileStem, "T_02_" + StencilExporter::fileSafe(films[2].colorName, "") + "_B");
    o.splitMode = false;
    o.subFoilCount = 2;  // the disc and the rectangle are two openings: two part-films each
    films = StencilExporter::filmList("T", layers, o, palette);
    ASSERT_EQ(films.size(), 4u);
    EXPECT_EQ(films[0].suffix, "-1");
    EXPECT_EQ(films[1].suffix, "-2");
    // Adhesive mode replaces the colour films. With no adhesive paths set there is nothing to cut,
    // and the list is empty instead of falling back to the layers.
    o.isAdhesive = true;
    EXPECT_TRUE(StencilExporter::filmList("T", layers, o, palette).empty());
    // With paths given, exactly one film results, although two layers are passed and subFoilCount
    // is still 2. Its stem carries neither number nor colour.
    o.adhesivePaths = layers[0].pathsA;
    films = StencilExporter::filmList("T", layers, o, palette);
    ASSERT_EQ(films.size(), 1u);
    EXPECT_EQ(films[0].fileStem, "T_Klebefolie");
}

TEST_F(StencilExporterTests, BundleHoldsEveryFilmJobSheetSilhouetteControlAndZip) {
    TempDir dir;
    auto p = parameters(dir.path());
    p.createZip = true;
    p.includeSilhouette = true;
    p.exportSubstrateControl = true;
    // The mask is stored row by row, so pixel (x, y) is at y * 200 + x. The filled rectangle
    // covers x 15 to 189 and y 20 to 129, that is 175 x 110 px.
    MaskBytes subject(200 * 150, 0);
    for (int y = 20; y < 130; ++y)
        for (int x = 15; x < 190; ++x) subject[y * 200 + x] = 255;
    p.subjectMask = subject;
    const auto files = StencilExporter::exportBundle(p, palette);

    const fs::path bundle = dir.path() / "Tiger-Ae_Bundle";
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Tiger-Ae_Bundle"}));  // no staging folder left
    std::set<std::string> names;
    for (const fs::path& f : files) {
        // The returned paths must name the final folder. A path that still pointed into the
        // staging folder would no longer exist once the export has returned.
        EXPECT_EQ(f.parent_path(), bundle);
        EXPECT_TRUE(fs::exists(f)) << f;
        names.insert(f.filename().string());
    }
    // Compared in both directions: a file reported but not on disk fails, and so does a file on
    // disk that the export did not report.
    EXPECT_EQ(names, entries(bundle));
    // The colour part of the expected names is built from the same palette and the same fileSafe
    // as the export uses, so rewording a colour description does not break this test.
    const std::string yellow = StencilExporter::fileSafe(palette.getColorDescription(0, 215, 255), "");
    const std::string red = StencilExporter::fileSafe(palette.getColorDescription(45, 25, 210), "");
    // The last element is wrapped in std::string because a braced list in a range-for needs one
    // common element type; the others are already strings through concatenation.
    for (const std::string& stem : {"Tiger-Ae_01_" + yellow, "Tiger-Ae_02_" + red + "_A", "Tiger-Ae_02_" + red + "_B",
                                    std::string("Tiger-Ae_Silhouette")}) {
        EXPECT_TRUE(names.count(stem + ".svg")) << stem;
        EXPECT_TRUE(names.count(stem + ".dxf")) << stem;
    }
    EXPECT_TRUE(names.count("Tiger-Ae_Jobsheet.pdf"));
    EXPECT_TRUE(names.count("Tiger-Ae_Kontrolle.png"));
    // Asserted because the archive is opened next; without it the listing below would have nothing
    // to read.
    ASSERT_TRUE(names.count("Tiger-Ae_Bundle.zip"));

    // The ZIP lists every other file of the bundle.
    const auto listed = ZipArchive::list(bundle / "Tiger-Ae_Bundle.zip");
    ASSERT_TRUE(listed);
    // The archive cannot contain itself, so its own name is taken out of the set before comparing.
    // Comparing sets leaves the order of entries in the archive open.
    std::set<std::string> expected = names;
    expected.erase("Tiger-Ae_Bundle.zip");
    EXPECT_EQ(std::set<std::string>(listed->begin(), listed->end()), expected);

    // The job sheet names every film.
    const std::string pdf = readText(bundle / "Tiger-Ae_Jobsheet.pdf");
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    EXPECT_TRUE(pdfContainsText(pdf, palette.getColorDescription(0, 215, 255)));
    EXPECT_TRUE(pdfContainsText(pdf, palette.getColorDescription(45, 25, 210)));

    // Film 2 A, read back from its SVG and rasterised, is the layer's mask A; its DXF has one closed
    // polyline per contour.
    const std::string svg = readText(bundle / ("Tiger-Ae_02_" + red + "_A.svg"));
    // The viewBox has the same figures as the size in millimetres, so one user unit is one
    // millimetre. The path data below can therefore be read as millimetres without any further
    // scale.
    EXPECT_NE(svg.find("width=\"130mm\" height=\"105mm\" viewBox=\"0 0 130 105\""), std::string::npos);
    PathList back;
    // For example the motif's left edge at 15 mm maps to 2 x 15 - 30 = 0 px and its right edge at
    // 115 mm to 200 px. A changed margin or motif size in the fixture needs new numbers here.
    const AffineTransform toPx{2, 0, 0, 2, -30, -30};  // (mm - 15) / 0.5
    for (const std::string& d : svgPathData(svg, "cut")) back.push_back(parseSvgPathData(d).transformed(toPx));
    const MaskBytes& mask = *p.layers[1].maskA;
    size_t open = 0;
    // A mask value of 128 or more counts as open, the same threshold the silhouette test uses on
    // its layers.
    for (uint8_t v : mask) open += v >= 128;
    // Tracing and rasterising again do not reproduce edge pixels exactly, so up to half a percent
    // of the open area may differ. Counting against the open pixels, not the whole picture, keeps
    // the limit tight for a sparse mask.
    EXPECT_LE(differingPixels(rasterise(back, 200, 150), mask), open / 200);
    EXPECT_NE(svg.find("<g id=\"marks\""), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"engrave\""), std::string::npos);
    size_t closedCut = 0, cut = 0;
    for (const auto& pl : dxfPolylines(readText(bundle / ("Tiger-Ae_02_" + red + "_A.dxf")))) {
        // Polylines on other DXF layers are skipped, so marks and engraving do not disturb the
        // contour count.
        if (pl.layer != "CUT") continue;
        ++cut;
        closedCut += pl.closed;
    }
    // The total and the closed ones are checked separately: together they show that there are
    // three contours and that none of them was left open.
    EXPECT_EQ(cut, 3u);
    EXPECT_EQ(closedCut, 3u);
}

// The job sheet states for every film how long its cut is and how long the cutter needs for it at the
// set speed, and the totals: a square and a circle of hand-known length.
TEST_F(StencilExporterTests, JobSheetShowsCutLengthTimeAndTotalsOfEveryFilm) {
    PathBuilder square;
    // Corner points are in work pixels, so a side is 40 px. The millimetre length follows from the
    // motif size of the case, which is what the stretched case depends on.
    square.addPolygon({{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    PathBuilder circle;
    addCircle(circle, {120, 80}, 20, true);
    const auto layerOf = [](StencilColor color, const Path& path) {
        return StencilLayer(Uuid::random(), 0, color, nullptr, nullptr, nullptr, nullptr, {path}, {path}, {}, {},
                            false);
    };
    struct Case {
        const char* name;
        double motifW, motifH;
        std::vector<std::string> expected;  // per film length and time, then the totals
    };
    // 200 x 150 px as 1000 x 750 mm: 5 mm per pixel. At 20 mm/s the 40 px square (800 mm) takes 40 s,
    // the circle of radius 20 px (628.3 mm) 31.4 s.
    // Stretched to 1000 x 375 mm the square is cut as a 200 x 100 mm rectangle: 600 mm, 30 s.
    const Case cases[] = {
        {"uniform scale", 1000, 750, {"0.80 m", "0:40 min", "0.63 m", "0:31 min", "1.43 m · 1:11 min"}},
        {"stretched", 1000, 375, {"0.60 m", "0:30 min", "0.60 m · 0:30 min"}},
    };
    // The two cases differ in motif height and in the number of films; the trace names the case
    // because the same expectations run for both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto p = parameters(dir.path());
        p.splitMode = false;
        p.exportDXF = false;
        p.motifWidthMM = c.motifW;
        p.motifHeightMM = c.motifH;
        p.cuttingSpeedMMPerSec = 20;
        p.layers = {layerOf(StencilColor(0, 215, 255), square.build())};
        // Only the uniform case gets the circle. The exact comparison is fine here because the
        // height is copied unchanged from the literal in the table.
        if (c.motifH == 750) p.layers.push_back(layerOf(StencilColor(45, 25, 210), circle.build()));
        const auto files = StencilExporter::exportBundle(p, palette);
        // With neither a ZIP nor a control picture asked for, the job sheet is the last file
        // returned. The check guards that assumption before its text is read.
        ASSERT_EQ(files.back().extension(), ".pdf");
        const std::string text = pdfDrawnText(readText(files.back()));
        ASSERT_FALSE(text.empty());
        // The newline ends the match at the end of the drawn line. Without it "0.60 m" would also
        // be found at the start of the total "0.60 m · 0:30 min", and a missing film row would go
        // unnoticed. In the uniform case the total is 800 + 628.3 = 1428.3 mm, at 20 mm/s 71.4 s,
        // hence 1.43 m and 1:11 min.
        for (const std::string& figure : c.expected) EXPECT_NE(text.find(figure + "\n"), std::string::npos) << figure;
    }
}

// A project has one cut length: the films' contours as laid out, summed in film order. The sheets, the job
// sheet's total and the figures computed without a palette all give it, also for polygon contours that are
// cut along pixel edges.
TEST_F(StencilExporterTests, OneCutLengthForSheetsJobSheetAndFigures) {
    TempDir dir;
    auto p = parameters(dir.path());
    p.exportDXF = false;
    // The tracing engine must be the same in the bundle parameters and in the film list options
    // below; otherwise the test would compare contours of two different tracings.
    p.tracingEngine = TracingEngine::visionPoly;
    p.cuttingSpeedMMPerSec = 7;
    StencilExporter::FilmListOptions options;
    options.splitMode = p.splitMode;
    options.tracingEngine = p.tracingEngine;
    // These are copied from the bundle parameters so that the films measured here are laid out
    // like those exported. A size changed on one side only would shift the lengths apart.
    StencilExporter::SheetSettings settings;
    settings.imageWidthPx = p.imageWidthPx;
    settings.imageHeightPx = p.imageHeightPx;
    settings.motifWidthMM = p.motifWidthMM;
    settings.motifHeightMM = p.motifHeightMM;
    settings.marginMM = p.marginMM;

    const auto named = StencilExporter::filmList(p.baseName, p.layers, options, palette);
    const auto bare = StencilExporter::filmContours(p.layers, options);
    // The two lists are walked with one index below, so they must have the same length.
    ASSERT_EQ(named.size(), bare.size());
    ASSERT_GE(named.size(), 3u);
    double total = 0;
    for (size_t i = 0; i < named.size(); ++i) {
        // Without a palette the colour name may be left empty, but if one is given it must agree
        // with the palette's.
        EXPECT_TRUE(bare[i].colorName.empty() || bare[i].colorName == named[i].colorName);
        const double length = StencilExporter::cutLengthMM(bare[i], settings);
        // Exact equality is intended: same contours and same settings must run through the same
        // sum. The sheet's own figure on the next line is measured on laid-out contours and gets a
        // relative tolerance of one millionth.
        EXPECT_EQ(length, StencilExporter::cutLengthMM(named[i], settings));
        EXPECT_NEAR(length, StencilExporter::sheetFor(named[i], p.baseName, settings).cutLengthMM(), 1e-6 * length);
        total += length;
    }
    // A total of zero would let the comparisons above pass without having measured anything.
    ASSERT_GT(total, 0);

    const auto files = StencilExporter::exportBundle(p, palette);
    const std::string text = pdfDrawnText(readText(files.back()));
    char figure[64];
    // The total is summed unrounded and formatted only here. Adding up film lengths already
    // rounded to centimetres could give a different last digit than the job sheet.
    std::snprintf(figure, sizeof figure, "%.2f m · ", total / 1000);
    const std::string expected =
        figure + JobSheetPdf::durationText(StencilExporter::cuttingSeconds(total, p.cuttingSpeedMMPerSec));
    // The newlines on both sides demand that the figure is a line of its own and not the tail or
    // head of a longer one.
    EXPECT_NE(text.find("\n" + expected + "\n"), std::string::npos) << expected << "\n" << text;

    EXPECT_EQ(StencilExporter::cuttingSeconds(700, 7), 100);
    // 706.9 / 7 is about 100.99, yet 100 is expected: whole seconds are cut off, not rounded.
    EXPECT_EQ(StencilExporter::cuttingSeconds(706.9, 7), 100);
    EXPECT_EQ(StencilExporter::cuttingSeconds(10, 0.2), 10) << "below 1 mm/s counts as 1 mm/s";
    // A speed that is not a number is treated like the slowest one, 1 mm/s, so 10 mm take 10 s; an
    // unusable length on the next line gives 0 s. Neither value reaches the job sheet as text.
    EXPECT_EQ(StencilExporter::cuttingSeconds(10, NAN), 10);
    EXPECT_EQ(StencilExporter::cuttingSeconds(NAN, 5), 0);
}

// The job sheet lists what the bundle holds: with the outline stencil in the bundle it is a film row of its
// own after the colour films, with its cut length, and the totals count it; without it (not asked for, or no
// outline found: the fixture's layers alone give none) the rows and totals are those of the colour films.
TEST_F(StencilExporterTests, JobSheetListsTheOutlineStencilTheBundleHolds) {
    MaskBytes subject(200 * 150, 0);
    for (int y = 20; y < 130; ++y)
        for (int x = 15; x < 190; ++x) subject[y * 200 + x] = 255;
    struct Case {
        const char* name;
        bool includeSilhouette;
        bool withSubject;
    };
    const Case cases[] = {
        {"outline of the subject", true, true},
        {"no outline found", true, false},
        {"no outline asked for", false, true},
    };
    // Formats like the job sheet does, two decimals in metres, so rows can be compared as strings.
    const auto metres = [](double mm) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f m", mm / 1000);
        return std::string(text);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto p = parameters(dir.path());
        p.exportDXF = false;
        p.cuttingSpeedMMPerSec = 9;
        p.includeSilhouette = c.includeSilhouette;
        // Without a subject the mask stays unset, which is what makes the outline search come back
        // empty in the second case.
        if (c.withSubject) p.subjectMask = subject;
        StencilExporter::FilmListOptions options;
        options.splitMode = p.splitMode;
        StencilExporter::SheetSettings settings;
        settings.imageWidthPx = p.imageWidthPx;
        settings.imageHeightPx = p.imageHeightPx;
        settings.motifWidthMM = p.motifWidthMM;
        settings.motifHeightMM = p.motifHeightMM;
        settings.marginMM = p.marginMM;

        // The rows expected: every colour film, then the outline stencil when the bundle holds one.
        std::vector<double> lengths;
        for (const auto& film : StencilExporter::filmList(p.baseName, p.layers, options, palette))
            lengths.push_back(StencilExporter::cutLengthMM(film, settings));
        // One film for the first layer plus parts A and B of the second; the titles checked
        // further down assume this order.
        ASSERT_EQ(lengths.size(), 3u);
        const auto outline = StencilExporter::silhouetteFilm(p);
        // The outline depends on the subject alone, not on whether it was asked for: in the third
        // case it exists although includeSilhouette is off.
        ASSERT_EQ(outline.has_value(), c.withSubject);
        // Both conditions are needed for a row: the outline was asked for and one was found. This
        // one flag decides the expected rows, the SVG file and the total.
        const bool listed = c.includeSilhouette && outline;
        if (listed) {
            lengths.push_back(StencilExporter::cutLengthMM(*outline, settings));
            // A plausibility floor in millimetres: the subject's rectangle of 175 x 110 px at 0.5
            // mm per pixel has a perimeter of 285 mm, so a stray speck taken for the outline would
            // fail.
            ASSERT_GT(lengths.back(), 100);
        }
        double total = 0;
        for (double length : lengths) total += length;

        const auto files = StencilExporter::exportBundle(p, palette);
        std::set<std::string> names;
        for (const fs::path& f : files) names.insert(f.filename().string());
        // A set holds a name at most once, so the count is 0 or 1 and directly answers whether the
        // file was delivered.
        EXPECT_EQ(names.count("Tiger-Ae_Silhouette.svg"), listed ? 1u : 0u);
        const fs::path sheet = dir.path() / "Tiger-Ae_Bundle" / "Tiger-Ae_Jobsheet.pdf";
        const std::vector<PdfTextRun> runs = pdfTextRuns(readText(sheet));
        const std::string text = pdfDrawnText(readText(sheet));
        ASSERT_FALSE(runs.empty());

        // A film row: its title (12 pt) and its cut length (11 pt, the size of nothing else) on one baseline.
        std::vector<std::string> rowLengths, rowTitles;
        for (const PdfTextRun& figure : runs) {
            // Rows are found by font size, with a small tolerance for the number's text form in
            // the PDF. Giving other text on the job sheet a size of 11 pt would add false rows
            // here.
            if (std::abs(figure.size - 11) > 0.01) continue;
            rowLengths.push_back(figure.text);
            std::string title;
            // A title may be drawn in several runs, so those on the same page and baseline are
            // joined in drawing order. The page must be compared too, since baselines repeat from
            // page to page.
            for (const PdfTextRun& t : runs)
                if (t.page == figure.page && std::abs(t.size - 12) < 0.01 && std::abs(t.y - figure.y) < 0.5)
                    title += t.text;
            // Pushed even when no title was found, which keeps both vectors the same length and
            // lets one index address a row.
            rowTitles.push_back(title);
        }
        // Asserted before indexing: a missing row would otherwise read past the end of rowLengths,
        // and the drawn text is printed to show what the sheet held.
        ASSERT_EQ(rowLengths.size(), lengths.size()) << text;
        for (size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(rowLengths[i], metres(lengths[i])) << i;
        const std::string colourRows[] = {"1 · ", "2 A · ", "2 B · "};
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rowTitles[i].substr(0, colourRows[i].size()), colourRows[i]) << i;
        // The note belongs to one case only: the outline was asked for and none was found. It must
        // be absent when an outline exists and also when nobody asked for one.
        EXPECT_EQ(text.find("kein Motivumriss gefunden") != std::string::npos, c.includeSilhouette && !outline);
        if (listed) {
            EXPECT_EQ(rowTitles.back(), "Umriss-Schablone");
            EXPECT_NE(text.find("\nTiger-Ae_Silhouette\n"), std::string::npos) << "its file" << text;
        } else {
            EXPECT_EQ(text.find("Umriss-Schablone"), std::string::npos) << text;
        }
        const std::string totals =
            metres(total) + " · " + JobSheetPdf::durationText(StencilExporter::cuttingSeconds(total, 9));
        // The total includes the outline exactly when it has a row, so a sheet that lists the
        // outline but forgets it in the sum fails here.
        EXPECT_NE(text.find("\n" + totals + "\n"), std::string::npos) << totals << "\n" << text;
    }
}

// Every cut file of a bundle, the silhouette's included, has its drill holes where the format layout puts
// the registration marks and its label centred in the bottom margin clear of them; the silhouette is the
// outline of the whole motif (here: of the subject found in the picture).
TEST_F(StencilExporterTests, BundleFilesShareTheLayoutAndTheSilhouetteHoldsEveryFilm) {
    TempDir dir;
    auto p = parameters(dir.path());
    p.exportDXF = false;
    p.includeSilhouette = true;
    p.passTypeHole = true;
    p.holeDiameterMM = 5;
    MaskBytes subject(200 * 150, 0);
    for (int y = 20; y < 130; ++y)
        for (int x = 15; x < 190; ++x) subject[y * 200 + x] = 255;
    p.subjectMask = subject;
    const auto files = StencilExporter::exportBundle(p, palette);

    // Motif 100 x 75 mm, margin 15 mm: holes 7.5 mm in from the sheet's corners.
    const FormatLayout layout = FormatLayout::compute(100, 75, 100, 75, 15, 4, true);
    // Four centres are needed before index 3 is read.
    ASSERT_EQ(layout.passmarkCenters.size(), 4u);
    // The layout counts from the motif's corner, the sheet from its own, so the margin is added:
    // 130 - 7.5 = 122.5 across and 105 - 7.5 = 97.5 down.
    EXPECT_DOUBLE_EQ(layout.passmarkCenters[3].x + 15, 122.5);
    EXPECT_DOUBLE_EQ(layout.passmarkCenters[3].y + 15, 97.5);
    // The raw string uses the delimiter "re" because the pattern itself contains a closing bracket
    // followed by a quote, which would end a plain raw string. Static, so the pattern is compiled
    // once.
    static const std::regex circleRe(R"re(<circle cx="([-\d.]+)" cy="([-\d.]+)" r="([-\d.]+)"/>)re");
    static const std::regex textRe(R"re(<text x="([-\d.]+)" y="([-\d.]+)" font-size="([-\d.]+)")re");
    int svgFiles = 0;
    for (const fs::path& f : files) {
        if (f.extension() != ".svg") continue;
        SCOPED_TRACE(f.filename().string());
        ++svgFiles;
        const std::string svg = readText(f);
        std::vector<Point> centres;
        for (std::sregex_iterator it(svg.begin(), svg.end(), circleRe), last; it != last; ++it) {
            centres.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
            // Drill holes are drawn as circles with a radius of half the 5 mm diameter.
            EXPECT_DOUBLE_EQ(std::stod((*it)[3]), 2.5);
        }
        ASSERT_EQ(centres.size(), 4u);
        // Compared index by index, so the file must write the holes in the layout's order, not
        // just at the same places.
        for (size_t i = 0; i < centres.size(); ++i) {
            EXPECT_NEAR(centres[i].x, layout.passmarkCenters[i].x + 15, 1e-4) << i;
            EXPECT_NEAR(centres[i].y, layout.passmarkCenters[i].y + 15, 1e-4) << i;
        }
        std::smatch label;
        ASSERT_TRUE(std::regex_search(svg, label, textRe));
        const double x = std::stod(label[1]), baseline = std::stod(label[2]), height = std::stod(label[3]);
        // At most 0.3 x the margin, smaller where the label would not fit between the holes; its box (capitals
        // above the baseline, descenders a third of the height below) centred between the motif and the edge.
        EXPECT_LE(height, 4.5 + 1e-4);
        EXPECT_GE(height, CutSheet::kMinEngraveHeightMM);
        // The motif ends at 15 + 75 = 90 mm and the sheet at 105 mm. For a height of 4.5 the label
        // box is 6 mm tall, which leaves 4.5 mm above and below and puts the baseline at 99.
        EXPECT_NEAR(baseline - height - 90, 105 - (baseline + height / 3), 1e-3);
        // The centre plus the radius of 2.5 mm is the hole's right edge, 7.5 + 2.5 = 10 mm, and
        // the label may start no earlier.
        EXPECT_GE(x, centres[2].x + 2.5);  // right of the bottom-left hole
    }
    // Guards the loop: without the count, a bundle with fewer SVG files would pass because the
    // checks inside simply ran less often.
    EXPECT_EQ(svgFiles, 4);  // three films and the silhouette

    // The silhouette, rasterised back to work pixels, is the subject's outline: it covers every opening
    // of every film and stays within the subject.
    const fs::path bundle = dir.path() / "Tiger-Ae_Bundle";
    PathList outline;
    const AffineTransform toPx{2, 0, 0, 2, -30, -30};
    for (const std::string& d : svgPathData(readText(bundle / "Tiger-Ae_Silhouette.svg"), "cut"))
        outline.push_back(parseSvgPathData(d).transformed(toPx));
    ASSERT_FALSE(outline.empty());
    const MaskBytes inside = rasterise(outline, 200, 150);
    size_t open = 0, uncovered = 0, covered = 0, beyondSubject = 0;
    for (size_t i = 0; i < inside.size(); ++i) {
        bool film = false;
        for (const StencilLayer& layer : p.layers)
            for (const Mask& m : {layer.maskA, layer.maskB}) film = film || (m && (*m)[i] >= 128);
        open += film;
        uncovered += film && !inside[i];
        covered += inside[i] != 0;
        beyondSubject += inside[i] && !subject[i];
    }
    // Makes sure the films really have openings; with none, the next check would hold without
    // proving anything.
    ASSERT_GT(open, 5000u);
    EXPECT_EQ(uncovered, 0u);
    // The area is 175 x 110 = 19250 pixels and the border 570. The outline may fall short of the
    // subject or reach beyond it by about one pixel all round, while an uncovered film opening is
    // not tolerated at all.
    const size_t subjectArea = 175 * 110, subjectBorder = 2 * (175 + 110);
    EXPECT_GE(covered + subjectBorder, subjectArea);
    EXPECT_LE(beyondSubject, subjectBorder);
}

TEST_F(StencilExporterTests, ASecondBundleNeverReplacesTheFirst) {
    TempDir dir;
    auto p = parameters(dir.path());
    p.exportDXF = false;
    const auto first = StencilExporter::exportBundle(p, palette);
    // The content is kept from before the second export, so an overwrite under the same name would
    // show even if the file still exists.
    const std::string before = readText(first.front());
    // One layer less makes the second bundle differ from the first, so the two cannot be confused.
    p.layers.pop_back();
    const auto second = StencilExporter::exportBundle(p, palette);
    EXPECT_EQ(second.front().parent_path().filename(), "Tiger-Ae_Bundle-2");
    EXPECT_EQ(readText(first.front()), before);
    for (const auto& f : second) EXPECT_NE(f.extension(), ".dxf");
}

TEST_F(StencilExporterTests, FailuresThrowAndLeaveNothingBehind) {
    TempDir dir;
    // A failure half-way (after two files were written) removes everything again.
    auto p = parameters(dir.path());
    int written = 0;
    // The callback runs inside the export after a file is written, so throwing from it acts like a
    // failure in the middle of the work. At the second call one finished file already lies beside
    // the one just written.
    p.onFileWritten = [&](const fs::path&) {
        if (++written == 2) throw StencilExporter::ExportError("disk full");
    };
    EXPECT_THROW(StencilExporter::exportBundle(p, palette), StencilExporter::ExportError);
    EXPECT_TRUE(entries(dir.path()).empty());

    // Nothing to export, unusable sizes, a missing or non-folder target.
    p = parameters(dir.path());
    p.layers.clear();
    EXPECT_THROW(StencilExporter::exportBundle(p, palette), StencilExporter::ExportError);
    p = parameters(dir.path());
    p.imageWidthPx = NAN;
    EXPECT_THROW(StencilExporter::exportBundle(p, palette), StencilExporter::ExportError);
    p = parameters(dir.path() / "missing");
    EXPECT_THROW(StencilExporter::exportBundle(p, palette), StencilExporter::ExportError);
    std::ofstream(dir.path() / "file") << "x";
    p = parameters(dir.path() / "file");
    EXPECT_THROW(StencilExporter::exportBundle(p, palette), StencilExporter::ExportError);
    // The plain file the test created is all that may remain: the refused exports left neither a
    // bundle nor a staging folder, and the missing target was not created.
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"file"}));
}

// A write that fails says why in the system's own words: a folder behind a regular file ("Not a
// directory") and a staging folder removed mid-export ("No such file or directory"), which bind root too.
TEST_F(StencilExporterTests, EveryFailedWriteNamesItsCause) {
    TempDir dir;
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before it is used as an obstacle.
    std::ofstream(dir.path() / "file") << "x";
    const fs::path blocked = dir.path() / "file" / "sub";
    // The expected words are asked of the system, not spelled out, so the test does not depend on
    // how the C library phrases them.
    const std::string notADirectory = std::generic_category().message(ENOTDIR);
    const std::string vanished = std::generic_category().message(ENOENT);
    const auto p = parameters(dir.path());
    StencilExporter::FilmListOptions o;
    o.splitMode = true;
    const auto films = StencilExporter::filmList("Tiger", p.layers, o, palette);
    const StencilExporter::SheetSettings s = [&] {
        StencilExporter::SheetSettings settings;
        settings.imageWidthPx = 200;
        settings.imageHeightPx = 150;
        settings.motifWidthMM = 100;
        settings.motifHeightMM = 75;
        return settings;
    }();

    // Failures may be reported from several threads at once, so the list is filled under a lock.
    // After the series has returned it is read without one.
    std::mutex lock;
    std::vector<std::string> pngFailures;
    StencilExporter::PngSeriesProgress progress;
    progress.filmFailed = [&](const std::string& name, const std::string& error) {
        const std::lock_guard<std::mutex> hold(lock);
        pngFailures.push_back(name + ": " + error);
    };
    // The series does not throw: it returns the number of films written, here none, and reports
    // the failed ones through the callback, one entry per film as checked next.
    EXPECT_EQ(StencilExporter::exportPNGSeries(films, "Tiger", s, blocked, 50, progress), 0);
    ASSERT_EQ(pngFailures.size(), films.size());
    for (const std::string& failure : pngFailures) EXPECT_NE(failure.find(notADirectory), std::string::npos) << failure;

    std::string cutError;
    // Writing cut files gives an empty list on failure and puts the reason into the string passed
    // in; the report below returns false and does the same.
    EXPECT_TRUE(StencilExporter::writeCutFiles(films, "Tiger", s, "SVG", 0, blocked, &cutError).empty());
    EXPECT_NE(cutError.find(notADirectory), std::string::npos) << cutError;

    std::string reportError;
    EXPECT_FALSE(StencilExporter::exportReportPDF(blocked / "r.pdf", films, s, {}, &reportError));
    EXPECT_NE(reportError.find(notADirectory), std::string::npos) << reportError;

    // The bundle's staging folder goes after its first file: the next write fails and says why.
    auto bundle = parameters(dir.path());
    // While the export runs, the files lie in the staging folder, so the parent of the first file
    // is that folder. Removing it makes the next write fail with ENOENT.
    bundle.onFileWritten = [](const fs::path& file) { fs::remove_all(file.parent_path()); };
    // Caught by hand and not with EXPECT_THROW because the message is examined. The ADD_FAILURE
    // line is reached only if nothing was thrown.
    try {
        StencilExporter::exportBundle(bundle, palette);
        ADD_FAILURE() << "the bundle was written";
    } catch (const StencilExporter::ExportError& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // message's beginning without scanning the rest.
        EXPECT_EQ(message.rfind("cannot write ", 0), 0u) << message;
        EXPECT_NE(message.find(vanished), std::string::npos) << message;
    }

    StencilExporter::TileParameters tiles;
    tiles.targetFolder = dir.path();
    tiles.baseName = "Tiger";
    tiles.films = films;
    tiles.settings = s;
    tiles.plan = TilePlan::make(100, 75, 60, 60, 5, 5);
    // The tile export gets the same sabotage, so it too loses its folder after the first file and
    // must name the cause in the same form.
    tiles.onFileWritten = bundle.onFileWritten;
    try {
        StencilExporter::exportTiles(tiles);
        ADD_FAILURE() << "the tiles were written";
    } catch (const StencilExporter::ExportError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("cannot write ", 0), 0u) << message;
        EXPECT_NE(message.find(vanished), std::string::npos) << message;
    }
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"file"})) << "nothing is left behind";
}

TEST_F(StencilExporterTests, ReadOnlyTargetThrowsAndStaysEmpty) {
    // Permissions do not bind root: the export runs in a child process that gives up root first.
    if (ChildTestRun::role() == "without root") {
        if (::geteuid() == 0) {
            // The group must go first: once the user id is changed, the process no longer has the
            // right to change its group. If either call fails the child stops, since the export
            // would otherwise run as root and succeed.
            ASSERT_EQ(::setgid(65534), 0) << "could not give up root";
            ASSERT_EQ(::setuid(65534), 0) << "could not give up root";
            // Given up, root leaves the process undumpable, which the leak checker's look at its threads needs.
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        EXPECT_THROW(StencilExporter::exportBundle(parameters(ChildTestRun::argument()), palette),
                     StencilExporter::ExportError);
        // Without this return the child would go on to start a child of its own.
        return;
    }
    TempDir dir;
    const fs::path target = dir.path() / "ro";
    fs::create_directory(target);
    // Replacing the permissions leaves nobody a write bit. Read and execute stay, so the folder
    // can still be entered and listed and it is the writing that is refused.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    const ChildTestRun run = ChildTestRun::start("without root", target.string(), std::chrono::seconds(120));
    EXPECT_TRUE(run.passed()) << run.describe();
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(entries(target).empty());
}

TEST_F(StencilExporterTests, AdhesiveBundleCutsOneFilmWithWeedingLines) {
    TempDir dir;
    auto p = parameters(dir.path());
    p.isAdhesive = true;
    p.splitMode = false;
    // The adhesive film is cut from paths of its own, here borrowed from the first layer; the
    // layers themselves give no film in this mode.
    p.adhesivePaths = p.layers[0].pathsA;
    p.enableWeedingLines = true;
    p.weedingGridMM = 20;
    p.weedingGapMM = 2;
    const auto files = StencilExporter::exportBundle(p, palette);
    // The count is asserted because the first two files are addressed by position below.
    ASSERT_EQ(files.size(), 3u);  // svg, dxf, job sheet
    EXPECT_EQ(files[0].filename(), "Tiger-Ae_Klebefolie.svg");
    const std::string svg = readText(files[0]);
    // Weeding lines must appear in both formats: as path data in the SVG's "weed" group and under
    // the name WEED in the DXF.
    EXPECT_FALSE(svgPathData(svg, "weed").empty());
    EXPECT_NE(readText(files[1]).find("WEED"), std::string::npos);
}

TEST_F(StencilExporterTests, AnInstalledKerfCompensationShapesTheCutSheet) {
    StencilExporter::ExportFilm film;
    film.number = 1;
    film.colorName = "Rot";
    film.paths = makeSyntheticFilm().paths;
    StencilExporter::SheetSettings s;
    s.imageWidthPx = 200;
    s.imageHeightPx = 150;
    s.motifWidthMM = 100;
    s.motifHeightMM = 75;
    // The sheet without a compensator is measured first: three contours. Only against this does
    // the single contour further down show that the hook had an effect.
    EXPECT_EQ(StencilExporter::sheetFor(film, "T", s).cut.size(), 3u);
    double seenMMPerPixel = 0;
    // The hooks are shared state outside this test and the lambda captures a local by reference.
    // It therefore has to be removed before the test ends, or later exports would call it with a
    // dangling reference.
    StencilExporter::kerfHooks().setCompensator([&](const PathList& paths, double mmPerPixel) {
        seenMMPerPixel = mmPerPixel;
        // Returning just the first path is no realistic compensation but an unmistakable one: the
        // sheet must then hold one contour instead of three.
        return KerfHooks::Outcome{PathList(paths.begin(), paths.begin() + 1), 2, 0};
    });
    const CutSheet compensated = StencilExporter::sheetFor(film, "T", s);
    // Cleared right after the one call that needs it and before the expectations, so the
    // compensator does not reach the sheets of other tests.
    StencilExporter::kerfHooks().setCompensator({});
    EXPECT_EQ(compensated.cut.size(), 1u);
    // 100 mm over 200 px: the compensator is told the real scale and can convert a width in
    // millimetres to pixels.
    EXPECT_DOUBLE_EQ(seenMMPerPixel, 0.5);
}

TEST_F(StencilExporterTests, AbsurdSettingsGiveBoundedFiniteSheets) {
    StencilExporter::ExportFilm film;
    film.paths = makeSyntheticFilm().paths;
    struct Case {
        double imageW, motifW, margin, markSize, hole;
    };
    // The columns are image width, motif width, margin, mark size and hole diameter. The rows mix
    // values that are not a number, infinite, negative, zero and far too large, so that limits on
    // one setting are also tried while others are off.
    const Case cases[] = {{200, 100, NAN, 1e300, -5}, {200, 1e12, 1e9, 8, 5}, {INFINITY, 100, 20, 8, 5},
                          {-200, 100, -20, -8, NAN}, {200, 0, 20, 8, 5}};
    for (const Case& c : cases) {
        StencilExporter::SheetSettings s;
        s.imageWidthPx = c.imageW;
        s.imageHeightPx = 150;
        s.motifWidthMM = c.motifW;
        s.motifHeightMM = 75;
        s.marginMM = c.margin;
        s.passmarkSizeMM = c.markSize;
        s.holeDiameterMM = c.hole;
        // Switches to drill holes only in the row whose diameter is not a number, so that this
        // value actually gets drawn; the other rows use the printed marks.
        s.passTypeHole = std::isnan(c.hole);
        const CutSheet sheet = StencilExporter::sheetFor(film, "T", s);
        EXPECT_TRUE(std::isfinite(sheet.widthMM) && std::isfinite(sheet.heightMM));
        // A motif of 1e12 mm and a margin of 1e9 mm must be limited, not just stay finite.
        EXPECT_LE(sheet.widthMM, 1e6);
        const std::string svg = SvgWriter::document(sheet, 0.5);
        const std::string dxf = DxfWriter::document(sheet);
        for (const std::string* text : {&svg, &dxf}) {
            // An unusable number printed into the text would appear as "nan" or "inf". The search
            // covers the whole document, so the label used here must not contain these letters
            // either.
            EXPECT_EQ(text->find("nan"), std::string::npos);
            EXPECT_EQ(text->find("inf"), std::string::npos);
        }
    }
}

TEST_F(StencilExporterTests, PngSeriesCutFilesAndReport) {
    TempDir dir;
    const auto p = parameters(dir.path());
    StencilExporter::FilmListOptions o;
    o.splitMode = true;
    const auto films = StencilExporter::filmList("Tiger", p.layers, o, palette);
    StencilExporter::SheetSettings s;
    s.imageWidthPx = 200;
    s.imageHeightPx = 150;
    s.motifWidthMM = 100;
    s.motifHeightMM = 75;
    s.marginMM = 15;
    EXPECT_EQ(StencilExporter::exportPNGSeries(films, "Tiger", s, dir.path(), 100), 3);
    const ImageRef png = ImageFile::load((dir.path() / (films[0].fileStem + ".png")).string());
    ASSERT_TRUE(png);
    // The picture covers the whole sheet, not just the motif: 130 mm at 100 dots per inch is
    // 511.8, rounded to 512 pixels.
    EXPECT_EQ(png->width(), static_cast<int>(std::lround(130 * 100 / 25.4)));
    // A missing folder is not created; the series reports zero written films instead of throwing.
    EXPECT_EQ(StencilExporter::exportPNGSeries(films, "Tiger", s, dir.path() / "missing", 100), 0);

    // Progress: one report per written film; a cancel before the first film writes nothing, a cancel after
    // the first report stops before the films not yet begun (those in flight finish, complete).
    std::atomic<int> reports{0};
    StencilExporter::PngSeriesProgress counting;
    counting.filmWritten = [&] { ++reports; };
    // Runs into the same folder as before: existing pictures do not stop the series, and all three
    // films count as written again.
    EXPECT_EQ(StencilExporter::exportPNGSeries(films, "Tiger", s, dir.path(), 100, counting), 3);
    EXPECT_EQ(reports.load(), 3);
    TempDir cancelledDir;
    StencilExporter::PngSeriesProgress stopAtOnce;
    stopAtOnce.cancelled = [] { return true; };
    EXPECT_EQ(StencilExporter::exportPNGSeries(films, "Tiger", s, cancelledDir.path(), 100, stopAtOnce), 0);
    EXPECT_TRUE(std::filesystem::is_empty(cancelledDir.path()));
    std::atomic<bool> stop{false};
    StencilExporter::PngSeriesProgress stopAfterOne;
    stopAfterOne.filmWritten = [&] { stop = true; };
    stopAfterOne.cancelled = [&] { return stop.load(); };
    const int some = StencilExporter::exportPNGSeries(films, "Tiger", s, cancelledDir.path(), 100, stopAfterOne);
    // Only the lower bound is fixed. How many films were already in flight when the first report
    // came depends on scheduling, so an exact count would make the test unreliable.
    EXPECT_GE(some, 1);
    for (const auto& entry : std::filesystem::directory_iterator(cancelledDir.path())) {
        EXPECT_EQ(entry.path().extension(), ".png") << "no temporary file is left behind";
        // Loading the picture shows that it is complete: a film interrupted by the cancel must not
        // leave a truncated file behind.
        EXPECT_TRUE(ImageFile::load(entry.path().string())) << entry.path();
    }

    // The format name is accepted in either case: "dxf" here and "SVG" below, both giving a
    // lower-case extension. One film in, one file out.
    const auto dxf = StencilExporter::writeCutFiles({films[1]}, "Tiger", s, "dxf", 0.5, dir.path());
    ASSERT_EQ(dxf.size(), 1u);
    EXPECT_EQ(dxf[0].extension(), ".dxf");
    const auto svg = StencilExporter::writeCutFiles({films[1]}, "Tiger", s, "SVG", 0.5, dir.path());
    ASSERT_EQ(svg.size(), 1u);
    EXPECT_EQ(svg[0].extension(), ".svg");

    StencilExporter::ReportParameters r;
    r.projectName = "Tiger";
    r.costLines = {"Farbe: 12 ml"};
    // Mixtures are keyed by the colour's hex text, so the report can match them to a film without
    // using its name.
    r.colorMixes[films[0].color.hex()] = "2 Teile Gelb, 1 Teil Weiss";
    const fs::path report = dir.path() / "Tiger_Bericht.pdf";
    ASSERT_TRUE(StencilExporter::exportReportPDF(report, films, s, r));
    const std::string pdf = readText(report);
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    for (const auto& f : films) EXPECT_TRUE(pdfContainsText(pdf, f.colorName));
    EXPECT_EQ(pdf.find("/Count 2"), std::string::npos);  // one page only
    // Like the other direct exports, the report answers a missing folder with its return value and
    // not with an exception; the error string may be left out.
    EXPECT_FALSE(StencilExporter::exportReportPDF(dir.path() / "missing" / "r.pdf", films, s, r));
}

}  // namespace
}  // namespace stencil
