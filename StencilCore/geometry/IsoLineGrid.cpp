#include "StencilCore/geometry/IsoLineGrid.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "StencilCore/graphics/ParallelWork.h"

namespace stencil {

namespace {

// Links per case as (from edge, to edge); edges 0 top, 1 right, 2 bottom, 3 left; -1 ends a list.
// Entries 0 to 15 are the case numbers (the saddles 5 and 10 with their centre below 0.5); 16 and 17
// are cases 5 and 10 with their centre at 0.5 or more.
struct CaseLinks {
    std::array<int8_t, 4> links;  // from, to, from, to
};
constexpr std::array<CaseLinks, 18> kCases{{
    {{-1, -1, -1, -1}},  // 0
    {{3, 0, -1, -1}},    // 1
    {{0, 1, -1, -1}},    // 2
    {{3, 1, -1, -1}},    // 3
    {{1, 2, -1, -1}},    // 4
    {{3, 0, 1, 2}},      // 5, centre below 0.5
    {{0, 2, -1, -1}},    // 6
    {{3, 2, -1, -1}},    // 7
    {{2, 3, -1, -1}},    // 8
    {{2, 0, -1, -1}},    // 9
    {{0, 1, 2, 3}},      // 10, centre below 0.5
    {{2, 1, -1, -1}},    // 11
    {{1, 3, -1, -1}},    // 12
    {{1, 0, -1, -1}},    // 13
    {{0, 3, -1, -1}},    // 14
    {{-1, -1, -1, -1}},  // 15
    {{1, 0, 3, 2}},      // 5, centre 0.5 or more
    {{0, 3, 2, 1}},      // 10, centre 0.5 or more
}};

// The edge each case leaves through when entered through edge e (kNext[case][e]), -1 for none.
constexpr auto kNext = [] {
    std::array<std::array<int8_t, 4>, kCases.size()> next{};
    for (size_t c = 0; c < kCases.size(); ++c) {
        next[c] = {-1, -1, -1, -1};
        const auto& links = kCases[c].links;
        for (int k = 0; k < 4 && links[k] >= 0; k += 2) next[c][static_cast<size_t>(links[k])] = links[k + 1];
    }
    return next;
}();

// Bit j of bits[j / 64] = 1 where row[j] >= 0.5 (NaN is outside), for j < n; bits past n are 0.
void insideBits(const float* row, int32_t n, uint64_t* bits) {
    const int32_t words = (n + 63) / 64;
    for (int32_t w = 0; w < words; ++w) {
        const int32_t from = w * 64, to = std::min(from + 64, n);
        uint64_t word = 0;
        int32_t j = from;
#if defined(__SSE2__)
        const __m128 half = _mm_set1_ps(0.5f);
        for (; j + 4 <= to; j += 4) {
            const int mask = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(row + j), half));
            word |= static_cast<uint64_t>(mask) << (j - from);
        }
#endif
        for (; j < to; ++j) word |= static_cast<uint64_t>(row[j] >= 0.5f) << (j - from);
        bits[w] = word;
    }
}

}  // namespace

IsoLineGrid::IsoLineGrid(int32_t columns, int32_t rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(std::max(rows - 1, 0))) {}

