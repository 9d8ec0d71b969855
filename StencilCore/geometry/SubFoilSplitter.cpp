/*
 * Divides the openings of a stencil, either connected areas of set pixels or outer contours with
 * their holes, among several foils, so that close openings tend to land on different foils while
 * the open area stays balanced. split() finds the openings in a mask and groupPaths() builds them
 * from contours; both pass them to assignParts(), where PartAssigner places them greedily and then
 * improves the result by moves and swaps. foilParts() takes the contour route and names the
 * pieces, and partMasks() carries grouped contours back to pixels. stats() measures gaps and open
 * shares from the same findOpenings() result. Openings and part numbers are matched by index, so
 * their order must survive from one step to the next.
 */
#include "StencilCore/geometry/SubFoilSplitter.h"

#include "StencilCore/graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace stencil {
namespace {

// Costs closer than this count as equal, so rounding noise cannot make openings hop between parts.
constexpr double kTieEpsilon = 1e-9;
// Bounds the work when moves and swaps keep finding changes; run() stops earlier after a pass
// without any.
constexpr int kMaxImprovementPasses = 12;
// pairSwaps() tries openings against each other, so its time grows at least with the square of
// their number; larger inputs get single moves only.
constexpr size_t kMaxOpeningsForSwaps = 600;
constexpr int kNearestLabelRadius = 4;
// Contour coordinates are clamped to this magnitude before they become integers.
constexpr double kCoordinateLimit = 1e15;

// Keeps part numbers usable as indices into the arrays of maxParts entries in PartAssigner and
// groupPaths().
int clampCount(int count) { return std::clamp(count, 1, SubFoilSplitter::maxParts); }

// Guards every access by y * width + x. The product is taken in 64 bits because two large int
// sides, such as 70000 by 70000, would overflow int.
bool sizeMatches(const MaskBytes& mask, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return static_cast<uint64_t>(mask.size()) == static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

// Converting a double beyond the int64_t range is undefined behaviour, so the value is clamped
// first. Whole numbers up to the limit are also exact in a double.
int64_t toInt64(double value) {
    return static_cast<int64_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

// Yields at least 1 and at most INT_MAX, so the cast cannot overflow for huge frames.
int toIntSize(double value) {
    return static_cast<int>(std::clamp(value, 1.0, static_cast<double>(INT_MAX)));
}

// Shoelace formula. The index wraps from the last point to the first, so an open contour is closed
// implicitly, and the absolute value makes the winding direction irrelevant. A 2 by 3 rectangle
// sums to 12 and returns 6; fewer than three points enclose nothing.
double polygonArea(const std::vector<Point>& points) {
    if (points.size() < 3) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) * 0.5;
}

// Gap between the bounding boxes of two openings (0 when they overlap).
double boxDistance(const SubFoilSplitter::Opening& a, const SubFoilSplitter::Opening& b) {
    // At most one of the two differences is positive; the 0.0 covers boxes that overlap on this
    // axis. Boxes spanning x 0..10 and 14..20 give 4.
    const double gx = std::max({0.0, static_cast<double>(a.minX) - static_cast<double>(b.maxX),
                                static_cast<double>(b.minX) - static_cast<double>(a.maxX)});
    const double gy = std::max({0.0, static_cast<double>(a.minY) - static_cast<double>(b.maxY),
                                static_cast<double>(b.minY) - static_cast<double>(a.maxY)});
    return std::sqrt(gx * gx + gy * gy);
}

// Smallest distance between the edge samples of two openings; infinite without samples.
// A sample of a whose distance to the box around b's samples is not below the best so far
// cannot improve it and is skipped; the result is the same as comparing every pair.
double sampleDistance(const SubFoilSplitter::Opening& a, const SubFoilSplitter::Opening& b) {
    if (a.edge.empty() || b.edge.empty()) return std::numeric_limits<double>::infinity();
    double boxMinX = std::numeric_limits<double>::infinity(), boxMaxX = -boxMinX;
    double boxMinY = boxMinX, boxMaxY = -boxMinX;
    for (const auto& [bx, by] : b.edge) {
        boxMinX = std::min(boxMinX, static_cast<double>(bx));
        boxMaxX = std::max(boxMaxX, static_cast<double>(bx));
        boxMinY = std::min(boxMinY, static_cast<double>(by));
        boxMaxY = std::max(boxMaxY, static_cast<double>(by));
    }
    // Distances are compared squared, which leaves a single square root for the end.
    double bestSq = std::numeric_limits<double>::infinity();
    for (const auto& [ax, ay] : a.edge) {
        const double x = static_cast<double>(ax);
        const double y = static_cast<double>(ay);
        const double lx = std::max({0.0, boxMinX - x, x - boxMaxX});
        const double ly = std::max({0.0, boxMinY - y, y - boxMaxY});
        if (lx * lx + ly * ly >= bestSq) continue;
        for (const auto& [bx, by] : b.edge) {
            const double dx = x - static_cast<double>(bx);
            const double dy = y - static_cast<double>(by);
            bestSq = std::min(bestSq, dx * dx + dy * dy);
        }
    }
    return std::sqrt(bestSq);
}

// One end of a conflict edge. buildConflictGraph() stores each edge at both openings with the same
// weight, and pairSwaps() relies on that symmetry.
struct Neighbour {
    size_t index;
    double weight;
};

// Assignment state: the conflict graph plus the current parts and their loads.
class PartAssigner {
public:
    // Requires k between 1 and maxParts, since partWeights_ has maxParts slots per opening. Parts
    // start at -1, meaning not placed yet.
    PartAssigner(const std::vector<SubFoilSplitter::Opening>& openings, int k, int width, int height)
        : openings_(openings), k_(k), neighbours_(openings.size()), part_(openings.size(), -1),
          load_(static_cast<size_t>(k), 0.0) {
        for (const auto& opening : openings) totalArea_ += static_cast<double>(opening.area);
        buildConflictGraph(width, height);
    }

    // The greedy start must come first: the improvement steps use part_ values as indices and
    // would fail on -1. Swaps follow the moves because they can separate close openings where
    // moving just one would overload a part.
    std::vector<int> run() {
        greedyStart();
        for (int pass = 0; pass < kMaxImprovementPasses; ++pass) {
            bool changed = singleMoves();
            if (openings_.size() <= kMaxOpeningsForSwaps && pairSwaps()) changed = true;
            if (!changed) break;
        }
        return part_;
    }

private:
    double area(size_t o) const { return static_cast<double>(openings_[o].area); }
    // The floor of 1 keeps the divisions in cost() and pairSwaps() away from zero.
    double areaScale() const { return std::max(totalArea_, 1.0); }

    void buildConflictGraph(int width, int height) {
        const double w = static_cast<double>(width);
        const double h = static_cast<double>(height);
        // Openings further apart than a third of the image diagonal do not conflict. A 300 by 400
        // image has a diagonal of 500, so the range is about 167.
        const double range = std::sqrt(w * w + h * h) / 3.0;
        std::vector<size_t> order(openings_.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Sorting by left edge allows the inner loop to stop early; the stable sort keeps the
        // result repeatable when edges coincide.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t l, size_t r) { return openings_[l].minX < openings_[r].minX; });
        double maxWeight = 0.0;
        bool anyConflict = false;
        for (size_t ai = 0; ai < order.size(); ++ai) {
            const auto& a = openings_[order[ai]];
            for (size_t bi = ai + 1; bi < order.size(); ++bi) {
                const auto& b = openings_[order[bi]];
                // Later openings start at least as far right, so the horizontal gap to a can only
                // grow and none of them can come back into range.
                if (static_cast<double>(b.minX) - static_cast<double>(a.maxX) > range) break;
                const double boxDist = boxDistance(a, b);
                // The box gap is a cheap lower bound, so samples are compared only when it lies
                // within range. Since samples can miss the closest spot or be rounded, the larger
                // of the two values is used.
                const double distance = boxDist > range ? boxDist : std::max(boxDist, sampleDistance(a, b));
                // Written as a negation so that NaN is rejected too. An opening without edge
                // samples has an infinite distance and so gets no conflicts.
                if (!(distance <= range)) continue;
                // Large and close pairs weigh most. Two openings of area 100 at distance 8 give
                // (10 + 1) / (8 + 2) = 1.1. The 2.0 keeps the weight finite for touching openings.
                const double weight =
                    (std::pow(static_cast<double>(a.area) * static_cast<double>(b.area), 0.25) + 1.0) /
                    (distance + 2.0);
                neighbours_[order[ai]].push_back({order[bi], weight});
                neighbours_[order[bi]].push_back({order[ai], weight});
                maxWeight = anyConflict ? std::max(maxWeight, weight) : weight;
                anyConflict = true;
            }
        }
        // Scales the balance penalty to the strongest conflict so that neither term drowns the
        // other, whatever the image size. Without conflicts a plain 4.0 leaves balance as the sole
        // criterion.
        penalty_ = anyConflict ? 4.0 * maxWeight : 4.0;
    }

    // Summed conflict weight between o and its neighbours currently in part p.
    double weightIn(size_t o, int p) const {
        double sum = 0.0;
        for (const Neighbour& n : neighbours_[o])
            if (part_[n.index] == p) sum += n.weight;
        return sum;
    }

    // Price of putting o into p: conflicts met there plus a penalty for exceeding the fair share
    // 1/k. The load must not already include o, because its area is added here. With k 2, total
    // area 100, load 40, area 20 and penalty 4, the share is 0.6 - 0.5 = 0.1 and costs 0.1 * 4 * 2
    // = 0.8. Staying below the fair share earns nothing.
    double cost(size_t o, int p) const {
        const double share = (load_[static_cast<size_t>(p)] + area(o)) / areaScale() - 1.0 / k_;
        return weightIn(o, p) + std::max(0.0, share) * penalty_ * k_;
    }

    // The cheapest part other than `skip`, starting from (best, bestCost); a part replaces the best
    // only when cheaper by more than the tie margin, so near ties stay with the earlier choice.
    int cheapestPart(size_t o, int best, double bestCost, int skip) const {
        for (int p = 0; p < k_; ++p) {
            if (p == skip) continue;
            const double c = cost(o, p);
            if (c < bestCost - kTieEpsilon) {
                best = p;
                bestCost = c;
            }
        }
        return best;
    }

    // Places large openings first, while the loads are still low, and leaves the small ones to
    // even things out. Openings not placed yet have part -1 and so add no conflict weight.
    void greedyStart() {
        std::vector<size_t> order(openings_.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t l, size_t r) { return openings_[l].area > openings_[r].area; });
        for (size_t o : order) {
            // cheapestPart() returns -1 if no cost beats infinity; the lower bound of 0 keeps the
            // result a valid index.
            const int best = std::max(0, cheapestPart(o, -1, std::numeric_limits<double>::infinity(), -1));
            part_[o] = best;
            load_[static_cast<size_t>(best)] += area(o);
        }
    }

    // Moves one opening at a time to a cheaper part, and each move is visible to the openings
    // after it. The current part is the starting best, so an opening stays put unless another part
    // is clearly cheaper.
    bool singleMoves() {
        bool changed = false;
        for (size_t o = 0; o < openings_.size(); ++o) {
            const int current = part_[o];
            // Takes o out of its load before any cost is computed; otherwise its area would count
            // twice in the current part and make leaving look better than it is.
            load_[static_cast<size_t>(current)] -= area(o);
            const int best = cheapestPart(o, current, cost(o, current), current);
            part_[o] = best;
            load_[static_cast<size_t>(best)] += area(o);
            if (best != current) changed = true;
        }
        return changed;
    }

    // Recomputes the per-part neighbour weights of o. Each sum adds the same terms in the same
    // order as weightIn(), so the cached values are bit-identical to it.
    void refreshPartWeights(size_t o) {
        std::array<double, SubFoilSplitter::maxParts>& sums = partWeights_[o];
        sums.fill(0.0);
        for (const Neighbour& n : neighbours_[o]) {
            const int p = part_[n.index];
            if (p >= 0) sums[static_cast<size_t>(p)] += n.weight;
        }
    }

    // A swap of a and b is kept when the conflict weight both leave behind exceeds, by 1e-9, the
    // balance cost plus the weight both meet in their new parts. For a non-neighbour b the new
    // weights are the cached ones. For a neighbour an estimate (cached sum minus the shared
    // weight) decides when it is clear by far more than its rounding error; otherwise the sums
    // are taken exactly after a trial swap.
    bool pairSwaps() {
        const size_t n = openings_.size();
        partWeights_.resize(n);
        for (size_t o = 0; o < n; ++o) refreshPartWeights(o);
        std::vector<double> sharedWeight(n, -1.0); // weight of the edge to the current a, -1 for none

        bool changed = false;
        for (size_t a = 0; a < n; ++a) {
            const int partA = part_[a];
            const double formerA = partWeights_[a][static_cast<size_t>(partA)];
            // An opening without conflicts in its own part has nothing to gain, so it never starts
            // a swap. It can still be chosen as b.
            if (!(formerA > 0.0)) continue;
            for (const Neighbour& nb : neighbours_[a]) sharedWeight[nb.index] = nb.weight;

            for (size_t b = 0; b < n; ++b) {
                const int partB = part_[b];
                if (partB == partA) continue;
                const double formerB = partWeights_[b][static_cast<size_t>(partB)];
                // The change in balance is judged by the area difference alone, not by the actual
                // loads. Areas 30 and 10 out of 100 with penalty 4 cost 0.2 * 4 = 0.8.
                const double balance = std::fabs(area(a) - area(b)) / areaScale() * penalty_;
                const double left = formerA + formerB - kTieEpsilon;
                bool keep;
                // Real weights are positive, so a negative entry reliably means that a and b share
                // no edge.
                if (sharedWeight[b] < 0.0) {
                    const double newA = partWeights_[a][static_cast<size_t>(partB)];
                    const double newB = partWeights_[b][static_cast<size_t>(partA)];
                    keep = left > balance + newA + newB;
                } else {
                    // After the swap a and b are still in different parts, so their shared edge
                    // costs nothing. Both cached sums include it, because each sees the other in
                    // its old part, and it is therefore subtracted from both.
                    const double estimate = balance + (partWeights_[a][static_cast<size_t>(partB)] - sharedWeight[b]) +
                                            (partWeights_[b][static_cast<size_t>(partA)] - sharedWeight[b]);
                    // Grows with the size of the numbers involved, as rounding errors do, so the
                    // shortcut is taken only when rounding cannot flip the decision.
                    const double margin = 1e-9 * (1.0 + std::fabs(left) + std::fabs(estimate) + formerA + formerB +
                                                  partWeights_[a][static_cast<size_t>(partB)] +
                                                  partWeights_[b][static_cast<size_t>(partA)]);
                    if (left > estimate + margin) {
                        keep = true;
                    } else if (left < estimate - margin) {
                        keep = false;
                    } else {
                        // Trial swap: weightIn() reads part_, so both entries are changed for the
                        // sum and then restored. The loads are untouched, since weightIn() does
                        // not use them.
                        part_[a] = partB;
                        part_[b] = partA;
                        keep = left > balance + weightIn(a, partB) + weightIn(b, partA);
                        part_[a] = partA;
                        part_[b] = partB;
                    }
                }
                if (!keep) continue;

                part_[a] = partB;
                part_[b] = partA;
                // Each load gives up one area and gains the other, so the total over all parts is
                // unchanged.
                load_[static_cast<size_t>(partA)] += area(b) - area(a);
                load_[static_cast<size_t>(partB)] += area(a) - area(b);
                // A cached sum depends only on the parts of an opening's neighbours, so the
                // neighbours of a and b are the ones that can be stale. Skipping this would make
                // later comparisons use old positions.
                refreshPartWeights(a);
                refreshPartWeights(b);
                for (const Neighbour& nb : neighbours_[a]) refreshPartWeights(nb.index);
                for (const Neighbour& nb : neighbours_[b]) refreshPartWeights(nb.index);
                changed = true;
                // partA and formerA still describe the old part of a, so a must not be compared
                // further in this pass.
                break;
            }
            // Clears just the entries set for this a, which is cheaper than refilling the vector
            // and leaves it at -1 for the next one.
            for (const Neighbour& nb : neighbours_[a]) sharedWeight[nb.index] = -1.0;
        }
        return changed;
    }

    // Held by reference, so the caller's vector has to outlive the assigner and stay unchanged
    // during run().
    const std::vector<SubFoilSplitter::Opening>& openings_;
    const int k_;
    std::vector<std::vector<Neighbour>> neighbours_;
    // Part of each opening, in the order of openings_; -1 until greedyStart() has placed it.
    std::vector<int> part_;
    // Summed opening area per part. Each change to part_ that is kept must be matched here, or
    // cost() misjudges the balance.
    std::vector<double> load_;
    double totalArea_ = 0.0;
    // Price of imbalance relative to conflict weights, set by buildConflictGraph().
    double penalty_ = 4.0;
    // Per opening, the summed weight of its neighbours in each part (kept current during swaps).
    std::vector<std::array<double, SubFoilSplitter::maxParts>> partWeights_;
};

// What the grouping needs of one contour.
struct ContourInfo {
    std::vector<Point> vertices;
    Rect box;
    double boxArea = 0.0;
    bool usable = false; // has vertices and finite coordinates
};

// Reduces a contour to the end points of its segments, its bounding box and a flag. Curves become
// straight chords, so areas computed from the vertices are approximate: a circle of radius 10
// drawn as four curves counts as its inscribed square, 200 instead of about 314.
ContourInfo describeContour(const Path& path) {
    ContourInfo info;
    bool finite = true;
    for (const PathElement& element : path.elements()) {
        Point vertex;
        switch (element.type) {
        case PathElementType::MoveTo:
        case PathElementType::LineTo: vertex = element.points[0]; break;
        // The end point follows the control points, so it sits at index 1 for a quadratic curve
        // and at index 2 for a cubic one.
        case PathElementType::QuadCurveTo: vertex = element.points[1]; break;
        case PathElementType::CurveTo: vertex = element.points[2]; break;
        // Other elements, such as a close, add no vertex; polygonArea() closes the outline itself.
        default: continue;
        }
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) finite = false;
        info.vertices.push_back(vertex);
    }
    info.box = path.boundingBox();
    const bool boxFinite = std::isfinite(info.box.x) && std::isfinite(info.box.y) &&
                           std::isfinite(info.box.width) && std::isfinite(info.box.height);
    // One non-finite coordinate rules out the whole contour. groupPaths() then leaves it out of
    // nesting and areas, and it stays in group 0.
    info.usable = finite && boxFinite && !info.vertices.empty();
    info.boxArea = info.box.width * info.box.height;
    return info;
}

} // namespace

