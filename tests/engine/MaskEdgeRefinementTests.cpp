/*
 * Checks the enlargement of a coarse foreground map into a full-size mask against a slow, literal
 * guided filter. A deterministic scene supplies the picture and a map whose disc is slightly
 * misplaced. The reference turns both into planes of doubles, solves one linear model per window,
 * averages the models and cuts the result at one half. The test runs both implementations on the
 * same scene, radius and epsilon, and then counts the pixels that differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/MaskEdgeRefinement.h"

using namespace stencil;
using namespace stencil::testpics;

namespace {

// 100 × 70, two tiles wide: a reddish disc on a noisy greenish ground, and a 20 × 14 map of a disc a little
// off the picture's one, so the filter has an outline to move.
struct EdgeRefinementScene {
    static constexpr int width = 100, height = 70, mapWidth = 20, mapHeight = 14;
    ImageRef pic;
    ForegroundMap map;
};

EdgeRefinementScene edgeRefinementScene() {
    EdgeRefinementScene s;
    uint32_t seed = 12345;
    // The seed is fixed and unsigned arithmetic wraps, so every run yields the same sequence. The
    // shift keeps the top five bits, which bounds the noise at 31 and the largest channel sum at
    // 200 + 31 = 231, within a byte.
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 27);  // 0 … 31
    };
    s.pic = picture(s.width, s.height, [&](int x, int y) {
        const double dx = x - 47.5, dy = y - 33.5;
        if (dx * dx + dy * dy < 22.0 * 22.0) return RGB{uint8_t(200 + noise()), uint8_t(60 + noise()), uint8_t(50)};
        return RGB{uint8_t(70 + noise()), uint8_t(150 + noise()), uint8_t(90 + noise())};
    });
    s.map.width = s.mapWidth;
    s.map.height = s.mapHeight;
    s.map.bytesPerRow = s.mapWidth;
    s.map.data.assign(size_t(s.mapWidth * s.mapHeight), 0);
    for (int y = 0; y < s.mapHeight; ++y)
        for (int x = 0; x < s.mapWidth; ++x) {
            // One map cell covers 5 x 5 pixels, so its centre is scaled by 5 to compare in picture
            // units. This disc is centred at (50, 35) with radius 21, the picture's at (47.5,
            // 33.5) with radius 22.
            const double dx = (x + 0.5) * 5 - 50, dy = (y + 0.5) * 5 - 35;
            if (dx * dx + dy * dy < 21.0 * 21.0) s.map.data[size_t(y * s.mapWidth + x)] = 255;
        }
    return s;
}

// The filter the way it is written down, in double and with plain sums over each window: the map enlarged
// bilinearly between pixel centres, a = (Σ + εE)⁻¹ cov(I, p) and b = mean(p) − a · mean(I) per window,
// q = mean(a) · I + mean(b) counted in proportion to the window's colour variance, cut at one half.
MaskBytes edgeRefinementReference(const EdgeRefinementScene& s, int r, double eps) {
    const int W = s.width, H = s.height, n = W * H;
    std::vector<double> I[3], p(size_t(n), 0.0);
    for (auto& plane : I) plane.resize(size_t(n));
    // Splits a map coordinate into two neighbouring cells and the fraction between them. Clamping
    // first keeps both indices valid: x = 0 gives 0.5 * 20 / 100 - 0.5 = -0.4, which becomes cell
    // 0 with t = 0, and x = 99 gives 19.4, which becomes cell 19 twice.
    const auto tap = [](double f, int size, int& i0, int& i1, double& t) {
        f = std::clamp(f, 0.0, double(size - 1));
        i0 = int(f);
        i1 = std::min(i0 + 1, size - 1);
        t = f - i0;
    };
    // The map is cut to 0 or 1 before interpolation, so the fractions in p come only from blending
    // between cells.
    const auto coarse = [&](int x, int y) { return s.map.data[size_t(y * s.mapWidth + x)] >= 128 ? 1.0 : 0.0; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const RGB c = rgbAt(*s.pic, x, y);
            for (int k = 0; k < 3; ++k) I[k][size_t(y * W + x)] = c[size_t(k)] / 255.0;
            int x0, x1, y0, y1;
            double tx, ty;
            tap((x + 0.5) * s.mapWidth / W - 0.5, s.mapWidth, x0, x1, tx);
            tap((y + 0.5) * s.mapHeight / H - 0.5, s.mapHeight, y0, y1, ty);
            const double top = coarse(x0, y0) + (coarse(x1, y0) - coarse(x0, y0)) * tx;
            const double bottom = coarse(x0, y1) + (coarse(x1, y1) - coarse(x0, y1)) * tx;
            p[size_t(y * W + x)] = top + (bottom - top) * ty;
        }
    // The window is clipped at the picture's border and the sum is divided by the pixels really
    // visited, so a corner with r = 1 averages 4 values, not 9.
    const auto windowMean = [&](int x, int y, auto&& value) {
        double sum = 0;
        int count = 0;
        for (int v = std::max(0, y - r); v <= std::min(H - 1, y + r); ++v)
            for (int u = std::max(0, x - r); u <= std::min(W - 1, x + r); ++u, ++count) sum += value(v * W + u);
        return sum / count;
    };
    std::vector<double> a[3], b, weight;
    for (auto* plane : {&a[0], &a[1], &a[2], &b, &weight}) plane->resize(size_t(n));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y * W + x);
            double m[3], cov[3], sigma[3][3];
            for (int c = 0; c < 3; ++c) m[c] = windowMean(x, y, [&](int k) { return I[c][size_t(k)]; });
            const double mp = windowMean(x, y, [&](int k) { return p[size_t(k)]; });
            for (int c = 0; c < 3; ++c)
                cov[c] = windowMean(x, y, [&](int k) { return I[c][size_t(k)] * p[size_t(k)]; }) - m[c] * mp;
            for (int c = 0; c < 3; ++c)
                for (int d = 0; d < 3; ++d)
                    sigma[c][d] = windowMean(x, y, [&](int k) { return I[c][size_t(k)] * I[d][size_t(k)]; }) - m[c] * m[d];
            // Taken before eps goes onto the diagonal, because the weight below needs the window's
            // own colour variance. The clamp removes a slightly negative result of rounding.
            const double variance = std::max(0.0, sigma[0][0] + sigma[1][1] + sigma[2][2]);
            for (int c = 0; c < 3; ++c) sigma[c][c] += eps;
            // Cramer's rule.
            const auto det3 = [](const double q[3][3]) {
                return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                       q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                       q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
            };
            const double det = det3(sigma);
            // Each coefficient is the determinant with column c replaced by cov, divided by the
            // full one. A positive eps keeps det above zero even where the window has a single
            // colour.
            for (int c = 0; c < 3; ++c) {
                double column[3][3];
                for (int u = 0; u < 3; ++u)
                    for (int v = 0; v < 3; ++v) column[u][v] = v == c ? cov[u] : sigma[u][v];
                a[c][i] = det3(column) / det;
            }
            b[i] = mp - a[0][i] * m[0] - a[1][i] * m[1] - a[2][i] * m[2];
            // Near 0 in flat windows and near 1 where colours vary strongly; a variance equal to
            // eps gives one half.
            weight[i] = variance / (variance + eps);
        }
    MaskBytes out(p.size());
    // A second pass is needed because the means of a and b read neighbours on all sides, whose
    // coefficients must already be complete.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y * W + x);
            double q = windowMean(x, y, [&](int k) { return b[size_t(k)]; });
            for (int c = 0; c < 3; ++c) q += windowMean(x, y, [&](int k) { return a[c][size_t(k)]; }) * I[c][i];
            // The weight is the pixel's own, not a window mean. Where it is 0 the enlarged map
            // value p decides alone, so flat areas keep the map's outline.
            q = weight[i] * q + (1 - weight[i]) * p[i];
            out[i] = q >= 0.5 ? 255 : 0;
        }
    return out;
}

}  // namespace

TEST(MaskEdgeRefinement, FollowsTheGuidedFilterWrittenOutForSeveralRadii) {
    const EdgeRefinementScene scene = edgeRefinementScene();
    for (const int radius : {1, 2, 3, 6}) {
        SCOPED_TRACE(radius);
        MaskEdgeRefinement::Options options;
        // With no share from the map's step size, minRadius alone sets the window. The assertion
        // below confirms this, since the reference is handed the radius directly.
        options.radiusInSteps = 0;
        options.minRadius = radius;
        ASSERT_EQ(MaskEdgeRefinement::windowRadius(scene.mapWidth, scene.mapHeight, scene.width, scene.height, options),
                  radius);
        const auto mask = MaskEdgeRefinement::enlarge(scene.map, scene.pic, options);
        ASSERT_TRUE(mask);
        const MaskBytes expected = edgeRefinementReference(scene, radius, options.epsilon);
        ASSERT_EQ(mask->size(), expected.size());
        size_t differing = 0, subject = 0;
        // Subject pixels are counted in the reference, so an empty scene cannot pass merely
        // because both masks agree.
        for (size_t i = 0; i < expected.size(); ++i) {
            differing += (*mask)[i] != expected[i];
            subject += expected[i] == 255;
        }
        // Sums in single precision may tip a pixel whose value lies right at one half.
        EXPECT_LE(differing, 2u);
        EXPECT_GT(subject, 1000u);  // the disc is there (about 1300 pixels)
    }
}
