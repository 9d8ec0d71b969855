// The project on disk: the autosave half a second after the last edit, the dirty state that follows
// the content (a fingerprint of the document), and saving with a copy of the picture. Every write is
// atomic, so a failed save or a killed process leaves the previous file whole.

#include "viewmodel/StencilProjectViewModel.h"

#include <QDir>
#include <QStandardPaths>
#include <QtDebug>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"

using namespace stencil;

namespace {

// Replaces `path` with `bytes` as a whole, never through a link at `path`; on failure (a full disk
// included, which a buffered writer may miss) the old file stays and `error` says why.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error, unsigned mode = 0666)
{
    std::string reason;
    if (AtomicFileWriter::write(QFile::encodeName(path).toStdString(),
                                std::string_view(bytes.constData(), size_t(bytes.size())), &reason, mode))
        return true;
    if (error) *error = QString::fromStdString(reason);
    return false;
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
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = autosaveURL();
    QString failure;
    // A folder that is a link, or someone else's, could show the project to others or lead the write
    // onto another file: nothing is written there.
    if (!ProjectPictureFiles::ensurePrivateFolder(QFile::encodeName(folder).toStdString())) {
        failure = locf("Die automatische Sicherung wurde nicht geschrieben: Der Ordner „%@“ ist kein privater "
                       "Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).",
                       {folder});
    } else if (QString reason; !writeAtomically(file, *bytes, &reason, 0600)) {
        failure = locf("Die automatische Sicherung „%@“ konnte nicht geschrieben werden: %@", {file, reason});
    }
    autoSaveError_ = failure;
    if (failure.isEmpty()) {
        emit autoSaveWritten();
    } else {
        qWarning().noquote() << failure;
        emit autoSaveFailed(failure);
    }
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
    // A project file that is a link stays one: its real file gets the new content.
    const QString realFile = QFile::decodeName(
        QByteArray::fromStdString(AtomicFileWriter::linkTarget(QFile::encodeName(path).toStdString()).string()));
    if (!writeAtomically(realFile, *bytes, &reason)) {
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
