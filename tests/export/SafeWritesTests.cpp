// Files the engine writes: a full disk, a kill mid-write or a planted link never costs an earlier file,
// and the temporaries a killed run leaves are cleared the next time we write there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>

#include "ChildTestRun.h"
#include "ExportTestSupport.h"
#include "StencilCore/export/StagingFolder.h"
#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/graphics/AtomicFileWriter.h"

namespace stencil {
namespace {

using namespace exporttest;
using testsupport::ChildTestRun;
namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Makes `entry` look last changed `hours` ago.
void age(const fs::path& entry, int hours) {
    fs::last_write_time(entry, fs::file_time_type::clock::now() - std::chrono::hours(hours));
}

unsigned modeOf(const fs::path& file) {
    struct stat st{};
    return ::lstat(file.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The id of a process that has ended (and been reaped): a child running a test that only ends.
pid_t endedProcessId() {
    const ChildTestRun child = ChildTestRun::start("ends at once", {}, std::chrono::seconds(60),
                                                   {"AtomicFileWriterTest.DISABLED_EndsAtOnce", {}});
    EXPECT_TRUE(child.passed()) << "a child that only ends: " << child.describe();
    return child.process;
}

std::vector<StencilExporter::ExportFilm> twoFilms() {
    std::vector<StencilExporter::ExportFilm> films(2);
    for (int i = 0; i < 2; ++i) {
        films[size_t(i)].number = i + 1;
        films[size_t(i)].colorName = i == 0 ? "Gelb" : "Rot";
        films[size_t(i)].fileStem = "Tiger_0" + std::to_string(i + 1);
        films[size_t(i)].paths = makeSyntheticFilm(10.0 * i).paths;
    }
    return films;
}

StencilExporter::SheetSettings sheetSettings() {
    StencilExporter::SheetSettings s;
    s.imageWidthPx = 200;
    s.imageHeightPx = 150;
    s.motifWidthMM = 100;
    s.motifHeightMM = 75;
    s.marginMM = 15;
    return s;
}

// endedProcessId()'s child: it only ends.
TEST(AtomicFileWriterTest, DISABLED_EndsAtOnce) {}

TEST(AtomicFileWriterTest, ReplacesTheTargetAndLeavesNothingElse) {
    TempDir dir;
    const fs::path file = dir.path() / "a.svg";
    ASSERT_TRUE(AtomicFileWriter::write(file, std::string_view("first")));
    ASSERT_TRUE(AtomicFileWriter::write(file, std::string_view("second")));
    EXPECT_EQ(readText(file), "second");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"a.svg"});

    std::string error;
    EXPECT_FALSE(AtomicFileWriter::write(dir.path() / "missing" / "b.svg", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
    fs::create_directory(dir.path() / "folder");
    EXPECT_FALSE(AtomicFileWriter::write(dir.path() / "folder", std::string_view("x"))) << "a folder in the way";
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a.svg", "folder"}));

    // An abandoned writer leaves neither the target nor its temporary behind.
    {
        AtomicFileWriter writer(dir.path() / "c.pdf");
        ASSERT_TRUE(writer.ok());
        writer.append(std::string_view("half"));
    }
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a.svg", "folder"}));
}

// The check handed to commit runs once the bytes are on disk, right before the rename, and sees the target
// as it is then: a refusal leaves the target as another writer made it, with its reason and no temporary.
TEST(AtomicFileWriterTest, ACheckRightBeforeTheRenameCanRefuseIt) {
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    ASSERT_TRUE(AtomicFileWriter::write(file, std::string_view("read")));
    for (const bool stillAsRead : {false, true}) {
        SCOPED_TRACE(stillAsRead ? "unchanged" : "changed meanwhile");
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.append(std::string_view("mine")));
        // Another writer replaces the file after ours has its bytes, before our rename.
        if (!stillAsRead) {
            ASSERT_TRUE(AtomicFileWriter::write(file, std::string_view("theirs")));
        }
        std::string seen;
        const bool committed = writer.commit([&](std::string* why) {
            seen = readText(file);
            if (seen == "read") return true;
            *why = "changed meanwhile";
            return false;
        });
        EXPECT_EQ(committed, stillAsRead);
        EXPECT_EQ(readText(file), stillAsRead ? "mine" : "theirs");
        EXPECT_EQ(writer.error(), stillAsRead ? "" : "changed meanwhile");
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"p.pellmor"});
        if (!stillAsRead) {
            ASSERT_TRUE(AtomicFileWriter::write(file, std::string_view("read")));
        }
    }
}

TEST(AtomicFileWriterTest, NeverWritesThroughALink) {
    TempDir dir;
    const fs::path victim = dir.path() / "victim.txt";
    writeText(victim, "precious");

    // A link at the target name is replaced, not followed: cut files, report PDF.
    const auto films = twoFilms();
    fs::create_symlink(victim, dir.path() / "Tiger_01.svg");
    const auto written =
        StencilExporter::writeCutFiles({films[0]}, "Tiger", sheetSettings(), "SVG", 0, dir.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_FALSE(fs::is_symlink(dir.path() / "Tiger_01.svg"));
    EXPECT_NE(readText(dir.path() / "Tiger_01.svg").find("<svg"), std::string::npos);

    // The report once went through the fixed name "<file>.part": a link there must not be followed.
    const fs::path report = dir.path() / "Bericht.pdf";
    fs::create_symlink(victim, dir.path() / "Bericht.pdf.part");
    ASSERT_TRUE(StencilExporter::exportReportPDF(report, films, sheetSettings(), {}));
    EXPECT_EQ(readText(report).substr(0, 4), "%PDF");
    EXPECT_EQ(readText(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "Bericht.pdf.part"));
}

TEST(AtomicFileWriterTest, ClearsOnlyStaleTemporariesOfOurs) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    const std::string alive = std::to_string(::getpid());
    const std::vector<std::string> stale = {".Tiger_01.svg.pellmor-tmp-" + dead + "-0badf00d",
                                            ".Autosave_Tiger.pellmor.pellmor-tmp-" + dead + "-12345678"};
    const std::vector<std::string> kept = {
        ".Tiger_02.svg.pellmor-tmp-" + alive + "-0badf00d",  // a write of this process
        ".Tiger_03.svg.pellmor-tmp-1-0badf00d",              // a process that runs
        ".Tiger_04.svg.pellmor-tmp-" + dead + "-NOTHEX00",   // not a name we make
        ".Tiger_05.svg.tmp-" + dead,                          // someone else's
        "Tiger.svg.pellmor-tmp-" + dead + "-0badf00d",        // not hidden: not ours
    };
    for (const auto& name : stale) writeText(dir.path() / name, "half");
    for (const auto& name : kept) writeText(dir.path() / name, "keep");
    // A staging folder of a killed bundle export, and a file that only looks like one.
    fs::create_directories(dir.path() / (".Tiger_Bundle.partial-" + dead + "-00c0ffee") / "inner");
    writeText(dir.path() / (".Tiger_Kacheln.partial-" + dead + "-00c0ffee"), "a file, not a staging folder");
    for (const auto& e : fs::directory_iterator(dir.path())) age(e.path(), 2);
    // The id may name a process in another PID namespace (or on another machine of a shared folder): a
    // temporary changed within the hour is left alone even when no process of that id runs here.
    const std::string recent = ".Tiger_06.svg.pellmor-tmp-" + dead + "-0badf00d";
    writeText(dir.path() / recent, "being written elsewhere");
    fs::create_directories(dir.path() / (".Tiger_Bundle2.partial-" + dead + "-00c0ffee"));

    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "new.svg", std::string_view("x")));
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert("new.svg");
    expected.insert(".Tiger_Kacheln.partial-" + dead + "-00c0ffee");
    expected.insert(recent);
    expected.insert(".Tiger_Bundle2.partial-" + dead + "-00c0ffee");
    EXPECT_EQ(entries(dir.path()), expected);
}

