// Cut-file writers: SVG, DXF and PNG of one film, round-tripped through parsers and the engine's rasteriser.

#include <gtest/gtest.h>

#include <cmath>

#include "ExportTestSupport.h"
#include "StencilCore/export/CutContour.h"
#include "StencilCore/export/DxfWriter.h"
#include "StencilCore/export/FilmPngWriter.h"
#include "StencilCore/export/SvgWriter.h"
#include "StencilCore/graphics/ImageFile.h"

namespace stencil {
namespace {

using namespace exporttest;

// Checks the contour geometry and the three writers by reading their output back and comparing it
// with the film it came from. One synthetic film feeds most of the writer tests: its pixel paths
// go through a fixed mapping onto a hand-built sheet in millimetres, and the writer's result is
// parsed, or loaded as an image, and measured. The inverse mapping takes SVG paths back to pixels
// so that they can be rasterised against the film's mask. Geometry tests use small shapes whose
// lengths, areas and nesting can be worked out by hand. The margin and motif size below are shared
// by the mapping, the sheet and the expected numbers, so changing one shifts many literals in the
// tests.
constexpr double kMargin = 10;
constexpr double kMotifW = 100;  // 200 px -> 0.5 mm per pixel
constexpr double kMotifH = 75;

// Scales pixels to millimetres first and then adds the margin. With 0.5 mm per pixel, pixel (62,
// 72) lands at (41, 46) mm on the sheet.
SheetMapping filmMapping(const SyntheticFilm& f) {
    return SheetMapping{kMotifW / f.width, kMotifH / f.height, kMargin, kMargin};
}

// Fills each kind of sheet content by hand, one item each apart from the cut, so the tests can
// expect exact counts and coordinates without depending on the automatic layout.
CutSheet handSheet(const SyntheticFilm& f) {
    CutSheet s;
    s.title = "Test – Film 1";
    s.color = StencilColor(45, 25, 210);
    s.widthMM = kMotifW + 2 * kMargin;
    s.heightMM = kMotifH + 2 * kMargin;
    // The same mapping must be used here and in svgCutPathsInPixels, otherwise the way back to
    // pixels would not cancel the way out.
    s.setCut(CutGeometry::contoursFromPaths(f.paths, filmMapping(f)));
    s.frame.push_back(CutGeometry::rectangle(Rect{0, 0, s.widthMM, s.heightMM}));
    s.marks.push_back(CutGeometry::polygon({{4, 3}, {6, 3}, {6, 7}, {4, 7}}));
    s.holes.push_back(SheetCircle{{s.widthMM - 5, 5}, 3});
    // The text carries characters that the formats treat differently: the angle brackets and the
    // ampersand need escaping in SVG, and the umlaut has to be spelled out for DXF.
    s.engrave.push_back(SheetText{{12, s.heightMM - 3}, 3, "Test <1> & Grün"});
    // The line ends at x = 8 mm, inside the 10 mm left margin, so it does not touch the motif.
    s.weed.push_back(SheetLine{{0, 50}, {8, 50}});
    return s;
}

// Parsed SVG cut paths mapped back to work pixels.
PathList svgCutPathsInPixels(const std::string& svg, const SyntheticFilm& f) {
    const SheetMapping m = filmMapping(f);
    // Inverse of x * scale + offset, written as x / scale - offset / scale. With scale 0.5 and
    // offset 10 this is 2x - 20, so 41 mm becomes pixel 62 again.
    const AffineTransform back{1 / m.scaleX, 0, 0, 1 / m.scaleY, -m.offsetX / m.scaleX, -m.offsetY / m.scaleY};
    PathList out;
    for (const std::string& d : svgPathData(svg, "cut")) out.push_back(parseSvgPathData(d).transformed(back));
    return out;
}

// Shoelace sum whose sign gives the winding: (0,0), (1,0), (1,1), (0,1) yields +1 and the reverse
// order -1. The modulo joins the last point to the first, so the points need not repeat the start.
double polygonArea(const std::vector<Point>& pts) {
    double s = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point a = pts[i], b = pts[(i + 1) % pts.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

TEST(CutContourTests, QuadraticCurvesBecomeExactCubicsAndClosingLinesFold) {
    PathBuilder b;
    b.moveTo({0, 0});
    b.quadCurveTo({10, 20}, {20, 0});
    b.lineTo({0, 0});
    b.closeSubpath();
    const auto contours = CutGeometry::contoursFromPaths({b.build()}, SheetMapping{});
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(contours[0].segments.size(), 1u);  // the line back to the start is the close itself
    const CutSegment& s = contours[0].segments[0];
    EXPECT_TRUE(s.cubic);
    // Raising a quadratic to a cubic puts each control point two thirds of the way from its end
    // point to the quadratic's control point: from (0, 0) towards (10, 20) gives (20/3, 40/3), and
    // from (20, 0) gives x = 20 - 20/3 = 40/3.
    EXPECT_NEAR(s.c1.x, 20.0 / 3, 1e-12);
    EXPECT_NEAR(s.c1.y, 40.0 / 3, 1e-12);
    EXPECT_NEAR(s.c2.x, 40.0 / 3, 1e-12);
    EXPECT_TRUE(contours[0].closed);
}

TEST(CutContourTests, NonFiniteAndEmptySubpathsAreDropped) {
    PathBuilder b;
    b.moveTo({0, 0});
    // One non-finite point discards the whole subpath, not just that point; otherwise the line to
    // (2, 2) would survive as a second contour.
    b.lineTo({NAN, 1});
    b.lineTo({2, 2});
    b.closeSubpath();
    b.moveTo({5, 5});  // no segment
    b.moveTo({1, 1});
    b.lineTo({3, 1});
    b.lineTo({3, 3});
    b.closeSubpath();
    const auto contours = CutGeometry::contoursFromPaths({b.build(), Path()}, SheetMapping{});
    // Of the three subpaths and the empty path, the triangle starting at (1, 1) is the one that
    // remains.
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].start, (Point{1, 1}));
}

TEST(CutContourTests, ReversedKeepsTheOutlineAndFlipsTheArea) {
    PathBuilder b;
    addCircle(b, {10, 10}, 5, true);
    const CutContour c = CutGeometry::contoursFromPaths({b.build()}, SheetMapping{})[0];
    const CutContour r = c.reversed();
    EXPECT_NEAR(c.signedArea(), -r.signedArea(), 1e-9);
    EXPECT_NEAR(std::fabs(c.signedArea()), M_PI * 25, 0.25);
    EXPECT_NEAR(c.length(), r.length(), 1e-6);
    // A closed contour keeps its start point when reversed, so the knife enters at the same place
    // in either direction.
    EXPECT_EQ(r.start, c.start);
}

TEST(CutContourTests, NestingFindsDepthAndInnermostParentAndAlternatesWinding) {
    auto square = [](double a, double b) { return CutGeometry::polygon({{a, a}, {b, a}, {b, b}, {a, b}}); };
    // The nested squares are listed out of order on purpose: from outside to inside they are
    // indices 1, 4, 3 and 0, while index 2 stands apart. Depth and parent must therefore come from
    // containment and not from list position.
    std::vector<CutContour> contours = {square(30, 70), square(0, 100), square(200, 210), square(20, 80),
                                        square(10, 90)};
    // Many small contours elsewhere must not disturb the lookup.
    for (int k = 0; k < 300; ++k) contours.push_back(square(300 + 3 * k, 301 + 3 * k));
    // Rewinds the contours in place as well as returning the nesting, which is why the signed
    // areas are read from the same vector afterwards.
    const CutGeometry::Nesting nest = CutGeometry::orientByNesting(contours);
    EXPECT_EQ(nest.depth[1], 0);
    EXPECT_EQ(nest.depth[4], 1);
    EXPECT_EQ(nest.depth[3], 2);
    EXPECT_EQ(nest.depth[0], 3);
    EXPECT_EQ(nest.depth[2], 0);
    // Square 0 lies inside 3, 4 and 1 alike, but its parent is the innermost of them. A contour
    // that nothing encloses has parent -1.
    EXPECT_EQ(nest.parent[0], 3);
    EXPECT_EQ(nest.parent[3], 4);
    EXPECT_EQ(nest.parent[4], 1);
    EXPECT_EQ(nest.parent[1], -1);
    for (size_t k = 5; k < contours.size(); ++k) ASSERT_EQ(nest.depth[k], 0);
    // Even depths end up with positive area and odd depths with negative area, so each contour
    // runs against its parent.
    EXPECT_GT(contours[1].signedArea(), 0);
    EXPECT_LT(contours[4].signedArea(), 0);
    EXPECT_GT(contours[3].signedArea(), 0);
    EXPECT_LT(contours[0].signedArea(), 0);
}

TEST(CutContourTests, FlatteningStaysWithinTheChordTolerance) {
    const Point p0{0, 0}, c1{0, 50}, c2{80, 60}, p3{100, 0};
    std::vector<Point> pts;
    CutGeometry::flattenCubic(p0, c1, c2, p3, 0.01, pts);
    // The flattened points are taken to begin after the curve's start, so p0 is put in front to
    // form the first chord.
    pts.insert(pts.begin(), p0);
    // Dense samples of the true curve lie within 0.01 mm of the chords.
    for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0, u = 1 - t;
        const Point q{u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                      u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
        double best = 1e9;
        for (size_t k = 1; k < pts.size(); ++k) {
            const Point a = pts[k - 1], h = pts[k] - a;
            const double len2 = h.x * h.x + h.y * h.y;
            // Projects the sample onto the chord and clamps to its ends, so the distance is
            // measured to the segment and not to the endless line through it.
            const double s = std::clamp(((q.x - a.x) * h.x + (q.y - a.y) * h.y) / len2, 0.0, 1.0);
            best = std::min(best, std::hypot(q.x - a.x - s * h.x, q.y - a.y - s * h.y));
        }
        ASSERT_LE(best, 0.01) << "t=" << t;
    }
}

TEST(CutContourTests, OvercutFollowsTheContourForItsLength) {
    const CutContour square = CutGeometry::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const CutContour tail = square.overcutTail(12);
    // 12 mm is the first 10 mm side plus 2 mm of the next, so the tail has one whole segment and
    // one cut short at (10, 2).
    ASSERT_EQ(tail.segments.size(), 2u);
    EXPECT_EQ(tail.start, (Point{0, 0}));
    EXPECT_EQ(tail.segments[0].end, (Point{10, 0}));
    EXPECT_NEAR(tail.segments[1].end.x, 10, 1e-12);
    EXPECT_NEAR(tail.segments[1].end.y, 2, 1e-12);
    EXPECT_NEAR(tail.length(), 12, 1e-9);
    // Never more than once round, nothing for open contours or a zero length.
    EXPECT_NEAR(square.overcutTail(1000).length(), 40, 1e-9);
    EXPECT_TRUE(square.overcutTail(0).segments.empty());
    CutContour open = square;
    open.closed = false;
    EXPECT_TRUE(open.overcutTail(5).segments.empty());

    PathBuilder b;
    addCircle(b, {0, 0}, 10, true);
    const CutContour circle = CutGeometry::contoursFromPaths({b.build()}, SheetMapping{})[0];
    const CutContour arc = circle.overcutTail(3);
    // A quarter of this circle is about 15.7 mm long, so 3 mm ends inside the first arc. The cubic
    // is split there and stays a curve, with its end still on the radius of 10.
    ASSERT_EQ(arc.segments.size(), 1u);
    EXPECT_TRUE(arc.segments[0].cubic);
    EXPECT_NEAR(arc.length(), 3, 0.01);
    EXPECT_NEAR(std::hypot(arc.segments[0].end.x, arc.segments[0].end.y), 10, 0.01);
}

TEST(SvgWriterTests, OpensAtTrueSizeWithOneGroupPerKind) {
    const SyntheticFilm f = makeSyntheticFilm();
    const std::string svg = SvgWriter::document(handSheet(f), 0);
    // The page size in millimetres and the viewBox have the same numbers, so one user unit is one
    // millimetre: 100 + 2 * 10 wide and 75 + 2 * 10 high.
    EXPECT_NE(svg.find("width=\"120mm\" height=\"95mm\" viewBox=\"0 0 120 95\""), std::string::npos);
    for (const char* g : {"cut", "frame", "marks", "engrave", "weed"})
        EXPECT_NE(svg.find(std::string("<g id=\"") + g + "\""), std::string::npos) << g;
    EXPECT_NE(svg.find("stroke=\"#FF0000\""), std::string::npos);
    // The sheet stores hole diameters and SVG wants a radius, so 3 mm is written as 1.5.
    EXPECT_NE(svg.find("<circle cx=\"115\" cy=\"5\" r=\"1.5\"/>"), std::string::npos);
    EXPECT_NE(svg.find("Test &lt;1&gt; &amp; Grün"), std::string::npos);
    // The disc with its hole is one compound path, the rectangle another.
    const auto cut = svgPathData(svg, "cut");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_NE(cut[0].find(" C"), std::string::npos);  // cubic segments kept as curves
}

TEST(SvgWriterTests, EmptySheetGivesAValidEmptyDocument) {
    const std::string svg = SvgWriter::document(CutSheet{}, 1);
    EXPECT_NE(svg.find("viewBox=\"0 0 0 0\""), std::string::npos);
    // Kinds without content get no group at all, even when an overcut is requested.
    EXPECT_EQ(svg.find("<g id="), std::string::npos);
    // A tiny negative value must round to plain 0 and not to "-0", and NaN must not reach the
    // file, where it would make the path data unreadable.
    EXPECT_EQ(SvgWriter::number(-0.00001), "0");
    EXPECT_EQ(SvgWriter::number(12.5), "12.5");
    EXPECT_EQ(SvgWriter::number(NAN), "0");
}

TEST(SvgWriterTests, CutPathsRasteriseBackToTheMask) {
    const SyntheticFilm f = makeSyntheticFilm();
    size_t open = 0;
    // Counts the mask's open pixels, those of 128 or more. The allowed difference is one
    // two-hundredth of them, so it scales with the film's cut area.
    for (uint8_t v : f.mask) open += v >= 128;
    for (double overcut : {0.0, 0.5}) {
        const std::string svg = SvgWriter::document(handSheet(f), overcut);
        const MaskBytes back = rasterise(svgCutPathsInPixels(svg, f), f.width, f.height);
        // The overcut tails follow the contour, so they add at most a sliver along it.
        EXPECT_LE(differingPixels(back, f.mask), open / 200) << "overcut " << overcut;
    }
}

TEST(SvgWriterTests, HolesAreWoundAgainstTheirOuterContour) {
    const SyntheticFilm f = makeSyntheticFilm();
    const std::string svg = SvgWriter::document(handSheet(f), 0);
    const auto cut = svgPathData(svg, "cut");
    ASSERT_EQ(cut.size(), 2u);
    // The outer contour is expected first and its hole second, both in sheet millimetres.
    const auto subpaths = parseSvgPathData(cut[0]).flattened(0.01);
    ASSERT_EQ(subpaths.size(), 2u);
    const double outer = polygonArea(subpaths[0].points), hole = polygonArea(subpaths[1].points);
    EXPECT_GT(outer, 0);
    EXPECT_LT(hole, 0);  // opposite winding: non-zero filling keeps the hole open
    // A radius of 20.15 mm gives about 1275.6 square millimetres for the disc, and 7.6 mm gives
    // about 181.5 for the hole.
    EXPECT_NEAR(outer, M_PI * 20.15 * 20.15, 2);
    EXPECT_NEAR(-hole, M_PI * 7.6 * 7.6, 1);
}

TEST(SvgWriterTests, OvercutContinuesPastTheStart) {
    CutSheet s;
    s.widthMM = s.heightMM = 50;
    s.setCut({CutGeometry::polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}})});
    const auto d = svgPathData(SvgWriter::document(s, 2), "cut");
    ASSERT_EQ(d.size(), 1u);
    // After Z the current point is the start (10, 10) again, so the following L12 10 cuts 2 mm
    // along the first side a second time. A new M would break the continuous knife path.
    EXPECT_EQ(d[0], "M10 10 L30 10 L30 30 L10 30 Z L12 10");
}

