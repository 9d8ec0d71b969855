/*
 * Turns vector paths into contours of straight and cubic segments in millimetres, then measures,
 * nests, orients and checks them. Each path's elements are mapped to the sheet and gathered into
 * one contour per subpath; curves stay curves there, and measurements work on chord polylines made
 * afresh from them. The closing edge of a closed contour is implied rather than stored, so code
 * that walks the outline has to add it. Nesting depth decides which way a contour should run, and
 * the sign of its area tells which way it does run.
 */
#include "StencilCore/export/CutContour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stencil {

namespace {

// Shared by length() and overcutTail(): the tail is capped by the one and split by the other, so
// both must add up the same chords.
constexpr double kFineToleranceMM = 0.001;
constexpr int kMaxChordsPerCurve = 4096;

double dist(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Extrapolates when t lies outside [0, 1]; callers that split a segment keep t in range.
Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Point cubicAt(Point p0, Point c1, Point c2, Point p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

// First part [0, t] of a cubic (de Casteljau).
CutSegment cubicHead(Point p0, const CutSegment& s, double t) {
    const Point p01 = lerp(p0, s.c1, t), p12 = lerp(s.c1, s.c2, t), p23 = lerp(s.c2, s.end, t);
    const Point p012 = lerp(p01, p12, t), p123 = lerp(p12, p23, t);
    return CutSegment{true, p01, p012, lerp(p012, p123, t)};
}

// Point-in-polygon, even-odd rule.
bool inside(const std::vector<Point>& poly, Point p) {
    bool in = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point a = poly[i], b = poly[j];
        // Strict on one end only, so a vertex level with p counts for one of the two edges when
        // the outline passes through that height, not both. Horizontal edges fail the test, which
        // keeps the division below from dividing by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (p.x < x) in = !in;
        }
    }
    return in;
}

}  // namespace

void CutGeometry::flattenCubic(Point p0, Point c1, Point c2, Point p3, double toleranceMM,
                               std::vector<Point>& out) {
    // The chord polyline of n equal parameter steps stays within 3/4 * M / n^2 of the curve,
    // M being the larger second difference of the control polygon.
    const double m = std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                              std::hypot(c1.x - 2 * c2.x + p3.x, c1.y - 2 * c2.y + p3.y));
    // Zero, negative and NaN tolerances all fall back to the default.
    const double tol = toleranceMM > 0 ? toleranceMM : kChordToleranceMM;
    // Solves 3/4 * M / n^2 <= tol for n. With M = 4 and tol = 0.01 the root of 300 is 17.3, giving
    // 18 chords.
    double nd = std::ceil(std::sqrt(0.75 * m / tol));
    // Evenly spaced controls on a line give M = 0 and so 0 steps, and non-finite input gives no
    // usable count; both become a single chord to p3.
    if (!std::isfinite(nd) || nd < 1) nd = 1;
    // The cap is applied while the count is still a double, since converting one too large for int
    // would be undefined. Where it takes effect, it wins over the tolerance.
    const int n = static_cast<int>(std::min<double>(nd, kMaxChordsPerCurve));
    for (int i = 1; i < n; ++i) out.push_back(cubicAt(p0, c1, c2, p3, static_cast<double>(i) / n));
    // The end is copied, not evaluated at t = 1, so it stays bit-identical to the segment's end;
    // flattened() compares it exactly with the start.
    out.push_back(p3);
}

// The result holds at least `start`, even without segments, which bounds() relies on when it reads
// the first point.
std::vector<Point> CutContour::flattened(double toleranceMM) const {
    std::vector<Point> pts;
    pts.reserve(segments.size() + 1);
    pts.push_back(start);
    Point cur = start;
    for (const CutSegment& s : segments) {
        if (s.cubic)
            CutGeometry::flattenCubic(cur, s.c1, s.c2, s.end, toleranceMM, pts);
        else
            pts.push_back(s.end);
        cur = s.end;
    }
    // A closed contour may end exactly on its start, for instance when its last segment is a
    // curve. Keeping that point would add a zero-length closing edge.
    if (closed && pts.size() > 1 && pts.back().x == start.x && pts.back().y == start.y) pts.pop_back();
    return pts;
}

