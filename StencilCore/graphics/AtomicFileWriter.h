#pragma once
// Writes one file all or nothing: the bytes go to a fresh, exclusively created temporary file beside the
// target (never through a symbolic link), are flushed to disk, and only then renamed over the target. A
// reader sees the old file or the new one, never a part; a full disk or a kill mid-write leaves the old
// file as it was. A file that is replaced keeps its permission bits (and its group where we may set it).
// A second hard link to the old file keeps the old content: a rename gives the name a new file, which is
// the price of never showing a half-written one.
//
// Temporary names carry the writing process id, a tag of its machine and the number (inode) of the file the
// writer made: ".<name>.pellmor-tmp-<pid>-<host>-<random>-i<inode>"; the writer holds an flock on it from its
// creation until it is renamed or removed. Right before an exchange (see commit) the name also records the
// target's file the exchange is about to displace: "…-<random>-x<inode>-<displaced inode>". Whenever we
// write into a folder, leftovers of ours there are cleared first, and only what can be vouched for by its
// number: a name of this form whose entry is the very file the name records. That file is removed once its
// writer is gone (the process of the id no longer runs and no one holds its lock; a name of another machine,
// whose locks may not reach here, once it is an hour old). The file an exchange displaced whose writer died
// before settling it is the target's previous version (the user's own or another program's): it is never
// removed, and a writer made with LeftoverVersions::keepAside moves it beside the target as
// "<name> (vorherige Fassung).<ext>" and lists it (leftoverVersionsKept) for the user to be told. A name
// without the mark (an earlier version's, a user's file named alike) and a file whose number differs from
// its name's (a copy, a restore, a sync) are never removed or renamed. Staging folders of ours are cleared
// only through their record (StagingRecord). The clean-up is best effort and never throws.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stencil {

class AtomicFileWriter {
public:
    // A previous version of a file, moved by the clean-up to a name a person finds.
    struct KeptVersion {
        std::filesystem::path keptAs;     // where it is now
        std::filesystem::path versionOf;  // the file it was the content of (its name as a temporary name keeps it)
    };
    // What the clean-up of the folder does with a previous version an interrupted save left at a hidden
    // name: leave it there (a writer whose caller tells no one), or move it beside its file and list it.
    enum class LeftoverVersions { leave, keepAside };

    // Clears the target's folder of leftovers of ours and creates a new temporary file there with
    // permission bits `mode` (narrowed by the umask). When the target is a regular file already, the new
    // one takes over its permission bits instead, narrowed by `mode` apart from the execute bits (a
    // private file never widens). ok() tells whether it could.
    explicit AtomicFileWriter(const std::filesystem::path& target, unsigned mode = 0666,
                              LeftoverVersions leftovers = LeftoverVersions::leave);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool ok() const { return (fd_ >= 0 || flushed_) && error_.empty(); }
    // Why the write failed (empty while all is well).
    const std::string& error() const { return error_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }

    // Previous versions the clean-up moved beside their files (LeftoverVersions::keepAside).
    const std::vector<KeptVersion>& leftoverVersionsKept() const { return leftoversKept_; }

    // Appends bytes; false (and the writer failed) when they cannot be written.
    bool append(const void* data, size_t size);
    bool append(std::string_view text) { return append(text.data(), text.size()); }
    // Flushes the file to disk and closes it (its lock stays held); nothing can be appended after. commit()
    // does it when it was not done: a caller that takes a lock for the replace alone flushes first, so that a
    // slow disk does not hold the lock. False (and the writer failed) when the disk refuses.
    bool flush();
    // Flushes the file (unless done) and renames it over the target. False on any failure; the temporary
    // file is then gone and the target untouched.
    bool commit();
    // As commit(), made one step with a check of what it replaces (is the target still the file we
    // read?). `isAsRead` is handed the path of the file the new one replaces and answers whether that is
    // the file read; false (with its reason in `why`) leaves the target as it was, the temporary file
    // goes and the writer failed with that reason.
    //
    // On Linux the new file is swapped in with renameat2(RENAME_EXCHANGE) first and the file it displaced,
    // now at the temporary name, is the one checked: another program that renames its version over the
    // target up to that moment is seen, and its version is swapped back. Should that fail (the folder made
    // read-only meanwhile), the other version is moved at once to a name a person finds beside the target
    // ("<name> (an anderer Stelle geändert).<ext>", numbered when taken) and commit() returns true: the
    // target holds the new file, displacedKeptAs() names the other one. Right before the exchange the
    // temporary's name takes the numbers of both files ("-x<inode>-<displaced inode>"), so that a file found
    // there after a crash is known as ours (removed) or as the target's previous version (moved, not removed;
    // a temporary the folder would not let us name so is not exchanged). Where the exchange is refused (a
    // file system without it, FUSE or some network file systems, no target yet) the target itself is checked
    // right before a rename, and a rename by another program between the two is lost.
    using Check = std::function<bool(const std::filesystem::path& replaced, std::string* why)>;
    bool commit(const Check& isAsRead);
    // As commit(isAsRead) (or commit() when `isAsRead` is empty), with the writer's last word on whether the
    // write is still wanted: `mayReplace`, when given, is asked once, after the flush and right before the
    // first try to put the new file in place. False leaves the target as it was, the temporary file goes and
    // the writer fails ("given up"). After a true answer the replace runs to its end (the check and a swap
    // back included): an owner that gives the write up answers false from then on under its own lock, and
    // knows from that lock whether the write was past this point.
    bool commit(const Check& isAsRead, const std::function<bool()>& mayReplace);