// Builds the foils of a layer, A parts before B parts. B is included only in split mode with both
// a mask and contours present; otherwise A stands alone and gets no letter. Each side is split
// into up to count parts on its own.
std::vector<SubFoilSplitter::FoilPart> SubFoilSplitter::foilParts(const StencilLayer& layer, bool splitMode,
                                                                  int count) {
    const bool hasPartB = splitMode && layer.maskB && !layer.pathsB.empty();
    std::vector<FoilPart> parts = splitPaths(layer.pathsA, hasPartB ? "A" : "", false, count);
    if (hasPartB) {
        std::vector<FoilPart> partsB = splitPaths(layer.pathsB, "B", true, count);
        parts.insert(parts.end(), std::make_move_iterator(partsB.begin()), std::make_move_iterator(partsB.end()));
    }
    return parts;
}

// Without an actual split, one part holds all contours and keeps the bare prefix, even when the
// list is empty. Otherwise parts are numbered from 1: prefix A gives A1 and A2, an empty prefix
// gives -1 and -2. Contours keep their relative order within a part.
std::vector<SubFoilSplitter::FoilPart> SubFoilSplitter::splitPaths(const PathList& paths, const std::string& prefix,
                                                                   bool isPartB, int count) {
    const std::vector<int> groups = count < 2 ? std::vector<int>(paths.size(), 0) : groupPaths(paths, count);
    const int n = groupCount(groups);
    if (n < 2) return {FoilPart{prefix, isPartB, paths}};
    std::vector<FoilPart> parts(static_cast<size_t>(n));
    const std::string stem = prefix.empty() ? "-" : prefix;
    for (int m = 0; m < n; ++m) {
        parts[static_cast<size_t>(m)].suffix = stem + std::to_string(m + 1);
        parts[static_cast<size_t>(m)].isPartB = isPartB;
    }
    for (size_t i = 0; i < paths.size(); ++i) parts[static_cast<size_t>(groups[i])].paths.push_back(paths[i]);
    return parts;
}