void IsoLineGrid::classifyRow(int32_t i, const float* above, const float* below, RowScratch& scratch) {
    const int32_t C = columns_;
    const size_t words = (static_cast<size_t>(C) + 63) / 64;
    scratch.above.resize(words);
    scratch.below.resize(words);
    if (scratch.belowRow == i) {
        std::swap(scratch.above, scratch.below);  // grid row i was the lower row of the last call
    } else {
        insideBits(above, C, scratch.above.data());
    }
    insideBits(below, C, scratch.below.data());
    scratch.belowRow = i + 1;
    const uint64_t* a = scratch.above.data();
    const uint64_t* b = scratch.below.data();
    std::vector<Cell>& row = cells_[static_cast<size_t>(i)];
    row.clear();
    // 64 cells at a time: for cell j, bit j of a0/a1/b1/b0 is its corner (i, j), (i, j + 1),
    // (i + 1, j + 1), (i + 1, j). Cells with corners on both sides of the level (neither case 0 nor 15)
    // are kept.
    for (size_t w = 0; w < words; ++w) {
        const uint64_t a0 = a[w], b0 = b[w];
        const uint64_t a1 = (a0 >> 1) | (w + 1 < words ? a[w + 1] << 63 : 0);
        const uint64_t b1 = (b0 >> 1) | (w + 1 < words ? b[w + 1] << 63 : 0);
        const int32_t j0 = static_cast<int32_t>(w * 64);
        const int32_t cellsHere = std::min(64, C - 1 - j0);  // cells j0 … C − 2
        if (cellsHere <= 0) break;
        const uint64_t valid = cellsHere == 64 ? ~uint64_t{0} : (uint64_t{1} << cellsHere) - 1;
        uint64_t mixed = ((a0 | a1 | b0 | b1) & ~(a0 & a1 & b0 & b1)) & valid;
        for (; mixed != 0; mixed &= mixed - 1) {
            const int k = __builtin_ctzll(mixed);
            const int32_t j = j0 + k;
            const int kase = static_cast<int>(((a0 >> k) & 1) | (((a1 >> k) & 1) << 1) | (((b1 >> k) & 1) << 2) |
                                              (((b0 >> k) & 1) << 3));
            Cell cell{{above[j], above[j + 1], below[j + 1], below[j]}, j, -1, -1, static_cast<uint8_t>(kase), 0};
            if (kase == 5 || kase == 10) {
                const float centre = (cell.value[0] + cell.value[1] + cell.value[2] + cell.value[3]) / 4.0f;
                if (centre >= 0.5f) cell.kase = kase == 5 ? 16 : 17;
            }
            row.push_back(cell);
        }
    }
}

// The neighbour across edge e, if it is a crossed cell.
IsoLineGrid::CellRef IsoLineGrid::across(CellRef c, int edge) const {
    const std::vector<Cell>& row = cells_[static_cast<size_t>(c.row)];
    const Cell& cell = row[static_cast<size_t>(c.index)];
    switch (edge) {
        case 0: return cell.up >= 0 ? CellRef{c.row - 1, cell.up} : CellRef{};
        case 2: return cell.down >= 0 ? CellRef{c.row + 1, cell.down} : CellRef{};
        case 1: {
            const size_t n = static_cast<size_t>(c.index) + 1;
            return n < row.size() && row[n].j == cell.j + 1 ? CellRef{c.row, c.index + 1} : CellRef{};
        }
        default:
            return c.index > 0 && row[static_cast<size_t>(c.index) - 1].j == cell.j - 1 ? CellRef{c.row, c.index - 1}
                                                                                         : CellRef{};
    }
}

// Finds for every crossed cell the crossed cells above and below it (rows side by side; each row writes
// only its own cells).
void IsoLineGrid::linkRows() {
    auto match = [](std::vector<Cell>& cells, const std::vector<Cell>& other, int32_t Cell::*field) {
        size_t p = 0;
        for (Cell& c : cells) {
            while (p < other.size() && other[p].j < c.j) ++p;
            c.*field = p < other.size() && other[p].j == c.j ? static_cast<int32_t>(p) : -1;
        }
    };
    const size_t n = cells_.size();
    ParallelWork::forEachRange(n, 64, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            if (r > 0) match(cells_[r], cells_[r - 1], &Cell::up);
            if (r + 1 < n) match(cells_[r], cells_[r + 1], &Cell::down);
        }
    });
}

bool IsoLineGrid::linkFrom(CellRef cell, int edge, Step& next) const {
    const int to = kNext[at(cell).kase][static_cast<size_t>(edge)];
    if (to < 0) return false;
    next = {cell, to};
    return true;
}

// Of the two cells that share an edge, the one later in row order (below, or to the right) is asked
// first: as in a successor table filled cell by cell, its link would have overwritten the other's.
bool IsoLineGrid::successor(const Step& s, Step& next) const {
    const CellRef x = s.cell;
    switch (s.edge) {
        case 0:
            if (linkFrom(x, 0, next)) return true;
            if (const CellRef up = across(x, 0)) return linkFrom(up, 2, next);
            return false;
        case 2:
            if (const CellRef down = across(x, 2); down && linkFrom(down, 0, next)) return true;
            return linkFrom(x, 2, next);
        case 3:
            if (linkFrom(x, 3, next)) return true;
            if (const CellRef left = across(x, 3)) return linkFrom(left, 1, next);
            return false;
        default:
            if (const CellRef right = across(x, 1); right && linkFrom(right, 3, next)) return true;
            return linkFrom(x, 1, next);
    }
}

