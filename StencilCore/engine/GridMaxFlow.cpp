#include "StencilCore/engine/GridMaxFlow.h"

#include <algorithm>
#include <climits>

namespace stencil {
namespace {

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
    given_.assign(n, 0);
    shared_.assign(n, 0);
}

void GridMaxFlow::link(int v, int d, int u, double capacity) {
    setHalfLink(v, d, u, capacity);
    setHalfLink(u, opposite(d), v, capacity);
}

void GridMaxFlow::setTerminals(int v, double fromSource, double toSink) {
    // Once the flow has run, the signed residual moves by the change alone: what went through the
    // vertex before still goes through it (as if both terminal links had grown by the same amount,
    // which moves no cut).
    const size_t i = size_t(v);
    const double given = fromSource - toSink;
    terminal_[i] = solved_ ? terminal_[i] + (given - given_[i]) : given;
    given_[i] = given;
    shared_[i] = std::min(fromSource, toSink);
}

double GridMaxFlow::cutValue() const {
    const int32_t n = int32_t(terminal_.size());
    double value = 0;
    for (int32_t v = 0; v < n; ++v) {
        const bool source = inSourceSegment(v);
        value += shared_[size_t(v)] + (source ? std::max(-given_[size_t(v)], 0.0) : std::max(given_[size_t(v)], 0.0));
        if (!source) continue;
        for (int32_t d = 0; d < directions; ++d) {
            const int32_t e = v * directions + d, u = neighbour_[size_t(e)];
            // Both halves of a link together always hold twice its capacity.
            if (u != n && !inSourceSegment(u))
                value += 0.5 * (capacity_[size_t(e)] + capacity_[size_t(u * directions + opposite(d))]);
        }
    }
    return value;
}

double GridMaxFlow::maxFlow() {
    const int32_t n = int32_t(terminal_.size());
    solved_ = true;
    if (n == 0) return 0;

    const int32_t* const nb = neighbour_.data();
    double* const cap = capacity_.data();
    double* const term = terminal_.data();
    // What the searches read together, side by side: the walks up the trees touch one line per vertex.
    node_.assign(size_t(n) + 1, Node{noParent, 0, 0, 0, 0});
    node_[size_t(n)].tree = 2;  // the stand-in at the end of missing links matches neither tree
    next_.assign(size_t(n) + 1, notQueued);
    Node* const node = node_.data();
    int32_t* const next = next_.data();

    // Slot of the parent's half of v's parent link.
    const auto downSlot = [](const Node& v) { return v.up * directions + (directions - 1 - v.dir); };

    int32_t first = queueEnd, last = queueEnd;
    const auto activate = [&](int32_t u) {
        if (next[u] != notQueued) return;
        next[u] = queueEnd;
        if (last == queueEnd) first = u;
        else next[last] = u;
        last = u;
    };

    // Paths of one link first, source to v to u to sink, in one sweep: much of the flow at no cost of
    // search, and shallower trees after it.
    for (int32_t v = 0; v < n; ++v) {
        for (int32_t d = 0; d < directions && term[v] > 0; ++d) {
            const int32_t e = v * directions + d, u = nb[e];
            if (u == n || term[u] >= 0 || cap[e] == 0) continue;
            const double least = std::min({term[v], cap[e], -term[u]});
            term[v] -= least;
            term[u] += least;
            cap[e] -= least;
            cap[u * directions + (directions - 1 - d)] += least;
        }
    }
    for (int32_t v = 0; v < n; ++v)
        if (term[v] != 0) {
            activate(v);
            node[v] = Node{terminalParent, 0, 1, 0, uint8_t(term[v] < 0)};
        }

    std::vector<int32_t> orphans;
    struct Step {
        int32_t v;        // the lower end of a tree link on the path
        double* along;    // its half the flow runs along
        double* against;  // the other half
    };
    std::vector<Step> path;
    int32_t time = 0;
    for (;;) {
        // Grow both trees from the active vertices until a link joins them: `joint`, from the source
        // tree to the sink tree.
        int32_t joint = -1;
        while (first != queueEnd) {
            const int32_t v = first;
            const Node nv = node[v];
            if (nv.up != noParent) {
                for (int32_t d = 0; d < directions; ++d) {
                    const int32_t e = v * directions + d, u = nb[e];
                    const int32_t back = u * directions + (directions - 1 - d);
                    if (cap[nv.tree ? back : e] == 0) continue;
                    Node& nu = node[u];
                    if (nu.up == noParent) {
                        nu = Node{v, nv.stamp, nv.dist + 1, uint8_t(directions - 1 - d), nv.tree};
                        activate(u);
                        continue;
                    }
                    if (nu.tree != nv.tree) {
                        joint = nv.tree ? back : e;
                        break;
                    }
                    if (nu.dist > nv.dist + 1 && nu.stamp <= nv.stamp) {
                        nu.up = v;
                        nu.dir = uint8_t(directions - 1 - d);
                        nu.stamp = nv.stamp;
                        nu.dist = nv.dist + 1;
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
        // The first pass keeps each link's vertex and halves for the second.
        path.clear();
        double least = cap[joint];
        int32_t v = joint / directions;
        for (; node[v].up >= 0; v = node[v].up) {
            const Step step{v, &cap[downSlot(node[v])], &cap[v * directions + node[v].dir]};
            least = std::min(least, *step.along);
            path.push_back(step);
        }
        const int32_t sourceRoot = v;
        least = std::min(least, term[v]);
        for (v = nb[joint]; node[v].up >= 0; v = node[v].up) {
            const Step step{v, &cap[v * directions + node[v].dir], &cap[downSlot(node[v])]};
            least = std::min(least, *step.along);
            path.push_back(step);
        }
        const int32_t sinkRoot = v;
        least = std::min(least, -term[v]);

        // Push it; links left empty make their lower ends orphans.
        cap[joint] -= least;
        cap[nb[joint] * directions + (directions - 1 - (joint & 7))] += least;
        for (const Step& step : path) {
            *step.against += least;
            if ((*step.along -= least) == 0) {
                orphans.push_back(step.v);
                node[step.v].up = orphanParent;
            }
        }
        if ((term[sourceRoot] -= least) == 0) {
            orphans.push_back(sourceRoot);
            node[sourceRoot].up = orphanParent;
        }
        if ((term[sinkRoot] += least) == 0) {
            orphans.push_back(sinkRoot);
            node[sinkRoot].up = orphanParent;
        }

        // Adopt the orphans: the neighbour in the same tree nearest its terminal becomes the parent;
        // an orphan without one leaves its tree, and its children become orphans.
        ++time;
        while (!orphans.empty()) {
            const int32_t o = orphans.back();
            orphans.pop_back();
            const uint8_t ot = node[o].tree;
            int32_t best = -1, bestDist = INT_MAX;
            for (int32_t d = 0; d < directions; ++d) {
                const int32_t e = o * directions + d, first = nb[e];
                if (cap[ot ? e : first * directions + (directions - 1 - d)] == 0) continue;
                if (node[first].tree != ot || node[first].up == noParent) continue;
                // The distance of the neighbour to its terminal, if its way there holds no orphan.
                int32_t u = first, dist = 0;
                for (;;) {
                    const Node& nu = node[u];
                    if (nu.stamp == time) {
                        dist += nu.dist;
                        break;
                    }
                    ++dist;
                    if (nu.up < 0) {
                        if (nu.up == orphanParent) dist = INT_MAX - 1;
                        else {
                            node[u].stamp = time;
                            node[u].dist = 1;
                        }
                        break;
                    }
                    u = nu.up;
                }
                if (++dist < INT_MAX) {
                    if (dist < bestDist) {
                        bestDist = dist;
                        best = d;
                    }
                    // Remember the distances along the way for the next orphans.
                    for (u = first; node[u].stamp != time; u = node[u].up) {
                        node[u].stamp = time;
                        node[u].dist = --dist;
                    }
                }
            }
            Node& no = node[o];
            if (best >= 0) {
                no.up = nb[o * directions + best];
                no.dir = uint8_t(best);
                no.stamp = time;
                no.dist = bestDist;
                continue;
            }
            no.up = noParent;
            no.stamp = 0;
            for (int32_t d = 0; d < directions; ++d) {
                const int32_t e = o * directions + d, u = nb[e];
                Node& nu = node[u];
                if (nu.tree != ot || nu.up == noParent) continue;
                if (cap[ot ? e : u * directions + (directions - 1 - d)] != 0) activate(u);
                if (nu.up == o) {
                    orphans.push_back(u);
                    nu.up = orphanParent;
                }
            }
        }
    }
    return cutValue();
}

}  // namespace stencil
