/*
 * Measures how a stack of stencil layers behaves when cut and sprayed, working on pixel grids that
 * tell film (closed) from openings. Layer masks are first reduced to open grids; box blurs over
 * these then answer whether anything lies within a square around a pixel, which drives both the
 * overspray and the thin-web figures. computeWorkshop combines areas, overlaps, spraying-order
 * risk and weak spots, while layerFindings counts tiny pixel groups. connectionsToRestore works on
 * raw masks instead and compares which film hangs on the image edge before and after a change.
 * Functions that allocate large grids catch std::bad_alloc and return a result without figures.
 */
#include "StencilCore/engine/WorkshopAnalysis.h"

#include <algorithm>
#include <new>
#include <cmath>
#include <numeric>

#include "StencilCore/engine/EdgeFlood.h"

namespace stencil::StencilAnalysis {

namespace {

// Blurred 0/1 grids are compared with this instead of 0, because the running sums in single
// precision can leave a small residue where nothing lies in the window. One inner pixel in the
// window gives 1 / (2r + 1)², for example 1/49 (about 0.02) at radius 3.
constexpr float kReachEpsilon = 0.0001f;

bool validSize(int w, int h) { return w >= 1 && h >= 1; }

// Returns 0 for an invalid size, so callers use it both as grid length and as validity test. Both
// factors are widened before the product, which therefore cannot overflow int.
std::size_t pixelCount(int w, int h) {
    return validSize(w, h) ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
}

// One running-sum pass over `count` lines of `length` samples, `stride` apart within a line and
// `lineStep` apart between lines.
void blurLines(const float* src, float* dst, int length, int count, std::size_t stride, std::size_t lineStep,
               int r) {
    // Computed in double because 2 * r + 1 could overflow int for a very large radius.
    const float divisor = static_cast<float>(2.0 * r + 1.0);
    const int last = length - 1;
    for (int line = 0; line < count; ++line) {
        const float* in = src + line * lineStep;
        float* out = dst + line * lineStep;
        auto at = [&](int i) { return in[static_cast<std::size_t>(i) * stride]; };
        float sum = 0;
        if (static_cast<long long>(r) <= 2LL * length) {
            // Sums the window of sample 0. Indices left of the line repeat the first sample and
            // indices right of it the last, so the window has 2r + 1 terms even at the ends.
            for (int j = -r; j <= r; ++j) sum += at(std::clamp(j, 0, last));
        } else {
            // A window far wider than the line: count the clamped edge samples instead of
            // visiting them one by one, so the cost stays bounded by the line length.
            sum = at(0) * static_cast<float>(static_cast<double>(r) + 1);
            // Example with length 5 and r = 12: the first sample counts 13 times (indices -12 to
            // 0), samples 1 to 4 once each, the last 8 more times (indices 5 to 12), together 25 =
            // 2 * 12 + 1.
            for (int j = 1; j <= last; ++j) sum += at(j);
            sum += at(last) * static_cast<float>(r - last);
        }
        for (int x = 0; x < length; ++x) {
            out[static_cast<std::size_t>(x) * stride] = sum / divisor;
            // Slides the window from x to x + 1: the sample at x + r + 1 enters, the one at x - r
            // leaves, both clamped like the first window so that the sum stays consistent. The
            // entering index is formed in long long because x + r + 1 could overflow int.
            sum += at(static_cast<int>(std::min<long long>(static_cast<long long>(x) + r + 1, last)));
            sum -= at(std::max(x - r, 0));
        }
    }
}

// Film pixels (value 0) 4-connected through film to the image edge.
FlagGrid borderReach(const std::vector<uint8_t>& mask, int w, int h) {
    return floodFromEdge(w, h, [&mask](std::size_t i) { return mask[i] == 0; });
}

// Thin-web test on an open grid (see thinFoil).
FlagGrid thinWebs(const FlagGrid& open, int w, int h, int radius) {
    const std::size_t n = open.size();
    std::vector<float> grid(n);
    // Two blurs act as a reach test. The first finds film pixels whose square holds no opening
    // (the cores), the second finds the film those cores reach; film left over is thin. With
    // radius 1, a web 2 pixels wide has an opening in every 3 x 3 square, so it has no core and is
    // thin; in a web 3 pixels wide the middle column is core and reaches both sides.
    for (std::size_t i = 0; i < n; ++i) grid[i] = open[i] ? 1.0f : 0.0f;
    const std::vector<float> b1 = boxBlur(std::move(grid), w, h, radius, 1);
    std::vector<float> core(n);
    for (std::size_t i = 0; i < n; ++i) core[i] = (!open[i] && b1[i] < kReachEpsilon) ? 1.0f : 0.0f;
    const std::vector<float> b2 = boxBlur(std::move(core), w, h, radius, 1);
    FlagGrid thin(n, 0);
    for (std::size_t i = 0; i < n; ++i) thin[i] = (!open[i] && b2[i] < kReachEpsilon) ? 1 : 0;
    return thin;
}

// The weights add up to 1, so the result stays on the scale of the colour channels; the brightness
// gap of 25 in computeWorkshop is on that scale too.
double luma(const StencilColor& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Figures of a layer before anything is measured: its id and colour, all amounts 0.
WorkshopLayerInfo emptyInfo(const StencilLayer& layer) {
    WorkshopLayerInfo info;
    info.id = layer.id();
    info.r = layer.color.r;
    info.g = layer.color.g;
    info.b = layer.color.b;
    return info;
}

}  // namespace

// Counts thin pixels per cell, then flood-fills over the cells that are full enough. Sparse cells
// neither start a group nor bridge two groups, and their pixels are missing from the weight.
std::vector<WeakSpot> findWeakSpots(const FlagGrid& thin, int w, int h) {
    std::vector<WeakSpot> spots;
    if (pixelCount(w, h) == 0 || thin.size() != pixelCount(w, h)) return spots;
    // Rounded up so that a partial cell at the right or bottom edge is counted too: a width of 25
    // gives 3 cells.
    const int cellsX = (w + 9) / 10, cellsY = (h + 9) / 10;
    std::vector<long long> counts(static_cast<std::size_t>(cellsX) * cellsY, 0);
    long long total = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (thin[static_cast<std::size_t>(y) * w + x]) {
                ++counts[static_cast<std::size_t>(y / 10) * cellsX + x / 10];
                ++total;
            }
        }
    }
    if (total == 0) return spots;
    std::vector<uint8_t> grouped(counts.size(), 0);
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < counts.size(); ++start) {
        if (grouped[start] || counts[start] < 6) continue;
        grouped[start] = 1;
        stack.push_back(start);
        double sumX = 0, sumY = 0;
        long long sumK = 0;
        while (!stack.empty()) {
            const std::size_t c = stack.back();
            stack.pop_back();
            const int cx = static_cast<int>(c % cellsX), cy = static_cast<int>(c / cellsX);
            const long long k = counts[c];
            // Each cell contributes its centre times its thin pixels. Two neighbouring cells with
            // centres at x = 5 and x = 15 and counts 6 and 18 give (30 + 270) / 24 = 12.5 and
            // weight 24.
            sumX += (cx + 0.5) * 10 * static_cast<double>(k);
            sumY += (cy + 0.5) * 10 * static_cast<double>(k);
            sumK += k;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= cellsX || ny >= cellsY) continue;
                    const std::size_t nc = static_cast<std::size_t>(ny) * cellsX + nx;
                    if (!grouped[nc] && counts[nc] >= 6) {
                        // Marked when pushed, not when popped, so a cell reachable from several
                        // neighbours enters the stack and the sums once.
                        grouped[nc] = 1;
                        stack.push_back(nc);
                    }
                }
            }
        }
        spots.push_back({{sumX / static_cast<double>(sumK), sumY / static_cast<double>(sumK)}, sumK});
    }
    return spots;
}

