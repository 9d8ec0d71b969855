#pragma once

// The files around a project: the picture reference kept in a project file, the folder the
// embedded picture is extracted into, and the autosave file name. Everything read from a project
// file is treated as untrusted: names are made safe before they touch the file system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stencil {

struct StencilProjectDocument;

namespace ProjectPictureFiles {

// The picture reference stored under "imageURLBookmark": the absolute path as UTF-8 bytes.
// A relative path is made absolute against the current directory first.
std::vector<uint8_t> bookmarkForPath(const std::string& path);

// The path a stored reference names: nothing when the bytes are not valid UTF-8, hold a NUL,
// are empty, or do not name an absolute path.
std::optional<std::string> pathFromBookmark(const std::vector<uint8_t>& bookmark);

// pathFromBookmark, and only when a readable regular file is there.
std::optional<std::string> resolveBookmark(const std::vector<uint8_t>& bookmark);

// The extension stored with an embedded picture: the picture file name's extension in lower
// case, or "png" when the name has none.
std::string embeddedImageExtension(const std::string& pictureFileName);

// An extension read from a file: kept when it is 1 to 10 lower-case ASCII letters or digits,
// otherwise "png" (also when absent).
std::string safeExtension(const std::optional<std::string>& extension);

// The text with every byte that does not start a valid UTF-8 character replaced by U+FFFD.
std::string validUtf8(const std::string& text);

// A base name read from a file made into one safe file name: bytes that are not valid UTF-8 become
// U+FFFD, "/", NUL and every other control character become "_", bidirectional controls (U+061C,
// U+200E, U+200F, U+202A...U+202E, U+2066...U+2069) are dropped, a leading "-" or "~" becomes "_", a
// name that is empty, "." or ".." becomes "Stencil", and a name longer than 200 bytes is cut at a
// character boundary. Never fails.
std::string safeBaseName(const std::string& baseName);

// The text with every byte that does not start a valid UTF-8 sequence replaced by U+FFFD, so it
// can always be written as JSON. Valid text is returned unchanged.
std::string replacingInvalidUtf8(const std::string& text);

// A project's base name from its picture's path: the last path component without its last
// extension ("photo.final.png" gives "photo.final"; a leading dot is not an extension), with
// invalid UTF-8 replaced. The path itself stays as it is for reading the picture.
std::string baseNameOfPicture(const std::string& picturePath);

// "Autosave_" + safeBaseName(baseName) + ".pellmor".
std::string autosaveFileName(const std::string& baseName);
// The crash copy of one open project: "Autosave_" + safeBaseName(baseName) (cut to 189 bytes) + "_" + the
// first 10 hex digits of the SHA-256 of `projectKey` (the full path of the project's file or picture) +
// ".pellmor". Two projects of the same name in different folders get different files.
std::string autosaveFileName(const std::string& baseName, const std::string& projectKey);

// Creates `path` with its missing parents and makes sure it is a directory of the current user
// that only the user can enter (mode 0700; a wider mode is narrowed). Nothing when it cannot be
// created, is a symbolic link, is not a directory or belongs to someone else.
std::optional<std::string> ensurePrivateFolder(const std::string& path);

// The per-user folder of the engine's own files: $XDG_CACHE_HOME/PellmorStudio, else
// $HOME/.cache/PellmorStudio, else "PellmorStudio-<uid>" in the temporary folder.
std::string defaultPrivateRoot();
// The per-user folder of the autosave files: $XDG_DATA_HOME/PellmorStudio, else
// $HOME/.local/share/PellmorStudio, else defaultPrivateRoot().
std::string defaultAutosaveFolder();

// Writes `bytes` to a new file (mode 0600) next to `path` and renames it into place, so readers
// see the old or the new content, never a part. Returns false on any failure (the temporary file
// is removed).
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes the autosave file: the document encoded (a base name that is not UTF-8 with its invalid bytes
// converted by validUtf8), atomically, as autosaveFileName(baseName) in
// the private folder `folder` (created when missing). False on any failure (encoding included).
bool writeAutosave(const StencilProjectDocument& document, const std::string& folder);

// The name a carried picture is extracted under: safeBaseName(baseName), "-", the first 16 hex digits of
// the SHA-256 of its bytes, "." and safeExtension(extension). Two projects whose pictures share a name
// but not their content never share the extracted file.
std::string extractedPictureName(const std::string& baseName, const std::vector<uint8_t>& bytes,
                                 const std::optional<std::string>& extension);

// Writes the document's embedded picture into the private folder `root`/ProjektBilder under
// extractedPictureName(). Nothing when there is no embedded picture, a folder cannot be made private
// (a link, someone else's) or the write fails; `error` then names the folder or file that failed.
std::optional<std::string> extractEmbeddedPicture(const StencilProjectDocument& document, const std::string& root,
                                                  std::string* error = nullptr);
// As extractEmbeddedPicture() for the picture `bytes` under `name`, its extractedPictureName() taken by a
// caller that needed the name already: the hash of a large picture is not taken twice.
std::optional<std::string> extractPictureNamed(const std::vector<uint8_t>& bytes, const std::string& name,
                                               const std::string& root, std::string* error = nullptr);

// Where the reader finds the picture: the bookmarked file when it resolves, else the extracted
// embedded picture, else nothing.
std::optional<std::string> locatePicture(const StencilProjectDocument& document, const std::string& root);

} // namespace ProjectPictureFiles

} // namespace stencil
