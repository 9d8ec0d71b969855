#pragma once
// The plain maximum flow GridMaxFlow is checked against (in the tests and in GridMaxFlowFuzzer): small
// grids of up to 8 × 8 vertices with links to all eight neighbours and links to both terminals, solved by
// Edmonds–Karp (shortest augmenting paths, found by breadth-first search), and the price of any
// labelling's cut. The callers' capacities are small multiples of 1/2, so every sum is exact and flows
// compare with ==.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "StencilCore/engine/GridMaxFlow.h"

namespace stencil::maxflowreference {

struct Link {
    int v, d, u;  // v's slot d and u's slot GridMaxFlow::opposite(d) are the two halves
    double capacity;
};

struct Grid {
    int w = 0, h = 0;
    std::vector<Link> links;                // each link once
    std::vector<double> fromSource, toSink;  // per vertex
    int vertexCount() const { return w * h; }
};

// Slots as the grab cut fills them: 0 up-left, 1 up, 2 up-right, 3 left; 7 − d is the opposite way.
inline constexpr int slotDx[4] = {-1, 0, 1, -1};
inline constexpr int slotDy[4] = {-1, -1, -1, 0};

// A w × h grid whose link capacities come from `nextCapacity()` in the order the links are listed
// (row by row, each vertex's links to its up-left, up, up-right and left neighbours) and whose terminal
// links come from `nextTerminal()`, source then sink for each vertex.
template <class NextCapacity, class NextTerminal>
Grid makeGrid(int w, int h, NextCapacity&& nextCapacity, NextTerminal&& nextTerminal) {
    Grid g;
    g.w = w;
    g.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = 0; d < 4; ++d) {
                const int nx = x + slotDx[d], ny = y + slotDy[d];
                if (nx < 0 || nx >= w || ny < 0) continue;
                g.links.push_back({y * w + x, d, ny * w + nx, nextCapacity()});
            }
    for (int v = 0; v < w * h; ++v) {
        g.fromSource.push_back(nextTerminal());
        g.toSink.push_back(nextTerminal());
    }
    return g;
}

// Edmonds–Karp from scratch: the value of a maximum flow. Each link and terminal link is a pair of arcs
// with their residual capacities; the search walks each vertex's arcs.
inline double maxFlow(const Grid& g) {
    const int n = g.vertexCount(), source = n, sink = n + 1;
    struct Arc {
        int to;
        double residual;
    };
    std::vector<Arc> arcs;  // arc a and a ^ 1 are the two ways of one link
    std::vector<std::vector<int>> arcsOf(size_t(n) + 2);
    const auto join = [&](int a, int b, double ab, double ba) {
        arcsOf[size_t(a)].push_back(int(arcs.size()));
        arcs.push_back({b, ab});
        arcsOf[size_t(b)].push_back(int(arcs.size()));
        arcs.push_back({a, ba});
    };
    for (int v = 0; v < n; ++v) {
        join(source, v, g.fromSource[size_t(v)], 0);
        join(v, sink, g.toSink[size_t(v)], 0);
    }
    for (const Link& l : g.links) join(l.v, l.u, l.capacity, l.capacity);
    double flow = 0;
    std::vector<int> arrival(size_t(n) + 2);  // the arc the search reached a vertex by, −1 if not yet
    for (;;) {
        std::fill(arrival.begin(), arrival.end(), -1);
        std::vector<int> queue{source};
        for (size_t k = 0; k < queue.size() && arrival[size_t(sink)] < 0; ++k)
            for (int a : arcsOf[size_t(queue[k])]) {
                const int b = arcs[size_t(a)].to;
                if (b == source || arrival[size_t(b)] >= 0 || arcs[size_t(a)].residual <= 0) continue;
                arrival[size_t(b)] = a;
                queue.push_back(b);
            }
        if (arrival[size_t(sink)] < 0) return flow;
        double least = std::numeric_limits<double>::infinity();
        for (int b = sink; b != source; b = arcs[size_t(arrival[size_t(b)] ^ 1)].to)
            least = std::min(least, arcs[size_t(arrival[size_t(b)])].residual);
        for (int b = sink; b != source; b = arcs[size_t(arrival[size_t(b)] ^ 1)].to) {
            arcs[size_t(arrival[size_t(b)])].residual -= least;
            arcs[size_t(arrival[size_t(b)] ^ 1)].residual += least;
        }
        flow += least;
    }
}

// The price of the cut that puts the vertices with sourceSide(v) with the source: the links from the
// source to the others, the links to the sink from these, and the links between the two sides.
template <class SourceSide>
double cutPrice(const Grid& g, SourceSide&& sourceSide) {
    double price = 0;
    for (int v = 0; v < g.vertexCount(); ++v)
        price += sourceSide(v) ? g.toSink[size_t(v)] : g.fromSource[size_t(v)];
    for (const Link& l : g.links)
        if (sourceSide(l.v) != sourceSide(l.u)) price += l.capacity;
    return price;
}

// Fills a fresh GridMaxFlow with the grid's links and terminal links.
inline void fill(GridMaxFlow& flow, const Grid& g) {
    for (const Link& l : g.links) flow.link(l.v, l.d, l.u, l.capacity);
    for (int v = 0; v < g.vertexCount(); ++v) flow.setTerminals(v, g.fromSource[size_t(v)], g.toSink[size_t(v)]);
}

// Solves `rounds` (the same links, each with its own terminal links) with one GridMaxFlow, each round
// going on from the last one's flow, and each later round once more with a fresh GridMaxFlow. Returns what
// went wrong first ("" when nothing did): a flow other than the maximum, or labels whose cut costs more.
inline std::string differences(const std::vector<Grid>& rounds) {
    if (rounds.empty()) return "";
    const int n = rounds.front().vertexCount();
    GridMaxFlow continued(n);
    fill(continued, rounds.front());
    for (size_t r = 0; r < rounds.size(); ++r) {
        const Grid& g = rounds[r];
        const double expected = maxFlow(g);
        const auto check = [&](GridMaxFlow& flow, const char* name) -> std::string {
            const double value = flow.maxFlow();
            const double price = cutPrice(g, [&](int v) { return flow.inSourceSegment(v); });
            const std::string where = std::string(name) + " solve of round " + std::to_string(r) + " (" +
                                      std::to_string(g.w) + " x " + std::to_string(g.h) + "): ";
            if (value != expected)
                return where + "flow " + std::to_string(value) + ", the maximum is " + std::to_string(expected);
            if (price != expected)
                return where + "the cut costs " + std::to_string(price) + ", the minimum is " +
                       std::to_string(expected);
            return "";
        };
        if (r > 0) {
            GridMaxFlow fresh(n);
            fill(fresh, g);
            if (std::string fault = check(fresh, "fresh"); !fault.empty()) return fault;
            for (int v = 0; v < n; ++v) continued.setTerminals(v, g.fromSource[size_t(v)], g.toSink[size_t(v)]);
        }
        if (std::string fault = check(continued, r > 0 ? "continued" : "first"); !fault.empty()) return fault;
    }
    return "";
}

}  // namespace stencil::maxflowreference
