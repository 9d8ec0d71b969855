#include "StencilCore/engine/ForegroundMasker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "StencilCore/engine/MaskEdgeRefinement.h"
#include "StencilCore/engine/PictureRaster.h"

namespace stencil {
namespace {

// One computation of a mask under way, so that a second caller for the same key can wait for it.
struct Flight {
    ImageRef picture;
    std::shared_ptr<const ForegroundSegmenter> segmenter;
    bool mode = false;
    bool finished = false;
    bool cancelled = false;  // ended without a result anyone else may take
    std::optional<SubjectMask> result;
};

struct MaskCache {
    std::mutex lock;
    std::condition_variable flightEnded;
    ImageRef picture;
    std::shared_ptr<const ForegroundSegmenter> segmenter;
    SubjectMask mask;
    bool mode = false;
    bool filled = false;
    std::vector<std::shared_ptr<Flight>> flights;
};

MaskCache& maskCache() {
    static MaskCache cache;
    return cache;
}

// The picture drawn at its own size into premultiplied RGBA bytes, without a fill first.
std::optional<std::vector<uint8_t>> rgbaOf(const Image& picture) {
    RasterOptions ro;
    ro.layout = PixelLayout::RGBAPremultipliedLast;
    ro.fillWhiteFirst = false;
    ro.interpolation = Interpolation::None;
    return rasterizePicture(picture, picture.width(), picture.height(), ro);
}

// The premultiplied colour bytes of every pixel as `rgbaOf` gives them: 4 bytes a pixel, red, green and
// blue at their offsets. Small enough to be copied into the loops that use it, so that the bytes they
// write cannot make the compiler read its fields again.
struct MaskerPixels {
    const uint8_t* bytes = nullptr;
    int redAt = 0, blueAt = 2;
    int red(size_t i) const { return bytes[i * 4 + size_t(redAt)]; }
    int green(size_t i) const { return bytes[i * 4 + 1]; }
    int blue(size_t i) const { return bytes[i * 4 + size_t(blueAt)]; }
    // The tests of `isNearColor` and `isSimilarColor`, and the largest channel difference of two pixels.
    bool isNear(size_t i, int r, int g, int b) const {
        const int dr = red(i) - r, dg = green(i) - g, db = blue(i) - b;
        return dr * dr + dg * dg + db * db <= 4900;
    }
    int largestDifference(size_t i, size_t j) const {
        return std::max({std::abs(red(i) - red(j)), std::abs(green(i) - green(j)), std::abs(blue(i) - blue(j))});
    }
    bool isSimilar(size_t i, size_t j) const { return largestDifference(i, j) <= 18; }
};

// A picture's `MaskerPixels`, read in place when its rows already hold them packed: drawing a picture at
// its own size without a fill and without interpolation yields each pixel's premultiplied bytes,
// transparent pixels included, so the copy would only reorder the channels.
class MaskerPixelColours {
public:
    explicit MaskerPixelColours(const Image& picture) {
        const bool packed = picture.bytesPerRow() == picture.width() * 4;
        if (packed && picture.layout() == PixelLayout::BGRAPremultipliedFirst) {
            pixels_ = {picture.data().data(), 2, 0};
        } else if (packed && (picture.layout() == PixelLayout::RGBAPremultipliedLast ||
                              picture.layout() == PixelLayout::RGBNoneSkipLast)) {
            pixels_.bytes = picture.data().data();
        } else {
            drawn_ = rgbaOf(picture);
            if (drawn_) pixels_.bytes = drawn_->data();
        }
    }
    bool isValid() const { return pixels_.bytes != nullptr; }
    MaskerPixels pixels() const { return pixels_; }

private:
    MaskerPixels pixels_;
    std::optional<std::vector<uint8_t>> drawn_;
};

// IoU of two foreground maps, the second sampled onto the first's grid by the nearest-pixel rule.
double mapAgreement(const ForegroundMap& a, const ForegroundMap& b) {
    size_t both = 0, either = 0;
    for (int y = 0; y < a.height; ++y) {
        const int by = std::min(int(int64_t(y) * b.height / a.height), b.height - 1);
        for (int x = 0; x < a.width; ++x) {
            const int bx = std::min(int(int64_t(x) * b.width / a.width), b.width - 1);
            const bool fa = a.isForeground(x, y), fb = b.isForeground(bx, by);
            both += fa && fb;
            either += fa || fb;
        }
    }
    return either > 0 ? double(both) / double(either) : 1.0;
}

// Whether the same segmentation at other work sizes finds a different subject than `first`: a mask that
// changes with the work size beyond its outline's detail rests on evidence that does not agree, so the
// finder is not sure of it. Asked at 0.65 of the first work size, and, when the picture was worked below
// the largest work size (a small picture, whose segmentation costs little), at 1.3 of it as well; a
// fragment often holds in one direction only (a cat's face kept as its eyes and nose, a strip of a
// storm). They disagree below an IoU of 0.75 on the first map's grid, or when one finds nothing. Only a
// grabCut segmenter has a work size; any other is taken as it is. Nothing when cancelled.
std::optional<bool> otherWorkSizesDisagree(const ForegroundMap& first, const ImageRef& picture,
                                           const ForegroundSegmenter& segmenter, const CancellationToken& cancel) {
    const auto* grabCut = dynamic_cast<const GrabCutSegmenter*>(&segmenter);
    if (!grabCut) return false;
    constexpr double smaller = 0.65, larger = 1.3, leastAgreement = 0.75;
    const int firstSide = std::max(first.width, first.height);
    const int pictureSide = std::max(picture->width(), picture->height());
    std::vector<int> sides = {int(std::lround(firstSide * smaller))};
    if (firstSide < grabCut->options().maxSide) sides.push_back(std::min(pictureSide, int(std::lround(firstSide * larger))));
    for (const int side : sides) {
        if (side < 48 || side == firstSide) continue;  // too coarse to judge by, or no other size to work at
        GrabCutOptions options = grabCut->options();
        options.minSide = options.maxSide = side;
        const std::optional<ForegroundMap> other = GrabCutSegmenter(options).foreground(picture, cancel);
        if (cancel.isCancelled()) return std::nullopt;
        if (!other || !other->isValid()) return true;
        if (mapAgreement(first, *other) < leastAgreement) return true;
    }
    return false;
}

// The stages of a mask, uncached.
std::optional<SubjectMask> computeMask(const ImageRef& picture, const std::shared_ptr<const ForegroundSegmenter>& segmenter,
                                       bool mode, const CancellationToken& cancel) {
    auto map = segmenter->foreground(picture, cancel);
    if (!map || !map->isValid() || cancel.isCancelled()) return std::nullopt;
    MaskBytes m = ForegroundMasker::maskFromMap(*map, picture, cancel);
    if (m.empty() || cancel.isCancelled()) return std::nullopt;
    // A fragment presented as the subject would lose the rest of it without a word: keep the whole picture
    // and say so instead.
    if (ForegroundMasker::setsNoSubjectApart(m, *picture) || cancel.isCancelled()) {
        if (cancel.isCancelled()) return std::nullopt;
        return SubjectMask{MaskBytes(m.size(), 255), true};
    }
    MaskBytes refined = mode ? ForegroundMasker::refineIllustrationMask(m, *picture) : m;
    if (cancel.isCancelled()) return std::nullopt;
    // An illustration whose plain backdrop gave the mask its enclosed parts is judged by that backdrop,
    // not by the segmentation's work size (which may keep only a part of a flat logo).
    if (refined == m) {
        const std::optional<bool> disagrees = otherWorkSizesDisagree(*map, picture, *segmenter, cancel);
        if (!disagrees) return std::nullopt;
        if (*disagrees) return SubjectMask{MaskBytes(m.size(), 255), true};
    }
    return SubjectMask{std::move(refined), false};
}

}  // namespace

std::optional<SubjectMask> ForegroundMasker::mask(const ImageRef& picture, const SubjectMaskOptions& options,
                                                  std::shared_ptr<const ForegroundSegmenter> segmenter,
                                                  const CancellationToken& cancel) {
    if (!picture) return std::nullopt;
    if (!segmenter) segmenter = defaultForegroundSegmenter();
    MaskCache& cache = maskCache();
    const bool mode = options.illustrationMode;
    std::shared_ptr<Flight> own;
    {
        std::unique_lock<std::mutex> guard(cache.lock);
        for (;;) {
            if (cache.filled && cache.picture == picture && cache.segmenter == segmenter && cache.mode == mode)
                return cache.mask;
            const auto running = std::find_if(cache.flights.begin(), cache.flights.end(), [&](const auto& f) {
                return f->picture == picture && f->segmenter == segmenter && f->mode == mode;
            });
            if (running == cache.flights.end()) break;
            const std::shared_ptr<Flight> other = *running;
            // Woken when a flight ends; the short timeout is for our own cancellation, which has no signal.
            while (!other->finished && !cancel.isCancelled())
                cache.flightEnded.wait_for(guard, std::chrono::milliseconds(10));
            if (cancel.isCancelled()) return std::nullopt;
            if (!other->cancelled) return other->result;
        }
        own = std::make_shared<Flight>();
        own->picture = picture;
        own->segmenter = segmenter;
        own->mode = mode;
        cache.flights.push_back(own);
    }

    // Ends this flight for its waiters; only an uncancelled result is handed on and cached.
    const auto land = [&](const std::optional<SubjectMask>& result, bool cancelled) {
        {
            std::lock_guard<std::mutex> guard(cache.lock);
            own->finished = true;
            own->cancelled = cancelled;
            if (!cancelled) own->result = result;
            if (result && !cancelled) {
                cache.picture = picture;
                cache.segmenter = segmenter;
                cache.mask = *result;
                cache.mode = mode;
                cache.filled = true;
            }
            cache.flights.erase(std::find(cache.flights.begin(), cache.flights.end(), own));
        }
        cache.flightEnded.notify_all();
    };
    std::optional<SubjectMask> m;
    try {
        m = computeMask(picture, segmenter, mode, cancel);
    } catch (...) {
        // Memory ran out on the way: the waiters compute the mask themselves instead of waiting for ever.
        land(std::nullopt, true);
        throw;
    }
    land(m, cancel.isCancelled());
    if (cancel.isCancelled()) return std::nullopt;
    return m;
}

MaskBytes ForegroundMasker::maskFromMap(const ForegroundMap& map, const ImageRef& picture,
                                        const CancellationToken& cancel) {
    if (!picture || !map.isValid()) return {};
    const int W = picture->width(), H = picture->height();
    if (map.width >= W && map.height >= H) return maskFromForegroundMap(map, W, H);
    return MaskEdgeRefinement::enlarge(map, picture, {}, cancel).value_or(MaskBytes{});
}

MaskBytes ForegroundMasker::maskFromForegroundMap(const ForegroundMap& map, int width, int height) {
    if (!map.isValid() || width <= 0 || height <= 0) return {};
    const int64_t W = width, H = height, bw = map.width, bh = map.height;
    MaskBytes m(size_t(W * H), 0);
    for (int64_t y = 0; y < H; ++y) {
        const int64_t sy = std::min(y * bh / H, bh - 1);
        for (int64_t x = 0; x < W; ++x) {
            const int64_t sx = std::min(x * bw / W, bw - 1);
            if (map.isForeground(int(sx), int(sy))) m[size_t(y * W + x)] = 255;
        }
    }
    return m;
}

namespace {

// The picture reduced by block averages to about 400 pixels a side for the certainty check: colour, an
// 8-level colour bin and whether the block is mostly kept. At one pixel a block the colours are read in
// place: copies of a picture this size would cost more in fresh memory than the whole check otherwise.
struct CertaintyBlocks {
    int w = 0, h = 0;
    size_t count = 0;  // w × h
    MaskerPixels colours;
    bool inPlace = false;
    std::vector<float> redMeans, greenMeans, blueMeans;  // empty when in place
    std::vector<uint8_t> kept;                           // 1 where the block is mostly kept

