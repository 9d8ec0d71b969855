#pragma once
// Helpers of the export tests: a synthetic film, and readers that parse written SVG, DXF and PDF back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilLayer.h"

namespace stencil::exporttest {

/// A film of `width` x `height` work pixels: a disc with a round hole (cubic curves, hole drawn with
/// the same winding as its outer contour) and a rectangle, plus the mask rasterised from them.
struct SyntheticFilm {
    int width = 200, height = 150;
    PathList paths;
    MaskBytes mask;
};
SyntheticFilm makeSyntheticFilm(double offsetX = 0);

/// A layer holding a synthetic film as film A (and, when `withB`, a shifted copy as film B).
StencilLayer makeLayer(StencilColor color, double offsetX, bool withB);

/// Circle of four cubic arcs, clockwise on a y-down raster when `clockwise`.
void addCircle(PathBuilder& b, Point c, double r, bool clockwise);

/// Rasterises paths (even-odd, no antialiasing) into a width x height mask, y down.
MaskBytes rasterise(const PathList& paths, int width, int height);

/// Number of bytes in which two masks differ (every byte when the sizes differ).
size_t differingPixels(const MaskBytes& a, const MaskBytes& b);

std::string readText(const std::filesystem::path& file);

/// The `d` attributes of the <path> elements inside the SVG group with id `group`.
std::vector<std::string> svgPathData(const std::string& svg, const std::string& group);

/// Parses SVG path data of the commands M, L, C, Z (absolute, as our writer emits) into a path.
Path parseSvgPathData(const std::string& d);

struct DxfPolyline {
    std::string layer;
    bool closed = false;
    std::vector<Point> points;
};
struct DxfEntity {
    std::string type, layer;
};
/// Every POLYLINE of a DXF document with its vertices, and every entity type/layer in order.
std::vector<DxfPolyline> dxfPolylines(const std::string& dxf);
std::vector<DxfEntity> dxfEntities(const std::string& dxf);
/// An entity of the ENTITIES section with all its group codes in order (its vertices are entities of
/// their own). `value` gives the first value of a code, `fallback` when it has none.
struct DxfEntityCodes {
    std::string type;
    std::vector<std::pair<int, std::string>> codes;
    std::string text(int code) const;
    double value(int code, double fallback) const;
};
std::vector<DxfEntityCodes> dxfEntityCodes(const std::string& dxf);
/// Value of a header variable (the first value line after it), empty when absent.
std::string dxfHeaderValue(const std::string& dxf, const std::string& variable);

/// True when a PDF written by Cairo carries `text` as a string (literal or UTF-16 hex form).
bool pdfContainsText(const std::string& pdf, const std::string& text);

/// A fresh empty folder below the system temp folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace stencil::exporttest
