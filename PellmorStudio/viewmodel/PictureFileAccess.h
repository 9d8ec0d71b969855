#pragma once
// Picture files named by a QUrl, reached through the path's own bytes: a Linux file name need not be
// valid UTF-8, and a QString round trip would replace such bytes and miss the file.

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "StencilCore/graphics/ImageFile.h"

namespace PictureFileAccess {

// The file-system path of a local file URL as its raw bytes (percent escapes decoded byte for byte);
// empty for a URL that is not a local file.
std::string pathBytes(const QUrl& url);

// A local file URL for raw path bytes; the inverse of pathBytes.
QUrl urlForPathBytes(const std::string& path);

// The whole regular file, or nothing when it cannot be read: a FIFO, device or folder is refused without
// waiting for data, a file above `maxBytes` before any of it is read, and memory running out counts as
// a failed read. `failure`, when given, tells why.
std::optional<QByteArray> readWholeFile(const std::string& path, std::size_t maxBytes,
                                        stencil::ImageFile::ReadFailure* failure = nullptr);

} // namespace PictureFileAccess