    float red(size_t j) const { return inPlace ? float(colours.red(j)) : redMeans[j]; }
    float green(size_t j) const { return inPlace ? float(colours.green(j)) : greenMeans[j]; }
    float blue(size_t j) const { return inPlace ? float(colours.blue(j)) : blueMeans[j]; }
    size_t bin(size_t j) const {
        return size_t((int(red(j)) >> 5) * 64 + (int(green(j)) >> 5) * 8 + (int(blue(j)) >> 5));
    }
    double luma(size_t j) const { return 0.299 * red(j) + 0.587 * green(j) + 0.114 * blue(j); }
    size_t at(int x, int y) const { return size_t(y) * size_t(w) + size_t(x); }
};

// The reduced blocks of the W × H picture and its mask; nothing when the reduced picture is smaller
// than 8 × 8.
std::optional<CertaintyBlocks> reduceForCertainty(const MaskBytes& mask, const MaskerPixels& colours, int W, int H) {
    const int block = std::max(1, std::max(W, H) / 400);
    CertaintyBlocks b;
    b.w = W / block, b.h = H / block;
    if (b.w < 8 || b.h < 8) return std::nullopt;
    b.count = size_t(b.w) * size_t(b.h);
    b.colours = colours;
    b.inPlace = block == 1;
    b.kept.resize(b.count);
    if (b.inPlace) {
        for (size_t j = 0; j < b.count; ++j) b.kept[j] = mask[j] != 0;
        return b;
    }
    b.redMeans.resize(b.count), b.greenMeans.resize(b.count), b.blueMeans.resize(b.count);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            double r = 0, g = 0, bl = 0;
            int k = 0;
            for (int yy = 0; yy < block; ++yy)
                for (int xx = 0; xx < block; ++xx) {
                    const size_t i = size_t(y * block + yy) * size_t(W) + size_t(x * block + xx);
                    r += colours.red(i);
                    g += colours.green(i);
                    bl += colours.blue(i);
                    k += mask[i] != 0;
                }
            const double area = double(block) * double(block);
            r /= area, g /= area, bl /= area;
            const size_t j = b.at(x, y);
            b.redMeans[j] = float(r), b.greenMeans[j] = float(g), b.blueMeans[j] = float(bl);
            b.kept[j] = 2 * k >= block * block;
        }
    return b;
}

// Kept share of the reduced picture's frame.
double keptFrameShare(const CertaintyBlocks& b) {
    size_t frame = 0, frameKept = 0;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            if (x != 0 && y != 0 && x != b.w - 1 && y != b.h - 1) continue;
            ++frame;
            frameKept += b.kept[b.at(x, y)] != 0;
        }
    return double(frameKept) / double(frame);
}

