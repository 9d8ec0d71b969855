// The project on disk: the autosave half a second after the last edit, the dirty state that follows
// the content (a fingerprint of the document), and saving with a copy of the picture. Every write is
// atomic, so a failed save or a killed process leaves the previous file whole.

#include "viewmodel/StencilProjectViewModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <new>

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

// The system's reason in a writer's message ("cannot write <path>: No space left on device" gives "No space
// left on device"), so that the path is not named a second time; a message naming none of `paths` stays whole.
QString systemReason(const QString& message, const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString named = path + QStringLiteral(": ");
        const qsizetype at = message.lastIndexOf(named);
        if (!path.isEmpty() && at >= 0 && at + named.size() < message.size()) return message.mid(at + named.size());
    }
    return message;
}

// The SHA-256 of the regular file at `path`; none when there is no such file, empty when it cannot
// be read (which matches no content).
std::optional<QByteArray> contentHashOf(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return QByteArray();
    return hash.result();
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
    // The path keeps two projects of one name apart (Poster.png in two folders, two windows): each has
    // its own crash copy.
    const QUrl identity = currentProjectURL.isEmpty() ? loadedImageURL() : currentProjectURL;
    return QDir(folder).filePath(QString::fromStdString(ProjectPictureFiles::autosaveFileName(
        baseName().toStdString(), PictureFileAccess::pathBytes(identity))));
}

void StencilProjectViewModel::autoSaveFailedWith(const QString& reason, const QString& place)
{
    autoSaveError_ = reason + QStringLiteral(" (") + place + QLatin1Char(')');
    qWarning().noquote() << autoSaveError_;
    emit autoSaveFailed(autoSaveError_, reason, place);
}

void StencilProjectViewModel::writeAutoSave()
{
    // Without a picture there is no project to keep.
    if (loadedImageURL().isEmpty()) return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = autosaveURL();
    std::optional<QByteArray> bytes;
    QString reason;
    try {
        bytes = encodeProjectDocument(lastMotifWidthMM, std::nullopt, false, nullptr);
        if (!bytes) reason = loc("Das Projekt enthält einen ungültigen Wert.");
    } catch (const std::bad_alloc&) {
        reason = loc("Der Arbeitsspeicher reicht nicht.");
    }
    // Why first, then the file or folder once: the status line has room for the reason, not for a path
    // named twice.
    QString failure;
    QString place = file;
    if (!bytes) {
        failure = locf("Automatische Sicherung nicht geschrieben: %@", {reason});
    } else if (!ProjectPictureFiles::ensurePrivateFolder(QFile::encodeName(folder).toStdString())) {
        // A folder that is a link, or someone else's, could show the project to others or lead the write
        // onto another file: nothing is written there.
        failure = loc("Automatische Sicherung nicht geschrieben: Ihr Ordner ist kein privater Ordner des Benutzers "
                      "(eine Verknüpfung, ein fremder Ordner oder kein Ordner).");
        place = folder;
    } else if (!writeAtomically(file, *bytes, &reason, 0600)) {
        failure = locf("Automatische Sicherung nicht geschrieben: %@", {systemReason(reason, {file, folder})});
    }
    if (failure.isEmpty()) {
        // The project's crash copy got a new name (saved under a file for the first time, another
        // picture): the one this view model wrote before is no longer the project's.
        if (!lastAutosaveFile_.isEmpty() && lastAutosaveFile_ != file) QFile::remove(lastAutosaveFile_);
        lastAutosaveFile_ = file;
        autoSaveError_.clear();
        emit autoSaveWritten();
    } else {
        autoSaveFailedWith(failure, place);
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
    if (url) {
        currentProjectURL = *url;
        projectFileStamp_ = ProjectFileStamp{*url, contentHashOf(url->toLocalFile())};
    }
    savedSignature = projectFingerprint();
    if (isDirty()) setIsDirty(false);
}

bool StencilProjectViewModel::projectFileChangedOnDisk(const QUrl& target) const
{
    if (!projectFileStamp_ || projectFileStamp_->url != target || currentProjectURL != target) return false;
    const std::optional<QByteArray> now = contentHashOf(target.toLocalFile());
    return now && now != projectFileStamp_->contentHash;
}

QString StencilProjectViewModel::proposedFileName(const QString& suffix) const
{
    // Only what is unsafe in the name is replaced: without a name the suffix alone is proposed, as ever
    // ("_Bericht.pdf"), not a made-up name.
    if (baseName().isEmpty()) return suffix;
    return QString::fromStdString(ProjectPictureFiles::safeBaseName(baseName().toStdString())) + suffix;
}

StencilProjectViewModel::ProjectSaveResult StencilProjectViewModel::saveProject(const QUrl& target,
                                                                                std::optional<double> motifWidthMM,
                                                                                std::optional<double> frameMarginMM,
                                                                                bool overwriteChangedFile)
{
    ProjectSaveResult result;
    const QString path = target.toLocalFile();
    if (loadedImageURL().isEmpty()) {
        result.errorMessage = locf("Die Datei „%@“ konnte nicht gespeichert werden: Es ist kein Bild geladen.", {path});
        return result;
    }
    if (!overwriteChangedFile && projectFileChangedOnDisk(target)) {
        result.changedOnDisk = true;
        result.errorMessage = locf("Die Datei „%@“ wurde seit dem Öffnen oder letzten Sichern an anderer Stelle "
                                   "geändert.",
                                   {path});
        return result;
    }
    const double width = motifWidthMM.value_or(lastMotifWidthMM);
    const std::optional<double> margin = frameMarginMM ? frameMarginMM : lastFrameMarginMM;
    bool pictureEmbedded = false;
    std::optional<QByteArray> bytes;
    // Memory running out on the way (a large picture carried in the file) fails the save; the open
    // project is not touched by it.
    try {
        bytes = encodeProjectDocument(width, margin, true, &pictureEmbedded);
    } catch (const std::bad_alloc&) {
        result.errorMessage = locf("Die Datei „%@“ konnte nicht gespeichert werden: %@",
                                   {path, loc("Der Arbeitsspeicher reicht nicht.")});
        return result;
    }
    if (!bytes) {
        result.errorMessage = locf("Die Datei „%@“ konnte nicht gespeichert werden: %@",
                                   {path, loc("Das Projekt enthält einen ungültigen Wert.")});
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
    // What was written is what this view model knows of the file now; a later save compares against it.
    currentProjectURL = target;
    projectFileStamp_ = ProjectFileStamp{target, QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256)};
    bytes.reset();
    if (pictureEmbedded) {
        markSaved(std::nullopt);
        return result;
    }
    // Written, but a file that holds no picture opens only while the picture stays where it is: the
    // project does not count as safely saved.
    if (!isDirty()) setIsDirty(true);
    result.errorMessage = loc("Das Bild des Projekts konnte nicht gelesen werden. Die Projektdatei wurde ohne "
                              "Kopie des Bildes gespeichert und lässt sich nur öffnen, solange das Bild an seinem "
                              "Ort liegt.");
    return result;
}
