#pragma once
// Iso-lines at 0.5 of a grid of single-precision values (marching squares), built row by row.
//
// Only the cells the level crosses are kept, each with its four corner values, so the grid itself never
// has to exist in full: a producer (the tracer's blur) hands over two grid rows at a time and may drop
// them afterwards. The chains come out exactly as from a full successor table of 2 × columns × rows edge
// slots (horizontal edges (i, j)–(i, j + 1) at slot i × columns + j, then vertical edges (i, j)–(i + 1, j)
// at columns × rows + i × columns + j), walked from every linked slot in ascending order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "StencilCore/graphics/Geometry.h"

namespace stencil {

// Chains end to end in one buffer; chain c is points [ends[c − 1], ends[c]) (ends[−1] = 0).
struct IsoLineChains {
    std::vector<Point> points;
    std::vector<size_t> ends;
    size_t size() const { return ends.size(); }
    std::span<const Point> operator[](size_t c) const {
        const size_t from = c == 0 ? 0 : ends[c - 1];
        return std::span<const Point>(points).subspan(from, ends[c] - from);
    }
};

class IsoLineGrid {
public:
    // A grid of `columns` × `rows` values; both at least 2, and 2 × columns × rows must fit in int32
    // (the caller checks).
    IsoLineGrid(int32_t columns, int32_t rows);

    // Per-thread working space of classifyRow: the inside bits of the last two grid rows it saw.
    struct RowScratch {
        std::vector<uint64_t> above, below;
        int32_t belowRow = -1;  // grid row whose flags `below` holds
    };

    // Classifies cell row i (0 ≤ i < rows − 1) from grid rows i (`above`) and i + 1 (`below`), `columns`
    // values each; a value of 0.5 or more is inside, and the saddles (cases 5 and 10) follow their
    // single-precision centre value. Distinct cell rows may be classified concurrently and in any order;
    // each must be classified once before walkChains. A scratch that classified cell row i − 1 just before
    // reuses the flags of grid row i, so the values of that row must not change in between.
    void classifyRow(int32_t i, const float* above, const float* below, RowScratch& scratch);

    // The closed chains (more than 2 points, the inside on the left of travel as seen on the screen) in
    // the slot order of their starts. Chains start at linked, unvisited slots in ascending slot order and
    // follow the links until a slot without successor or an already visited one; chains that do not
    // return to their start are dropped. Call once, after every cell row has been classified.
    IsoLineChains walkChains();

private:
    // A crossed cell: its column, resolved case (0 … 17, see the link table), corner values
    // (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j), and the positions of the crossed cells above and
    // below it in their rows' lists (−1 for none). `visited` has bit e set once the chain walk has passed
    // edge e, for the edges this cell owns (see visitedBits).
    struct Cell {
        float value[4];
        int32_t j;
        int32_t up, down;
        uint8_t kase;
        uint8_t visited;
    };
    // A cell as its row and its position in that row's list.
    struct CellRef {
        int32_t row = -1, index = -1;
        explicit operator bool() const { return index >= 0; }
    };
    // An edge slot seen from one of the two cells that share it: edge e (0 top, 1 right, 2 bottom,
    // 3 left) of `cell`.
    struct Step {
        CellRef cell;
        int edge = 0;
    };

    Cell& at(CellRef c) { return cells_[static_cast<size_t>(c.row)][static_cast<size_t>(c.index)]; }
    const Cell& at(CellRef c) const { return cells_[static_cast<size_t>(c.row)][static_cast<size_t>(c.index)]; }
    CellRef across(CellRef c, int edge) const;
    void linkRows();
    bool linkFrom(CellRef cell, int edge, Step& next) const;
    bool successor(const Step& s, Step& next) const;
    uint8_t* visitedBits(const Step& s, uint8_t& bit);
    bool sameSlot(const Step& a, const Step& b) const;
    Point crossing(const Step& s) const;
    void walkFrom(const Step& start, IsoLineChains& out);

    const int32_t columns_, rows_;
    std::vector<std::vector<Cell>> cells_;  // per cell row, ascending column
};

}  // namespace stencil