// Colours the two parts share: the intersection of their normalised histograms; nothing when one of the
// two parts has no block at the reduced size.
std::optional<double> sharedColourShare(const CertaintyBlocks& b) {
    std::vector<double> keptColours(512, 0), leftColours(512, 0);
    double keptBlocks = 0, leftBlocks = 0;
    for (size_t j = 0; j < b.count; ++j) {
        if (b.kept[j]) keptColours[b.bin(j)] += 1, ++keptBlocks;
        else leftColours[b.bin(j)] += 1, ++leftBlocks;
    }
    if (keptBlocks == 0 || leftBlocks == 0) return std::nullopt;
    double shared = 0;
    for (size_t c = 0; c < 512; ++c) shared += std::min(keptColours[c] / keptBlocks, leftColours[c] / leftBlocks);
    return shared;
}

// The blocks on either side of the outline that its checks compare.
constexpr int outlineReach = 3;

// How well the outline follows an edge of the picture: at each outline block (a kept block beside a
// block left out), the colours of the kept and the left-out blocks within `outlineReach` are compared.
// The outline sits on an edge there when their means differ clearly more than the colours vary within
// each side, which a textured ground does as much as a plain one. The share of outline blocks on an edge.
double outlineOnEdgeShare(const CertaintyBlocks& b) {
    const int w = b.w, h = b.h;
    const std::vector<uint8_t>& kept = b.kept;
    size_t outline = 0, onEdge = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t j = b.at(x, y);
            if (!kept[j]) continue;
            const bool border = (x > 0 && !kept[j - 1]) || (x < w - 1 && !kept[j + 1]) ||
                                (y > 0 && !kept[j - size_t(w)]) || (y < h - 1 && !kept[j + size_t(w)]);
            if (!border) continue;
            double sum[2][3] = {}, square[2] = {}, count[2] = {};
            for (int yy = std::max(0, y - outlineReach); yy <= std::min(h - 1, y + outlineReach); ++yy)
                for (int xx = std::max(0, x - outlineReach); xx <= std::min(w - 1, x + outlineReach); ++xx) {
                    const size_t q = b.at(xx, yy);
                    const int side = kept[q] ? 0 : 1;
                    const double r = b.red(q), g = b.green(q), bl = b.blue(q);
                    sum[side][0] += r, sum[side][1] += g, sum[side][2] += bl;
                    square[side] += r * r + g * g + bl * bl;
                    ++count[side];
                }
            double spread = 0, gap = 0;
            for (int c = 0; c < 3; ++c) {
                const double a = sum[0][c] / count[0], d = sum[1][c] / count[1];
                gap += (a - d) * (a - d);
                spread -= a * a * count[0] + d * d * count[1];
            }
            spread = std::max(0.0, (spread + square[0] + square[1]) / (count[0] + count[1]));
            ++outline;
            onEdge += std::sqrt(gap) >= 8 + 1.5 * std::sqrt(spread);
        }
    return outline > 0 ? double(onEdge) / double(outline) : 0;
}

