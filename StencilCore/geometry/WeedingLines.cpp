/*
 * Lays a grid of straight lines over a sheet and cuts it into segments that keep away from the
 * contours except for short approaches to them. The contours are drawn into a gray raster as wide
 * bands with narrow cut lines on top, and each grid line is then sampled against that raster and
 * split into pieces. Distances are in millimetres throughout; only the raster works in pixels. A
 * separate function builds the outline of a cross.
 */
#include "StencilCore/geometry/WeedingLines.h"

#include "StencilCore/graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace stencil {
namespace {

// The 0.5 mm sample step is 1.5 pixels at this scale, and a 1.2 mm cut line is 3.6 pixels wide, so
// a grid line crossing it cannot slip through between two samples.
constexpr double kPixelsPerMM = 3.0;
// Caps the raster memory. A sheet of 2000 x 2000 mm needs 36,000,000 pixels and passes, while 2200
// x 2200 mm would need 43,560,000 and yields no segments.
constexpr double kMaxRasterPixels = 39'999'999.0;
constexpr double kCutLineWidthMM = 1.2;
// The raster is drawn with grays 0, 0.5 and 1 only, so the two thresholds sit well between the
// stored values and tolerate rounding of the middle gray.
constexpr uint8_t kCutThreshold = 201;
constexpr uint8_t kBandThreshold = 61;

enum class SampleClass : uint8_t { Free, Band, Cut };

// Read access to the drawn raster (row 0 at the top of the sheet).
struct Raster {
    // Borrowed from the bitmap, which has to outlive this view.
    const uint8_t* bytes = nullptr;
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytesPerRow = 0;

    SampleClass classAt(double xMM, double yMM) const {
        // Clamping lets a sample on the far edge read the last pixel: at 100 mm on a 100 mm sheet
        // the column would be 300, one past the end, and becomes 299.
        const double column = std::clamp(std::trunc(kPixelsPerMM * xMM), 0.0, static_cast<double>(width - 1));
        const double row = std::clamp(std::trunc(kPixelsPerMM * yMM), 0.0, static_cast<double>(height - 1));
        const size_t index = static_cast<size_t>(row) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(column);
        const uint8_t value = bytes[index];
        if (value >= kCutThreshold) return SampleClass::Cut;
        if (value >= kBandThreshold) return SampleClass::Band;
        return SampleClass::Free;
    }
};

// A grid line: the classes of its samples every 0.5 mm. Appends its segments as
// (start, end) positions along the line in millimetres.
void segmentsAlongLine(const std::vector<SampleClass>& samples, double gap, double minLengthMM,
                       std::vector<std::pair<double, double>>& out) {
    // Cut samples split the line into runs s ... e. Within each run, keep marks the usable
    // samples, and each unbroken stretch p ... q of them becomes one candidate segment.
    const int64_t n = static_cast<int64_t>(samples.size()) - 1;
    std::vector<bool> keep(samples.size());
    int64_t i = 0;
    while (i <= n) {
        if (samples[i] == SampleClass::Cut) {
            ++i;
            continue;
        }
        const int64_t s = i;
        int64_t e = s;
        while (e + 1 <= n && samples[e + 1] != SampleClass::Cut) ++e;
        // A run that does not begin at sample 0 must follow a cut sample, and one that ends before
        // n must precede one. The ends of the sheet do not count as crossings.
        const bool startsAtCrossing = s > 0;
        const bool endsAtCrossing = e < n;

        // Band stretches are dropped unless they are a short approach to a crossing.
        for (int64_t k = s; k <= e; ++k) keep[k] = samples[k] == SampleClass::Free;
        int64_t a = s;
        while (a <= e) {
            if (samples[a] != SampleClass::Band) {
                ++a;
                continue;
            }
            int64_t b = a;
            while (b + 1 <= e && samples[b + 1] == SampleClass::Band) ++b;
            const double lengthMM = static_cast<double>(b - a + 1) * 0.5;
            const bool touchesCrossing = (a == s && startsAtCrossing) || (b == e && endsAtCrossing);
            // With gap = 2 the limit is 3.4 mm: 6 band samples (3.0 mm) next to a cut are kept, 7
            // (3.5 mm) are dropped. A line meeting a contour steeply thus reaches it, while one
            // running alongside it is interrupted.
            if (touchesCrossing && lengthMM <= 1.7 * gap) {
                for (int64_t k = a; k <= b; ++k) keep[k] = true;
            }
            a = b + 1;
        }

        int64_t p = s;
        while (p <= e) {
            if (!keep[p]) {
                ++p;
                continue;
            }
            int64_t q = p;
            while (q + 1 <= e && keep[q + 1]) ++q;
            double start = 0.5 * static_cast<double>(p);
            double end = 0.5 * static_cast<double>(q);
            // Next to a cut the segment grows by half a sample step towards it. Samples 10 to 20
            // between two cuts give 4.75 to 10.25 mm, and the minimum length is tested on this
            // extended length.
            if (p == s && startsAtCrossing) start -= 0.25;
            if (q == e && endsAtCrossing) end += 0.25;
            if (end - start >= minLengthMM) out.emplace_back(start, end);
            p = q + 1;
        }
        i = e + 1;
    }
}

// Positions marginMM + i * gridMM (i = 1, 2, ...) below extentMM - marginMM, or no value when
// there would be more lines than `maxLines` (a grid finer than the raster can resolve).
std::optional<std::vector<double>> gridPositions(double marginMM, double gridMM, double extentMM, int64_t maxLines) {
    // For a margin of 5, a grid of 10 and an extent of 40 the positions are 15 and 25; 35 is not
    // below the limit of 35. An empty list means that no line fits, which is not a failure, unlike
    // nullopt.
    std::vector<double> positions;
    const double limit = extentMM - marginMM;
    const double first = marginMM + gridMM;
    if (!(first < limit)) return positions;
    // Estimating the count first rejects an extremely fine grid before the list grows. The
    // estimate may be one too high, hence the slack; the check inside the loop counts exactly.
    const double estimate = (limit - first) / gridMM + 1.0;
    if (!(estimate <= static_cast<double>(maxLines) + 1.0)) return std::nullopt;
    for (int64_t i = 1;; ++i) {
        const double position = marginMM + static_cast<double>(i) * gridMM;
        if (!(position < limit)) break;
        if (static_cast<int64_t>(positions.size()) >= maxLines + 1) return std::nullopt;
        positions.push_back(position);
    }
    return positions;
}

} // namespace

