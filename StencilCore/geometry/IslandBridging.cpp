/*
 * Joins loose film islands to the main film by bridges and returns two masks, which can carry
 * different bridges. runBridging pads the mask with film, labels the film regions, casts rays from
 * each island's centroid to collect candidate edges, sorts them and picks a spanning forest for
 * each film. Stability bridges are then added, everything is drawn, thin webs are widened and the
 * border is cropped off. Region labels serve as node numbers throughout and positions stay in
 * padded coordinates until they are handed out. Labels are computed once and not updated, so later
 * steps must also consult the removed flags.
 */
#include "StencilCore/geometry/IslandBridging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <unordered_set>

namespace stencil::IslandBridging {

namespace {

// The border only has to be film; beyond this width it changes nothing but the memory used, and the
// cap keeps an absurd scale from a project file from exhausting memory.
constexpr double kMaxBorder = 1000;
// 35 degrees: extra stable bridges must be at least this far apart around the island's centroid.
constexpr double kMinStabilityGap = 0.6108652381980153;

// Disjoint sets over region labels 0 to count - 1. Path compression in find keeps the trees
// shallow; there is no ranking, so the second argument's root survives a join.
class UnionFind {
public:
    explicit UnionFind(int count) : parent_(size_t(std::max(count, 0))) {
        for (size_t i = 0; i < parent_.size(); ++i) parent_[i] = int(i);
    }

    // Root of x; every node on the walked path is re-pointed at the root.
    int find(int x) {
        int root = x;
        while (parent_[size_t(root)] != root) root = parent_[size_t(root)];
        while (parent_[size_t(x)] != root) {
            const int next = parent_[size_t(x)];
            parent_[size_t(x)] = root;
            x = next;
        }
        return root;
    }

    // Root of u re-pointed at root of v.
    void join(int u, int v) { parent_[size_t(find(u))] = find(v); }