// The share of the kept blocks that the largest piece of them (8-connected) holds.
double largestPieceShare(const CertaintyBlocks& b) {
    const int w = b.w, h = b.h;
    size_t keptBlockCount = 0, largestPiece = 0;
    std::vector<uint8_t> seen(b.count, 0);
    std::vector<uint32_t> stack;  // block indices; a block count fits, and half the memory is fresh
    for (size_t start = 0; start < b.count; ++start) {
        if (!b.kept[start] || seen[start]) continue;
        seen[start] = 1;
        stack.assign(1, uint32_t(start));
        size_t size = 0;
        while (!stack.empty()) {
            const size_t j = stack.back();
            stack.pop_back();
            ++size;
            const int x = int(j % size_t(w)), y = int(j / size_t(w));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    const size_t q = b.at(xx, yy);
                    if (b.kept[q] && !seen[q]) {
                        seen[q] = 1;
                        stack.push_back(uint32_t(q));
                    }
                }
        }
        keptBlockCount += size;
        largestPiece = std::max(largestPiece, size);
    }
    return keptBlockCount ? double(largestPiece) / double(keptBlockCount) : 0;
}

// Whether the part left out is plain or clearly plainer than the part kept (a blurred background), by
// the mean brightness step of each part away from the outline (a block counts when every block within
// `outlineReach` has its label); such a part sets a subject apart even where the two share colours.
// The kept blocks in each window are counted from the kept counts of the window's rows in each column,
// moved along one row at a time, and their running sums along the row.
bool groundIsPlainer(const CertaintyBlocks& b) {
    const int w = b.w, h = b.h;
    std::vector<uint8_t> columnKept(size_t(w), 0);
    std::vector<uint32_t> rowSum(size_t(w) + 1, 0);
    const auto addRow = [&](int y, int sign) {
        const uint8_t* row = b.kept.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) columnKept[size_t(x)] = uint8_t(columnKept[size_t(x)] + sign * row[x]);
    };
    // Rows 0 … reach, the window of row 0.
    for (int y = 0; y < std::min(h, 1 + outlineReach); ++y) addRow(y, 1);
    double keptStep = 0, keptSteps = 0, leftStep = 0, leftSteps = 0;
    for (int y = 1; y < h - 1; ++y) {
        if (y + outlineReach < h) addRow(y + outlineReach, 1);
        if (y - outlineReach - 1 >= 0) addRow(y - outlineReach - 1, -1);
        for (int x = 0; x < w; ++x) rowSum[size_t(x) + 1] = rowSum[size_t(x)] + columnKept[size_t(x)];
        for (int x = 1; x < w - 1; ++x) {
            const size_t j = b.at(x, y);
            const uint8_t label = b.kept[j];
            const int x0 = std::max(0, x - outlineReach), x1 = std::min(w, x + outlineReach + 1);
            const int y0 = std::max(0, y - outlineReach), y1 = std::min(h, y + outlineReach + 1);
            const uint32_t count = rowSum[size_t(x1)] - rowSum[size_t(x0)];
            if (count != (label ? uint32_t((x1 - x0) * (y1 - y0)) : 0u)) continue;
            const double gx = b.luma(j + 1) - b.luma(j - 1), gy = b.luma(j + size_t(w)) - b.luma(j - size_t(w));
            const double step = std::sqrt(gx * gx + gy * gy);
            if (label) keptStep += step, ++keptSteps;
            else leftStep += step, ++leftSteps;
        }
    }
    const double keptDetail = keptSteps > 0 ? keptStep / keptSteps : 0;
    const double leftDetail = leftSteps > 0 ? leftStep / leftSteps : 0;
    return leftDetail < 2.0 || leftDetail < 0.45 * keptDetail;
}

}  // namespace

