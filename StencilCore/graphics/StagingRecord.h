#pragma once
// The record a staging folder of ours keeps inside itself: a file ".pellmor-staging" that names the folder
// (its inode) and every file the stager writes there, each added before the file is written. It is what lets
// the clean-up of a later write tell an abandoned staging folder of ours from anything else: only a folder
// whose record is valid (ours, a regular file, naming this very folder, so not a copy) is cleared, and only of
// the files the record names; the folder itself goes only when nothing else is left in it. A folder without
// a record (an earlier version's, a user's) is never touched.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace stencil {

class StagingRecord {
public:
    static constexpr const char* fileName = ".pellmor-staging";

    // Creates the record in the new, empty staging folder `folder`. ok() tells whether it could.
    explicit StagingRecord(const std::filesystem::path& folder);
    ~StagingRecord();
    StagingRecord(const StagingRecord&) = delete;
    StagingRecord& operator=(const StagingRecord&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // Records `name`, a plain file name in the folder, before that file is written. False (with the reason in
    // `why`) when it is no plain name or cannot be recorded: the file must then not be written there.
    bool add(const std::string& name, std::string* why);
    // The names recorded so far.
    const std::vector<std::string>& names() const { return names_; }
    // Removes the record file (the folder is about to become the finished one).
    void remove();

    // Clears the staging folder `name` in the folder open at `parentFd` through its record: removes the regular
    // files of ours it names (never following a link), then the record, then the folder, which stays when
    // anything else is left inside. Without a valid record nothing is touched. `beforeClearing` runs once the
    // record is found valid, with the staging folder held open (for leftovers of our writers inside).
    static void clear(int parentFd, const std::string& name, const std::function<void(int folderFd)>& beforeClearing);
    // The same for the staging folder of this record, from the names recorded here (a failed export).
    void clearFolder();

private:
    std::filesystem::path folder_;
    int fd_ = -1;
    std::vector<std::string> names_;
    std::string error_;
};

}  // namespace stencil
