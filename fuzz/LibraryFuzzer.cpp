// Fuzz target: any bytes as each stored library list (palettes, material profiles, settings
// templates) and as a substrate format catalogue.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "StencilCore/model/LibraryStorage.h"
#include "StencilCore/model/MaterialPreset.h"
#include "StencilCore/model/ModelJson.h"
#include "StencilCore/model/SettingsTemplate.h"
#include "StencilCore/model/StencilPalette.h"
#include "StencilCore/model/SubstrateFormats.h"

namespace {

template <class T>
void roundTrip(const std::vector<uint8_t>& bytes) {
    if (const auto list = stencil::LibraryStorage::decodeList<T>(bytes)) stencil::LibraryStorage::encodeList(*list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    roundTrip<stencil::StencilPalette>(bytes);
    roundTrip<stencil::MaterialPreset>(bytes);
    roundTrip<stencil::SettingsTemplate>(bytes);
    roundTrip<stencil::SubstrateFormat>(bytes);
    return 0;
}
