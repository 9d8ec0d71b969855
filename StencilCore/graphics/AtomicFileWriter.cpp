#include "StencilCore/graphics/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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

bool isDecimal(std::string_view s) {
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isLowerHex(std::string_view s) {
    if (s.size() != kRandomDigits) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

struct TemporaryName {
    std::string_view kind;
    pid_t pid;
};

// Reads a name made by temporaryName(); nothing for any other name.
std::optional<TemporaryName> parseTemporaryName(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    const size_t randomDash = name.rfind('-');
    if (randomDash == std::string_view::npos || !isLowerHex(name.substr(randomDash + 1))) return std::nullopt;
    const size_t pidDash = name.rfind('-', randomDash - 1);
    if (pidDash == std::string_view::npos || !isDecimal(name.substr(pidDash + 1, randomDash - pidDash - 1)))
        return std::nullopt;
    const std::string_view head = name.substr(0, pidDash);
    for (std::string_view kind : {kFileKind, kFolderKind}) {
        // At least one byte of the original name between the leading dot and ".<kind>".
        if (head.size() > kind.size() + 2 && head.substr(head.size() - kind.size()) == kind &&
            head[head.size() - kind.size() - 1] == '.') {
            const long long pid = std::stoll(std::string(name.substr(pidDash + 1, randomDash - pidDash - 1)));
            if (pid <= 0 || pid > 0x7fffffff) return std::nullopt;
            return TemporaryName{kind, static_cast<pid_t>(pid)};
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

// Removes the temporary file `name` in `folder` (as listed in `listed`) when no writer holds its lock. The
// lock is taken for the removal, so a writer cannot take it up meanwhile; a writer that created the file
// and has not locked it yet finds it gone and takes another name. Where the lock cannot be tried (a file
// system without flock, a file we may not open), only a file unchanged for an hour goes.
void removeUnlessHeld(int folder, const char* name, const struct stat& listed, time_t now) {
    const bool old = now - listed.st_mtim.tv_sec >= kStaleAfterSeconds;
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (old) ::unlinkat(folder, name, 0);
        return;
    }
    struct stat opened{};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == listed.st_dev && opened.st_ino == listed.st_ino) {
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (locked || (errno != EWOULDBLOCK && old)) {
            struct stat current{};
            if (::fstatat(folder, name, &current, AT_SYMLINK_NOFOLLOW) == 0 && current.st_dev == opened.st_dev &&
                current.st_ino == opened.st_ino)
                ::unlinkat(folder, name, 0);
        }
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

// Cuts `name` to at most `limit` bytes without splitting a UTF-8 character.
std::string cutName(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

}  // namespace

std::string AtomicFileWriter::temporaryName(const std::string& name, std::string_view kind) {
    char tail[48];
    std::snprintf(tail, sizeof tail, "-%ld-%08x", static_cast<long>(::getpid()), randomTag());
    return "." + cutName(name, kMaxNameBytesKept) + "." + std::string(kind) + tail;
}

void AtomicFileWriter::removeStaleTemporaries(const fs::path& folder) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    const int dirFd = ::dirfd(listing);
    const uid_t me = ::geteuid();
    const time_t now = ::time(nullptr);
    std::vector<std::pair<std::string, struct stat>> files, folders;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        const auto parsed = parseTemporaryName(name);
        if (!parsed) continue;
        struct stat st{};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) continue;
        const bool folderKind = parsed->kind == kFolderKind;
        if (folderKind ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
        // A process of that id runs: its writes may be in flight, whichever window or thread made them.
        if (processRuns(parsed->pid)) continue;
        if (folderKind) {
            if (now - st.st_mtim.tv_sec >= kStaleAfterSeconds) folders.emplace_back(std::string(name), st);
        } else {
            files.emplace_back(std::string(name), st);
        }
    }
    for (const auto& [name, st] : files) removeUnlessHeld(dirFd, name.c_str(), st, now);
    ::closedir(listing);
    for (const auto& [name, st] : folders) {
        std::error_code ec;
        // remove_all deletes links inside without following them.
        fs::remove_all(dir / name, ec);
    }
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

AtomicFileWriter::AtomicFileWriter(const fs::path& target, unsigned mode) : target_(target) {
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") {
        fail("not a file name");
        return;
    }
    const fs::path folderPath = target.parent_path();
    removeStaleTemporaries(folderPath);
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
        // Locked while it is written: a sweep of another process that cannot see ours running leaves it
        // alone. A sweep that came in the instant before the lock has the file, or has removed it: a fresh
        // name then. A file system without flock leaves it unlocked, and the sweep to its hour.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat st{};
        if (taken || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temporary_ = candidate;
        mine_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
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

bool AtomicFileWriter::commit() { return commit({}); }

bool AtomicFileWriter::commit(const std::function<bool(const fs::path& replaced, std::string* why)>& isAsRead) {
    if (!ok()) return false;
    // Errors of delayed allocation (a full disk) show at fsync or close, so both are checked.
    if (::fsync(fd_) != 0) fail("cannot write " + target_.string() + ": " + errnoText(errno));
    // The lock goes with the last descriptor of the file: one is kept until the file is in place.
    lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (::close(fd_) != 0) fail("cannot write " + target_.string() + ": " + errnoText(errno));
    fd_ = -1;
    const bool done = error_.empty() && (isAsRead ? replaceChecked(isAsRead) : renameInPlace());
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

bool AtomicFileWriter::replaceChecked(const std::function<bool(const fs::path&, std::string*)>& isAsRead) {
    const TestHooks& hooks = testHooks();
    const auto refuse = [&](std::string why) {
        fail(why.empty() ? "not replaced: " + target_.string() : why);
        return false;
    };
    if (hooks.beforeReplace) hooks.beforeReplace();
    if (exchangeNames(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str()) != 0) {
        // No exchange (a file system without it, no target yet, the folder gone): the target is checked,
        // then replaced. A rename by another program in between is lost; a file it creates where there
        // was none is replaced.
        std::string why;
        if (!isAsRead(target_, &why)) return refuse(why);
        if (hooks.beforeReplace) hooks.beforeReplace();
        return renameInPlace();
    }

    // The new file is in place; the one it displaced is at the temporary name, reached from here on
    // through the folder the exchange was made in. A reader of the target sees the new file while the
    // check runs, also when it is then swapped back.
    const std::string displacedName = inFolder(temporary_);
    struct stat displaced{};
    const bool seen = ::fstatat(folder(), displacedName.c_str(), &displaced, AT_SYMLINK_NOFOLLOW) == 0;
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
    if (asRead) {
        // The file read goes, as a rename would have removed it.
        struct stat now{};
        if (seen && ::fstatat(folder(), displacedName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            Identity{uint64_t(now.st_dev), uint64_t(now.st_ino)} == displacedFile)
            ::unlinkat(folder(), displacedName.c_str(), 0);
        temporary_.clear();
        committed_ = true;
        syncFolder(target_.parent_path());
    } else {
        refuse(why);
        swapBack(displacedFile);
    }
    if (displacedFd >= 0) ::close(displacedFd);
    return asRead;
}

// While ours was in place and the displaced file checked, another program may have renamed a newer
// version over the target, and ours is gone: the swap back then brings that version to the temporary name
// and a second exchange puts it in place again, leaving the displaced file to go (that program's rename
// meant to replace what was there). Should it rename once more in the instant between the two exchanges,
// or the swap back fail (the folder made read-only meanwhile), whatever is at the temporary name stays
// there: we never remove a file there but our own or the displaced one. A process killed before the swap
// back leaves ours in place and the other version at the temporary name, which the next write into the
// folder takes for a leftover of ours.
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
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    // The target was removed meanwhile: the displaced file takes its name again.
    if (!back && ::renameat2(folder(), temporaryName.c_str(), folder(), targetName.c_str(), RENAME_NOREPLACE) == 0) {
        temporary_.clear();
        return;
    }
#endif
    // Not ours back: a newer version was renamed over ours meanwhile; it goes in place again.
    if (back && !holds(mine_)) back = putBack() && holds(displaced);
    if (back) ::unlinkat(folder(), temporaryName.c_str(), 0);
    else error_ += "; the file found there is kept as " + temporary_.string();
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