double CutContour::signedArea() const {
    if (!closed) return 0;
    const std::vector<Point> pts = flattened(CutGeometry::kChordToleranceMM);
    double sum = 0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        // The modulo brings in the implied closing edge. A 10 x 5 rectangle from (0,0) by (10,0),
        // (10,5) and (0,5) sums to 100, so its area is +50.
        const Point a = pts[i], b = pts[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Each segment's new end is the old end of the segment before it, and a cubic's controls swap
// places. Triangle A, B, C stores the ends B, C; reversed it collects C, B, A and drops the final
// A, leaving A, C, B.
CutContour CutContour::reversed() const {
    CutContour r;
    r.closed = closed;
    if (segments.empty()) {
        r.start = start;
        return r;
    }
    const Point last = segments.back().end;
    if (closed) {
        r.start = start;
        // The old implied closing edge becomes the first stored edge of the reversed walk. Without
        // it the contour would jump from the start to the wrong vertex.
        if (last.x != start.x || last.y != start.y) r.segments.push_back(CutSegment{false, {}, {}, last});
    } else {
        r.start = last;
    }
    for (size_t k = segments.size(); k-- > 0;) {
        const Point prev = k == 0 ? start : segments[k - 1].end;
        const CutSegment& s = segments[k];
        r.segments.push_back(s.cubic ? CutSegment{true, s.c2, s.c1, prev} : CutSegment{false, {}, {}, prev});
    }
    // The last reversed edge returns to the start: for a closed contour that is the implied close.
    if (closed && !r.segments.empty() && !r.segments.back().cubic) r.segments.pop_back();
    return r;
}

double CutContour::length() const {
    const std::vector<Point> pts = flattened(kFineToleranceMM);
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += dist(pts[i - 1], pts[i]);
    if (closed && pts.size() > 1) total += dist(pts.back(), pts.front());
    return total;
}

CutContour CutContour::overcutTail(double lengthMM) const {
    CutContour tail;
    tail.start = start;
    // Written as !(lengthMM > 0) so that NaN also gives an empty tail.
    if (!closed || segments.empty() || !(lengthMM > 0)) return tail;
    double remaining = std::min(lengthMM, length());
    std::vector<CutSegment> walk = segments;
    const Point last = segments.back().end;
    // Makes the implied closing edge explicit, so a tail of a full round can run along it too.
    if (last.x != start.x || last.y != start.y) walk.push_back(CutSegment{false, {}, {}, start});
    Point cur = start;
    for (const CutSegment& s : walk) {
        // Stops on a rounding remainder, which would otherwise add a sliver of a segment. It also
        // means that d is above zero wherever the line branch divides by it.
        if (remaining <= 1e-9) break;
        if (!s.cubic) {
            const double d = dist(cur, s.end);
            if (d <= remaining) {
                tail.segments.push_back(s);
                remaining -= d;
            } else {
                tail.segments.push_back(CutSegment{false, {}, {}, lerp(cur, s.end, remaining / d)});
                remaining = 0;
            }
        } else {
            std::vector<Point> pts;
            CutGeometry::flattenCubic(cur, s.c1, s.c2, s.end, kFineToleranceMM, pts);
            double acc = 0;
            Point prev = cur;
            bool split = false;
            for (size_t i = 0; i < pts.size(); ++i) {
                const double d = dist(prev, pts[i]);
                // The d > 0 test skips chords of coincident points, which would divide by zero
                // below.
                if (acc + d >= remaining && d > 0) {
                    // Parameter of the split: chords are equal steps in t.
                    const double t = (static_cast<double>(i) + (remaining - acc) / d) / pts.size();
                    // Cuts the true curve rather than adding chords, so the tail retraces the
                    // contour exactly.
                    tail.segments.push_back(cubicHead(cur, s, std::clamp(t, 0.0, 1.0)));
                    split = true;
                    break;
                }
                acc += d;
                prev = pts[i];
            }
            if (split) {
                remaining = 0;
            } else {
                tail.segments.push_back(s);
                remaining -= acc;
            }
        }
        cur = s.end;
    }
    return tail;
}

Rect CutContour::bounds() const {
    // Chord vertices lie on the curve, so the box can fall short of a bulge by up to this
    // tolerance.
    const std::vector<Point> pts = flattened(0.05);
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Point& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

// `pos` and `subStart` stay in path coordinates while the contour holds mapped ones, because
// begin() maps the point it is given. Mixing the two would apply the mapping twice.
std::vector<CutContour> CutGeometry::contoursFromPaths(const PathList& paths, const SheetMapping& mapping) {
    std::vector<CutContour> out;
    for (const Path& path : paths) {
        CutContour cur;
        bool open = false, bad = false;
        Point pos{}, subStart{};
        // Ends the current subpath, keeps it only if it is usable, and resets the state. Calling
        // it with nothing open is harmless, so begin() and the end of each path can do so
        // unconditionally.
        auto finish = [&]() {
            if (open && !bad && !cur.segments.empty()) {
                if (cur.closed && !cur.segments.empty()) {
                    const CutSegment& l = cur.segments.back();
                    // The comparison is exact. A path (0,0), (10,0), (10,10), (0,0) with a close
                    // keeps two segments, and the third side is implied.
                    if (!l.cubic && l.end.x == cur.start.x && l.end.y == cur.start.y) cur.segments.pop_back();
                }
                // Tested again because the line just removed may have been the only segment.
                if (!cur.segments.empty()) out.push_back(std::move(cur));
            }
            cur = CutContour{};
            open = false;
            bad = false;
        };
        auto begin = [&](Point p) {
            finish();
            cur.start = mapping.apply(p);
            // One non-finite point marks the whole subpath, and the flag holds until finish()
            // discards it. The other subpaths of the path are unaffected.
            bad = !finite(cur.start);
            open = true;
            pos = p;
            subStart = p;
        };
        for (const PathElement& e : path.elements()) {
            switch (e.type) {
                case PathElementType::MoveTo:
                    begin(e.points[0]);
                    break;
                case PathElementType::LineTo: {
                    // Drawing can go on after a close without a MoveTo; the new subpath then
                    // starts at `pos`, which the close set back to the start of the one before.
                    if (!open) begin(pos);
                    const Point q = mapping.apply(e.points[0]);
                    bad = bad || !finite(q);
                    cur.segments.push_back(CutSegment{false, {}, {}, q});
                    pos = e.points[0];
                    break;
                }
                case PathElementType::QuadCurveTo: {
                    if (!open) begin(pos);
                    const Point p0 = mapping.apply(pos), c = mapping.apply(e.points[0]),
                                p3 = mapping.apply(e.points[1]);
                    // Raises the quadratic to a cubic: each control lies two thirds of the way
                    // from its end point to c. On one axis, p0 = 0, c = 3, p3 = 6 gives c1 = 2 and
                    // c2 = 4.
                    const Point c1{p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)};
                    const Point c2{p3.x + 2.0 / 3.0 * (c.x - p3.x), p3.y + 2.0 / 3.0 * (c.y - p3.y)};
                    bad = bad || !finite(c1) || !finite(c2) || !finite(p3);
                    cur.segments.push_back(CutSegment{true, c1, c2, p3});
                    pos = e.points[1];
                    break;
                }
                case PathElementType::CurveTo: {
                    if (!open) begin(pos);
                    const CutSegment s{true, mapping.apply(e.points[0]), mapping.apply(e.points[1]),
                                       mapping.apply(e.points[2])};
                    bad = bad || !finite(s.c1) || !finite(s.c2) || !finite(s.end);
                    cur.segments.push_back(s);
                    pos = e.points[2];
                    break;
                }
                case PathElementType::CloseSubpath:
                    if (open) {
                        cur.closed = true;
                        finish();
                    }
                    pos = subStart;
                    break;
            }
        }
        // A last subpath without a close is still emitted, as an open contour.
        finish();
    }
    return out;
}

// Depth counts the closed contours found around each one, and the parent is the one among them
// with the smallest box. A ring, its hole and an island in the hole get depths 0, 1, 2 and parents
// -1, 0, 1.
CutGeometry::Nesting CutGeometry::nesting(const std::vector<CutContour>& contours) {
    const size_t n = contours.size();
    Nesting result;
    result.depth.assign(n, 0);
    result.parent.assign(n, -1);
    std::vector<std::vector<Point>> polys(n);
    std::vector<Rect> boxes(n);
    std::vector<double> areas(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!contours[i].closed) continue;
        polys[i] = contours[i].flattened(0.02);
        boxes[i] = contours[i].bounds();
        areas[i] = boxes[i].width * boxes[i].height;
    }
    // A container's box holds every vertex of the contour inside it, so only boxes covering the
    // contour's first vertex are candidates: a grid over all boxes finds them without comparing every
    // pair (boxes spanning many cells are kept in one list checked for everyone).
    Rect all = Rect::null();
    for (size_t j = 0; j < n; ++j)
        if (contours[j].closed) all = all.unionWith(boxes[j]);
    const int grid = static_cast<int>(std::clamp(std::ceil(std::sqrt(static_cast<double>(n))), 1.0, 256.0));
    // Falls back to 1 when there is no extent, so the cell lookups don't divide by zero.
    const double cellW = all.isNull() || all.width <= 0 ? 1 : all.width / grid;
    const double cellH = all.isNull() || all.height <= 0 ? 1 : all.height / grid;
    // The clamp matters at the far edge: x equal to the right end gives index `grid`, one past the
    // last column.
    auto cellX = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - all.x) / cellW)), 0, grid - 1); };
    auto cellY = [&](double y) { return std::clamp(static_cast<int>(std::floor((y - all.y) / cellH)), 0, grid - 1); };
    std::vector<std::vector<int>> cells(static_cast<size_t>(grid) * grid);
    std::vector<int> large;
    for (size_t j = 0; j < n; ++j) {
        if (!contours[j].closed || polys[j].size() < 3) continue;
        const int x0 = cellX(boxes[j].x - 1e-9), x1 = cellX(boxes[j].maxX() + 1e-9);
        const int y0 = cellY(boxes[j].y - 1e-9), y1 = cellY(boxes[j].maxY() + 1e-9);
        // Up to 64 contours the grid is at most 8 x 8, so no box passes this limit. With 100 it is
        // 10 x 10, and a box over the whole sheet covers 100 cells and goes to the list.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
            large.push_back(static_cast<int>(j));
            continue;
        }
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) cells[static_cast<size_t>(cy) * grid + cx].push_back(static_cast<int>(j));
    }
    std::vector<int> candidates;
    for (size_t i = 0; i < n; ++i) {
        if (!contours[i].closed || polys[i].empty()) continue;
        // Three probe vertices vote, so a contour touching its container at one vertex still nests.
        const std::vector<Point>& pi = polys[i];
        // For 12 vertices these are numbers 0, 4 and 8.
        const Point probes[3] = {pi[0], pi[pi.size() / 3], pi[(2 * pi.size()) / 3]};
        const std::vector<int>& cell = cells[static_cast<size_t>(cellY(pi[0].y)) * grid + cellX(pi[0].x)];
        candidates.assign(cell.begin(), cell.end());
        candidates.insert(candidates.end(), large.begin(), large.end());
        // Index order makes the parent independent of which list a box came from: on equal areas
        // the strict comparison below keeps the lowest index.
        std::sort(candidates.begin(), candidates.end());
        double bestArea = std::numeric_limits<double>::infinity();
        for (const int jj : candidates) {
            const size_t j = static_cast<size_t>(jj);
            if (j == i) continue;
            const Rect& bj = boxes[j];
            const Rect& bi = boxes[i];
            // A cheap rejection before the point tests: the box of i must lie within that of j,
            // give or take rounding, and must not be larger.
            if (bi.x < bj.x - 1e-9 || bi.y < bj.y - 1e-9 || bi.x + bi.width > bj.x + bj.width + 1e-9 ||
                bi.y + bi.height > bj.y + bj.height + 1e-9 || areas[i] > areas[j])
                continue;
            int votes = 0;
            for (const Point& p : probes) votes += inside(polys[j], p) ? 1 : 0;
            if (votes >= 2) {
                ++result.depth[i];
                if (areas[j] < bestArea) {
                    bestArea = areas[j];
                    result.parent[i] = static_cast<int>(j);
                }
            }
        }
    }
    return result;
}