TEST(AtomicFileWriterTest, AStagingFolderClearsStaleOnesBesideIt) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    fs::create_directories(dir.path() / (".Tiger_Bundle.partial-" + dead + "-00c0ffee") / "inner");
    age(dir.path() / (".Tiger_Bundle.partial-" + dead + "-00c0ffee"), 2);
    StagingFolder staging(dir.path(), "Tiger_Bundle");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{staging.path().filename().string()});
    EXPECT_EQ(staging.path().filename().string().rfind(".Tiger_Bundle.partial-" + std::to_string(::getpid()) + "-", 0), 0u);
}

TEST(AtomicFileWriterTest, AFullDiskOrAKillLeavesTheOldCutFiles) {
    // The child runs: the cut files written again into the folder given, with room for 512 bytes per file.
    // As on a full disk the writes fail part way; "killed" dies by the file-size signal mid-write.
    const std::string role = ChildTestRun::role();
    if (role == "full disk" || role == "killed") {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (role == "full disk") ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{512, 512};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const auto written =
            StencilExporter::writeCutFiles(twoFilms(), "Tiger", sheetSettings(), "SVG", 0, ChildTestRun::argument());
        EXPECT_EQ(written.size(), 0u) << "no file fits below the limit";
        return;
    }
    TempDir dir;
    const auto films = twoFilms();
    ASSERT_EQ(StencilExporter::writeCutFiles(films, "Tiger", sheetSettings(), "SVG", 0, dir.path()).size(), 2u);
    const std::string first = readText(dir.path() / "Tiger_01.svg"), second = readText(dir.path() / "Tiger_02.svg");
    ASSERT_GT(first.size(), 600u);

    const ChildTestRun full = ChildTestRun::start("full disk", dir.path().string(), std::chrono::seconds(120));
    ASSERT_TRUE(full.passed()) << full.describe();
    EXPECT_EQ(readText(dir.path() / "Tiger_01.svg"), first);
    EXPECT_EQ(readText(dir.path() / "Tiger_02.svg"), second);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Tiger_01.svg", "Tiger_02.svg"})) << "no temporaries left";

    const ChildTestRun killed = ChildTestRun::start("killed", dir.path().string(), std::chrono::seconds(120));
    ASSERT_TRUE(killed.killedBy(SIGXFSZ)) << killed.describe();
    EXPECT_EQ(readText(dir.path() / "Tiger_01.svg"), first);
    EXPECT_EQ(readText(dir.path() / "Tiger_02.svg"), second);
    EXPECT_EQ(entries(dir.path()).size(), 3u) << "the killed write left its temporary";

    // The next write into the folder clears it, once it is old enough to be surely abandoned.
    for (const auto& e : fs::directory_iterator(dir.path())) age(e.path(), 2);
    ASSERT_EQ(StencilExporter::writeCutFiles(films, "Tiger", sheetSettings(), "SVG", 0, dir.path()).size(), 2u);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Tiger_01.svg", "Tiger_02.svg"}));
}

