#pragma once
// Picture files named by a QUrl, reached through the path's own bytes: a Linux file name need not be
// valid UTF-8, and a QString round trip would replace such bytes and miss the file.

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

namespace PictureFileAccess {

// Size and modification time of a file: a file whose stamp changed has other bytes.
struct Stamp {
    int64_t size = 0;
    int64_t modifiedNs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// The file-system path of a local file URL as its raw bytes (percent escapes decoded byte for byte);
// empty for a URL that is not a local file.
std::string pathBytes(const QUrl& url);

// A local file URL for raw path bytes; the inverse of pathBytes.
QUrl urlForPathBytes(const std::string& path);

// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> readWholeFile(const std::string& path);

// The stamp of a regular file, or nothing when there is none.
std::optional<Stamp> stampOf(const std::string& path);

} // namespace PictureFileAccess