TEST(DxfWriterTests, R12MillimetreHeaderAndOneLayerPerKind) {
    const SyntheticFilm f = makeSyntheticFilm();
    const std::string dxf = DxfWriter::document(handSheet(f));
    EXPECT_EQ(dxfHeaderValue(dxf, "$ACADVER"), "AC1009");
    EXPECT_EQ(dxfHeaderValue(dxf, "$INSUNITS"), "4");
    // The last eight characters are the closing group code and value, including the final newline.
    EXPECT_EQ(dxf.substr(dxf.size() - 8), "  0\nEOF\n");
    int cut = 0, frame = 0, marks = 0, engrave = 0, weed = 0;
    for (const DxfEntity& e : dxfEntities(dxf)) {
        if (e.type == "POLYLINE" && e.layer == "CUT") ++cut;
        if (e.type == "POLYLINE" && e.layer == "FRAME") ++frame;
        if ((e.type == "POLYLINE" || e.type == "CIRCLE") && e.layer == "MARKS") ++marks;
        if (e.type == "TEXT" && e.layer == "ENGRAVE") ++engrave;
        if (e.type == "LINE" && e.layer == "WEED") ++weed;
    }
    EXPECT_EQ(cut, 3);  // one per contour: disc, hole, rectangle
    EXPECT_EQ(frame, 1);
    // The polygon mark and the drill hole share one layer, as a POLYLINE and a CIRCLE.
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(engrave, 1);
    EXPECT_EQ(weed, 1);
    // DXF text is not XML, so the brackets and the ampersand stay as they are while ü becomes ue.
    EXPECT_NE(dxf.find("Test <1> & Gruen"), std::string::npos);
}

