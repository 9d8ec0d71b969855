#pragma once
// Writes one file all or nothing: the bytes go to a fresh, exclusively created temporary file beside the
// target (never through a symbolic link), are flushed to disk, and only then renamed over the target. A
// reader sees the old file or the new one, never a part; a full disk or a kill mid-write leaves the old
// file as it was.
//
// Temporary names carry the writing process id: ".<name>.pellmor-tmp-<pid>-<random>". Whenever we write
// into a folder, temporaries of ours left there by a process that no longer runs are removed first.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace stencil {

class AtomicFileWriter {
public:
    // Sweeps the target's folder of stale temporaries and creates a new temporary file there with
    // permission bits `mode` (narrowed by the umask). ok() tells whether it could.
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

    // One call: the whole content at once.
    static bool write(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                      std::string* error = nullptr, unsigned mode = 0666);
    static bool write(const std::filesystem::path& target, std::string_view text, std::string* error = nullptr,
                      unsigned mode = 0666);

    // A hidden name beside `name` for a temporary of this process: ".<name>.<kind>-<pid>-<random>".
    // `kind` is "pellmor-tmp" for files and "partial" for staging folders.
    static std::string temporaryName(const std::string& name, std::string_view kind);
    // Removes from `folder` the temporary files and staging folders named by temporaryName() whose
    // process no longer runs. Only entries of the current user; anything else is left alone.
    static void removeStaleTemporaries(const std::filesystem::path& folder);

private:
    void fail(const std::string& why);

    std::filesystem::path target_, temporary_;
    int fd_ = -1;
    bool committed_ = false;
    std::string error_;
};

}  // namespace stencil
