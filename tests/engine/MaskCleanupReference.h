#pragma once
// Plain definitions of the mask clean-up the engine's optimised passes are checked against: regions by
// breadth-first search with bounds checks, the majority by counting each 3 x 3 window, the bleed by
// scanning each clipped square window.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "StencilCore/model/Mask.h"

namespace stencil::cleanupreference {

// Regions of `target` (8- or 4-connected) smaller than `minArea` take `replacement`; film regions (target 0)
// touching the border stay.
inline void fillSmallRegions(uint8_t target, uint8_t replacement, bool eight, int w, int h, MaskBytes& m,
                             int minArea) {
    std::vector<char> seen(m.size(), 0);
    for (int s = 0; s < w * h; ++s) {
        if (seen[s] || m[s] != target) continue;
        std::vector<int> members{s};
        seen[s] = 1;
        bool border = false;
        for (size_t k = 0; k < members.size(); ++k) {
            const int x = members[k] % w, y = members[k] / w;
            border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int j = ny * w + nx;
                    if (seen[j] || m[j] != target) continue;
                    seen[j] = 1;
                    members.push_back(j);
                }
            }
        }
        if (static_cast<int>(members.size()) >= minArea || (target == 0 && border)) continue;
        for (int i : members) m[i] = replacement;
    }
}

// Small openings go (8-connected), small film pieces close (4-connected), then every inner pixel takes
// the majority of its 3 x 3 window (the outermost pixels keep their value).
inline MaskBytes cleanMask(MaskBytes m, int w, int h, int minArea) {
    if (minArea < 2) return m;
    fillSmallRegions(255, 0, true, w, h, m, minArea);
    fillSmallRegions(0, 255, false, w, h, m, minArea);
    if (w < 3 || h < 3) return m;
    MaskBytes out = m;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) count += m[(y + dy) * w + x + dx] != 0;
            }
            out[y * w + x] = count >= 5 ? 255 : 0;
        }
    }
    return out;
}

// Maximum over the odd square window of side min(w, h, 2 * radius + 1), clipped at the border.
inline MaskBytes bleedMask(const MaskBytes& m, int w, int h, int radius) {
    int s = std::min(std::min(w, h), 2 * radius + 1);
    if (s % 2 == 0) --s;
    if (s < 3) return m;
    const int r = s / 2;
    MaskBytes out(m.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy) {
                for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx) v = std::max(v, m[yy * w + xx]);
            }
            out[y * w + x] = v;
        }
    }
    return out;
}

}  // namespace stencil::cleanupreference
