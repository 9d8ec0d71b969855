#include "StencilCore/geometry/PolygonTracer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "StencilCore/graphics/LargeBuffer.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil {

namespace {

// Directions 0..7 (y down), rising numbers turn clockwise on the screen.
constexpr std::array<int, 8> kDX{1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kDY{0, 1, 1, 1, 0, -1, -1, -1};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One round of neighbour averaging over the whole list, cyclically.
std::vector<Point> averageRound(const std::vector<Point>& p) {
    const size_t n = p.size();
    std::vector<Point> out(n);
    for (size_t i = 0; i < n; ++i) {
        const Point& prev = p[i == 0 ? n - 1 : i - 1];
        const Point& next = p[i + 1 == n ? 0 : i + 1];
        out[i] = {0.25 * prev.x + 0.5 * p[i].x + 0.25 * next.x, 0.25 * prev.y + 0.5 * p[i].y + 0.25 * next.y};
    }
    return out;
}

template <class Cell>
std::vector<std::vector<Point>> followBordersIn(Cell* const g, const ptrdiff_t C, const ptrdiff_t R) {
    std::vector<std::vector<Point>> contours;
    // Marks of visited cells. The walk only asks whether a cell is 0, 1, positive or not, so byte cells
    // carry -1 and 2 where 32-bit cells carry the border number (negative: the east side is clear).
    constexpr bool numbered = sizeof(Cell) >= 4;

    const size_t limit = static_cast<size_t>(2 * C * R + 16);
    std::array<ptrdiff_t, 8> offset{};
    for (int d = 0; d < 8; ++d) offset[d] = kDY[d] * C + kDX[d];
    // Direction from a cell to a neighbour: the step's offset is one of the eight (no division needed).
    auto directionOf = [&](ptrdiff_t from, ptrdiff_t to) {
        const ptrdiff_t delta = to - from;
        for (int d = 0; d < 8; ++d) {
            if (offset[d] == delta) return d;
        }
        return 0;  // not reached: `to` is always a neighbour of `from`
    };

    int32_t nbd = 1;
    auto negativeMark = [&nbd] { return numbered ? static_cast<Cell>(-nbd) : static_cast<Cell>(-1); };
    auto positiveMark = [&nbd] { return numbered ? static_cast<Cell>(nbd) : static_cast<Cell>(2); };
    // Border following from cell P (column c, row r) when it starts an outer or a hole border.
    auto visit = [&](ptrdiff_t P, ptrdiff_t c, ptrdiff_t r) {
        const Cell f = g[P];
        int start;
        if (f == 1 && g[P - 1] == 0) {
            start = 4;  // outer border: search from the west
        } else if (f >= 1 && g[P + 1] == 0) {
            start = 0;  // hole border: search from the east
        } else {
            return;
        }
        ++nbd;

        ptrdiff_t P1 = -1;
        for (int k = 0; k < 8; ++k) {
            const ptrdiff_t cell = P + offset[(start + k) % 8];
            if (g[cell] != 0) {
                P1 = cell;
                break;
            }
        }
        if (P1 < 0) {
            g[P] = negativeMark();  // isolated pixel
            return;
        }

        std::vector<Point> contour;
        ptrdiff_t Q = P, previous = P1;
        ptrdiff_t qx = c, qy = r;  // Q's column and row, followed along with Q
        while (true) {
            contour.push_back({static_cast<double>(qx - 1), static_cast<double>(qy - 1)});
            const int dPrev = directionOf(Q, previous);
            ptrdiff_t N = previous;
            int dN = dPrev;
            bool eastClear = false;
            for (int k = 1; k <= 8; ++k) {
                const int d = ((dPrev - k) % 8 + 8) % 8;
                const ptrdiff_t cell = Q + offset[d];
                if (g[cell] != 0) {
                    N = cell;
                    dN = d;
                    break;
                }
                if (d == 0) eastClear = true;
            }
            if (eastClear) {
                g[Q] = negativeMark();
            } else if (g[Q] == 1) {
                g[Q] = positiveMark();
            }
            if (N == P && Q == P1) break;
            if (contour.size() - 1 >= limit) break;  // safety bound on a single border
            previous = Q;
            Q = N;
            qx += kDX[dN];
            qy += kDY[dN];
        }
        if (contour.size() - 1 >= 3) {
            contour.push_back(contour.front());
            contours.push_back(std::move(contour));
        }
    };
    // The first cell at or after P (below end) that is not zero, or end. Byte grids are read eight
    // cells at a time.
    auto skipZeros = [g](ptrdiff_t P, ptrdiff_t end) {
        if constexpr (sizeof(Cell) == 1 && std::endian::native == std::endian::little) {
            for (; P + 8 <= end; P += 8) {
                uint64_t word;
                std::memcpy(&word, g + P, 8);
                if (word != 0) return P + (std::countr_zero(word) >> 3);
            }
        }
        while (P < end && g[P] == 0) ++P;
        return P;
    };
    // The last cell of the run of non-zero cells that starts at P (cells below end).
    auto lastNonZero = [g](ptrdiff_t P, ptrdiff_t end) {
        ptrdiff_t E = P;
        if constexpr (sizeof(Cell) == 1 && std::endian::native == std::endian::little) {
            constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
            for (; E + 9 <= end; E += 8) {
                uint64_t word;
                std::memcpy(&word, g + E + 1, 8);
                // The lowest set bit of this marks the first zero byte exactly (bits above it may not).
                const uint64_t zero = (word - kOnes) & ~word & kHighs;
                if (zero != 0) return E + (std::countr_zero(zero) >> 3);
            }
        }
        while (E + 1 < end && g[E + 1] != 0) ++E;
        return E;
    };
    // Only the first and the last cell of a run of non-zero cells can start a border (inside a run both
    // neighbours are non-zero), and following a border never turns a cell zero or non-zero: the scan
    // jumps from run end to run end, visiting those cells in the same order as a cell-by-cell scan.
    for (ptrdiff_t r = 1; r <= R - 2; ++r) {
        const ptrdiff_t rowStart = r * C;
        const ptrdiff_t rowEnd = rowStart + C - 1;  // cells rowStart + 1 ..< rowEnd
        ptrdiff_t P = rowStart + 1;
        while (true) {
            P = skipZeros(P, rowEnd);
            if (P >= rowEnd) break;
            const ptrdiff_t E = lastNonZero(P, rowEnd);
            visit(P, P - rowStart, r);
            if (E > P) visit(E, E - rowStart, r);
            P = E + 1;
        }
    }
    return contours;
}

}  // namespace

namespace PolygonTracer {

template <class Cell>
std::vector<std::vector<Point>> followBordersChecked(std::vector<Cell>& grid, int columns, int rows) {
    if (columns < 3 || rows < 3) return {};
    const ptrdiff_t C = columns, R = rows;
    if (grid.size() != static_cast<size_t>(C * R)) return {};
    return followBordersIn(grid.data(), C, R);
}

std::vector<std::vector<Point>> followBorders(std::vector<int32_t>& grid, int columns, int rows) {
    return followBordersChecked(grid, columns, rows);
}

std::vector<std::vector<Point>> followBorders(std::vector<int8_t>& grid, int columns, int rows) {
    return followBordersChecked(grid, columns, rows);
}

std::vector<Point> douglasPeucker(const std::vector<Point>& p, double tolerance) {
    const size_t n = p.size();
    if (n < 3) return p;
    std::vector<uint8_t> kept(n, 0);
    kept[0] = kept[n - 1] = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b - a <= 1) continue;
        const Point pa = p[a], pb = p[b];
        const double L = distance(pa, pb);
        double best = 0;
        size_t index = a;
        for (size_t k = a + 1; k < b; ++k) {
            double d;
            if (L > 0) {
                d = std::fabs((pb.x - pa.x) * (p[k].y - pa.y) - (pb.y - pa.y) * (p[k].x - pa.x)) / L;
            } else {
                d = distance(p[k], pa);
            }
            if (d > best) {
                best = d;
                index = k;
            }
        }
        if (index != a && best > tolerance) {
            kept[index] = 1;
            stack.push_back({a, index});
            stack.push_back({index, b});
        }
    }
    std::vector<Point> out;
    for (size_t i = 0; i < n; ++i) {
        if (kept[i]) out.push_back(p[i]);
    }
    return out;
}