bool ForegroundMasker::setsNoSubjectApart(const MaskBytes& mask, const Image& picture) {
    const int W = picture.width(), H = picture.height();
    const size_t n = size_t(W) * size_t(H);
    if (W < 16 || H < 16 || mask.size() != n) return false;
    const MaskerPixelColours source(picture);
    if (!source.isValid()) return false;

    const size_t kept = n - size_t(std::count(mask.begin(), mask.end(), uint8_t(0)));
    // Everything kept removes nothing; nothing kept would remove the whole motif, which no subject can be.
    if (kept == n) return false;
    if (kept == 0) return true;

    const std::optional<CertaintyBlocks> blocks = reduceForCertainty(mask, source.pixels(), W, H);
    if (!blocks) return false;
    const double frameShare = keptFrameShare(*blocks);
    const std::optional<double> shared = sharedColourShare(*blocks);
    if (!shared) return true;  // nothing of one side left at the reduced size

    // A fragment: kept round much of the frame with the colours of the part left out (foliage kept round
    // a subject), or scattered pieces. Otherwise the picture's own evidence decides, however busy either
    // side is: the outline must follow an edge of the picture nearly all round, and the two parts must
    // differ in colour unless the part left out is a plain or blurred background.
    if (frameShare >= 0.45 && *shared >= 0.4) return true;
    if (largestPieceShare(*blocks) < 0.5) return true;
    if (outlineOnEdgeShare(*blocks) < 0.6) return true;
    return *shared > 0.5 && !groundIsPlainer(*blocks);
}

