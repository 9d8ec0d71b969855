/*
 * Converts between file URLs and raw path bytes through percent encoding, and reads a file
 * straight into a QByteArray without a second buffer.
 */
#include "viewmodel/PictureFileAccess.h"

#include <limits>
#include <new>

namespace PictureFileAccess {

std::string pathBytes(const QUrl& url)
{
    if (!url.isLocalFile()) return {};
    // The fully encoded path is pure ASCII, so toLatin1 loses nothing; "%FF" becomes the single
    // byte 0xFF.
    const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return raw.toStdString();
}

QUrl urlForPathBytes(const std::string& path)
{
    // The slash stays as the folder separator, while a percent sign in a name becomes "%25" and so
    // survives the way back.
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setPath(QString::fromLatin1(encoded), QUrl::TolerantMode);
    return url;
}

std::optional<QByteArray> readWholeFile(const std::string& path, std::size_t maxBytes,
                                        stencil::ImageFile::ReadFailure* failure)
{
    QByteArray bytes;
    const auto storage = [&bytes](std::size_t size) -> uint8_t* {
        if (size > std::size_t(std::numeric_limits<qsizetype>::max())) throw std::bad_alloc();
        bytes.resize(qsizetype(size));
        return reinterpret_cast<uint8_t*>(bytes.data());
    };
    if (!stencil::ImageFile::readFileInto(path, maxBytes, storage, failure)) return std::nullopt;
    return bytes;
}

} // namespace PictureFileAccess