TEST(AtomicFileWriterTest, AReplacedFileKeepsItsPermissions) {
    TempDir dir;
    struct Case {
        unsigned oldMode, asked, expected;
    };
    // A private file stays private, a shared one stays shared; a private request never widens.
    const Case cases[] = {{0600, 0666, 0600}, {0640, 0666, 0640}, {0664, 0666, 0664},
                          {0644, 0600, 0600}, {0700, 0600, 0700}};
    for (const Case& c : cases) {
        const fs::path file = dir.path() / ("f" + std::to_string(c.oldMode) + "-" + std::to_string(c.asked));
        writeText(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.oldMode), 0);
        ASSERT_TRUE(AtomicFileWriter::write(file, std::string_view("new"), nullptr, c.asked));
        EXPECT_EQ(readText(file), "new");
        EXPECT_EQ(modeOf(file), c.expected) << std::oct << c.oldMode << " asked " << c.asked;
    }
}

TEST(AtomicFileWriterTest, LinkTargetFollowsAChainOfLinks) {
    TempDir dir;
    fs::create_directories(dir.path() / "real" / "deep");
    const fs::path file = dir.path() / "real" / "deep" / "Projekt.pellmor";
    writeText(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    fs::create_symlink("deep/Projekt.pellmor", dir.path() / "real" / "relative.pellmor");  // relative to its folder
    fs::create_symlink(dir.path() / "real" / "relative.pellmor", dir.path() / "chosen.pellmor");
    EXPECT_EQ(AtomicFileWriter::linkTarget(dir.path() / "chosen.pellmor"), dir.path() / "real" / "deep/Projekt.pellmor");
    EXPECT_EQ(AtomicFileWriter::linkTarget(file), file);

    // Writing there keeps both links and gives the real file the new content, private as it was.
    ASSERT_TRUE(AtomicFileWriter::write(AtomicFileWriter::linkTarget(dir.path() / "chosen.pellmor"),
                                        std::string_view("new")));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "chosen.pellmor"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "real" / "relative.pellmor"));
    EXPECT_EQ(readText(file), "new");
    EXPECT_EQ(modeOf(file), 0600u);

    // A dangling link names the file to create; a loop is given up on.
    fs::create_symlink("neu.pellmor", dir.path() / "dangling.pellmor");
    EXPECT_EQ(AtomicFileWriter::linkTarget(dir.path() / "dangling.pellmor"), dir.path() / "neu.pellmor");
    fs::create_symlink("b", dir.path() / "a");
    fs::create_symlink("a", dir.path() / "b");
    EXPECT_EQ(AtomicFileWriter::linkTarget(dir.path() / "a"), dir.path() / "a");
}

}  // namespace
}  // namespace stencil