TEST(DxfWriterTests, PolylinesAreClosedUprightAndWithinTheChordTolerance) {
    const SyntheticFilm f = makeSyntheticFilm();
    const CutSheet sheet = handSheet(f);
    const auto polylines = dxfPolylines(DxfWriter::document(sheet));
    std::vector<DxfPolyline> cut;
    for (const auto& p : polylines)
        if (p.layer == "CUT") cut.push_back(p);
    ASSERT_EQ(cut.size(), 3u);
    for (const auto& p : cut) EXPECT_TRUE(p.closed);

    // Reference: the original paths mapped to mm and flipped (y up), sampled densely.
    const SheetMapping m = filmMapping(f);
    // DXF counts y upwards, so a sheet height y becomes 95 - y. For pixels this is 85 - 0.5y: the
    // row 70 px from the top lies at 50 mm.
    const AffineTransform toDxf{m.scaleX, 0, 0, -m.scaleY, m.offsetX, sheet.heightMM - m.offsetY};
    auto distanceToPolylines = [&](Point q) {
        double best = 1e9;
        for (const auto& p : cut) {
            for (size_t k = 0; k < p.points.size(); ++k) {
                // The modulo adds the closing edge, which a closed polyline does not store as a
                // repeated point.
                const Point a = p.points[k], h = p.points[(k + 1) % p.points.size()] - a;
                // The lower bound keeps two coinciding vertices from causing a division by zero;
                // the distance then falls back to the vertex itself.
                const double len2 = std::max(h.x * h.x + h.y * h.y, 1e-18);
                const double s = std::clamp(((q.x - a.x) * h.x + (q.y - a.y) * h.y) / len2, 0.0, 1.0);
                best = std::min(best, std::hypot(q.x - a.x - s * h.x, q.y - a.y - s * h.y));
            }
        }
        return best;
    };
    double worst = 0;
    for (const Path& path : f.paths)
        for (const Polyline& dense : path.transformed(toDxf).flattened(0.0005))
            for (const Point& q : dense.points) worst = std::max(worst, distanceToPolylines(q));
    EXPECT_LE(worst, 0.0101);  // 0.01 mm chord error plus the written rounding
    // y up: the disc (centre 70 px from the top) lies in the upper half of the 95 mm sheet.
    double sumY = 0;
    for (const Point& p : cut[0].points) sumY += p.y;
    EXPECT_NEAR(sumY / cut[0].points.size(), sheet.heightMM - (kMargin + 70 * m.scaleY), 0.5);
}

