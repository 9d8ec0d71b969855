/*
 * Checks that observers are called in the order they were added, and that one removed during a
 * notification is still called in that round and gone from the next.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/Observable.h"

#include <string>
#include <vector>

using namespace stencil;

TEST(ObserverListTest, CallsInOrderAndSurvivesRemovalDuringNotification) {
    ObserverList list;
    std::vector<std::string> calls;
    ObserverList::Token second = 0;
    list.addObserver([&](std::string_view p) {
        calls.push_back("first:" + std::string(p));
        list.removeObserver(second);  // takes effect from the next notification
    });
    // The first observer captures this token by reference, so it must be assigned before the first
    // notification.
    second = list.addObserver([&](std::string_view p) { calls.push_back("second:" + std::string(p)); });
    EXPECT_EQ(list.addObserver(nullptr), 0u);
    EXPECT_EQ(list.observerCount(), 2u);

    list.notifyWillChange("palettes");
    list.notifyWillChange("presets");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:palettes", "second:palettes", "first:presets"}));
    EXPECT_EQ(list.observerCount(), 1u);
    list.removeObserver(12345);  // unknown token: nothing happens
    EXPECT_EQ(list.observerCount(), 1u);
}
