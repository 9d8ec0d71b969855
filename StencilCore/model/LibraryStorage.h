#pragma once

// How the libraries (palettes, material profiles, settings templates) keep their lists in the
// preferences store: one JSON array of records under one key. Every window of the program keeps a copy of
// each list, so a change is stored as this window's changes merged into the newest stored list (record by
// record, by id), never as the window's whole copy.

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/PreferencesStore.h"

#include <optional>
#include <utility>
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

// This window's changes of a list (from `base`, the list as last read or stored, to `ours`) made on
// `theirs`, the newest stored list, by record id: a record added or changed here is taken from `ours`; a
// record removed here goes unless the other window changed it meanwhile. A record changed here that the
// other window removed comes back: the edit is the latest word on it, and nothing typed is lost (removing it
// again is one click). The rest and the order are `theirs`; records added here go at the end.
template <class T>
std::vector<T> mergeLists(const std::vector<T>& base, const std::vector<T>& ours, const std::vector<T>& theirs) {
    if (ours == base) return theirs;
    const auto find = [](const std::vector<T>& list, const auto& id) -> const T* {
        for (const T& r : list)
            if (r.id == id) return &r;
        return nullptr;
    };
    std::vector<T> merged;
    for (const T& t : theirs) {
        const T* b = find(base, t.id);
        const T* o = find(ours, t.id);
        if (!o) {
            if (!b || !(*b == t)) merged.push_back(t);  // added there, or changed there and removed here
        } else {
            merged.push_back(b && *o == *b ? t : *o);
        }
    }
    for (const T& o : ours) {
        if (find(theirs, o.id)) continue;
        const T* b = find(base, o.id);
        if (!b || !(*b == o)) merged.push_back(o);  // added here, or changed here and removed there
    }
    return merged;
}

template <class T>
struct Stored {
    std::vector<T> list;  // the window's list from now on
    bool stored;          // whether it reached the store (then it is the window's base as well)
};

// Stores a change of a list in one step under the store's lock: this window's changes (`base` to `ours`)
// are merged into the newest stored list, `change` is applied to the result, and the result is written,
// unless it cannot be encoded (then nothing is written). A missing or unreadable stored list counts as
// `base`. When the store cannot write, the result is the window's list all the same and stays pending: its
// changes from `base` are merged into the newest stored list again with the store's next write (never the
// whole list written over what another window stored meanwhile), and `base` stays the window's base.
template <class T, class Fn>
Stored<T> storeMerged(PreferencesStore& store, const std::string& key, const std::vector<T>& base,
                      const std::vector<T>& ours, Fn&& change) {
    Stored<T> result{ours, false};
    bool encoded = false;
    bool made = false;
    const auto merge = [&](const std::optional<std::vector<uint8_t>>& data) {
        made = true;
        const std::optional<std::vector<T>> theirs = data ? decodeList<T>(*data) : std::nullopt;
        result.list = mergeLists(base, ours, theirs ? *theirs : base);
        change(result.list);
        std::optional<std::vector<uint8_t>> encodedList = encodeList(result.list);
        encoded = encodedList.has_value();
        return encodedList;
    };
    const bool stored = store.updateData(key, merge);
    // A store that failed before it read anything: the change is made on the list as this window knows it.
    if (!stored && !made) merge(store.data(key));
    result.stored = stored && encoded;
    if (!stored && encoded) {
        // `change` is already in the list; the kept change only carries this window's list forward.
        store.keepUpdating(key, [base, list = result.list](const std::optional<std::vector<uint8_t>>& data) {
            const std::optional<std::vector<T>> theirs = data ? decodeList<T>(*data) : std::nullopt;
            return encodeList(mergeLists(base, list, theirs ? *theirs : base));
        });
    }
    return result;
}

template <class T>
struct Reloaded {
    std::vector<T> stored;  // the newest stored list: the new base
    std::vector<T> list;    // with this window's unsaved changes on it
};

// What another window stored under `key` since `base`, with this window's unsaved changes (`base` to
// `ours`) on it; nothing when the stored list is `base`, missing or unreadable.
template <class T>
std::optional<Reloaded<T>> reloadMerged(const PreferencesStore& store, const std::string& key,
                                        const std::vector<T>& base, const std::vector<T>& ours) {
    const auto data = store.data(key);
    if (!data) return std::nullopt;
    auto theirs = decodeList<T>(*data);
    if (!theirs || *theirs == base) return std::nullopt;
    std::vector<T> list = mergeLists(base, ours, *theirs);
    return Reloaded<T>{std::move(*theirs), std::move(list)};
}

} // namespace stencil::LibraryStorage