TEST(DxfWriterTests, AsciiTextSpellsOutUmlauts) {
    EXPECT_EQ(DxfWriter::asciiText("Grün · Weiß"), "Gruen - Weiss");
    // The control character and the invalid byte together leave a single question mark. The
    // literal is split because the hex escape would otherwise take the b as a further digit.
    EXPECT_EQ(DxfWriter::asciiText("a\x01\xff" "b"), "a?b");
}

TEST(FilmPngWriterTests, StatedResolutionGivesTheSizeAndTheColours) {
    const SyntheticFilm f = makeSyntheticFilm();
    const CutSheet sheet = handSheet(f);
    TempDir dir;
    const auto file = dir.path() / "film.png";
    ASSERT_TRUE(FilmPngWriter::write(sheet, file, 300));
    const ImageRef img = ImageFile::load(file.string());
    ASSERT_TRUE(img);
    // 120 mm at 300 dpi is 1417.3 pixels and 95 mm is 1122.05, rounded to 1417 and 1122.
    EXPECT_EQ(img->width(), static_cast<int>(std::lround(120 * 300 / 25.4)));
    EXPECT_EQ(img->height(), static_cast<int>(std::lround(95 * 300 / 25.4)));
    const std::string bytes = readText(file);
    const size_t phys = bytes.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // Skips the four letters of the chunk type. The first field of the data is the horizontal
    // resolution, stored high byte first.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + phys + 4);
    EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 11811);  // 300 dpi in pixels per metre
    // Inside the rectangle opening: paint colour; inside the disc's hole: film colour.
    const double ppmm = 300 / 25.4;
    const auto at = [&](double xmm, double ymm) { return img->pixel(int(xmm * ppmm), int(ymm * ppmm)); };
    const auto opening = at(kMargin + 155 * 0.5, kMargin + 75 * 0.5);
    // The sheet's colour was built from (45, 25, 210) and reads back as red 210 and blue 45, so
    // the constructor takes blue first and red last.
    EXPECT_EQ(opening.r, 210);
    EXPECT_EQ(opening.b, 45);
    const auto hole = at(kMargin + 62 * 0.5, kMargin + 72 * 0.5);
    const StencilColor film = FilmPngWriter::filmColor(sheet.color);
    EXPECT_EQ(hole.r, film.r);
}

