#pragma once
// Writes one file all or nothing: the bytes go to a fresh, exclusively created temporary file beside the
// target (never through a symbolic link), are flushed to disk, and only then renamed over the target. A
// reader sees the old file or the new one, never a part; a full disk or a kill mid-write leaves the old
// file as it was. A file that is replaced keeps its permission bits (and its group where we may set it).
// A second hard link to the old file keeps the old content: a rename gives the name a new file, which is
// the price of never showing a half-written one.
//
// Temporary names carry the writing process id: ".<name>.pellmor-tmp-<pid>-<random>". Whenever we write
// into a folder, temporaries of ours left there by a process that no longer runs are removed first, and
// only once they are an hour old: a process id seen from another PID namespace (a container, a shared
// network folder) may name a process that runs elsewhere.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace stencil {

class AtomicFileWriter {
public:
    // Sweeps the target's folder of stale temporaries and creates a new temporary file there with
    // permission bits `mode` (narrowed by the umask). When the target is a regular file already, the new
    // one takes over its permission bits instead, narrowed by `mode` apart from the execute bits (a
    // private file never widens). ok() tells whether it could.
    explicit AtomicFileWriter(const std::filesystem::path& target, unsigned mode = 0666);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool ok() const { return fd_ >= 0 && error_.empty(); }
    // Why the write failed (empty while all is well).
    const std::string& error() const { return error_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }

    // Appends bytes; false (and the writer failed) when they cannot be written.
    bool append(const void* data, size_t size);
    bool append(std::string_view text) { return append(text.data(), text.size()); }
    // Flushes the file to disk, closes it and renames it over the target. False on any failure; the
    // temporary file is then gone and the target untouched.
    bool commit();
    // As commit(), with `beforeRename` called once the bytes are on disk, right before the rename: a
    // check-and-replace (is the target still what we read?) made as one step with the write. When it
    // answers false (with its reason in `why`) nothing is renamed, the temporary file goes and the
    // writer failed with that reason.
    bool commit(const std::function<bool(std::string* why)>& beforeRename);

    // One call: the whole content at once.
    static bool write(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                      std::string* error = nullptr, unsigned mode = 0666);
    static bool write(const std::filesystem::path& target, std::string_view text, std::string* error = nullptr,
                      unsigned mode = 0666);

    // A hidden name beside `name` for a temporary of this process: ".<name>.<kind>-<pid>-<random>".
    // `kind` is "pellmor-tmp" for files and "partial" for staging folders.
    static std::string temporaryName(const std::string& name, std::string_view kind);
    // Removes from `folder` the temporary files and staging folders named by temporaryName() whose
    // process no longer runs and that were last changed over an hour ago. Only entries of the current
    // user; anything else is left alone.
    static void removeStaleTemporaries(const std::filesystem::path& folder);

    // The file a chain of symbolic links at `path` ends in (relative links read from the link's own
    // folder); `path` itself when it is no link. Saving a document the user chose goes there, so a
    // linked project file stays a link and its real file gets the new content. Gives up after 40 links
    // (a loop) and returns `path`, whose link the write then replaces.
    static std::filesystem::path linkTarget(const std::filesystem::path& path);

    // Flushes `folder`'s own entry list to disk, so a rename into it survives a power cut.
    static void syncFolder(const std::filesystem::path& folder);

private:
    void fail(const std::string& why);

    std::filesystem::path target_, temporary_;
    int fd_ = -1;
    bool committed_ = false;
    std::string error_;
};

}  // namespace stencil
