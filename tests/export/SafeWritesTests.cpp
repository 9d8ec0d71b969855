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
#include "StencilCore/graphics/StagingRecord.h"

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

uint64_t inodeOf(const fs::path& entry) {
    struct stat st{};
    return ::lstat(entry.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// Writes `text` at `name` in `folder` and gives the name its file's number, as our writer marks its
// temporaries ("-i<inode>"); the name it then has.
std::string writeMarked(const fs::path& folder, const std::string& name, const std::string& text) {
    writeText(folder / name, text);
    const std::string marked = name + "-i" + std::to_string(inodeOf(folder / name));
    fs::rename(folder / name, folder / marked);
    return marked;
}

// Gives the file at `entry` a new number under the same name, as a copy (cp -a), a restore or a sync does.
void copyInPlace(const fs::path& entry) {
    const fs::path copy = entry.string() + ".kopie";
    fs::copy_file(entry, copy);
    fs::rename(copy, entry);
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
        // The check is handed the displaced file at the temporary's name, which records both files' numbers.
        const fs::path temporary = writer.temporaryPath();
        const std::string marked = temporary.filename().string();
        const fs::path exchanged = temporary.parent_path() / (marked.substr(0, marked.rfind("-i")) + "-x" +
                                                              std::to_string(inodeOf(temporary)) + "-" +
                                                              std::to_string(inodeOf(file)));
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
        EXPECT_EQ(handed, swapped ? exchanged : file);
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

// A temporary of ours is vouched for by its number: its name records the file its writer made. Only such a
// file goes, once its writer is gone: a process of this machine that has ended, however recent; another
// machine's (a shared folder, whose locks may not reach here) once it is an hour old. Names without the mark
// (an earlier version's, a user's file named alike) and files whose number is not their name's (a copy, a
// restore, a sync, a file system that numbers anew) are never removed, whatever their age.
TEST(AtomicFileWriterTest, ClearsOnlyStaleTemporariesOfOurs) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    const std::string alive = std::to_string(::getpid());
    const std::string here = AtomicFileWriter::hostTag();
    std::set<std::string> removed, kept;
    // Marked as our writer marks them, their writers gone.
    removed.insert(writeMarked(dir.path(), temporaryOf("Tiger_01.svg", dead, here), "half"));
    removed.insert(writeMarked(dir.path(), temporaryOf("Tiger_07.svg", "1", otherMachine()), "half"));
    // Marked, their writers may still write.
    kept.insert(writeMarked(dir.path(), temporaryOf("Tiger_02.svg", alive, here), "keep"));  // this process
    kept.insert(writeMarked(dir.path(), temporaryOf("Tiger_03.svg", "1", here), "keep"));    // a process that runs
    // Not vouched for: no mark, or a number that is not the file's.
    for (const std::string& name :
         {temporaryOf("Notes.txt", dead, here), temporaryOf("Autosave_Tiger.pellmor", dead, ""),
          temporaryOf("Tiger_10.svg", dead, otherMachine()), ".Tiger_04.svg.pellmor-tmp-" + dead + "-NOTHEX00",
          ".Tiger_05.svg.tmp-" + dead, "Tiger.svg.pellmor-tmp-" + dead + "-0badf00d",
          temporaryOf("Notizen.txt", dead, here) + "-i1", temporaryOf("Notizen.txt", dead, here) + "-x1-2"}) {
        writeText(dir.path() / name, "a user's file");
        kept.insert(name);
    }
    // Copied: the very name our writer gave its temporary, on a file with another number.
    const std::string copied = writeMarked(dir.path(), temporaryOf("Projekt.pellmor", dead, here), "half, copied");
    copyInPlace(dir.path() / copied);
    kept.insert(copied);
    for (const auto& e : fs::directory_iterator(dir.path())) age(e.path(), 2);
    // Recent: a temporary of an ended process of this machine goes; another machine's stays within its hour.
    removed.insert(writeMarked(dir.path(), temporaryOf("Tiger_06.svg", dead, here), "half"));
    kept.insert(writeMarked(dir.path(), temporaryOf("Tiger_08.svg", dead, otherMachine()), "being written elsewhere"));

    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "new.svg", std::string_view("x")));
    std::set<std::string> expected = kept;
    expected.insert("new.svg");
    EXPECT_EQ(entries(dir.path()), expected);
    EXPECT_EQ(readText(dir.path() / copied), "half, copied");
}

