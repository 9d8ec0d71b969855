// The grid max-flow against cuts worked out by hand, against OpenCV's GCGraph on random grids and against
// a textbook maximum flow on thousands of small ones, from scratch and going on from an earlier flow after
// the terminal links changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc/detail/gcgraph.hpp>

#include "StencilCore/engine/GridMaxFlow.h"
#include "engine/MaxFlowReference.h"

using namespace stencil;

namespace {

struct FlowLink {
    int v, d, u;
    double capacity;
};

struct FlowHandCase {
    std::string name;
    std::vector<double> fromSource, toSink;  // per vertex
    std::vector<FlowLink> links;
    double flow;
    std::vector<bool> sourceSide;
};

// A random w × h grid with all eight neighbours, links 0 to 50 (some empty) and terminal links 0 to 60.
struct FlowRandomGrid {
    int w = 0, h = 0;
    std::vector<FlowLink> links;
    std::vector<double> fromSource, toSink;
};

uint32_t flowTestNext(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

double flowTestUniform(uint32_t& state, double top) { return top * double(flowTestNext(state)) / double(1u << 24); }

FlowRandomGrid flowRandomGrid(int w, int h, uint32_t seed) {
    FlowRandomGrid g;
    g.w = w;
    g.h = h;
    uint32_t state = seed;
    // Directions as the grab cut fills them: up-left, up, up-right, left (and their opposites).
    const int dx[4] = {-1, 0, 1, -1}, dy[4] = {-1, -1, -1, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = 0; d < 4; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                if (nx < 0 || nx >= w || ny < 0) continue;
                const double capacity = flowTestNext(state) % 8 == 0 ? 0 : flowTestUniform(state, 50);
                g.links.push_back({y * w + x, d, ny * w + nx, capacity});
            }
    for (int v = 0; v < w * h; ++v) {
        g.fromSource.push_back(flowTestUniform(state, 60));
        g.toSink.push_back(flowTestUniform(state, 60));
    }
    return g;
}

struct FlowReference {
    double flow;
    std::vector<bool> sourceSide;
};

FlowReference flowByGCGraph(const FlowRandomGrid& g) {
    const int n = g.w * g.h;
    cv::detail::GCGraph<double> graph(unsigned(n), unsigned(8 * n));
    for (int v = 0; v < n; ++v) graph.addVtx();
    for (int v = 0; v < n; ++v) graph.addTermWeights(v, g.fromSource[size_t(v)], g.toSink[size_t(v)]);
    for (const FlowLink& l : g.links) graph.addEdges(l.v, l.u, l.capacity, l.capacity);
    FlowReference r;
    r.flow = graph.maxFlow();
    for (int v = 0; v < n; ++v) r.sourceSide.push_back(graph.inSourceSegment(v));
    return r;
}

void fillLinks(GridMaxFlow& flow, const std::vector<FlowLink>& links) {
    for (const FlowLink& l : links) flow.link(l.v, l.d, l.u, l.capacity);
}

void expectSameCut(const FlowReference& expected, double flow, const GridMaxFlow& graph, const std::string& what) {
    EXPECT_NEAR(flow, expected.flow, 1e-9 * expected.flow) << what;
    int differing = 0;
    for (int v = 0; v < graph.vertexCount(); ++v) differing += graph.inSourceSegment(v) != expected.sourceSide[size_t(v)];
    EXPECT_EQ(differing, 0) << what;
}

namespace ref = stencil::maxflowreference;

// A small grid (1 to 8 vertices each way) and two to four rounds of its terminal links. Capacities are few
// multiples of 1/2, many of them zero, so equal paths, equal cuts and empty links are common; a later round
// keeps some vertices' terminal links, swaps, evens out or empties others, and draws the rest anew.
std::vector<ref::Grid> smallRandomRounds(uint32_t seed) {
    uint32_t state = seed;
    const auto halves = [&](uint32_t top) {
        return flowTestNext(state) % 3 == 0 ? 0.0 : 0.5 * double(flowTestNext(state) % top);
    };
    const int w = 1 + int(flowTestNext(state) % 8), h = 1 + int(flowTestNext(state) % 8);
    std::vector<ref::Grid> rounds{ref::makeGrid(w, h, [&] { return halves(9); }, [&] { return halves(13); })};
    const int more = 1 + int(flowTestNext(state) % 3);
    for (int r = 0; r < more; ++r) {
        ref::Grid next = rounds.back();
        for (size_t v = 0; v < next.fromSource.size(); ++v) {
            double& s = next.fromSource[v];
            double& t = next.toSink[v];
            switch (flowTestNext(state) % 6) {
                case 0: break;
                case 1: std::swap(s, t); break;
                case 2: s = t = halves(13); break;
                case 3: s = t = 0; break;
                case 4: s += halves(5); break;
                default:
                    s = halves(13);
                    t = halves(13);
            }
        }
        rounds.push_back(next);
    }
    return rounds;
}

}  // namespace

TEST(GridMaxFlow, CutsSmallGraphsAsWorkedOutByHand) {
    const FlowHandCase cases[] = {
        // Cutting the link (1 + 1 + 2) beats both sides whole (5 or 6).
        {"two vertices pulled apart", {5, 1}, {1, 4}, {{0, 4, 1, 2}}, 4, {true, false}},
        // The weakest of a chain of links goes; the middle vertex has no terminal link of its own.
        {"chain with a weak end", {10, 0, 0}, {0, 0, 10}, {{0, 4, 1, 3}, {1, 4, 2, 1}}, 1, {true, true, false}},
        {"chain with a weak start", {10, 0, 0}, {0, 0, 10}, {{0, 4, 1, 1}, {1, 4, 2, 3}}, 1, {true, false, false}},
        // A strong link keeps two vertices together against their own leanings.
        {"strong link", {3, 1}, {1, 2}, {{0, 6, 1, 40}}, 3, {true, true}},
        // Nothing joins the terminals: no flow beyond what a vertex's own two links share.
        {"no path", {3, 0}, {0, 3}, {}, 0, {true, false}},
        {"no path, shared terminal parts", {4, 2}, {6, 1}, {}, 5, {false, true}},
        // Diagonal slots: a vertex linked in all eight directions to a ring of sink-side vertices.
        {"star of eight",
         {100, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 1, 1, 1, 1, 1, 1, 1},
         {{0, 0, 1, 5}, {0, 1, 2, 5}, {0, 2, 3, 5}, {0, 3, 4, 5}, {0, 4, 5, 5}, {0, 5, 6, 5}, {0, 6, 7, 5}, {0, 7, 8, 5}},
         8,
         {true, true, true, true, true, true, true, true, true}},
    };
    for (const FlowHandCase& c : cases) {
        GridMaxFlow graph(int(c.fromSource.size()));
        for (size_t v = 0; v < c.fromSource.size(); ++v) graph.setTerminals(int(v), c.fromSource[v], c.toSink[v]);
        fillLinks(graph, c.links);
        EXPECT_DOUBLE_EQ(graph.maxFlow(), c.flow) << c.name;
        for (size_t v = 0; v < c.sourceSide.size(); ++v)
            EXPECT_EQ(graph.inSourceSegment(int(v)), c.sourceSide[v]) << c.name << ", vertex " << v;
    }
}

TEST(GridMaxFlow, GivesGCGraphsFlowAndCutOnRandomGrids) {
    const struct {
        int w, h;
        uint32_t seed;
    } grids[] = {{2, 1, 2}, {1, 7, 3}, {5, 4, 4}, {31, 17, 5}, {64, 48, 6}, {120, 80, 7}};
    for (const auto& grid : grids) {
        const FlowRandomGrid g = flowRandomGrid(grid.w, grid.h, grid.seed);
        GridMaxFlow graph(g.w * g.h);
        for (int v = 0; v < g.w * g.h; ++v) graph.setTerminals(v, g.fromSource[size_t(v)], g.toSink[size_t(v)]);
        fillLinks(graph, g.links);
        const double flow = graph.maxFlow();
        expectSameCut(flowByGCGraph(g), flow, graph, std::to_string(grid.w) + "x" + std::to_string(grid.h));
    }
}

TEST(GridMaxFlow, GoesOnFromTheLastFlowAfterTheTerminalLinksChange) {
    for (uint32_t seed = 11; seed < 15; ++seed) {
        const FlowRandomGrid first = flowRandomGrid(70, 50, seed);
        GridMaxFlow graph(first.w * first.h);
        for (int v = 0; v < first.w * first.h; ++v)
            graph.setTerminals(v, first.fromSource[size_t(v)], first.toSink[size_t(v)]);
        fillLinks(graph, first.links);
        graph.maxFlow();
        // New terminal links for the same links: small changes for most vertices, the sides swapped
        // for some, so flow that went through them now runs against their new leaning.
        FlowRandomGrid second = first;
        uint32_t state = seed * 7919u;
        for (size_t v = 0; v < second.fromSource.size(); ++v) {
            if (flowTestNext(state) % 5 == 0) std::swap(second.fromSource[v], second.toSink[v]);
            second.fromSource[v] += flowTestUniform(state, 4);
            second.toSink[v] += flowTestUniform(state, 4);
            graph.setTerminals(int(v), second.fromSource[v], second.toSink[v]);
        }
        const double flow = graph.maxFlow();
        expectSameCut(flowByGCGraph(second), flow, graph, "seed " + std::to_string(seed));
    }
}

// Two faults the differential fuzzer (fuzz/GridMaxFlowFuzzer.cpp) found, on a chain v0 – v1 – v2 (slot 3:
// the link to the left neighbour). Both times the last path saturates both its terminal links, all three
// vertices leave their trees, and the cut took each vertex's former tree: v1 with the source, v2 with the
// sink, across a link that still had room, so the cut cost more than the flow.
TEST(GridMaxFlow, PricesTheCutAtTheFlowWhenVerticesEndInNoTree) {
    const auto chain = [](double left, double right, std::vector<double> fromSource, std::vector<double> toSink) {
        ref::Grid g;
        g.w = 3;
        g.h = 1;
        g.links = {{1, 3, 0, left}, {2, 3, 1, right}};
        g.fromSource = std::move(fromSource);
        g.toSink = std::move(toSink);
        return g;
    };
    const auto price = [](const ref::Grid& g, const GridMaxFlow& flow) {
        return ref::cutPrice(g, [&](int v) { return flow.inSourceSegment(v); });
    };
    {
        // From scratch: one path, source – v0 – v1 – v2 – sink, carries 1.
        const ref::Grid g = chain(2, 2, {1, 0, 0}, {0, 0, 1});
        GridMaxFlow flow(g.vertexCount());
        ref::fill(flow, g);
        ASSERT_EQ(ref::maxFlow(g), 1);
        EXPECT_EQ(flow.maxFlow(), 1);
        EXPECT_EQ(price(g, flow), 1);
    }
    {
        // Going on: after the first flow (2) the terminal links shrink, v0's both to zero, so the flow v1
        // sent into v0 has to go back and on to v2.
        const ref::Grid first = chain(1, 2, {0, 2, 1}, {2, 0, 1});
        const ref::Grid second = chain(1, 2, {0, 1, 0}, {0, 0, 1});
        GridMaxFlow continued(first.vertexCount());
        ref::fill(continued, first);
        ASSERT_EQ(ref::maxFlow(first), 2);
        EXPECT_EQ(continued.maxFlow(), 2);
        for (int v = 0; v < second.vertexCount(); ++v)
            continued.setTerminals(v, second.fromSource[size_t(v)], second.toSink[size_t(v)]);
        GridMaxFlow fresh(second.vertexCount());
        ref::fill(fresh, second);
        ASSERT_EQ(ref::maxFlow(second), 1);
        EXPECT_EQ(fresh.maxFlow(), 1);
        EXPECT_EQ(continued.maxFlow(), 1);
        EXPECT_EQ(price(second, continued), 1);
        EXPECT_EQ(price(second, continued), price(second, fresh));
    }
}

// The seeds are fixed; the fuzzer draws such grids without end.
TEST(GridMaxFlow, GivesTheMaximumFlowAndAMinimumCutOnSmallRandomGrids) {
    int failed = 0;
    std::string first;
    for (uint32_t seed = 1; seed <= 4000; ++seed) {
        const std::string fault = ref::differences(smallRandomRounds(seed));
        if (fault.empty()) continue;
        if (failed++ == 0) first = "seed " + std::to_string(seed) + ", " + fault;
    }
    EXPECT_EQ(failed, 0) << "grids of 4000 that failed; the first: " << first;
}
