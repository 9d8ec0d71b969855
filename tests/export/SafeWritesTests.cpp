// Files the engine writes: a full disk, a kill mid-write or a planted link never costs an earlier file,
// and the temporaries a killed run leaves are cleared the next time we write there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

// A temporary's name as a writer of process `pid` on the machine tagged `host` makes it ("" : as an
// earlier version made it, without a machine).
std::string temporaryOf(const std::string& name, const std::string& pid, const std::string& host,
                        const std::string& kind = "pellmor-tmp") {
    return "." + name + "." + kind + "-" + pid + (host.empty() ? "" : "-" + host) + "-0badf00d";
}

// A machine tag that is not this machine's.
std::string otherMachine() { return AtomicFileWriter::hostTag() == "0a0b0c0d" ? "0d0c0b0a" : "0a0b0c0d"; }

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

// Resets the writer's test seams when it goes.
struct WriterHooks {
    AtomicFileWriter::TestHooks& hooks = AtomicFileWriter::testHooks();
    ~WriterHooks() { hooks = {}; }
};

// Renames a version of another program over `file`, as programs save: written beside, then renamed.
void renameOver(const fs::path& file, const std::string& text) {
    const fs::path beside = file.parent_path() / "anderes-programm.part";
    writeText(beside, text);
    fs::rename(beside, file);
}

// The check handed to commit sees what the new file replaces, whether the file system swaps the new one in
// (the displaced file at the temporary name, the new one in place already) or not (the target, right
// before the rename). A refusal leaves the target as another writer made it, with the check's reason and
// no temporary; a file replaced keeps its mode either way.
TEST(AtomicFileWriterTest, ACheckOfWhatIsReplacedCanRefuseIt) {
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    WriterHooks seams;
    struct Case {
        const char* name;
        int refuseExchange;  // 0: the exchange is made
        bool replacedBefore;
    };
    const Case cases[] = {{"swapped, unchanged", 0, false},
                          {"swapped, replaced before the commit", 0, true},
                          {"exchange refused, unchanged", EINVAL, false},
                          {"exchange refused, replaced before the commit", EINVAL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seams.hooks.refuseExchange = c.refuseExchange;
        writeText(file, "read");
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.append(std::string_view("mine")));
        if (c.replacedBefore) renameOver(file, "theirs");
        const fs::path temporary = writer.temporaryPath();
        fs::path handed;
        std::string seen, inPlace;
        const bool committed = writer.commit([&](const fs::path& replaced, std::string* why) {
            handed = replaced;
            seen = readText(replaced);
            inPlace = readText(file);
            if (seen == "read") return true;
            *why = "changed meanwhile";
            return false;
        });
        const bool swapped = c.refuseExchange == 0;
        EXPECT_EQ(handed, swapped ? temporary : file);
        EXPECT_EQ(inPlace, swapped ? "mine" : seen) << "while the check runs";
        EXPECT_EQ(seen, c.replacedBefore ? "theirs" : "read");
        EXPECT_EQ(committed, !c.replacedBefore);
        EXPECT_EQ(readText(file), c.replacedBefore ? "theirs" : "mine");
        EXPECT_EQ(writer.error(), c.replacedBefore ? "changed meanwhile" : "");
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"p.pellmor"});
        if (!c.replacedBefore) {
            EXPECT_EQ(modeOf(file), 0640u);
        }
    }

    // No target yet: nothing to swap with, the check is handed the target's name and the file is renamed.
    seams.hooks.refuseExchange = 0;
    const fs::path fresh = dir.path() / "neu.pellmor";
    AtomicFileWriter writer(fresh);
    ASSERT_TRUE(writer.append(std::string_view("mine")));
    fs::path handed;
    EXPECT_TRUE(writer.commit([&](const fs::path& replaced, std::string*) {
        handed = replaced;
        return !fs::exists(replaced);
    }));
    EXPECT_EQ(handed, fresh);
    EXPECT_EQ(readText(fresh), "mine");
}

