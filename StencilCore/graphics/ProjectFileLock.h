#pragma once
// The lock that makes a project save's check-and-replace one step among our processes: an exclusive flock
// on the folder of the project file, so that the check of the stamp and the replace of two of our saves (two
// windows, two programs) do not interleave. The folder's own entry is locked rather than a lock file beside
// the project: nothing is left next to the user's files, and the entry outlives every rename in it. Where a
// folder cannot be locked the save goes on unlocked; a lock another holder keeps longer than the bound is
// given up (heldElsewhere), as a stopped holder never lets go.
//
// The lock is held for the check-and-replace alone (commitLocked): the new file is written and flushed to
// disk before, so that a slow disk holding one save's bytes never keeps a save of another file in the same
// folder waiting.
//
// An flock belongs to one opening of the folder: two windows of this process, each opening it, would shut
// each other out as two programs do. So the process holds one lock per folder for all its saves there, and
// its saves of one file wait for each other instead, within the same bound (savingHere).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "StencilCore/graphics/AtomicFileWriter.h"

namespace stencil {

class ProjectFileLock {
public:
    // Takes the lock for a save of `file`, waiting at most `bound`.
    ProjectFileLock(const std::filesystem::path& file, std::chrono::milliseconds bound);
    ~ProjectFileLock();
    ProjectFileLock(const ProjectFileLock&) = delete;
    ProjectFileLock& operator=(const ProjectFileLock&) = delete;

    // Someone else kept the folder locked past the bound (another save of ours in another process, or any
    // program that locks the folder): the save must not go on.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Another save of this process of the same file did not end within the bound.
    bool savingHere() const { return savingHere_; }

    enum class Outcome {
        committed,       // the file is in place
        failed,          // not in place: writer.error() says why (the check's refusal included)
        heldElsewhere,   // the folder stayed locked past the bound; nothing replaced
        savingHere,      // another save of this process of the same file did not end; nothing replaced
    };
    // Flushes `writer`'s file to disk without the lock, then takes the lock of its folder for `file` (at most
    // `bound`) and commits with the check `isAsRead` under it. Unless committed the temporary goes with the
    // writer. `mayReplace` as in AtomicFileWriter::commit.
    static Outcome commitLocked(AtomicFileWriter& writer, const std::filesystem::path& file,
                                std::chrono::milliseconds bound, const AtomicFileWriter::Check& isAsRead,
                                const std::function<bool()>& mayReplace = {});

private:
    // The last user of the folder lets its lock go.
    void leave(std::unique_lock<std::mutex>& lock);

    std::pair<uint64_t, uint64_t> key_;
    std::string name_;
    bool registered_ = false;
    bool heldElsewhere_ = false;
    bool savingHere_ = false;
};

}  // namespace stencil
