/*
 * Turns picture paths into stored byte references and back, makes file names out of text from
 * project files, and writes pictures and autosaves into folders of the current user. locatePicture
 * tries the stored reference first and falls back to extracting the embedded picture. Extraction
 * and autosave share one path: a name built on safeBaseName, a folder accepted by
 * ensurePrivateFolder, then writeFileAtomically. The functions share no state in memory; their
 * results depend on the arguments, the environment, the current directory and the file system.
 */
#include "StencilCore/model/ProjectPictureFiles.h"

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/ContentHash.h"
#include "StencilCore/model/StencilProjectDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stencil::ProjectPictureFiles {

namespace fs = std::filesystem;

namespace {

// Length of the strict UTF-8 character at `s` (no overlong forms, no surrogates, nothing above
// U+10FFFF), or 0 when the bytes there do not form one.
std::size_t validUtf8SequenceLength(const uint8_t* s, std::size_t available) {
    const uint8_t c = s[0];
    std::size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // The high bits of the lead byte give n, the number of continuation bytes, and its low bits
    // start the code point. For E2 82 AC, n is 2 and cp goes 0x02, 0x82, 0x20AC.
    if ((c & 0xE0) == 0xC0) {
        n = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3;
        cp = c & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
        return 0;
    }
    // `available` counts the lead byte too, so n + 1 bytes must be there; this keeps the loop
    // below inside the buffer.
    if (n >= available) return 0;  // truncated sequence
    for (std::size_t k = 1; k <= n; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Each length must carry a value too big for the shorter forms. C0 AF would decode to 0x2F, a
    // "/" spelled in two bytes, and is refused here.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return 0;
    // Four bytes can carry values up to 0x1FFFFF, so the upper limit needs its own test.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n + 1;
}

// Empty input counts as valid; callers that need content test for that themselves.
bool isValidUtf8(const std::vector<uint8_t>& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = validUtf8SequenceLength(s.data() + i, s.size() - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// An unset variable reads as empty, which isAbsolute refuses, so the folder functions treat unset,
// empty and relative values alike.
std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool isAbsolute(const std::string& p) { return !p.empty() && p.front() == '/'; }

// SHA-256 of `bytes` as 64 lower-case hex digits: libcrypto's, the program's one hash, straight from the
// caller's bytes (a carried picture is hundreds of megabytes).
std::string sha256Hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const uint8_t byte : ContentHash::of(bytes)) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// The byte length of the bidirectional control character at `i` of valid UTF-8 text (U+061C, U+200E,
// U+200F, U+202A...U+202E, U+2066...U+2069), else 0.
std::size_t bidiControlLength(const std::string& text, std::size_t i) {
    // Reading past the end gives 0, which matches none of the bytes tested below, so a text that
    // ends early needs no extra check.
    const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<uint8_t>(text[k]) : 0; };
    if (at(i) == 0xD8 && at(i + 1) == 0x9C) return 2;
    if (at(i) != 0xE2) return 0;
    const uint8_t b1 = at(i + 1), b2 = at(i + 2);
    if (b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) return 3;
    if (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return 3;
    return 0;
}

} // namespace

// When the current directory cannot be determined the path is stored as given; pathFromBookmark
// then refuses it because it is relative.
std::vector<uint8_t> bookmarkForPath(const std::string& path) {
    std::error_code ec;
    std::string absolute = path;
    if (!isAbsolute(path)) {
        const fs::path made = fs::absolute(fs::path(path), ec);
        if (!ec) absolute = made.string();
    }
    return std::vector<uint8_t>(absolute.begin(), absolute.end());
}

std::optional<std::string> pathFromBookmark(const std::vector<uint8_t>& bookmark) {
    if (bookmark.empty() || !isValidUtf8(bookmark)) return std::nullopt;
    // NUL is valid UTF-8, so it needs its own test. Without it c_str() would end the path early
    // and a different file could be opened.
    for (uint8_t b : bookmark) {
        if (b == 0) return std::nullopt;
    }
    std::string path(bookmark.begin(), bookmark.end());
    if (!isAbsolute(path)) return std::nullopt;
    return path;
}

std::optional<std::string> resolveBookmark(const std::vector<uint8_t>& bookmark) {
    auto path = pathFromBookmark(bookmark);
    if (!path) return std::nullopt;
    // stat follows symbolic links, so a link to a regular file resolves, while a folder, device or
    // pipe does not.
    struct stat st{};
    if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (::access(path->c_str(), R_OK) != 0) return std::nullopt;
    return path;
}

// Only the last path component is searched, so the dot in "/a.b/photo" does not count and the
// result is "png". "photo.JPG" gives "jpg" and "photo." gives "png". Length and characters are not
// limited here; safeExtension does that when the extracted name is built.
std::string embeddedImageExtension(const std::string& pictureFileName) {
    const std::string name = fs::path(pictureFileName).filename().string();
    const std::size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "png";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

// Upper case is not converted: "JPG" gives "png", not "jpg". No dot or separator can pass, so the
// extension cannot change the folder of a path it is appended to.
std::string safeExtension(const std::optional<std::string>& extension) {
    if (!extension || extension->empty() || extension->size() > 10) return "png";
    for (char c : *extension) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "png";
    }
    return *extension;
}

std::string validUtf8(const std::string& text) {
    // Each byte that does not start a valid character becomes U+FFFD, so a name from a file in another
    // encoding still gives usable text.
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = validUtf8SequenceLength(s + i, text.size() - i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so the bytes after it are tested afresh: E2 followed by
            // "A" gives U+FFFD and then "A".
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// The order matters. Invalid bytes are replaced first because the later steps rely on whole
// characters, and the test for empty, "." and ".." comes last because dropping controls can leave
// such a name.
std::string safeBaseName(const std::string& baseName) {
    const std::string valid = validUtf8(baseName);
    std::string name;
    name.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(valid[i]);
        // Bidirectional controls make a name display as something else ("gnp.sh" shown as "hs.png").
        if (const std::size_t length = bidiControlLength(valid, i)) {
            // The loop's own ++i steps over the last byte of the control.
            i += length - 1;
            continue;
        }
        // In valid UTF-8 the byte C2 occurs only as the start of a two-byte character, so this
        // test cannot hit the middle of another one.
        const bool c1Control = c == 0xC2 && i + 1 < valid.size() && static_cast<uint8_t>(valid[i + 1]) <= 0x9F;
        if (c1Control) ++i;  // U+0080...U+009F: both bytes give one "_"
        // Control characters and the separator never reach a file name.
        name += c < 0x20 || c == 0x7F || c == '/' || c1Control ? '_' : static_cast<char>(c);
    }
    // A leading "-" reads as an option to command-line tools, a leading "~" as the home folder.
    if (!name.empty() && (name.front() == '-' || name.front() == '~')) name.front() = '_';
    constexpr std::size_t maxBytes = 200;  // room for "Autosave_", the extension and a temp suffix
    if (name.size() > maxBytes) {
        // name[cut] is the first byte to be dropped. If it is a continuation byte, its character
        // began earlier, so the cut moves back to the lead byte: a three-byte character at 199 to
        // 201 gives a cut at 199.
        std::size_t cut = maxBytes;
        while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        name.resize(cut);
    }
    if (name.empty() || name == "." || name == "..") return "Stencil";
    return name;
}

std::string replacingInvalidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        // n is the number of continuation bytes the lead byte announces; 4 marks a byte that
        // cannot start a character.
        const std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (n < 4 && i + n < text.size()) {
            const std::vector<uint8_t> sequence(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                text.begin() + static_cast<std::ptrdiff_t>(i + n + 1));
            // The slice has exactly the announced length, so it is valid only as one whole
            // character.
            if (isValidUtf8(sequence)) {
                out.append(text, i, n + 1);
                i += n + 1;
                continue;
            }
        }
        out += "\xEF\xBF\xBD";  // U+FFFD
        ++i;
    }
    return out;
}

// Works on the raw bytes, since a path need not be UTF-8; the replacement comes last and touches
// only the name. ".hidden" stays whole because its only dot is at position 0.
std::string baseNameOfPicture(const std::string& picturePath) {
    const std::size_t slash = picturePath.rfind('/');
    std::string name = slash == std::string::npos ? picturePath : picturePath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return replacingInvalidUtf8(name);
}

std::string autosaveFileName(const std::string& baseName) {
    return "Autosave_" + safeBaseName(baseName) + ".pellmor";
}

std::string autosaveFileName(const std::string& baseName, const std::string& projectKey) {
    // The tag takes 11 bytes: the name gives them up, so the temporary name still fits in 255 bytes.
    std::string name = safeBaseName(baseName);
    // 9 bytes of "Autosave_", 189 of name, 11 of "_" and tag and 8 of ".pellmor" make 217, the
    // same as the longest name without a tag.
    constexpr std::size_t maxBytes = 189;
    if (name.size() > maxBytes) {
        std::size_t cut = maxBytes;
        while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    const auto* key = reinterpret_cast<const uint8_t*>(projectKey.data());
    // The tag depends only on the key, so repeated autosaves of a project with an unchanged base
    // name go to the same file.
    const std::string tag = sha256Hex(std::span<const uint8_t>(key, projectKey.size())).substr(0, 10);
    return "Autosave_" + name + "_" + tag + ".pellmor";
}

std::optional<std::string> ensurePrivateFolder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path folder(path);
    // An error here is not examined: if a parent is still missing, mkdir fails. The parents get
    // the default mode; only the last folder is made private.
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // The folder has no access for others from its creation on. One that already exists goes on to
    // the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;

    struct stat st{};
    // lstat looks at the link itself, where stat would report the folder it points to and hide the
    // link.
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (st.st_uid != ::geteuid()) return std::nullopt;
    // Any other mode is set to 0700, so a folder with 0755 is narrowed and one with 0500 becomes
    // writable for its owner.
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return std::nullopt;
    return path;
}

std::string defaultPrivateRoot() {
    const std::string cache = environment("XDG_CACHE_HOME");
    if (isAbsolute(cache)) return cache + "/PellmorStudio";
    const std::string home = environment("HOME");
    if (isAbsolute(home)) return home + "/.cache/PellmorStudio";
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    // The temporary folder may be shared between users, so the user id keeps their folders apart.
    return (ec ? fs::path("/tmp") : temp).string() + "/PellmorStudio-" + std::to_string(::geteuid());
}

std::string defaultAutosaveFolder() {
    const std::string data = environment("XDG_DATA_HOME");
    if (isAbsolute(data)) return data + "/PellmorStudio";
    const std::string home = environment("HOME");
    if (isAbsolute(home)) return home + "/.local/share/PellmorStudio";
    return defaultPrivateRoot();
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return AtomicFileWriter::write(path, std::span<const uint8_t>(bytes), nullptr, 0600);
}

bool writeAutosave(const StencilProjectDocument& document, const std::string& folder) {
    // A base name taken from a file name may be any bytes, which JSON cannot hold: the autosave keeps it
    // with those bytes converted rather than failing every time.
    std::optional<std::vector<uint8_t>> data;
    // The document is copied only when its base name has to change.
    const std::string validName = validUtf8(document.baseName);
    if (validName == document.baseName) {
        data = document.encode();
    } else {
        StencilProjectDocument converted = document;
        converted.baseName = validName;
        data = converted.encode();
    }
    // Encoding comes before any file access, so a document that cannot be encoded leaves an
    // earlier autosave as it was.
    if (!data || !ensurePrivateFolder(folder)) return false;
    // The unconverted name serves here because safeBaseName applies validUtf8 itself.
    return writeFileAtomically(folder + "/" + autosaveFileName(document.baseName), *data);
}

// The same base name, content and extension give the same name, so extracting again replaces the
// file instead of adding another. The longest result is 200 + 1 + 16 + 1 + 10 = 228 bytes.
std::string extractedPictureName(const std::string& baseName, const std::vector<uint8_t>& bytes,
                                 const std::optional<std::string>& extension) {
    return safeBaseName(baseName) + "-" + sha256Hex(bytes).substr(0, 16) + "." + safeExtension(extension);
}

std::optional<std::string> extractPictureNamed(const std::vector<uint8_t>& bytes, const std::string& name,
                                               const std::string& root, std::string* error) {
    const auto failed = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const std::string folderPath = root + "/ProjektBilder";
    // `root` is checked on its own first, because ensurePrivateFolder creates missing parents
    // without checking their owner or mode.
    if (!ensurePrivateFolder(root)) return failed(root);
    auto folder = ensurePrivateFolder(folderPath);
    if (!folder) return failed(folderPath);
    // `name` is joined as it is, so it must already be a single safe file name.
    const std::string path = *folder + "/" + name;
    if (!writeFileAtomically(path, bytes)) return failed(path);
    return path;
}

std::optional<std::string> extractEmbeddedPicture(const StencilProjectDocument& document, const std::string& root,
                                                  std::string* error) {
    if (!document.embeddedImage) {
        // An empty `error` tells the caller that there was no picture, as opposed to a failure,
        // which names a path.
        if (error) error->clear();
        return std::nullopt;
    }
    return extractPictureNamed(*document.embeddedImage,
                               extractedPictureName(document.baseName, *document.embeddedImage, document.embeddedImageExt),
                               root, error);
}

// A reference that no longer resolves is not reported; the embedded picture takes over and is
// written out on each such call.
std::optional<std::string> locatePicture(const StencilProjectDocument& document, const std::string& root) {
    if (document.imageURLBookmark) {
        if (auto path = resolveBookmark(*document.imageURLBookmark)) return path;
    }
    return extractEmbeddedPicture(document, root);
}

} // namespace stencil::ProjectPictureFiles
