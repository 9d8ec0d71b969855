// Engraved labels on small sheets, read back from the written SVG and DXF files: every text lies inside its
// film, clear of the registration marks, the motif's cuts and the weeding lines; where no room is left it is
// left out and the export says so.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "ExportTestSupport.h"
#include "PdfTextReader.h"
#include "StencilCore/export/DxfWriter.h"
#include "StencilCore/export/TileExporter.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/AnalysisRecords.h"
#include "StencilCore/model/PaletteManager.h"

namespace stencil {
namespace {

using namespace exporttest;
namespace fs = std::filesystem;

// The least room a text keeps to the sheet's edge and to what is cut around it.
constexpr double kEngraveRoomMM = 0.5;
// Renderers set SVG texts in a sans-serif face; no glyph of DejaVu Sans or Arial/Helvetica reaches
// higher or lower than this, in font sizes.
constexpr double kSansAscent = 0.93, kSansDescent = 0.24;
// The DXF's STANDARD style draws with the stroke font "txt": capitals the text height, descenders a third
// of it below, and every character advancing by the text height.
constexpr double kTxtAscent = 1.0, kTxtDescent = 1.0 / 3.0, kTxtAdvance = 1.0;

// Advance widths of DejaVu Sans (thousandths of an em) of the characters the labels below use: the natural
// width a renderer gives the text when it ignores `textLength`.
double dejaVuSansWidthEm(const std::string& utf8) {
    static const std::map<char32_t, int> widths = {
        {U'A', 684}, {U'B', 686}, {U'C', 698}, {U'D', 770}, {U'E', 632}, {U'F', 575}, {U'G', 775}, {U'H', 752},
        {U'I', 295}, {U'J', 295}, {U'K', 656}, {U'L', 557}, {U'M', 863}, {U'N', 748}, {U'O', 787}, {U'P', 603},
        {U'Q', 787}, {U'R', 695}, {U'S', 635}, {U'T', 611}, {U'U', 732}, {U'V', 684}, {U'W', 989}, {U'X', 685},
        {U'Y', 611}, {U'Z', 685}, {U'a', 613}, {U'b', 635}, {U'c', 550}, {U'd', 635}, {U'e', 615}, {U'f', 352},
        {U'g', 635}, {U'h', 634}, {U'i', 278}, {U'j', 278}, {U'k', 579}, {U'l', 278}, {U'm', 974}, {U'n', 634},
        {U'o', 612}, {U'p', 635}, {U'q', 635}, {U'r', 411}, {U's', 521}, {U't', 392}, {U'u', 634}, {U'v', 592},
        {U'w', 818}, {U'x', 592}, {U'y', 592}, {U'z', 525}, {U'0', 636}, {U'1', 636}, {U'2', 636}, {U'3', 636},
        {U'4', 636}, {U'5', 636}, {U'6', 636}, {U'7', 636}, {U'8', 636}, {U'9', 636}, {U' ', 318}, {U'-', 361},
        {U'·', 318}, {U'ä', 613}, {U'ö', 612}, {U'ü', 634}, {U'Ä', 684}, {U'Ö', 787}, {U'Ü', 732}, {U'ß', 630}};
    double total = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : 3;
        char32_t code = len == 1 ? c : len == 2 ? (c & 0x1F) : (c & 0x0F);
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
        const auto found = widths.find(code);
        if (found == widths.end()) {
            ADD_FAILURE() << "no DejaVu Sans width for a character of " << utf8;
            return 0;
        }
        total += found->second / 1000.0;
        i += len;
    }
    return total;
}

// One film's file as read back: its size, where its texts lie and what they must keep clear of (sheet
// millimetres, y down).
struct ReadBackSheet {
    double widthMM = 0, heightMM = 0;
    std::vector<Rect> marks, cuts;  // cuts: motif contours and weeding lines
    std::vector<Rect> texts;
    std::vector<std::string> labels;
    std::vector<double> textHeights;
};

std::optional<std::string> svgAttribute(const std::string& element, const std::string& name) {
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return std::nullopt;
    const size_t begin = at + name.size() + 3;
    return element.substr(begin, element.find('"', begin) - begin);
}

double numberAttribute(const std::string& element, const std::string& name) {
    const std::optional<std::string> text = svgAttribute(element, name);
    if (!text) {
        ADD_FAILURE() << "no " << name << " in " << element;
        return 0;
    }
    return std::stod(*text);
}

// The elements `<tag …>` inside the group `group`, each up to the end of its start tag.
std::vector<std::string> svgElements(const std::string& svg, const std::string& group, const std::string& tag) {
    std::vector<std::string> out;
    const size_t g = svg.find("<g id=\"" + group + "\"");
    if (g == std::string::npos) return out;
    const size_t end = svg.find("</g>", g);
    for (size_t pos = svg.find("<" + tag + " ", g); pos < end; pos = svg.find("<" + tag + " ", pos + 1))
        out.push_back(svg.substr(pos, svg.find('>', pos) - pos + 1));
    return out;
}

ReadBackSheet readSvg(const std::string& svg) {
    ReadBackSheet s;
    const std::string root = svg.substr(svg.find("<svg "), svg.find('>', svg.find("<svg ")) - svg.find("<svg ") + 1);
    s.widthMM = std::stod(svgAttribute(root, "width").value_or("0"));  // "97.5mm"
    s.heightMM = std::stod(svgAttribute(root, "height").value_or("0"));
    for (const std::string& d : svgPathData(svg, "marks")) s.marks.push_back(parseSvgPathData(d).boundingBox());
    for (const std::string& circle : svgElements(svg, "marks", "circle")) {
        const double r = numberAttribute(circle, "r");
        s.marks.push_back(
            Rect{numberAttribute(circle, "cx") - r, numberAttribute(circle, "cy") - r, 2 * r, 2 * r});
    }
    for (const char* group : {"cut", "weed"})
        for (const std::string& d : svgPathData(svg, group)) s.cuts.push_back(parseSvgPathData(d).boundingBox());
    const size_t engrave = svg.find("<g id=\"engrave\"");
    for (const std::string& text : svgElements(svg, "engrave", "text")) {
        const double x = numberAttribute(text, "x"), y = numberAttribute(text, "y");
        const double size = numberAttribute(text, "font-size");
        // With textLength and spacingAndGlyphs a renderer fits the text to that width whatever face it
        // picks; one that ignores them gives the face's natural width, which must not be wider.
        EXPECT_EQ(svgAttribute(text, "lengthAdjust").value_or(""), "spacingAndGlyphs") << text;
        const double length = numberAttribute(text, "textLength");
        const size_t contentBegin = svg.find(text, engrave) + text.size();
        const std::string label = svg.substr(contentBegin, svg.find("</text>", contentBegin) - contentBegin);
        EXPECT_GE(length + 1e-3, dejaVuSansWidthEm(label) * size) << label;
        s.texts.push_back(Rect{x, y - kSansAscent * size, length, (kSansAscent + kSansDescent) * size});
        s.labels.push_back(label);
        s.textHeights.push_back(size);
    }
    return s;
}

ReadBackSheet readDxf(const std::string& dxf) {
    ReadBackSheet s;
    std::vector<DxfPolyline> polylines = dxfPolylines(dxf);
    for (const DxfPolyline& p : polylines) {
        if (p.layer != "FRAME") continue;
        for (const Point& q : p.points) {
            s.widthMM = std::max(s.widthMM, q.x);
            s.heightMM = std::max(s.heightMM, q.y);
        }
    }
    const double h = s.heightMM;
    const auto flipped = [h](Rect r) { return Rect{r.x, h - r.maxY(), r.width, r.height}; };
    for (const DxfPolyline& p : polylines) {
        PathBuilder b;
        b.addPolygon(p.points);
        const Rect box = flipped(b.build().boundingBox());
        if (p.layer == "MARKS") s.marks.push_back(box);
        if (p.layer == "CUT") s.cuts.push_back(box);
    }
    for (const DxfEntityCodes& e : dxfEntityCodes(dxf)) {
        if (e.type == "CIRCLE") {
            const double r = e.value(40, 0);
            s.marks.push_back(Rect{e.value(10, 0) - r, h - e.value(20, 0) - r, 2 * r, 2 * r});
        } else if (e.type == "LINE") {
            const double x1 = e.value(10, 0), x2 = e.value(11, 0), y1 = h - e.value(20, 0), y2 = h - e.value(21, 0);
            s.cuts.push_back(Rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)});
        } else if (e.type == "TEXT") {
            EXPECT_EQ(e.value(72, 0), 0) << "a text not set from its left end";
            const double size = e.value(40, 0), stretch = e.value(41, 1);
            const std::string label = e.text(1);
            const double width = double(label.size()) * kTxtAdvance * size * stretch;
            s.texts.push_back(Rect{e.value(10, 0), h - e.value(20, 0) - kTxtAscent * size, width,
                                   (kTxtAscent + kTxtDescent) * size});
            s.labels.push_back(label);
            s.textHeights.push_back(size);
        }
    }
    return s;
}

