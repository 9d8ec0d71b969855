// The fitting stages of the smooth-fit tracer against plain, recursive implementations written straight
// from their definitions: same arithmetic, no fused passes, no cursors, no paired lanes. The fast code must
// give the same segments bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SmoothFitStagedTrace.h"
#include "StencilCore/geometry/SmoothFitTracer.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

using Segment = SmoothFitTracer::CubicSegment;
using Contour = SmoothFitTracer::Contour;

double len(Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double dotp(Point a, Point b) { return a.x * b.x + a.y * b.y; }
// The small term keeps a zero vector from dividing by zero: coinciding points give the direction
// (0, 0) instead of NaN.
Point unit(Point v) {
    const double n = len(v) + 1e-12;
    return {v.x / n, v.y / n};
}

// Evaluates the curve by its four Bernstein weights. At u = 0 the weights are 1, 0, 0, 0 and at u
// = 1 they are 0, 0, 0, 1, so the ends are hit exactly.
Point at(const Segment& s, double u) {
    const double v = 1 - u;
    const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
    return {b0 * s.p0.x + b1 * s.c1.x + b2 * s.c2.x + b3 * s.p3.x, b0 * s.p0.y + b1 * s.c1.y + b2 * s.c2.y + b3 * s.p3.y};
}

// Least squares with both end points and both handle directions fixed, so only the two handle
// lengths al1 and al2 are unknown. The loop sums the 2 × 2 normal equations, which are then solved
// by Cramer's rule.
Segment plainGenerate(const std::vector<Point>& p, const std::vector<double>& u, Point t1, Point t2) {
    const size_t k = p.size();
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (size_t i = 0; i < k; ++i) {
        const double t = u[i], v = 1 - t;
        const double b0 = v * v * v, b1 = 3 * t * v * v, b2 = 3 * t * t * v, b3 = t * t * t;
        const Point a1 = t1 * b1, a2 = t2 * b2;
        // What remains of the point when both handles have length zero, that is with c1 on the
        // first point and c2 on the last. The handles have to explain this remainder.
        const Point d = p[i] - (p[0] * (b0 + b1) + p[k - 1] * (b2 + b3));
        c11 += dotp(a1, a1);
        c12 += dotp(a1, a2);
        c22 += dotp(a2, a2);
        x1 += dotp(a1, d);
        x2 += dotp(a2, d);
    }
    const double det = c11 * c22 - c12 * c12;
    double al1 = 0, al2 = 0;
    // A nearly singular system, such as one where all parameters are 0, leaves both lengths at
    // zero for the check below to deal with.
    if (std::fabs(det) > 1e-12) {
        al1 = (c22 * x1 - c12 * x2) / det;
        al2 = (c11 * x2 - c12 * x1) / det;
    }
    const double chord = len(p[k - 1] - p[0]);
    double poly = 0;
    for (size_t i = 1; i < k; ++i) poly += len(p[i] - p[i - 1]);
    // One bad length replaces both. For (0,0) (3,4) (6,8) chord and poly are 10, so a length of -1
    // or 12 turns both into 10/3. On a closed run the chord is 0: only negative lengths or lengths
    // above poly are replaced, and they become 0.
    if (al1 < 1e-6 * chord || al2 < 1e-6 * chord || al1 > poly || al2 > poly) al1 = al2 = chord / 3;
    return {p[0], p[0] + t1 * al1, p[k - 1] + t2 * al2, p[k - 1]};
}

void plainError(const std::vector<Point>& p, const std::vector<double>& u, const Segment& s, double& maxErr,
                size_t& split) {
    // Errors are squared distances. Starting below zero lets the first point win even with error
    // 0, and the strict comparison keeps the earliest of equally bad points.
    maxErr = -1;
    split = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point d = at(s, u[i]) - p[i];
        const double e = d.x * d.x + d.y * d.y;
        if (e > maxErr) {
            maxErr = e;
            split = i;
        }
    }
}