// Takes the highest group number plus one, so it is a true count only if the numbers run from 0
// without gaps, as groupPaths() ensures.
int SubFoilSplitter::groupCount(const std::vector<int>& groups) {
    if (groups.empty()) return 0;
    return *std::max_element(groups.begin(), groups.end()) + 1;
}

// Returns one group number per contour, in input order. Nesting decides which contours form an
// opening, the openings are spread by assignParts(), and holes follow their outer contour so that
// no opening is torn apart. Fewer than two contours or openings leave everything in group 0.
std::vector<int> SubFoilSplitter::groupPaths(const PathList& paths, int count) {
    const int k = clampCount(count);
    std::vector<int> groups(paths.size(), 0);
    if (count < 2 || paths.size() < 2) return groups;

    std::vector<ContourInfo> contours;
    contours.reserve(paths.size());
    for (const Path& path : paths) contours.push_back(describeContour(path));

    // Nesting depth and the smallest enclosing contour of each contour.
    const size_t n = paths.size();
    std::vector<int> depth(n, 0);
    std::vector<int> parent(n, -1);
    for (size_t v = 0; v < n; ++v) {
        if (!contours[v].usable) continue;
        // A single vertex stands for the whole contour; the box and area tests before the point
        // test have already excluded contours that stick out or are larger.
        const Point test = contours[v].vertices.front();
        double parentArea = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < n; ++i) {
            if (i == v || !contours[i].usable) continue;
            // The half-unit margin still accepts a contour whose box touches or barely crosses the
            // enclosing one, for instance through rounding.
            if (!contours[i].box.insetBy(-0.5, -0.5).contains(contours[v].box)) continue;
            if (contours[v].boxArea > contours[i].boxArea) continue;
            if (!paths[i].containsEvenOdd(test)) continue;
            // Every enclosing contour adds to the depth, but only the one with the smallest box
            // becomes the parent. In a ring with a dot inside, the outline has depth 0, the inner
            // edge 1 and the dot 2.
            ++depth[v];
            if (contours[i].boxArea < parentArea) {
                parentArea = contours[i].boxArea;
                parent[v] = static_cast<int>(i);
            }
        }
    }

    // Even depths open openings; odd depths become holes of their parent's opening.
    std::vector<int> openingOf(n, -1);
    std::vector<size_t> outerOf;           // first contour of each opening
    std::vector<std::vector<size_t>> holesOf;
    for (size_t v = 0; v < n; ++v) {
        // All even contours are registered before any odd one, since a hole may come before its
        // outer contour in the input.
        if (!contours[v].usable || depth[v] % 2 != 0) continue;
        openingOf[v] = static_cast<int>(outerOf.size());
        outerOf.push_back(v);
        holesOf.emplace_back();
    }
    for (size_t v = 0; v < n; ++v) {
        if (!contours[v].usable || depth[v] % 2 == 0) continue;
        if (parent[v] >= 0 && openingOf[static_cast<size_t>(parent[v])] >= 0) {
            openingOf[v] = openingOf[static_cast<size_t>(parent[v])];
            holesOf[static_cast<size_t>(openingOf[v])].push_back(v);
        } else {
            // An odd contour whose parent has no opening at this point starts its own, so that
            // every usable contour belongs to one.
            openingOf[v] = static_cast<int>(outerOf.size());
            outerOf.push_back(v);
            holesOf.emplace_back();
        }
    }
    if (outerOf.size() < 2) return groups;

    // Frame of all contours, origin at its top-left corner.
    std::optional<Rect> frame;
    for (const ContourInfo& contour : contours)
        if (contour.usable) frame = frame ? frame->unionWith(contour.box) : contour.box;
    // The frame has a value here, because at least two openings exist and each comes from a usable
    // contour. Its size only sets the conflict range in assignParts().
    const double originX = frame->minX();
    const double originY = frame->minY();
    const int frameWidth = toIntSize(std::max(1.0, std::ceil(frame->width)));
    const int frameHeight = toIntSize(std::max(1.0, std::ceil(frame->height)));

    std::vector<Opening> openings(outerOf.size());
    for (size_t o = 0; o < outerOf.size(); ++o) {
        const ContourInfo& outer = contours[outerOf[o]];
        const size_t vertexCount = outer.vertices.size();
        // Thins long outlines to limit the pairwise work in sampleDistance(); short ones keep
        // every vertex.
        const size_t step = vertexCount >= defaultEdgeSamples ? vertexCount / defaultEdgeSamples : 1;
        Opening& opening = openings[o];
        for (size_t i = 0; i < vertexCount; i += step) {
            const Point& p = outer.vertices[i];
            opening.edge.emplace_back(toInt64(std::round(p.x - originX)), toInt64(std::round(p.y - originY)));
        }
        double holeArea = 0.0;
        for (size_t hole : holesOf[o]) holeArea += polygonArea(contours[hole].vertices);
        // Counts the open area without the holes. The minimum of 1 keeps degenerate outlines, such
        // as a bare line, from weighing nothing.
        opening.area = toInt64(std::max(1.0, std::round(polygonArea(outer.vertices) - holeArea)));
        // Rounds the box outwards, down at the minimum and up at the maximum, so that it still
        // covers the contour.
        opening.minX = toInt64(std::floor(outer.box.minX() - originX));
        opening.minY = toInt64(std::floor(outer.box.minY() - originY));
        opening.maxX = toInt64(std::ceil(outer.box.maxX() - originX));
        opening.maxY = toInt64(std::ceil(outer.box.maxY() - originY));
    }

    const std::vector<int> assignment = assignParts(openings, k, frameWidth, frameHeight);

    // Compact part numbers in order of first appearance.
    std::vector<int> compact(static_cast<size_t>(maxParts), -1);
    int next = 0;
    for (int p : assignment)
        if (compact[static_cast<size_t>(p)] < 0) compact[static_cast<size_t>(p)] = next++;
    for (size_t v = 0; v < n; ++v)
        if (openingOf[v] >= 0) groups[v] = compact[static_cast<size_t>(assignment[static_cast<size_t>(openingOf[v])])];
    return groups;
}

