#include "StencilCore/geometry/IsoLineGrid.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// flags[j] = 1 where row[j] >= 0.5, else 0, for j < n.
void insideFlags(const float* row, int32_t n, uint8_t* flags) {
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = int32_t __attribute__((vector_size(16)));
    using Byte4 = uint8_t __attribute__((vector_size(4)));
    const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
    int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        Float4 v;
        std::memcpy(&v, row + j, sizeof v);
        const Int4 inside = (v >= half) & 1;
        const Byte4 bytes = __builtin_convertvector(inside, Byte4);
        std::memcpy(flags + j, &bytes, sizeof bytes);
    }
    for (; j < n; ++j) flags[j] = row[j] >= 0.5f;
}

}  // namespace

IsoLineGrid::IsoLineGrid(int32_t columns, int32_t rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(std::max(rows - 1, 0))) {}

void IsoLineGrid::classifyRow(int32_t i, const float* above, const float* below, RowScratch& scratch) {
    const int32_t C = columns_;
    scratch.above.resize(static_cast<size_t>(C));
    scratch.below.resize(static_cast<size_t>(C));
    if (scratch.belowRow == i) {
        std::swap(scratch.above, scratch.below);  // grid row i was the lower row of the last call
    } else {
        insideFlags(above, C, scratch.above.data());
    }
    insideFlags(below, C, scratch.below.data());
    scratch.belowRow = i + 1;
    const uint8_t* a = scratch.above.data();
    const uint8_t* b = scratch.below.data();
    std::vector<Cell>& row = cells_[static_cast<size_t>(i)];
    row.clear();
    auto keep = [&](int32_t j, int kase) {
        Cell cell{{above[j], above[j + 1], below[j + 1], below[j]}, j, -1, -1, static_cast<uint8_t>(kase), 0};
        if (kase == 5 || kase == 10) {
            const float centre = (cell.value[0] + cell.value[1] + cell.value[2] + cell.value[3]) / 4.0f;
            if (centre >= 0.5f) cell.kase = kase == 5 ? 16 : 17;
        }
        row.push_back(cell);
    };
    // Eight cells at a time: the flags are 0 or 1 per byte, so shifted words never carry between bytes.
    // Only cells that are neither empty (0) nor full (15) are kept.
    int32_t j = 0;
    for (; j + 9 <= C; j += 8) {
        uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a + j, 8);
        std::memcpy(&a1, a + j + 1, 8);
        std::memcpy(&b0, b + j, 8);
        std::memcpy(&b1, b + j + 1, 8);
        const uint64_t eight = a0 | (a1 << 1) | (b1 << 2) | (b0 << 3);
        // Bit 0 of each byte: some corner inside, all four corners inside; mixed cells have links.
        constexpr uint64_t kLowBits = 0x0101010101010101ULL;
        const uint64_t any = (eight | (eight >> 1) | (eight >> 2) | (eight >> 3)) & kLowBits;
        const uint64_t all = eight & (eight >> 1) & (eight >> 2) & (eight >> 3) & kLowBits;
        for (uint64_t mixed = any & ~all; mixed != 0; mixed &= mixed - 1) {
            const int byte = __builtin_ctzll(mixed) >> 3;
            keep(j + byte, static_cast<int>((eight >> (8 * byte)) & 0xFF));
        }
    }
    for (; j + 1 < C; ++j) {
        const int kase = a[j] | (a[j + 1] << 1) | (b[j + 1] << 2) | (b[j] << 3);
        if (kase != 0 && kase != 15) keep(j, kase);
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
    const CaseLinks& links = kCases[at(cell).kase];
    for (int k = 0; k < 4 && links.links[k] >= 0; k += 2) {
        if (links.links[k] != edge) continue;
        next = {cell, links.links[k + 1]};
        return true;
    }
    return false;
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
    const uint8_t* startBits = visitedBits(start, bit);
    if (!startBits || (*startBits & bit)) return;
    const size_t from = out.points.size();
    bool closed = false;
    Step slot = start;
    while (true) {
        uint8_t* bits = visitedBits(slot, bit);
        if (!bits) break;
        *bits |= bit;
        out.points.push_back(crossing(slot));
        if (!successor(slot, next)) break;
        const uint8_t* nextBits = visitedBits(next, bit);
        if (!nextBits || (*nextBits & bit)) {
            closed = nextBits && sameSlot(next, start);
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
