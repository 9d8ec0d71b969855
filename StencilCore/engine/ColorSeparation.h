#pragma once
// Colour separation of a work image: the engine's pixel layout, the sRGB -> CIELAB conversion, the
// palette (k-means seeded from a colour histogram, plus accent colours), lightest-first ordering, and
// `processLayers`, which turns a work image into one cleaned and bled mask per colour.
//
// Everything here is a stateless function of its arguments and safe to call from any thread.
//
// Label width: the pixel classifier stores one byte per pixel, so at most 256 colours can be told apart.
// `processLayers` lowers the number of accent colours so that k-means colours plus accents never exceed
// 256 (k-means gives at most 255), and the classifier adds detail colours only while it holds fewer than
// 255; labels therefore always fit a byte. (The classifier, called directly with more than 256 colours,
// uses the first 256.)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/CieLab.h"
#include "StencilCore/model/Mask.h"

namespace stencil {

// Arguments of a colour separation. Pixel values are work-image pixels.
struct ProcessLayersOptions {
    int k = 6;               // colours sought; clamped to 1 ... 255 for the k-means
    int bleedPx = 0;         // bleed radius, clamped to 0 ... 40; the lightest colour never bleeds
    int cleanVal = 0;        // clean-up radius c, clamped to 0 ... 40; specks below (2c + 1)^2 pixels go
    int bridgeWidth = 0;     // not read (the separation run bridges later)
    bool splitMode = false;  // not read
    int minIslandArea = 0;   // not read
    int accentColors = 0;    // accent colours to look for: none when <= 0, at most 6
    std::optional<std::array<int, 3>> substrateRef;  // r, g, b of the painting ground; absent in bleach mode
    double substrateToleranceDE = 10;                // CIE76 tolerance of the painting-ground match
};

// Result of a separation, lightest colour first; both lists have the same length.
struct ProcessLayersResult {
    std::vector<std::array<uint8_t, 3>> centers;  // b, g, r
    std::vector<MaskBytes> masks;                 // width * height bytes each, 255 = colour present
};

namespace ColorSeparation {

// A palette colour as bytes b, g, r (the order of StencilColor).
using PaletteColor = std::array<uint8_t, 3>;
// A classifier colour centre as single-precision red, green, blue (0 ... 255).
using RGBCenter = std::array<float, 3>;

// Samples of a picture: blue, green and red values of the sampled pixels, in sampling order.
struct Samples {
    std::vector<float> b, g, r;
};

// One final colour of a separation: `index` is the colour's position in the classifier's colour list
// (and the label value of its pixels); `luma` is Rec.601 luma of the bytes.
struct PaletteEntry {
    int index = 0;
    uint8_t b = 0, g = 0, r = 0;
    float luma = 0;
};

// Number of k-means iterations `processLayers` runs.
inline constexpr int kMeansIterations = 6;
// Most accent colours `processLayers` appends.
inline constexpr int maxAccentColors = 6;
// Most colours a one-byte label can tell apart.
inline constexpr int maxLabelColors = 256;

// The engine's sRGB -> CIELAB conversion (D65 white), the one implementation in CieLab under the
// engine's names.
// sRGB channel value 0 ... 255 -> linear 0 ... 1 in single precision.
inline float linearizeChannelF(float v) { return CieLab::linearizeFloat(v); }
// Integer channels (nominally 0 ... 255), all in double precision.
inline Lab labFromSRGB(int r, int g, int b) { return CieLab::fromSRGB(r, g, b); }
// Single-precision channels 0 ... 255, all in single precision.
inline LabF labFromSRGBFloat(float r, float g, float b) { return CieLab::fromSRGBFloat(r, g, b); }
// Already linearised red, green, blue (0 ... 1), in single precision.
inline LabF labFromLinearRGB(float r, float g, float b) { return CieLab::fromLinearRGBFloat(r, g, b); }

// The picture in the engine pixel layout (bytes blue, green, red, alpha; 32-bit little-endian, alpha
// first). A picture already in that layout is returned as it is (its bytes are used unchanged, a
// transparent premultiplied pixel reads black); any other is drawn over opaque white into a new bitmap.
// nullptr for a null picture or when no bitmap can be made.
ImageRef normalizedBGRA(const ImageRef& image);

// Every fourth pixel of every fourth row (x, y = 0, 4, 8, ...) of pixel bytes in the engine layout.
// Empty samples when the geometry does not fit `byteCount` or `bytesPerPixel` < 3.
Samples samplePixels(const uint8_t* bytes, size_t byteCount, int width, int height, int bytesPerRow,
                     int bytesPerPixel);

// Palette by k-means in RGB over the samples, seeded from a 512-bin histogram (top three bits per
// channel). At most k colours; fewer only when k exceeds the sample count. No samples (or unequal list
// lengths) or k < 1 give the single colour (128, 128, 128). Runs exactly `iterations` rounds.
std::vector<PaletteColor> kMeansPalette(const std::vector<float>& b, const std::vector<float>& g,
                                        const std::vector<float>& r, int k, int iterations);

// Accent colours: small, distinct clusters of samples lying farther than CIE76 28 from every palette
// colour and every earlier accent. At most `maxCount` colours, in the order found; empty when there are
// no samples or the lists differ in length.
std::vector<PaletteColor> findAccentColors(const std::vector<float>& b, const std::vector<float>& g,
                                           const std::vector<float>& r, const std::vector<PaletteColor>& palette,
                                           int maxCount);

// The entry of colour `index` of `centers` (single-precision red, green, blue): bytes rounded half away
// from zero and clamped, luma = 0.299 r + (0.587 g + 0.114 b). An index outside `centers` gives an
// entry of black with that index.
PaletteEntry paletteEntry(int index, const std::vector<RGBCenter>& centers);

// Sorts by luma, largest first; a stable sort, so equal lumas keep their order.
void sortLightestFirst(std::vector<PaletteEntry>& entries);

// The colour separation: palette, pixel classification, then per colour (lightest first) a mask of its
// pixels, cleaned when cleanVal > 0 and bled when bleedPx > 0 (never the lightest). Returns two empty
// lists for a null picture, one that cannot be normalised, or when memory runs out. Never throws.
ProcessLayersResult processLayers(const ImageRef& workImage, const ProcessLayersOptions& options);

}  // namespace ColorSeparation
}  // namespace stencil