// Recursive, as defined: chord parameters, least squares, up to six Newton rounds, split at the worst point.
void plainFit(const std::vector<Point>& p, Point t1, Point t2, double errSq, std::vector<Segment>& out) {
    // The run needs at least two points. Two points end the recursion: handles of a third of their
    // distance along the given tangents, with no error check, since both points are curve ends.
    const size_t k = p.size();
    if (k == 2) {
        const double dist = len(p[1] - p[0]) / 3;
        out.push_back({p[0], p[0] + t1 * dist, p[1] + t2 * dist, p[1]});
        return;
    }
    std::vector<double> u(k, 0.0);
    for (size_t i = 1; i < k; ++i) u[i] = u[i - 1] + len(p[i] - p[i - 1]);
    // Coinciding points have length 0 and keep all parameters at 0 rather than dividing by it.
    // Otherwise (0,0) (3,4) (3,4) (6,8) gives 0, 5, 5, 10 and then 0, 0.5, 0.5, 1.
    if (u.back() > 0) {
        const double last = u.back();
        for (double& v : u) v /= last;
    }
    Segment seg = plainGenerate(p, u, t1, t2);
    double maxErr;
    size_t split;
    plainError(p, u, seg, maxErr, split);
    // The comparison is strict, so a tolerance of zero accepts no fit here and the run is split
    // down to pairs of points.
    if (maxErr < errSq) {
        out.push_back(seg);
        return;
    }
    // The factor 16 applies to squared distances. With a tolerance of 0.25, errSq is 0.0625 and
    // the rounds are tried only while the worst point is less than 1 away; a worse fit goes
    // straight to the split.
    if (maxErr < 16 * errSq) {
        for (int round = 0; round < 6; ++round) {
            // Each point's parameter moves towards the place where the curve is closest to it,
            // where the offset is perpendicular to the curve's direction. The segment stays the
            // same for the whole round, so the order of the points does not matter.
            for (size_t i = 0; i < k; ++i) {
                const double uu = u[i], v = 1 - uu;
                const Point q = at(seg, uu);
                const Point d0 = seg.c1 - seg.p0, d1 = seg.c2 - seg.c1, d2 = seg.p3 - seg.c2;
                const double w0 = 3 * v * v, w1 = 6 * uu * v, w2 = 3 * uu * uu;
                const Point q1{w0 * d0.x + w1 * d1.x + w2 * d2.x, w0 * d0.y + w1 * d1.y + w2 * d2.y};
                const Point e0 = seg.c2 - seg.c1 * 2 + seg.p0, e1 = seg.p3 - seg.c2 * 2 + seg.c1;
                const Point q2{6 * (v * e0.x + uu * e1.x), 6 * (v * e0.y + uu * e1.y)};
                const Point diff = q - p[i];
                const double num = dotp(diff, q1);
                // The derivative of num by the parameter: q1 is the curve's first derivative and
                // q2 its second. If it nearly vanishes, the parameter is left as it was.
                const double den = dotp(q1, q1) + dotp(diff, q2);
                double nu = uu;
                if (std::fabs(den) > 1e-12) nu = uu - num / den;
                // Steps beyond the curve's ends are clamped to 0 and 1. The comparison includes
                // zero, so a negative zero becomes a plain one as well.
                if (nu <= 0) nu = 0;
                if (nu > 1) nu = 1;
                u[i] = nu;
            }
            seg = plainGenerate(p, u, t1, t2);
            // This also refreshes the split index, so after six failed rounds the run is cut at
            // the worst point of the last fit, not of the first.
            plainError(p, u, seg, maxErr, split);
            if (maxErr < errSq) {
                out.push_back(seg);
                return;
            }
        }
    }
    // The worst point may be an end, but the cut must be an inner point so that both halves have
    // two points or more. With five points, split 0 becomes 1 (halves of 2 and 4 points) and split
    // 4 becomes 3 (halves of 4 and 2).
    const size_t ks = std::min(std::max<size_t>(split, 1), k - 2);
    // The tangent at the cut runs between its two neighbours and points back into the left half.
    // The right half gets the opposite vector, so the pieces meet without a kink. The cut point
    // belongs to both halves.
    const Point tc = unit(p[ks - 1] - p[ks + 1]);
    // The left half goes first, because segments are appended in the order of the run.
    plainFit(std::vector<Point>(p.begin(), p.begin() + ks + 1), t1, tc, errSq, out);
    plainFit(std::vector<Point>(p.begin() + ks, p.end()), Point{-tc.x, -tc.y}, t2, errSq, out);
}

