#include "StencilCore/engine/MaskEdgeRefinement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::MaskEdgeRefinement {
namespace {

// Side of the square tiles the picture is cut into. A tile whose surroundings (two window radii, all a
// pixel's filter result depends on) hold no part of the coarse outline is copied from the coarse mask,
// since there the filter gives back its input exactly; the others are filtered on their own, side by
// side, with the same result as filtering the whole picture at once.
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
    void read(const Box& box, float* red, float* green, float* blue) const {
        size_t k = 0;
        for (int y = box.y0; y < box.y1; ++y) {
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
    // Writes the box's values to `out` and tells whether they are all the same.
    bool read(const Box& box, float* out) const {
        size_t k = 0;
        float lowest = 1, highest = 0;
        for (int y = box.y0; y < box.y1; ++y) {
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

// Mean over the (2r + 1)² window around every pixel of a w × h plane, the window cut at the plane's
// border (divided by the pixels actually inside). Sums run in double.
void boxMean(const float* in, float* out, std::vector<double>& sums, int w, int h, int r) {
    const size_t W = size_t(w);
    sums.assign(W * size_t(h) + W + size_t(w) + 1, 0.0);
    double* rowMeans = sums.data();
    double* prefix = rowMeans + W * size_t(h);
    for (int y = 0; y < h; ++y) {
        const float* row = in + size_t(y) * W;
        prefix[0] = 0;
        for (int x = 0; x < w; ++x) prefix[x + 1] = prefix[x] + row[x];
        double* dst = rowMeans + size_t(y) * W;
        for (int x = 0; x < w; ++x) {
            const int a = std::max(0, x - r), b = std::min(w - 1, x + r);
            dst[x] = (prefix[b + 1] - prefix[a]) / double(b - a + 1);
        }
    }
    double* column = prefix;  // reused: the running sums of the columns
    std::fill(column, column + w, 0.0);
    for (int y = 0; y <= std::min(r, h - 1); ++y)
        for (int x = 0; x < w; ++x) column[x] += rowMeans[size_t(y) * W + size_t(x)];
    for (int y = 0; y < h; ++y) {
        const int a = std::max(0, y - r), b = std::min(h - 1, y + r);
        const double count = double(b - a + 1);
        float* dst = out + size_t(y) * W;
        for (int x = 0; x < w; ++x) dst[x] = float(column[x] / count);
        const int enter = y + r + 1, leave = y - r;
        if (enter < h)
            for (int x = 0; x < w; ++x) column[x] += rowMeans[size_t(enter) * W + size_t(x)];
        if (leave >= 0)
            for (int x = 0; x < w; ++x) column[x] -= rowMeans[size_t(leave) * W + size_t(x)];
    }
}

// Working planes of one tile, kept per thread.
struct TileScratch {
    std::vector<float> planes;
    std::vector<double> sums;
    float* plane(int i, size_t n) { return planes.data() + size_t(i) * n; }
};

// The guided filter over `region` (the tile plus two radii, cut at the picture), written for the tile's
// own pixels into `out` (the whole picture's mask).
void filterTile(const Box& tile, const Box& region, const Guide& guide, const float* p, int r, double eps,
                TileScratch& scratch, MaskBytes& out, int W) {
    const int w = region.width(), h = region.height();
    const size_t n = region.area();
    enum { R, G, B, P, MR, MG, MB, MP, RP, GP, BP, RR, RG, RB, GG, GB, BB, Product, Count };
    scratch.planes.resize(size_t(Count) * n);
    float* I[3] = {scratch.plane(R, n), scratch.plane(G, n), scratch.plane(B, n)};
    guide.read(region, I[0], I[1], I[2]);
    std::copy(p, p + n, scratch.plane(P, n));
    float* product = scratch.plane(Product, n);
    const auto mean = [&](int target, auto&& value) {
        for (size_t i = 0; i < n; ++i) product[i] = value(i);
        boxMean(product, scratch.plane(target, n), scratch.sums, w, h, r);
    };
    const float* pp = scratch.plane(P, n);
    for (int c = 0; c < 3; ++c) {
        const float* ic = I[c];
        mean(MR + c, [&](size_t i) { return ic[i]; });
        mean(RP + c, [&](size_t i) { return ic[i] * pp[i]; });
    }
    mean(MP, [&](size_t i) { return pp[i]; });
    // Upper triangle of the colour covariance: rr, rg, rb, gg, gb, bb.
    constexpr int pairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (int k = 0; k < 6; ++k) {
        const float* u = I[pairs[k][0]];
        const float* v = I[pairs[k][1]];
        mean(RR + k, [&](size_t i) { return u[i] * v[i]; });
    }

    // Per window: a = (Σ + εE)⁻¹ cov(I, p), b = mean(p) − a · mean(I); stored over the mean of I·p and
    // the first covariance entry, which are not needed afterwards.
    float* a[3] = {scratch.plane(RP, n), scratch.plane(GP, n), scratch.plane(BP, n)};
    float* b = scratch.plane(RR, n);
    for (size_t i = 0; i < n; ++i) {
        const double m[3] = {scratch.plane(MR, n)[i], scratch.plane(MG, n)[i], scratch.plane(MB, n)[i]};
        const double mp = scratch.plane(MP, n)[i];
        double cov[3];
        for (int c = 0; c < 3; ++c) cov[c] = double(a[c][i]) - m[c] * mp;
        double sv[6];
        for (int k = 0; k < 6; ++k) sv[k] = double(scratch.plane(RR + k, n)[i]) - m[pairs[k][0]] * m[pairs[k][1]];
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
        a[0][i] = float(ar);
        a[1][i] = float(ag);
        a[2][i] = float(ab);
        b[i] = float(mp - ar * m[0] - ag * m[1] - ab * m[2]);
        // Where the window's colours hardly vary the filter only blurs the mask, which would wear away
        // parts thinner than the window: there the soft mask itself counts instead.
        const double variance = std::max(0.0, sv[0] + sv[3] + sv[5]);
        scratch.plane(BB, n)[i] = float(variance / (variance + eps));
    }

    // q = mean(a) · I + mean(b), cut at one half, for the tile's pixels.
    float* meanA[3] = {scratch.plane(RG, n), scratch.plane(RB, n), scratch.plane(GG, n)};
    for (int c = 0; c < 3; ++c) boxMean(a[c], meanA[c], scratch.sums, w, h, r);
    float* meanB = scratch.plane(GB, n);
    boxMean(b, meanB, scratch.sums, w, h, r);
    const float* edgeWeight = scratch.plane(BB, n);
    for (int y = tile.y0; y < tile.y1; ++y) {
        const size_t row = size_t(y - region.y0) * size_t(w);
        for (int x = tile.x0; x < tile.x1; ++x) {
            const size_t k = row + size_t(x - region.x0);
            const float filtered = meanA[0][k] * I[0][k] + meanA[1][k] * I[1][k] + meanA[2][k] * I[2][k] + meanB[k];
            const float q = edgeWeight[k] * filtered + (1 - edgeWeight[k]) * p[k];
            out[size_t(y) * size_t(W) + size_t(x)] = q >= 0.5f ? 255 : 0;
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
        thread_local TileScratch scratch;
        thread_local std::vector<float> p;
        p.resize(region.area());
        if (soft.read(region, p.data())) {
            const uint8_t value = p[0] >= 0.5f ? 255 : 0;
            for (int y = tile.y0; y < tile.y1; ++y)
                std::fill_n(out.begin() + long(size_t(y) * size_t(W) + size_t(tile.x0)), tile.width(), value);
            return;
        }
        filterTile(tile, region, guide, p.data(), r, eps, scratch, out, W);
    });
    if (stopped.load() || cancel.isCancelled()) return std::nullopt;
    return out;
}

}  // namespace stencil::MaskEdgeRefinement
