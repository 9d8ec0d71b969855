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
        int32_t belowRow = -1;  // grid row whose bits `below` holds
    };

    // Classifies cell row i (0 ≤ i < rows − 1) from grid rows i (`above`) and i + 1 (`below`), `columns`
    // values each; a value of 0.5 or more is inside, and the saddles (cases 5 and 10) follow their
    // single-precision centre value. Distinct cell rows may be classified concurrently and in any order;
    // each must be classified once before walkChains. A scratch that classified cell row i − 1 just before
    // reuses the flags of grid row i, so the values of that row must not change in between.
    void classifyRow(int32_t i, const float* above, const float* below, RowScratch& scratch);

    // The closed chains (more than 2 points, the inside on the left of travel as seen on the screen) in
    // the slot order of their starts, as a walk would give them that starts at every linked, unvisited
    // slot in ascending slot order and follows the links until a slot without successor or an already
    // visited one, keeping the chains that return to their start. Chains of fewer than `minPoints`
    // points (at least 3) are left out as soon as they are found, so a caller that has no use for short
    // ones need not hold them (a finely speckled field has one per speck). Bands of rows are walked side
    // by side on the worker pool and joined; the result does not depend on the thread count. Call once,
    // after every cell row has been classified.
    IsoLineChains walkChains(size_t minPoints = 3);

private:
    // A crossed cell: its column, resolved case (0 … 17, see the link table), corner values
    // (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j), and the positions of the crossed cells above and
    // below it in their rows' lists (−1 for none). `used` has bit e set once the chain walk has followed
    // the link that enters this cell by edge e.
    struct Cell {
        float value[4];
        int32_t j;
        int32_t up, down;
        uint8_t kase;
        uint8_t used;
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
    // The link that leaves a slot: the cell holding it, entered by edge `from` and left by edge `to`.
    struct Link {
        CellRef cell;
        int from = 0, to = 0;
    };
    // A run of consecutive links inside one band of cell rows, and the crossings of the slots they leave.
    struct Piece {
        int64_t entry = 0;        // slot it starts at
        int64_t exit = -1;        // slot it leaves the band by, or −1
        int64_t least = 0;        // its smallest slot, at point from + leastAt
        size_t from = 0, to = 0;  // its points in the band's buffer
        uint32_t leastAt = 0;
        bool entered = false;     // started where a link from another band ends (else a closed line)
    };
    struct BandWalk {
        std::vector<Point> points;
        std::vector<Piece> pieces;
    };

    Cell& at(CellRef c) { return cells_[static_cast<size_t>(c.row)][static_cast<size_t>(c.index)]; }
    const Cell& at(CellRef c) const { return cells_[static_cast<size_t>(c.row)][static_cast<size_t>(c.index)]; }
    CellRef across(CellRef c, int edge) const;
    void linkRows();
    bool linkFrom(CellRef cell, int edge, Link& link) const;
    bool successor(const Step& s, Link& link) const;
    int64_t slotId(const Step& s) const;
    Point crossing(const Step& s) const;
    void walkPiece(const Step& start, Link link, int32_t r0, int32_t r1, bool entered, size_t minPoints,
                   BandWalk& band);
    BandWalk walkBand(int32_t r0, int32_t r1, size_t minPoints);

    const int32_t columns_, rows_;
    std::vector<std::vector<Cell>> cells_;  // per cell row, ascending column
};

}  // namespace stencil