// A name that reads almost as ours but whose numbers do not fit (too many digits, beyond 64 bits, a leading
// zero) is no name of ours: every write into the folder goes on, and the file stays, while a leftover of
// ours beside it is still cleared.
TEST(AtomicFileWriterTest, ANameWhoseNumberDoesNotFitIsLeftAlone) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    const std::string here = AtomicFileWriter::hostTag();
    const std::string base = temporaryOf("Projekt.pellmor", dead, here);
    const std::vector<std::string> names = {
        ".x-i99999999999999999999",
        base + "-i99999999999999999999",
        base + "-i18446744073709551616",
        base + "-i123456789012345678901",
        base + "-x99999999999999999999-1",
        base + "-x1-99999999999999999999",
        base + "-i0" + std::to_string(1),
        ".Projekt.pellmor.pellmor-tmp-99999999999999999999-" + here + "-0badf00d-i1",
        ".Tiger_Bundle.partial-99999999999999999999-" + here + "-0badf00d",
    };
    for (const std::string& name : names) writeText(dir.path() / name, "a user's file");
    const std::string ours = writeMarked(dir.path(), temporaryOf("Tiger_01.svg", dead, here), "half");
    for (const auto& e : fs::directory_iterator(dir.path())) age(e.path(), 2);
    std::set<std::string> expected(names.begin(), names.end());
    EXPECT_NO_THROW(AtomicFileWriter::removeStaleTemporaries(dir.path()));
    EXPECT_FALSE(fs::exists(dir.path() / ours)) << "the clean-up stopped at a name";
    std::vector<AtomicFileWriter::KeptVersion> keptAside;
    EXPECT_NO_THROW(AtomicFileWriter::removeStaleTemporaries(dir.path(), &keptAside));
    EXPECT_TRUE(keptAside.empty());
    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "Projekt.pellmor", std::string_view("saved")));
    expected.insert("Projekt.pellmor");
    EXPECT_NO_THROW(StagingFolder(dir.path(), "Tiger_Bundle"));
    EXPECT_EQ(entries(dir.path()), expected);
}

// A staging folder is cleared only through its record: ours (a record naming this very folder), of a
// process that no longer runs, untouched for an hour. Only the files the record names go, then the folder if
// nothing else is left in it. Folders without a record (an earlier version's, a user's that looks like ours,
// a copy of ours) are never touched, with whatever they hold.
TEST(AtomicFileWriterTest, ClearsOnlyAbandonedStagingFoldersOfOursThroughTheirRecord) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    const std::string here = AtomicFileWriter::hostTag();
    // A staging folder as a killed export leaves it: its record names the files written.
    const auto abandoned = [&](const std::string& name, const std::vector<std::string>& files) {
        const fs::path folder = dir.path() / temporaryOf(name, dead, here, "partial");
        fs::create_directory(folder);
        StagingRecord record(folder);
        EXPECT_TRUE(record.ok()) << record.error();
        for (const std::string& file : files) {
            EXPECT_TRUE(record.add(file, nullptr));
            writeText(folder / file, "cut file");
        }
        return folder;
    };
    abandoned("Tiger_Bundle", {"Tiger_01.svg", "Tiger_01.dxf"});
    const fs::path withMore = abandoned("Tiger_Bundle3", {"Tiger_01.svg"});
    writeText(withMore / "Notiz.txt", "put here by the user");
    const fs::path copiedFrom = abandoned("Tiger_Bundle4", {"Tiger_01.svg"});
    const fs::path copy = dir.path() / temporaryOf("Tiger_Bundle5", dead, here, "partial");
    fs::copy(copiedFrom, copy, fs::copy_options::recursive);
    fs::remove_all(copiedFrom);
    const fs::path photos = dir.path() / temporaryOf("Photos", dead, here, "partial");
    fs::create_directories(photos / "sub");
    writeText(photos / "sub" / "img.jpg", "a photo");
    fs::create_directories(dir.path() / ".Album.partial-4000000-0badcafe" / "2023");
    writeText(dir.path() / temporaryOf("Tiger_Kacheln", dead, here, "partial"), "a file, not a staging folder");
    for (const auto& e : fs::directory_iterator(dir.path())) age(e.path(), 2);
    // Changed within the hour: its process may run in another PID namespace.
    const fs::path recent = abandoned("Tiger_Bundle2", {"Tiger_01.svg"});

    ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "new.svg", std::string_view("x")));
    EXPECT_EQ(entries(dir.path()),
              (std::set<std::string>{"new.svg", withMore.filename().string(), copy.filename().string(),
                                     photos.filename().string(), ".Album.partial-4000000-0badcafe",
                                     temporaryOf("Tiger_Kacheln", dead, here, "partial"), recent.filename().string()}));
    EXPECT_EQ(entries(withMore), std::set<std::string>{"Notiz.txt"});
    EXPECT_EQ(entries(copy), (std::set<std::string>{StagingRecord::fileName, "Tiger_01.svg"}));
    EXPECT_EQ(readText(photos / "sub" / "img.jpg"), "a photo");
    EXPECT_TRUE(fs::is_directory(dir.path() / ".Album.partial-4000000-0badcafe" / "2023"));
    EXPECT_EQ(entries(recent), (std::set<std::string>{StagingRecord::fileName, "Tiger_01.svg"}));
}