// Flood-fills the set pixels into openings, listed by their first pixel in row order. Pixels that
// touch only at a corner belong together. Each opening gets its flat pixel indices, an inclusive
// box, its pixel count as area and a thinned list of edge pixels. A mask that does not fit the
// given size yields no openings.
std::vector<SubFoilSplitter::Opening> SubFoilSplitter::findOpenings(const MaskBytes& mask, int width, int height,
                                                                    int maxEdgeSamples) {
    if (!sizeMatches(mask, width, height)) return {};
    const size_t total = mask.size();
    const int64_t w = width;
    const int64_t h = height;
    const size_t budget = static_cast<size_t>(std::max(1, maxEdgeSamples));
    std::vector<uint8_t> visited(total, 0);
    std::vector<int64_t> stack;
    std::vector<std::pair<int64_t, int64_t>> edgePixels;
    std::vector<Opening> openings;

    for (size_t seed = 0; seed < total; ++seed) {
        if (mask[seed] == 0 || visited[seed]) continue;
        Opening opening;
        // Starts with an inverted box so that the first pixel sets all four limits.
        opening.minX = w;
        opening.minY = h;
        opening.maxX = 0;
        opening.maxY = 0;
        edgePixels.clear();
        visited[seed] = 1;
        stack.push_back(static_cast<int64_t>(seed));
        while (!stack.empty()) {
            const int64_t index = stack.back();
            stack.pop_back();
            opening.pixels.push_back(index);
            const int64_t x = index % w;
            const int64_t y = index / w;
            opening.minX = std::min(opening.minX, x);
            opening.minY = std::min(opening.minY, y);
            opening.maxX = std::max(opening.maxX, x);
            opening.maxY = std::max(opening.maxY, y);
            bool isEdge = false;
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const int64_t nx = x + dx;
                    const int64_t ny = y + dy;
                    // A pixel on the image border counts as edge, since nothing lies beyond it.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        isEdge = true;
                        continue;
                    }
                    const size_t neighbour = static_cast<size_t>(ny * w + nx);
                    if (mask[neighbour] != 0) {
                        if (!visited[neighbour]) {
                            // Marked when pushed, not when popped; otherwise several neighbours
                            // could push the same pixel and it would be counted more than once.
                            visited[neighbour] = 1;
                            stack.push_back(static_cast<int64_t>(neighbour));
                        }
                    } else if (dx == 0 || dy == 0) {
                        isEdge = true;
                    }
                }
            }
            if (isEdge) edgePixels.emplace_back(x, y);
        }
        // The step is a whole number, rounded down: 250 edge pixels with a budget of 100 give step
        // 2 and 125 samples. It never drops to 0, which would make the loop endless.
        const size_t step = std::max<size_t>(1, edgePixels.size() / budget);
        for (size_t i = 0; i < edgePixels.size(); i += step) opening.edge.push_back(edgePixels[i]);
        opening.area = static_cast<int64_t>(opening.pixels.size());
        openings.push_back(std::move(opening));
    }
    return openings;
}