// Point at arc length by binary search, every turn from acos.
std::vector<int> plainCorners(const Contour& p, double W, double threshold) {
    const size_t n = p.size();
    std::vector<double> l(n), cum(n + 1, 0.0);
    for (size_t j = 0; j < n; ++j) {
        // The side after the last point leads back to the first, so cum[n] is the full perimeter.
        l[j] = len(p[(j + 1) % n] - p[j]);
        cum[j + 1] = cum[j] + l[j];
    }
    const double total = cum[n];
    std::vector<int> corners;
    // Covers an empty contour, coinciding points and a NaN length alike.
    if (!(total > 0)) return corners;
    auto pointAt = [&](double a) {
        // Finds the side that holds arc length a. With cum 0, 1, 2, 3, 4, a = 2.5 gives side 2,
        // halfway along, and a = 2 gives the far end of side 1. For a = 0 the search yields -1,
        // which the clamp turns into side 0.
        long k = static_cast<long>(std::lower_bound(cum.begin(), cum.end(), a) - cum.begin()) - 1;
        k = std::clamp(k, 0L, static_cast<long>(n) - 1);
        return p[k] + (p[(k + 1) % n] - p[k]) * ((a - cum[k]) / (l[k] + 1e-12));
    };
    auto wrap = [&](double a) {
        // The remainder keeps the sign of a: with a perimeter of 40, -2.5 stays -2.5 and becomes
        // 37.5.
        double r = std::fmod(a, total);
        return r < 0 ? r + total : r;
    };
    std::vector<double> turn(n);
    for (size_t j = 0; j < n; ++j) {
        // Looks W back and W ahead along the outline. On a straight line the two vectors are
        // opposite, so c is -1 and the turn is 0; at a right angle c is 0 and the turn is 90. The
        // clamp keeps rounding from pushing acos out of its domain.
        const Point b = pointAt(wrap(cum[j] - W)) - p[j], f = pointAt(wrap(cum[j] + W)) - p[j];
        const double c = std::clamp(dotp(b, f) / (len(b) * len(f) + 1e-12), -1.0, 1.0);
        turn[j] = 180 - std::acos(c) * 180 / M_PI;
    }
    double last = 0;
    for (size_t j = 0; j < n; ++j) {
        if (!(turn[j] > threshold)) continue;
        bool isMax = true;
        // Compares with up to three points on each side, cut off at the ends of the list. Equal
        // turns pass together, and the spacing test then drops those too close to the last kept
        // corner.
        for (size_t i = j >= 3 ? j - 3 : 0; i <= std::min(j + 3, n - 1); ++i) isMax = isMax && turn[j] >= turn[i];
        if (!isMax) continue;
        // The first corner needs no spacing. Since last starts at 0, one within W of the start
        // would otherwise be lost.
        if (corners.empty() || cum[j] - last > W) {
            corners.push_back(static_cast<int>(j));
            last = cum[j];
        }
    }
    return corners;
}

std::vector<Segment> plainClosed(const Contour& p, double tol, double angle, double W) {
    std::vector<Segment> out;
    const size_t n = p.size();
    const std::vector<int> c = n < 9 ? std::vector<int>{} : plainCorners(p, W, angle);
    if (c.empty()) {
        // Without corners the contour is one run from p[0] back to p[0]. Its tangent spans the
        // seam, from p[58] to p[2] for 60 points, and serves both ends with opposite signs, so the
        // closing joint is smooth.
        const Point t = unit(p[2 % n] - p[(n - 2) % n]);
        std::vector<Point> run(p.begin(), p.end());
        run.push_back(p[0]);
        plainFit(run, t, Point{-t.x, -t.y}, tol * tol, out);
        return out;
    }
    for (size_t k = 0; k < c.size(); ++k) {
        // The last run goes past the end of the list to the first corner. With 80 points and
        // corners 10, 30, 50, 70 it covers 70 to 90, and the index modulo n ends it at p[10].
        const size_t e = k + 1 < c.size() ? static_cast<size_t>(c[k + 1]) : static_cast<size_t>(c[0]) + n;
        std::vector<Point> run;
        for (size_t i = static_cast<size_t>(c[k]); i <= e; ++i) run.push_back(p[i % n]);
        const size_t q = run.size() - 1;
        // Each run takes its end tangents from its own points, two steps inwards, so the two sides
        // of a corner may differ and it stays sharp. A run of two points has only one step to
        // take.
        const Point t1 = unit(run[std::min<size_t>(q, 2)] - run[0]);
        const Point t2 = q == 1 ? unit(run[0] - run[q]) : unit(run[q - 2] - run[q]);
        plainFit(run, t1, t2, tol * tol, out);
    }
    return out;
}

