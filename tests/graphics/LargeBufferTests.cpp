// Large working arrays: every byte usable, large blocks aligned and marked for transparent huge pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "StencilCore/graphics/LargeBuffer.h"

using namespace stencil;

namespace {

// The VmFlags line of the mapping of this process that holds `address`, or "" when none does.
std::string mappingFlags(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = from <= a && a < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

}  // namespace

TEST(LargeBufferTest, EveryByteOfSmallAndLargeBlocksIsUsable) {
    for (size_t bytes : {size_t(0), size_t(1), size_t(4096), size_t(1) << 20, size_t(1602) * 1202, size_t(5) << 20}) {
        LargeBuffer buffer(bytes);
        ASSERT_EQ(buffer.size(), bytes);
        ASSERT_EQ(buffer.bytes().size(), bytes);
        if (bytes == 0) continue;
        ASSERT_NE(buffer.data(), nullptr);
        for (size_t i = 0; i < bytes; ++i) buffer.data()[i] = uint8_t(i * 7);
        size_t wrong = 0;
        for (size_t i = 0; i < bytes; ++i) wrong += buffer.data()[i] != uint8_t(i * 7);
        EXPECT_EQ(wrong, 0u) << bytes << " bytes";
    }
}

TEST(LargeBufferTest, LargeBlocksStartOnAHugePageAndAskForHugePages) {
    LargeBuffer large(size_t(1602) * 1202);  // a mask of a 1600 x 1200 picture with its frame
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large.data()) % (size_t(2) << 20), 0u);
    const std::string flags = mappingFlags(large.data());
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;

    LargeBuffer small(64 * 1024);
    EXPECT_EQ(mappingFlags(small.data()).find(" hg"), std::string::npos);
}

TEST(LargeBufferTest, MovingHandsOverTheBlock) {
    LargeBuffer a(size_t(3) << 20);
    uint8_t* block = a.data();
    block[0] = 42;
    LargeBuffer b(std::move(a));
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b.size(), size_t(3) << 20);
    EXPECT_EQ(a.data(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_EQ(a.size(), 0u);
    LargeBuffer c(16);
    c = std::move(b);
    EXPECT_EQ(c.data(), block);
    EXPECT_EQ(c.data()[0], 42);
}