// A write its owner gives up leaves the target as it was and no temporary, however the file would have gone
// in (swapped, renamed where the exchange is refused, no target yet, no check); the last word is asked once,
// after the test seam that runs right before the first try, and a write still wanted then goes in whole.
TEST(AtomicFileWriterTest, AWriteGivenUpBeforeItsReplaceLeavesTheTargetAsItWas) {
    TempDir dir;
    WriterHooks seams;
    struct Case {
        const char* name;
        int refuseExchange;  // 0: the exchange is made
        bool targetExists;
        bool checked;  // commit with a check of what it replaces
    };
    const Case cases[] = {{"swapped", 0, true, true},
                          {"exchange refused", EINVAL, true, true},
                          {"no target yet", 0, false, true},
                          {"without a check", 0, true, false}};
    for (const Case& c : cases) {
        for (const bool wanted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wanted ? ", still wanted" : ", given up"));
            const fs::path file = dir.path() / "p.pellmor";
            fs::remove(file);
            if (c.targetExists) writeText(file, "before");
            seams.hooks.refuseExchange = c.refuseExchange;
            std::vector<std::string> order;
            seams.hooks.beforeReplace = [&] { order.push_back("seam"); };
            AtomicFileWriter writer(file);
            ASSERT_TRUE(writer.append(std::string_view("mine")));
            const auto asRead = [](const fs::path&, std::string*) { return true; };
            const bool committed = writer.commit(c.checked ? std::function<bool(const fs::path&, std::string*)>(asRead)
                                                           : std::function<bool(const fs::path&, std::string*)>(),
                                                 [&] {
                                                     order.push_back("asked");
                                                     return wanted;
                                                 });
            EXPECT_EQ(committed, wanted);
            EXPECT_EQ(std::count(order.begin(), order.end(), "asked"), 1) << "the last word was not asked once";
            if (c.checked) {
                ASSERT_GE(order.size(), 2u);
                EXPECT_EQ(order[0], "seam");
                EXPECT_EQ(order[1], "asked");
            }
            if (wanted) {
                EXPECT_EQ(readText(file), "mine");
                EXPECT_TRUE(writer.error().empty()) << writer.error();
            } else {
                if (c.targetExists) {
                    EXPECT_EQ(readText(file), "before");
                } else {
                    EXPECT_FALSE(fs::exists(file));
                }
                EXPECT_NE(writer.error().find("given up"), std::string::npos) << writer.error();
            }
            const bool fileThere = c.targetExists || wanted;
            EXPECT_EQ(entries(dir.path()), fileThere ? std::set<std::string>{"p.pellmor"} : std::set<std::string>{});
        }
    }
}

// Another program renames its version over the file at the last moment, once the check could have read
// the old one: the exchange displaces that version, the check sees it and it is swapped back. With a plain
// check-then-rename it was gone.
TEST(AtomicFileWriterTest, AVersionRenamedInAtTheLastMomentIsSwappedBack) {
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    writeText(file, "read");
    WriterHooks seams;
    int calls = 0;
    seams.hooks.beforeReplace = [&] {
        if (calls++ == 0) renameOver(file, "theirs");
    };
    AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.append(std::string_view("mine")));
    const bool committed = writer.commit([&](const fs::path& replaced, std::string* why) {
        if (readText(replaced) == "read") return true;
        *why = "changed meanwhile";
        return false;
    });
    EXPECT_FALSE(committed) << "replaced the other program's version unasked";
    EXPECT_EQ(readText(file), "theirs");
    EXPECT_EQ(writer.error(), "changed meanwhile");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"p.pellmor"});
}

// The swap back races too: a newer version renamed over ours while the displaced one is checked goes in
// place again, and the displaced one (which that rename replaced) goes; nothing is left at our names.
TEST(AtomicFileWriterTest, AVersionRenamedInWhileTheDisplacedOneIsCheckedStays) {
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    writeText(file, "read");
    AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.append(std::string_view("mine")));
    renameOver(file, "theirs");
    const bool committed = writer.commit([&](const fs::path& replaced, std::string* why) {
        renameOver(file, "theirs, later");
        if (readText(replaced) == "read") return true;
        *why = "changed meanwhile";
        return false;
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(readText(file), "theirs, later");
    EXPECT_EQ(writer.error(), "changed meanwhile");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"p.pellmor"});
}

