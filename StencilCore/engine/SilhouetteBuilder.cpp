/*
 * Derives a picture's silhouette as traced contours, once with its pieces separate and once with
 * them joined as far as a bounded closing allows. `motifMask` picks the region, from a usable
 * subject mask such as `subjectMask` makes or else from the layers' raw masks, then drops small
 * pieces and fills holes. `build` traces that region and, when it has several pieces, closes it
 * with growing radii before tracing again. Masks are row-ordered bytes read through one threshold,
 * and the helpers here write only 0 or 255.
 */
#include "StencilCore/engine/SilhouetteBuilder.h"

#include <algorithm>
#include <new>
#include <cstdint>

#include "StencilCore/engine/EdgeFlood.h"
#include "StencilCore/geometry/SmoothFitTracer.h"

namespace stencil::SilhouetteBuilder {

namespace {

constexpr uint8_t kSetThreshold = 128;

// Yields 0 for a non-positive side and multiplies as size_t, so the product is not limited to the
// range of int.
std::size_t pixelCount(int w, int h) {
    return (w >= 1 && h >= 1) ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
}

bool isSet(uint8_t v) { return v >= kSetThreshold; }

int countPieces(const MaskBytes& mask, int w, int h) {
    int count = 0;
    forEachGroup4(w, h, [&](std::size_t i) { return isSet(mask[i]); }, [&](const std::vector<std::size_t>&) { ++count; });
    return count;
}

// Pixels that are not set and reach the image edge through pixels that are not set become 0,
// every other pixel 255.
MaskBytes fillHoles(const MaskBytes& mask, int w, int h) {
    const std::vector<uint8_t> outside = floodFromEdge(w, h, [&mask](std::size_t i) { return !isSet(mask[i]); });
    // The size comes from the flood result; a ring-shaped piece comes out as a solid disc, because
    // the flood from the edge cannot enter it.
    MaskBytes out(outside.size());
    for (std::size_t i = 0; i < outside.size(); ++i) out[i] = outside[i] ? 0 : 255;
    return out;
}

// 255 where the (2r + 1) square (clipped to the mask) holds a set pixel: window counts from prefix
// sums along the rows, then along the columns of the row result.
MaskBytes dilate(const MaskBytes& mask, int w, int h, int r) {
    const std::size_t n = pixelCount(w, h);
    std::vector<uint8_t> rows(n, 0);
    // Shared by the row and column passes, hence sized for the longer side plus the leading zero
    // entry.
    std::vector<int> prefix(static_cast<std::size_t>(std::max(w, h)) + 1);
    for (int y = 0; y < h; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * w;
        prefix[0] = 0;
        for (int x = 0; x < w; ++x) prefix[x + 1] = prefix[x] + (isSet(mask[base + x]) ? 1 : 0);
        for (int x = 0; x < w; ++x) {
            // The sum is formed in long long so that a large r cannot overflow int before it is
            // clipped to the last column.
            const int lo = std::max(x - r, 0), hi = static_cast<int>(std::min<long long>(static_cast<long long>(x) + r, w - 1));
            // `prefix[hi + 1] - prefix[lo]` counts the set pixels in lo..hi, so the cost does not
            // grow with r. With r = 1 and only x = 2 set in a row of 5, prefix is 0,0,0,1,1,1: x =
            // 1 gives 1 - 0 and is set, x = 0 gives 0 and stays clear.
            rows[base + x] = prefix[hi + 1] - prefix[lo] > 0 ? 1 : 0;
        }
    }
    MaskBytes out(n, 0);
    for (int x = 0; x < w; ++x) {
        prefix[0] = 0;
        for (int y = 0; y < h; ++y) prefix[y + 1] = prefix[y] + rows[static_cast<std::size_t>(y) * w + x];
        for (int y = 0; y < h; ++y) {
            const int lo = std::max(y - r, 0), hi = static_cast<int>(std::min<long long>(static_cast<long long>(y) + r, h - 1));
            out[static_cast<std::size_t>(y) * w + x] = prefix[hi + 1] - prefix[lo] > 0 ? 255 : 0;
        }
    }
    return out;
}

// Swaps set and unset for every byte value, not just 0 and 255: 128 becomes 127, which falls below
// the threshold.
MaskBytes invert(MaskBytes mask) {
    for (uint8_t& v : mask) v = static_cast<uint8_t>(255 - v);
    return mask;
}

// Traces the mask padded by one empty pixel on every side and moves the contours back.
PathList traceRegion(const MaskBytes& region, int w, int h, double mmPerPx) {
    const int pw = w + 2, ph = h + 2;
    MaskBytes padded(pixelCount(pw, ph), 0);
    for (int y = 0; y < h; ++y) {
        std::copy_n(region.begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                    padded.begin() + static_cast<std::ptrdiff_t>(y + 1) * pw + 1);
    }
    PathList paths = SmoothFitTracer::traceContours(padded, pw, ph, 3, mmPerPx, std::nullopt);
    // Undoes the one-pixel offset of the padding, so the contours are in the coordinates of the
    // unpadded region.
    const AffineTransform back = AffineTransform::translation(-1, -1);
    for (Path& path : paths) path = path.transformed(back);
    return paths;
}

// The motif from the layers: every pixel that the background layers' union does not reach from the
// image edge.
std::optional<MaskBytes> motifFromLayers(const std::vector<const StencilLayer*>& layers, int w, int h) {
    const std::size_t n = pixelCount(w, h);
    std::vector<MaskBytes> regions;
    regions.reserve(layers.size());
    for (const StencilLayer* layer : layers) {
        MaskBytes region(n, 0);
        const MaskBytes* a = layer->rawMaskA.get();
        const MaskBytes* b = layer->rawMaskB.get();
        // A mask of another size is ignored instead of indexed; a layer left with neither mask
        // still gets an empty region, which keeps regions and counts aligned by index.
        if (a && a->size() != n) a = nullptr;
        if (b && b->size() != n) b = nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            if ((a && isSet((*a)[i])) || (b && isSet((*b)[i]))) region[i] = 255;
        }
        regions.push_back(std::move(region));
    }