// Leftovers that look like ours in every way but belong to another user are not ours to touch: a temporary,
// a previous version an interrupted save left, a staging folder with its record; all of ended processes,
// an hour old.
TEST(AtomicFileWriterTest, LeftoversOfAnotherUserAreLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
    TempDir dir;
    const std::string dead = std::to_string(endedProcessId());
    const std::string here = AtomicFileWriter::hostTag();
    writeMarked(dir.path(), temporaryOf("Tiger_01.svg", dead, here), "half");
    const std::string unmarked = temporaryOf("p.pellmor", dead, here);
    writeText(dir.path() / unmarked, "previous");
    const uint64_t number = inodeOf(dir.path() / unmarked);
    const std::string previous = unmarked + "-x" + std::to_string(number + 1) + "-" + std::to_string(number);
    fs::rename(dir.path() / unmarked, dir.path() / previous);
    const fs::path staging = dir.path() / temporaryOf("Tiger_Bundle", dead, here, "partial");
    fs::create_directory(staging);
    {
        StagingRecord record(staging);
        ASSERT_TRUE(record.add("Tiger_01.svg", nullptr));
        writeText(staging / "Tiger_01.svg", "cut file");
    }
    constexpr uid_t someoneElse = 4242;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        ASSERT_EQ(::lchown(e.path().c_str(), someoneElse, someoneElse), 0);
        age(e.path(), 2);
    }
    const std::set<std::string> before = entries(dir.path());

    std::vector<AtomicFileWriter::KeptVersion> keptAside;
    AtomicFileWriter::removeStaleTemporaries(dir.path(), &keptAside);
    EXPECT_TRUE(keptAside.empty());
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(entries(staging), (std::set<std::string>{StagingRecord::fileName, "Tiger_01.svg"}));
    EXPECT_EQ(readText(dir.path() / previous), "previous");
}

