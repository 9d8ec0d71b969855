#pragma once
// Maximum flow and minimum cut (Boykov and Kolmogorov's search trees, as OpenCV's GCGraph runs them) of
// a graph in which every vertex links to at most eight others and every link has the same capacity both
// ways: the neighbourhood graph of the pixels of a picture. Each vertex keeps its eight half links in
// flat arrays, a slot per direction, so the searches walk no edge lists, and its tree state in one
// record, so a walk up a tree touches one line per vertex. Its two terminal links are kept as one signed
// residual (positive: from the source, negative: to the sink). A sweep over the paths of one link
// (source, vertex, neighbour, sink) comes before the searches. The cut is the minimum one with the most
// vertices on the source side: every vertex from which no path of residual links leads to the sink, so a
// vertex that ends in neither search tree goes with the source, whichever tree it was in before.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stencil {

class GridMaxFlow {
public:
    static constexpr int directions = 8;
    // Direction d of a vertex and direction opposite(d) of its neighbour there are the two halves of
    // one link.
    static constexpr int opposite(int d) { return directions - 1 - d; }

    // Slots are numbered in int32, and the stand-in vertex at the end of missing links takes eight more:
    // fewer than `vertexLimit` vertices.
    static constexpr int vertexLimit = 1 << 28;
    explicit GridMaxFlow(int vertexCount);

    int vertexCount() const { return int(terminal_.size()); }

    // Links v (slot d) and u (slot opposite(d)) with `capacity` each way.
    void link(int v, int d, int u, double capacity);
    // Only v's half of a link: the caller sets u's half (slot opposite(d), same capacity) too. Calls for
    // different vertices may run at the same time.
    void setHalfLink(int v, int d, int u, double capacity) {
        const size_t e = size_t(v) * directions + size_t(d);
        neighbour_[e] = u;
        capacity_[e] = capacity;
    }
    // Sets v's links from the source and to the sink (both ≥ 0). Calls for different vertices may run
    // at the same time. After maxFlow it replaces them, and the next maxFlow goes on from the flow
    // found so far: quick when the terminal links changed little.
    void setTerminals(int v, double fromSource, double toSink);

    // Runs the search to its end; returns the value of the maximum flow (that of the cut found).
    double maxFlow();

    // After maxFlow: whether v stays with the source. A vertex in no tree has no residual path to the
    // sink (the sink tree would have grown into it), so it goes with the source: the tree it left says
    // nothing, and taking it priced cuts above the flow.
    bool inSourceSegment(int v) const {
        const Node& node = node_[size_t(v)];
        return node.tree == 0 || node.up == noParent;
    }

private:
    double cutValue() const;

    // Marks in Node::up besides a parent (≥ 0).
    static constexpr int32_t terminalParent = -1;  // a root: linked to its terminal
    static constexpr int32_t orphanParent = -2;    // lost its parent link, looking for a new one
    static constexpr int32_t noParent = -3;        // in no tree

    std::vector<int32_t> neighbour_;  // per vertex and direction; vertexCount() where no link
    std::vector<double> capacity_;    // residual capacity of each half link, 0 where no link
    std::vector<double> terminal_;    // > 0: residual from the source, < 0: residual to the sink
    std::vector<double> given_;       // per vertex: link from the source less link to the sink
    std::vector<double> shared_;      // per vertex: the part both terminal links share
    // A vertex's place in the search trees.
    struct Node {
        int32_t up;     // the parent, or one of the marks above
        int32_t stamp;  // when dist was last known right
        int32_t dist;   // links to the terminal
        uint8_t dir;    // the slot of the link to the parent
        uint8_t tree;   // 0: source tree, 1: sink tree; stays when the vertex leaves its tree
    };
    std::vector<Node> node_;
    std::vector<int32_t> next_;  // the queue of active vertices
    bool solved_ = false;        // maxFlow has run: the residuals hold a flow
};

}  // namespace stencil
