#pragma once
// The per-user preferences store the libraries keep their lists in. The application backs it with its
// settings file, which every window of the program shares key by key (a write stores only the keys this
// window set, so what another window stored meanwhile stays); tests and batch jobs use the in-memory store.
// A key two windows both change (a library's list) is changed with updateData, which reads the newest
// stored value and writes the result as one step.
// Values keep their type: data read from a key that holds an integer is absent, an integer read from a key
// that holds data is 0.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace stencil {

class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    // The data stored under `key`; nothing when none is stored (or the key holds another type).
    virtual std::optional<std::vector<uint8_t>> data(const std::string& key) const = 0;
    // The integer under `key`; 0 when none is stored. A stored Boolean reads as 0 or 1.
    virtual int64_t integer(const std::string& key) const = 0;
    // The Boolean under `key`; false when none is stored. A stored integer reads as "not 0".
    virtual bool boolean(const std::string& key) const = 0;
    virtual bool contains(const std::string& key) const = 0;
    virtual void setData(const std::string& key, const std::vector<uint8_t>& value) = 0;
    virtual void setInteger(const std::string& key, int64_t value) = 0;
    virtual void setBoolean(const std::string& key, bool value) = 0;

    // What a change makes of the stored data (nothing when none is stored); nothing leaves the key as it is.
    using DataChange = std::function<std::optional<std::vector<uint8_t>>(const std::optional<std::vector<uint8_t>>&)>;
    // Replaces the data under `key` by what `change` makes of the newest stored data: what another window
    // stored under the key, with this store's own unsaved changes of other keys. No other window's write
    // falls between the read and the write, which happens at once. `change` may be called more than once,
    // and only during the call. Returns whether the result was stored; when it was not (the store's file
    // could not be written), the key keeps its stored data and nothing of the change is pending: hand the
    // change to keepUpdating(), so that it is made on the newest data again with a later write.
    virtual bool updateData(const std::string& key, const DataChange& change) {
        if (auto changed = change(data(key))) setData(key, *changed);
        return true;
    }
    // Makes `change` (kept, so it holds what it needs by value) on the newest stored data of `key` with each
    // of the store's later writes until one of them stores the result; it replaces a change kept for `key`
    // before. A store whose writes cannot fail (the in-memory store) has nothing to keep.
    virtual void keepUpdating(const std::string& key, DataChange change) {
        (void)key;
        (void)change;
    }
};

class InMemoryPreferencesStore final : public PreferencesStore {
public:
    std::optional<std::vector<uint8_t>> data(const std::string& key) const override;
    int64_t integer(const std::string& key) const override;
    bool boolean(const std::string& key) const override;
    bool contains(const std::string& key) const override { return values_.count(key) != 0; }
    void setData(const std::string& key, const std::vector<uint8_t>& value) override { values_[key] = value; }
    void setInteger(const std::string& key, int64_t value) override { values_[key] = value; }
    void setBoolean(const std::string& key, bool value) override { values_[key] = value; }

private:
    std::map<std::string, std::variant<std::vector<uint8_t>, int64_t, bool>> values_;
};

}  // namespace stencil