std::vector<float> boxBlur(std::vector<float> grid, int w, int h, int r, int passes) {
    // blurLines relies on this check: it clamps indices to 0 … length - 1, which needs at least
    // one sample per line, and reads w x h values without testing the size.
    if (r < 1 || passes < 1 || !validSize(w, h) || grid.size() != pixelCount(w, h)) return grid;
    std::vector<float> second(grid.size());
    for (int pass = 0; pass < passes; ++pass) {
        blurLines(grid.data(), second.data(), w, h, 1, static_cast<std::size_t>(w), r);
        blurLines(second.data(), grid.data(), h, w, static_cast<std::size_t>(w), 1, r);
    }
    return grid;
}

int thinCheckRadius(double minWebMM, double mmPerPx) {
    // Chooses the radius so that the diagonal of the test square, (2r + 1) * sqrt2 pixels, does
    // not exceed the minimum web, unless the lower limit of 1 applies. With 2 mm at 0.1 mm per
    // pixel: 20 / 1.414 - 1 = 13.14, halved 6.57, radius 6; the 13-pixel square has a diagonal of
    // about 18.4 pixels.
    const double radius = std::trunc((minWebMM / std::max(mmPerPx, 1e-9) / std::sqrt(2.0) - 1) * 0.5);
    if (!(radius >= 1)) return 1;  // also NaN
    // Capped before the conversion, since casting a double beyond the int range is undefined.
    return static_cast<int>(std::min(radius, 1e8));
}

