// Fuzz target: any bytes through the picture decoders, at full size and reduced to the work size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "StencilCore/graphics/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    stencil::ImageFile::decode(bytes);
    stencil::ImageFile::decode(bytes, 64);
    return 0;
}
