// The project on disk: the autosave half a second after the last edit, the dirty state that follows
// the content (a fingerprint of the document), and saving with a copy of the picture. Every write is
// atomic, so a failed save or a killed process leaves the previous file whole.

#include "viewmodel/StencilProjectViewModel.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"

using namespace stencil;

namespace {

// Replaces `path` with `bytes` as a whole; on failure the old file stays and `error` says why.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

StencilProjectViewModel::ProjectFileHooks::ProjectFileHooks(StencilProjectViewModel* owner)
{
    QObject::connect(owner, &StencilProjectViewModel::autoSaveDue, owner, &StencilProjectViewModel::writeAutoSave);
    QObject::connect(owner, &StencilProjectViewModel::dirtyCheckDue, owner, &StencilProjectViewModel::updateDirtyNow);
    QObject::connect(owner, &StencilProjectViewModel::loadedImageChanged, owner,
                     [owner] { owner->notePictureLoadPublished(); });
    QObject::connect(owner, &StencilProjectViewModel::computationFailed, owner,
                     [owner] { owner->notePictureLoadFailed(); });
}

QString StencilProjectViewModel::autosaveURL() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Created for the user alone; when that fails the write below fails and is dropped.
    ProjectPictureFiles::ensurePrivateFolder(QFile::encodeName(folder).toStdString());
    return QDir(folder).filePath(
        QString::fromStdString(ProjectPictureFiles::autosaveFileName(baseName().toStdString())));
}

void StencilProjectViewModel::writeAutoSave()
{
    const auto bytes = exportProjectDocument(lastMotifWidthMM, std::nullopt, false);
    if (!bytes) return;
    // A failed autosave is dropped; the project in memory is untouched.
    if (writeAtomically(autosaveURL(), *bytes, nullptr)) emit autoSaveWritten();
    updateDirtyNow();
}

std::optional<QByteArray> StencilProjectViewModel::projectFingerprint()
{
    if (loadedImageURL().isEmpty()) return std::nullopt;
    const auto bytes = exportProjectDocument(lastMotifWidthMM, std::nullopt, false);
    if (!bytes) return std::nullopt;
    const auto document = StencilProjectDocument::decode(std::string_view(bytes->constData(), bytes->size()));
    if (!document) return std::nullopt;
    const auto fingerprint = changeFingerprint(*document, PictureFileAccess::pathBytes(loadedImageURL()));
    if (!fingerprint) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(fingerprint->data()), static_cast<qsizetype>(fingerprint->size()));
}

void StencilProjectViewModel::updateDirtyNow()
{
    const auto fingerprint = projectFingerprint();
    const bool dirty = fingerprint && (!savedSignature || *savedSignature != *fingerprint);
    if (dirty != isDirty()) setIsDirty(dirty);
}

void StencilProjectViewModel::markSaved(std::optional<QUrl> url)
{
    if (url) currentProjectURL = *url;
    savedSignature = projectFingerprint();
    if (isDirty()) setIsDirty(false);
}

StencilProjectViewModel::ProjectSaveResult StencilProjectViewModel::saveProject(const QUrl& target,
                                                                                std::optional<double> motifWidthMM,
                                                                                std::optional<double> frameMarginMM)
{
    ProjectSaveResult result;
    const QString path = target.toLocalFile();
    const double width = motifWidthMM.value_or(lastMotifWidthMM);
    const std::optional<double> margin = frameMarginMM ? frameMarginMM : lastFrameMarginMM;
    bool pictureEmbedded = false;
    const auto bytes = exportProjectDocument(width, margin, true, &pictureEmbedded);
    if (!bytes) {
        result.errorMessage = locf("Die Datei „%@“ konnte nicht gespeichert werden: Es ist kein Bild geladen.", {path});
        return result;
    }
    QString reason;
    if (!writeAtomically(path, *bytes, &reason)) {
        result.errorMessage = locf("Die Datei „%@“ konnte nicht gespeichert werden: %@", {path, reason});
        return result;
    }
    result.written = true;
    result.pictureEmbedded = pictureEmbedded;
    if (pictureEmbedded) {
        markSaved(target);
        return result;
    }
    // Written, but a file that holds no picture opens only while the picture stays where it is: the
    // project does not count as safely saved.
    currentProjectURL = target;
    if (!isDirty()) setIsDirty(true);
    result.errorMessage = loc("Das Bild des Projekts konnte nicht gelesen werden. Die Projektdatei wurde ohne "
                              "Kopie des Bildes gespeichert und lässt sich nur öffnen, solange das Bild an seinem "
                              "Ort liegt.");
    return result;
}
