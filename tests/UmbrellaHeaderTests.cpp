// The umbrella header must stand on its own: every engine header compiles together in one unit.
#include "StencilCore/StencilCore.h"

#include <gtest/gtest.h>

TEST(UmbrellaHeaderTest, CoreTypesAreReachable) {
    stencil::StencilColor c(1, 2, 3);
    EXPECT_EQ(c.hex(), "#030201");
}