bool engraveBoxesOverlap(const Rect& a, const Rect& b, double room) {
    return a.x < b.maxX() + room && b.x < a.maxX() + room && a.y < b.maxY() + room && b.y < a.maxY() + room;
}

// Every text of `s` inside the film and clear of its marks and cuts.
void expectTextsClear(const ReadBackSheet& s, const std::string& file) {
    SCOPED_TRACE(file);
    ASSERT_GT(s.widthMM, 0);
    ASSERT_GT(s.heightMM, 0);
    for (size_t i = 0; i < s.texts.size(); ++i) {
        const Rect& t = s.texts[i];
        SCOPED_TRACE(s.labels[i]);
        EXPECT_GE(t.x, kEngraveRoomMM);
        EXPECT_GE(t.y, kEngraveRoomMM);
        EXPECT_LE(t.maxX(), s.widthMM - kEngraveRoomMM) << "the text runs off the film's right edge";
        EXPECT_LE(t.maxY(), s.heightMM - kEngraveRoomMM);
        for (const Rect& m : s.marks)
            EXPECT_FALSE(engraveBoxesOverlap(t, m, kEngraveRoomMM)) << "over a mark at " << m.x << ", " << m.y;
        for (const Rect& c : s.cuts)
            EXPECT_FALSE(engraveBoxesOverlap(t, c, kEngraveRoomMM)) << "over a cut at " << c.x << ", " << c.y;
        EXPECT_GE(s.textHeights[i], CutSheet::kMinEngraveHeightMM - 1e-9);
    }
}