FlagGrid thinFoil(const FlagGrid& open, int w, int h, int webR) {
    const std::size_t n = pixelCount(w, h);
    if (n == 0 || open.size() != n) return {};
    return thinWebs(open, w, h, webR);
}

FlagGrid openGrid(const StencilLayer& layer, std::size_t n) {
    FlagGrid open(n, 0);
    const MaskBytes* a = layer.maskA.get();
    if (!a || a->size() != n) return open;
    const MaskBytes* b = layer.maskB ? layer.maskB.get() : nullptr;
    // A second mask of the wrong length is ignored and maskA still counts, whereas a wrong maskA
    // leaves the whole layer closed.
    if (b && b->size() != n) b = nullptr;
    for (std::size_t i = 0; i < n; ++i) open[i] = ((*a)[i] == 255 || (b && (*b)[i] == 255)) ? 1 : 0;
    return open;
}

// Layers are taken as sprayed in list order. The open grids are built once and shared by the
// overlap, overspray and thin-web steps. The lightest-first order affects only riskSuggested; the
// per-layer figures keep the given order.
WorkshopAnalysis computeWorkshop(const std::vector<StencilLayer>& layers, int w, int h, double mmPerPx,
                                 double minWebMM, double fanMM, double nozzle) try {
    WorkshopAnalysis result;
    result.fanMM = fanMM;
    // Every figure is scaled by mmPerPx: a zero motif width (or a broken size) has no figures.
    if (!(mmPerPx > 0) || !std::isfinite(mmPerPx) || !validSize(w, h)) return result;
    const std::size_t n = pixelCount(w, h);
    const std::size_t c = layers.size();
    const double pixelArea = mmPerPx * mmPerPx;
    const bool anyFits = std::any_of(layers.begin(), layers.end(), [n](const StencilLayer& layer) {
        return layer.maskA && layer.maskA->size() == n;
    });
    if (!anyFits) {
        // No layer has a mask of this size: all figures are 0 and nothing needs a grid of w x h.
        for (const StencilLayer& layer : layers) result.layers.push_back(emptyInfo(layer));
        return result;
    }

    std::vector<FlagGrid> open;
    open.reserve(c);
    std::vector<double> lumas;
    for (const StencilLayer& layer : layers) {
        open.push_back(openGrid(layer, n));
        lumas.push_back(luma(layer.color));
    }

    // Common open pixels for each pair of layers, stored symmetrically so that risk can look up a
    // pair in either order without going through the pixels again.
    std::vector<long long> overlap(c * c, 0);
    for (std::size_t i = 0; i < c; ++i) {
        for (std::size_t j = i + 1; j < c; ++j) {
            long long common = 0;
            for (std::size_t p = 0; p < n; ++p) common += (open[i][p] && open[j][p]) ? 1 : 0;
            overlap[i * c + j] = overlap[j * c + i] = common;
        }
    }
    auto risk = [&](const std::vector<std::size_t>& order) {
        double sum = 0;
        for (std::size_t p = 0; p < order.size(); ++p) {
            for (std::size_t q = p + 1; q < order.size(); ++q) {
                // Counts a pair when the later layer is more than 25 lighter than the earlier one,
                // that is, light paint over dark. At 0.5 mm per pixel, luma 50 sprayed before luma
                // 200 with 1000 common pixels adds 250 mm²; the reverse order adds nothing.
                if (lumas[order[q]] - 25 > lumas[order[p]]) {
                    sum += static_cast<double>(overlap[order[p] * c + order[q]]) * pixelArea;
                }
            }
        }
        return sum;
    };
    std::vector<std::size_t> order(c);
    std::iota(order.begin(), order.end(), std::size_t{0});
    result.riskCurrent = risk(order);
    // Stable, so layers of equal brightness keep their given order. Afterwards no later layer is
    // lighter than an earlier one.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lumas[a] > lumas[b]; });
    result.riskSuggested = risk(order);

    // Reach of the spray beyond an opening in pixels, held between 1 and 60. A fan of 80 mm at 0.5
    // mm per pixel gives 4.8 / 0.5 = 9.6, so 9. The negated comparison also turns NaN into 1.
    double overspray = std::floor(0.06 * fanMM / mmPerPx);
    if (!(overspray >= 1)) overspray = 1;
    const int oversprayRadius = static_cast<int>(std::min(overspray, 60.0));
    const int thinRadius = thinCheckRadius(minWebMM, mmPerPx);

    // Union of the openings of the layers handled so far, which is the paint that overspray of a
    // later layer can land on.
    FlagGrid painted(n, 0);
    std::vector<WeakSpot> spots;
    for (std::size_t i = 0; i < c; ++i) {
        const FlagGrid& layerOpen = open[i];
        const long long openCount = std::count_if(layerOpen.begin(), layerOpen.end(), [](uint8_t v) { return v != 0; });
        WorkshopLayerInfo info = emptyInfo(layers[i]);
        info.areaMM2 = static_cast<double>(openCount) * pixelArea;
        // Grows linearly with area and nozzle: 10,000 mm² with nozzle 0.35 gives 100 * 0.004 * 1 *
        // 1.2 = 0.48.
        info.ml = info.areaMM2 / 100 * 0.004 * (nozzle / 0.35) * 1.2;

        if (i > 0 && openCount > 0) {
            std::vector<float> grid(n);
            for (std::size_t p = 0; p < n; ++p) grid[p] = layerOpen[p] ? 1.0f : 0.0f;
            const std::vector<float> reach = boxBlur(std::move(grid), w, h, oversprayRadius, 1);
            long long count = 0;
            for (std::size_t p = 0; p < n; ++p) {
                // Counts pixels near an opening but outside it, and only where an earlier layer
                // left paint; spray on unpainted ground is not counted. The first layer has
                // nothing beneath it and skips the blur.
                if (reach[p] > kReachEpsilon && !layerOpen[p] && painted[p]) ++count;
            }
            info.oversprayMM2 = static_cast<double>(count) * pixelArea;
        }
        for (std::size_t p = 0; p < n; ++p) {
            if (layerOpen[p]) painted[p] = 1;
        }
        if (openCount > 0) {
            std::vector<WeakSpot> found = findWeakSpots(thinWebs(layerOpen, w, h, thinRadius), w, h);
            // Taken before the spots of all layers are merged and cut to 400, so the thin counts
            // can add up to more than the number of hotspots.
            info.thinCount = static_cast<int>(found.size());
            spots.insert(spots.end(), found.begin(), found.end());
        }
        info.oversprayRatio = info.areaMM2 > 0 ? info.oversprayMM2 / info.areaMM2 : 0;
        result.layers.push_back(info);
    }

    // Equal weights keep layer order, then cell order, which makes the choice at the limit
    // repeatable.
    std::stable_sort(spots.begin(), spots.end(), [](const WeakSpot& a, const WeakSpot& b) { return a.weight > b.weight; });
    const std::size_t keep = std::min<std::size_t>(spots.size(), 400);
    for (std::size_t k = 0; k < keep; ++k) result.hotspots.push_back(spots[k].position);
    return result;
} catch (const std::bad_alloc&) {
    // A work size too large for memory: no figures.
    WorkshopAnalysis empty;
    empty.fanMM = fanMM;
    return empty;
}

