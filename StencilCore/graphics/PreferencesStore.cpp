/*
 * Typed reads over the variant map: each method looks the key up once and then asks which
 * alternative is held, so a missing key and a value of an unrelated type give the same empty
 * result.
 */
#include "StencilCore/graphics/PreferencesStore.h"

namespace stencil {

std::optional<std::vector<uint8_t>> InMemoryPreferencesStore::data(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* d = std::get_if<std::vector<uint8_t>>(&it->second)) return *d;
    return std::nullopt;
}

int64_t InMemoryPreferencesStore::integer(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    if (auto* i = std::get_if<int64_t>(&it->second)) return *i;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return 0;
}

bool InMemoryPreferencesStore::boolean(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    // A stored 7 or -1 reads as true here, while integer() still returns the number itself.
    if (auto* i = std::get_if<int64_t>(&it->second)) return *i != 0;
    return false;
}

}  // namespace stencil
