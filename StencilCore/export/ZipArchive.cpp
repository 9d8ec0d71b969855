/*
 * Packs files into a new ZIP archive through libzip and reads back the entry names of one. write
 * only registers the sources while it loops; their data is read and compressed in zip_close, so
 * the files must stay in place until then. Each failure after a successful open discards the
 * archive handle.
 */
#include "StencilCore/export/ZipArchive.h"

#include <zip.h>

#include <system_error>

namespace stencil {
namespace ZipArchive {

namespace {
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
}  // namespace

bool write(const std::filesystem::path& zipPath, const std::vector<ZipEntry>& entries, std::string* error) {
    std::error_code ec;
    if (entries.empty()) {
        // libzip writes no file at all for an empty archive.
        setError(error, "nothing to pack");
        return false;
    }
    if (std::filesystem::exists(zipPath, ec)) {
        setError(error, "archive already exists: " + zipPath.string());
        return false;
    }
    int code = 0;
    // ZIP_EXCL makes the open fail as well when a file has appeared at the path since the check
    // above.
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        setError(error, std::string("cannot create archive: ") + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    for (const ZipEntry& entry : entries) {
        // Check readability now: libzip reads the sources only when the archive is closed.
        if (!std::filesystem::is_regular_file(entry.source, ec)) {
            setError(error, "cannot read " + entry.source.string());
            zip_discard(archive);
            std::filesystem::remove(zipPath, ec);
            return false;
        }
        // Start 0 and length 0 stand for the whole file.
        zip_source_t* source = zip_source_file(archive, entry.source.c_str(), 0, 0);
        if (!source) {
            setError(error, std::string("cannot read ") + entry.source.string() + ": " + zip_strerror(archive));
            zip_discard(archive);
            std::filesystem::remove(zipPath, ec);
            return false;
        }
        if (zip_file_add(archive, entry.nameInArchive.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            setError(error, std::string("cannot add ") + entry.nameInArchive + ": " + zip_strerror(archive));
            // The archive takes over the source only when the add succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            zip_discard(archive);
            std::filesystem::remove(zipPath, ec);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        setError(error, std::string("cannot write archive: ") + zip_strerror(archive));
        // A failed zip_close leaves the handle open, so it has to be discarded here, after its
        // error text was read.
        zip_discard(archive);
        std::filesystem::remove(zipPath, ec);
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> list(const std::filesystem::path& zipPath) {
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    if (!archive) return std::nullopt;
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // A null name becomes an empty string, so that positions in the result still match the
        // archive's indices.
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names.emplace_back(name ? name : "");
    }
    // Nothing was changed, so the handle is dropped without the writing step of zip_close.
    zip_discard(archive);
    return names;
}

}  // namespace ZipArchive
}  // namespace stencil
