// ZIP packing and the Cairo PDF documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ExportTestSupport.h"
#include "PdfTextReader.h"
#include "StencilCore/export/CutContour.h"
#include "StencilCore/export/JobSheetPdf.h"
#include "StencilCore/export/ZipArchive.h"

namespace stencil {
namespace {

using namespace exporttest;

// The temporary stream closes at the end of the statement, so the file is complete before the
// caller reads it. Binary mode keeps the bytes exactly as given.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(ZipArchiveTests, ListsEveryPackedFileInOrder) {
    TempDir dir;
    writeFile(dir.path() / "a.svg", "<svg/>");
    writeFile(dir.path() / "b.dxf", std::string(5000, 'x'));
    const auto zip = dir.path() / "bundle.zip";
    // The second entry gets a name with a folder that its source path lacks, which shows that the
    // archive uses the given names and not the paths on disk.
    ASSERT_TRUE(ZipArchive::write(zip, {{dir.path() / "a.svg", "a.svg"}, {dir.path() / "b.dxf", "sub/b.dxf"}}));
    const auto names = ZipArchive::list(zip);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"a.svg", "sub/b.dxf"}));
}

TEST(ZipArchiveTests, FailuresLeaveNoArchiveAndNeverReplaceOne) {
    TempDir dir;
    const auto zip = dir.path() / "bundle.zip";
    std::string error;
    // The input does not exist, so writing must fail with a message and leave nothing at the
    // target path.
    EXPECT_FALSE(ZipArchive::write(zip, {{dir.path() / "missing.svg", "missing.svg"}}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(zip));
    // The existing target holds plain text, so even a partial overwrite would show in the
    // comparison below. The input is valid this time, which leaves the existing target as the only
    // cause of failure.
    writeFile(zip, "keep");
    writeFile(dir.path() / "a.svg", "<svg/>");
    EXPECT_FALSE(ZipArchive::write(zip, {{dir.path() / "a.svg", "a.svg"}}));
    EXPECT_EQ(readText(zip), "keep");
    // A file that is no ZIP must give no list at all, not an empty one.
    EXPECT_FALSE(ZipArchive::list(dir.path() / "a.svg"));
    EXPECT_FALSE(ZipArchive::write(dir.path() / "no-such-folder" / "x.zip", {{dir.path() / "a.svg", "a.svg"}}));
    // An archive without entries is refused, and no file may be created for it.
    EXPECT_FALSE(ZipArchive::write(dir.path() / "empty.zip", {}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.zip"));
}

// Makes films that differ by index, with length and time growing in proportion to the film number
// so that tests can work out row values and sums by hand. The suffix alternates between A and B.
JobSheet sampleJobSheet(int filmCount) {
    JobSheet s;
    s.projectName = "Tiger";
    s.dateText = "2026-12-16";
    s.motifWidthMM = 200;
    s.motifHeightMM = 150;
    s.sheetWidthMM = 240;
    s.sheetHeightMM = 190;
    s.materialProfile = "Mylar-Folie 0.125 mm (Laser)";
    s.paintingGround = "Leinwand";
    s.marksText = "Kreuze 8 mm";
    s.costLines = {"Folie: 4 × 0.05 m²"};
    s.notes = {"Hell vor dunkel sprühen."};
    for (int i = 0; i < filmCount; ++i) {
        JobSheetFilm f;
        f.number = i + 1;
        f.suffix = i % 2 ? "B" : "A";
        // Red wraps modulo 256 from the eighth film on (280 becomes 24), which is harmless because
        // the colours only need to vary.
        f.color = StencilColor(uint8_t(40 * i), 100, uint8_t(255 - 10 * i));
        // The umlaut makes the first name non-ASCII, so it tests the UTF-16 search. The added word
        // also keeps it from being a prefix of "Farbe Nr10" and later names.
        f.colorName = "Farbe Nr" + std::to_string(i + 1) + (i == 0 ? " Grün" : "");
        f.cutLengthMM = 1234.5 * (i + 1);
        f.estimatedSeconds = 30.0 * (i + 1);
        f.sheet.widthMM = 240;
        f.sheet.heightMM = 190;
        f.sheet.color = f.color;
        // One corner moves by a millimetre per film, so no two films have the same contour.
        f.sheet.setCut({CutGeometry::polygon({{30, 30}, {100.0 + i, 30}, {100, 120}})});
        s.films.push_back(f);
    }
    return s;
}

TEST(JobSheetPdfTests, JobSheetIsAPdfNamingEveryFilm) {
    TempDir dir;
    for (int count : {3, 14}) {  // 14 films run onto a second page
        const JobSheet s = sampleJobSheet(count);
        const auto file = dir.path() / ("job" + std::to_string(count) + ".pdf");
        std::string error;
        ASSERT_TRUE(JobSheetPdf::writeJobSheet(s, file, &error)) << error;
        const std::string pdf = readText(file);
        EXPECT_EQ(pdf.substr(0, 4), "%PDF");
        for (const JobSheetFilm& f : s.films) EXPECT_TRUE(pdfContainsText(pdf, f.colorName)) << f.colorName;
        // No file with the ".part" suffix may remain beside the finished document.
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
    }
}

TEST(JobSheetPdfTests, JobSheetShowsEveryFilmsLengthAndTimeAndTheirSums) {
    TempDir dir;
    struct Case {
        int films;
        std::vector<std::string> shown;  // lines the reader sees on the pages
    };
    // Film i cuts 1234.5 x i mm in 30 x i s.
    const Case cases[] = {
        {3, {"1.23 m", "0:30 min", "2.47 m", "1:00 min", "3.70 m", "1:30 min", "7.41 m · 3:00 min"}},
        // The last film's row stands on the second page; the sum runs past an hour.
        {14, {"1.23 m", "17.28 m", "7:00 min", "129.62 m · 52:30 min"}},
    };
    // Sums by hand: 1 + 2 + 3 = 6 gives 7407 mm and 180 s; 1 to 14 add up to 105, giving 129622.5
    // mm and 3150 s. The total must come from unrounded lengths, because the rounded rows 1.23,
    // 2.47 and 3.70 would add up to 7.40 and not 7.41.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.films);
        // Both cases write to the same path, so the second one also needs an existing PDF to be
        // replaced.
        const auto file = dir.path() / "figures.pdf";
        ASSERT_TRUE(JobSheetPdf::writeJobSheet(sampleJobSheet(c.films), file));
        const std::string text = pdfDrawnText(readText(file));
        // The line breaks on both sides demand a whole line, so "1.23 m" cannot be found inside a
        // longer figure.
        for (const std::string& line : c.shown) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

TEST(JobSheetPdfTests, CaptionsAreGermanByDefaultAndTranslatable) {
    // The title is also the document's title (searchable); the other captions are drawn the same way.
    TempDir dir;
    JobSheet s = sampleJobSheet(2);
    const auto german = dir.path() / "de.pdf";
    ASSERT_TRUE(JobSheetPdf::writeJobSheet(s, german));
    std::string pdf = readText(german);
    EXPECT_TRUE(pdfContainsText(pdf, "Auftragsblatt"));
    EXPECT_FALSE(pdfContainsText(pdf, "Job Sheet"));
    // These defaults are compared directly, because no German report is written in this test.
    const JobSheetLabels defaults;
    EXPECT_EQ(defaults.report, "Projekt-Bericht");
    EXPECT_EQ(defaults.date, "Datum");

    // Only the two titles change; the other captions keep their defaults. The same sheet then
    // serves both English documents, so each title is checked in the document that uses it.
    s.labels.jobSheet = "Job Sheet";
    s.labels.report = "Project Report";
    const auto english = dir.path() / "en.pdf";
    ASSERT_TRUE(JobSheetPdf::writeJobSheet(s, english));
    pdf = readText(english);
    EXPECT_TRUE(pdfContainsText(pdf, "Job Sheet"));
    EXPECT_FALSE(pdfContainsText(pdf, "Auftragsblatt"));
    const auto report = dir.path() / "report-en.pdf";
    ASSERT_TRUE(JobSheetPdf::writeReport(s, report));
    pdf = readText(report);
    EXPECT_TRUE(pdfContainsText(pdf, "Project Report"));
    EXPECT_FALSE(pdfContainsText(pdf, "Projekt-Bericht"));
}

TEST(JobSheetPdfTests, ReportIsOnePageAndSurvivesBadText) {
    TempDir dir;
    JobSheet s = sampleJobSheet(4);
    // The bytes FF and FE never occur in valid UTF-8, so the writer has to cope with them and
    // still produce a document.
    s.projectName = std::string("Bad \xff\xfe name");
    s.notes.push_back(std::string(500, 'n'));
    s.films[1].colorName = "Sehr langer Farbname " + std::string(200, 'x') + " Ende";
    s.films[2].note = "Mischung " + std::string(300, 'm');
    const auto file = dir.path() / "report.pdf";
    std::string error;
    ASSERT_TRUE(JobSheetPdf::writeReport(s, file, &error)) << error;
    const std::string pdf = readText(file);
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);  // one page
    for (size_t i = 0; i < s.films.size(); ++i) {
        // Film 1 has the name of 226 characters, which is not required to appear in one piece
        // here. The other names must survive beside it.
        if (i != 1) {
            EXPECT_TRUE(pdfContainsText(pdf, s.films[i].colorName));
        }
    }
}

// Starts from the default labels, so a caption that is not assigned here keeps its default text.
JobSheetLabels englishLabels() {
    JobSheetLabels l;
    l.jobSheet = "Job sheet";
    l.report = "Project report";
    l.date = "Date";
    l.motif = "Motif";
    l.sheet = "Film";
    l.material = "Material profile";
    l.ground = "Painting ground";
    l.marks = "Registration marks";
    l.marksCrosses = "Crosses";
    l.marksHoles = "Holes";
    l.films = "Films in spraying order";
    l.total = "Total";
    l.costs = "Costs";
    l.notes = "Notes";
    return l;
}

// A job with the longest captions of a language, long names and whole sentences as notes.
JobSheet wordyJobSheet(const JobSheetLabels& labels) {
    // Needs at least four films, since indices 1 to 3 are changed below.
    JobSheet s = sampleJobSheet(5);
    s.labels = labels;
    s.projectName = "Wandbild Tigerkopf mit Dschungelhintergrund und Schriftzug – zweite Fassung";
    s.materialProfile = "Klebefolie / Maskierfilm (Plotter) – eigene Einstellung für die große Werkstatt";
    s.paintingGround = "Leinwand auf Keilrahmen, grundiert";
    // Built from the label, so this value changes with the language like the captions do.
    s.marksText = labels.marksHoles + " Ø 5.0 mm";
    s.films[1].colorName = "Ultramarinblau dunkel (eigene Mischung für den Hintergrund)";
    s.films[2].note = "2 Teile Karminrot + 1 Teil Titanweiß + ein Tropfen Schwarz";
    s.films[3].colorName = "≈ Olivgrün";
    s.costLines = {"Film: 4.20 €", "Cutting (16.40 m): 3.30 €", "Paint (12.5 ml): 1.10 €"};
    // Three notes: the first two literals join into one. They are long enough to need wrapping and
    // contain characters outside ASCII.
    s.notes = {"Film 2: 3 island(s) have fewer bridges than their size needs – unstable. Add a bridge by hand or "
               "increase the bridge spacing.",
               "Folie 4: 12 winzige Folieninsel(n) unter 0.8 mm² – sie fallen beim Entgittern ab.",
               "Sprühreihenfolge: 240 mm² mit heller Farbe über dunkler."};
    return s;
}

// Read through the PDF's drawn text: no text overlaps another or leaves the margins, nothing is cut
// off, and every note reads whole.
TEST(JobSheetPdfTests, LongCaptionsNamesAndNotesAreLaidOutWhole) {
    TempDir dir;
    // Two languages times two documents make four PDFs, each written over the one before; the
    // trace below tells which one failed.
    for (const JobSheetLabels& labels : {JobSheetLabels{}, englishLabels()}) {
        const JobSheet s = wordyJobSheet(labels);
        for (const bool report : {false, true}) {
            SCOPED_TRACE(labels.marks + (report ? " report" : " job sheet"));
            const auto file = dir.path() / "wordy.pdf";
            ASSERT_TRUE(report ? JobSheetPdf::writeReport(s, file) : JobSheetPdf::writeJobSheet(s, file));
            const std::vector<PdfTextRun> runs = pdfTextRuns(readText(file));
            // Without enough runs the layout check would have nothing to complain about and would
            // pass for an empty page.
            ASSERT_GT(runs.size(), 20u);
            // The limits are the left and right margins in points: 40 from each edge of an A4 page
            // 595.28 wide, so text has to stay between 40 and 555.28.
            for (const std::string& fault : pdfLayoutFaults(runs, 40, 595.28 - 40)) ADD_FAILURE() << fault;
            // A long sentence can be spread over several runs, so whole notes and names are looked
            // up in the joined text.
            const std::string text = pdfJoinedText(runs);
            for (const std::string& note : s.notes) EXPECT_NE(text.find(note), std::string::npos) << note;
            for (const std::string& name : {s.materialProfile, s.films[1].colorName, s.films[2].note})
                EXPECT_NE(text.find(name), std::string::npos) << name;
            EXPECT_NE(text.find(labels.marks + ":"), std::string::npos);
            // Cost lines are demanded only of the report; for the job sheet this test says nothing
            // about them.
            if (report) {
                for (const std::string& cost : s.costLines) EXPECT_NE(text.find(cost), std::string::npos) << cost;
            }
        }
    }
}

// The reader's positions and widths are the ones drawn: a run of known glyphs at a known place.
TEST(PdfTextReaderTests, RunsCarryTheirPlaceAndWidth) {
    TempDir dir;
    JobSheet s = sampleJobSheet(1);
    s.projectName = "Tiger";
    const auto file = dir.path() / "one.pdf";
    ASSERT_TRUE(JobSheetPdf::writeJobSheet(s, file));
    // Runs are taken in the order the reader returns them, and the checks below rely on the title
    // coming first.
    const std::vector<PdfTextRun> runs = pdfTextRuns(readText(file));
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].text, "Auftragsblatt – Tiger");
    EXPECT_NEAR(runs[0].x, 40, 0.01);
    EXPECT_NEAR(runs[0].y, 60, 0.01);
    EXPECT_NEAR(runs[0].size, 18, 0.01);
    // A title of 21 characters at 18 pt is some 200 pt wide, never 0 and never the page.
    EXPECT_GT(runs[0].width, 150);
    EXPECT_LT(runs[0].width, 260);
    // The value of a caption starts after the caption.
    const auto caption = std::find_if(runs.begin(), runs.end(), [](const PdfTextRun& r) { return r.text == "Motiv:"; });
    // Both iterators are checked before use, because the value is read from the run right after
    // the caption.
    ASSERT_NE(caption, runs.end());
    ASSERT_NE(caption + 1, runs.end());
    // Comes from the sample's 200 by 150 motif, printed with one decimal. The value must share the
    // caption's baseline and start to the right of its end.
    EXPECT_EQ(caption[1].text, "200.0 × 150.0 mm");
    EXPECT_NEAR(caption[1].y, caption->y, 0.01);
    EXPECT_GT(caption[1].x, caption->right());
}

TEST(JobSheetPdfTests, UnwritableTargetFailsCleanly) {
    std::string error;
    // The parent folder does not exist, so the file cannot be created; the writer must report this
    // through its result and the message.
    EXPECT_FALSE(JobSheetPdf::writeJobSheet(sampleJobSheet(1), "/nonexistent-folder/x.pdf", &error));
    EXPECT_FALSE(error.empty());
}

// Below an hour the text is minutes and seconds, from an hour on hours and minutes. Fractions are
// cut, so 125.4 s gives 2:05, and 3725 s is 1 h 2 min 5 s with the seconds dropped. Negative input
// and NaN both read as zero; NaN needs care because it compares false with every number, so a
// plain test for less than zero would miss it.
TEST(JobSheetPdfTests, DurationText) {
    EXPECT_EQ(JobSheetPdf::durationText(0), "0:00 min");
    EXPECT_EQ(JobSheetPdf::durationText(125.4), "2:05 min");
    EXPECT_EQ(JobSheetPdf::durationText(3725), "1:02 h");
    EXPECT_EQ(JobSheetPdf::durationText(-5), "0:00 min");
    EXPECT_EQ(JobSheetPdf::durationText(NAN), "0:00 min");
}

}  // namespace
}  // namespace stencil
