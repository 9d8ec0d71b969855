#include <gtest/gtest.h>

#include "ChildTestRun.h"
#include "StencilCore/graphics/ContentHash.h"
#include "StencilCore/graphics/ParallelWork.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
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

// The engine's worker threads live until the pool is joined at the very end of the process, after
// libcrypto's own clean-up would have run. A worker that hashed must not leave its libcrypto state
// behind: under LeakSanitizer the process would then fail at exit (it did, now and then, whenever a
// worker and not the calling thread wrote the first file of an export).
TEST(ContentHash, WorkerThreadsThatHashedLeaveNothingBehindAtExit)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a build with LeakSanitizer sees what is left at exit";
#endif
    if (testsupport::ChildTestRun::inChild()) {
        stencil::ParallelWork::setThreadCount(4);
        std::mutex lock;
        std::set<std::thread::id> hashedOn;
        const auto caller = std::this_thread::get_id();
        // Each piece waits (bounded) until a worker has joined in, so a worker surely hashes.
        std::atomic<bool> workerIn{false};
        stencil::ParallelWork::forEach(16, [&](size_t i) {
            if (std::this_thread::get_id() != caller) workerIn = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!workerIn && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            const std::string text = "piece " + std::to_string(i);
            (void)ContentHash::of(bytesOf(text));
            const std::lock_guard<std::mutex> hold(lock);
            hashedOn.insert(std::this_thread::get_id());
        });
        ASSERT_TRUE(std::any_of(hashedOn.begin(), hashedOn.end(), [&](auto id) { return id != caller; }))
            << "no worker thread hashed";
        return;
    }
    const auto run = testsupport::ChildTestRun::start("hash on workers", {}, std::chrono::seconds(120));
    EXPECT_TRUE(run.passed()) << run.describe();
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
}
