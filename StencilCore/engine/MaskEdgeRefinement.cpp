#include "StencilCore/engine/MaskEdgeRefinement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::MaskEdgeRefinement {
namespace {

// Side of the square tiles the picture is cut into. A tile whose surroundings (two window radii, all a
// pixel's filter result depends on) hold no part of the coarse outline is copied from the coarse mask,
// since there the filter gives back its input exactly; the others are filtered on their own, side by
// side, with the same result as filtering the whole picture at once. Larger tiles (96, 128) waste less
// on the surroundings but skip fewer pixels: on photographs they came out no faster.
constexpr int tileSide = 64;

// A rectangle of the picture: columns x0 ..< x1, rows y0 ..< y1.
struct Box {
    int x0, y0, x1, y1;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    size_t area() const { return size_t(width()) * size_t(height()); }
};

// The guide's colours 0 … 1 (red, green, blue; transparent parts over white) of the pixels of a box.
class Guide {
public:
    explicit Guide(const ImageRef& picture) : picture_(picture) {
        // The engine's own layout is read in place; any other is drawn once into plain RGB.
        if (picture->layout() != PixelLayout::BGRAPremultipliedFirst) {
            RasterOptions ro;
            ro.layout = PixelLayout::RGBNoneSkipLast;
            ro.fillWhiteFirst = true;
            ro.interpolation = Interpolation::None;
            drawn_ = rasterizePicture(*picture, picture->width(), picture->height(), ro);
            if (!drawn_) picture_.reset();
        }
    }
    bool isValid() const { return picture_ != nullptr; }
    // Rows of `stride` values, the box's first row first.
    void read(const Box& box, float* red, float* green, float* blue, size_t stride) const {
        for (int y = box.y0; y < box.y1; ++y) {
            size_t k = size_t(y - box.y0) * stride;
            if (drawn_) {
                const uint8_t* row = drawn_->data() + size_t(y) * size_t(picture_->width()) * 4;
                for (int x = box.x0; x < box.x1; ++x, ++k) {
                    red[k] = row[4 * x] / 255.f;
                    green[k] = row[4 * x + 1] / 255.f;
                    blue[k] = row[4 * x + 2] / 255.f;
                }
            } else {
                const uint8_t* row = picture_->row(y);
                for (int x = box.x0; x < box.x1; ++x, ++k) {
                    const uint8_t* px = row + 4 * size_t(x);
                    const int under = 255 - px[3];  // premultiplied over white
                    blue[k] = std::min(255, px[0] + under) / 255.f;
                    green[k] = std::min(255, px[1] + under) / 255.f;
                    red[k] = std::min(255, px[2] + under) / 255.f;
                }
            }
        }
    }

private:
    ImageRef picture_;
    std::optional<std::vector<uint8_t>> drawn_;
};

// The map enlarged by bilinear interpolation between map pixel centres, read box by box.
class SoftMask {
public:
    SoftMask(const ForegroundMap& map, int W, int H) : mw_(map.width), mh_(map.height) {
        coarse_.resize(size_t(mw_) * size_t(mh_));
        for (int y = 0; y < mh_; ++y)
            for (int x = 0; x < mw_; ++x) coarse_[size_t(y) * size_t(mw_) + size_t(x)] = map.isForeground(x, y) ? 1.f : 0.f;
        const double sx = double(mw_) / W, sy = double(mh_) / H;
        columns_.resize(size_t(W));
        for (int x = 0; x < W; ++x) columns_[size_t(x)] = tap((x + 0.5) * sx - 0.5, mw_);
        rows_.resize(size_t(H));
        for (int y = 0; y < H; ++y) rows_[size_t(y)] = tap((y + 0.5) * sy - 0.5, mh_);
    }
    // Whether the map pixels the box's values are drawn from are all the same (then so are the values,
    // equal to that one); false also when only `read` can tell.
    bool drawsFromOneValue(const Box& box, float& value) const {
        const int x0 = columns_[size_t(box.x0)].i0, x1 = columns_[size_t(box.x1 - 1)].i1;
        const int y0 = rows_[size_t(box.y0)].i0, y1 = rows_[size_t(box.y1 - 1)].i1;
        value = coarse_[size_t(y0) * size_t(mw_) + size_t(x0)];
        for (int y = y0; y <= y1; ++y) {
            const float* row = coarse_.data() + size_t(y) * size_t(mw_);
            for (int x = x0; x <= x1; ++x)
                if (row[x] != value) return false;
        }
        return true;
    }
    // Writes the box's values to `out` (rows of `stride` values) and tells whether they are all the same.
    bool read(const Box& box, float* out, size_t stride) const {
        float lowest = 1, highest = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            size_t k = size_t(y - box.y0) * stride;
            const Tap& ty = rows_[size_t(y)];
            const float* a = coarse_.data() + size_t(ty.i0) * size_t(mw_);
            const float* b = coarse_.data() + size_t(ty.i1) * size_t(mw_);
            for (int x = box.x0; x < box.x1; ++x, ++k) {
                const Tap& tx = columns_[size_t(x)];
                const float top = a[tx.i0] + (a[tx.i1] - a[tx.i0]) * tx.t;
                const float bottom = b[tx.i0] + (b[tx.i1] - b[tx.i0]) * tx.t;
                const float v = top + (bottom - top) * ty.t;
                out[k] = v;
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        }
        return lowest == highest;
    }

private:
    struct Tap {
        int i0, i1;
        float t;
    };
    static Tap tap(double f, int n) {
        f = std::clamp(f, 0.0, double(n - 1));
        const int i0 = int(f);
        return {i0, std::min(i0 + 1, n - 1), float(f - i0)};
    }
    int mw_, mh_;
    std::vector<float> coarse_;
    std::vector<Tap> columns_, rows_;
};

// Four floats of a row at once (GCC and Clang vector extension); loads and stores go through memcpy, so
// rows need no alignment.
using EdgeFloat4 = float __attribute__((vector_size(16)));

inline EdgeFloat4 edgeLoad(const float* p) {
    EdgeFloat4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void edgeStore(float* p, EdgeFloat4 v) { std::memcpy(p, &v, sizeof v); }

// Rows of planes are padded to whole groups of four; the padding holds zeros.
inline int edgeStride(int width) { return (width + 3) & ~3; }

// Window means of `Count` quantities of the pixels of `in` (planes of its size, rows padded to groups of
// four), for each pixel of `out` (a box inside `in`): the mean over the (2r + 1)² window around it, the
// window cut at `in`'s border (divided by the pixels actually inside). `quantities(row, x, values)` gives
// the quantities of the four pixels x … x + 3 of row `row` of `in` (zeros in the padding). The sums run
// down the columns (a running sum per column over at most the box's height, so rounding cannot pile up),
// then across over the 2r + 1 column sums of each window, always in the same order.
template <int Count, class Quantities>
void windowMeans(const Box& in, const Box& out, int r, Quantities&& quantities, float* const* means,
                 std::vector<float>& work) {
    const int w = in.width(), stride = edgeStride(w);
    const int ow = out.width(), outStride = edgeStride(ow);
    // Column sums with r zeros before the row and r + 8 after it (reads of whole groups of four stay in
    // the row), one row per quantity.
    const int sumRow = r + stride + r + 8;
    const int groups = (2 * r + 1) / 4, quadCount = outStride + 4 * groups;
    work.assign(size_t(Count) * size_t(sumRow) + size_t(outStride) + size_t(quadCount) + 4, 0.f);
    float* columns = work.data();
    float* inverse = columns + size_t(Count) * size_t(sumRow);  // 1 ÷ the window's columns, per output column
    float* quads = inverse + outStride;
    for (int j = 0; j < ow; ++j) {
        const int x = out.x0 - in.x0 + j;
        inverse[j] = 1.f / float(std::min(w - 1, x + r) - std::max(0, x - r) + 1);
    }
    const auto add = [&](int row, bool subtract) {
        for (int x = 0; x < stride; x += 4) {
            EdgeFloat4 values[Count];
            quantities(row, x, values);
            for (int k = 0; k < Count; ++k) {
                float* c = columns + size_t(k) * size_t(sumRow) + size_t(r + x);
                edgeStore(c, subtract ? edgeLoad(c) - values[k] : edgeLoad(c) + values[k]);
            }
        }
    };
    const int h = in.height(), first = out.y0 - in.y0;
    for (int row = std::max(0, first - r); row <= std::min(h - 1, first + r); ++row) add(row, false);
    const int offset = out.x0 - in.x0;
    for (int y = 0; y < out.height(); ++y) {
        const int row = first + y;
        const float rows = float(std::min(h - 1, row + r) - std::max(0, row - r) + 1);
        const EdgeFloat4 perRow = EdgeFloat4{} + 1.f / rows;
        for (int k = 0; k < Count; ++k) {
            const float* c = columns + size_t(k) * size_t(sumRow) + size_t(offset);  // window starts at x − r
            float* dst = means[k] + size_t(y) * size_t(outStride);
            // Sums of four neighbouring column sums first; a window is then `groups` of them and the
            // one to three column sums left over.
            for (int j = 0; j < quadCount; j += 4)
                edgeStore(quads + j,
                          ((edgeLoad(c + j) + edgeLoad(c + j + 1)) + edgeLoad(c + j + 2)) + edgeLoad(c + j + 3));
            for (int j = 0; j < outStride; j += 4) {
                EdgeFloat4 sum = groups > 0 ? edgeLoad(quads + j) : EdgeFloat4{};  // radius 1: three columns
                for (int g = 1; g < groups; ++g) sum += edgeLoad(quads + j + 4 * g);
                for (int t = 4 * groups; t <= 2 * r; ++t) sum += edgeLoad(c + j + t);
                edgeStore(dst + j, sum * (edgeLoad(inverse + j) * perRow));
            }
        }
        if (row + r + 1 < h) add(row + r + 1, false);
        if (row - r >= 0) add(row - r, true);
    }
}

// Working planes of one tile, kept per thread: the soft mask over the region (rows padded to groups of
// four), the other planes, the sums' own rows.
struct TileScratch {
    std::vector<float> soft;
    std::vector<float> planes;
    std::vector<float> work;
};

// Zeros in the padding of a plane's rows: columns width ..< stride of `rows` rows.
void clearPadding(float* plane, int width, int stride, int rows) {
    for (int y = 0; y < rows; ++y)
        std::fill(plane + size_t(y) * size_t(stride) + size_t(width), plane + size_t(y + 1) * size_t(stride), 0.f);
}

// The guided filter over `region` (the tile plus two radii, cut at the picture), written for the tile's
// own pixels into `out` (the whole picture's mask). The window means of the picture and the soft mask are
// needed only within one radius of the tile, those of the filter's coefficients only on the tile.
void filterTile(const Box& tile, const Box& region, const Guide& guide, int r, double eps, TileScratch& scratch,
                MaskBytes& out, int W) {
    const int w = region.width(), h = region.height(), stride = edgeStride(w);
    const size_t n = size_t(stride) * size_t(h);
    const Box mid{std::max(region.x0, tile.x0 - r), std::max(region.y0, tile.y0 - r), std::min(region.x1, tile.x1 + r),
                  std::min(region.y1, tile.y1 + r)};
    const int midStride = edgeStride(mid.width());
    const size_t midN = size_t(midStride) * size_t(mid.height());
    const int tileStride = edgeStride(tile.width());
    const size_t tileN = size_t(tileStride) * size_t(tile.height());
    // Region planes: red, green, blue; 13 window means and 5 coefficient planes on `mid`; 4 means of the
    // coefficients on the tile.
    scratch.planes.resize(3 * n + 18 * midN + 4 * tileN);
    float* I[3] = {scratch.planes.data(), scratch.planes.data() + n, scratch.planes.data() + 2 * n};
    guide.read(region, I[0], I[1], I[2], size_t(stride));
    float* P = scratch.soft.data();
    for (float* plane : {I[0], I[1], I[2], P}) clearPadding(plane, w, stride, h);
    float* midPlane = I[2] + n;
    const auto m = [&](int i) { return midPlane + size_t(i) * midN; };
    // Means of: red, green, blue; red, green, blue times the soft mask; the soft mask; the colour products
    // rr, rg, rb, gg, gb, bb (upper triangle of the covariance).
    enum { MR, MG, MB, MRP, MGP, MBP, MP, MRR, MRG, MRB, MGG, MGB, MBB, AR, AG, AB, BETA, EDGE };
    float* const firstMeans[13] = {m(MR), m(MG), m(MB), m(MRP), m(MGP), m(MBP), m(MP),
                                   m(MRR), m(MRG), m(MRB), m(MGG), m(MGB), m(MBB)};
    windowMeans<13>(
        region, mid, r,
        [&](int row, int x, EdgeFloat4* v) {
            const size_t k = size_t(row) * size_t(stride) + size_t(x);
            const EdgeFloat4 red = edgeLoad(I[0] + k), green = edgeLoad(I[1] + k), blue = edgeLoad(I[2] + k),
                             soft = edgeLoad(P + k);
            v[0] = red, v[1] = green, v[2] = blue;
            v[3] = red * soft, v[4] = green * soft, v[5] = blue * soft;
            v[6] = soft;
            v[7] = red * red, v[8] = red * green, v[9] = red * blue;
            v[10] = green * green, v[11] = green * blue, v[12] = blue * blue;
        },
        firstMeans, scratch.work);

    // Per window: a = (Σ + εE)⁻¹ cov(I, p), b = mean(p) − a · mean(I).
    constexpr int pairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (int y = 0; y < mid.height(); ++y) {
        for (int x = 0; x < mid.width(); ++x) {
            const size_t i = size_t(y) * size_t(midStride) + size_t(x);
            const double mean[3] = {m(MR)[i], m(MG)[i], m(MB)[i]};
            const double mp = m(MP)[i];
            double cov[3];
            for (int c = 0; c < 3; ++c) cov[c] = double(m(MRP + c)[i]) - mean[c] * mp;
            double sv[6];
            for (int k = 0; k < 6; ++k) sv[k] = double(m(MRR + k)[i]) - mean[pairs[k][0]] * mean[pairs[k][1]];
            const double rr = sv[0] + eps, rg = sv[1], rb = sv[2], gg = sv[3] + eps, gb = sv[4], bb = sv[5] + eps;
            // Inverse of the symmetric 3 × 3 matrix by its cofactors.
            const double c00 = gg * bb - gb * gb, c01 = rb * gb - rg * bb, c02 = rg * gb - rb * gg;
            const double c11 = rr * bb - rb * rb, c12 = rg * rb - rr * gb, c22 = rr * gg - rg * rg;
            const double det = rr * c00 + rg * c01 + rb * c02;
            double ar = 0, ag = 0, ab = 0;
            if (det > 1e-18) {
                ar = (c00 * cov[0] + c01 * cov[1] + c02 * cov[2]) / det;
                ag = (c01 * cov[0] + c11 * cov[1] + c12 * cov[2]) / det;
                ab = (c02 * cov[0] + c12 * cov[1] + c22 * cov[2]) / det;
            }
            m(AR)[i] = float(ar);
            m(AG)[i] = float(ag);
            m(AB)[i] = float(ab);
            m(BETA)[i] = float(mp - ar * mean[0] - ag * mean[1] - ab * mean[2]);
            // Where the window's colours hardly vary the filter only blurs the mask, which would wear away
            // parts thinner than the window: there the soft mask itself counts instead.
            const double variance = std::max(0.0, sv[0] + sv[3] + sv[5]);
            m(EDGE)[i] = float(variance / (variance + eps));
        }
    }
    for (int c = AR; c <= BETA; ++c) clearPadding(m(c), mid.width(), midStride, mid.height());

    // q = mean(a) · I + mean(b), cut at one half, for the tile's pixels.
    float* tilePlanes = midPlane + 18 * midN;
    float* const secondMeans[4] = {tilePlanes, tilePlanes + tileN, tilePlanes + 2 * tileN, tilePlanes + 3 * tileN};
    windowMeans<4>(
        mid, tile, r,
        [&](int row, int x, EdgeFloat4* v) {
            const size_t k = size_t(row) * size_t(midStride) + size_t(x);
            for (int c = 0; c < 4; ++c) v[c] = edgeLoad(m(AR + c) + k);
        },
        secondMeans, scratch.work);
    for (int y = tile.y0; y < tile.y1; ++y) {
        const size_t regionRow = size_t(y - region.y0) * size_t(stride) + size_t(tile.x0 - region.x0);
        const size_t midRow = size_t(y - mid.y0) * size_t(midStride) + size_t(tile.x0 - mid.x0);
        const size_t tileRow = size_t(y - tile.y0) * size_t(tileStride);
        for (int x = 0; x < tile.width(); ++x) {
            const size_t k = regionRow + size_t(x), t = tileRow + size_t(x);
            const float filtered = secondMeans[0][t] * I[0][k] + secondMeans[1][t] * I[1][k] +
                                   secondMeans[2][t] * I[2][k] + secondMeans[3][t];
            const float edgeWeight = m(EDGE)[midRow + size_t(x)];
            const float q = edgeWeight * filtered + (1 - edgeWeight) * P[k];
            out[size_t(y) * size_t(W) + size_t(tile.x0 + x)] = q >= 0.5f ? 255 : 0;
        }
    }
}

}  // namespace

int windowRadius(int mapWidth, int mapHeight, int width, int height, const Options& options) {
    if (mapWidth <= 0 || mapHeight <= 0 || width <= 0 || height <= 0) return std::max(1, options.minRadius);
    const double step = std::max(double(width) / mapWidth, double(height) / mapHeight);
    const double r = std::ceil(std::clamp(step * options.radiusInSteps, 0.0, 1.0e4));
    return std::max({1, options.minRadius, int(r)});
}

std::optional<MaskBytes> enlarge(const ForegroundMap& map, const ImageRef& picture, const Options& options,
                                 const CancellationToken& cancel) {
    if (!map.isValid() || !picture || picture->width() < 1 || picture->height() < 1) return std::nullopt;
    const int W = picture->width(), H = picture->height();
    const Guide guide(picture);
    if (!guide.isValid() || cancel.isCancelled()) return std::nullopt;
    const SoftMask soft(map, W, H);
    const int r = windowRadius(map.width, map.height, W, H, options);
    const double eps = std::max(1e-6, options.epsilon);

    MaskBytes out(size_t(W) * size_t(H));
    const int columns = (W + tileSide - 1) / tileSide, rows = (H + tileSide - 1) / tileSide;
    std::atomic<bool> stopped{false};
    ParallelWork::forEach(size_t(columns) * size_t(rows), [&](size_t index) {
        if (stopped.load() || cancel.isCancelled()) {
            stopped.store(true);
            return;
        }
        const int tx = int(index % size_t(columns)), ty = int(index / size_t(columns));
        const Box tile{tx * tileSide, ty * tileSide, std::min(W, (tx + 1) * tileSide), std::min(H, (ty + 1) * tileSide)};
        const Box region{std::max(0, tile.x0 - 2 * r), std::max(0, tile.y0 - 2 * r), std::min(W, tile.x1 + 2 * r),
                         std::min(H, tile.y1 + 2 * r)};
        const auto fill = [&](float value) {
            for (int y = tile.y0; y < tile.y1; ++y)
                std::fill_n(out.begin() + long(size_t(y) * size_t(W) + size_t(tile.x0)), tile.width(),
                            uint8_t(value >= 0.5f ? 255 : 0));
        };
        float value;
        if (soft.drawsFromOneValue(region, value)) return fill(value);
        thread_local TileScratch scratch;
        const int stride = edgeStride(region.width());
        scratch.soft.resize(size_t(stride) * size_t(region.height()));
        if (soft.read(region, scratch.soft.data(), size_t(stride))) return fill(scratch.soft[0]);
        filterTile(tile, region, guide, r, eps, scratch, out, W);
    });
    if (stopped.load() || cancel.isCancelled()) return std::nullopt;
    return out;
}

}  // namespace stencil::MaskEdgeRefinement
