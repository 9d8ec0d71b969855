/*
 * Builds synthetic films and layers for the export tests and turns written SVG, DXF and PDF text
 * back into plain values to compare. A film's mask is rasterised from its own paths, so the two
 * describe the same shape, and a layer wraps one or two such films. The DXF readers share one
 * splitter that yields code/value pairs, and each walks those pairs with a little state of its
 * own. A group, variable or code that is absent gives an empty result or the fallback, so a test
 * should also check that it found something.
 */
#include "ExportTestSupport.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "StencilCore/export/JobSheetPdf.h"
#include "StencilCore/graphics/Bitmap.h"

namespace stencil::exporttest {

namespace {
// Cairo and fontconfig keep font caches for the life of the process; free them so the leak checker
// of the sanitizer build sees only real leaks.
class FontCacheRelease : public ::testing::Environment {
public:
    // GoogleTest calls this after the tests have run, when no test still draws text with a cached
    // font.
    void TearDown() override { JobSheetPdf::releaseFontCaches(); }
};
// The initialiser registers the environment before main starts running tests. GoogleTest takes
// ownership of the object, so it must not be deleted here.
[[maybe_unused]] const ::testing::Environment* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new FontCacheRelease);
}  // namespace

void addCircle(PathBuilder& b, Point c, double r, bool clockwise) {
    // Distance of the control points from the arc ends that makes one cubic approximate a quarter
    // circle; for r = 40.3 it is about 22.26.
    const double k = 0.5522847498 * r;
    const double s = clockwise ? 1 : -1;  // y-down: clockwise goes from +x towards +y
    b.moveTo({c.x + r, c.y});
    b.curveTo({c.x + r, c.y + s * k}, {c.x + k, c.y + s * r}, {c.x, c.y + s * r});
    b.curveTo({c.x - k, c.y + s * r}, {c.x - r, c.y + s * k}, {c.x - r, c.y});
    b.curveTo({c.x - r, c.y - s * k}, {c.x - k, c.y - s * r}, {c.x, c.y - s * r});
    b.curveTo({c.x + k, c.y - s * r}, {c.x + r, c.y - s * k}, {c.x + r, c.y});
    b.closeSubpath();
}

// The shapes span x from 19.7 to 180.5 before the shift, so with a width of 200 an offsetX between
// -19.7 and 19.5 keeps them whole inside the mask.
SyntheticFilm makeSyntheticFilm(double offsetX) {
    SyntheticFilm f;
    PathBuilder disc;
    addCircle(disc, {60 + offsetX, 70}, 40.3, true);
    f.paths.push_back(disc.build());
    PathBuilder hole;  // same winding as the disc: the writer has to turn it
    addCircle(hole, {62 + offsetX, 72}, 15.2, true);
    f.paths.push_back(hole.build());
    PathBuilder rect;
    rect.addPolygon({{130.5 + offsetX, 30.5}, {180.5 + offsetX, 30.5}, {180.5 + offsetX, 120.5}, {130.5 + offsetX, 120.5}});
    f.paths.push_back(rect.build());
    // Runs last because the mask has to cover all three paths.
    f.mask = rasterise(f.paths, f.width, f.height);
    return f;
}

// Film B is film A moved 5 pixels further right: offsetX 10 gives A at 10 and B at 15. Without B
// its mask stays default-constructed, while its path list is a copy of A's. The id is random, so
// two layers made from equal arguments still differ in it.
StencilLayer makeLayer(StencilColor color, double offsetX, bool withB) {
    SyntheticFilm a = makeSyntheticFilm(offsetX);
    Mask maskA = makeMask(a.mask);
    Mask maskB;
    PathList pathsB = a.paths;
    if (withB) {
        SyntheticFilm b = makeSyntheticFilm(offsetX + 5);
        maskB = makeMask(b.mask);
        pathsB = b.paths;
    }
    return StencilLayer(Uuid::random(), 0, color, maskA, maskB, maskA, maskB, a.paths, pathsB, {}, {}, false);
}