std::vector<Point> cleanPolygon(const std::vector<Point>& points, double spacing) {
    if (points.empty()) return points;
    std::vector<Point> spaced{points.front()};
    for (size_t i = 1; i < points.size(); ++i) {
        if (distance(points[i], spaced.back()) > spacing) spaced.push_back(points[i]);
    }
    if (spaced.size() < 3) return points;

    const size_t n = spaced.size();
    std::vector<Point> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Point& prev = spaced[i == 0 ? n - 1 : i - 1];
        const Point& next = spaced[i + 1 == n ? 0 : i + 1];
        const Point a = spaced[i] - prev, b = next - spaced[i];
        const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
        const bool collinear = la > 1e-4 && lb > 1e-4 && (a.x * b.x + a.y * b.y) / (la * lb) > 0.9994;
        if (!collinear) out.push_back(spaced[i]);
    }
    return out;
}

}  // namespace PolygonTracer

PathList tracePolygonContours(std::span<const uint8_t> mask, int width, int height, int level, double pxScale) {
    PathList result;
    if (width < 1 || height < 1) return result;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (mask.size() / w < h) return result;  // fewer than width × height bytes (no overflow in the product)
    // A trace of its own (outside a separation run, whose layers already run side by side) spreads its
    // stages over a few threads: one per megapixel, as a thread gets about a millisecond of work per
    // megapixel here and waking more costs more than it gains.
    const ParallelWork::ThreadLimit limit(ParallelWork::threadsForWork(w * h, size_t{1} << 20));

    // Byte cells (a quarter of the memory of numbered ones; the walk is the same), framed by a row or
    // column of zeros on every side, in huge pages where the grid is large. Bands of rows are filled side
    // by side, so the fresh pages of a large grid are first touched on several threads.
    const size_t C = w + 2, R = h + 2;
    LargeBuffer cells(C * R);
    int8_t* const grid = reinterpret_cast<int8_t*>(cells.data());
    ParallelWork::forEachRange(R, 64, [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            int8_t* out = grid + row * C;
            if (row == 0 || row == R - 1) {
                std::fill_n(out, C, int8_t{0});
                continue;
            }
            const uint8_t* in = mask.data() + (row - 1) * w;
            out[0] = 0;
            out[C - 1] = 0;
            for (size_t x = 0; x < w; ++x) out[x + 1] = static_cast<int8_t>(in[x] >> 7);  // 1 for 128 and above
        }
    });
    const auto contours = followBordersIn(grid, static_cast<ptrdiff_t>(C), static_cast<ptrdiff_t>(R));
    if (contours.empty()) return result;

    const double tolerance = std::max(0.2 * level, 0.4) * pxScale;
    const double spacing = 0.5 * pxScale;
    const int rounds = level < 3 ? 1 : std::min(level / 3, 2);

    // Each border is softened and reduced on its own: borders run side by side, the longest first, and
    // their paths are collected in border order.
    std::vector<std::optional<Path>> reducedPaths(contours.size());
    const auto length = [&contours](size_t c) { return contours[c].size(); };
    ParallelWork::forEachCostliestFirst(contours.size(), length, [&](size_t c) {
        std::vector<Point> points = contours[c];
        for (int r = 0; r < rounds; ++r) points = averageRound(points);
        std::vector<Point> reduced = PolygonTracer::douglasPeucker(points, tolerance);
        if (reduced.size() < 3) return;
        std::vector<Point> clean = PolygonTracer::cleanPolygon(reduced, spacing);
        if (clean.size() < 3) return;
        PathBuilder builder;
        builder.moveTo(clean.front());
        for (size_t i = 1; i < clean.size(); ++i) builder.lineTo(clean[i]);
        builder.closeSubpath();
        reducedPaths[c] = builder.build();
    });
    for (auto& path : reducedPaths)
        if (path) result.push_back(std::move(*path));
    return result;
}

}  // namespace stencil