// The film's label in both files, whole, or in neither when it was left out.
void expectLabelInBoth(const ReadBackSheet& svg, const ReadBackSheet& dxf, const std::string& label, bool leftOut) {
    if (leftOut) {
        EXPECT_TRUE(svg.texts.empty());
        EXPECT_TRUE(dxf.texts.empty());
        return;
    }
    EXPECT_EQ(svg.labels, std::vector<std::string>{label});
    EXPECT_EQ(dxf.labels, std::vector<std::string>{DxfWriter::asciiText(label)});
}

StencilExporter::ExportFilm engraveTestFilm(const std::string& colorName) {
    StencilExporter::ExportFilm film;
    film.number = 1;
    film.colorName = colorName;
    film.color = StencilColor(30, 30, 220);
    film.fileStem = StencilExporter::filmStem("Film", 1, colorName, "");
    film.paths = makeSyntheticFilm().paths;  // 200 x 150 px
    return film;
}

struct EngraveCase {
    const char* name;
    double motifMM;  // the motif's width; its height is three quarters of it
    double bedMM;    // tiles only: the bed's side
    double marginMM;
    double overlapMM;
    bool passmarks;
    bool holes;
    double markMM;   // cross size or hole diameter
    const char* baseName;
    const char* colorName;
    bool labelFits;  // else it is left out on every sheet
};

