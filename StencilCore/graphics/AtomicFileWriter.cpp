#include "StencilCore/graphics/AtomicFileWriter.h"

#include "StencilCore/graphics/ContentHash.h"
#include "StencilCore/graphics/StagingRecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace stencil {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileKind = "pellmor-tmp";
constexpr std::string_view kFolderKind = "partial";
constexpr size_t kRandomDigits = 8;
// Keeps the temporary name within the 255-byte file name limit, whatever the target is called.
constexpr size_t kMaxNameBytesKept = 150;
// A staging folder, or a temporary whose lock cannot be tried, changed this recently may belong to a live
// process whose id we cannot see.
constexpr time_t kStaleAfterSeconds = 3600;

std::string errnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

uint32_t randomTag() {
    thread_local std::mt19937 rng{std::random_device{}()};
    return static_cast<uint32_t>(rng());
}

// A number as we write them (decimal, no leading zero); nothing for anything else, one too large included.
std::optional<uint64_t> decimal(std::string_view s) {
    if (s.empty() || s.size() > 20 || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

bool isLowerHex(std::string_view s) {
    if (s.size() != kRandomDigits) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

struct TemporaryName {
    std::string_view kind;
    pid_t pid = 0;
    std::string host;
    std::string original;               // the target's name (as cut)
    std::optional<uint64_t> mine;       // the number of the file its writer made ("-i<mine>", "-x<mine>-…")
    std::optional<uint64_t> displaced;  // the target's file an exchange was about to displace ("-x…-<displaced>")
};

// Reads a name made by temporaryName(), with the writer's mark of its file ("-i<inode>") or of both files of
// an exchange ("-x<inode>-<inode>") or none; nothing for any other name, an earlier version's form without a
// machine included. Never throws on a name: a number that does not fit is no name of ours.
std::optional<TemporaryName> parseTemporaryName(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    TemporaryName parsed;
    const auto lastField = [](std::string_view& rest) -> std::optional<std::string_view> {
        const size_t dash = rest.rfind('-');
        if (dash == std::string_view::npos) return std::nullopt;
        const std::string_view field = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
        return field;
    };
    std::string_view rest = name;
    // The marks, from the end.
    {
        std::string_view marked = rest;
        const auto last = lastField(marked);
        if (last && last->size() > 1 && last->front() == 'i') {
            if (const auto mine = decimal(last->substr(1))) {
                parsed.mine = mine;
                rest = marked;
            }
        } else if (const auto displaced = last ? decimal(*last) : std::nullopt) {
            std::string_view before = marked;
            const auto exchange = lastField(before);
            if (exchange && exchange->size() > 1 && exchange->front() == 'x') {
                if (const auto mine = decimal(exchange->substr(1))) {
                    parsed.mine = mine;
                    parsed.displaced = displaced;
                    rest = before;
                }
            }
        }
    }
    const auto random = lastField(rest);
    if (!random || !isLowerHex(*random)) return std::nullopt;
    const auto host = lastField(rest);
    if (!host || !isLowerHex(*host)) return std::nullopt;
    parsed.host = std::string(*host);
    const auto pid = lastField(rest);
    const std::optional<uint64_t> pidValue = pid ? decimal(*pid) : std::nullopt;
    if (!pidValue || *pidValue == 0 || *pidValue > 0x7fffffff) return std::nullopt;
    parsed.pid = static_cast<pid_t>(*pidValue);
    for (std::string_view kind : {kFileKind, kFolderKind}) {
        // At least one byte of the original name between the leading dot and ".<kind>".
        if (rest.size() > kind.size() + 2 && rest.ends_with(kind) && rest[rest.size() - kind.size() - 1] == '.') {
            parsed.kind = kind;
            parsed.original = std::string(rest.substr(1, rest.size() - kind.size() - 2));
            return parsed;
        }
    }
    return std::nullopt;
}

bool processRuns(pid_t pid) {
    if (pid == ::getpid()) return true;
    // EPERM: it runs, as someone else. Only a definite "no such process" counts as gone.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Swaps the two names' files; 0, or why not as an errno value.
int exchangeNames(int fromFolder, const char* from, int toFolder, const char* to) {
    if (const int refused = AtomicFileWriter::testHooks().refuseExchange) return refused;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
    (void)fromFolder, (void)from, (void)toFolder, (void)to;
    return ENOSYS;
#endif
}

// Cuts `name` to at most `limit` bytes without splitting a UTF-8 character.
std::string cutName(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// Renames `from` to `to` in `folder` unless `to` exists; 0, or why not as an errno value (EEXIST: taken).
int renameWithoutReplacing(int folder, const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Without the flag: a second link, which refuses a name that exists, and the first goes.
    if (::linkat(folder, from, folder, to, 0) != 0) return errno;
    ::unlinkat(folder, from, 0);
    return 0;
}

// The notes of the names a person finds: a version that differed from what the save had read (changed
// elsewhere: another program, or another window), and a target's previous version that an interrupted save
// displaced (the user's own earlier state, or another program's).
constexpr std::string_view kChangedElsewhere = " (an anderer Stelle ge\xC3\xA4ndert";
constexpr std::string_view kPreviousVersion = " (vorherige Fassung";

// Moves the file `name` in `folder` to the first free name a person finds beside the file `original`:
// "<stem><note>)<extension>", then with " 2", " 3", … before the bracket's end. Never replaces a file. The
// name it now has, or nothing. `prefix`: the folder's path with a slash, where `folder` is AT_FDCWD.
std::optional<std::string> moveToFindableName(int folder, const std::string& name, const std::string& original,
                                              std::string_view note, const std::string& prefix = {}) {
    const size_t dot = original.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string extension = hasExtension ? original.substr(dot) : std::string();
    const std::string stem = hasExtension ? original.substr(0, dot) : original;
    for (int number = 1; number <= 100; ++number) {
        const std::string counter = number == 1 ? std::string() : " " + std::to_string(number);
        const size_t room = 255 - std::min<size_t>(255, note.size() + counter.size() + 1 + extension.size());
        const std::string findable = cutName(stem, room) + std::string(note) + counter + ")" + extension;
        const int moved = renameWithoutReplacing(folder, name.c_str(), (prefix + findable).c_str());
        if (moved == 0) return findable;
        if (moved != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` still holds the file listed as `listed`.
bool stillHolds(int folder, const std::string& name, const struct stat& listed) {
    struct stat current{};
    return ::fstatat(folder, name.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(current, listed);
}

// Runs `step` on the leftover `name` in `folder` (the file listed as `listed`) when no writer holds its lock.
// The lock is taken for the step, so a writer cannot take it up meanwhile; a writer that created the file and
// has not locked it yet finds it gone and takes another name. Where the lock cannot be tried (a file system
// without flock, a file we may not open), only an `old` file is taken. The name must still hold that file.
template <class Step>
void unlessHeld(int folder, const std::string& name, const struct stat& listed, bool old, Step&& step) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (old && stillHolds(folder, name, listed)) step();
        return;
    }
    struct stat opened{};
    if (::fstat(fd, &opened) == 0 && sameFile(opened, listed)) {
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if ((locked || (errno != EWOULDBLOCK && old)) && stillHolds(folder, name, listed)) step();
    }
    ::close(fd);
}

// Gives the new file at `fd` the permission bits (and, where allowed, the group) of the regular file at
// `target`, so saving over a file keeps who may read it. A private mode asked for is never widened.
void keepPermissionsOf(const fs::path& target, int fd, unsigned mode) {
    struct stat old{};
    if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    struct stat mine{};
    // Failing is harmless: the file then has our group, as any new file would.
    if (::fstat(fd, &mine) == 0 && mine.st_gid != old.st_gid) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    const mode_t kept = old.st_mode & 0777 & static_cast<mode_t>(mode | 0111);
    (void)::fchmod(fd, kept);
}

}  // namespace

const std::string& AtomicFileWriter::hostTag() {
    // The machine's id where there is one (two containers of one image share it, so the host name joins it);
    // a second machine of a shared folder with both the same is not told apart.
    static const std::string tag = [] {
        std::string identity;
        std::ifstream("/etc/machine-id") >> identity;
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) identity += "\n" + std::string(host);
        const ContentHash::Digest digest =
            ContentHash::of(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(identity.data()), identity.size()));
        char text[9];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
        return std::string(text);
    }();
    return tag;
}

std::string AtomicFileWriter::temporaryName(const std::string& name, std::string_view kind) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "-%ld-%s-%08x", static_cast<long>(::getpid()), hostTag().c_str(), randomTag());
    return "." + cutName(name, kMaxNameBytesKept) + "." + std::string(kind) + tail;
}

namespace {

// The clean-up of the folder open at `folderFd` (shown as `shown` in the paths it lists): see
// removeStaleTemporaries. `stagingFolders`: staging folders in it are cleared too (not inside one).
void sweepFolder(int folderFd, const fs::path& shown, std::vector<AtomicFileWriter::KeptVersion>* keptAside,
                 bool stagingFolders) {
    const int listed = ::dup(folderFd);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) ::close(listed);
        return;
    }
    const uid_t me = ::geteuid();
    const time_t now = ::time(nullptr);
    struct Found {
        std::string name;
        TemporaryName parsed;
        struct stat st;
        bool old;
        bool displaced;
    };
    std::vector<Found> files;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        auto parsed = parseTemporaryName(name);
        if (!parsed) continue;
        const bool folderKind = parsed->kind == kFolderKind;
        // A file of ours carries its number; a staging folder carries none (its record vouches for it).
        if (folderKind ? (parsed->mine.has_value() || !stagingFolders) : !parsed->mine) continue;
        struct stat st{};
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) continue;
        if (folderKind ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
        // The file its writer made, or, after the step before an exchange, the target's file the exchange
        // displaced, whose writer died (or could not put it back) before it was settled: a previous version,
        // never removed, only moved where a person finds it. Anything else (a copy, a restore, a sync, which
        // give files new numbers) cannot be vouched for and stays as it is.
        const bool displaced = !folderKind && parsed->displaced && uint64_t(st.st_ino) == *parsed->displaced &&
                               uint64_t(st.st_ino) != *parsed->mine;
        if (!folderKind && !displaced && uint64_t(st.st_ino) != *parsed->mine) continue;
        if (displaced && !keptAside) continue;  // left for a writer whose caller tells the user
        // A displaced file keeps the time it was written; the exchange that put it here changed its ctime.
        const time_t changed = displaced ? std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) : st.st_mtim.tv_sec;
        const bool old = now - changed >= kStaleAfterSeconds;
        // Only an id of this machine says whether its process runs. A name of another machine goes only once
        // it is old: a shared folder's locks may not reach from one machine to the other.
        const bool thisMachine = parsed->host == AtomicFileWriter::hostTag();
        // A process of that id runs: its writes may be in flight, whichever window or thread made them. Its
        // displaced file is settled within moments, or was left because the folder refused the swap back.
        if (thisMachine && processRuns(parsed->pid) && !(displaced && old)) continue;
        if (!thisMachine && !old) continue;
        if (folderKind) {
            if (old) folders.emplace_back(name);
        } else {
            files.push_back({std::string(name), std::move(*parsed), st, old, displaced});
        }
    }
    ::closedir(listing);
    for (const Found& found : files) {
        unlessHeld(folderFd, found.name, found.st, found.old, [&] {
            if (!found.displaced) {
                ::unlinkat(folderFd, found.name.c_str(), 0);
            } else if (const auto kept =
                           moveToFindableName(folderFd, found.name, found.parsed.original, kPreviousVersion)) {
                keptAside->push_back({shown / *kept, shown / found.parsed.original});
            }
        });
    }
    for (const std::string& name : folders) {
        // Leftovers of our writers inside first (a write killed there), then what the record names.
        StagingRecord::clear(folderFd, name, [&](int staging) { sweepFolder(staging, shown / name, nullptr, false); });
    }
}

}  // namespace

void AtomicFileWriter::removeStaleTemporaries(const fs::path& folder, std::vector<KeptVersion>* keptAside) noexcept {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Best effort: a clean-up that cannot finish (memory running out) leaves the rest for the next write.
    try {
        sweepFolder(fd, folder, keptAside, true);
    } catch (...) {
    }
    ::close(fd);
}

fs::path AtomicFileWriter::linkTarget(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st{};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return path;
}

void AtomicFileWriter::syncFolder(const fs::path& folder) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems refuse to sync a folder; the file itself is on disk already.
    (void)::fsync(fd);
    ::close(fd);
}

AtomicFileWriter::TestHooks& AtomicFileWriter::testHooks() {
    static TestHooks hooks;
    return hooks;
}

int AtomicFileWriter::folder() const { return folderFd_ >= 0 ? folderFd_ : AT_FDCWD; }

std::string AtomicFileWriter::inFolder(const fs::path& file) const {
    return folderFd_ >= 0 ? file.filename().string() : file.string();
}

AtomicFileWriter::AtomicFileWriter(const fs::path& target, unsigned mode, LeftoverVersions leftovers)
    : target_(target) {
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") {
        fail("not a file name");
        return;
    }
    const fs::path folderPath = target.parent_path();
    removeStaleTemporaries(folderPath, leftovers == LeftoverVersions::keepAside ? &leftoversKept_ : nullptr);
    folderFd_ = ::open((folderPath.empty() ? fs::path(".") : folderPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate = folderPath / temporaryName(name.string(), kFileKind);
        // O_EXCL with O_NOFOLLOW: never an existing file, never a planted link.
        const int fd = ::openat(folder(), inFolder(candidate).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            fail("cannot create a file in " + (folderPath.empty() ? std::string(".") : folderPath.string()) + ": " +
                 errnoText(errno));
            return;
        }
        // Locked before its name carries its number, and while it is written: a sweep of another process
        // that cannot see ours running leaves it alone. A file system without flock leaves it unlocked, and
        // the sweep to its hour.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat st{};
        if (taken || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temporary_ = candidate;
        unmarked_ = candidate.filename().string();
        mine_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
        // The name then carries its file's number: a later sweep vouches for it by that (a copy has another),
        // and whatever an exchange later leaves there can be told from ours.
        marked_ = markTemporary("i" + std::to_string(mine_.inode));
        keepPermissionsOf(target, fd, mode);
        return;
    }
    fail("no free temporary name beside " + target.string());
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) removeTemporary();
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);
    if (folderFd_ >= 0) ::close(folderFd_);
}

void AtomicFileWriter::removeTemporary() {
    if (temporary_.empty()) return;
    // Only while the name still holds our file: after an exchange it may hold someone else's.
    const std::string name = inFolder(temporary_);
    struct stat st{};
    if (::fstatat(folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        Identity{uint64_t(st.st_dev), uint64_t(st.st_ino)} == mine_)
        ::unlinkat(folder(), name.c_str(), 0);
    temporary_.clear();
}

void AtomicFileWriter::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
}

bool AtomicFileWriter::append(const void* data, size_t size) {
    if (!ok()) return false;
    if (flushed_) {
        fail("cannot write " + target_.string() + ": already flushed");
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd_, bytes + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("cannot write " + target_.string() + ": " + errnoText(n < 0 ? errno : EIO));
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::flush() {
    if (!ok()) return false;
    if (flushed_) return true;
    if (const TestHooks& hooks = testHooks(); hooks.beforeFlush) hooks.beforeFlush();
    // Errors of delayed allocation (a full disk) show at fsync or close, so both are checked.
    if (::fsync(fd_) != 0) fail("cannot write " + target_.string() + ": " + errnoText(errno));
    // The lock goes with the last descriptor of the file: one is kept until the file is in place.
    lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (::close(fd_) != 0) fail("cannot write " + target_.string() + ": " + errnoText(errno));
    fd_ = -1;
    flushed_ = true;
    return error_.empty();
}

bool AtomicFileWriter::commit() { return commit({}); }

bool AtomicFileWriter::commit(const Check& isAsRead) { return commit(isAsRead, {}); }

bool AtomicFileWriter::commit(const Check& isAsRead, const std::function<bool()>& mayReplace) {
    if (!ok()) return false;
    const auto givenUp = [&] {
        if (!mayReplace || mayReplace()) return false;
        fail("not replaced: " + target_.string() + ": the write was given up");
        return true;
    };
    const bool done =
        flush() && (isAsRead ? replaceChecked(isAsRead, givenUp) : !givenUp() && renameInPlace());
    if (!done) removeTemporary();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    return done;
}

bool AtomicFileWriter::renameInPlace() {
    // rename replaces a link at the target itself and never writes through it.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail("cannot replace " + target_.string() + ": " + errnoText(errno));
        return false;
    }
    temporary_.clear();
    committed_ = true;
    syncFolder(target_.parent_path());
    return true;
}

bool AtomicFileWriter::markTemporary(const std::string& mark) {
    const fs::path marked = temporary_.parent_path() / (unmarked_ + "-" + mark);
    if (renameWithoutReplacing(folder(), inFolder(temporary_).c_str(), inFolder(marked).c_str()) != 0) return false;
    temporary_ = marked;
    return true;
}

bool AtomicFileWriter::targetHolds(const Identity& file) const {
    struct stat st{};
    return ::fstatat(folder(), inFolder(target_).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           Identity{uint64_t(st.st_dev), uint64_t(st.st_ino)} == file;
}

bool AtomicFileWriter::replaceChecked(const Check& isAsRead, const std::function<bool()>& givenUp) {
    const TestHooks& hooks = testHooks();
    const auto refuse = [&](std::string why) {
        fail(why.empty() ? "not replaced: " + target_.string() : why);
        return false;
    };
    if (hooks.beforeReplace) hooks.beforeReplace();
    // The last moment the write can still be dropped whole; asked once, whichever way the file goes in.
    if (givenUp()) return false;
    // Only a marked temporary is exchanged, and only once its name also records the file the exchange is
    // about to displace: what a sweep later finds there is then ours, or that file, or left alone.
    const auto exchangeMark = [&](uint64_t displaced) {
        return "x" + std::to_string(mine_.inode) + "-" + std::to_string(displaced);
    };
    struct stat before{};
    const bool exchanged = marked_ && ::fstatat(folder(), inFolder(target_).c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
                           markTemporary(exchangeMark(uint64_t(before.st_ino))) &&
                           exchangeNames(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str()) == 0;
    if (!exchanged) {
        // No exchange (a file system without it, no target yet, the folder gone): the target is checked,
        // then replaced. A rename by another program in between is lost; a file it creates where there
        // was none is replaced.
        std::string why;
        if (!isAsRead(target_, &why)) return refuse(why);
        if (hooks.beforeReplace) hooks.beforeReplace();
        return renameInPlace();
    }

    if (hooks.afterExchange) hooks.afterExchange();
    // The new file is in place; the one it displaced is at the temporary name, reached from here on
    // through the folder the exchange was made in. A reader of the target sees the new file while the
    // check runs, also when it is then swapped back.
    struct stat displaced{};
    const bool seen = ::fstatat(folder(), inFolder(temporary_).c_str(), &displaced, AT_SYMLINK_NOFOLLOW) == 0;
    // Another file was renamed over the target in the instant before the exchange: the name records that one.
    if (seen && displaced.st_ino != before.st_ino) (void)markTemporary(exchangeMark(uint64_t(displaced.st_ino)));
    const std::string displacedName = inFolder(temporary_);
    const Identity displacedFile{uint64_t(displaced.st_dev), uint64_t(displaced.st_ino)};
    // Held while it is checked, so that a sweep of another process leaves it alone. One in another PID
    // namespace could still take it in the instant before this lock.
    const int displacedFd = ::openat(folder(), displacedName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (displacedFd >= 0) (void)::flock(displacedFd, LOCK_SH | LOCK_NB);

    std::string why;
    bool asRead = false;
    if (seen && S_ISDIR(displaced.st_mode)) {
        // A folder in the way, which the exchange moves where a rename refuses.
        why = "cannot replace " + target_.string() + ": " + errnoText(EISDIR);
    } else {
        asRead = isAsRead(temporary_, &why);
    }
    bool inPlace = asRead;
    if (asRead) {
        // The file read goes, as a rename would have removed it.
        struct stat now{};
        if (seen && ::fstatat(folder(), displacedName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            Identity{uint64_t(now.st_dev), uint64_t(now.st_ino)} == displacedFile)
            ::unlinkat(folder(), displacedName.c_str(), 0);
        temporary_.clear();
    } else {
        refuse(why);
        swapBack(displacedFile);
        // It could not go back and ours stayed in place: the file holds the new version after all, and the
        // other one is beside it (displacedKeptAs()).
        if (!keptAside_.empty() && targetHolds(mine_)) {
            error_.clear();
            inPlace = true;
        }
    }
    if (inPlace) {
        committed_ = true;
        syncFolder(target_.parent_path());
    }
    if (displacedFd >= 0) ::close(displacedFd);
    return inPlace;
}

// While ours was in place and the displaced file checked, another program may have renamed a newer
// version over the target, and ours is gone: the swap back then brings that version to the temporary name
// and a second exchange puts it in place again, leaving the displaced file to go (that program's rename
// meant to replace what was there). Should it rename once more in the instant between the two exchanges,
// or the swap back fail (the folder made read-only meanwhile), the version at the temporary name is not
// ours and is never left there: it moves at once to a name a person finds (keepAside). A process killed
// before the swap back leaves ours in place and the displaced version at the temporary name, whose mark
// tells the sweep of a later save that it is the target's previous version: that moves it beside the
// target and says so.
void AtomicFileWriter::swapBack(const Identity& displaced) {
    const std::string temporaryName = inFolder(temporary_);
    const std::string targetName = inFolder(target_);
    const auto holds = [&](const Identity& file) {
        struct stat st{};
        return ::fstatat(folder(), temporaryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               Identity{uint64_t(st.st_dev), uint64_t(st.st_ino)} == file;
    };
    const auto putBack = [&] {
        return exchangeNames(folder(), temporaryName.c_str(), folder(), targetName.c_str()) == 0;
    };
    bool back = putBack();
    // The target was removed meanwhile: the displaced file takes its name again.
    if (!back && holds(displaced) &&
        renameWithoutReplacing(folder(), temporaryName.c_str(), targetName.c_str()) == 0) {
        temporary_.clear();
        return;
    }
    // Not ours back: a newer version was renamed over ours meanwhile; it goes in place again.
    if (back && !holds(mine_)) back = putBack() && holds(displaced);
    if (back || holds(mine_)) {
        ::unlinkat(folder(), temporaryName.c_str(), 0);
        temporary_.clear();
        return;
    }
    keepAside();
    error_ += "; another version found there is kept as " + keptAside_.string();
}

void AtomicFileWriter::keepAside() {
    const std::string prefix =
        folderFd_ >= 0 || target_.parent_path().empty() ? std::string() : target_.parent_path().string() + "/";
    if (const auto findable =
            moveToFindableName(folder(), inFolder(temporary_), target_.filename().string(), kChangedElsewhere, prefix))
        keptAside_ = target_.parent_path() / *findable;
    else
        // The folder refuses even that: the file stays at its marked name, which a later save's sweep moves
        // when it holds the file the name records.
        keptAside_ = temporary_;
    temporary_.clear();
}

bool AtomicFileWriter::write(const fs::path& target, std::span<const uint8_t> bytes, std::string* error,
                             unsigned mode) {
    AtomicFileWriter writer(target, mode);
    const bool done = writer.append(bytes.data(), bytes.size()) && writer.commit();
    if (!done && error) *error = writer.error();
    return done;
}

bool AtomicFileWriter::write(const fs::path& target, std::string_view text, std::string* error, unsigned mode) {
    return write(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error,
                 mode);
}

}  // namespace stencil
