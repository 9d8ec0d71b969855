#pragma once
// The part of opening a project that touches nothing of the open one: the file read, parsed once and
// decoded, its numbers limited for use, its picture found (the stored file, else the copy the file
// carries) and decoded at the work size the layers were made at. Runs on a pool thread; the view model
// applies what it gives on the GUI thread only when all of it succeeded. Stateless; callable from any
// thread.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "viewmodel/ImageLoader.h"

namespace ProjectOpening {

// A picture the opening extracted into the cache folder, removed again when the opening does not keep it
// (it failed, was cancelled or was overtaken). A file that was there before the opening stays.
class ExtractedCopy {
public:
    explicit ExtractedCopy(std::string path) : path_(std::move(path)) {}
    ExtractedCopy(const ExtractedCopy&) = delete;
    ExtractedCopy& operator=(const ExtractedCopy&) = delete;
    ~ExtractedCopy();
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// Everything the view model applies; nothing of it has touched the open project.
struct PreparedProject {
    // Limited for use, the edits fitted to the coming work size, without the carried picture.
    stencil::StencilProjectDocument document;
    QUrl pictureURL;
    bool pictureIsCarriedCopy = false;
    QByteArray carriedPicture;  // the carried picture's bytes; empty when the file carries none
    std::optional<double> storedDimension;  // the work size's longer side the layers were made at
    double separationMotifWidthMM = 0;
    ImageLoader::WorkPicture picture;  // decoded at the work size
    std::shared_ptr<ExtractedCopy> extractedCopy;
    // The stamp of the file as it was read: the SHA-256 of the bytes read and where a link at the file
    // led then (empty for bytes handed over without a file).
    std::optional<QByteArray> fileContentHash;
    std::string resolvedPath;
};

struct Outcome {
    std::optional<PreparedProject> project;
    bool cancelled = false;
    // The file is no project but a picture (its leading bytes announce one): the message says that it is
    // no project file, for a caller that opens projects only.
    bool isPicture = false;
    // Why it failed: the alert's message and its details.
    QString message;
    QString details;
};

// Reads the project file at `path` (raw path bytes) and prepares it. `cacheRoot` is the folder whose
// "ProjektBilder" takes a carried picture.
Outcome prepareFile(const std::string& path, const QString& cacheRoot, const stencil::CancellationToken& cancel);
// As prepareFile, for the file's bytes already read; `fileName` names the file in messages. The bytes are
// released as soon as the document is decoded.
Outcome prepareBytes(QByteArray bytes, const QString& fileName, const QString& cacheRoot,
                     const stencil::CancellationToken& cancel);

// Called by prepareFile before it reads, on the thread it runs on; empty in the program. Tests hold an
// opening there, as a slow disk would. Set it only while no opening runs.
std::function<void()>& beforeReadingHook();

// The stamp of a project file's bytes (their SHA-256), taken a slice at a time so that a cancelled opening
// need not wait for the rest; empty when cancelled. Any thread.
QByteArray stampOf(QByteArrayView bytes, const stencil::CancellationToken& cancel = {});
// The stamp of the regular file at `path`; none when there is no such file, empty when it cannot be read
// (which matches no stamp). Any thread.
std::optional<QByteArray> stampOfFile(const QString& path);

}  // namespace ProjectOpening
