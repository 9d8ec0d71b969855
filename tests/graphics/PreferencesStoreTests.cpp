/*
 * Checks that an in-memory store answers reads of an absent key with an empty optional, 0 or
 * false, and that values read as another type give either a conversion, as true to 1, or the
 * default.
 */
#include <gtest/gtest.h>

#include "StencilCore/graphics/PreferencesStore.h"

using namespace stencil;

TEST(PreferencesStoreTest, DefaultsAndTypedValues) {
    InMemoryPreferencesStore store;
    EXPECT_FALSE(store.data("k"));
    EXPECT_EQ(store.integer("k"), 0);
    EXPECT_FALSE(store.boolean("k"));
    store.setData("d", {1, 2});
    store.setInteger("i", 7);
    store.setBoolean("b", true);
    EXPECT_EQ(store.data("d"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(store.integer("i"), 7);
    EXPECT_TRUE(store.boolean("b"));
    EXPECT_EQ(store.integer("b"), 1);
    EXPECT_FALSE(store.data("i"));   // an integer is no data
    EXPECT_EQ(store.integer("d"), 0);
    store.setInteger("i", -3);       // a later write wins
    EXPECT_EQ(store.integer("i"), -3);
}