// Labels the changed pixels once, then in each round floods from the edge, finds film that lost
// its connection and closes the changed groups touching it. Both masks use 0 for film. When memory
// runs out the result is an empty grid, not one of w x h false flags, so its size must be checked
// before indexing.
FlagGrid connectionsToRestore(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                              const FlagGrid& changed, int w, int h) try {
    const std::size_t n = pixelCount(w, h);
    FlagGrid result(n, 0);
    if (n == 0 || before.size() != n || after.size() != n || changed.size() != n) return result;

    const FlagGrid reachBefore = borderReach(before, w, h);

    // Groups of changed pixels, 8-connected, numbered in row order of their first pixel.
    constexpr int kNoGroup = -1;
    std::vector<int> group(n, kNoGroup);
    // Pixel indices by group number, so that a group can be closed whole without searching the
    // grid for it.
    std::vector<std::vector<std::size_t>> members;
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < n; ++start) {
        if (!changed[start] || group[start] != kNoGroup) continue;
        const int id = static_cast<int>(members.size());
        members.emplace_back();
        group[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            members[id].push_back(i);
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::size_t j = static_cast<std::size_t>(ny) * w + nx;
                    if (changed[j] && group[j] == kNoGroup) {
                        group[j] = id;
                        stack.push_back(j);
                    }
                }
            }
        }
    }

    // The masks as they stand with the groups restored so far; each round floods it anew, because
    // restored pixels are film again and can carry other film.
    std::vector<uint8_t> working = after;
    for (int round = 0; round < 4; ++round) {
        const FlagGrid reachNow = borderReach(working, w, h);
        FlagGrid lost(n, 0);
        bool anyLost = false;
        for (std::size_t i = 0; i < n; ++i) {
            // Film that was already loose in `before` does not count as lost, so it alone triggers
            // no restoring.
            if (working[i] == 0 && !reachNow[i] && reachBefore[i]) {
                lost[i] = 1;
                stack.push_back(i);
                anyLost = true;
            }
        }
        if (!anyLost) break;
        // The whole pieces of film that came loose.
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            auto grow = [&](std::size_t j) {
                // Film beside a lost pixel was itself connected before if it was film then. The
                // growth therefore adds pixels only where the working mask has film that `before`
                // had open.
                if (!lost[j] && working[j] == 0 && !reachNow[j]) {
                    lost[j] = 1;
                    stack.push_back(j);
                }
            };
            if (x > 0) grow(i - 1);
            if (x < w - 1) grow(i + 1);
            if (y > 0) grow(i - w);
            if (y < h - 1) grow(i + w);
        }
        std::vector<uint8_t> restore(members.size(), 0);
        bool anyRestore = false;
        for (std::size_t i = 0; i < n; ++i) {
            // Skips changed pixels that are film now, including those restored in an earlier
            // round, and groups already chosen in this one.
            if (group[i] == kNoGroup || working[i] == 0 || restore[group[i]]) continue;
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            // Only side neighbours count, matching the 4-connected reach: film touching at a
            // corner would still be loose after restoring.
            const bool touchesLost = (x > 0 && lost[i - 1]) || (x < w - 1 && lost[i + 1]) ||
                                     (y > 0 && lost[i - w]) || (y < h - 1 && lost[i + w]);
            if (touchesLost) {
                restore[group[i]] = 1;
                anyRestore = true;
            }
        }
        // Film was lost but no open changed pixel borders it, so further rounds would find the
        // same state.
        if (!anyRestore) break;
        for (std::size_t g = 0; g < members.size(); ++g) {
            if (!restore[g]) continue;
            for (std::size_t i : members[g]) {
                result[i] = 1;
                working[i] = 0;
            }
        }
    }
    return result;
} catch (const std::bad_alloc&) {
    return {};  // a work size too large for memory
}

