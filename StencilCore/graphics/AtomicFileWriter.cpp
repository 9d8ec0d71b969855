#include "StencilCore/graphics/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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
// A temporary changed this recently may belong to a live process whose id we cannot see.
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
    std::vector<std::pair<std::string, bool>> stale;  // name, is a folder
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        const auto parsed = parseTemporaryName(name);
        if (!parsed) continue;
        struct stat st{};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) continue;
        const bool folderKind = parsed->kind == kFolderKind;
        if (folderKind ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtim.tv_sec < kStaleAfterSeconds) continue;
        if (processRuns(parsed->pid)) continue;
        stale.emplace_back(std::string(name), folderKind);
    }
    ::closedir(listing);
    for (const auto& [name, isFolder] : stale) {
        std::error_code ec;
        // remove_all deletes links inside without following them.
        if (isFolder) fs::remove_all(dir / name, ec);
        else fs::remove(dir / name, ec);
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

AtomicFileWriter::AtomicFileWriter(const fs::path& target, unsigned mode) : target_(target) {
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") {
        fail("not a file name");
        return;
    }
    const fs::path folder = target.parent_path();
    removeStaleTemporaries(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate = folder / temporaryName(name.string(), kFileKind);
        // O_EXCL with O_NOFOLLOW: never an existing file, never a planted link.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode & 07777));
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = candidate;
            keepPermissionsOf(target, fd, mode);
            return;
        }
        if (errno != EEXIST) {
            fail("cannot create a file in " + (folder.empty() ? std::string(".") : folder.string()) + ": " +
                 errnoText(errno));
            return;
        }
    }
    fail("no free temporary name beside " + target.string());
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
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

bool AtomicFileWriter::commit(const std::function<bool(std::string* why)>& beforeRename) {
    if (!ok()) return false;
    // Errors of delayed allocation (a full disk) show at fsync or close, so both are checked.
    if (::fsync(fd_) != 0) fail("cannot write " + target_.string() + ": " + errnoText(errno));
    if (::close(fd_) != 0) fail("cannot write " + target_.string() + ": " + errnoText(errno));
    fd_ = -1;
    if (!error_.empty()) return false;
    if (beforeRename) {
        std::string why;
        if (!beforeRename(&why)) {
            fail(why.empty() ? "not replaced: " + target_.string() : why);
            ::unlink(temporary_.c_str());
            temporary_.clear();
            return false;
        }
    }
    // rename replaces a link at the target itself and never writes through it.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail("cannot replace " + target_.string() + ": " + errnoText(errno));
        return false;
    }
    committed_ = true;
    syncFolder(target_.parent_path());
    return true;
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
