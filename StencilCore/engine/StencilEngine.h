#pragma once
// The engine object of a project: holds the settings that tracing shares across calls (trace scale,
// optional outside tracer, optional trace guide with its switch), each in its own lock-guarded box, and
// offers the trace dispatch, work-image preparation, colour separation and the adhesive edge mask.
//
// One engine is shared by the main thread and background work. Every box read copies the value out
// under the box's lock, every write replaces it under the lock; no call holds two locks, and the
// outside tracer is called only after its lock is released.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/geometry/SmoothFitTracer.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/CieLab.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilEnums.h"

namespace stencil {

class StencilEngine {
public:
    // An outside tracer: (mask, width, height, epsilon) -> paths, or no value to decline the mask.
    using ExternalTracer =
        std::function<std::optional<PathList>(std::span<const uint8_t> mask, int width, int height, double epsilon)>;

    // The prepared work image and its size.
    struct WorkImage {
        ImageRef cgImage;
        int workWidth = 0;
        int workHeight = 0;
    };

    static constexpr double referenceMMPerPx = 0.25;  // mm per reference pixel (settings given in pixels)
    static constexpr double targetMMPerPx = 0.2;      // mm per work pixel aimed at when sizing the work image
    static constexpr double minWorkDimension = 800;   // least longer side of the work image
    static constexpr double maxWorkDimension = 1600;  // greatest longer side of the work image

    // A fresh engine: trace scale 0.25 mm per pixel, no outside tracer, no guide, guide switch off.
    StencilEngine();
    StencilEngine(const StencilEngine&) = delete;
    StencilEngine& operator=(const StencilEngine&) = delete;

    // Traces one mask. An installed outside tracer goes first; when it declines (no value), `engine`
    // picks the smooth-fit tracer (level = epsilon clamped to 1...5, NaN as 5, truncated; the guide only
    // when the switch is on) or the polygon tracer (level = max(epsilon, 1) truncated, clamped to the int
    // range; NaN as 1). `minPointCount` is not used. Returns whatever the chosen tracer returns.
    // Uses the stored trace scale (traceMMPerPx), so it suits re-traces after a separation run.
    PathList traceContours(std::span<const uint8_t> mask, int width, int height, TracingEngine engine,
                           double epsilon, int minPointCount = 0) const;
    // The same dispatch at an explicit scale of `mmPerPx` millimetres per work pixel (not above 0.01 or
    // NaN: 0.01), leaving the stored scale alone. Runs that share one engine trace through this one, so a
    // run never picks up the scale another run stored meanwhile.
    PathList traceContours(std::span<const uint8_t> mask, int width, int height, TracingEngine engine,
                           double epsilon, int minPointCount, double mmPerPx) const;

    // Scales the picture down (never up) so its longer side is at most `maxDimension` (sides truncated,
    // at least 1; a NaN `maxDimension` leaves the size, a non-positive one gives 1 × 1) and composites it
    // over opaque white into the BGRA premultiplied layout with medium interpolation. No value for a
    // missing picture or when no bitmap or image can be made.
    static std::optional<WorkImage> prepareWorkImage(const ImageRef& picture, double maxDimension);

    // Separates the work image into colour masks (lightest colour first); empty when it cannot be read.
    static ProcessLayersResult processLayers(const ImageRef& workImage, const ProcessLayersOptions& options);

    // An edge mask (0/255) of the picture's width × height: Sobel |Gx| + |Gy| > 100 on the Rec.601 grey
    // image, outermost rows and columns 0. All zero for a picture with a side of 2 or less or with pixel
    // data too short to read; empty for a missing picture.
    static MaskBytes generateAdhesiveMasterMask(const ImageRef& picture);

    // The settings boxes.
    ExternalTracer externalTracer() const;
    void setExternalTracer(ExternalTracer tracer);
    std::optional<TraceGuide> traceGuide() const;
    void setTraceGuide(std::optional<TraceGuide> guide);
    bool softGuideEnabled() const;
    void setSoftGuideEnabled(bool enabled);
    // Millimetres per work pixel used by later traces. Values not above 0.01 (and NaN) store 0.01.
    double traceMMPerPx() const;
    void setTraceMMPerPx(double mmPerPx);

    // Longer side of the work image: round(max(aspectHW, 1) × max(motifWidthMM, 1) ÷ 0.2) clamped to
    // 800...1600; NaN arguments count as 1.
    static double workDimension(double motifWidthMM, double aspectHW);
    // Work pixels per reference pixel: 0.25 ÷ (motifWidthMM ÷ workWidth), or 1 unless both are positive.
    static double pxScale(double motifWidthMM, int workWidth);
    // CIE76 distance of two 8-bit sRGB colours.
    static double deltaE(int r1, int g1, int b1, int r2, int g2, int b2);

    // The engine pixel layout (BGRA premultiplied first) of any picture; nullptr when it cannot be made.
    static ImageRef normalizedBGRA(const ImageRef& picture);

    // The engine's sRGB -> CIELAB conversion: double precision from integer channels, single precision
    // from channel values 0...255, and single precision from already linearised values 0...1.
    static Lab labFromSRGB(int r, int g, int b);
    static LabF labFromSRGBFloat(float r, float g, float b);
    static LabF labFromLinearRGB(float r, float g, float b);

    // The level each tracer gets for an epsilon (shared with the separation run).
    static int smoothFitLevel(double epsilon);
    static int polygonLevel(double epsilon);

private:
    struct ScaleBox {
        mutable std::mutex lock;
        double value = referenceMMPerPx;
    };
    struct TracerBox {
        mutable std::mutex lock;
        ExternalTracer value;
    };
    struct GuideBox {
        mutable std::mutex lock;
        std::optional<TraceGuide> guide;
        bool enabled = false;
    };

    const std::unique_ptr<ScaleBox> scaleBox_;
    const std::unique_ptr<TracerBox> tracerBox_;
    const std::unique_ptr<GuideBox> guideBox_;
};

}  // namespace stencil
