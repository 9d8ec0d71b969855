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

bool IsoLineGrid::linkFrom(CellRef cell, int edge, Link& link) const {
    const int to = kNext[at(cell).kase][static_cast<size_t>(edge)];
    if (to < 0) return false;
    link = {cell, edge, to};
    return true;
}

// Of the two cells that share an edge, the one later in row order (below, or to the right) is asked
// first: as in a successor table filled cell by cell, its link would have overwritten the other's.
bool IsoLineGrid::successor(const Step& s, Link& link) const {
    const CellRef x = s.cell;
    switch (s.edge) {
        case 0:
            if (linkFrom(x, 0, link)) return true;
            if (const CellRef up = across(x, 0)) return linkFrom(up, 2, link);
            return false;
        case 2:
            if (const CellRef down = across(x, 2); down && linkFrom(down, 0, link)) return true;
            return linkFrom(x, 2, link);
        case 3:
            if (linkFrom(x, 3, link)) return true;
            if (const CellRef left = across(x, 3)) return linkFrom(left, 1, link);
            return false;
        default:
            if (const CellRef right = across(x, 1); right && linkFrom(right, 3, link)) return true;
            return linkFrom(x, 1, link);
    }
}

// Horizontal edge (i, j) is slot i × C + j, vertical edge (i, j) slot C × R + i × C + j.
int64_t IsoLineGrid::slotId(const Step& s) const {
    const int64_t C = columns_, i = s.cell.row, j = at(s.cell).j;
    const int64_t vertical = C * rows_;
    switch (s.edge) {
        case 0: return i * C + j;
        case 1: return vertical + i * C + j + 1;
        case 2: return (i + 1) * C + j;
        default: return vertical + i * C + j;
    }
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

// Follows links from `start` (left by `link`, which lies in cell rows [r0, r1)) while they stay in
// those rows, and records the piece: always when it continues a line from another band (`entered`),
// else only when it closes within the band with at least `minPoints` points. A slot's crossing is the
// same seen from either cell at its edge.
void IsoLineGrid::walkPiece(const Step& start, Link link, int32_t r0, int32_t r1, bool entered, size_t minPoints,
                            BandWalk& band) {
    Piece piece;
    piece.entry = slotId(start);
    piece.entered = entered;
    piece.from = band.points.size();
    piece.least = piece.entry;
    bool closed = false;
    Step slot = start;
    while (true) {
        at(link.cell).used |= static_cast<uint8_t>(1u << link.from);
        const int64_t id = slotId(slot);
        if (id < piece.least) {
            piece.least = id;
            piece.leastAt = static_cast<uint32_t>(band.points.size() - piece.from);
        }
        band.points.push_back(crossing(slot));
        const Step next{link.cell, link.to};
        Link after;
        if (!successor(next, after)) break;  // the end of an open line
        if (after.cell.row < r0 || after.cell.row >= r1) {
            piece.exit = slotId(next);
            break;
        }
        if (at(after.cell).used & (1u << after.from)) {
            closed = slotId(next) == piece.entry;
            break;
        }
        slot = next;
        link = after;
    }
    piece.to = band.points.size();
    if (!entered && (!closed || piece.to - piece.from < minPoints)) {
        band.points.resize(piece.from);  // an open line, or one too short to keep
        return;
    }
    band.pieces.push_back(piece);
}

// The pieces of the links in cell rows [r0, r1): first those that continue a line from a neighbouring
// band (they start on the band's top or bottom grid row), then, in ascending slot order, the lines that
// start in the band, which either close within it or are open.
IsoLineGrid::BandWalk IsoLineGrid::walkBand(int32_t r0, int32_t r1, size_t minPoints) {
    BandWalk band;
    auto startAt = [&](const Step& s, bool entered) {
        Link link;
        if (!successor(s, link) || link.cell.row < r0 || link.cell.row >= r1) return;
        if (at(link.cell).used & (1u << link.from)) return;
        walkPiece(s, link, r0, r1, entered, minPoints, band);
    };
    const int32_t lastCellRow = rows_ - 2;
    auto count = [this](int32_t row) { return static_cast<int32_t>(cells_[static_cast<size_t>(row)].size()); };
    if (r0 > 0)
        for (int32_t k = 0; k < count(r0); ++k) startAt(Step{{r0, k}, 0}, true);
    if (r1 <= lastCellRow)
        for (int32_t k = 0; k < count(r1 - 1); ++k) startAt(Step{{r1 - 1, k}, 2}, true);
    // Horizontal slots grid row by grid row (each crossed edge is the top edge of a crossed cell, the
    // bottom edge on the last grid row), then vertical ones (the left edge of a crossed cell, and the
    // right edge of one in the last column).
    for (int32_t i = r0; i < r1; ++i)
        for (int32_t k = 0; k < count(i); ++k) startAt(Step{{i, k}, 0}, false);
    if (r1 > lastCellRow)
        for (int32_t k = 0; k < count(lastCellRow); ++k) startAt(Step{{lastCellRow, k}, 2}, false);
    for (int32_t i = r0; i < r1; ++i) {
        const std::vector<Cell>& row = cells_[static_cast<size_t>(i)];
        for (int32_t k = 0; k < count(i); ++k) {
            startAt(Step{{i, k}, 3}, false);
            if (row[static_cast<size_t>(k)].j + 2 == columns_) startAt(Step{{i, k}, 1}, false);
        }
    }
    return band;
}

// Bands of cell rows are walked side by side; lines that cross bands are joined from their pieces
// afterwards. A closed line is written from its smallest slot, and the lines in the order of those
// slots: the order in which a walk over all slots in ascending order would have found them.
IsoLineChains IsoLineGrid::walkChains(size_t minPoints) {
    IsoLineChains out;
    const auto cellRows = static_cast<int32_t>(cells_.size());
    if (cellRows == 0) return out;
    minPoints = std::max<size_t>(minPoints, 3);
    linkRows();

    const int32_t bandCount = std::clamp<int32_t>((cellRows + 31) / 32, 1, ParallelWork::threadCount() * 4);
    std::vector<BandWalk> bands(static_cast<size_t>(bandCount));
    auto bandStart = [&](int32_t b) {
        return static_cast<int32_t>(static_cast<int64_t>(cellRows) * b / bandCount);
    };
    ParallelWork::forEach(bands.size(), [&](size_t b) {
        const auto band = static_cast<int32_t>(b);
        bands[b] = walkBand(bandStart(band), bandStart(band + 1), minPoints);
    });
    std::vector<std::vector<Cell>>().swap(cells_);  // walked: the pieces hold all that is left to do

    struct PieceRef {
        uint32_t band, piece;
    };
    // A closed line: its pieces are order[first … first + count − 1] in walking order, the one holding
    // the line's smallest slot `start` first, at point `offset` of that piece.
    struct Line {
        int64_t start;
        size_t first, count, offset;
    };
    auto pieceOf = [&bands](PieceRef r) -> const Piece& { return bands[r.band].pieces[r.piece]; };
    std::vector<PieceRef> order;
    std::vector<Line> lines;
    std::vector<std::pair<int64_t, PieceRef>> entries;  // pieces that continue a line, by their start slot
    for (uint32_t b = 0; b < bands.size(); ++b) {
        for (uint32_t p = 0; p < bands[b].pieces.size(); ++p) {
            const Piece& piece = bands[b].pieces[p];
            if (piece.entered) {
                entries.push_back({piece.entry, {b, p}});
            } else {
                lines.push_back({piece.least, order.size(), 1, piece.leastAt});
                order.push_back({b, p});
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto entryAt = [&entries](int64_t slot) -> long {
        const auto it = std::lower_bound(entries.begin(), entries.end(), slot,
                                         [](const auto& e, int64_t s) { return e.first < s; });
        return it != entries.end() && it->first == slot ? it - entries.begin() : -1;
    };
    std::vector<uint8_t> joined(entries.size(), 0);
    std::vector<size_t> chain;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (joined[e]) continue;
        chain.assign(1, e);
        joined[e] = 1;
        bool closed = false;
        size_t points = 0;
        for (size_t at = e;;) {
            const Piece& piece = pieceOf(entries[at].second);
            points += piece.to - piece.from;
            if (piece.exit < 0) break;  // an open line
            const long next = entryAt(piece.exit);
            if (next < 0) break;
            if (static_cast<size_t>(next) == e) {
                closed = true;
                break;
            }
            if (joined[static_cast<size_t>(next)]) break;
            joined[static_cast<size_t>(next)] = 1;
            chain.push_back(static_cast<size_t>(next));
            at = static_cast<size_t>(next);
        }
        if (!closed || points < minPoints) continue;
        size_t head = 0;
        for (size_t k = 1; k < chain.size(); ++k)
            if (pieceOf(entries[chain[k]].second).least < pieceOf(entries[chain[head]].second).least) head = k;
        const Piece& first = pieceOf(entries[chain[head]].second);
        lines.push_back({first.least, order.size(), chain.size(), first.leastAt});
        for (size_t k = 0; k < chain.size(); ++k) order.push_back(entries[chain[(head + k) % chain.size()]].second);
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.start < b.start; });

    size_t total = 0;  // `order` holds the pieces of the kept lines only
    for (const PieceRef r : order) total += pieceOf(r).to - pieceOf(r).from;
    out.points.reserve(total);
    out.ends.reserve(lines.size());
    auto append = [&](PieceRef r, size_t begin, size_t end) {
        const Piece& piece = pieceOf(r);
        const auto& points = bands[r.band].points;
        out.points.insert(out.points.end(), points.begin() + static_cast<long>(piece.from + begin),
                          points.begin() + static_cast<long>(piece.from + end));
    };
    for (const Line& line : lines) {
        const PieceRef head = order[line.first];
        append(head, line.offset, pieceOf(head).to - pieceOf(head).from);
        for (size_t k = 1; k < line.count; ++k) {
            const PieceRef r = order[line.first + k];
            append(r, 0, pieceOf(r).to - pieceOf(r).from);
        }
        append(head, 0, line.offset);
        out.ends.push_back(out.points.size());
    }
    return out;
}

}  // namespace stencil