    // After commit(isAsRead): where a version changed elsewhere is kept that the new file displaced and
    // that could not go back (a name a person finds beside the target; the hidden temporary name where the
    // folder refused even that rename). Empty when there is none.
    const std::filesystem::path& displacedKeptAs() const { return keptAside_; }

    // One call: the whole content at once.
    static bool write(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                      std::string* error = nullptr, unsigned mode = 0666);
    static bool write(const std::filesystem::path& target, std::string_view text, std::string* error = nullptr,
                      unsigned mode = 0666);

    // A hidden name beside `name` for a temporary of this process: ".<name>.<kind>-<pid>-<host>-<random>".
    // `kind` is "pellmor-tmp" for files and "partial" for staging folders.
    static std::string temporaryName(const std::string& name, std::string_view kind);
    // This machine's tag in temporary names: 8 hex digits of the machine's id and host name.
    static const std::string& hostTag();
    // Removes from `folder` the temporary files of ours that no writer uses any more and that can be vouched
    // for by their number (see above), and clears through its record each staging folder of ours whose
    // process no longer runs and that was last changed over an hour ago. With `keptAside`, previous versions
    // left by interrupted saves move beside their files and are listed there; without, they stay. Only
    // entries of the current user; anything else is left alone. Never throws.
    static void removeStaleTemporaries(const std::filesystem::path& folder,
                                       std::vector<KeptVersion>* keptAside = nullptr) noexcept;

    // The file a chain of symbolic links at `path` ends in (relative links read from the link's own
    // folder); `path` itself when it is no link. Saving a document the user chose goes there, so a
    // linked project file stays a link and its real file gets the new content. Gives up after 40 links
    // (a loop) and returns `path`, whose link the write then replaces.
    static std::filesystem::path linkTarget(const std::filesystem::path& path);

    // Flushes `folder`'s own entry list to disk, so a rename into it survives a power cut.
    static void syncFolder(const std::filesystem::path& folder);

    // Seams for tests; set them only while no write runs.
    struct TestHooks {
        // Called right before each try to put the new file in place of the target when commit() checks
        // what it replaces: before the exchange, and before the rename where the exchange was refused.
        std::function<void()> beforeReplace;
        // Called right before the new file is flushed to disk (where a slow disk takes its time).
        std::function<void()> beforeFlush;
        // Called right after the new file was swapped in, before the displaced one is checked.
        std::function<void()> afterExchange;
        // Answers every exchange with this errno instead of trying it (0: tried).
        int refuseExchange = 0;
    };
    static TestHooks& testHooks();

private:
    // Which file a name holds.
    struct Identity {
        uint64_t device = 0, inode = 0;
        bool operator==(const Identity&) const = default;
    };

    void fail(const std::string& why);
    bool replaceChecked(const Check& isAsRead, const std::function<bool()>& givenUp);
    void swapBack(const Identity& displaced);
    // Renames the temporary to "<base>-<mark>"; false when the folder refuses.
    bool markTemporary(const std::string& mark);
    bool targetHolds(const Identity& file) const;
    // Moves the version changed elsewhere now at the temporary name to a name a person finds.
    void keepAside();
    bool renameInPlace();
    void removeTemporary();
    // The folder and a name in it for *at() calls: the folder held open where there is one.
    int folder() const;
    std::string inFolder(const std::filesystem::path& file) const;

    std::filesystem::path target_, temporary_;
    std::string unmarked_;  // the temporary's name as made, before any mark
    Identity mine_;  // the new file
    int fd_ = -1;
    // The target's folder, held open: the temporary is removed from it even when the folder was moved
    // meanwhile, and a swap back reaches the folder the exchange was made in.
    int folderFd_ = -1;
    // Keeps the temporary's flock once fd_ is closed, until commit() has put the file in place.
    int lockFd_ = -1;
    bool committed_ = false;
    bool flushed_ = false;
    bool marked_ = false;  // the temporary's name carries its file's number
    std::string error_;
    std::filesystem::path keptAside_;
    std::vector<KeptVersion> leftoversKept_;
};

}  // namespace stencil
