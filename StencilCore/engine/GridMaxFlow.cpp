#include "StencilCore/engine/GridMaxFlow.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace stencil {
namespace {

// Marks in parent_ besides a half link (≥ 0).
constexpr int32_t terminalParent = -1;  // a root: linked to its terminal
constexpr int32_t orphanParent = -2;    // lost its parent link, looking for a new one
constexpr int32_t noParent = -3;        // in no tree

// Marks in next_ besides a vertex.
constexpr int32_t notQueued = -1;
constexpr int32_t queueEnd = -2;

}  // namespace

GridMaxFlow::GridMaxFlow(int vertexCount) {
    // One more vertex, in no tree and with empty links, stands at the far end of every missing link,
    // so the searches need no test for one.
    const size_t n = size_t(std::max(0, vertexCount));
    neighbour_.assign((n + 1) * directions, int32_t(n));
    capacity_.assign((n + 1) * directions, 0);
    terminal_.assign(n, 0);
    shared_.assign(n, 0);
}

void GridMaxFlow::link(int v, int d, int u, double capacity) {
    setHalfLink(v, d, u, capacity);
    setHalfLink(u, opposite(d), v, capacity);
}

void GridMaxFlow::setTerminals(int v, double fromSource, double toSink) {
    shared_[size_t(v)] = std::min(fromSource, toSink);
    terminal_[size_t(v)] = fromSource - toSink;
}