// Wobbly closed shapes: a star-ish blob with sharp notches, noise from a fixed generator.
Contour wobble(int n, double radius, int spikes, uint32_t seed) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits give a value from 0 to below 1, so the noise lies between -0.15 and
        // 0.15.
        const double noise = ((seed >> 8) / 16777216.0 - 0.5) * 0.3;
        const double t = 2 * M_PI * i / n;
        // With 120 points and 5 spikes every 24th point is pushed out, from radius 15 to 21 before
        // noise. A spike count above n would make the modulus zero.
        const double r = radius + (spikes > 0 && i % (n / spikes) == 0 ? radius * 0.4 : 0) + noise;
        c.push_back({20 + r * std::cos(t), 20 + r * std::sin(t)});
    }
    return c;
}

void expectSameSegments(const std::vector<Segment>& fast, const std::vector<Segment>& plain) {
    // Unequal counts leave this helper at once, which keeps the loop below within both lists.
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i].p0, plain[i].p0) << "segment " << i;
        EXPECT_EQ(fast[i].c1, plain[i].c1) << "segment " << i;
        EXPECT_EQ(fast[i].c2, plain[i].c2) << "segment " << i;
        EXPECT_EQ(fast[i].p3, plain[i].p3) << "segment " << i;
    }
}

}  // namespace

TEST(SmoothFitFittingTest, ClosedContourFitEqualsThePlainRecursiveFit) {
    struct Case {
        int points;
        double radius;
        int spikes;
        double tolerance;
    };
    // Tolerances from loose to tight so that runs are accepted at once, after Newton rounds, and split.
    const Case cases[] = {{60, 8, 0, 0.25}, {60, 8, 0, 0.05}, {120, 15, 5, 0.25}, {120, 15, 5, 0.1},
                          {200, 12, 8, 0.35}, {33, 4, 3, 0.2},  {8, 3, 0, 0.25},    {300, 30, 12, 0.02}};
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, tolerance " << c.tolerance);
        const Contour contour = wobble(c.points, c.radius, c.spikes, seed++);
        const Contour smooth = SmoothFitTracer::smoothPolyline(contour, 8);
        // Comparing corners separately tells a corner mismatch from a fitting one. The contour of
        // 8 points is compared here too, although plainClosed fits it without looking for corners.
        EXPECT_EQ(SmoothFitTracer::findCorners(smooth, 2.5, 55), plainCorners(smooth, 2.5, 55));
        expectSameSegments(SmoothFitTracer::fitClosedContour(smooth, c.tolerance, 55, 2.5),
                           plainClosed(smooth, c.tolerance, 55, 2.5));
    }
}

TEST(SmoothFitFittingTest, OpenRunFitEqualsThePlainRecursiveFit) {
    // A run whose first error lies within four times the tolerance takes the Newton rounds.
    for (double tol : {0.5, 0.2, 0.08, 0.03}) {
        SCOPED_TRACE(tol);
        std::vector<Point> run;
        for (int i = 0; i <= 40; ++i) run.push_back({i * 0.5, 2 * std::sin(i * 0.12) + 0.01 * (i % 3)});
        const Point t1 = unit(run[2] - run[0]), t2 = unit(run[run.size() - 3] - run.back());
        std::vector<Segment> plain;
        plainFit(run, t1, t2, tol * tol, plain);
        expectSameSegments(SmoothFitTracer::fitCubic(run, t1, t2, tol * tol), plain);
    }
}

namespace {

// The tracer's pipeline with every stage called on its own (no fused blur, classification or thinning).
}  // namespace