MaskBytes rasterise(const PathList& paths, int width, int height) {
    auto bmp = Bitmap::create(width, height, PixelLayout::Gray);
    bmp->setShouldAntialias(false);
    // Together with the scale below this maps path y to height - y, so y = 30.5 becomes 119.5 at
    // height 150. The translation has to come first, or it would be flipped as well.
    bmp->translate(0, height);
    bmp->scale(1, -1);
    bmp->setFillGray(1);
    // All contours go into one path and are filled once. Filled one by one, the hole would be
    // painted over the disc instead of being cut out of it.
    PathBuilder all;
    for (const Path& p : paths) all.addPath(p);
    bmp->fillPath(all.build());
    MaskBytes out(static_cast<size_t>(width) * height);
    // Bitmap rows may be padded, so the source is indexed by bytesPerRow while the result is
    // packed at exactly width bytes a row.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = bmp->data()[y * bmp->bytesPerRow() + x];
    return out;
}

// Bytes are compared as on or off with the limit at 128: 0 against 127 counts as equal, 127
// against 128 as different. Masks of unequal size return the larger size, which is never 0 and so
// cannot pass for a match.
size_t differingPixels(const MaskBytes& a, const MaskBytes& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] >= 128) != (b[i] >= 128);
    return n;
}

// Binary mode keeps line ends and PDF bytes as written. A file that cannot be opened reads as an
// empty string.
std::string readText(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Plain text search, not an XML parser: `id` and `d` must be the first attributes of their
// elements, and the group must hold no nested group, since the first closing tag ends it.
std::vector<std::string> svgPathData(const std::string& svg, const std::string& group) {
    std::vector<std::string> out;
    const size_t g = svg.find("<g id=\"" + group + "\"");
    if (g == std::string::npos) return out;
    const size_t end = svg.find("</g>", g);
    size_t pos = g;
    while (true) {
        pos = svg.find("<path d=\"", pos);
        if (pos == std::string::npos || pos > end) break;
        pos += 9;
        const size_t q = svg.find('"', pos);
        out.push_back(svg.substr(pos, q - pos));
        pos = q;
    }
    return out;
}

// The last command letter stays in force, so "M0 0 10 0 10 5Z" gives one move, two lines and a
// close.
Path parseSvgPathData(const std::string& d) {
    PathBuilder b;
    std::istringstream in(d);
    char cmd = 0;
    Point subStart{};
    bool afterClose = false;
    // A failed read yields 0 and leaves the stream failed, which ends the loop at its next check.
    auto num = [&]() {
        double v = 0;
        in >> v;
        return v;
    };
    while (in >> std::ws && !in.eof()) {
        const int c = in.peek();
        if (std::isalpha(c)) {
            in.get(cmd);
            if (cmd == 'Z') {
                b.closeSubpath();
                afterClose = true;
                continue;
            }
        }
        if (afterClose && cmd != 'M') {
            b.moveTo(subStart);  // a command after Z starts a new subpath at the same point
        }
        afterClose = false;
        if (cmd == 'M') {
            // Separate initialisers run from left to right, so x is read before y; as function
            // arguments their order would be unspecified.
            const double x = num(), y = num();
            subStart = {x, y};
            b.moveTo(subStart);
            // Further number pairs after a move are lines.
            cmd = 'L';
        } else if (cmd == 'L') {
            const double x = num(), y = num();
            b.lineTo({x, y});
        } else if (cmd == 'C') {
            const double x1 = num(), y1 = num(), x2 = num(), y2 = num(), x = num(), y = num();
            b.curveTo({x1, y1}, {x2, y2}, {x, y});
        } else {
            // An unknown command, lower-case letters included, ends parsing, and the path read so
            // far is returned.
            break;
        }
    }
    return b.build();
}

namespace {
// Each pair takes two lines, the code and then its value: "  8\r\nCUT\r\n" gives {8, "CUT"}. stoi
// skips the blanks and the carriage return around the code but throws on a line without a number.
// A last code without a value is dropped.
std::vector<std::pair<int, std::string>> dxfPairs(const std::string& dxf) {
    std::vector<std::pair<int, std::string>> pairs;
    std::istringstream in(dxf);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        pairs.emplace_back(std::stoi(code), value);
    }
    return pairs;
}
}  // namespace