bool ForegroundMasker::isNearColor(const std::vector<uint8_t>& rgba, size_t i, int r, int g, int b) {
    const int dr = int(rgba[i * 4]) - r, dg = int(rgba[i * 4 + 1]) - g, db = int(rgba[i * 4 + 2]) - b;
    return dr * dr + dg * dg + db * db <= 4900;
}

bool ForegroundMasker::isSimilarColor(const std::vector<uint8_t>& rgba, size_t i, size_t j) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(rgba[i * 4 + size_t(c)]) - int(rgba[j * 4 + size_t(c)])) > 18) return false;
    return true;
}

MaskBytes ForegroundMasker::refineIllustrationMask(const MaskBytes& mask, const Image& picture) {
    const int W = picture.width(), H = picture.height();
    const size_t n = size_t(W) * size_t(H);
    if (W < 9 || H < 9 || mask.size() != n) return mask;
    constexpr double backdropShare = 0.6;  // of the background, for a plain backdrop
    const MaskerPixelColours source(picture);
    if (!source.isValid()) return mask;
    const MaskerPixels colours = source.pixels();
    auto idx = [W](int x, int y) { return size_t(y) * size_t(W) + size_t(x); };
    const uint8_t* const maskBytes = mask.data();
    auto isBackground = [maskBytes](size_t i) { return maskBytes[i] == 0; };

    // Border samples of the background, in the documented order.
    std::vector<int> rs, gs, bs;
    auto sample = [&](size_t i) {
        if (!isBackground(i)) return;
        rs.push_back(colours.red(i));
        gs.push_back(colours.green(i));
        bs.push_back(colours.blue(i));
    };
    for (int x = 0; x < W; ++x) {
        sample(idx(x, 0));
        sample(idx(x, H - 1));
    }
    for (int y = 0; y < H; ++y) {
        sample(idx(0, y));
        sample(idx(W - 1, y));
    }
    if (rs.size() <= size_t((W + H) / 2)) return mask;
    auto median = [](std::vector<int>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const int Rb = median(rs), Gb = median(gs), Bb = median(bs);

    // Only background pixels near the backdrop colour can join the backdrop: when they are too few the
    // flood below cannot reach its share either, and on a photograph it would cover most of the picture
    // for nothing. Marks per pixel: 0 other, 1 background near the backdrop colour, 2 backdrop.
    std::vector<uint8_t> marks(n, 0);
    uint8_t* const backdrop = marks.data();
    size_t background = 0, nearBackdrop = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!isBackground(i)) continue;
        ++background;
        if (colours.isNear(i, Rb, Gb, Bb)) {
            backdrop[i] = 1;
            ++nearBackdrop;
        }
    }
    if (background == 0 || double(nearBackdrop) / double(background) < backdropShare) return mask;

    // Backdrop region: flood from the border over similar, near-backdrop background pixels, a row's run
    // at a time. Each seed is marked when found and spreads sideways; the pixels above and below the run
    // it covers become seeds, but only the first of each run of them that the spreading can walk along.
    struct Spot {
        int x, y;
    };
    std::vector<Spot> stack;
    size_t backdropCount = 0;
    auto seed = [&](int x, int y) {
        const size_t i = idx(x, y);
        if (backdrop[i] == 1) {
            backdrop[i] = 2;
            ++backdropCount;
            stack.push_back({x, y});
        }
    };
    for (int x = 0; x < W; ++x) {
        seed(x, 0);
        seed(x, H - 1);
    }
    for (int y = 0; y < H; ++y) {
        seed(0, y);
        seed(W - 1, y);
    }
    while (!stack.empty()) {
        const Spot s = stack.back();
        stack.pop_back();
        const size_t rowStart = idx(0, s.y);
        int left = s.x, right = s.x;
        while (left > 0 && backdrop[rowStart + size_t(left - 1)] == 1 &&
               colours.isSimilar(rowStart + size_t(left - 1), rowStart + size_t(left))) {
            --left;
            backdrop[rowStart + size_t(left)] = 2;
            ++backdropCount;
        }
        while (right < W - 1 && backdrop[rowStart + size_t(right + 1)] == 1 &&
               colours.isSimilar(rowStart + size_t(right + 1), rowStart + size_t(right))) {
            ++right;
            backdrop[rowStart + size_t(right)] = 2;
            ++backdropCount;
        }
        for (const int y : {s.y - 1, s.y + 1}) {
            if (y < 0 || y >= H) continue;
            const size_t otherStart = idx(0, y);
            // Whether the pixel left of the current one was found here as a seed or walkable from one.
            bool reachable = false;
            for (int x = left; x <= right; ++x) {
                const size_t q = otherStart + size_t(x);
                if (backdrop[q] != 1) {
                    reachable = false;
                    continue;
                }
                if (reachable && colours.isSimilar(q - 1, q)) continue;  // the seed's spreading gets here
                reachable = colours.isSimilar(rowStart + size_t(x), q);
                if (reachable) {
                    backdrop[q] = 2;
                    ++backdropCount;
                    stack.push_back({x, y});
                }
            }
        }
    }
    if (double(backdropCount) / double(background) < backdropShare) return mask;

    // Enclosed parts of the background: each piece of background outside the backdrop, walked as a
    // whole a row's run at a time like the backdrop (marked 3 once reached), counting its pixels'
    // contacts with the backdrop.
    const size_t smallestHole = n < 600'000 ? 60 : n / 10'000;
    MaskBytes result = mask;
    auto isOpen = [&](size_t i) { return isBackground(i) && backdrop[i] < 2; };
    struct Run {
        int y, left, right;
    };
    std::vector<Run> runs;
    for (int y0 = 0; y0 < H; ++y0) {
        for (int x0 = 0; x0 < W; ++x0) {
            if (!isOpen(idx(x0, y0))) continue;
            backdrop[idx(x0, y0)] = 3;
            stack.assign(1, Spot{x0, y0});
            runs.clear();
            size_t size = 1, contacts = 0, strong = 0;
            bool touchesBorder = false;
            const auto touch = [&](size_t p, size_t q) {
                ++contacts;
                if (colours.largestDifference(p, q) >= 41) ++strong;
            };
            while (!stack.empty()) {
                const Spot s = stack.back();
                stack.pop_back();
                const size_t rowStart = idx(0, s.y);
                int left = s.x, right = s.x;
                while (left > 0 && isOpen(rowStart + size_t(left - 1))) {
                    --left;
                    backdrop[rowStart + size_t(left)] = 3;
                    ++size;
                }
                while (right < W - 1 && isOpen(rowStart + size_t(right + 1))) {
                    ++right;
                    backdrop[rowStart + size_t(right)] = 3;
                    ++size;
                }
                runs.push_back({s.y, left, right});
                if (left == 0 || right == W - 1 || s.y == 0 || s.y == H - 1) touchesBorder = true;
                if (left > 0 && backdrop[rowStart + size_t(left - 1)] == 2)
                    touch(rowStart + size_t(left), rowStart + size_t(left - 1));
                if (right < W - 1 && backdrop[rowStart + size_t(right + 1)] == 2)
                    touch(rowStart + size_t(right), rowStart + size_t(right + 1));
                for (const int y : {s.y - 1, s.y + 1}) {
                    if (y < 0 || y >= H) continue;
                    const size_t otherStart = idx(0, y);
                    bool reachable = false;  // the pixel left of the current one is a seed or walkable from one
                    for (int x = left; x <= right; ++x) {
                        const size_t q = otherStart + size_t(x);
                        if (backdrop[q] == 2) touch(rowStart + size_t(x), q);
                        if (!isOpen(q)) {
                            reachable = false;
                        } else if (!reachable) {
                            backdrop[q] = 3;
                            ++size;
                            stack.push_back({x, y});
                            reachable = true;
                        }
                    }
                }
            }
            if (size >= smallestHole && !touchesBorder && (contacts == 0 || double(strong) / double(contacts) >= 0.5)) {
                for (const Run& run : runs)
                    std::fill(result.begin() + long(idx(run.left, run.y)),
                              result.begin() + long(idx(run.right, run.y)) + 1, uint8_t(255));
            }
        }
    }
    return result;
}