TEST(SmoothFitFittingTest, WholeTracerEqualsItsStagesOnRandomMasks) {
    struct Case {
        int w, h, level;
        double mmPerPx, density;
        bool guide;
    };
    // Widths on and off multiples of eight, sparse and dense masks, every level, other scales, a guide.
    const Case cases[] = {{5, 5, 3, 0.25, 0.9, false},  {13, 9, 1, 0.25, 0.8, false}, {64, 20, 2, 0.15, 0.45, false},
                          {33, 41, 4, 0.25, 0.6, false}, {71, 18, 5, 0.4, 0.05, false}, {40, 40, 3, 0.05, 0.55, false},
                          {24, 17, 3, 0.25, 0.5, true},  {50, 30, 5, 0.2, 0.4, true},
                          // Tall: blurred, classified and walked in many row bands whose seams must not show.
                          {83, 640, 3, 0.25, 0.35, false}, {37, 500, 2, 0.25, 0.5, true}};
    uint32_t seed = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " level " << c.level << (c.guide ? " guided" : ""));
        // Blocky blobs: random 3 × 3 cells, so that borders are long enough to survive the filters.
        std::vector<uint8_t> mask(static_cast<size_t>(c.w) * c.h, 0);
        std::vector<uint8_t> rgb(mask.size() * 3);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Division by 3 gives all pixels of a cell the same k, and so the same mask value
                // and colour.
                uint32_t k = seed * 2654435761u ^ static_cast<uint32_t>((y / 3) * 7919 + (x / 3) * 104729);
                k = k * 1664525u + 1013904223u;
                const bool set = (k >> 8) / 16777216.0 < c.density;
                // The two values lie on either side of the threshold of 128 used by stagedTrace.
                mask[static_cast<size_t>(y) * c.w + x] = set ? 200 : 40;
                // Low bits of k vary the colour between cells, yet the groups stay apart: red is
                // 205 to 220 in set cells and 20 to 51 in clear ones.
                for (int ch = 0; ch < 3; ++ch) rgb[(static_cast<size_t>(y) * c.w + x) * 3 + ch] = static_cast<uint8_t>(set ? 220 - 30 * ch - (k & 15) : 20 + 10 * ch + (k & 31));
            }
        ++seed;
        std::optional<TraceGuide> guide;
        if (c.guide) {
            std::vector<uint8_t> px(mask.size() * 4);
            for (size_t i = 0; i < mask.size(); ++i) {
                std::copy_n(rgb.begin() + i * 3, 3, px.begin() + i * 4);
                px[i * 4 + 3] = 255;
            }
            guide = TraceGuide::fromImage(Image::make(c.w, c.h, PixelLayout::RGBAPremultipliedLast, std::move(px)));
            ASSERT_TRUE(guide.has_value());
        }
        const PathList staged = smoothfitreference::stagedTrace(mask, c.w, c.h, c.level, c.mmPerPx, guide, plainClosed);
        // The sparsest mask may leave no path; for the others this makes sure that the comparison
        // is not between two empty lists.
        if (c.density > 0.2) {
            EXPECT_FALSE(staged.empty());
        }
        for (const int threads : {1, 8}) {
            ParallelWork::setThreadCount(threads);
            EXPECT_EQ(SmoothFitTracer::traceContours(mask, c.w, c.h, c.level, c.mmPerPx, guide), staged)
                << threads << " threads";
        }
        ParallelWork::setThreadCount(0);
    }
}

TEST(SmoothFitFittingTest, SquareMorphologyAndBoxSumsEqualTheirWindowDefinitions) {
    // Brute-force windows clipped to the image on random 0/1 images, radii from 0 to wider than the image.
    uint32_t seed = 3;
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{16, 11}, std::pair{1, 9}, std::pair{23, 1}}) {
        std::vector<uint8_t> bin(static_cast<size_t>(w) * h);
        std::vector<float> values(bin.size());
        for (size_t i = 0; i < bin.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            bin[i] = (seed >> 28) < 5 ? 1 : 0;
            // Whole numbers up to 255 over at most 176 pixels sum to no more than 44880, which a
            // float holds exactly, so the sums can be compared for equality in whatever order they
            // were added.
            values[i] = static_cast<float>((seed >> 16) & 255);
        }
        for (int r : {0, 1, 2, 4, 30}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " radius " << r);
            const auto grown = SmoothFitTracer::dilateSquare(bin, w, h, r);
            const auto shrunk = SmoothFitTracer::erodeSquare(bin, w, h, r);
            const auto sums = SmoothFitTracer::boxSum(values, w, h, r);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The window contains the pixel itself even after clipping, so these start
                    // values are never the final answer of an empty window.
                    bool any = false, all = true;
                    double sum = 0;
                    for (int yy = std::max(y - r, 0); yy <= std::min(y + r, h - 1); ++yy)
                        for (int xx = std::max(x - r, 0); xx <= std::min(x + r, w - 1); ++xx) {
                            any = any || bin[yy * w + xx];
                            all = all && bin[yy * w + xx];
                            sum += values[yy * w + xx];
                        }
                    const size_t i = static_cast<size_t>(y) * w + x;
                    ASSERT_EQ(grown[i], r <= 0 ? bin[i] : any) << x << "," << y;
                    ASSERT_EQ(shrunk[i], r <= 0 ? bin[i] : all) << x << "," << y;
                    ASSERT_EQ(sums[i], static_cast<float>(sum)) << x << "," << y;
                }
        }
    }
}

