// The part assignment keeps running sums and prunes distance searches for speed. These tests hold
// it against a plain transcription of the rule that recomputes everything, on random openings
// (including exact ties from equal areas on a regular grid).
#include "StencilCore/geometry/SubFoilSplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace stencil {
namespace {

using SubFoilSplitter::Opening;

// Returns one part index per opening, in input order. Close pairs first get a weight, a
// largest-first greedy pass then places every opening, and up to 12 passes of moves and swaps
// refine the result. k must be at least 1, or the greedy pass finds no part and indexes load with
// -1.
std::vector<int> referenceAssignment(const std::vector<Opening>& ops, int k, int width, int height) {
    const size_t n = ops.size();
    if (n == 0) return {};
    const double range = std::sqrt(double(width) * width + double(height) * height) / 3.0;
    double total = 0;
    for (const auto& o : ops) total += double(o.area);
    std::vector<std::vector<std::pair<size_t, double>>> nb(n);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting by left edge is what makes the break below valid: once one b starts beyond range of
    // a, so do all later ones.
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return ops[l].minX < ops[r].minX; });
    double maxW = 0;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const Opening& a = ops[order[i]];
        for (size_t j = i + 1; j < n; ++j) {
            const Opening& b = ops[order[j]];
            if (double(b.minX) - double(a.maxX) > range) break;
            // Overlap on an axis makes both differences negative, so the gap is 0. Boxes spanning
            // y 0 to 4 and 9 to 13 in the same column give gx 0, gy 5 and box 5.
            const double gx = std::max({0.0, double(a.minX - b.maxX), double(b.minX - a.maxX)});
            const double gy = std::max({0.0, double(a.minY - b.maxY), double(b.minY - a.maxY)});
            const double box = std::sqrt(gx * gx + gy * gy);
            double dist = box;
            if (box <= range) {
                double best = std::numeric_limits<double>::infinity();
                for (const auto& p : a.edge)
                    for (const auto& q : b.edge)
                        best = std::min(best, std::sqrt(double(p.first - q.first) * double(p.first - q.first) +
                                                        double(p.second - q.second) * double(p.second - q.second)));
                // With an empty edge list best stays infinite, so the pair never becomes
                // neighbours.
                dist = std::max(box, best);
            }
            if (dist <= range) {
                // Bigger and closer pairs weigh more: areas 16 and 16 at distance 5 give (4 + 1) /
                // 7, about 0.71.
                const double w = (std::pow(double(a.area) * double(b.area), 0.25) + 1) / (dist + 2);
                nb[order[i]].push_back({order[j], w});
                nb[order[j]].push_back({order[i], w});
                maxW = any ? std::max(maxW, w) : w;
                any = true;
            }
        }
    }
    const double P = any ? 4 * maxW : 4;
    std::vector<int> part(n, -1);
    std::vector<double> load(size_t(k), 0);
    // Unplaced openings hold part -1 and match no p, so during the greedy pass only neighbours
    // already placed count.
    auto weightIn = [&](size_t o, int p) {
        double s = 0;
        for (const auto& [i, w] : nb[o])
            if (part[i] == p) s += w;
        return s;
    };
    // Neighbours sharing the part raise the cost, and so does load above an even 1/k share. With k
    // = 2, total 100, load 40 and area 20, the excess is 0.1 and adds 0.2 * P. The opening's own
    // area must not be in load yet.
    auto cost = [&](size_t o, int p) {
        return weightIn(o, p) + std::max(0.0, (load[p] + double(ops[o].area)) / std::max(total, 1.0) - 1.0 / k) * P * k;
    };
    std::iota(order.begin(), order.end(), size_t{0});
    // Equal areas keep their index order, which fixes the result on ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return ops[l].area > ops[r].area; });
    for (size_t o : order) {
        int best = -1;
        double bestCost = std::numeric_limits<double>::infinity();
        // A later part must win by more than 1e-9, so ties go to the lowest index.
        for (int p = 0; p < k; ++p)
            if (const double c = cost(o, p); c < bestCost - 1e-9) best = p, bestCost = c;
        part[o] = best;
        load[best] += double(ops[o].area);
    }
    for (int pass = 0; pass < 12; ++pass) {
        bool changed = false;
        for (size_t o = 0; o < n; ++o) {
            const int cur = part[o];
            // Taken out first because cost adds the area itself; otherwise the current part would
            // count it twice.
            load[cur] -= double(ops[o].area);
            int best = cur;
            double bestCost = cost(o, cur);
            for (int p = 0; p < k; ++p)
                if (p != cur)
                    if (const double c = cost(o, p); c < bestCost - 1e-9) best = p, bestCost = c;
            part[o] = best;
            load[best] += double(ops[o].area);
            changed = changed || best != cur;
        }
        if (n <= 600) {
            for (size_t a = 0; a < n; ++a) {
                const int pa = part[a];
                // Stays valid for the whole b loop, since each rejected trial is undone and an
                // accepted one leaves the loop.
                const double wa = weightIn(a, pa);
                if (!(wa > 0)) continue;
                for (size_t b = 0; b < n; ++b) {
                    const int pb = part[b];
                    if (pb == pa) continue;
                    // Must be read before the trial swap, because weightIn looks at part.
                    const double wb = weightIn(b, pb);
                    part[a] = pb;
                    part[b] = pa;
                    // Any area difference is charged, even if the swap would even out the loads:
                    // areas 8 and 16 of total 88 cost P / 11.
                    const double bal = std::fabs(double(ops[a].area) - double(ops[b].area)) / std::max(total, 1.0) * P;
                    if (wa + wb - 1e-9 > bal + weightIn(a, pb) + weightIn(b, pa)) {
                        load[pa] += double(ops[b].area - ops[a].area);
                        load[pb] += double(ops[a].area - ops[b].area);
                        changed = true;
                        break;
                    }
                    // Undo the rejected trial before the next b is tried.
                    part[a] = pa;
                    part[b] = pb;
                }
            }
        }
        if (!changed) break;
    }
    return part;
}

