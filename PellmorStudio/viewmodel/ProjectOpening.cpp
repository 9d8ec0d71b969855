#include "viewmodel/ProjectOpening.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <span>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/ContentHash.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/PictureDecoder.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/ProjectValueLimits.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectFileLimitTexts.h"

using namespace stencil;

namespace ProjectOpening {

ExtractedCopy::~ExtractedCopy()
{
    if (!kept_) ::unlink(path_.c_str());
}

namespace {

// A picture decoded for the opening, with the sizes the layers need.
struct DecodedPicture {
    ImageLoader::WorkPicture picture;
    std::optional<double> storedDimension;
    QSize workSize;
};

// The picture in `bytes` decoded at the work size the document's layers were made at: the stored work
// size when this picture still gives it, else the size of the separation's motif width. Nothing when the
// bytes are no picture this program reads.
std::optional<DecodedPicture> decodePicture(const std::vector<uint8_t>& bytes, const StencilProjectDocument& document,
                                            double separationWidth)
{
    const std::optional<QSize> size = ImageLoader::displayedSize(bytes);
    if (!size || size->width() < 1 || size->height() < 1) return std::nullopt;
    DecodedPicture decoded;
    if (document.workWidth && document.workHeight) {
        const double longer = double(std::max(*document.workWidth, *document.workHeight));
        const QSize stored(int(*document.workWidth), int(*document.workHeight));
        if (longer <= StencilEngine::maxWorkDimension && ImageLoader::downsampledSize(*size, longer) == stored) {
            decoded.storedDimension = longer;
        }
    }
    const double aspect = double(size->height()) / size->width();
    const double dimension = decoded.storedDimension.value_or(StencilEngine::workDimension(separationWidth, aspect));
    decoded.picture = ImageLoader::decodeAtWorkSize(bytes, separationWidth, dimension);
    if (!decoded.picture.image) return std::nullopt;
    decoded.workSize = ImageLoader::downsampledSize(*size, dimension);
    return decoded;
}

QString damagedText() { return loc("Die Projektdatei ist beschädigt oder hat ein unbekanntes Format."); }

Outcome failed(QString details, QString message = {})
{
    Outcome out;
    out.message = message.isEmpty() ? loc("Projekt konnte nicht geöffnet werden") : std::move(message);
    out.details = std::move(details);
    return out;
}

Outcome pictureFailed(const QString& pictureName)
{
    return failed(loc("Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß."),
                  locf("Das Bild „%@“ konnte nicht geladen werden.", {pictureName}));
}

Outcome cancelled()
{
    Outcome out;
    out.cancelled = true;
    return out;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

Outcome prepareDecoded(StencilProjectDocument decodedDocument, const QString& cacheRoot, const CancellationToken& cancel)
{
    // The carried picture leaves the document first: the limiting copy below must not copy it.
    std::optional<std::vector<uint8_t>> carried = std::move(decodedDocument.embeddedImage);
    decodedDocument.embeddedImage.reset();
    const std::string carriedExtension = decodedDocument.embeddedImageExt.value_or("png");
    // Numbers outside what the controls offer are limited before anything uses them.
    StencilProjectDocument document = ProjectValueLimits::clampedForUse(decodedDocument);
    decodedDocument = StencilProjectDocument();
    const double separationWidth = document.separationMotifWidthMM.value_or(document.motifWidthMM);

    PreparedProject project;
    project.separationMotifWidthMM = separationWidth;
    std::optional<DecodedPicture> decoded;

    // The stored file when it is a readable picture; a file there that is no picture (replaced or damaged
    // since) gives way to the carried copy.
    std::optional<std::string> storedPath;
    if (document.imageURLBookmark) storedPath = ProjectPictureFiles::resolveBookmark(*document.imageURLBookmark);
    if (storedPath) {
        if (const auto bytes = ImageFile::readFile(*storedPath, ImageLoader::maxPictureFileBytes)) {
            decoded = decodePicture(*bytes, document, separationWidth);
        }
        if (decoded) project.pictureURL = PictureFileAccess::urlForPathBytes(*storedPath);
    }
    if (cancel.isCancelled()) return cancelled();

    if (!decoded && carried) {
        const std::string name = ProjectPictureFiles::extractedPictureName(document.baseName, *carried, carriedExtension);
        decoded = decodePicture(*carried, document, separationWidth);
        if (!decoded) return pictureFailed(QFile::decodeName(QByteArray::fromStdString(name)));
        if (cancel.isCancelled()) return cancelled();
        // Per user, never the shared temporary folder; names from the file are made safe there. Under the
        // name taken above: a hash of the picture costs a large project's opening noticeably.
        const std::string root = QFile::encodeName(cacheRoot).toStdString();
        const std::string expectedPath = root + "/ProjektBilder/" + name;
        const bool wasThere = exists(expectedPath);
        std::string unusable;
        const std::optional<std::string> path = ProjectPictureFiles::extractPictureNamed(*carried, name, root, &unusable);
        if (!path) {
            return failed(locf("Das Bild des Projekts wurde nicht gefunden, und die im Projekt gespeicherte Kopie "
                               "konnte nicht nach „%@“ geschrieben werden: Der Ordner ist eine Verknüpfung, gehört "
                               "einem anderen Benutzer oder ist nicht beschreibbar.",
                               {QFile::decodeName(QByteArray::fromStdString(unusable))}));
        }
        if (!wasThere) project.extractedCopy = std::make_shared<ExtractedCopy>(*path);
        project.pictureURL = PictureFileAccess::urlForPathBytes(*path);
        project.pictureIsCarriedCopy = true;
    }
    if (!decoded && storedPath) {
        return pictureFailed(QFile::decodeName(QByteArray::fromStdString(*storedPath)).section(QLatin1Char('/'), -1));
    }
    if (!decoded) {
        return failed(loc("Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei "
                          "verschoben), und im Projekt ist keine Kopie gespeichert."));
    }
    if (cancel.isCancelled()) return cancelled();

    // The carried bytes spare reading the picture at the next save; kept once, as Qt bytes.
    if (carried) {
        project.carriedPicture =
            QByteArray(reinterpret_cast<const char*>(carried->data()), static_cast<qsizetype>(carried->size()));
        carried.reset();
    }
    // Bridge ends and mask strokes belong to the work size they were made on; the strokes feed the
    // separation, so they are fitted to the coming work size now.
    document.fitEditsToWorkSize(decoded->workSize.width(), decoded->workSize.height());
    project.storedDimension = decoded->storedDimension;
    project.picture = std::move(decoded->picture);
    project.document = std::move(document);
    Outcome out;
    out.project = std::move(project);
    return out;
}

}  // namespace

Outcome prepareBytes(QByteArray bytes, const QString& fileName, const QString& cacheRoot,
                     const CancellationToken& cancel)
{
    const QString outOfMemory = locf("Für die Datei „%@“ reicht der Arbeitsspeicher nicht.", {fileName});
    try {
        ProjectFileDecoding decoded =
            decodeProjectFile(std::string_view(bytes.constData(), std::size_t(bytes.size())), &cancel);
        bytes = QByteArray();
        switch (decoded.failure) {
        case ProjectFileDecoding::Failure::none: break;
        case ProjectFileDecoding::Failure::cancelled: return cancelled();
        case ProjectFileDecoding::Failure::outOfMemory: return failed(outOfMemory);
        case ProjectFileDecoding::Failure::limitExceeded:
            return failed(locf("Die Projektdatei enthält mehr als %@ %@ und wird nicht geöffnet.",
                               {decoded.limit, ProjectFileLimitTexts::limitName(decoded.exceeded)}));
        case ProjectFileDecoding::Failure::damaged: return failed(damagedText());
        }
        StencilProjectDocument document = std::move(*decoded.document);
        decoded = ProjectFileDecoding();
        return prepareDecoded(std::move(document), cacheRoot, cancel);
    } catch (const std::bad_alloc&) {
        return failed(outOfMemory);
    }
}

QByteArray stampOf(QByteArrayView bytes, const CancellationToken& cancel)
{
    constexpr qsizetype kSlice = qsizetype(16) << 20;
    ContentHash hash;
    for (qsizetype at = 0; at < bytes.size(); at += kSlice) {
        if (cancel.isCancelled()) return QByteArray();
        const QByteArrayView slice = bytes.sliced(at, std::min(kSlice, bytes.size() - at));
        hash.add(std::span(reinterpret_cast<const uint8_t*>(slice.data()), std::size_t(slice.size())));
    }
    const ContentHash::Digest digest = hash.result();
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()));
}

