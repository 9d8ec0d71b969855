#pragma once
// All-or-nothing output folders: files are written into a hidden folder beside the target and the
// folder is renamed into place only when complete.

#include <filesystem>
#include <string>

#include "StencilCore/export/ExportError.h"

namespace stencil {

class StagingFolder {
public:
    /// Removes staging folders of runs that no longer run from `parent`, then creates the hidden staging
    /// folder ".<name>.partial-<pid>-<random>" there. Throws
    /// StencilExporter::ExportError when it cannot be created (missing or read-only parent).
    StagingFolder(const std::filesystem::path& parent, const std::string& name);
    /// Removes the staging folder with everything in it unless it was committed.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    /// Renames the staging folder to `<parent>/<name>`, or `<name>-2`, `<name>-3` … when taken; never
    /// replaces anything. Returns the final folder. Throws ExportError when no rename succeeds.
    std::filesystem::path commit();

private:
    std::filesystem::path parent_, path_;
    std::string name_;
    bool committed_ = false;
};

}  // namespace stencil
