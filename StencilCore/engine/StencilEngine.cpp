/*
 * Keeps the settings that tracing shares behind locks, sends each mask to one of three tracers,
 * and prepares the pixel data a separation run works on. A picture is first reduced by
 * prepareWorkImage, its colours are then split into masks by processLayers, and each mask becomes
 * paths in traceContours. Only the accessors and traceContours touch the locked settings. The
 * other operations are static and work from their arguments alone, so they need no engine object.
 * Colour conversion and separation are passed on to ColorSeparation.
 */
#include "StencilCore/engine/StencilEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/geometry/PolygonTracer.h"
#include "StencilCore/graphics/Bitmap.h"

namespace stencil {

namespace {
// Keeps the divisor in traceContours positive: at the floor the polygon scale is 0.25 / 0.01 = 25,
// its largest value.
double clampedTraceScale(double mmPerPx) { return mmPerPx > 0.01 ? mmPerPx : 0.01; }  // NaN gives the floor
}  // namespace

// The boxes are made once and their pointers are const, so no method has to test them for null and
// each mutex keeps its address for the engine's life.
StencilEngine::StencilEngine()
    : scaleBox_(std::make_unique<ScaleBox>()),
      tracerBox_(std::make_unique<TracerBox>()),
      guideBox_(std::make_unique<GuideBox>()) {}

// ---------------------------------------------------------------------------------------------------------
// Settings boxes

StencilEngine::ExternalTracer StencilEngine::externalTracer() const {
    std::lock_guard<std::mutex> guard(tracerBox_->lock);
    // The return value is copied before the guard lets go, so a caller's tracer stays usable even
    // if another thread replaces the stored one.
    return tracerBox_->value;
}

void StencilEngine::setExternalTracer(ExternalTracer tracer) {
    // Swap under the lock, destroy the old closure after releasing it.
    {
        std::lock_guard<std::mutex> guard(tracerBox_->lock);
        // Afterwards the parameter holds the old closure. Its destructor may run outside code, and
        // if that called back into the engine with the lock still held, it would deadlock on the
        // non-recursive mutex.
        std::swap(tracerBox_->value, tracer);
    }
}

std::optional<TraceGuide> StencilEngine::traceGuide() const {
    std::lock_guard<std::mutex> guard(guideBox_->lock);
    return guideBox_->guide;
}

// Storing a guide does not switch it on, and storing no value removes it while leaving the switch
// as it was.
void StencilEngine::setTraceGuide(std::optional<TraceGuide> guide) {
    std::lock_guard<std::mutex> guard(guideBox_->lock);
    guideBox_->guide = std::move(guide);
}

bool StencilEngine::softGuideEnabled() const {
    std::lock_guard<std::mutex> guard(guideBox_->lock);
    return guideBox_->enabled;
}

void StencilEngine::setSoftGuideEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(guideBox_->lock);
    guideBox_->enabled = enabled;
}

double StencilEngine::traceMMPerPx() const {
    std::lock_guard<std::mutex> guard(scaleBox_->lock);
    return scaleBox_->value;
}

void StencilEngine::setTraceMMPerPx(double mmPerPx) {
    // Clamped on the way in, so a reader never sees a scale below 0.01.
    const double stored = clampedTraceScale(mmPerPx);
    std::lock_guard<std::mutex> guard(scaleBox_->lock);
    scaleBox_->value = stored;
}

// ---------------------------------------------------------------------------------------------------------
// Tracing

int StencilEngine::smoothFitLevel(double epsilon) {
    double level;
    // Fractions are cut, not rounded: 2.7 gives level 2 and 4.99 gives 4. NaN fails both
    // comparisons and so reaches the last branch.
    if (epsilon >= 1 && epsilon < 5) {
        level = epsilon;
    } else if (epsilon < 1) {
        level = 1;
    } else {
        level = 5;  // 5 and above, and NaN
    }
    return static_cast<int>(level);
}