// Reversing changes neither outline nor order, so the nesting computed beforehand still fits the
// contours afterwards. Open contours and those with zero area are left as they are.
CutGeometry::Nesting CutGeometry::orientByNesting(std::vector<CutContour>& contours) {
    Nesting nest = nesting(contours);
    for (size_t i = 0; i < contours.size(); ++i) {
        if (!contours[i].closed) continue;
        const bool hole = nest.depth[i] % 2 == 1;
        const double area = contours[i].signedArea();
        if ((hole && area > 0) || (!hole && area < 0)) contours[i] = contours[i].reversed();
    }
    return nest;
}

bool CutGeometry::selfCrossing(const CutContour& contour) {
    if (!contour.closed) return false;
    const std::vector<Point> pts = contour.flattened(kChordToleranceMM);
    const size_t n = pts.size();
    // With three edges each pair are neighbours, so there is nothing to compare.
    if (n < 4) return false;
    const auto cross = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    const auto onSegment = [](Point a, Point b, Point p) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    };
    const auto meet = [&](Point a, Point b, Point c, Point d) {
        // Each value tells on which side of one edge an end of the other lies. The edges cross
        // when both pairs differ in sign: (0,0)-(10,10) against (0,10)-(10,0) gives -100, 100 and
        // 100, -100. A zero means the point is on the edge's line, and onSegment() then decides
        // whether it is a touch.
        const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
        return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
               (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
    };
    // An edge that runs straight back over the previous one is a spike: the path touches itself.
    for (size_t i = 0; i < n; ++i) {
        const Point a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
        // Collinear with a negative dot product means a turn of 180 degrees: (0,0), (10,0), (4,0)
        // gives -60. The sweep below skips neighbouring edges and would miss this.
        if (cross(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0) return true;
    }
    // Sweep over the edges sorted by their left end: only edges whose x ranges overlap are compared.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    const auto minX = [&](size_t i) { return std::min(pts[i].x, pts[(i + 1) % n].x); };
    const auto maxX = [&](size_t i) { return std::max(pts[i].x, pts[(i + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return minX(a) < minX(b); });
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        // Left ends are in ascending order, so the first edge starting beyond the right end of
        // edge i ends the search. Starting at k + 1 visits each pair once.
        for (size_t m = k + 1; m < n && minX(order[m]) <= maxX(i); ++m) {
            const size_t j = order[m];
            const size_t gap = i > j ? i - j : j - i;
            // Edge n - 1 is the implied closing edge and meets edge 0 at the start point, hence
            // the second test.
            if (gap == 1 || gap == n - 1) continue;  // neighbours share their common vertex
            if (meet(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n])) return true;
        }
    }
    return false;
}

CutContour CutGeometry::rectangle(const Rect& r) {
    // This corner order gives a positive signedArea(), the direction orientByNesting() wants for
    // outer contours.
    return polygon({{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
}

CutContour CutGeometry::polygon(const std::vector<Point>& points) {
    CutContour c;
    c.closed = true;
    // No points give a closed contour without segments, which the measuring methods accept.
    if (points.empty()) return c;
    c.start = points[0];
    for (size_t i = 1; i < points.size(); ++i) c.segments.push_back(CutSegment{false, {}, {}, points[i]});
    return c;
}

}  // namespace stencil