// Returns one part number per opening, from 0 up to the clamped count minus one; some parts may
// stay unused. Width and height only set how far conflicts reach.
std::vector<int> SubFoilSplitter::assignParts(const std::vector<Opening>& openings, int count, int width,
                                              int height) {
    if (openings.empty()) return {};
    return PartAssigner(openings, clampCount(count), width, height).run();
}

// Hands each opening as a whole to one of k masks, so every set pixel appears in exactly one of
// them with its original value. With fewer openings than parts, some masks stay all zero, and a
// count above maxParts yields only maxParts masks.
std::vector<MaskBytes> SubFoilSplitter::split(const MaskBytes& mask, int width, int height, int count) {
    // An unusable size would make zero masks of a size the caller never had; hand the mask back.
    if (count < 2 || !sizeMatches(mask, width, height)) return {mask};
    const int k = std::min(count, maxParts);
    const std::vector<Opening> openings = findOpenings(mask, width, height, defaultEdgeSamples);
    const std::vector<int> parts = assignParts(openings, k, width, height);
    std::vector<MaskBytes> masks(static_cast<size_t>(k), MaskBytes(mask.size(), 0));
    for (size_t o = 0; o < openings.size(); ++o) {
        MaskBytes& target = masks[static_cast<size_t>(parts[o])];
        for (int64_t pixel : openings[o].pixels) target[static_cast<size_t>(pixel)] = mask[static_cast<size_t>(pixel)];
    }
    return masks;
}