// The pixels-per-metre value of a PNG's pHYs chunk (0 when there is none).
uint32_t pngPixelsPerMetre(const std::string& bytes) {
    const size_t phys = bytes.find("pHYs");
    // Four bytes of type and four of value must be present, or the read below would run past the
    // end of a truncated file.
    if (phys == std::string::npos || phys + 8 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + phys + 4);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

TEST(FilmPngWriterTests, ControlPictureStacksTheFilmsInSprayingOrderAtTrueSize) {
    // Two films on 60 x 40 mm sheets (0.4 mm per pixel, 10 mm margin): a yellow square at 10 ... 30 mm and,
    // sprayed after it, a red one at 20 ... 40 mm; they overlap at 20 ... 30 mm.
    CutSheet::Options o;
    o.imageWidthPx = 100;
    o.imageHeightPx = 50;
    o.motifWidthMM = 40;
    o.motifHeightMM = 20;
    o.marginMM = 10;
    const auto squareAt = [](double x) {
        PathBuilder b;
        b.addPolygon({{x, 0}, {x + 50, 0}, {x + 50, 50}, {x, 50}});
        return PathList{b.build()};
    };
    // At 0.4 mm per pixel the 50 px squares are 20 mm wide, and the shift of 25 px is 10 mm. Both
    // sheets share the same options, so their films register on top of each other.
    std::vector<CutSheet> sheets = {CutSheet::build(squareAt(0), o), CutSheet::build(squareAt(25), o)};
    sheets[0].color = StencilColor(255, 215, 0);
    sheets[1].color = StencilColor(210, 25, 45);
    ASSERT_EQ(sheets[0].marks.size(), 4u);

    const ImageRef img = FilmPngWriter::renderComposite(sheets, 100);
    ASSERT_TRUE(img);
    // 60 mm is 236.2 pixels and 40 mm is 157.5 before conversion to whole pixels.
    EXPECT_EQ(img->width(), 236);   // 60 mm at 100 dpi
    EXPECT_EQ(img->height(), 157);  // 40 mm
    const double ppmm = 100 / 25.4;
    const auto at = [&](double xmm, double ymm) { return img->pixel(int(xmm * ppmm), int(ymm * ppmm)); };
    const auto expectColour = [&](double xmm, double ymm, StencilColor c) {
        const auto px = at(xmm, ymm);
        EXPECT_EQ(px.r, c.r) << xmm << ", " << ymm;
        EXPECT_EQ(px.g, c.g) << xmm << ", " << ymm;
        EXPECT_EQ(px.b, c.b) << xmm << ", " << ymm;
    };
    expectColour(15, 20, sheets[0].color);       // yellow alone
    expectColour(25, 20, sheets[1].color);       // red sprayed over yellow
    expectColour(35, 20, sheets[1].color);       // red alone
    expectColour(50, 20, StencilColor(255, 255, 255));  // ground
    expectColour(20, 35, StencilColor(255, 255, 255));  // margin below the motif
    // The registration crosses are outlined, not filled: the centre of the top-left cross stays white,
    // its outline (the upper edge of the horizontal bar, 0.5 mm above the centre) is grey.
    expectColour(5, 5, StencilColor(255, 255, 255));
    int darkest = 255;
    // Rounding and smoothing may put the thin outline in a neighbouring pixel, so the darkest of a
    // 3 x 3 block is taken.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min<int>(darkest, img->pixel(int(7 * ppmm) + dx, int(4.5 * ppmm) + dy).g);
    EXPECT_LT(darkest, 160);
    // The frame runs along the sheet's edge.
    EXPECT_LT(img->pixel(0, img->height() / 2).g, 200);
    // Three pixels in, the ground is white again, so the frame is a thin line and not a filled
    // border.
    EXPECT_EQ(img->pixel(3, img->height() / 2).g, 255);

    // The later film decides the overlap: in reverse order yellow covers red.
    const ImageRef reversed = FilmPngWriter::renderComposite({sheets[1], sheets[0]}, 100);
    ASSERT_TRUE(reversed);
    // Green tells the two films apart here: 215 for the first sheet against 25 for the second.
    EXPECT_EQ(reversed->pixel(int(25 * ppmm), int(20 * ppmm)).g, 215);

    // The written file is the same picture and states its resolution for printing at true size.
    TempDir dir;
    const auto file = dir.path() / "control.png";
    ASSERT_TRUE(FilmPngWriter::writeComposite(sheets, file, 100));
    const ImageRef loaded = ImageFile::load(file.string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 236);
    EXPECT_EQ(loaded->height(), 157);
    // One point each for a single film, the overlap and the bare ground.
    for (double x : {15.0, 25.0, 50.0}) {
        EXPECT_EQ(loaded->pixel(int(x * ppmm), int(20 * ppmm)).r, at(x, 20).r);
        EXPECT_EQ(loaded->pixel(int(x * ppmm), int(20 * ppmm)).g, at(x, 20).g);
    }
    EXPECT_EQ(pngPixelsPerMetre(readText(file)), 3937u);  // 100 dpi

    EXPECT_EQ(FilmPngWriter::renderComposite({}, 100), nullptr);
    EXPECT_EQ(FilmPngWriter::renderComposite(sheets, 0), nullptr);
    // With no films the write reports failure and must not leave an empty file behind.
    EXPECT_FALSE(FilmPngWriter::writeComposite({}, dir.path() / "none.png", 100));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.png"));
}

TEST(FilmPngWriterTests, HugeSheetsAreRenderedAtALowerResolutionAndEmptyOnesNotAtAll) {
    CutSheet huge;
    huge.widthMM = huge.heightMM = 3000;
    const double dpi = FilmPngWriter::effectiveDPI(huge, 300);
    EXPECT_LT(dpi, 300);
    // At 300 dpi the sheet would be about 35433 pixels a side, some 1.26 thousand million in all.
    // The resolution is lowered until the area fits the limit, with 0.1 % allowed for rounding.
    EXPECT_LE(std::pow(3000 * dpi / 25.4, 2), FilmPngWriter::kMaxPixels * 1.001);
    EXPECT_EQ(FilmPngWriter::render(CutSheet{}, 300), nullptr);
    CutSheet small;
    small.widthMM = small.heightMM = 10;
    EXPECT_EQ(FilmPngWriter::render(small, 0), nullptr);
    // NaN fails every ordered comparison, so it needs to be refused as surely as zero.
    EXPECT_EQ(FilmPngWriter::render(small, NAN), nullptr);
}

}  // namespace
}  // namespace stencil