std::optional<QByteArray> stampOfFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    const std::optional<ContentHash::Digest> digest = ContentHash::ofFile(QFile::encodeName(path).toStdString());
    if (!digest) return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest->data()), qsizetype(digest->size()));
}

std::function<void()>& beforeReadingHook()
{
    static std::function<void()> hook;
    return hook;
}

Outcome prepareFile(const std::string& path, const QString& cacheRoot, const CancellationToken& cancel)
{
    if (const std::function<void()>& hook = beforeReadingHook()) hook();
    const std::string resolvedPath = AtomicFileWriter::linkTarget(path).string();
    const QString fileName = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
    // Only a regular file up to the size limit is read: a FIFO or device is refused without waiting for data.
    ImageFile::ReadFailure failure = ImageFile::ReadFailure::none;
    const int64_t maxBytes = ProjectFileLimits::current().fileBytes;
    std::optional<QByteArray> read = PictureFileAccess::readWholeFile(path, std::size_t(maxBytes), &failure);
    if (!read) {
        switch (failure) {
        case ImageFile::ReadFailure::tooLarge:
            return failed(locf("Die Datei „%@“ ist größer als %@ MB und wird nicht geöffnet.", {fileName, maxBytes >> 20}));
        case ImageFile::ReadFailure::outOfMemory:
            return failed(locf("Für die Datei „%@“ reicht der Arbeitsspeicher nicht.", {fileName}));
        default: return failed(locf("Die Datei „%@“ konnte nicht gelesen werden.", {fileName}));
        }
    }
    if (cancel.isCancelled()) return cancelled();
    QByteArray bytes = std::move(*read);
    read.reset();
    // A picture is no project; the caller may load it as a picture instead. A project file starts with
    // JSON text, which announces no picture format.
    const std::span leading(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    if (PictureDecoder::sniff(leading) != PictureDecoder::Format::unknown) {
        Outcome out = failed(damagedText());
        out.isPicture = true;
        return out;
    }
    // The stamp is of these bytes, taken here off the GUI thread: a version written meanwhile by another
    // program is then a change a later save asks about, not the state the window shows. Taken before the
    // parse, so that the file's text can go as soon as the parse is done with it.
    QByteArray stamp = stampOf(bytes, cancel);
    if (stamp.isEmpty()) return cancelled();
    Outcome out = prepareBytes(std::move(bytes), fileName, cacheRoot, cancel);
    if (out.project) {
        out.project->fileContentHash = std::move(stamp);
        out.project->resolvedPath = resolvedPath;
    }
    return out;
}

}  // namespace ProjectOpening