double GridMaxFlow::maxFlow() {
    const int32_t n = int32_t(terminal_.size());
    double flow = 0;
    for (double s : shared_) flow += s;
    if (n == 0) return flow;

    int32_t* const nb = neighbour_.data();
    double* const cap = capacity_.data();
    double* const term = terminal_.data();
    parent_.assign(size_t(n) + 1, noParent);
    next_.assign(size_t(n) + 1, notQueued);
    stamp_.assign(size_t(n) + 1, 0);
    dist_.assign(size_t(n) + 1, 0);
    tree_.assign(size_t(n) + 1, 0);
    tree_[size_t(n)] = 2;  // the stand-in at the end of missing links matches neither tree
    int32_t* const parent = parent_.data();
    int32_t* const next = next_.data();
    int32_t* const stamp = stamp_.data();
    int32_t* const dist = dist_.data();
    uint8_t* const tree = tree_.data();

    // The other half of half link e (which belongs to vertex e / 8).
    const auto reverse = [nb](int32_t e) { return nb[e] * directions + (directions - 1 - (e & 7)); };

    int32_t first = queueEnd, last = queueEnd;
    const auto activate = [&](int32_t u) {
        if (next[u] != notQueued) return;
        next[u] = queueEnd;
        if (last == queueEnd) first = u;
        else next[last] = u;
        last = u;
    };

    // Paths of one link first, source to v to u to sink, in one sweep: most of the flow, at no cost of
    // search.
    for (int32_t v = 0; v < n; ++v) {
        for (int32_t e = v * directions, end = e + directions; e < end && term[v] > 0; ++e) {
            const int32_t u = nb[e];
            if (u == n || term[u] >= 0 || cap[e] == 0) continue;
            const double least = std::min({term[v], cap[e], -term[u]});
            term[v] -= least;
            term[u] += least;
            cap[e] -= least;
            cap[reverse(e)] += least;
            flow += least;
        }
    }

    for (int32_t v = 0; v < n; ++v)
        if (term[v] != 0) {
            activate(v);
            dist[v] = 1;
            parent[v] = terminalParent;
            tree[v] = term[v] < 0;
        }

    std::vector<int32_t> orphans;
    int32_t time = 0;
    for (;;) {
        // Grow both trees from the active vertices until a link joins them: `joint`, from the source
        // tree to the sink tree.
        int32_t joint = -1;
        while (first != queueEnd) {
            const int32_t v = first;
            if (parent[v] != noParent) {
                const uint8_t vt = tree[v];
                for (int32_t e = v * directions, end = e + directions; e < end; ++e) {
                    const int32_t u = nb[e];
                    const int32_t back = u * directions + (directions - 1 - (e & 7));
                    if (cap[vt ? back : e] == 0) continue;
                    if (parent[u] == noParent) {
                        tree[u] = vt;
                        parent[u] = back;
                        stamp[u] = stamp[v];
                        dist[u] = dist[v] + 1;
                        activate(u);
                        continue;
                    }
                    if (tree[u] != vt) {
                        joint = vt ? back : e;
                        break;
                    }
                    if (dist[u] > dist[v] + 1 && stamp[u] <= stamp[v]) {
                        parent[u] = back;
                        stamp[u] = stamp[v];
                        dist[u] = dist[v] + 1;
                    }
                }
                if (joint >= 0) break;
            }
            first = next[v];
            next[v] = notQueued;
            if (first == queueEnd) last = queueEnd;
        }
        if (joint < 0) break;

        // The bottleneck of the path: the joint, the links up both trees and the two terminal links.
        double least = cap[joint];
        const int32_t sourceEnd = joint / directions, sinkEnd = nb[joint];
        int32_t v = sourceEnd;
        for (int32_t e; (e = parent[v]) >= 0; v = nb[e]) least = std::min(least, cap[reverse(e)]);
        least = std::min(least, std::fabs(term[v]));
        v = sinkEnd;
        for (int32_t e; (e = parent[v]) >= 0; v = nb[e]) least = std::min(least, cap[e]);
        least = std::min(least, std::fabs(term[v]));

        // Push it; links left empty make their lower ends orphans.
        cap[joint] -= least;
        cap[reverse(joint)] += least;
        flow += least;
        v = sourceEnd;
        for (int32_t e; (e = parent[v]) >= 0; v = nb[e]) {
            cap[e] += least;
            if ((cap[reverse(e)] -= least) == 0) {
                orphans.push_back(v);
                parent[v] = orphanParent;
            }
        }
        if ((term[v] -= least) == 0) {
            orphans.push_back(v);
            parent[v] = orphanParent;
        }
        v = sinkEnd;
        for (int32_t e; (e = parent[v]) >= 0; v = nb[e]) {
            cap[reverse(e)] += least;
            if ((cap[e] -= least) == 0) {
                orphans.push_back(v);
                parent[v] = orphanParent;
            }
        }
        if ((term[v] += least) == 0) {
            orphans.push_back(v);
            parent[v] = orphanParent;
        }

        // Adopt the orphans: the neighbour in the same tree nearest its terminal becomes the parent;
        // an orphan without one leaves its tree, and its children become orphans.
        ++time;
        while (!orphans.empty()) {
            const int32_t o = orphans.back();
            orphans.pop_back();
            const uint8_t ot = tree[o];
            int32_t best = -1, bestDist = INT_MAX;
            for (int32_t e = o * directions, end = e + directions; e < end; ++e) {
                if (cap[ot ? e : reverse(e)] == 0) continue;
                int32_t u = nb[e];
                if (tree[u] != ot || parent[u] == noParent) continue;
                // The distance of u to its terminal, if its way there holds no orphan.
                int32_t d = 0;
                for (;;) {
                    if (stamp[u] == time) {
                        d += dist[u];
                        break;
                    }
                    const int32_t up = parent[u];
                    ++d;
                    if (up < 0) {
                        if (up == orphanParent) d = INT_MAX - 1;
                        else {
                            stamp[u] = time;
                            dist[u] = 1;
                        }
                        break;
                    }
                    u = nb[up];
                }
                if (++d < INT_MAX) {
                    if (d < bestDist) {
                        bestDist = d;
                        best = e;
                    }
                    // Remember the distances along the way for the next orphans.
                    for (u = nb[e]; stamp[u] != time; u = nb[parent[u]]) {
                        stamp[u] = time;
                        dist[u] = --d;
                    }
                }
            }
            if (best >= 0) {
                parent[o] = best;
                stamp[o] = time;
                dist[o] = bestDist;
                continue;
            }
            parent[o] = noParent;
            stamp[o] = 0;
            for (int32_t e = o * directions, end = e + directions; e < end; ++e) {
                const int32_t u = nb[e];
                const int32_t up = parent[u];
                if (tree[u] != ot || up == noParent) continue;
                if (cap[ot ? e : reverse(e)] != 0) activate(u);
                if (up >= 0 && nb[up] == o) {
                    orphans.push_back(u);
                    parent[u] = orphanParent;
                }
            }
        }
    }
    return flow;
}

}  // namespace stencil