// A folder at the target: a rename refuses it, an exchange would move it aside. It stays where it was,
// with what it holds, and the write fails.
TEST(AtomicFileWriterTest, AFolderInTheWayOfACheckedWriteStays) {
    TempDir dir;
    const fs::path folder = dir.path() / "p.pellmor";
    fs::create_directory(folder);
    writeText(folder / "inside.txt", "kept");
    AtomicFileWriter writer(folder);
    ASSERT_TRUE(writer.append(std::string_view("mine")));
    EXPECT_FALSE(writer.commit([](const fs::path&, std::string*) { return true; }));
    EXPECT_NE(writer.error().find(folder.string()), std::string::npos) << writer.error();
    EXPECT_EQ(readText(folder / "inside.txt"), "kept");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"p.pellmor"});
}

// The folder is moved while a file is written into it: the write fails, and its temporary does not stay
// behind in the moved folder.
TEST(AtomicFileWriterTest, AFolderMovedDuringAWriteKeepsNoTemporary) {
    TempDir dir;
    fs::create_directory(dir.path() / "Projekte");
    const fs::path file = dir.path() / "Projekte" / "p.pellmor";
    writeText(file, "read");
    WriterHooks seams;
    seams.hooks.beforeReplace = [&] {
        if (!fs::exists(dir.path() / "Verschoben")) fs::rename(dir.path() / "Projekte", dir.path() / "Verschoben");
    };
    AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.append(std::string(1 << 20, 'x')));
    EXPECT_FALSE(writer.commit([](const fs::path&, std::string*) { return true; }));
    EXPECT_FALSE(writer.error().empty());
    EXPECT_EQ(entries(dir.path() / "Verschoben"), std::set<std::string>{"p.pellmor"});
    EXPECT_EQ(readText(dir.path() / "Verschoben" / "p.pellmor"), "read");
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
    const std::string here = AtomicFileWriter::hostTag();
    const std::vector<std::string> stale = {
        temporaryOf("Tiger_01.svg", dead, here),
        temporaryOf("Autosave_Tiger.pellmor", dead, ""),   // an earlier version's, an hour old
        temporaryOf("Tiger_07.svg", "1", otherMachine()),  // another machine's, an hour old: its id means nothing here
    };
    const std::vector<std::string> kept = {
        temporaryOf("Tiger_02.svg", alive, here),           // a write of this process
        temporaryOf("Tiger_03.svg", "1", here),             // a process that runs
        ".Tiger_04.svg.pellmor-tmp-" + dead + "-NOTHEX00",  // not a name we make
        ".Tiger_05.svg.tmp-" + dead,                        // someone else's
        "Tiger.svg.pellmor-tmp-" + dead + "-0badf00d",      // not hidden: not ours
    };
    for (const auto& name : stale) writeText(dir.path() / name, "half");
    for (const auto& name : kept) writeText(dir.path() / name, "keep");
    // A staging folder of a killed bundle export, and a file that only looks like one.
    fs::create_directories(dir.path() / temporaryOf("Tiger_Bundle", dead, here, "partial") / "inner");
    writeText(dir.path() / temporaryOf("Tiger_Kacheln", dead, here, "partial"), "a file, not a staging folder");
    for (const auto& e : fs::directory_iterator(dir.path())) age(e.path(), 2);
    // A temporary of an ended process of this machine goes however recent. Recent ones whose id may name a
    // process elsewhere stay: another machine's on a shared folder (whose locks may not reach here), an
    // earlier version's (which names no machine), a staging folder (another PID namespace).
    const std::string recent = temporaryOf("Tiger_06.svg", dead, here);
    const std::vector<std::string> recentKept = {temporaryOf("Tiger_08.svg", dead, otherMachine()),
                                                 temporaryOf("Tiger_09.svg", dead, "")};
    writeText(dir.path() / recent, "half");
    for (const auto& name : recentKept) writeText(dir.path() / name, "being written elsewhere");
    fs::create_directories(dir.path() / temporaryOf("Tiger_Bundle2", dead, here, "partial"));

    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "new.svg", std::string_view("x")));
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert(recentKept.begin(), recentKept.end());
    expected.insert("new.svg");
    expected.insert(temporaryOf("Tiger_Kacheln", dead, here, "partial"));
    expected.insert(temporaryOf("Tiger_Bundle2", dead, here, "partial"));
    EXPECT_EQ(entries(dir.path()), expected);
}