std::vector<DxfPolyline> dxfPolylines(const std::string& dxf) {
    std::vector<DxfPolyline> out;
    const auto pairs = dxfPairs(dxf);
    // Points into `out` and is set anew after each polyline is added, so growth of the vector
    // cannot leave it dangling.
    DxfPolyline* current = nullptr;
    bool inVertex = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [code, value] = pairs[i];
        if (code == 0) {
            inVertex = false;
            if (value == "POLYLINE") {
                out.emplace_back();
                current = &out.back();
            } else if (value == "VERTEX" && current) {
                current->points.emplace_back();
                inVertex = true;
            } else {
                // Any entity other than a vertex ends the polyline, so that entity's layer and
                // flags cannot overwrite those already read.
                current = value == "VERTEX" ? current : nullptr;
            }
            continue;
        }
        if (!current) continue;
        // Coordinates count only inside a vertex, layer and flags only outside it; a vertex's own
        // layer and flags are ignored.
        if (inVertex) {
            if (code == 10) current->points.back().x = std::stod(value);
            if (code == 20) current->points.back().y = std::stod(value);
        } else {
            if (code == 8) current->layer = value;
            // Bit 0 marks a closed polyline: 1 and 129 are closed, 128 is open.
            if (code == 70) current->closed = (std::stoi(value) & 1) != 0;
        }
    }
    return out;
}

std::vector<DxfEntity> dxfEntities(const std::string& dxf) {
    std::vector<DxfEntity> out;
    const auto pairs = dxfPairs(dxf);
    bool inEntities = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [code, value] = pairs[i];
        if (code == 2 && value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (code == 0 && value == "ENDSEC") break;
        if (code == 0) out.push_back({value, ""});
        // The first non-empty layer of an entity wins.
        if (code == 8 && !out.empty() && out.back().layer.empty()) out.back().layer = value;
    }
    return out;
}

std::string DxfEntityCodes::text(int code) const {
    for (const auto& [c, v] : codes)
        if (c == code) return v;
    return {};
}

// A value that is present but not numeric throws from stod; the fallback covers only a missing
// code.
double DxfEntityCodes::value(int code, double fallback) const {
    for (const auto& [c, v] : codes)
        if (c == code) return std::stod(v);
    return fallback;
}

std::vector<DxfEntityCodes> dxfEntityCodes(const std::string& dxf) {
    std::vector<DxfEntityCodes> out;
    bool inEntities = false;
    for (const auto& [code, value] : dxfPairs(dxf)) {
        if (code == 2 && value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (code == 0 && value == "ENDSEC") break;
        // The pair naming the section arrives while `out` is still empty and is dropped by the
        // check below.
        if (code == 0)
            out.push_back({value, {}});
        else if (!out.empty())
            out.back().codes.emplace_back(code, value);
    }
    return out;
}

// The value is the pair right after the name, whatever its code, so a point variable yields only
// its first coordinate.
std::string dxfHeaderValue(const std::string& dxf, const std::string& variable) {
    const auto pairs = dxfPairs(dxf);
    for (size_t i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].first == 9 && pairs[i].second == variable) return pairs[i + 1].second;
    return {};
}

bool pdfContainsText(const std::string& pdf, const std::string& text) {
    // A literal string matches only where `text` begins or ends it; the hex search below also
    // matches in the middle.
    if (pdf.find("(" + text) != std::string::npos || pdf.find(text + ")") != std::string::npos) return true;
    // UTF-16BE hex, as Cairo writes non-ASCII strings.
    std::string hex;
    // Expects well-formed UTF-8, as the lead byte alone sets the length. "ü" is C3 BC: 3 shifted
    // by 6 bits plus 3C gives 00FC.
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
        else { cp = c & 0x07; len = 4; }
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += len;
        char buf[16];
        // Above U+FFFF a surrogate pair is needed: U+1F600 becomes D83DDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            std::snprintf(buf, sizeof buf, "%04X%04X", 0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
        } else {
            std::snprintf(buf, sizeof buf, "%04X", cp);
        }
        hex += buf;
    }
    return pdf.find(hex) != std::string::npos;
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("stencil-export-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away access rights, which would block listing or removal, so they are
    // restored first, starting with the folder itself. The error_code keeps a failed change or
    // removal from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace stencil::exporttest