    // Both arguments must be roots just returned by find. Re-pointing an inner node would tear it
    // and the nodes below it away from their set.
    void setParent(int root, int newRoot) { parent_[size_t(root)] = newRoot; }

private:
    std::vector<int> parent_;
};

Point midpoint(const Edge& e) { return {(e.p1.x + e.p2.x) / 2, (e.p1.y + e.p2.y) / 2}; }

// Distance from m to the segment p1-p2 (to p1 when the segment has no length).
double segmentDistance(Point m, Point p1, Point p2) {
    const Point d = p2 - p1;
    const double lengthSquared = d.x * d.x + d.y * d.y;
    Point nearest = p1;
    // Skips the division for a segment of practically no length. Otherwise t is the position of
    // m's projection along the segment, clamped to its ends: for (0,0)-(10,0) and m = (12,3), t is
    // 1.2, becomes 1, and the distance is hypot(2,3), about 3.6.
    if (!(lengthSquared < 1e-9)) {
        const Point rel = m - p1;
        const double t = std::clamp((rel.x * d.x + rel.y * d.y) / lengthSquared, 0.0, 1.0);
        nearest = {p1.x + t * d.x, p1.y + t * d.y};
    }
    return std::hypot(m.x - nearest.x, m.y - nearest.y);
}

// True when the midpoint of `e` lies closer than `minDistance` to any of `bridges`.
bool tooCloseToAny(const Edge& e, const std::vector<Edge>& bridges, double minDistance) {
    const Point m = midpoint(e);
    for (const Edge& other : bridges) {
        if (segmentDistance(m, other.p1, other.p2) < minDistance) return true;
    }
    return false;
}

// Spanning-forest selection in candidate order; with existing bridges a candidate must keep its
// midpoint at least spacing x strokeW away from each of them.
std::vector<Edge> selectBridges(const std::vector<Edge>& existing, int nodeCount, int strokeW,
                                const std::vector<Edge>& candidates, double spacing) {
    // This is Kruskal's method, so the candidates must already be sorted with the preferred edges
    // first; the result keeps that order.
    UnionFind forest(nodeCount);
    std::vector<Edge> result;
    const double minDistance = spacing * strokeW;
    for (const Edge& e : candidates) {
        const int ru = forest.find(e.u);
        const int rv = forest.find(e.v);
        // Both ends are already joined, so this edge would only close a loop.
        if (ru == rv) continue;
        // A candidate rejected for its position leaves the two sets apart, so a later, longer
        // candidate can still join them.
        if (!existing.empty() && tooCloseToAny(e, existing, minDistance)) continue;
        forest.setParent(ru, rv);
        result.push_back(e);
    }
    return result;
}

// True when every island that found a candidate is joined to the main film by `bridges`.
bool allIslandsConnected(const std::vector<Edge>& bridges, int nodeCount, int mainLabel,
                         const std::vector<Edge>& candidates) {
    UnionFind forest(nodeCount);
    for (const Edge& e : bridges) forest.join(e.u, e.v);
    const int mainRoot = forest.find(mainLabel);
    for (const Edge& e : candidates) {
        if (forest.find(e.u) != mainRoot) return false;
    }
    return true;
}

// Per-run region data, indexed by label (entry 0 unused).
struct Regions {
    std::vector<int32_t> labels;  // per padded pixel, 0 on openings
    std::vector<int64_t> area;
    std::vector<double> sumX;
    std::vector<double> sumY;
    // Number of padded-edge pixels in the region, used to pick the main film.
    std::vector<int64_t> border;
    // Set to 1 when the island is cut out; its pixels keep their old label in `labels`.
    std::vector<uint8_t> removed;
    // Count of rim pixels, not a measured outline; stays 0 unless stable bridges are enabled.
    std::vector<int64_t> perimeter;
    int count = 1;  // next free label
};

// 4-connected labelling of the film pixels (byte 0) with an explicit stack.
Regions labelFilmRegions(const MaskBytes& padded, int W, int H) {
    Regions regions;
    const size_t n = size_t(W) * size_t(H);
    regions.labels.assign(n, 0);
    regions.area.push_back(0);
    regions.sumX.push_back(0);
    regions.sumY.push_back(0);
    // Scanline fill: whole runs of a row at a time. Labels follow the scan order of the seeds, and the
    // coordinate sums are whole numbers far below 2^53, so they come out exact in any visiting order.
    // `open` marks film pixels not yet labelled (1), so runs and the next seed are found with byte searches.
    struct Seed {
        int x, y;
    };
    std::vector<Seed> stack;
    int32_t* labels = regions.labels.data();
    std::vector<uint8_t> openBytes(n);
    uint8_t* open = openBytes.data();
    for (size_t i = 0; i < n; ++i) open[i] = padded[i] == 0 ? 1 : 0;
    const size_t w = size_t(W);
    // First position in [from, to) holding `value`, or `to`.
    auto find = [](const uint8_t* row, size_t from, size_t to, uint8_t value) {
        if (from >= to) return to;
        const void* hit = std::memchr(row + from, value, to - from);
        return hit ? size_t(static_cast<const uint8_t*>(hit) - row) : to;
    };
    // The seed search only moves forward: everything before the current position is an opening or
    // already labelled, so the whole image is scanned just once.
    size_t seed = 0;
    while ((seed = find(open, seed, n, 1)) < n) {
        const auto label = static_cast<int32_t>(regions.count++);
        int64_t area = 0;
        int64_t sumX = 0;
        int64_t sumY = 0;
        stack.push_back({int(seed % w), int(seed / w)});
        while (!stack.empty()) {
            const Seed s = stack.back();
            stack.pop_back();
            const size_t row = size_t(s.y) * w;
            const uint8_t* openRow = open + row;
            // The same run can be queued from the row above and from the row below; the second
            // visit finds it already filled and must not count it again.
            if (!openRow[s.x]) continue;
            size_t left = size_t(s.x);
            while (left > 0 && openRow[left - 1]) --left;
            // The search returns w when the run reaches the end of the row, so subtracting 1 gives
            // the inclusive right end in both cases.
            const size_t right = find(openRow, size_t(s.x), w, 0) - 1;
            std::memset(open + row + left, 0, right - left + 1);
            std::fill(labels + row + left, labels + row + right + 1, label);
            const int64_t length = int64_t(right) - int64_t(left) + 1;
            area += length;
            // Sum of an arithmetic series: a run from x = 3 to 7 adds (3 + 7) * 5 / 2 = 25. The
            // product is even for every run, so the integer division loses nothing.
            sumX += (int64_t(left) + int64_t(right)) * length / 2;
            sumY += int64_t(s.y) * length;
            // Only the columns left to right are searched in the neighbouring rows, without the
            // diagonals, which makes the labelling 4-connected.
            for (const int ny : {s.y + 1, s.y - 1}) {
                if (ny < 0 || ny >= H) continue;
                const uint8_t* nrow = open + size_t(ny) * w;
                size_t x = left;
                while ((x = find(nrow, x, right + 1, 1)) <= right) {
                    // One seed per run is enough: the run may reach beyond left or right, and the
                    // scan to both sides after the pop picks up the rest.
                    stack.push_back({int(x), ny});
                    x = find(nrow, x, right + 1, 0);
                }
            }
        }
        regions.area.push_back(area);
        regions.sumX.push_back(double(sumX));
        regions.sumY.push_back(double(sumY));
    }
    const size_t labelCount = size_t(regions.count);
    regions.border.assign(labelCount, 0);
    regions.removed.assign(labelCount, 0);
    regions.perimeter.assign(labelCount, 0);
    return regions;
}

// Turns every pixel of a removed island into an opening in both padded masks.
void cutOutRemoved(const Regions& regions, MaskBytes& paddedA, MaskBytes& paddedB) {
    for (size_t i = 0; i < regions.labels.size(); ++i) {
        if (regions.removed[size_t(regions.labels[i])] != 0 && regions.labels[i] != 0) {
            paddedA[i] = 255;
            paddedB[i] = 255;
        }
    }
}

// Inputs shared by the stability passes for film A and film B. The pointers borrow data owned by
// runBridging and must stay valid during the call.
struct StabilityInput {
    // Number of labels including the unused entry 0, so islands run from 1 to nodeCount - 1.
    int nodeCount = 0;
    int mainLabel = 0;
    const Regions* regions = nullptr;
    double maxSpanMM = 0;
    double mmPerPx = 0.25;
    const std::vector<std::vector<int>>* candidatesOf = nullptr;
    bool enabled = false;
    const std::vector<Edge>* candidates = nullptr;
    int strokeW = 2;
};

// Direction in which a bridge leaves the island, seen from its centroid c. An edge stores its
// start island as u with p1 and the region it hit as v with p2, so the end on this island's side
// depends on which of the two it is.
double centroidAngle(const Edge& e, int island, Point c) {
    const Point end = e.u == island ? e.p1 : e.p2;
    return std::atan2(end.y - c.y, end.x - c.x);
}

// Adds bridges to islands that need more than they have (stable bridges), each new one at least 35
// degrees around the centroid from the island's other bridges. Returns the extended list and the
// number of islands that could not get enough.
std::pair<std::vector<Edge>, int> addStabilityBridges(std::vector<Edge> bridges, const std::vector<Edge>& other,
                                                      const StabilityInput& in) {
    std::unordered_set<int> used;
    for (const Edge& e : bridges) used.insert(e.id);
    int weak = 0;
    if (in.nodeCount < 2) return {std::move(bridges), 0};
    const Regions& regions = *in.regions;
    const std::vector<Edge>& candidates = *in.candidates;
    // Ten millimetres in padded pixels, for example 40 at 0.25 mm per pixel.
    const double tenMM = 10 / in.mmPerPx;
    const BridgeStability rule{in.enabled, in.maxSpanMM};

    for (int i = 1; i < in.nodeCount; ++i) {
        const auto li = size_t(i);
        if (i == in.mainLabel || regions.removed[li] != 0 || regions.area[li] <= 0) continue;
        const std::vector<int>& own = (*in.candidatesOf)[li];
        // An island for which no ray found a target is skipped and does not count as weak.
        if (own.empty()) continue;

        int required = 1;
        if (in.enabled) {
            // Pixel counts are converted to mm² and mm first: 16000 pixels at 0.25 mm give 1000
            // mm², which asks for three bridges.
            required = rule.required(double(regions.area[li]) * (in.mmPerPx * in.mmPerPx),
                                     double(regions.perimeter[li]) * in.mmPerPx);
        }
        const Point c{regions.sumX[li] / double(regions.area[li]), regions.sumY[li] / double(regions.area[li])};
        std::vector<double> angles;
        // `bridges` grows during the outer loop, so a bridge added for an earlier island counts
        // here too when it ends on this one.
        for (const Edge& e : bridges) {
            if (e.u == i || e.v == i) angles.push_back(centroidAngle(e, i, c));
        }
        if (!in.enabled) continue;
        if (int64_t(angles.size()) >= required) continue;

        double smallest = std::numeric_limits<double>::infinity();
        for (const int k : own) smallest = std::min(smallest, candidates[size_t(k)].dist);
        // Extra bridges may be up to three times as long as the island's shortest candidate, but
        // 10 mm is allowed in any case. With a shortest candidate of 8 pixels and tenMM at 40 the
        // limit is 40; with one of 20 pixels it is 60.
        const double limit = std::max(3 * smallest, tenMM);
        std::vector<int> pool;
        for (const int k : own) {
            const Edge& e = candidates[size_t(k)];
            if (used.count(e.id) == 0 && e.dist <= limit) pool.push_back(k);
        }
        // Film B prefers extra bridges that keep clear of film A's. When no candidate does, the
        // unfiltered pool stays, because holding the island matters more than the spacing.
        if (!other.empty()) {
            std::vector<int> spaced;
            for (const int k : pool) {
                if (!tooCloseToAny(candidates[size_t(k)], other, 2.0 * in.strokeW)) spaced.push_back(k);
            }
            if (!spaced.empty()) pool = std::move(spaced);
        }

        // Greedy choice: each round takes the candidate whose direction is farthest from all
        // bridges the island has so far, then measures the rest against the enlarged set.
        while (int64_t(angles.size()) < required && !pool.empty()) {
            size_t best = 0;
            double bestGap = 0;
            double bestDist = 0;
            for (size_t p = 0; p < pool.size(); ++p) {
                const Edge& e = candidates[size_t(pool[p])];
                const double angle = centroidAngle(e, i, c);
                // With no bridge on the island yet, every candidate gets the same gap, so the tie
                // rule below picks the shortest.
                double gap = std::numbers::pi;
                if (!angles.empty()) {
                    gap = std::numeric_limits<double>::infinity();
                    for (const double a : angles) {
                        // The remainder wraps the difference into -pi to pi: directions of 170 and
                        // -170 degrees are 340 apart by subtraction but give a gap of 20.
                        gap = std::min(gap, std::fabs(std::remainder(angle - a, 2 * std::numbers::pi)));
                    }
                }
                if (p == 0 || gap > bestGap || (gap == bestGap && e.dist < bestDist)) {
                    best = p;
                    bestGap = gap;
                    bestDist = e.dist;
                }
            }
            // The best gap is already too small, so no other candidate in the pool can qualify and
            // the island stays below its required count.
            if (!angles.empty() && bestGap < kMinStabilityGap) break;
            const Edge& chosen = candidates[size_t(pool[best])];
            bridges.push_back(chosen);
            // Candidates are listed under both of their islands; marking the id keeps the other
            // island from adding the same bridge a second time.
            used.insert(chosen.id);
            angles.push_back(centroidAngle(chosen, i, c));
            pool.erase(pool.begin() + std::ptrdiff_t(best));
        }
        if (int64_t(angles.size()) < required) ++weak;
    }
    return {std::move(bridges), weak};
}

bool insidePadded(int64_t x, int64_t y, int W, int H) { return x >= 0 && y >= 0 && x < W && y < H; }

BridgeResult runBridging(const MaskBytes& mask, int width, int height, const BridgeOptions& options) {
    // Padded space: a film border of b pixels joins all film touching the picture edge.
    double border = std::round(10 * options.scale);
    // The negated comparison also turns a NaN scale into the minimum of 10. A scale of 1 gives 10
    // pixels, a scale of 2.5 gives 25.
    if (!(border > 10)) border = 10;
    const int b = static_cast<int>(std::min(border, kMaxBorder));
    // Checked before W and H are computed, since adding the border on both sides could overflow
    // int.
    if (width > std::numeric_limits<int>::max() - 2 * b || height > std::numeric_limits<int>::max() - 2 * b) {
        return {mask, mask, {}, {}};
    }
    const int W = width + 2 * b;
    const int H = height + 2 * b;
    const size_t paddedCount = size_t(W) * size_t(H);

    // Filled with film, so the border exists before the picture is copied into its middle.
    MaskBytes paddedA(paddedCount, 0);
    for (int y = 0; y < height; ++y) {
        std::memcpy(paddedA.data() + size_t(y + b) * size_t(W) + size_t(b), mask.data() + size_t(y) * size_t(width),
                    size_t(width));
    }
    MaskBytes paddedB = paddedA;

    // Labels describe the film before any cutting or drawing. The film border contains pixel 0, so
    // label 1 exists even for a picture that is entirely open.
    Regions regions = labelFilmRegions(paddedA, W, H);
    const int n = regions.count;
    const std::vector<int32_t>& labels = regions.labels;
    const auto labelAt = [&](int64_t x, int64_t y) { return labels[size_t(y) * size_t(W) + size_t(x)]; };

    // Border counts; the main film is the region touching the padded edge most (first on a tie).
    for (int x = 0; x < W; ++x) {
        ++regions.border[size_t(labelAt(x, 0))];
        ++regions.border[size_t(labelAt(x, H - 1))];
    }
    for (int y = 0; y < H; ++y) {
        ++regions.border[size_t(labelAt(0, y))];
        ++regions.border[size_t(labelAt(W - 1, y))];
    }
    int mainLabel = 1;
    for (int l = 1; l < n; ++l) {
        if (regions.border[size_t(l)] > regions.border[size_t(mainLabel)]) mainLabel = l;
    }

    // Islands below the minimum area are cut out.
    bool anySmall = false;
    for (int l = 1; l < n; ++l) {
        // Areas are pixel counts and at least 1, so a minimum of 1 or less removes nothing. The
        // main film is exempt whatever its size.
        if (l != mainLabel && regions.area[size_t(l)] < options.minIslandArea) {
            regions.removed[size_t(l)] = 1;
            anySmall = true;
        }
    }
    if (anySmall) cutOutRemoved(regions, paddedA, paddedB);

    const int strokeW = std::max(2, options.bridgeWidth);
    const int maxSteps = std::max(W, H);
    // Copied once, so the number of rays and the ordering follow the same hook even if a client
    // replaces it during the run.
    const EdgeCostHook edgeCost = bridgeHooks().edgeCost();
    // 16 rays lie 22.5 degrees apart; with a cost hook 32 rays at 11.25 degrees give it more
    // candidates to choose from.
    const int rays = edgeCost ? 32 : 16;

    // Candidate rays from every island's centroid.
    std::vector<Edge> candidates;
    candidates.reserve(n < 2 ? 16 : size_t(n) * 8);
    for (int i = 1; i < n; ++i) {
        const auto li = size_t(i);
        if (i == mainLabel || regions.removed[li] != 0 || regions.area[li] <= 0) continue;
        const Point c{regions.sumX[li] / double(regions.area[li]), regions.sumY[li] / double(regions.area[li])};
        const auto cx = static_cast<int64_t>(std::round(c.x));
        const auto cy = static_cast<int64_t>(std::round(c.y));
        // A crescent or ring can have its centroid outside its own film.
        const bool centroidInside = insidePadded(cx, cy, W, H) && labelAt(cx, cy) == i;
        for (int k = 0; k < rays; ++k) {
            // Every ray starts afresh: a ring whose centroid lies in its own hole must be entered first.
            bool inside = centroidInside;
            const double theta = double(k) * 2 * std::numbers::pi / double(rays);
            const Point dir{std::cos(theta), std::sin(theta)};
            Point p = c;
            bool left = false;
            // First leg: walk in steps of one pixel until the ray has been inside the island and
            // leaves it. A ray that never enters the island or reaches the image edge first yields
            // no candidate.
            for (int step = 0; step < maxSteps; ++step) {
                p = {p.x + dir.x, p.y + dir.y};
                const auto rx = static_cast<int64_t>(std::round(p.x));
                const auto ry = static_cast<int64_t>(std::round(p.y));
                if (!insidePadded(rx, ry, W, H)) break;
                const int32_t label = labelAt(rx, ry);
                if (inside) {
                    if (label != i) {
                        left = true;
                        break;
                    }
                } else if (label == i) {
                    inside = true;
                }
            }
            if (!left) continue;
            // The first sample beyond the island, left unrounded, whereas the hit point below is a
            // whole pixel.
            const Point exitPoint = p;
            bool found = false;
            Point hit;
            int hitLabel = 0;
            for (int step = 0; step < maxSteps - 1; ++step) {
                p = {p.x + dir.x, p.y + dir.y};
                const auto rx = static_cast<int64_t>(std::round(p.x));
                const auto ry = static_cast<int64_t>(std::round(p.y));
                // A ray that runs off the padded image counts as reaching the main film, with its
                // end clamped to the outermost pixel.
                if (!insidePadded(rx, ry, W, H)) {
                    hit = {double(std::min<int64_t>(W - 1, std::max<int64_t>(0, rx))),
                           double(std::min<int64_t>(H - 1, std::max<int64_t>(0, ry)))};
                    hitLabel = mainLabel;
                    found = true;
                    break;
                }
                const int32_t label = labelAt(rx, ry);
                // The ray passes over openings, over further parts of its own island and over
                // cut-out islands. The last need the flag, since their pixels are openings by now
                // but still carry a label.
                if (label == 0 || label == i || regions.removed[size_t(label)] != 0) continue;
                hit = {double(rx), double(ry)};
                hitLabel = label;
                found = true;
                break;
            }
            if (!found) continue;
            const double dist = std::hypot(hit.x - exitPoint.x, hit.y - exitPoint.y);
            // Gaps of 3 pixels or less give no candidate. The id is provisional and is assigned
            // after sorting.
            if (dist > 3) candidates.push_back(Edge{0, i, hitLabel, theta, exitPoint, hit, dist});
        }
    }

    // Bridge length limit: small islands that cannot be held by short bridges are cut out.
    if (options.maxBridgeLength > 0) {
        // The area threshold grows with the square of the scale: 2500 pixels at scale 1, 10000 at
        // scale 2. Islands from this size up keep bridges of any length and are not cut out here.
        const double bigArea = std::round(2500 * (options.scale * options.scale));
        const auto isBig = [&](int label) { return double(regions.area[size_t(label)]) >= bigArea; };
        std::vector<uint8_t> foundAny(size_t(n), 0);
        for (const Edge& e : candidates) foundAny[size_t(e.u)] = 1;
        std::vector<Edge> kept;
        for (const Edge& e : candidates) {
            if (e.dist <= options.maxBridgeLength || isBig(e.u)) kept.push_back(e);
        }
        UnionFind forest(n);
        // Connections count through chains, so a small island may reach the main film by way of
        // others.
        for (const Edge& e : kept) forest.join(e.u, e.v);
        const int mainRoot = forest.find(mainLabel);
        bool anyRemoved = false;
        for (int x = 1; x < n; ++x) {
            const auto lx = size_t(x);
            // An island without any candidate stays: the length limit is not what leaves it loose.
            if (foundAny[lx] == 0 || x == mainLabel || regions.removed[lx] != 0 || isBig(x)) continue;
            // A short bridge to a neighbour does not save an island when the whole group has no
            // link to the main film.
            if (forest.find(x) != mainRoot) {
                regions.removed[lx] = 1;
                anyRemoved = true;
            }
        }
        if (anyRemoved) {
            // Also cuts out the pixels of islands removed earlier again, which are openings already.
            cutOutRemoved(regions, paddedA, paddedB);
            // Edges from or to a cut-out island would end in an opening. Dropping them cannot
            // detach an island that is joined to the main film, because cut-out islands belong to
            // other groups.
            std::erase_if(kept, [&](const Edge& e) {
                return regions.removed[size_t(e.u)] != 0 || regions.removed[size_t(e.v)] != 0;
            });
        }
        candidates = std::move(kept);
    }

    // Candidate order: by distance, or by the client's edge cost.
    if (edgeCost) {
        std::vector<double> keys;
        keys.reserve(candidates.size());
        const Point shift{double(b), double(b)};
        // The hook sees positions without the padding, so the border is subtracted from both ends.
        for (const Edge& e : candidates) keys.push_back(edgeCost(e.p1 - shift, e.p2 - shift, e.dist));
        std::vector<int> order(candidates.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
        sortIndicesByKey(order, keys);
        std::vector<Edge> sorted;
        sorted.reserve(candidates.size());
        for (const int k : order) sorted.push_back(candidates[size_t(k)]);
        candidates = std::move(sorted);
    } else {
        // Being stable, the sort keeps equally long candidates in island and ray order, so the
        // same input gives the same bridges.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Edge& a, const Edge& b) { return a.dist < b.dist; });
    }
    // From here on an id equals the position in the sorted list and identifies a bridge in both
    // films, so the order must not change any more.
    for (size_t k = 0; k < candidates.size(); ++k) candidates[k].id = int(k);

    // Film A: minimum spanning forest. Film B: bridges kept away from A's where possible.
    std::vector<Edge> bridgesA = selectBridges({}, n, strokeW, candidates, 3.0);
    std::vector<Edge> bridgesB;
    if (options.splitMode) {
        bridgesB = selectBridges(bridgesA, n, strokeW, candidates, 4.0);
        // Each retry builds film B's forest anew with a smaller distance. For a stroke of 5 pixels
        // the distances are 20, then 10, then 6, and the first that connects everything is kept.
        for (const double spacing : {2.0, 1.2}) {
            if (allIslandsConnected(bridgesB, n, mainLabel, candidates)) break;
            bridgesB = selectBridges(bridgesA, n, strokeW, candidates, spacing);
        }
        if (!allIslandsConnected(bridgesB, n, mainLabel, candidates)) {
            UnionFind forest(n);
            for (const Edge& e : bridgesB) forest.join(e.u, e.v);
            // Last resort: film A's own bridges fill the remaining gaps, so both films share a
            // bridge at those places.
            for (const Edge& e : bridgesA) {
                const int ru = forest.find(e.u);
                const int rv = forest.find(e.v);
                if (ru == rv) continue;
                bridgesB.push_back(e);
                forest.setParent(ru, rv);
            }
        }
    } else {
        bridgesB = bridgesA;
    }

    // Counts the film pixels with at least one of their four neighbours outside the region; a 10 x
    // 10 island has 36. The outermost frame is left out so that each neighbour lookup stays inside
    // the image.
    if (options.stability.enabled) {
        for (int y = 1; y + 1 < H; ++y) {
            for (int x = 1; x + 1 < W; ++x) {
                const int32_t label = labelAt(x, y);
                if (label == 0) continue;
                if (labelAt(x - 1, y) != label || labelAt(x + 1, y) != label || labelAt(x, y - 1) != label ||
                    labelAt(x, y + 1) != label) {
                    ++regions.perimeter[size_t(label)];
                }
            }
        }
    }

    std::vector<std::vector<int>> candidatesOf(static_cast<size_t>(n));
    for (size_t k = 0; k < candidates.size(); ++k) {
        const Edge& e = candidates[k];
        candidatesOf[size_t(e.u)].push_back(int(k));
        // The region that was hit may use the edge as well, as its own candidate seen from the
        // other end.
        if (e.v < n && e.v != e.u) candidatesOf[size_t(e.v)].push_back(int(k));
    }

    // 0.25 mm per pixel at scale 1 and 0.125 at scale 2; the floor avoids dividing by zero.
    const double mmPerPx = 0.25 / std::max(1e-6, options.scale);
    StabilityInput stabilityInput;
    stabilityInput.nodeCount = n;
    stabilityInput.mainLabel = mainLabel;
    stabilityInput.regions = &regions;
    stabilityInput.maxSpanMM = options.stability.maxSpanMM;
    stabilityInput.mmPerPx = mmPerPx;
    stabilityInput.candidatesOf = &candidatesOf;
    stabilityInput.enabled = options.stability.enabled;
    stabilityInput.candidates = &candidates;
    stabilityInput.strokeW = strokeW;
    int weakA = 0;
    int weakB = 0;
    // Film A is completed first, because film B's extra bridges are measured against A's final
    // list, extra bridges included.
    std::tie(bridgesA, weakA) = addStabilityBridges(std::move(bridgesA), {}, stabilityInput);
    if (options.splitMode) {
        std::tie(bridgesB, weakB) = addStabilityBridges(std::move(bridgesB), bridgesA, stabilityInput);
    } else {
        bridgesB = bridgesA;
        weakB = weakA;
    }
    // Called before anything is drawn and also when the count is 0; with stable bridges off it is
    // 0.
    if (options.report) options.report(std::max(weakA, weakB));

    // Draw the bridges; film B takes the other bend and phase through seed u + 1.
    const Point shift{double(b), double(b)};
    BridgeResult result;
    const auto draw = [&](const std::vector<Edge>& bridges, MaskBytes& padded, int seedOffset, BridgeList& out) {
        for (const Edge& e : bridges) {
            double factor = 1.0;
            if (options.stability.enabled) {
                // The area of the island the ray started from sets the width, even when the bridge
                // leads to another island.
                factor = options.stability.widthFactor(double(regions.area[size_t(e.u)]) * (mmPerPx * mmPerPx));
            }
            // A stroke of 4 with a factor of 1.25 becomes 5.
            double swValue = std::round(factor * strokeW);
            swValue = std::min(swValue, double(std::numeric_limits<int>::max()));
            int sw = static_cast<int>(swValue);
            if (sw < 3) sw = 2;
            // Passes the labels from before drawing, so bridges drawn earlier do not appear in
            // them as film.
            drawBridge(padded, W, H, e.p1, e.p2, sw, options.style, &labels, e.u + seedOffset);
            out.emplace_back(e.p1 - shift, e.p2 - shift);
        }
    };
    draw(bridgesA, paddedA, 0, result.bridgesA);
    draw(bridgesB, paddedB, 1, result.bridgesB);

    // About three fifths of the stroke, made odd by setting the lowest bit: 10 gives 6 and then 7,
    // while 4 gives 2 and then 3. The 64-bit product keeps a huge stroke from overflowing.
    const int64_t scaledKernel = (3 * int64_t(strokeW) / 5) | 1;
    const int kernel = static_cast<int>(std::max<int64_t>(3, std::min<int64_t>(scaledKernel, std::numeric_limits<int>::max())));
    // Outside split mode straight and tapered bridges leave B equal to A: reinforce once.
    const bool sameFilms = !options.splitMode && paddedB == paddedA;
    // Runs before cropping, so webs at the picture edge are judged with the film border still
    // beside them.
    reinforceThinWebs(paddedA, W, H, kernel);
    if (sameFilms) {
        paddedB = paddedA;
    } else {
        reinforceThinWebs(paddedB, W, H, kernel);
    }

    const auto crop = [&](const MaskBytes& padded) {
        MaskBytes out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            std::memcpy(out.data() + size_t(y) * size_t(width), padded.data() + size_t(y + b) * size_t(W) + size_t(b),
                        size_t(width));
        }
        return out;
    };
    result.maskA = crop(paddedA);
    result.maskB = crop(paddedB);
    return result;
}

}  // namespace

BridgeResult applyBridges(const MaskBytes& mask, int width, int height, const BridgeOptions& options) {
    // Rejecting small and negative sizes first keeps a negative number from being converted to
    // size_t. A larger mask is accepted, and the fallback returns it whole with empty bridge
    // lists.
    if (width < 5 || height < 5 || mask.size() < size_t(width) * size_t(height)) {
        return {mask, mask, {}, {}};
    }
    try {
        // The input is not modified, so after a failed allocation it can still be returned as both
        // films. Other exceptions, such as one thrown by the report callback, reach the caller.
        return runBridging(mask, width, height, options);
    } catch (const std::bad_alloc&) {
        return {mask, mask, {}, {}};
    }
}

BridgeResult applyBridges(const MaskBytes& mask, int width, int height, int bridgeWidth, bool splitMode,
                          int minIslandArea, BridgeStyle style, double maxBridgeLength, double scale,
                          BridgeStability stability, const std::function<void(int)>& report) {
    BridgeOptions options;
    options.bridgeWidth = bridgeWidth;
    options.splitMode = splitMode;
    options.minIslandArea = minIslandArea;
    options.style = style;
    options.maxBridgeLength = maxBridgeLength;
    options.scale = scale;
    options.stability = stability;
    options.report = report;
    return applyBridges(mask, width, height, options);
}

void sortIndicesByKey(std::vector<int>& indices, const std::vector<double>& keys) {
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        const double ka = keys[size_t(a)];
        const double kb = keys[size_t(b)];
        // NaN ranks above every number and equal to another NaN, so keys {2, NaN, 1} order the
        // indices as 2, 0, 1. A plain comparison would treat NaN as equal to everything and break
        // the strict weak ordering that the sort requires.
        if (std::isnan(kb)) return !std::isnan(ka);
        return ka < kb;
    });
}

}  // namespace stencil::IslandBridging