    // Edge pixels, each once.
    std::vector<std::size_t> edge;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) edge.push_back(static_cast<std::size_t>(y) * w + x);
        }
    }
    std::vector<std::size_t> counts(regions.size(), 0);
    for (std::size_t k = 0; k < regions.size(); ++k) {
        for (std::size_t i : edge) counts[k] += regions[k][i] ? 1 : 0;
    }
    const auto best = std::max_element(counts.begin(), counts.end());  // first of the largest
    // With no layers, or none touching the image edge, there is no background to start from.
    if (best == counts.end() || *best == 0) return std::nullopt;

    std::vector<uint8_t> background(n, 0);
    bool anyBackground = false;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        // A layer counts as background when it covers at least 30 % of the edge pixels. A 100 x
        // 100 picture has 396 of them, so 119 are needed; several layers can qualify and are
        // united.
        if (static_cast<double>(counts[k]) >= 0.3 * static_cast<double>(edge.size())) {
            anyBackground = true;
            for (std::size_t i = 0; i < n; ++i) background[i] |= regions[k][i] ? 1 : 0;
        }
    }
    // When no layer reaches that share, the one covering the most edge pixels serves as the
    // background alone.
    if (!anyBackground) {
        const MaskBytes& only = regions[static_cast<std::size_t>(best - counts.begin())];
        for (std::size_t i = 0; i < n; ++i) background[i] = only[i] ? 1 : 0;
    }

    std::vector<uint8_t> reached(n, 0);
    std::vector<std::size_t> stack;
    // Marking a pixel when it is pushed, not when it is popped, puts each one on the stack at most
    // once.
    auto visit = [&](std::size_t i) {
        if (background[i] && !reached[i]) {
            reached[i] = 1;
            stack.push_back(i);
        }
    };
    for (std::size_t i : edge) visit(i);
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        // The column and row tests stop the flood from wrapping to the neighbouring row or leaving
        // the buffer.
        if (x > 0) visit(i - 1);
        if (x < w - 1) visit(i + 1);
        if (y > 0) visit(i - w);
        if (y < h - 1) visit(i + w);
    }
    MaskBytes motif(n, 0);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Background-coloured areas enclosed by the motif are not reached and therefore belong to
        // it.
        if (!reached[i]) {
            motif[i] = 255;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return motif;
}

}  // namespace

std::optional<MaskBytes> subjectMask(const ImageRef& picture, int width, int height,
                                     std::shared_ptr<const ForegroundSegmenter> segmenter) try {
    if (width <= 4 || height <= 4 || !picture) return std::nullopt;
    if (!segmenter) segmenter = defaultForegroundSegmenter();
    if (!segmenter) return std::nullopt;
    const std::optional<ForegroundMap> map = segmenter->foreground(picture);
    if (!map || !map->isValid()) return std::nullopt;
    const long long W = map->width, H = map->height;
    MaskBytes mask(pixelCount(width, height), 0);
    for (int y = 0; y < height; ++y) {
        // Scales down to the map's row by integer division: with H = 100 and height = 400, y = 399
        // gives 39900 / 400 = 99. The long long product keeps large sizes from overflowing.
        const int sy = static_cast<int>(std::min(static_cast<long long>(y) * H / height, H - 1));
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(std::min(static_cast<long long>(x) * W / width, W - 1));
            if (map->isForeground(sx, sy)) mask[static_cast<std::size_t>(y) * width + x] = 255;
        }
    }
    return mask;
} catch (const std::bad_alloc&) {
    return std::nullopt;  // a size too large for memory
}