// The swap back after the exchange fails (the folder made read-only during the check): the version changed
// elsewhere (by another program, or by another window of ours) is not left under the temporary name. It
// moves at once to a name beside the file that says no more than is known, numbered when that is taken; the
// file holds the new version, and the writer says so. Where every such name is taken (up to the writer's
// bound of numbered names), the version stays at its hidden temporary name, which the writer names; nothing
// is removed.
TEST(AtomicFileWriterTest, AVersionThatCannotGoBackIsKeptWhereAPersonFindsIt) {
    TempDir dir;
    const fs::path file = dir.path() / "p.pellmor";
    const auto findableName = [](int number) {
        const std::string counter = number == 1 ? std::string() : " " + std::to_string(number);
        return "p (an anderer Stelle geändert" + counter + ").pellmor";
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

// A save dies right after its exchange (during the check): its new file is in place and the target's
// previous version at the temporary name, which records that file's number. That is the user's own earlier
// state (nothing else renamed over the file) or another program's: never removed, and never called another
// program's. A write whose caller tells no one leaves it; a save's writer moves it beside the file as its
// "vorherige Fassung" and lists it for the user. A save that dies before the exchange (here: the exchange
// refused, the target checked) leaves only its own new file, which the next write removes.
TEST(AtomicFileWriterTest, APreviousVersionLeftByASaveThatDiedIsKeptBesideItsFileAndListed) {
    const std::string role = ChildTestRun::role();
    if (role.starts_with("dies during the check")) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const fs::path file = ChildTestRun::argument();
        WriterHooks seams;
        if (role.ends_with("renamed over")) seams.hooks.beforeReplace = [&] { renameOver(file, "theirs"); };
        if (role.ends_with("no exchange")) seams.hooks.refuseExchange = EINVAL;
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.append(std::string_view("mine")));
        writer.commit([](const fs::path&, std::string*) {
            ::raise(SIGKILL);
            return true;
        });
        ADD_FAILURE() << "still alive";
        return;
    }
    struct Case {
        const char* role;
        const char* inFile;   // after the kill
        const char* previous;  // the version kept beside the file; none: nothing kept
    };
    const Case cases[] = {{"dies during the check", "mine", "read"},
                          {"dies during the check, another version renamed over", "mine", "theirs"},
                          {"dies during the check, no exchange", "read", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        TempDir dir;
        const fs::path file = dir.path() / "p.pellmor";
        writeText(file, "read");
        const ChildTestRun killed = ChildTestRun::start(c.role, file.string(), std::chrono::seconds(120));
        ASSERT_TRUE(killed.killedBy(SIGKILL)) << killed.describe();
        EXPECT_EQ(readText(file), c.inFile);
        ASSERT_EQ(entries(dir.path()).size(), 2u) << "a file at the temporary name";

        ASSERT_TRUE(AtomicFileWriter::write(dir.path() / "q.svg", std::string_view("x")));
        EXPECT_EQ(entries(dir.path()).size(), c.previous ? 3u : 2u) << "a previous version removed, or ours kept";
        AtomicFileWriter saving(dir.path() / "r.pellmor", 0666, AtomicFileWriter::LeftoverVersions::keepAside);
        ASSERT_TRUE(saving.ok());
        const std::string kept = "p (vorherige Fassung).pellmor";
        if (c.previous) {
            ASSERT_EQ(saving.leftoverVersionsKept().size(), 1u);
            EXPECT_EQ(saving.leftoverVersionsKept()[0].keptAs, dir.path() / kept);
            EXPECT_EQ(saving.leftoverVersionsKept()[0].versionOf, file);
            EXPECT_EQ(readText(dir.path() / kept), c.previous);
        } else {
            EXPECT_TRUE(saving.leftoverVersionsKept().empty());
        }
        std::set<std::string> expected = {"p.pellmor", "q.svg", saving.temporaryPath().filename().string()};
        if (c.previous) expected.insert(kept);
        EXPECT_EQ(entries(dir.path()), expected);
    }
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
            dir.path() / writeMarked(dir.path(),
                                     temporaryOf("Fremd.pellmor", std::to_string(endedProcessId()), AtomicFileWriter::hostTag()),
                                     "being written elsewhere");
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

// An export killed while it staged its files (one written, one being written): an hour later, the next
// staging folder in the same place clears the abandoned one, the killed writer's temporary inside included.
TEST(AtomicFileWriterTest, AStagingFolderClearsStaleOnesBesideIt) {
    if (ChildTestRun::role() == "killed while staging") {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        StagingFolder staging(ChildTestRun::argument(), "Tiger_Bundle");
        ASSERT_TRUE(AtomicFileWriter::write(staging.file("Tiger_01.svg"), std::string_view("cut file")));
        AtomicFileWriter writing(staging.file("Tiger_02.svg"));
        ASSERT_TRUE(writing.append(std::string_view("half")));
        ::raise(SIGKILL);
        ADD_FAILURE() << "still alive";
        return;
    }
    TempDir dir;
    const ChildTestRun killed = ChildTestRun::start("killed while staging", dir.path().string(), std::chrono::seconds(120));
    ASSERT_TRUE(killed.killedBy(SIGKILL)) << killed.describe();
    const std::set<std::string> left = entries(dir.path());
    ASSERT_EQ(left.size(), 1u);
    const fs::path stale = dir.path() / *left.begin();
    EXPECT_EQ(entries(stale).size(), 3u) << "the record, a file and a temporary";
    age(stale, 2);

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
