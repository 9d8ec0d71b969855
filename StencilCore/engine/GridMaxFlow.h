#pragma once
// Maximum flow and minimum cut (Boykov and Kolmogorov's search trees) of a graph in which every vertex
// links to at most eight others and every link has the same capacity both ways: the neighbourhood graph
// of the pixels of a picture. Each vertex keeps its eight half links in flat arrays, a slot per
// direction, so the search walks no edge lists; its two terminal links are kept as one signed residual
// (positive: from the source, negative: to the sink), the part both links share going into the flow at
// once. The searches, the augmentations and the adoption of orphans follow OpenCV's GCGraph step for
// step, so a vertex that both sides of the cut could take (a tie) ends where GCGraph would put it as
// well, as long as the slots are filled in the order GCGraph's edges would be walked.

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
    // at the same time.
    void setTerminals(int v, double fromSource, double toSink);

    // Runs the search to its end; returns the value of the maximum flow.
    double maxFlow();

    // After maxFlow: whether v stays with the source.
    bool inSourceSegment(int v) const { return tree_[size_t(v)] == 0; }

private:
    std::vector<int32_t> neighbour_;  // per vertex and direction; vertexCount() where no link
    std::vector<double> capacity_;    // residual capacity of each half link, 0 where no link
    std::vector<double> terminal_;    // > 0: residual from the source, < 0: residual to the sink
    std::vector<double> shared_;      // per vertex: the part both terminal links share
    std::vector<int32_t> parent_;     // half link to the parent, or one of the marks in the .cpp
    std::vector<int32_t> next_;       // the queue of active vertices
    std::vector<int32_t> stamp_;      // when dist_ was last known right
    std::vector<int32_t> dist_;       // links to the terminal
    std::vector<uint8_t> tree_;       // 0: source tree, 1: sink tree
};

}  // namespace stencil