TEST(SmoothFitFittingTest, GuideKeepsRowsTopFirstAndDropsAlpha) {
    // Every pixel's colour encodes its row and column; a half-transparent pixel is drawn over the zeroed
    // (black) bitmap.
    const int w = 6, h = 7;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Row in red and column in green: a vertical flip or swapped axes would change the
            // bytes.
            p[0] = static_cast<uint8_t>(10 * y);
            p[1] = static_cast<uint8_t>(10 * x);
            p[2] = 200;
            p[3] = 255;
        }
    uint8_t* faint = &px[(static_cast<size_t>(6) * w + 5) * 4];  // last pixel: premultiplied at alpha 128
    faint[0] = 30, faint[1] = 20, faint[2] = 100, faint[3] = 128;
    const auto guide = TraceGuide::fromImage(Image::make(w, h, PixelLayout::RGBAPremultipliedLast, std::move(px)));
    ASSERT_TRUE(guide.has_value());
    const std::vector<uint8_t>& rgb = guide->rgb();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (y == 6 && x == 5) continue;
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            EXPECT_EQ(rgb[i], 10 * y) << x << "," << y;
            EXPECT_EQ(rgb[i + 1], 10 * x) << x << "," << y;
            EXPECT_EQ(rgb[i + 2], 200) << x << "," << y;
        }
    const size_t last = (static_cast<size_t>(6) * w + 5) * 3;
    // Over black, a premultiplied colour is kept as it is. Dividing by alpha would have given
    // about 60 instead of 30.
    EXPECT_EQ(rgb[last], 30);
    EXPECT_EQ(rgb[last + 1], 20);
    EXPECT_EQ(rgb[last + 2], 100);
}

TEST(SmoothFitFittingTest, TaubinPassesUseCyclicNeighboursEvenForTwoPoints) {
    // Two points are each other's neighbours on both sides: the first pass (factor 0.5) moves both to
    // the midpoint, where the second pass leaves them. One point never moves.
    const Contour two{{0, 0}, {2, 0}};
    EXPECT_EQ(SmoothFitTracer::smoothPolyline(two, 1), (Contour{{1, 0}, {1, 0}}));
    const Contour one{{3, 4}};
    EXPECT_EQ(SmoothFitTracer::smoothPolyline(one, 5), one);
    EXPECT_TRUE(SmoothFitTracer::smoothPolyline({}, 3).empty());
    // Three points, one pass pair computed by hand: (0,0) (3,0) (0,3).
    const Contour tri{{0, 0}, {3, 0}, {0, 3}};
    Contour expect = tri;
    for (double f : {0.5, -0.53}) {
        // A separate buffer lets each point see its neighbours as they were before the pass. The
        // first pass moves (0,0) halfway to its neighbours' mean (1.5,1.5), to (0.75,0.75); the
        // second pushes it back out to about (0.551,0.551).
        Contour next(3);
        for (int i = 0; i < 3; ++i) {
            const Point prev = expect[(i + 2) % 3], succ = expect[(i + 1) % 3], p = expect[i];
            next[i] = {p.x + f * ((prev.x + succ.x) / 2 - p.x), p.y + f * ((prev.y + succ.y) / 2 - p.y)};
        }
        expect = next;
    }
    EXPECT_EQ(SmoothFitTracer::smoothPolyline(tri, 1), expect);
}