// Each slot's visited flag lives in one cell: a horizontal edge in the cell below it (above it on the
// last grid row), a vertical edge in the cell to its right (to its left on the last grid column). Both
// cells at a crossed edge are crossed cells, so the owner exists for every slot a chain reaches.
uint8_t* IsoLineGrid::visitedBits(const Step& s, uint8_t& bit) {
    CellRef owner = s.cell;
    int edge = s.edge;
    if (edge == 2 && s.cell.row < rows_ - 2) {
        owner = across(s.cell, 2);
        edge = 0;
    } else if (edge == 1 && at(s.cell).j < columns_ - 2) {
        owner = across(s.cell, 1);
        edge = 3;
    }
    bit = static_cast<uint8_t>(1u << edge);
    return owner ? &at(owner).visited : nullptr;
}

bool IsoLineGrid::sameSlot(const Step& a, const Step& b) const {
    // Slot of a step as (vertical, grid row, grid column).
    auto key = [this](const Step& s) {
        const int32_t i = s.cell.row, j = at(s.cell).j;
        switch (s.edge) {
            case 0: return std::array<int32_t, 3>{0, i, j};
            case 1: return std::array<int32_t, 3>{1, i, j + 1};
            case 2: return std::array<int32_t, 3>{0, i + 1, j};
            default: return std::array<int32_t, 3>{1, i, j};
        }
    };
    return key(a) == key(b);
}

Point IsoLineGrid::crossing(const Step& s) const {
    const Cell& cell = at(s.cell);
    const float* v = cell.value;
    const double i = s.cell.row, j = cell.j;
    auto t = [](double a, double b) { return (0.5 - a) / (b - a); };
    switch (s.edge) {
        case 0: return {j + t(v[0], v[1]), i};
        case 1: return {j + 1, i + t(v[1], v[2])};
        case 2: return {j + t(v[3], v[2]), i + 1};
        default: return {j, i + t(v[0], v[3])};
    }
}

void IsoLineGrid::walkFrom(const Step& start, IsoLineChains& out) {
    Step next;
    if (!successor(start, next)) return;  // not a linked slot
    uint8_t bit = 0;
    uint8_t* bits = visitedBits(start, bit);
    if (!bits || (*bits & bit)) return;
    const size_t from = out.points.size();
    bool closed = false;
    Step slot = start;
    while (true) {
        *bits |= bit;
        out.points.push_back(crossing(slot));
        if (!successor(slot, next)) break;
        bits = visitedBits(next, bit);
        if (!bits || (*bits & bit)) {
            closed = bits && sameSlot(next, start);
            break;
        }
        slot = next;
    }
    if (closed && out.points.size() - from > 2) {
        out.ends.push_back(out.points.size());
    } else {
        out.points.resize(from);  // not kept
    }
}

IsoLineChains IsoLineGrid::walkChains() {
    IsoLineChains out;
    if (cells_.empty()) return out;
    linkRows();
    // A crossed cell has one or two links, so this is about the number of points of all chains.
    size_t crossed = 0;
    for (const auto& row : cells_) crossed += row.size();
    out.points.reserve(crossed + crossed / 8);
    const int32_t lastCellRow = rows_ - 2;
    // Horizontal slots, grid row by grid row: each crossed edge is the top edge of a crossed cell (the
    // bottom edge on the last grid row), so the crossed cells list the candidates in ascending order.
    for (int32_t i = 0; i < rows_; ++i) {
        const int32_t row = std::min(i, lastCellRow);
        const int edge = i <= lastCellRow ? 0 : 2;
        const auto count = static_cast<int32_t>(cells_[static_cast<size_t>(row)].size());
        for (int32_t k = 0; k < count; ++k) walkFrom(Step{{row, k}, edge}, out);
    }
    // Vertical slots: the left edge of a crossed cell, and the right edge of one in the last column.
    for (int32_t i = 0; i <= lastCellRow; ++i) {
        const std::vector<Cell>& row = cells_[static_cast<size_t>(i)];
        for (int32_t k = 0; k < static_cast<int32_t>(row.size()); ++k) {
            walkFrom(Step{{i, k}, 3}, out);
            if (row[static_cast<size_t>(k)].j + 2 == columns_) walkFrom(Step{{i, k}, 1}, out);
        }
    }
    return out;
}

}  // namespace stencil
