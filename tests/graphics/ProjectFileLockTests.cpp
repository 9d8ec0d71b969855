// The project save's folder lock between processes: it is held for the check-and-replace alone, so a save
// whose bytes take long to reach the disk never makes a save of another file in the same folder fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "ChildTestRun.h"
#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/ProjectFileLock.h"

namespace stencil {
namespace projectfilelocktest {

namespace fs = std::filesystem;
using testsupport::ChildTestRun;

// Waits at most `bound` for `entry` to exist.
bool appears(const fs::path& entry, std::chrono::seconds bound) {
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    std::error_code ec;
    while (!fs::exists(entry, ec)) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string contentOf(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// Saves `file` with `text` as a project save does: the file written, then put in place under the folder's
// lock with a check of what it replaces.
ProjectFileLock::Outcome save(const fs::path& file, const std::string& text, std::chrono::milliseconds bound) {
    AtomicFileWriter writer(file, 0666, AtomicFileWriter::LeftoverVersions::keepAside);
    EXPECT_TRUE(writer.append(text)) << writer.error();
    return ProjectFileLock::commitLocked(writer, file, bound, [](const fs::path&, std::string*) { return true; });
}

// A second program of ours saves One.pellmor on a slow disk: its bytes take long to reach it (held here
// until this process has saved). Meanwhile this process saves Two.pellmor into the same folder, with a short
// bound for the lock: it is not kept out, and both saves end written.
TEST(ProjectFileLockTest, ASlowSaveOfOneFileDoesNotFailASaveOfAnotherInTheSameFolder) {
    if (ChildTestRun::role() == "slow save") {
        const fs::path folder = ChildTestRun::argument();
        AtomicFileWriter::testHooks().beforeFlush = [&] {
            std::ofstream(folder / "held");
            ASSERT_TRUE(appears(folder / "go", std::chrono::seconds(60))) << "never let go";
        };
        EXPECT_EQ(save(folder / "One.pellmor", std::string(1 << 20, 'o'), std::chrono::seconds(30)),
                  ProjectFileLock::Outcome::committed);
        AtomicFileWriter::testHooks() = {};
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("pellmor-lock-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::shared_ptr<void> removeFolder(nullptr, [&folder](void*) { fs::remove_all(folder); });
    ChildTestRun child = ChildTestRun::launch("slow save", folder.string());
    ASSERT_TRUE(appears(folder / "held", std::chrono::seconds(60))) << "the slow save did not start";

    EXPECT_EQ(save(folder / "Two.pellmor", "two", std::chrono::milliseconds(300)),
              ProjectFileLock::Outcome::committed)
        << "a save of another file in the folder was kept out";
    std::ofstream(folder / "go");
    child.wait(std::chrono::seconds(120));
    EXPECT_TRUE(child.passed()) << child.describe();
    EXPECT_EQ(contentOf(folder / "Two.pellmor"), "two");
    EXPECT_EQ(contentOf(folder / "One.pellmor").size(), size_t(1) << 20);
}

}  // namespace projectfilelocktest
}  // namespace stencil