MaskBytes ForegroundMasker::adjust(const MaskBytes& mask, int width, int height, int grow) {
    if (grow == 0) return mask;
    if (width <= 0 || height <= 0 || mask.size() < size_t(width) * size_t(height)) return mask;
    const int r = int(std::min<int64_t>(std::llabs(int64_t(grow)), 40));
    const bool dilate = grow > 0;
    const size_t W = size_t(width), H = size_t(height);
    auto pick = [dilate](uint8_t a, uint8_t b) { return dilate ? std::max(a, b) : std::min(a, b); };

    MaskBytes pass(W * H);
    for (size_t y = 0; y < H; ++y) {
        for (size_t x = 0; x < W; ++x) {
            const size_t x0 = x >= size_t(r) ? x - size_t(r) : 0, x1 = std::min(x + size_t(r), W - 1);
            uint8_t v = mask[y * W + x0];
            for (size_t xx = x0 + 1; xx <= x1; ++xx) v = pick(v, mask[y * W + xx]);
            pass[y * W + x] = v;
        }
    }
    MaskBytes out(W * H);
    for (size_t y = 0; y < H; ++y) {
        const size_t y0 = y >= size_t(r) ? y - size_t(r) : 0, y1 = std::min(y + size_t(r), H - 1);
        for (size_t x = 0; x < W; ++x) {
            uint8_t v = pass[y0 * W + x];
            for (size_t yy = y0 + 1; yy <= y1; ++yy) v = pick(v, pass[yy * W + x]);
            out[y * W + x] = v;
        }
    }
    return out;
}