// The swap back after the exchange fails (the folder made read-only during the check): the other program's
// version is not left under the temporary name, where the next write's sweep would take it for a leftover
// of ours. It moves at once to a name beside the file, numbered when that is taken; the file holds the new
// version, and the writer says so. Where every such name is taken (up to the writer's bound of numbered
// names), the version stays at its hidden temporary name, which the writer names; nothing is removed.
TEST(AtomicFileWriterTest, AVersionThatCannotGoBackIsKeptWhereAPersonFindsIt) {
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    const auto findableName = [](int number) {
        const std::string counter = number == 1 ? std::string() : " " + std::to_string(number);
        return "p (geändert von einem anderen Programm" + counter + ").pellmor";
    };
    WriterHooks seams;
    std::set<std::string> expected = {"p.pellmor"};
    // The name each version is kept under; empty: the hidden temporary, every findable name taken by folders.
    for (const std::string& keptName : {findableName(1), findableName(2), std::string()}) {
        SCOPED_TRACE(keptName.empty() ? "every findable name taken" : keptName);
        if (keptName.empty()) {
            for (int number = 3; number <= 100; ++number) {
                ASSERT_TRUE(fs::create_directory(dir.path() / findableName(number)));
                expected.insert(findableName(number));
            }
        }
        const std::string theirs = "theirs: " + (keptName.empty() ? std::string("hidden") : keptName);
        seams.hooks = {};
        writeText(file, "read");
        int calls = 0;
        seams.hooks.beforeReplace = [&] {
            if (calls++ == 0) renameOver(file, theirs);
        };
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.append(std::string_view("mine")));
        seams.hooks.afterExchange = [&] { seams.hooks.refuseExchange = EROFS; };  // the swap back is refused
        const bool committed = writer.commit([&](const fs::path& replaced, std::string* why) {
            if (readText(replaced) == "read") return true;
            *why = "changed meanwhile";
            return false;
        });
        EXPECT_TRUE(committed) << writer.error();
        EXPECT_EQ(readText(file), "mine");
        const fs::path kept = writer.displacedKeptAs();
        if (keptName.empty()) {
            EXPECT_EQ(kept.parent_path(), dir.path());
            EXPECT_TRUE(kept.filename().string().starts_with(".p.pellmor.pellmor-tmp-")) << kept;
        } else {
            EXPECT_EQ(kept, dir.path() / keptName);
        }
        EXPECT_EQ(readText(kept), theirs);
        expected.insert(kept.filename().string());
        EXPECT_EQ(entries(dir.path()), expected);
    }
    // The next write into the folder leaves them alone.
    seams.hooks = {};
    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "q.svg", std::string_view("x")));
    expected.insert("q.svg");
    EXPECT_EQ(entries(dir.path()), expected);
}