// Grid mode ignores width and height and lays 6 x 6 boxes ten to a row at pitch 9, so opening 23
// sits at (27, 18) and gaps and areas repeat exactly.
std::vector<Opening> randomOpenings(std::mt19937& rng, int count, int width, int height, bool grid) {
    std::vector<Opening> ops;
    for (int i = 0; i < count; ++i) {
        Opening o;
        const int side = grid ? 6 : 1 + int(rng() % 20);
        const int x = grid ? (i % 10) * 9 : int(rng() % unsigned(width));
        const int y = grid ? (i / 10) * 9 : int(rng() % unsigned(height));
        o.minX = x;
        o.minY = y;
        o.maxX = x + side;
        o.maxY = y + side;
        for (int s = 0; s <= side; s += 2) {
            o.edge.push_back({x + s, y});
            o.edge.push_back({x + s, y + side});
            o.edge.push_back({x, y + s});
            o.edge.push_back({x + side, y + s});
        }
        // The assignment must not depend on the order of edge points.
        std::shuffle(o.edge.begin(), o.edge.end(), rng);
        o.area = grid ? 36 : 1 + int(rng() % 400);
        ops.push_back(std::move(o));
    }
    return ops;
}

TEST(SubFoilAssignmentTest, MatchesThePlainRuleOnRandomOpenings) {
    std::mt19937 rng(2024);
    for (int instance = 0; instance < 60; ++instance) {
        const int count = 2 + int(rng() % (instance < 50 ? 50 : 150));
        const int width = 50 + int(rng() % 400);
        const int height = 50 + int(rng() % 400);
        const auto ops = randomOpenings(rng, count, width, height, instance % 3 == 0);
        // k runs from 2 to 8 and can exceed count, which leaves some parts empty.
        const int k = 2 + int(rng() % 7);
        // Part numbers are compared exactly, so the same grouping under other labels fails.
        ASSERT_EQ(SubFoilSplitter::assignParts(ops, k, width, height), referenceAssignment(ops, k, width, height))
            << "instance " << instance;
    }
}

TEST(SubFoilAssignmentTest, NearTieSwapsBetweenNeighboursMatch) {
    // A column of 4 x 4 openings 9 pixels apart: some swaps of neighbours are exactly neutral, and
    // only the strict comparison with the 1e-9 margin rejects them.
    const int64_t areas[] = {8, 8, 16, 16, 16, 8, 16};
    std::vector<Opening> ops;
    for (int i = 0; i < 7; ++i) {
        Opening o;
        const int64_t y = 9 * i;
        o.minX = 0;
        o.minY = y;
        o.maxX = 4;
        o.maxY = y + 4;
        o.edge = {{0, y}, {4, y}, {4, y + 4}, {0, y + 4}};
        o.area = areas[i];
        ops.push_back(o);
    }
    // The 47 x 23 size gives a range of about 17.4, so each opening is linked to those one and two
    // places away (gaps 5 and 14) but not three (gap 23).
    EXPECT_EQ(SubFoilSplitter::assignParts(ops, 3, 47, 23), referenceAssignment(ops, 3, 47, 23));
}

TEST(SubFoilAssignmentTest, SwapsStopAbove600Openings) {
    std::mt19937 rng(7);
    // 610 is just past the limit of 600, so only single moves refine the greedy result here.
    const auto ops = randomOpenings(rng, 610, 600, 600, false);
    EXPECT_EQ(SubFoilSplitter::assignParts(ops, 3, 600, 600), referenceAssignment(ops, 3, 600, 600));
}

} // namespace
} // namespace stencil
