#pragma once
// All-or-nothing output folders: files are written into a hidden folder beside the target and the
// folder is renamed into place only when complete. The hidden folder keeps a record of the files written
// into it (StagingRecord), by which a later write's clean-up, should this run be killed, clears it and
// nothing else.

#include <filesystem>
#include <memory>
#include <string>

#include "StencilCore/export/ExportError.h"

namespace stencil {

class StagingRecord;

class StagingFolder {
public:
    /// Clears abandoned staging folders of ours from `parent`, then creates the hidden staging folder
    /// ".<name>.partial-<pid>-<host>-<random>" there with its record. Throws StencilExporter::ExportError
    /// when it cannot be created (missing or read-only parent).
    StagingFolder(const std::filesystem::path& parent, const std::string& name);
    /// Removes the files written into the staging folder, and the folder, unless it was committed.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// The path to write the file `name` (a plain file name) at in the staging folder, recorded first.
    /// Throws ExportError when it cannot be recorded.
    std::filesystem::path file(const std::string& name);

    /// Renames the staging folder to `<parent>/<name>`, or `<name>-2`, `<name>-3` … when taken; never
    /// replaces anything. Returns the final folder. Throws ExportError when no rename succeeds.
    std::filesystem::path commit();

private:
    std::filesystem::path parent_, path_;
    std::string name_;
    std::unique_ptr<StagingRecord> record_;
    bool committed_ = false;
};

}  // namespace stencil
