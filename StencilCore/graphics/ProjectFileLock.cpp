/*
 * Orders saves at two levels: a process-wide table under one mutex makes this process's saves of
 * the same file take turns, and one flock per folder holds off other processes. The constructor
 * registers in the folder's entry, waits its turn, then takes the flock or shares the one already
 * held. The destructor withdraws, and the last user closes the descriptor, which releases the
 * flock. commitLocked flushes first and replaces the file only when neither wait ran out.
 */
#include "StencilCore/graphics/ProjectFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

namespace stencil {

namespace {

// The folders this process holds the lock of, with the files its saves are replacing there.
struct LockedFolder {
    int fd = -1;  // holds the lock while a save of this process is in the folder
    // True while one save polls flock with the mutex released; other saves in the folder wait for
    // its result instead of polling too.
    bool acquiring = false;
    // Counts waiting saves as well as running ones, so the entry, and references to it, stay valid
    // while the mutex is released.
    int users = 0;
    std::set<std::string> files;  // being saved by this process
};
struct LockedFolders {
    std::mutex mutex;
    std::condition_variable changed;
    // Keyed by device and inode, so different paths to one folder share an entry.
    std::map<std::pair<uint64_t, uint64_t>, LockedFolder> folders;
};
LockedFolders& lockedFolders() {
    static LockedFolders held;
    return held;
}

}  // namespace

ProjectFileLock::ProjectFileLock(const std::filesystem::path& file, std::chrono::milliseconds bound) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    // One deadline for both waits: the flock polling gets only the time the wait for our own saves
    // left over.
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    LockedFolders& held = lockedFolders();
    std::unique_lock lock(held.mutex);
    key_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    name_ = file.filename().string();
    LockedFolder& entry = held.folders[key_];
    ++entry.users;
    registered_ = true;
    const bool free =
        held.changed.wait_until(lock, giveUp, [&] { return !entry.acquiring && !entry.files.count(name_); });
    if (!free) {
        // If the name is not in use, the wait ended because another save was still polling for a
        // folder locked elsewhere.
        savingHere_ = entry.files.count(name_) > 0;
        heldElsewhere_ = !savingHere_;
        ::close(fd);
        leave(lock);
        return;
    }
    entry.files.insert(name_);
    if (entry.fd >= 0) {
        // Another save of this process holds the folder's lock: it is this one's too.
        ::close(fd);
        return;
    }
    entry.acquiring = true;
    lock.unlock();
    bool locked = false;
    bool timedOut = false;
    while (!locked) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EWOULDBLOCK) {
            // Any other error means the folder cannot be locked: the save goes on, registered but
            // without an flock.
            break;
        } else if (std::chrono::steady_clock::now() >= giveUp) {
            timedOut = true;
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    lock.lock();
    entry.acquiring = false;
    if (locked) {
        entry.fd = fd;
    } else {
        ::close(fd);
    }
    held.changed.notify_all();
    if (timedOut) {
        heldElsewhere_ = true;
        // Must happen here, as leave() clears registered_ and the destructor then returns early.
        entry.files.erase(name_);
        leave(lock);
    }
}

ProjectFileLock::~ProjectFileLock() {
    if (!registered_) return;
    std::unique_lock lock(lockedFolders().mutex);
    lockedFolders().folders[key_].files.erase(name_);
    leave(lock);
}

void ProjectFileLock::leave(std::unique_lock<std::mutex>& lock) {
    LockedFolders& held = lockedFolders();
    const auto entry = held.folders.find(key_);
    if (--entry->second.users == 0) {
        if (entry->second.fd >= 0) ::close(entry->second.fd);
        held.folders.erase(entry);
    }
    registered_ = false;
    lock.unlock();
    held.changed.notify_all();
}

ProjectFileLock::Outcome ProjectFileLock::commitLocked(AtomicFileWriter& writer, const std::filesystem::path& file,
                                                       std::chrono::milliseconds bound,
                                                       const AtomicFileWriter::Check& isAsRead,
                                                       const std::function<bool()>& mayReplace) {
    // The slow part, the bytes reaching the disk, before the lock.
    if (!writer.flush()) return Outcome::failed;
    const ProjectFileLock lock(file, bound);
    if (lock.savingHere()) return Outcome::savingHere;
    if (lock.heldElsewhere()) return Outcome::heldElsewhere;
    return writer.commit(isAsRead, mayReplace) ? Outcome::committed : Outcome::failed;
}

}  // namespace stencil