// The process dies during the check, the other program's version at the temporary name: the next write
// into the folder, whatever window or program makes it, moves that version beside the file instead of
// removing it as a leftover.
TEST(AtomicFileWriterTest, AVersionDisplacedByASaveThatDiedIsKeptWhereAPersonFindsIt) {
    if (ChildTestRun::role() == "dies during the check") {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const fs::path file = ChildTestRun::argument();
        WriterHooks seams;
        seams.hooks.beforeReplace = [&] { renameOver(file, "theirs"); };
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.append(std::string_view("mine")));
        writer.commit([](const fs::path&, std::string*) {
            ::raise(SIGKILL);
            return true;
        });
        ADD_FAILURE() << "still alive";
        return;
    }
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    writeText(file, "read");
    const ChildTestRun killed =
        ChildTestRun::start("dies during the check", file.string(), std::chrono::seconds(120));
    ASSERT_TRUE(killed.killedBy(SIGKILL)) << killed.describe();
    EXPECT_EQ(readText(file), "mine");
    ASSERT_EQ(entries(dir.path()).size(), 2u) << "the other version at the temporary name";

    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "q.svg", std::string_view("x")));
    const std::string kept = "p (geändert von einem anderen Programm).pellmor";
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"p.pellmor", kept, "q.svg"}));
    EXPECT_EQ(readText(dir.path() / kept), "theirs");
}

// A save killed mid-write (SIGKILL, or SIGTERM with its default action) leaves the old file whole and its
// temporary behind; the next write into the folder removes it at once. Temporaries of live writers stay:
// one of this process, and one whose id names no process here but whose writer holds its lock (a writer in
// another PID namespace) until it lets go.
TEST(AtomicFileWriterTest, ATemporaryOfAKilledSaveGoesAtTheNextWrite) {
    // The child: a save of several megabytes that dies before its rename.
    if (ChildTestRun::role() == "killed while saving") {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const std::string argument = ChildTestRun::argument();
        const size_t colon = argument.find(':');
        AtomicFileWriter writer(argument.substr(colon + 1));
        ASSERT_TRUE(writer.append(std::string(6 << 20, 'k')));
        ::raise(std::stoi(argument.substr(0, colon)));
        ADD_FAILURE() << "still alive";
        return;
    }
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        TempDir dir;
        const fs::path project = dir.path() / "Projekt.pellmor";
        writeText(project, "old");
        const ChildTestRun killed = ChildTestRun::start("killed while saving",
                                                        std::to_string(signal) + ":" + project.string(),
                                                        std::chrono::seconds(120));
        ASSERT_TRUE(killed.killedBy(signal)) << killed.describe();
        EXPECT_EQ(readText(project), "old");
        ASSERT_EQ(entries(dir.path()).size(), 2u) << "the killed save left its temporary";

        AtomicFileWriter live(dir.path() / "Offen.pellmor");
        ASSERT_TRUE(live.ok());
        const fs::path elsewhere =
            dir.path() / temporaryOf("Fremd.pellmor", std::to_string(endedProcessId()), AtomicFileWriter::hostTag());
        writeText(elsewhere, "being written elsewhere");
        const int held = ::open(elsewhere.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

        ASSERT_TRUE(AtomicFileWriter::write(project, std::string_view("new")));
        EXPECT_EQ(readText(project), "new");
        EXPECT_EQ(entries(dir.path()),
                  (std::set<std::string>{"Projekt.pellmor", live.temporaryPath().filename().string(),
                                         elsewhere.filename().string()}));

        ::close(held);
        ASSERT_TRUE(AtomicFileWriter::write(project, std::string_view("newer")));
        EXPECT_EQ(entries(dir.path()),
                  (std::set<std::string>{"Projekt.pellmor", live.temporaryPath().filename().string()}));
    }
}

TEST(AtomicFileWriterTest, AStagingFolderClearsStaleOnesBesideIt) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    const std::string stale = temporaryOf("Tiger_Bundle", dead, AtomicFileWriter::hostTag(), "partial");
    fs::create_directories(dir.path() / stale / "inner");
    age(dir.path() / stale, 2);
    StagingFolder staging(dir.path(), "Tiger_Bundle");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{staging.path().filename().string()});
    EXPECT_EQ(staging.path().filename().string().rfind(
                  ".Tiger_Bundle.partial-" + std::to_string(::getpid()) + "-" + AtomicFileWriter::hostTag() + "-", 0),
              0u);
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

    // The next write into the folder clears it: its writer is gone.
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
