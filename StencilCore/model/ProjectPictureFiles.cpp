#include "StencilCore/model/ProjectPictureFiles.h"

#include "StencilCore/model/StencilProjectDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stencil::ProjectPictureFiles {

namespace fs = std::filesystem;

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::vector<uint8_t>& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = s[i];
        std::size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // truncated sequence
        for (std::size_t k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool isAbsolute(const std::string& p) { return !p.empty() && p.front() == '/'; }

} // namespace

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
    struct stat st{};
    if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (::access(path->c_str(), R_OK) != 0) return std::nullopt;
    return path;
}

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

std::string safeExtension(const std::optional<std::string>& extension) {
    if (!extension || extension->empty() || extension->size() > 10) return "png";
    for (char c : *extension) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "png";
    }
    return *extension;
}

std::string safeBaseName(const std::string& baseName) {
    std::string name = baseName;
    for (char& c : name) {
        if (c == '/' || c == '\0') c = '_';
    }
    constexpr std::size_t maxBytes = 200;  // room for "Autosave_", the extension and a temp suffix
    if (name.size() > maxBytes) {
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
        const std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (n < 4 && i + n < text.size()) {
            const std::vector<uint8_t> sequence(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                text.begin() + static_cast<std::ptrdiff_t>(i + n + 1));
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

std::optional<std::string> ensurePrivateFolder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path folder(path);
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;

    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (st.st_uid != ::geteuid()) return std::nullopt;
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
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());  // mode 0600, never an existing file
    if (fd < 0) return false;
    bool ok = true;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool writeAutosave(const StencilProjectDocument& document, const std::string& folder) {
    auto data = document.encode();
    if (!data || !ensurePrivateFolder(folder)) return false;
    return writeFileAtomically(folder + "/" + autosaveFileName(document.baseName), *data);
}

std::optional<std::string> extractEmbeddedPicture(const StencilProjectDocument& document, const std::string& root) {
    if (!document.embeddedImage) return std::nullopt;
    if (!ensurePrivateFolder(root)) return std::nullopt;
    auto folder = ensurePrivateFolder(root + "/ProjektBilder");
    if (!folder) return std::nullopt;
    const std::string path =
        *folder + "/" + safeBaseName(document.baseName) + "." + safeExtension(document.embeddedImageExt);
    if (!writeFileAtomically(path, *document.embeddedImage)) return std::nullopt;
    return path;
}

std::optional<std::string> locatePicture(const StencilProjectDocument& document, const std::string& root) {
    if (document.imageURLBookmark) {
        if (auto path = resolveBookmark(*document.imageURLBookmark)) return path;
    }
    return extractEmbeddedPicture(document, root);
}

} // namespace stencil::ProjectPictureFiles
