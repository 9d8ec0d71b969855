#pragma once
// Binary PBM (P4) files of masks for the bench tools: potrace reads the same files.

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "StencilCore/graphics/LargeBuffer.h"
#include "StencilCore/model/Mask.h"

namespace stencil::bench {

// Binary PBM (P4): set bits are black, which potrace traces; we write the open film (255) as black.
inline bool writePBM(const std::string& path, const MaskBytes& mask, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "P4\n" << w << " " << h << "\n";
    const int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x)
            if (mask[size_t(y) * size_t(w) + size_t(x)] >= 128) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.write(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
    return bool(out);
}

// Reads into a mask of w × h bytes (0 or 255) in the engine's large-array memory: a tracer program reads
// its picture once and traces it, so the mask's fresh pages are touched in huge pages where possible.
inline bool readPBM(const std::string& path, LargeBuffer& mask, int& w, int& h) {
    // Each PBM byte holds eight pixels, most significant bit first: expanded through a table.
    static const auto expanded = [] {
        std::array<std::array<uint8_t, 8>, 256> t{};
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b) t[size_t(v)][size_t(b)] = (v >> (7 - b)) & 1 ? 255 : 0;
        return t;
    }();
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    if (!(in >> magic) || magic != "P4" || !(in >> w >> h) || w <= 0 || h <= 0 || w > 100000 || h > 100000)
        return false;
    in.get();  // the single white space after the header
    const int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    mask = LargeBuffer(size_t(w) * size_t(h));  // every byte is written below
    for (int y = 0; y < h; ++y) {
        if (!in.read(reinterpret_cast<char*>(row.data()), rowBytes)) return false;
        uint8_t* out = mask.data() + size_t(y) * size_t(w);
        int x = 0;
        for (; x + 8 <= w; x += 8) std::memcpy(out + x, expanded[row[size_t(x) >> 3]].data(), 8);
        for (; x < w; ++x) out[x] = uint8_t(0 - ((row[size_t(x) >> 3] >> (7 - (x & 7))) & 1));
    }
    return true;
}

}  // namespace stencil::bench