StencilExporter::SheetSettings engraveSettings(const EngraveCase& c) {
    const double motifWidthMM = c.motifMM;
    StencilExporter::SheetSettings s;
    s.imageWidthPx = 200;
    s.imageHeightPx = 150;
    s.motifWidthMM = motifWidthMM;
    s.motifHeightMM = motifWidthMM * 0.75;
    s.marginMM = c.marginMM;
    s.passmarksEnabled = c.passmarks;
    s.passTypeHole = c.holes;
    s.passmarkSizeMM = c.markMM;
    s.holeDiameterMM = c.markMM;
    s.enableEngraveText = true;
    return s;
}

TEST(EngraveLayoutTests, TileLabelsStayOnTheirTilesOnSmallBeds) {
    // Motifs on beds down to the smallest the tile plan accepts (any bed: a usable side of at least twice
    // the overlap plus 10 mm). The first is the 100 mm bed whose tiles of 97.5 mm lost their labels' ends.
    const EngraveCase cases[] = {
        {"100 mm bed, 20 mm margin", 200, 100, 20, 10, true, false, 8, "Tiger", "Karmin", true},
        {"smallest bed, no overlap", 120, 1, 20, 0, true, false, 8, "Tiger", "Karmin", true},
        {"smallest bed, long names", 120, 1, 20, 10, true, false, 8, "Werkstattauftrag Sommerfest",
         "Karminrot dunkel", false},
        {"150 mm bed, long names, 10 mm margin", 200, 150, 10, 10, true, false, 6, "Werkstattauftrag Sommerfest",
         "Karminrot dunkel", true},
        {"60 mm bed, drill holes", 120, 60, 12, 5, true, true, 5, "Tiger", "Blau", true},
        {"60 mm bed, no marks", 120, 60, 8, 5, false, false, 8, "Tiger", "Grün", true},
        {"60 mm bed, 4 mm margin", 120, 60, 4, 0, true, false, 3, "Ro", "Rot", true},
        {"40 mm bed, 5 mm margin, long names", 120, 40, 5, 5, true, true, 4, "Werkstattauftrag Sommerfest",
         "Karminrot dunkel", false},
        {"60 mm bed, 3 mm margin", 120, 60, 3, 0, true, false, 3, "Tiger", "Rot", false},
    };
    for (const EngraveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        StencilExporter::TileParameters p;
        p.targetFolder = dir.path();
        p.baseName = c.baseName;
        p.films = {engraveTestFilm(c.colorName)};
        p.settings = engraveSettings(c);
        p.plan = TilePlan::make(p.settings.motifWidthMM, p.settings.motifHeightMM, c.bedMM, c.bedMM, c.marginMM,
                                c.overlapMM);
        std::set<std::string> leftOut;
        p.onLabelLeftOut = [&leftOut](const std::string& stem) { leftOut.insert(stem); };
        const std::vector<fs::path> written = StencilExporter::exportTiles(p);
        ASSERT_FALSE(written.empty());
        std::set<std::string> stems;
        for (const fs::path& file : written) stems.insert(file.stem().string());
        EXPECT_EQ(leftOut, c.labelFits ? std::set<std::string>{} : stems);
        for (const fs::path& file : written) {
            if (file.extension() != ".svg") continue;
            const ReadBackSheet svg = readSvg(readText(file));
            const ReadBackSheet dxf = readDxf(readText(fs::path(file).replace_extension(".dxf")));
            expectTextsClear(svg, file.filename().string());
            expectTextsClear(dxf, fs::path(file).replace_extension(".dxf").filename().string());
            // "Film_01_Rot_K2-1" is tile row 2, column 1.
            const std::string stem = file.stem().string();
            const std::string label =
                std::string(c.baseName) + " · 01 · " + c.colorName + " · " + stem.substr(stem.rfind('_') + 1);
            expectLabelInBoth(svg, dxf, label, leftOut.count(stem) > 0);
        }
    }
}

