#pragma once

// How the libraries (palettes, material profiles, settings templates) keep their lists in the
// preferences store: one JSON array of records under one key.

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/PreferencesStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stencil::LibraryStorage {

// The key under which a list's raw bytes are kept before a broken list is replaced.
inline std::string backupKey(const std::string& key) { return key + "_Backup"; }

// Decodes a JSON array of records (T::fromJson); nothing when any element fails (all or nothing).
template <class T>
std::optional<std::vector<T>> decodeList(const std::vector<uint8_t>& data) {
    auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!parsed) return std::nullopt;
    try {
        return JsonReader(*parsed).array<T>([](const JsonReader& e) { return T::fromJson(e); });
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Compact JSON array of the records; nothing when a record cannot be encoded.
template <class T>
std::optional<std::vector<uint8_t>> encodeList(const std::vector<T>& records) {
    try {
        OrderedJson array = OrderedJson::array();
        for (const T& r : records) array.push_back(r.toJson());
        const std::string text = dumpJson(array);
        return std::vector<uint8_t>(text.begin(), text.end());
    } catch (const EncodingError&) {
        return std::nullopt;
    }
}

// Writes the list under `key`; does nothing when encoding fails. Returns whether it wrote.
template <class T>
bool storeList(PreferencesStore& store, const std::string& key, const std::vector<T>& records) {
    auto data = encodeList(records);
    if (!data) return false;
    store.setData(key, *data);
    return true;
}

} // namespace stencil::LibraryStorage
