// Speed of the colour separation steps on a generated 1600 x 1200 photo-like picture: the palette
// (sampling + k-means), the pixel classifier, clean-up with bleed of every colour mask, and the whole
// separation, each for K = 2, 6 and 12 colours.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/engine/MaskCleanup.h"
#include "StencilCore/engine/PixelClassifier.h"

namespace {

using namespace stencil;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Smooth background gradients, soft-edged blobs of colour and sensor-like noise, from a fixed seed.
const ImageRef& photoLikePicture() {
    static const ImageRef image = [] {
        std::mt19937 rng(20261216);
        // The seed fixes the generator's output, but the standard leaves the algorithms of the
        // distributions open, so pictures are repeatable with one standard library and may differ
        // between two.
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::normal_distribution<double> noise(0.0, 4.0);
        struct Blob {
            double cx, cy, rx, ry, r, g, b;
        };
        std::vector<Blob> blobs;
        for (int i = 0; i < 40; ++i) {
            // The values of a braced list are evaluated from left to right, which keeps the seven
            // draws in a fixed order. Moving them into function arguments would lose that
            // guarantee. Radii range from 30 to 280 pixels, and a centre can lie near an edge so
            // that its blob is cut off.
            blobs.push_back({u(rng) * kWidth, u(rng) * kHeight, 30 + u(rng) * 250, 30 + u(rng) * 250, u(rng) * 255,
                             u(rng) * 255, u(rng) * 255});
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                double r = 90 + 100.0 * x / kWidth;
                double g = 140 + 60.0 * std::sin(y * 0.004);
                double b = 200 - 120.0 * y / kHeight;
                // Blobs are blended in list order, so a later one covers earlier ones where they
                // overlap.
                for (const Blob& bl : blobs) {
                    const double dx = (x - bl.cx) / bl.rx;
                    const double dy = (y - bl.cy) / bl.ry;
                    const double d = dx * dx + dy * dy;
                    if (d < 1.2) {
                        // d is 1 on the ellipse with radii rx and ry. Up to there the blob's
                        // colour replaces what is below; at d = 1.1 the mix is half and half, and
                        // at 1.2 it has faded to nothing.
                        const double a = std::clamp((1.2 - d) * 5.0, 0.0, 1.0);  // soft edge
                        r += (bl.r - r) * a;
                        g += (bl.g - g) * a;
                        b += (bl.b - b) * a;
                    }
                }
                uint8_t* p = bytes.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
                // Noise is added after the blending, with a separate draw for each channel, so
                // blobs are as grainy as the background. The clamp must come before the cast,
                // because converting a double outside the range of uint8_t is undefined. The bytes
                // go in as blue, green, red, and with alpha at 255 the premultiplied values equal
                // the plain colours.
                p[0] = static_cast<uint8_t>(std::clamp(b + noise(rng), 0.0, 255.0));
                p[1] = static_cast<uint8_t>(std::clamp(g + noise(rng), 0.0, 255.0));
                p[2] = static_cast<uint8_t>(std::clamp(r + noise(rng), 0.0, 255.0));
                p[3] = 255;
            }
        }
        return Image::make(kWidth, kHeight, PixelLayout::BGRAPremultipliedFirst, std::move(bytes));
    }();
    return image;
}

ColorSeparation::Samples samplesOf(const ImageRef& img) {
    return ColorSeparation::samplePixels(img->data().data(), img->data().size(), img->width(), img->height(),
                                         img->bytesPerRow(), 4);
}

std::vector<ColorSeparation::RGBCenter> paletteCenters(int k) {
    const auto s = samplesOf(photoLikePicture());
    const auto pal = ColorSeparation::kMeansPalette(s.b, s.g, s.r, k, ColorSeparation::kMeansIterations);
    std::vector<ColorSeparation::RGBCenter> centers;
    // The planes go into the clustering as b, g, r, and each palette entry is read from index 2
    // down to 0 to fill the centre. Both orders must change together, or red and blue are swapped
    // in the classifier.
    for (const auto& p : pal) centers.push_back({float(p[2]), float(p[1]), float(p[0])});
    return centers;
}

