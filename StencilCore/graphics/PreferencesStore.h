#pragma once
// The per-user preferences store the libraries keep their lists in. The application backs it with its
// settings file, which every window of the program shares key by key (a write stores only the keys this
// window set, so what another window stored meanwhile stays); tests and batch jobs use the in-memory store.
// Values keep their type: data read from a key that holds an integer is absent, an integer read from a key
// that holds data is 0.

#include <cstdint>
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