// Measures openings, gaps and open shares. An unusable mask counts as having no openings and no
// open pixels. A close pair has a gap strictly below closeGapPx, and hull limits are inclusive.
SubFoilSplitter::FoilStats SubFoilSplitter::stats(const MaskBytes& mask, int width, int height, const Hull& hull,
                                                  double closeGapPx) {
    FoilStats result;
    const bool usable = sizeMatches(mask, width, height);
    const std::vector<Opening> openings =
        usable ? findOpenings(mask, width, height, defaultEdgeSamples) : std::vector<Opening>{};

    double openPixels = 0.0;
    double openInHull = 0.0;
    if (usable) {
        for (size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == 0) continue;
            openPixels += 1.0;
            const int64_t x = static_cast<int64_t>(i % static_cast<size_t>(width));
            const int64_t y = static_cast<int64_t>(i / static_cast<size_t>(width));
            if (hull.minX <= x && x <= hull.maxX && hull.minY <= y && y <= hull.maxY) openInHull += 1.0;
        }
    }

    const double maxSide = static_cast<double>(std::max(width, height));
    std::vector<double> gaps;
    for (size_t i = 0; i < openings.size(); ++i) {
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < openings.size(); ++j) {
            if (i == j) continue;
            const double boxDist = boxDistance(openings[i], openings[j]);
            double distance = boxDist;
            // Samples are compared only where they can matter. A box gap above both closeGapPx and
            // the nearest gap so far can change neither the close count nor the minimum. Beyond
            // the longer image side the box gap itself serves as the distance.
            if (boxDist <= std::min(std::max(closeGapPx, nearest), maxSide))
                distance = std::max(boxDist, sampleDistance(openings[i], openings[j]));
            nearest = std::min(nearest, distance);
            // The loops visit each pair twice, because every opening needs its own nearest gap; i
            // < j counts the pair once.
            if (i < j && distance < closeGapPx) ++result.closePairs;
        }
        // A lone opening has no neighbour and adds no gap, so both gap results stay 0.
        if (std::isfinite(nearest)) gaps.push_back(nearest);
    }
    std::sort(gaps.begin(), gaps.end());

    result.openings = static_cast<int64_t>(openings.size());
    // An even count takes the upper of the two middle values: gaps 2, 4, 6, 8 give 6.
    result.medianGapPx = gaps.empty() ? 0.0 : gaps[gaps.size() / 2];
    result.minGapPx = gaps.empty() ? 0.0 : gaps.front();
    const double allPixels = static_cast<double>(width) * static_cast<double>(height);
    // The substitute denominator avoids dividing by zero for an empty size.
    result.openShare = openPixels / (allPixels < 2.0 ? 1.0 : allPixels);
    // Inclusive limits need the + 1: a hull from 10 to 19 is 10 pixels wide. A hull with its
    // limits reversed contains no pixel, which makes materialShare 1.
    const double hullArea = (static_cast<double>(hull.maxX) - static_cast<double>(hull.minX) + 1.0) *
                            (static_cast<double>(hull.maxY) - static_cast<double>(hull.minY) + 1.0);
    result.materialShare = 1.0 - openInHull / (hullArea < 2.0 ? 1.0 : hullArea);
    return result;
}