ImageRef ForegroundMasker::fillBackground(const ImageRef& picture, const MaskBytes& mask, int r, int g, int b) {
    if (!picture) return nullptr;
    const int W = picture->width(), H = picture->height();
    const size_t n = size_t(W) * size_t(H);
    if (mask.size() < n) return nullptr;
    RasterOptions ro;
    ro.layout = PixelLayout::BGRAPremultipliedFirst;
    ro.interpolation = Interpolation::None;
    auto bytes = rasterizePicture(*picture, W, H, ro);
    if (!bytes) return nullptr;
    const uint8_t rb = uint8_t(std::clamp(r, 0, 255)), gb = uint8_t(std::clamp(g, 0, 255)),
                  bb = uint8_t(std::clamp(b, 0, 255));
    for (size_t i = 0; i < n; ++i) {
        if (mask[i] != 0) continue;
        uint8_t* p = bytes->data() + i * 4;
        p[0] = bb;
        p[1] = gb;
        p[2] = rb;
        p[3] = 255;
    }
    return Image::make(W, H, PixelLayout::BGRAPremultipliedFirst, std::move(*bytes));
}

double ForegroundMasker::colorShare(const ImageRef& picture, int r, int g, int b, double maxDist) {
    if (!picture || picture->width() < 1 || picture->height() < 1) return 0;
    auto bytes = rgbaOf(*picture);
    if (!bytes) return 0;
    const size_t n = size_t(picture->width()) * size_t(picture->height());
    const double limit = maxDist * maxDist;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = bytes->data() + i * 4;
        const double dr = double(p[0]) - r, dg = double(p[1]) - g, db = double(p[2]) - b;
        if (dr * dr + dg * dg + db * db <= limit) ++count;
    }
    return double(count) / double(n);
}

namespace StencilAnalysis {

void paintStrokes(MaskBytes& mask, int width, int height, const std::vector<MaskStroke>& strokes,
                  const CancellationToken& cancel, const std::function<void()>& painted) {
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) != int64_t(mask.size()) || strokes.empty())
        return;
    const double W = width, H = height;
    const auto paint = [&](const MaskStroke& s) {
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.r)) return;
        const double cxD = std::round(s.x), cyD = std::round(s.y);
        const uint8_t value = s.add ? 255 : 0;
        // A disc reaching past the farthest picture corner paints the same pixels as any larger one:
        // clamping there keeps the numbers bounded without changing what is painted.
        const double farthest = std::hypot(std::max(std::abs(cxD), std::abs(cxD - (W - 1))),
                                           std::max(std::abs(cyD), std::abs(cyD - (H - 1))));
        const double radiusD = std::max(1.0, std::round(std::min(s.r, farthest + 1)));
        if (radiusD >= farthest) {
            std::fill(mask.begin(), mask.end(), value);
            return;
        }
        // Here the centre lies within the radius plus the picture size of the picture; beyond 2^60 a
        // disc can no longer reach it without covering it.
        constexpr double kFar = 1152921504606846976.0;  // 2^60
        if (std::abs(cxD) > kFar || std::abs(cyD) > kFar || radiusD > kFar) return;
        const auto cx = int64_t(cxD), cy = int64_t(cyD), radius = int64_t(radiusD);
        const __int128 r2 = __int128(radius) * radius;
        const int64_t y0 = std::max<int64_t>(0, cy - radius), y1 = std::min<int64_t>(height - 1, cy + radius);
        const int64_t x0 = std::max<int64_t>(0, cx - radius), x1 = std::min<int64_t>(width - 1, cx + radius);
        for (int64_t y = y0; y <= y1; ++y) {
            const __int128 dy = y - cy;
            for (int64_t x = x0; x <= x1; ++x) {
                const __int128 dx = x - cx;
                if (dx * dx + dy * dy <= r2) mask[size_t(y * width + x)] = value;
            }
        }
    };
    for (const MaskStroke& s : strokes) {
        // One disc costs at most one pass over the mask, so a check per stroke bounds the wait.
        if (cancel.isCancelled()) return;
        paint(s);
        if (painted) painted();
    }
}

}  // namespace StencilAnalysis
}  // namespace stencil