// Prepares the labels for the clean-up benchmark, with the same arguments as the call timed in
// BM_Classifier.
PixelClassifier::PixelClassification classification(int k) {
    const ImageRef& img = photoLikePicture();
    return PixelClassifier::classifyPixels(img->data().data(), img->data().size(), kWidth, kHeight, img->bytesPerRow(), 4,
                                           paletteCenters(k), 10.0, std::array<int, 3>{255, 255, 255},
                                           PixelClassifier::modeFilterScale(kWidth, kHeight));
}

void BM_Palette(benchmark::State& state) {
    const ImageRef& img = photoLikePicture();
    const int k = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Sampling is inside the loop, so the time covers both sampling and clustering.
        const auto s = samplesOf(img);
        auto pal = ColorSeparation::kMeansPalette(s.b, s.g, s.r, k, ColorSeparation::kMeansIterations);
        benchmark::DoNotOptimize(pal);
    }
}
BENCHMARK(BM_Palette)->Arg(2)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_Classifier(benchmark::State& state) {
    const ImageRef& img = photoLikePicture();
    // The palette and the filter scale are worked out before the loop, which leaves only the
    // classification in the measured time.
    const auto centers = paletteCenters(static_cast<int>(state.range(0)));
    const int h = PixelClassifier::modeFilterScale(kWidth, kHeight);
    for (auto _ : state) {
        auto cls = PixelClassifier::classifyPixels(img->data().data(), img->data().size(), kWidth, kHeight,
                                                   img->bytesPerRow(), 4, centers, 10.0,
                                                   std::array<int, 3>{255, 255, 255}, h);
        benchmark::DoNotOptimize(cls);
    }
}
BENCHMARK(BM_Classifier)->Arg(2)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

// Clean-up (cleanVal 2, minimum area 25) and bleed (4 px) of every colour mask but the first.
void BM_CleanupAndBleed(benchmark::State& state) {
    const auto cls = classification(static_cast<int>(state.range(0)));
    std::vector<MaskBytes> masks;
    for (int index : cls.indices) {
        MaskBytes m(cls.labels.size(), 0);
        // A pixel is set in the mask whose index equals its label, so masks of different indices
        // never overlap, and a label that is not among the indices appears in none.
        for (size_t i = 0; i < m.size(); ++i) m[i] = cls.labels[i] == index ? 255 : 0;
        masks.push_back(std::move(m));
    }
    // Reports how many masks one iteration handles. The count comes from the classification rather
    // than from K directly, so it is needed to compare times between runs.
    state.counters["masks"] = static_cast<double>(masks.size());
    for (auto _ : state) {
        for (size_t i = 0; i < masks.size(); ++i) {
            MaskBytes m = MaskCleanup::cleanMask(masks[i], kWidth, kHeight, 25);
            // Every mask is cleaned, but the one at position 0 is not bled; with a single mask the
            // time is clean-up alone.
            if (i > 0) m = MaskCleanup::bleedMask(m, kWidth, kHeight, 4);
            benchmark::DoNotOptimize(m);
        }
    }
}
BENCHMARK(BM_CleanupAndBleed)->Arg(2)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

// The whole separation as the separation run calls it (clean-up 2, bleed 4, white ground).
void BM_ProcessLayers(benchmark::State& state) {
    ProcessLayersOptions o;
    o.k = static_cast<int>(state.range(0));
    o.cleanVal = 2;
    o.bleedPx = 4;
    o.substrateRef = std::array<int, 3>{255, 255, 255};
    for (auto _ : state) {
        // Only the options are prepared outside the loop; the call starts from the picture, not
        // from a ready palette or classification.
        auto res = ColorSeparation::processLayers(photoLikePicture(), o);
        benchmark::DoNotOptimize(res);
    }
}
BENCHMARK(BM_ProcessLayers)->Arg(2)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