std::optional<MaskBytes> motifMask(const std::vector<StencilLayer>& layers, int width, int height,
                                   const std::optional<MaskBytes>& subject) try {
    std::vector<const StencilLayer*> taken;
    for (const StencilLayer& layer : layers) {
        // Pattern layers take no part; if no other layer exists the result is empty, even when a
        // subject is given.
        if (!layer.isPattern) taken.push_back(&layer);
    }
    if (width <= 4 || height <= 4 || taken.empty()) return std::nullopt;
    const std::size_t n = pixelCount(width, height);

    MaskBytes region;
    // The subject is used only if its size matches and more than 1/200 of the pixels are set, over
    // 5000 in a picture of 1,000,000; otherwise the layers decide.
    const bool useSubject = subject && subject->size() == n &&
                            static_cast<std::size_t>(std::count_if(subject->begin(), subject->end(), isSet)) > n / 200;
    if (useSubject) {
        region.resize(n);
        for (std::size_t i = 0; i < n; ++i) region[i] = isSet((*subject)[i]) ? 255 : 0;
    } else {
        std::optional<MaskBytes> fromLayers = motifFromLayers(taken, width, height);
        if (!fromLayers) return std::nullopt;
        region = std::move(*fromLayers);
    }

    // Both formulas meet at 40000 pixels, where 40000 / 5000 = 8; a picture of 1,000,000 pixels
    // drops pieces under 200.
    const std::size_t minPiece = n < 40000 ? 8 : n / 5000;
    bool anyLeft = false;
    forEachGroup4(
        width, height, [&](std::size_t i) { return isSet(region[i]); },
        [&](const std::vector<std::size_t>& pixels) {
            if (pixels.size() < minPiece) {
                for (std::size_t i : pixels) region[i] = 0;
            } else {
                anyLeft = true;
            }
        });
    if (!anyLeft) return std::nullopt;
    // Filling comes after the size test, so a thin ring is judged by its own pixels and not by the
    // area it encloses.
    return fillHoles(region, width, height);
} catch (const std::bad_alloc&) {
    return std::nullopt;  // a size too large for memory
}

MaskBytes closeMask(const MaskBytes& mask, int width, int height, int r) try {
    const std::size_t n = pixelCount(width, height);
    if (mask.size() != n) return {};
    if (r < 1) {
        MaskBytes out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = isSet(mask[i]) ? 255 : 0;
        return out;
    }
    // A square wider than the larger side closes no differently: the cap keeps the padding in range.
    r = std::min(r, std::max(width, height));
    // The margin of r gives every picture pixel a complete window in both passes. Without it, a
    // piece 2 px from the edge would, at r = 3, grow to the edge and stay there, because the
    // clipped erosion window would see no empty pixels outside.
    const int pw = width + 2 * r, ph = height + 2 * r;
    MaskBytes padded(pixelCount(pw, ph), 0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(mask.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    padded.begin() + static_cast<std::ptrdiff_t>(y + r) * pw + r);
    }
    // Dilation followed by erosion, the latter done as a dilation of the inverted mask. Gaps of up
    // to 2r pixels between facing sides close, while outer straight sides return to their place.
    const MaskBytes closed = invert(dilate(invert(dilate(padded, pw, ph, r)), pw, ph, r));
    MaskBytes out(n);
    for (int y = 0; y < height; ++y) {
        std::copy_n(closed.begin() + static_cast<std::ptrdiff_t>(y + r) * pw + r, width,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return out;
} catch (const std::bad_alloc&) {
    return {};  // a size too large for memory
}

std::optional<SilhouetteResult> build(const std::vector<StencilLayer>& layers, int width, int height,
                                      int mergeRadiusPx, const std::optional<MaskBytes>& subject,
                                      double /*epsilon*/, double mmPerPx) try {
    const std::optional<MaskBytes> region = motifMask(layers, width, height, subject);
    if (!region) return std::nullopt;

    SilhouetteResult result;
    result.componentCount = countPieces(*region, width, height);
    result.separate = traceRegion(*region, width, height, mmPerPx);
    // With a single piece there is nothing to join, so both results share the same contours.
    if (result.componentCount < 2) {
        result.merged = result.separate;
        result.mergedComponentCount = result.componentCount;
        return result;
    }

    // A radius beyond the picture's larger side is taken as that side: it keeps the padded
    // buffer of the closing bounded.
    const int largest = std::max(width, height);
    // Small or negative radii are raised to 2, which also ensures that the doubling below makes
    // progress.
    int r = std::max(2, std::min(mergeRadiusPx, largest));
    const int limit = std::max(r, std::min(width, height) / 6);
    MaskBytes joined;
    int pieces = 0;
    while (true) {
        // Each attempt closes the original region, not the previous result, so the shape carries
        // the effect of one radius only. Holes are filled again because joined pieces can enclose
        // new ones.
        joined = fillHoles(closeMask(*region, width, height, r), width, height);
        pieces = countPieces(joined, width, height);
        // A 600 x 900 picture with a merge radius of 10 has the limit 100 and tries 10, 20, 40, 80
        // and 100 until one piece is left. At the limit the loop ends anyway, so
        // `mergedComponentCount` can stay above 1.
        if (pieces < 2 || r >= limit) break;
        r = static_cast<int>(std::min<long long>(2LL * r, limit));
    }
    result.merged = traceRegion(joined, width, height, mmPerPx);
    result.mergedComponentCount = pieces;
    return result;
} catch (const std::bad_alloc&) {
    return std::nullopt;  // a size too large for memory
}

}  // namespace stencil::SilhouetteBuilder
