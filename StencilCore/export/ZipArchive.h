#pragma once
// ZIP packing of finished export files (libzip).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stencil {

/// One file to pack: where it lies on disk and the name it gets inside the archive.
struct ZipEntry {
    std::filesystem::path source;
    std::string nameInArchive;
};

namespace ZipArchive {

/// Writes a new deflate-compressed archive at `zipPath` holding `entries` in order.
/// Refuses to replace an existing file and to write an archive without entries. Returns false (and removes any partial archive)
/// when the archive cannot be created or a source cannot be read; `error` then names the cause.
bool write(const std::filesystem::path& zipPath, const std::vector<ZipEntry>& entries,
           std::string* error = nullptr);

/// The entry names of an archive in stored order; empty optional when it cannot be opened.
std::optional<std::vector<std::string>> list(const std::filesystem::path& zipPath);

}  // namespace ZipArchive
}  // namespace stencil