// Splits the mask by already grouped contours. Each part is painted into a label image with its
// own grey, and every set mask pixel then goes to the part whose label it hits. With fewer than
// two parts, a size mismatch or no bitmap, the result is the unsplit mask alone, so callers cannot
// assume one mask per part.
std::vector<MaskBytes> SubFoilSplitter::partMasks(const MaskBytes& mask, int width, int height,
                                                  const std::vector<PathList>& parts) {
    if (parts.size() < 2 || !sizeMatches(mask, width, height)) return {mask};
    std::optional<Bitmap> labels = Bitmap::create(width, height, PixelLayout::Gray);
    if (!labels) return {mask};
    // Smoothed edges would hold blended greys, which would be read as the labels of other parts.
    labels->setShouldAntialias(false);
    // Mirrors the drawing vertically, so that contour y matches the row index that labelAt() uses.
    labels->translate(0.0, static_cast<double>(height));
    labels->scale(1.0, -1.0);
    for (size_t p = 0; p < parts.size(); ++p) {
        // The contours of a part are filled together as one path, so that a hole can cut into its
        // outer contour. Filled one by one, the hole would be painted over with the same label.
        Path path;
        for (const Path& contour : parts[p]) {
            const Rect box = contour.boundingBox();
            // Non-finite contours cannot be rasterised; they label nothing.
            if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) ||
                !std::isfinite(box.height))
                continue;
            path = path.appending(contour);
        }
        // Part p gets the grey level p + 1, because 0 has to remain the mark for unpainted pixels.
        const double grey = static_cast<double>(p + 1) / 255.0;
        labels->setFillGray(grey);
        labels->fillPath(path);
    }

    const size_t partCount = parts.size();
    const uint8_t* label = labels->data();
    // Rows may be padded, so addressing goes by the bytes per row instead of the width.
    const size_t rowBytes = static_cast<size_t>(labels->bytesPerRow());
    const auto labelAt = [&](int64_t x, int64_t y) {
        return label[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x)];
    };
    std::vector<MaskBytes> masks(partCount, MaskBytes(mask.size(), 0));
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const size_t index = static_cast<size_t>(y * width + x);
            if (mask[index] == 0) continue;
            const size_t own = labelAt(x, y);
            // Part 0 is the fallback for a pixel without a usable label nearby, so no set pixel is
            // lost.
            size_t target = 0;
            if (own >= 1 && own <= partCount) {
                target = own - 1;
            } else if (own == 0) {
                // Pixels just outside every contour join the nearest labelled pixel in scan order.
                bool found = false;
                // Searches growing squares around the pixel, up to kNearestLabelRadius away. Inner
                // pixels are scanned again but were already found unlabelled, so the first hit
                // lies on the smallest square that has one; ties go to the top row, then to the
                // left.
                for (int64_t r = 1; r <= kNearestLabelRadius && !found; ++r) {
                    for (int64_t sy = y - r; sy <= y + r && !found; ++sy) {
                        if (sy < 0 || sy >= height) continue;
                        for (int64_t sx = x - r; sx <= x + r; ++sx) {
                            if (sx < 0 || sx >= width) continue;
                            const size_t l = labelAt(sx, sy);
                            if (l >= 1 && l <= partCount) {
                                target = l - 1;
                                found = true;
                                break;
                            }
                        }
                    }
                }
            }
            // Copies the original value instead of a plain 1, so the part masks together reproduce
            // the input exactly.
            masks[target][index] = mask[index];
        }
    }
    return masks;
}

} // namespace stencil