std::vector<WeedingSegment> StencilExporter::weedingSegments(const PathList& paths, double scaleX, double scaleY,
                                                             double offsetX, double offsetY, double totalWidthMM,
                                                             double totalHeightMM, double marginMM, double gridMM,
                                                             double gapMM, double minLengthMM) {
    // The negated comparisons also reject NaN.
    if (!(gridMM > 0.0) || !(totalWidthMM > 0.0) || !(totalHeightMM > 0.0)) return {};
    if (!std::isfinite(gridMM) || !std::isfinite(totalWidthMM) || !std::isfinite(totalHeightMM)) return {};

    // Sizes are checked in double before any conversion so a huge sheet cannot overflow.
    const double rasterWidth = std::ceil(kPixelsPerMM * totalWidthMM);
    const double rasterHeight = std::ceil(kPixelsPerMM * totalHeightMM);
    if (rasterWidth < 1.0 || rasterHeight < 1.0 || rasterWidth * rasterHeight > kMaxRasterPixels) return {};
    const int W = static_cast<int>(rasterWidth);
    const int H = static_cast<int>(rasterHeight);

    // The raster height in pixels caps the horizontal lines and its width the vertical ones. If
    // either direction exceeds its cap, no segments are returned at all.
    const auto horizontal = gridPositions(marginMM, gridMM, totalHeightMM, H);
    const auto vertical = gridPositions(marginMM, gridMM, totalWidthMM, W);
    if (!horizontal || !vertical) return {};

    std::optional<Bitmap> bitmap = Bitmap::create(W, H, PixelLayout::Gray);
    if (!bitmap) return {};
    // Smoothed edges would blend white into black and produce grays that read as band where there
    // is none.
    bitmap->setShouldAntialias(false);
    bitmap->setFillGray(0.0);
    bitmap->fillRect(Rect{0.0, 0.0, static_cast<double>(W), static_cast<double>(H)});
    // The background is filled in pixel units before this point. From here on drawing is in
    // millimetres with y running down the sheet, matching the row order that classAt expects.
    bitmap->translate(0.0, static_cast<double>(H));
    bitmap->scale(kPixelsPerMM, -kPixelsPerMM);

    const AffineTransform toSheet{scaleX, 0.0, 0.0, scaleY, offsetX, offsetY};
    PathList contours;
    contours.reserve(paths.size());
    for (const Path& path : paths) {
        Path transformed = path.transformed(toSheet);
        const Rect box = transformed.boundingBox();
        // A contour with non-finite coordinates cannot be placed on the sheet.
        if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) ||
            !std::isfinite(box.height))
            continue;
        contours.push_back(std::move(transformed));
    }

    // A band wider than the sheet covers it all; limiting it keeps the stroke finite.
    const double gap = std::min(gapMM > 0.5 ? gapMM : 0.5, totalWidthMM + totalHeightMM);
    // A stroke is centred on its contour, so twice the gap reaches one gap to each side. All bands
    // are drawn before the first cut line; otherwise the band of a later contour could paint over
    // the cut of an earlier one.
    bitmap->setStrokeGray(0.5);
    bitmap->setLineWidth(2.0 * gap);
    for (const Path& contour : contours) bitmap->strokePath(contour);
    bitmap->setStrokeGray(1.0);
    bitmap->setLineWidth(kCutLineWidthMM);
    for (const Path& contour : contours) bitmap->strokePath(contour);

    const Raster raster{bitmap->data(), W, H, bitmap->bytesPerRow()};

    std::vector<WeedingSegment> result;
    std::vector<std::pair<double, double>> pieces;

    // Number of 0.5 mm steps, rounded down; the samples include both ends, hence one more. A sheet
    // 100.3 mm wide gives 200 steps with the last sample at 100.0 mm.
    const int64_t nX = static_cast<int64_t>(2.0 * totalWidthMM);
    if (nX > 0) {
        std::vector<SampleClass> samples(static_cast<size_t>(nX) + 1);
        for (double y : *horizontal) {
            for (int64_t i = 0; i <= nX; ++i) samples[i] = raster.classAt(0.5 * static_cast<double>(i), y);
            // segmentsAlongLine only appends, so the pieces of the previous line must be cleared
            // first.
            pieces.clear();
            segmentsAlongLine(samples, gap, minLengthMM, pieces);
            for (const auto& [start, end] : pieces) result.push_back({start, y, end, y});
        }
    }
    const int64_t nY = static_cast<int64_t>(2.0 * totalHeightMM);
    if (nY > 0) {
        std::vector<SampleClass> samples(static_cast<size_t>(nY) + 1);
        for (double x : *vertical) {
            for (int64_t i = 0; i <= nY; ++i) samples[i] = raster.classAt(x, 0.5 * static_cast<double>(i));
            pieces.clear();
            segmentsAlongLine(samples, gap, minLengthMM, pieces);
            for (const auto& [start, end] : pieces) result.push_back({x, start, x, end});
        }
    }
    return result;
}