// Results are matched to layers by index; a skipped layer keeps its zero entry so that the
// positions stay aligned.
std::vector<LayerFinding> layerFindings(const std::vector<StencilLayer>& layers, int w, int h, double mmPerPx) try {
    std::vector<LayerFinding> findings(layers.size());
    if (!(mmPerPx > 0) || !std::isfinite(mmPerPx) || !validSize(w, h)) return findings;
    const std::size_t n = pixelCount(w, h);
    // Clamped in double: a tiny scale must not overflow the conversion.
    const double minSize = std::clamp(std::floor(0.8 / (mmPerPx * mmPerPx)), 1.0, static_cast<double>(n) + 1);
    const std::size_t m = static_cast<std::size_t>(minSize);
    for (std::size_t k = 0; k < layers.size(); ++k) {
        const MaskBytes* a = layers[k].maskA.get();
        if (!a || a->size() != n) continue;
        const FlagGrid open = openGrid(layers[k], n);
        LayerFinding& finding = findings[k];
        const auto openCount = std::count_if(open.begin(), open.end(), [](uint8_t v) { return v != 0; });
        finding.openRatio = static_cast<double>(openCount) / static_cast<double>(n);
        forEachGroup4(
            w, h, [&](std::size_t i) { return open[i] != 0; },
            [&](const std::vector<std::size_t>& group) { finding.tinyHoles += group.size() < m ? 1 : 0; });
        forEachGroup4(
            w, h, [&](std::size_t i) { return open[i] == 0; },
            [&](const std::vector<std::size_t>& group) {
                // Film at the image border is held by the surrounding sheet, so only groups
                // without a border pixel, such as the inside of a ring-shaped opening, count as
                // islands.
                const bool touchesEdge = std::any_of(group.begin(), group.end(), [&](std::size_t i) {
                    const std::size_t x = i % static_cast<std::size_t>(w), y = i / static_cast<std::size_t>(w);
                    return x == 0 || y == 0 || x + 1 == static_cast<std::size_t>(w) || y + 1 == static_cast<std::size_t>(h);
                });
                finding.tinyIslands += (group.size() < m && !touchesEdge) ? 1 : 0;
            });
    }
    return findings;
} catch (const std::bad_alloc&) {
    return std::vector<LayerFinding>(layers.size());  // a work size too large for memory
}

}  // namespace stencil::StencilAnalysis
