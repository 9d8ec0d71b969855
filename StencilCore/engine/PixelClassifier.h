#pragma once
// The pixel classifier of the colour separation: assigns every pixel of a work image to one colour of a
// palette in CIELAB, protects details from the painting-ground colour, moves colours to the median of
// their pixels, resolves blends between colours, smooths the labels with a mode filter and drops
// colours too small to cut. Stateless; safe from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "StencilCore/engine/ColorSeparation.h"

namespace stencil::PixelClassifier {

using ColorSeparation::RGBCenter;

// A pixel's colour as bytes red, green, blue.
using PixelRGB = std::array<uint8_t, 3>;

// Result of `classifyPixels`.
struct PixelClassification {
    std::vector<uint8_t> labels;      // one colour index per pixel, row order
    std::vector<RGBCenter> centers;   // RGB centres of the whole colour list after all updates
    std::vector<int> indices;         // colours still in use (usable or painting ground), ascending
};

// Classifies pixel bytes in the engine layout (blue, green, red at bytes 0, 1, 2 of each pixel).
// `centers` is the palette as single-precision red, green, blue; only its first 256 colours are used
// (labels are bytes). `substrate` is the painting ground's (r, g, b), absent in bleach mode; `scale` is
// the mode-filter radius (no filter below 1). Returns an empty classification when the geometry does not
// fit `byteCount`, a side is not positive, bytesPerPixel < 3, or `centers` is empty.
PixelClassification classifyPixels(const uint8_t* bytes, size_t byteCount, int width, int height, int bytesPerRow,
                                   int bytesPerPixel, const std::vector<RGBCenter>& centers, double toleranceDE,
                                   const std::optional<std::array<int, 3>>& substrate, int scale);

// Mode-filter radius for a picture: max(2, round(min(width, height) / 400)).
int modeFilterScale(int width, int height);

// Per colour index 0 ... colorCount - 1: the per-channel median (r, g, b) of its pixels, or no value
// when it has none. Median: with m = (n + 1) / 2, the smallest value whose cumulative count reaches m.
// Labels at or above colorCount are ignored; `rgb` must have one entry per label (extra labels ignored).
std::vector<std::optional<PixelRGB>> medianColors(int colorCount, const std::vector<uint8_t>& labels,
                                                  std::span<const PixelRGB> rgb);

// Per colour index: its pixel count / number of pixels (/ 1 when there are no pixels).
std::vector<double> labelShares(int colorCount, const std::vector<uint8_t>& labels);

// Index among `candidates` of the colour nearest to `p` (squared CIE76, first of equal distances wins);
// 0 when `candidates` is empty. Candidates outside `colorLab` are skipped.
int nearestColor(const LabF& p, const std::vector<LabF>& colorLab, const std::vector<int>& candidates);

// Dissolves colour c into `others`: every pixel labelled c takes its nearest colour among `others`;
// c is removed from `usable` (the rest keep their order). `others` must hold indices into `colorLab`.
void dissolveColor(int c, std::vector<uint8_t>& labels, const std::vector<LabF>& colorLab,
                   std::span<const LabF> pixelLab, std::vector<int>& usable, const std::vector<int>& others);

// Dissolves colour c along the segment from u1 to u2: a pixel labelled c takes u1 when its projection
// parameter onto the segment is below 0.5, else u2; c is removed from `usable`. u1 and u2 must be
// indices into `colorLab`.
void dissolveColor(int c, std::vector<uint8_t>& labels, const std::vector<LabF>& colorLab,
                   std::span<const LabF> pixelLab, std::vector<int>& usable, int u1, int u2);

// Mode filter: each pixel takes the label most frequent in the (2h + 1)^2 window around it (clipped to
// the picture), ties to the smaller label. Returns the labels unchanged when h < 1 or the geometry does
// not match.
std::vector<uint8_t> modeFilter(const std::vector<uint8_t>& labels, int width, int height, int h);

}  // namespace stencil::PixelClassifier
