#include "StencilCore/graphics/StagingRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>

namespace stencil {

namespace fs = std::filesystem;

namespace {

// The first line of a record; the folder's inode follows it.
constexpr std::string_view kRecordHead = "pellmor-staging 1 ";
// Far above what a tile export of many films names (some 60 bytes a file).
constexpr off_t kMaxRecordBytes = off_t(8) << 20;

std::string systemText(int code) { return std::error_code(code, std::generic_category()).message(); }

bool plainName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name != StagingRecord::fileName &&
           name.find_first_of(std::string_view("/\n\0", 3)) == std::string_view::npos;
}

// Removes the regular files of ours among `names` in `folder`, then the record.
void removeNamed(int folder, const std::vector<std::string>& names) {
    const uid_t me = ::geteuid();
    for (const std::string& name : names) {
        struct stat st{};
        if (plainName(name) && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == me)
            ::unlinkat(folder, name.c_str(), 0);
    }
    ::unlinkat(folder, StagingRecord::fileName, 0);
}

// The names a valid record in the open `folder` holds (whole lines only: a name being added when its writer
// died is not trusted); nothing when there is no valid record.
std::optional<std::vector<std::string>> readRecord(int folder) {
    struct stat folderStat{};
    if (::fstat(folder, &folderStat) != 0 || !S_ISDIR(folderStat.st_mode) || folderStat.st_uid != ::geteuid())
        return std::nullopt;
    const int fd = ::openat(folder, StagingRecord::fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    std::string text;
    bool readWhole = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= kMaxRecordBytes) {
        text.resize(size_t(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                readWhole = n == 0;
                break;
            }
            got += size_t(n);
            if (got == text.size()) break;  // grew beyond what fstat said: not trusted
        }
        text.resize(got);
    }
    ::close(fd);
    const std::string head = std::string(kRecordHead) + std::to_string(uint64_t(folderStat.st_ino)) + "\n";
    if (!readWhole || !text.starts_with(head)) return std::nullopt;
    std::vector<std::string> names;
    for (size_t at = head.size(); at < text.size();) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        names.emplace_back(text, at, end - at);
        at = end + 1;
    }
    return names;
}

}  // namespace

StagingRecord::StagingRecord(const fs::path& folder) : folder_(folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st{};
    if (dir < 0 || ::fstat(dir, &st) != 0) {
        error_ = "cannot open " + folder.string() + ": " + systemText(errno);
        if (dir >= 0) ::close(dir);
        return;
    }
    const int fd = ::openat(dir, fileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
    const int created = errno;
    ::close(dir);
    if (fd < 0) {
        error_ = "cannot create a file in " + folder.string() + ": " + systemText(created);
        return;
    }
    fd_ = fd;
    const std::string head = std::string(kRecordHead) + std::to_string(uint64_t(st.st_ino)) + "\n";
    if (::write(fd_, head.data(), head.size()) != ssize_t(head.size())) {
        error_ = "cannot write " + (folder / fileName).string();
        ::close(fd_);
        fd_ = -1;
        ::unlink((folder / fileName).c_str());
    }
}

StagingRecord::~StagingRecord() {
    if (fd_ >= 0) ::close(fd_);
}

bool StagingRecord::add(const std::string& name, std::string* why) {
    const auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!plainName(name)) return refuse("not a plain file name: " + name);
    if (fd_ < 0) return refuse(error_.empty() ? "no record in " + folder_.string() : error_);
    // One write with O_APPEND: the line is whole or, when the writer dies, the last one and ignored.
    const std::string line = name + "\n";
    ssize_t n = 0;
    do n = ::write(fd_, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n != ssize_t(line.size())) return refuse("cannot write " + (folder_ / fileName).string());
    names_.push_back(name);
    return true;
}

void StagingRecord::remove() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink((folder_ / fileName).c_str());
}

void StagingRecord::clearFolder() {
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    removeNamed(dir, names_);
    ::close(dir);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::rmdir(folder_.c_str());
}

void StagingRecord::clear(int parentFd, const std::string& name, const std::function<void(int)>& beforeClearing) {
    const int folder = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    const std::optional<std::vector<std::string>> names = readRecord(folder);
    if (names) {
        if (beforeClearing) beforeClearing(folder);
        removeNamed(folder, *names);
    }
    ::close(folder);
    // Fails, and leaves the folder, while anything is left inside.
    if (names) ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace stencil
