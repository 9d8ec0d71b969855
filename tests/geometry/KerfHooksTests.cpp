/*
 * Exercises an optional compensator callback that may replace a list of paths before use. With a
 * callback, a non-empty list and a positive scale, apply yields the outcome's paths and analyze
 * the whole outcome. Otherwise apply hands back its input and analyze yields nothing. The tests
 * use local hooks objects, except the last, which reads the process-wide one and leaves it
 * unchanged.
 */
#include "StencilCore/geometry/KerfHooks.h"

#include <gtest/gtest.h>

namespace stencil {
namespace {

PathList twoPaths() {
    PathBuilder a;
    a.addRect({0, 0, 10, 10});
    PathBuilder b;
    b.addRect({20, 0, 5, 5});
    return {a.build(), b.build()};
}

TEST(KerfHooksTest, WithoutCompensatorPathsPassThrough) {
    KerfHooks hooks;
    const PathList paths = twoPaths();
    EXPECT_FALSE(hooks.isActive());
    EXPECT_EQ(hooks.apply(paths, 0.25), paths);
    EXPECT_FALSE(hooks.analyze(paths, 0.25).has_value());
    EXPECT_EQ(hooks.kerfMM(), 0.0);
}

TEST(KerfHooksTest, CompensatorRunsOnlyForPathsAndPositiveScale) {
    KerfHooks hooks;
    int calls = 0;
    double seenScale = 0;
    hooks.setCompensator([&](const PathList& paths, double mmPerPixel) {
        ++calls;
        seenScale = mmPerPixel;
        // Taking front() needs a non-empty list, so the empty-input call below must never get
        // here.
        return KerfHooks::Outcome{{paths.front()}, 1, 0};
    });
    const PathList paths = twoPaths();
    EXPECT_TRUE(hooks.isActive());

    EXPECT_EQ(hooks.apply({}, 0.25), PathList{});
    EXPECT_EQ(hooks.apply(paths, 0.0), paths);
    EXPECT_EQ(hooks.apply(paths, -1.0), paths);
    EXPECT_FALSE(hooks.analyze(paths, 0.0).has_value());
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(hooks.apply(paths, 0.25), PathList{paths.front()});
    const auto outcome = hooks.analyze(paths, 0.5);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->vanished, 1);
    EXPECT_EQ(outcome->shrunk, 0);
    // The scale comes from the latest call: apply passed 0.25, then analyze passed 0.5. Two calls
    // in total show that analyze ran the callback again.
    EXPECT_EQ(seenScale, 0.5);
    EXPECT_EQ(calls, 2);

    // An empty function uninstalls the compensator, so both paths come back instead of one.
    hooks.setCompensator({});
    EXPECT_FALSE(hooks.isActive());
    EXPECT_EQ(hooks.apply(paths, 0.25), paths);
}

TEST(KerfHooksTest, CompensatorMayReadTheHooksWithoutDeadlock) {
    // The compensator is called outside the lock, so it can read kerfMM from the same object.
    KerfHooks hooks;
    hooks.setKerfMM(0.3);
    double seenKerf = 0;
    hooks.setCompensator([&](const PathList& paths, double) {
        seenKerf = hooks.kerfMM();
        return KerfHooks::Outcome{paths, 0, static_cast<int>(paths.size())};
    });
    const auto outcome = hooks.analyze(twoPaths(), 1.0);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(seenKerf, 0.3);
    // The callback reports the list size as shrunk, and twoPaths() supplies 2.
    EXPECT_EQ(outcome->shrunk, 2);
}

TEST(KerfHooksTest, ProcessWideInstanceIsSharedAndInactive) {
    KerfHooks& first = StencilExporter::kerfHooks();
    EXPECT_EQ(&first, &StencilExporter::kerfHooks());
    EXPECT_FALSE(first.isActive());
    const PathList paths = twoPaths();
    EXPECT_EQ(first.apply(paths, 0.25), paths);
}

} // namespace
} // namespace stencil
