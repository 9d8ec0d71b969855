#include <gtest/gtest.h>

#include "StencilCore/model/LibraryStorage.h"
#include "StencilCore/model/MaterialPreset.h"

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

}  // namespace library_storage_tests
