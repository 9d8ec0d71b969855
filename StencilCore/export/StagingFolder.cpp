#include "StencilCore/export/StagingFolder.h"

#include <fcntl.h>

#include <cerrno>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/StagingRecord.h"

namespace stencil {

namespace fs = std::filesystem;

namespace {

// Moves `from` to `to` unless `to` exists. 0 on success, else an errno value (EEXIST when taken).
int renameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Without an atomic no-replace rename: check first (a folder appearing in between is unlikely).
    std::error_code ec;
    if (fs::exists(to, ec)) return EEXIST;
    fs::rename(from, to, ec);
    return ec ? (ec.value() ? ec.value() : EIO) : 0;
}

}  // namespace

StagingFolder::StagingFolder(const fs::path& parent, const std::string& name) : parent_(parent), name_(name) {
    // Staging folders a killed run left behind go first.
    AtomicFileWriter::removeStaleTemporaries(parent);
    std::error_code ec;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path candidate = parent / AtomicFileWriter::temporaryName(name, "partial");
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            break;
        }
        if (ec) break;
    }
    if (path_.empty())
        throw StencilExporter::ExportError("cannot create a folder in " + parent.string() +
                                           (ec ? ": " + ec.message() : std::string()));
    record_ = std::make_unique<StagingRecord>(path_);
    if (!record_->ok()) {
        const std::string why = record_->error();
        std::error_code removed;
        fs::remove(path_, removed);
        throw StencilExporter::ExportError(why);
    }
}

StagingFolder::~StagingFolder() {
    if (committed_ || !record_) return;
    // Only what this run wrote: anything else put inside keeps the folder.
    record_->clearFolder();
}

fs::path StagingFolder::file(const std::string& name) {
    std::string why;
    if (!record_->add(name, &why)) throw StencilExporter::ExportError("cannot write " + name + ": " + why);
    return path_ / name;
}

fs::path StagingFolder::commit() {
    // The finished folder keeps no record. Should this run die before the rename below, the folder stays
    // (nothing vouches for it any more).
    record_->remove();
    for (int n = 1; n <= 999; ++n) {
        const fs::path target = parent_ / (n == 1 ? name_ : name_ + "-" + std::to_string(n));
        const int err = renameNoReplace(path_, target);
        if (err == 0) {
            committed_ = true;
            AtomicFileWriter::syncFolder(parent_);
            return target;
        }
        // A non-empty folder in the way reports ENOTEMPTY on some systems.
        if (err != EEXIST && err != ENOTEMPTY) {
            throw StencilExporter::ExportError("cannot move the finished folder into place: " +
                                               std::error_code(err, std::generic_category()).message());
        }
    }
    throw StencilExporter::ExportError("no free folder name for " + name_ + " in " + parent_.string());
}

}  // namespace stencil
