// The fitting half of the smooth-fit tracer: Taubin smoothing of a contour, the corner finder and the
// least-squares cubic fit with Newton refinement.
#include "StencilCore/geometry/SmoothFitTracer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace stencil {

namespace {

using CubicSegment = SmoothFitTracer::CubicSegment;
using Contour = SmoothFitTracer::Contour;

constexpr double kTiny = 1e-12;

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double distance(Point a, Point b) { return length(a - b); }
// v ÷ (|v| + 10⁻¹²): a unit vector that stays finite for a zero vector.
Point unitVector(Point v) {
    const double n = length(v) + kTiny;
    return {v.x / n, v.y / n};
}
Point negated(Point v) { return {-v.x, -v.y}; }

[[gnu::always_inline]] inline Point evaluate(const CubicSegment& s, double u) {
    const double v = 1 - u;
    const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
    return {b0 * s.p0.x + b1 * s.c1.x + b2 * s.c2.x + b3 * s.p3.x,
            b0 * s.p0.y + b1 * s.c1.y + b2 * s.c2.y + b3 * s.p3.y};
}

Point firstDerivative(const CubicSegment& s, double u) {
    const double v = 1 - u;
    const Point d0 = s.c1 - s.p0, d1 = s.c2 - s.c1, d2 = s.p3 - s.c2;
    const double w0 = 3 * v * v, w1 = 6 * u * v, w2 = 3 * u * u;
    return {w0 * d0.x + w1 * d1.x + w2 * d2.x, w0 * d0.y + w1 * d1.y + w2 * d2.y};
}

Point secondDerivative(const CubicSegment& s, double u) {
    const double v = 1 - u;
    const Point e0 = s.c2 - s.c1 * 2 + s.p0;
    const Point e1 = s.p3 - s.c2 * 2 + s.c1;
    return {6 * (v * e0.x + u * e1.x), 6 * (v * e0.y + u * e1.y)};
}

// Two parameters at a time. Every lane performs exactly the scalar operations above in the same order
// (no contraction into fused multiply-adds in standard C++ mode), so the results are the same bit for
// bit; only the independent per-point work is paired, every running sum and comparison stays in order.
using Double2 = double __attribute__((vector_size(16)));
using Mask2 = int64_t __attribute__((vector_size(16)));
inline Double2 splat(double v) { return Double2{v, v}; }

struct Pair {
    Double2 x, y;
};

inline Pair pointsAt(std::span<const Point> p, size_t i) {
    return {Double2{p[i].x, p[i + 1].x}, Double2{p[i].y, p[i + 1].y}};
}

inline Double2 load2(const double* u) {
    Double2 v;
    std::memcpy(&v, u, sizeof v);
    return v;
}

[[gnu::always_inline]] inline Pair evaluate2(const CubicSegment& s, Double2 u) {
    const Double2 v = splat(1) - u;
    const Double2 b0 = v * v * v, b1 = splat(3) * u * v * v, b2 = splat(3) * u * u * v, b3 = u * u * u;
    return {b0 * splat(s.p0.x) + b1 * splat(s.c1.x) + b2 * splat(s.c2.x) + b3 * splat(s.p3.x),
            b0 * splat(s.p0.y) + b1 * splat(s.c1.y) + b2 * splat(s.c2.y) + b3 * splat(s.p3.y)};
}

// newtonUpdate for two parameters; `q` is Q(u).
[[gnu::always_inline]] inline Double2 newtonUpdate2(const CubicSegment& s, Double2 u, Pair q, Pair p) {
    const Double2 v = splat(1) - u;
    const Point d0 = s.c1 - s.p0, d1 = s.c2 - s.c1, d2 = s.p3 - s.c2;
    const Double2 w0 = splat(3) * v * v, w1 = splat(6) * u * v, w2 = splat(3) * u * u;
    const Pair q1{w0 * splat(d0.x) + w1 * splat(d1.x) + w2 * splat(d2.x),
                  w0 * splat(d0.y) + w1 * splat(d1.y) + w2 * splat(d2.y)};
    const Point e0 = s.c2 - s.c1 * 2 + s.p0;
    const Point e1 = s.p3 - s.c2 * 2 + s.c1;
    const Pair q2{splat(6) * (v * splat(e0.x) + u * splat(e1.x)), splat(6) * (v * splat(e0.y) + u * splat(e1.y))};
    const Pair diff{q.x - p.x, q.y - p.y};
    const Double2 numerator = diff.x * q1.x + diff.y * q1.y;
    const Double2 denominator = (q1.x * q1.x + q1.y * q1.y) + (diff.x * q2.x + diff.y * q2.y);
    const Mask2 usable = (denominator > splat(kTiny)) | (denominator < splat(-kTiny));  // |den| > 10⁻¹²
    Double2 nu = usable ? u - numerator / denominator : u;
    nu = nu <= splat(0) ? splat(0) : nu;
    nu = nu > splat(1) ? splat(1) : nu;
    return nu;
}

// Largest squared distance between the segment at u(i) and p(i); the first index wins ties.
void maxError(std::span<const Point> p, const double* u, const CubicSegment& seg, double& maxErr, size_t& split) {
    maxErr = -1;
    split = 0;
    auto consider = [&](double e, size_t i) {
        if (e > maxErr) {
            maxErr = e;
            split = i;
        }
    };
    size_t i = 0;
    for (; i + 2 <= p.size(); i += 2) {
        const Pair q = evaluate2(seg, load2(u + i));
        const Pair pts = pointsAt(p, i);
        const Double2 dx = q.x - pts.x, dy = q.y - pts.y;
        const Double2 e = dx * dx + dy * dy;
        consider(e[0], i);
        consider(e[1], i + 1);
    }
    for (; i < p.size(); ++i) {
        const Point d = evaluate(seg, u[i]) - p[i];
        consider(d.x * d.x + d.y * d.y, i);
    }
}

// One Newton–Raphson step on (Q(u) − p) · Q′(u) for a parameter, clamped to 0 … 1; `q` is Q(u).
[[gnu::always_inline]] inline double newtonUpdate(const CubicSegment& seg, double u, Point q, Point p) {
    const Point q1 = firstDerivative(seg, u);
    const Point q2 = secondDerivative(seg, u);
    const Point diff = q - p;
    const double numerator = dot(diff, q1);
    const double denominator = dot(q1, q1) + dot(diff, q2);
    double nu = u;
    if (std::fabs(denominator) > kTiny) nu = u - numerator / denominator;
    if (nu <= 0) return 0;
    if (nu > 1) return 1;
    return nu;
}

// out(i) = the Newton update of u(i) on the segment (out may be u).
void newtonStep(std::span<const Point> p, const double* u, const CubicSegment& seg, double* out) {
    size_t i = 0;
    for (; i + 2 <= p.size(); i += 2) {
        const Double2 ui = load2(u + i);
        const Double2 nu = newtonUpdate2(seg, ui, evaluate2(seg, ui), pointsAt(p, i));
        std::memcpy(out + i, &nu, sizeof nu);
    }
    for (; i < p.size(); ++i) out[i] = newtonUpdate(seg, u[i], evaluate(seg, u[i]), p[i]);
}

// maxError and newtonStep of the same segment and parameters in one pass (out must not be u).
void maxErrorAndNewtonStep(std::span<const Point> p, const double* u, const CubicSegment& seg, double& maxErr,
                           size_t& split, double* out) {
    maxErr = -1;
    split = 0;
    auto consider = [&](double e, size_t i) {
        if (e > maxErr) {
            maxErr = e;
            split = i;
        }
    };
    size_t i = 0;
    for (; i + 2 <= p.size(); i += 2) {
        const Double2 ui = load2(u + i);
        const Pair q = evaluate2(seg, ui);
        const Pair pts = pointsAt(p, i);
        const Double2 dx = q.x - pts.x, dy = q.y - pts.y;
        const Double2 e = dx * dx + dy * dy;
        consider(e[0], i);
        consider(e[1], i + 1);
        const Double2 nu = newtonUpdate2(seg, ui, q, pts);
        std::memcpy(out + i, &nu, sizeof nu);
    }
    for (; i < p.size(); ++i) {
        const Point q = evaluate(seg, u[i]);
        const Point d = q - p[i];
        consider(d.x * d.x + d.y * d.y, i);
        out[i] = newtonUpdate(seg, u[i], q, p[i]);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Polyline smoothing

Contour SmoothFitTracer::smoothPolyline(const Contour& points, int rounds) {
    Contour current = points;
    const size_t n = current.size();
    if (n < 2) return current;  // two points are each other's neighbours on both sides
    Contour next(n);
    auto pass = [&](double factor) {
        auto step = [factor](const Point& prev, const Point& p, const Point& succ) -> Point {
            return {p.x + factor * ((prev.x + succ.x) / 2 - p.x), p.y + factor * ((prev.y + succ.y) / 2 - p.y)};
        };
        next[0] = step(current[n - 1], current[0], current[1]);
        for (size_t i = 1; i + 1 < n; ++i) next[i] = step(current[i - 1], current[i], current[i + 1]);
        next[n - 1] = step(current[n - 2], current[n - 1], current[0]);
        std::swap(current, next);
    };
    for (int r = 0; r < rounds; ++r) {
        pass(0.5);
        pass(-0.53);
    }
    return current;
}

// ---------------------------------------------------------------------------------------------------------
// Corners

std::vector<int> SmoothFitTracer::findCorners(const Contour& p, double window, double thresholdDegrees) {
    std::vector<int> corners;
    const size_t n = p.size();
    if (n < 2) return corners;
    std::vector<double> len(n), cum(n + 1, 0.0);
    for (size_t j = 0; j < n; ++j) {
        len[j] = distance(p[(j + 1) % n], p[j]);
        cum[j + 1] = cum[j] + len[j];
    }
    const double total = cum[n];
    if (!(total > 0)) return corners;

    // Point at arc length a. The index is the first k with cum(k) >= a, less one; a cursor makes the
    // search cheap for rising arguments and falls back to binary search when the argument drops.
    struct Cursor {
        double a = std::numeric_limits<double>::infinity();
        size_t index = 0;  // first index with cum >= a
    };
    auto pointAt = [&](double a, Cursor& cursor) -> Point {
        size_t idx;
        if (a >= cursor.a) {
            idx = cursor.index;
            while (idx <= n && cum[idx] < a) ++idx;
        } else {
            idx = static_cast<size_t>(std::lower_bound(cum.begin(), cum.end(), a) - cum.begin());
        }
        cursor = {a, idx};
        long k = static_cast<long>(idx) - 1;
        k = std::clamp(k, 0L, static_cast<long>(n) - 1);
        const Point& from = p[static_cast<size_t>(k)];
        const Point& to = p[(static_cast<size_t>(k) + 1) % n];
        const double t = (a - cum[static_cast<size_t>(k)]) / (len[static_cast<size_t>(k)] + kTiny);
        return from + (to - from) * t;
    };
    auto wrap = [&](double a) {
        double r = std::fmod(a, total);
        if (r < 0) r += total;
        return r;
    };

    // A turn only matters when it exceeds the threshold: for a cosine clearly below the threshold's
    // (turn certainly smaller), the threshold itself stands in for the exact angle, which orders the
    // same against any point that does exceed it.
    const bool canSkip = thresholdDegrees >= 0 && thresholdDegrees <= 180;
    const double cosLimit = canSkip ? std::cos((180 - thresholdDegrees) * M_PI / 180) - 1e-9 : -2.0;
    std::vector<double> turn(n);
    Cursor backCursor, aheadCursor;
    for (size_t j = 0; j < n; ++j) {
        const Point back = pointAt(wrap(cum[j] - window), backCursor);
        const Point ahead = pointAt(wrap(cum[j] + window), aheadCursor);
        const Point dBack = back - p[j], dAhead = ahead - p[j];
        double c = dot(dBack, dAhead) / (length(dBack) * length(dAhead) + kTiny);
        c = std::clamp(c, -1.0, 1.0);
        turn[j] = c < cosLimit ? thresholdDegrees : 180 - std::acos(c) * 180 / M_PI;
    }

    double lastKept = 0;
    for (size_t j = 0; j < n; ++j) {
        if (!(turn[j] > thresholdDegrees)) continue;
        const size_t lo = j >= 3 ? j - 3 : 0, hi = std::min(j + 3, n - 1);
        bool isMax = true;
        for (size_t i = lo; i <= hi && isMax; ++i) isMax = turn[j] >= turn[i];
        if (!isMax) continue;
        if (corners.empty() || cum[j] - lastKept > window) {
            corners.push_back(static_cast<int>(j));
            lastKept = cum[j];
        }
    }
    return corners;
}

// ---------------------------------------------------------------------------------------------------------
// Fitting

std::vector<CubicSegment> SmoothFitTracer::fitClosedContour(const Contour& points, double tolerance,
                                                            double cornerAngleDegrees, double window) {
    std::vector<CubicSegment> segments;
    const size_t n = points.size();
    if (n < 2) return segments;
    const double errSq = tolerance * tolerance;
    const std::vector<int> corners = n < 9 ? std::vector<int>{} : findCorners(points, window, cornerAngleDegrees);

    if (corners.empty()) {
        const Point t = unitVector(points[2 % n] - points[(n - 2) % n]);
        Contour run = points;
        run.push_back(points.front());
        return fitCubic(run, t, negated(t), errSq);
    }

    const size_t m = corners.size();
    Contour run;
    for (size_t k = 0; k < m; ++k) {
        const size_t from = static_cast<size_t>(corners[k]);
        const size_t to = k + 1 < m ? static_cast<size_t>(corners[k + 1]) : static_cast<size_t>(corners[0]) + n;
        run.clear();
        for (size_t i = from; i <= to; ++i) run.push_back(points[i % n]);
        if (run.size() < 2) continue;
        const size_t q = run.size() - 1;
        const Point t1 = unitVector(run[std::min<size_t>(q, 2)] - run[0]);
        const Point t2 = q == 1 ? unitVector(run[0] - run[q]) : unitVector(run[q - 2] - run[q]);
        const std::vector<CubicSegment> part = fitCubic(run, t1, t2, errSq);
        segments.insert(segments.end(), part.begin(), part.end());
    }
    return segments;
}

std::vector<double> SmoothFitTracer::chordLengthParameters(std::span<const Point> p) {
    std::vector<double> u(p.size(), 0.0);
    for (size_t i = 1; i < p.size(); ++i) u[i] = u[i - 1] + distance(p[i], p[i - 1]);
    if (!p.empty() && u.back() > 0) {
        const double last = u.back();
        for (double& v : u) v /= last;
    }
    return u;
}

namespace {

// generateBezier with the polyline length of the points already known.
CubicSegment generateBezierWithLength(std::span<const Point> p, const double* u, Point t1, Point t2,
                                      double polyline) {
    const size_t k = p.size();
    const Point first = p[0], last = p[k - 1];
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    size_t i = 0;
    for (; i + 2 <= k; i += 2) {
        const Double2 t = load2(u + i), v = splat(1) - t;
        const Double2 b0 = v * v * v, b1 = splat(3) * t * v * v, b2 = splat(3) * t * t * v, b3 = t * t * t;
        const Pair a1{splat(t1.x) * b1, splat(t1.y) * b1}, a2{splat(t2.x) * b2, splat(t2.y) * b2};
        const Pair pts = pointsAt(p, i);
        const Double2 s01 = b0 + b1, s23 = b2 + b3;
        const Pair d{pts.x - (splat(first.x) * s01 + splat(last.x) * s23),
                     pts.y - (splat(first.y) * s01 + splat(last.y) * s23)};
        const Double2 d11 = a1.x * a1.x + a1.y * a1.y, d12 = a1.x * a2.x + a1.y * a2.y,
                      d22 = a2.x * a2.x + a2.y * a2.y, e1 = a1.x * d.x + a1.y * d.y, e2 = a2.x * d.x + a2.y * d.y;
        for (int lane = 0; lane < 2; ++lane) {
            c11 += d11[lane];
            c12 += d12[lane];
            c22 += d22[lane];
            x1 += e1[lane];
            x2 += e2[lane];
        }
    }
    for (; i < k; ++i) {
        const double t = u[i], v = 1 - t;
        const double b0 = v * v * v, b1 = 3 * t * v * v, b2 = 3 * t * t * v, b3 = t * t * t;
        const Point a1 = t1 * b1, a2 = t2 * b2;
        const Point d = p[i] - (first * (b0 + b1) + last * (b2 + b3));
        c11 += dot(a1, a1);
        c12 += dot(a1, a2);
        c22 += dot(a2, a2);
        x1 += dot(a1, d);
        x2 += dot(a2, d);
    }
    const double det = c11 * c22 - c12 * c12;
    double alpha1 = 0, alpha2 = 0;
    if (std::fabs(det) > kTiny) {
        alpha1 = (c22 * x1 - c12 * x2) / det;
        alpha2 = (c11 * x2 - c12 * x1) / det;
    }
    const double chord = distance(last, first);
    if (alpha1 < 1e-6 * chord || alpha2 < 1e-6 * chord || alpha1 > polyline || alpha2 > polyline) {
        alpha1 = alpha2 = chord / 3;
    }
    return {first, first + t1 * alpha1, last + t2 * alpha2, last};
}

}  // namespace

CubicSegment SmoothFitTracer::generateBezier(std::span<const Point> p, std::span<const double> u, Point t1,
                                             Point t2) {
    const size_t k = std::min(p.size(), u.size());
    if (k == 0) return {};
    double polyline = 0;
    for (size_t i = 1; i < k; ++i) polyline += distance(p[i], p[i - 1]);
    return generateBezierWithLength(p.first(k), u.data(), t1, t2, polyline);
}

std::vector<CubicSegment> SmoothFitTracer::fitCubic(std::span<const Point> points, Point t1, Point t2,
                                                    double errSq) {
    std::vector<CubicSegment> out;
    if (points.size() < 2) return out;

    // |p(i) − p(i − 1)| once for the whole run; every piece sums its share in the same order.
    std::vector<double> step(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i) step[i] = distance(points[i], points[i - 1]);

    // A pending piece: points [lo, hi] with its tangents. Splits push the right piece first so the left
    // one is finished first and the segments come out in order (no recursion on long runs).
    struct Piece {
        size_t lo, hi;
        Point t1, t2;
    };
    std::vector<Piece> stack{{0, points.size() - 1, t1, t2}};
    std::vector<double> u, next;
    while (!stack.empty()) {
        const Piece piece = stack.back();
        stack.pop_back();
        const std::span<const Point> p = points.subspan(piece.lo, piece.hi - piece.lo + 1);
        const size_t k = p.size();
        if (k == 2) {
            const double dist = step[piece.lo + 1] / 3;
            out.push_back({p[0], p[0] + piece.t1 * dist, p[1] + piece.t2 * dist, p[1]});
            continue;
        }
        // Chord-length parameters; their unnormalised total is the polyline length.
        u.assign(k, 0.0);
        for (size_t i = 1; i < k; ++i) u[i] = u[i - 1] + step[piece.lo + i];
        const double polyline = u[k - 1];
        if (polyline > 0) {
            for (double& v : u) v /= polyline;
        }
        CubicSegment seg = generateBezierWithLength(p, u.data(), piece.t1, piece.t2, polyline);
        double maxErr = 0;
        size_t split = 0;
        maxError(p, u.data(), seg, maxErr, split);
        if (maxErr < errSq) {
            out.push_back(seg);
            continue;
        }
        bool done = false;
        if (maxErr < 16 * errSq) {
            // Up to six rounds of one Newton step per parameter, a new segment and its error. The error
            // pass of a round also takes the next round's Newton step, which needs the same segment
            // values at the same parameters.
            next.resize(k);
            newtonStep(p, u.data(), seg, u.data());
            for (int round = 1; round <= 6 && !done; ++round) {
                seg = generateBezierWithLength(p, u.data(), piece.t1, piece.t2, polyline);
                if (round < 6) {
                    maxErrorAndNewtonStep(p, u.data(), seg, maxErr, split, next.data());
                } else {
                    maxError(p, u.data(), seg, maxErr, split);
                }
                if (maxErr < errSq) {
                    out.push_back(seg);
                    done = true;
                }
                std::swap(u, next);
            }
        }
        if (done) continue;
        const size_t ks = std::min(std::max<size_t>(split, 1), k - 2);
        const Point tc = unitVector(p[ks - 1] - p[ks + 1]);
        stack.push_back({piece.lo + ks, piece.hi, negated(tc), piece.t2});
        stack.push_back({piece.lo, piece.lo + ks, piece.t1, tc});
    }
    return out;
}

}  // namespace stencil