int StencilEngine::polygonLevel(double epsilon) {
    // The epsilon comes from project files: clamp in double before converting so that a huge or
    // non-finite value cannot overflow the integer level.
    if (std::isnan(epsilon)) return 1;
    // NaN has to be gone by now, because clamp would let it through to the integer conversion. The
    // largest int is exact in double, so 1e20 ends at 2147483647.
    const double level = std::clamp(epsilon, 1.0, static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(level);
}

PathList StencilEngine::traceContours(std::span<const uint8_t> mask, int width, int height, TracingEngine engine,
                                      double epsilon, int minPointCount) const {
    // The stored scale is read once here, so a change made by another thread during the trace has
    // no effect on it.
    return traceContours(mask, width, height, engine, epsilon, minPointCount, traceMMPerPx());
}

PathList StencilEngine::traceContours(std::span<const uint8_t> mask, int width, int height, TracingEngine engine,
                                      double epsilon, int /*minPointCount*/, double mmPerPx) const {
    mmPerPx = clampedTraceScale(mmPerPx);
    // Working on a copy lets the outside tracer call the engine's own accessors without
    // deadlocking.
    const ExternalTracer outside = externalTracer();
    if (outside) {
        // An empty path list still counts as an answer and ends the dispatch; only a missing value
        // falls through to the built-in tracers.
        if (std::optional<PathList> paths = outside(mask, width, height, epsilon)) return std::move(*paths);
    }
    if (engine == TracingEngine::smoothFit) {
        std::optional<TraceGuide> guide;
        bool enabled = false;
        {
            // Switch and guide are read under one lock so that they belong together; two separate
            // accessor calls could pair an old switch with a new guide.
            std::lock_guard<std::mutex> lock(guideBox_->lock);
            enabled = guideBox_->enabled;
            if (enabled) guide = guideBox_->guide;
        }
        const int level = smoothFitLevel(epsilon);
        return SmoothFitTracer::traceContours(mask, width, height, level, mmPerPx,
                                              enabled ? guide : std::nullopt);
    }
    const int level = polygonLevel(epsilon);
    // Work pixels per reference pixel: at 0.125 mm per work pixel the scale is 0.25 / 0.125 = 2.
    const double scale = referenceMMPerPx / mmPerPx;
    return tracePolygonContours(mask, width, height, level, scale);
}

// ---------------------------------------------------------------------------------------------------------
// Work image and adhesive mask

std::optional<StencilEngine::WorkImage> StencilEngine::prepareWorkImage(const ImageRef& picture,
                                                                        double maxDimension) {
    if (!picture) return std::nullopt;
    const int w = picture->width(), h = picture->height();
    if (w <= 0 || h <= 0) return std::nullopt;
    const double longer = std::max(static_cast<double>(w), static_cast<double>(h));
    // For 4000 × 3000 and a limit of 1600 the scale is 0.4, giving 1600 × 1200.
    const double scale = longer > maxDimension ? maxDimension / longer : 1.0;
    // w × scale never exceeds w, so the truncation stays in range; a negative scale ends at the floor 1.
    const int workWidth = std::max(1, static_cast<int>(std::max(w * scale, 0.0)));
    // The floor matters for very thin pictures: a height of 2 at scale 0.4 is 0.8, which truncates
    // to 0 and is raised to 1.
    const int workHeight = std::max(1, static_cast<int>(std::max(h * scale, 0.0)));

    // Drawn over opaque white with medium interpolation (an opaque picture that already fits is copied).
    RasterOptions options;
    options.layout = PixelLayout::BGRAPremultipliedFirst;
    options.fillWhiteFirst = true;
    options.interpolation = Interpolation::Medium;
    auto bytes = rasterizePicture(*picture, workWidth, workHeight, options);
    if (!bytes) return std::nullopt;
    ImageRef image = Image::make(workWidth, workHeight, PixelLayout::BGRAPremultipliedFirst, std::move(*bytes));
    if (!image) return std::nullopt;
    return WorkImage{std::move(image), workWidth, workHeight};
}

MaskBytes StencilEngine::generateAdhesiveMasterMask(const ImageRef& picture) {
    ImageRef image = normalizedBGRA(picture);
    // If the conversion fails, the picture's own layout is used, which is why row stride and pixel
    // size are read from the image below.
    if (!image) image = picture;
    if (!image) return {};
    const int W = image->width(), H = image->height();
    const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
    MaskBytes mask(n, 0);
    // Without an interior pixel there is no complete 3 × 3 neighbourhood to measure.
    if (W <= 2 || H <= 2) return mask;

    const size_t bpr = static_cast<size_t>(image->bytesPerRow());
    const size_t p = static_cast<size_t>(image->bitsPerPixel() / 8);
    const std::vector<uint8_t>& data = image->data();
    // Unreadable pixel data (too short for the three colour bytes of the last pixel) gives a blank mask.
    if (data.size() < (static_cast<size_t>(H) - 1) * bpr + (static_cast<size_t>(W) - 1) * p + 3) return mask;

    std::vector<uint8_t> grey(n);
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = data.data() + static_cast<size_t>(y) * bpr;
        for (int x = 0; x < W; ++x) {
            const uint8_t* px = row + static_cast<size_t>(x) * p;
            const float g = 0.114f * px[0] + (0.587f * px[1] + 0.299f * px[2]);
            // Truncated to a whole level: pure red gives 0.299 × 255 = 76.245, stored as 76.
            grey[static_cast<size_t>(y) * W + x] = g <= 0 ? 0 : static_cast<uint8_t>(std::min(g, 255.0f));
        }
    }
    // Leaving out the border keeps all eight neighbours inside the buffer.
    for (int y = 1; y <= H - 2; ++y) {
        const uint8_t* above = grey.data() + static_cast<size_t>(y - 1) * W;
        const uint8_t* here = grey.data() + static_cast<size_t>(y) * W;
        const uint8_t* below = grey.data() + static_cast<size_t>(y + 1) * W;
        for (int x = 1; x <= W - 2; ++x) {
            const int tl = above[x - 1], t = above[x], tr = above[x + 1];
            const int l = here[x - 1], r = here[x + 1];
            const int bl = below[x - 1], b = below[x], br = below[x + 1];
            const int gx = (tr + br - tl - bl) + 2 * (r - l);
            const int gy = (bl + br - tl - tr) + 2 * (b - t);
            // A straight vertical step of s grey levels gives |gx| = 4s and gy = 0, so 26 levels
            // (104) are marked and 25 (exactly 100) are not. The pixels on both sides of the step
            // see it, so such an edge is two pixels wide.
            if (std::abs(gx) + std::abs(gy) > 100) mask[static_cast<size_t>(y) * W + x] = 255;
        }
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------------------
// Static helpers

double StencilEngine::workDimension(double motifWidthMM, double aspectHW) {
    const double aspect = std::isnan(aspectHW) ? 1.0 : std::max(aspectHW, 1.0);
    const double motif = std::isnan(motifWidthMM) ? 1.0 : std::max(motifWidthMM, 1.0);
    // A motif 200 mm wide with aspect 1.5 gives 300 / 0.2 = 1500. A landscape aspect below 1
    // counts as 1, because the width is then the longer side.
    const double side = std::round(aspect * motif / targetMMPerPx);  // half away from zero
    return std::clamp(side, minWorkDimension, maxWorkDimension);
}

double StencilEngine::pxScale(double motifWidthMM, int workWidth) {
    // A 400 mm motif over 800 pixels is 0.5 mm per pixel, so the result is 0.5. A NaN width fails
    // the test and gives 1.
    if (motifWidthMM > 0 && workWidth > 0) return referenceMMPerPx / (motifWidthMM / workWidth);
    return 1.0;
}

// Uses the same conversion as the separation, so its distances can be compared with tolerances
// applied there.
double StencilEngine::deltaE(int r1, int g1, int b1, int r2, int g2, int b2) {
    const Lab p = labFromSRGB(r1, g1, b1);
    const Lab q = labFromSRGB(r2, g2, b2);
    const double dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

// ---------------------------------------------------------------------------------------------------------
// Colour separation (the course lives in ColorSeparation)

ProcessLayersResult StencilEngine::processLayers(const ImageRef& workImage, const ProcessLayersOptions& options) {
    return ColorSeparation::processLayers(workImage, options);
}

ImageRef StencilEngine::normalizedBGRA(const ImageRef& picture) { return ColorSeparation::normalizedBGRA(picture); }

Lab StencilEngine::labFromSRGB(int r, int g, int b) { return ColorSeparation::labFromSRGB(r, g, b); }

LabF StencilEngine::labFromSRGBFloat(float r, float g, float b) {
    return ColorSeparation::labFromSRGBFloat(r, g, b);
}

LabF StencilEngine::labFromLinearRGB(float r, float g, float b) {
    return ColorSeparation::labFromLinearRGB(r, g, b);
}

}  // namespace stencil