TEST(EngraveLayoutTests, FilmAndBundleLabelsStayOnTheirFilms) {
    InMemoryPreferencesStore store;
    PaletteManager palette{store};
    const EngraveCase cases[] = {
        {"100 mm motif, 20 mm margin", 100, 0, 20, 0, true, false, 8, "Tiger", "Karmin", true},
        {"20 mm motif, 20 mm margin", 20, 0, 20, 0, true, false, 8, "Tiger", "Rot", true},
        {"20 mm motif, long names", 20, 0, 20, 0, true, false, 8, "Werkstattauftrag Sommerfest", "Karminrot dunkel",
         false},
        {"30 mm motif, 6 mm margin, holes", 30, 0, 6, 0, true, true, 6, "Tiger", "Blau", true},
        {"10 mm motif, 4 mm margin, long names", 10, 0, 4, 0, true, false, 4, "Werkstattauftrag Sommerfest",
         "Karminrot dunkel", false},
        {"100 mm motif, 2 mm margin", 100, 0, 2, 0, false, false, 8, "Tiger", "Rot", false},
    };
    for (const EngraveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StencilExporter::ExportFilm film = engraveTestFilm(c.colorName);
        const StencilExporter::SheetSettings settings = engraveSettings(c);
        TempDir dir;
        std::string error;
        const auto svgFiles =
            StencilExporter::writeCutFiles({film}, c.baseName, settings, "SVG", 0.5, dir.path(), &error);
        const auto dxfFiles =
            StencilExporter::writeCutFiles({film}, c.baseName, settings, "DXF", 0.5, dir.path(), &error);
        ASSERT_EQ(svgFiles.size(), 1u) << error;
        ASSERT_EQ(dxfFiles.size(), 1u) << error;
        const ReadBackSheet svg = readSvg(readText(svgFiles[0]));
        const ReadBackSheet dxf = readDxf(readText(dxfFiles[0]));
        expectTextsClear(svg, svgFiles[0].filename().string());
        expectTextsClear(dxf, dxfFiles[0].filename().string());
        const std::string label = std::string(c.baseName) + " · 01 · " + c.colorName;
        expectLabelInBoth(svg, dxf, label, !c.labelFits);

        // The bundle lays its films out alike and says on the job sheet when a label had no room. Its film
        // takes the case's colour name (the user's name for the colour), so it carries the same label.
        palette.setNameOverrides({{StencilColor(30, 30, 220).hex(), c.colorName}});
        StencilExporter::BundleParameters bundle;
        bundle.targetFolder = dir.path();
        bundle.baseName = c.baseName;
        bundle.imageWidthPx = 200;
        bundle.imageHeightPx = 150;
        bundle.layers = {makeLayer(StencilColor(30, 30, 220), 0, false)};
        bundle.motifWidthMM = settings.motifWidthMM;
        bundle.motifHeightMM = settings.motifHeightMM;
        bundle.marginMM = c.marginMM;
        bundle.passmarksEnabled = c.passmarks;
        bundle.passTypeHole = c.holes;
        bundle.passmarkSizeMM = bundle.holeDiameterMM = c.markMM;
        bundle.labels.noEngraveRoom = "Gravur fehlt";
        const std::vector<fs::path> files = StencilExporter::exportBundle(bundle, palette);
        std::string jobSheet;
        int labelled = 0, films = 0;
        for (const fs::path& file : files) {
            if (file.extension() == ".pdf") jobSheet = pdfJoinedText(pdfTextRuns(readText(file)));
            if (file.extension() != ".svg") continue;
            const ReadBackSheet bundleSvg = readSvg(readText(file));
            const ReadBackSheet bundleDxf = readDxf(readText(fs::path(file).replace_extension(".dxf")));
            expectTextsClear(bundleSvg, file.filename().string());
            expectTextsClear(bundleDxf, file.filename().string());
            expectLabelInBoth(bundleSvg, bundleDxf, label, !c.labelFits);
            EXPECT_EQ(bundleDxf.texts.size(), bundleSvg.texts.size()) << file.filename();
            labelled += int(bundleSvg.texts.size());
            ++films;
        }
        ASSERT_EQ(films, 1);
        EXPECT_EQ(labelled, c.labelFits ? films : 0);
        ASSERT_FALSE(jobSheet.empty());
        EXPECT_EQ(jobSheet.find("Gravur fehlt") != std::string::npos, labelled < films) << jobSheet;
    }
}

}  // namespace
}  // namespace stencil
