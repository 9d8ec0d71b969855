#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stencil {

// The pixels of a w x h grid (row by row) that `passable(index)` admits and that reach the edge of
// the grid through admitted pixels, by 4-connectivity (left, right, up, down); the seeds are the
// admitted pixels of the first and last row and column. Returns one flag per pixel (1 = reached);
// empty when w or h is below 1. Explicit stack, no recursion.
template <typename Passable>
std::vector<uint8_t> floodFromEdge(int w, int h, Passable passable) {
    if (w < 1 || h < 1) return {};
    std::vector<uint8_t> reach(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::vector<std::size_t> stack;
    auto seed = [&](std::size_t i) {
        if (!reach[i] && passable(i)) {
            reach[i] = 1;
            stack.push_back(i);
        }
    };
    for (int x = 0; x < w; ++x) {
        seed(static_cast<std::size_t>(x));
        seed(static_cast<std::size_t>(h - 1) * w + x);
    }
    for (int y = 0; y < h; ++y) {
        seed(static_cast<std::size_t>(y) * w);
        seed(static_cast<std::size_t>(y) * w + (w - 1));
    }
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        if (x > 0) seed(i - 1);
        if (x < w - 1) seed(i + 1);
        if (y > 0) seed(i - w);
        if (y < h - 1) seed(i + w);
    }
    return reach;
}

// Calls `visit(pixels)` once for every 4-connected group of pixels of a w x h grid for which
// `member(index)` holds, in the row order of each group's first pixel; `pixels` lists the group's
// indices in visiting order. Explicit stack, no recursion.
template <typename Member, typename Visit>
void forEachGroup4(int w, int h, Member member, Visit visit) {
    if (w < 1 || h < 1) return;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<uint8_t> seen(n, 0);
    std::vector<std::size_t> stack, pixels;
    for (std::size_t start = 0; start < n; ++start) {
        if (seen[start] || !member(start)) continue;
        seen[start] = 1;
        stack.push_back(start);
        pixels.clear();
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            pixels.push_back(i);
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            auto push = [&](std::size_t j) {
                if (!seen[j] && member(j)) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            };
            if (x > 0) push(i - 1);
            if (x < w - 1) push(i + 1);
            if (y > 0) push(i - w);
            if (y < h - 1) push(i + w);
        }
        visit(static_cast<const std::vector<std::size_t>&>(pixels));
    }
}

}  // namespace stencil
