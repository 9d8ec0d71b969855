#include <gtest/gtest.h>

#include "StencilCore/graphics/ContentHash.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace stencil;

namespace {

std::string hex(const ContentHash::Digest& digest)
{
    std::string out;
    char byte[3];
    for (uint8_t b : digest) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        out += byte;
    }
    return out;
}

std::span<const uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The stamp must be SHA-256 itself: the published test vectors, whole and added in pieces.
TEST(ContentHash, GivesSha256)
{
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(ContentHash::of(bytesOf(c.text))), c.digest) << c.text.size() << " bytes";
        ContentHash pieces;
        for (std::size_t at = 0; at < c.text.size(); at += 7777)
            pieces.add(bytesOf(c.text).subspan(at, std::min<std::size_t>(7777, c.text.size() - at)));
        EXPECT_EQ(hex(pieces.result()), c.digest) << c.text.size() << " bytes in pieces";
    }
}

TEST(ContentHash, OfAFileIsOfItsBytes)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("content-hash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string bytes(3 << 20, '\0');  // over several read slices
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 >> 3);
    const std::filesystem::path file = folder / "p.pellmor";
    std::ofstream(file, std::ios::binary) << bytes;
    const auto digest = ContentHash::ofFile(file.string());
    ASSERT_TRUE(digest);
    EXPECT_EQ(*digest, ContentHash::of(bytesOf(bytes)));
    EXPECT_FALSE(ContentHash::ofFile((folder / "missing").string()));
    std::filesystem::remove_all(folder);
}
