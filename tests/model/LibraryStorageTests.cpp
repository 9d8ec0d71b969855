#include <gtest/gtest.h>

#include "StencilCore/model/LibraryStorage.h"
#include "StencilCore/model/MaterialPreset.h"

#include <map>
#include <string>

using namespace stencil;

namespace library_storage_tests {

// Records x, y, z with fixed ids; a name ending in "'" is an edited record.
const Uuid ids[] = {Uuid::random(), Uuid::random(), Uuid::random(), Uuid::random()};

MaterialPreset record(const std::string& name) {
    const std::size_t slot = static_cast<std::size_t>(name[0] - 'w');
    return MaterialPreset{ids[slot], name, 5, 1, 2, 20, 40, 0};
}

std::vector<MaterialPreset> list(const std::vector<std::string>& names) {
    std::vector<MaterialPreset> out;
    for (const auto& n : names) out.push_back(record(n));
    return out;
}

std::vector<std::string> names(const std::vector<MaterialPreset>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.name);
    return out;
}


// This window's changes (base to ours) made on the newest stored list (theirs), by record id.
TEST(LibraryStorageTest, MergeKeepsBothWindowsChanges) {
    struct Case {
        const char* what;
        std::vector<std::string> base, ours, theirs, merged;
    };
    const Case cases[] = {
        {"both added", {"x"}, {"x", "y"}, {"x", "z"}, {"x", "z", "y"}},
        {"removed here, unchanged there", {"x", "y"}, {"x"}, {"x", "y"}, {"x"}},
        {"removed here, edited there", {"x", "y"}, {"x"}, {"x", "y'"}, {"x", "y'"}},
        {"edited here, removed there: the edit comes back", {"x", "y"}, {"x", "y'"}, {"x"}, {"x", "y'"}},
        {"edited in both: this window's edit", {"x"}, {"x'"}, {"x''"}, {"x'"}},
        {"removed in both", {"x", "y"}, {"x"}, {"x"}, {"x"}},
        {"nothing changed here: their order", {"x", "y"}, {"x", "y"}, {"y", "x"}, {"y", "x"}},
        {"edited here, reordered there", {"x", "y", "z"}, {"x", "y'", "z"}, {"z", "y", "x"}, {"z", "y'", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(LibraryStorage::mergeLists(list(c.base), list(c.ours), list(c.theirs))), c.merged)
            << c.what;
    }
}

// A store on a file that cannot be written for a while: updateData fails and keeps nothing; the change a
// caller hands to keepUpdating is made on the newest stored data with the first write that succeeds.
class FailingStore final : public PreferencesStore {
public:
    std::optional<std::vector<uint8_t>> data(const std::string& key) const override { return stored_.data(key); }
    int64_t integer(const std::string& key) const override { return stored_.integer(key); }
    bool boolean(const std::string& key) const override { return stored_.boolean(key); }
    bool contains(const std::string& key) const override { return stored_.contains(key); }
    void setData(const std::string& key, const std::vector<uint8_t>& value) override { stored_.setData(key, value); }
    void setInteger(const std::string& key, int64_t value) override { stored_.setInteger(key, value); }
    void setBoolean(const std::string& key, bool value) override { stored_.setBoolean(key, value); }
    bool updateData(const std::string& key, const DataChange& change) override {
        if (failing) return false;
        writeKept();
        return stored_.updateData(key, change);
    }
    void keepUpdating(const std::string& key, DataChange change) override { kept_[key] = std::move(change); }
    // The next write of the store, once it can write again.
    void writeKept() {
        for (auto& [key, change] : kept_) stored_.updateData(key, change);
        kept_.clear();
    }

    bool failing = false;

private:
    InMemoryPreferencesStore stored_;
    std::map<std::string, DataChange> kept_;
};

// A change that could not be stored is not taken for stored: the window's base stays, and its changes are
// merged into what another window stored meanwhile with the next write, never written over it.
TEST(LibraryStorageTest, AChangeThatWasNotStoredStaysPendingAndIsMergedLater) {
    const std::string key = "library";
    FailingStore store;
    ASSERT_TRUE(LibraryStorage::storeList(store, key, list({"x"})));
    const std::vector<MaterialPreset> base = list({"x"});

    store.failing = true;
    const auto attempt = LibraryStorage::storeMerged(store, key, base, base, [](std::vector<MaterialPreset>& l) {
        l.push_back(record("y"));
    });
    EXPECT_FALSE(attempt.stored) << "the store wrote nothing";
    EXPECT_EQ(names(attempt.list), (std::vector<std::string>{"x", "y"})) << "the window keeps its change";
    EXPECT_EQ(names(*LibraryStorage::decodeList<MaterialPreset>(*store.data(key))), (std::vector<std::string>{"x"}));

    // Another window stores its own record meanwhile, then this store writes again.
    store.failing = false;
    ASSERT_TRUE(LibraryStorage::storeList(store, key, list({"x", "z"})));
    store.writeKept();
    EXPECT_EQ(names(*LibraryStorage::decodeList<MaterialPreset>(*store.data(key))),
              (std::vector<std::string>{"x", "z", "y"}));
}

}  // namespace library_storage_tests
