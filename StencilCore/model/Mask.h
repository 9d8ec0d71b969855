#pragma once
// Masks: one byte per work-image pixel, row by row from the top row (pixel (x, y) at y × width + x).
// 255 marks where the film is open (paint passes), 0 where it stays. Producers write only 0 and 255;
// each reader states its test (≥ 128, == 255, or != 0).
//
// Inside layers a mask is an immutable shared buffer (`Mask`), so copying a layer list, an undo step or a
// task snapshot shares the bytes. Code that changes a mask works on `MaskBytes` and wraps the result.

#include <cstdint>
#include <memory>
#include <vector>

namespace stencil {

using MaskBytes = std::vector<uint8_t>;
using Mask = std::shared_ptr<const MaskBytes>;

inline Mask makeMask(MaskBytes bytes) { return std::make_shared<const MaskBytes>(std::move(bytes)); }

// The bytes of a mask, or an empty buffer for an absent one.
inline const MaskBytes& maskBytes(const Mask& m) {
    static const MaskBytes empty;
    return m ? *m : empty;
}

}  // namespace stencil