std::vector<WeedingSegment> StencilExporter::weedingSegments(const PathList& paths,
                                                             const WeedingParameters& parameters) {
    return weedingSegments(paths, parameters.scaleX, parameters.scaleY, parameters.offsetX, parameters.offsetY,
                           parameters.totalWidthMM, parameters.totalHeightMM, parameters.marginMM,
                           parameters.gridMM, parameters.gapMM, parameters.minLengthMM);
}

std::vector<Point> StencilExporter::createCrosshairPolygon(Point center, double sizeMM, double barWidthMM) {
    // Walks the twelve corners of the cross once around, without repeating the first. With centre
    // (0, 0), size 10 and bar width 2, a is 1 and s is 5: the outline starts at (-1, -5) and ends
    // at the inner corner (-1, -1).
    const double a = barWidthMM / 2.0;
    const double s = sizeMM / 2.0;
    const double cx = center.x;
    const double cy = center.y;
    return {{cx - a, cy - s}, {cx + a, cy - s}, {cx + a, cy - a}, {cx + s, cy - a},
            {cx + s, cy + a}, {cx + a, cy + a}, {cx + a, cy + s}, {cx - a, cy + s},
            {cx - a, cy + a}, {cx - s, cy + a}, {cx - s, cy - a}, {cx - a, cy - a}};
}

} // namespace stencil
