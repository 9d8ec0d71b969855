// The open project's file state in one place: the file, its stamp, the opening and its restore, saving and
// the crash copy. Every write is atomic, so a failed save or a killed process leaves the previous file whole.

#include "viewmodel/ProjectFileSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <sys/stat.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <random>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/ProjectFileLock.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectFileLimitTexts.h"
#include "viewmodel/ProjectOpening.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "viewmodel/WorkPool.h"

using namespace stencil;

namespace {

// The restore looks again this often while the picture load of the opening runs.
constexpr int restorePollMs = 100;

// The folder whose "ProjektBilder" takes a picture carried in a project: per user, never the shared
// temporary folder.
QString pictureCacheRoot() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }

// Replaces `path` with `bytes` as a whole, never through a link at `path`; on failure (a full disk
// included, which a buffered writer may miss) the old file stays and `error` says why.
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

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error, unsigned mode = 0666)
{
    std::string reason;
    if (AtomicFileWriter::write(QFile::encodeName(path).toStdString(),
                                std::string_view(bytes.constData(), size_t(bytes.size())), &reason, mode))
        return true;
    if (error) *error = QString::fromStdString(reason);
    return false;
}

// The stamp of the regular file at `path` (see ProjectOpening::stampOfFile). Any thread.
std::optional<QByteArray> contentHashOf(const QString& path)
{
    return ProjectOpening::stampOfFile(path);
}

std::string resolvedPathOf(const QUrl& url)
{
    return AtomicFileWriter::linkTarget(PictureFileAccess::pathBytes(url)).string();
}

// A token of this window for the names of its crash copies: random, so that two windows (of one process
// or of two) never share one.
std::string newWindowToken()
{
    std::random_device device;
    const uint64_t value = (uint64_t(device()) << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// What a file was when its stamp was taken: a write to it changes its size or its modification time, a
// rename over it its number. (An exchange changes the status time of the file it moves, so that is not
// compared.)
struct FileVersion {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};

std::optional<FileVersion> versionOf(const std::string& path, struct stat* st = nullptr)
{
    struct stat own{};
    struct stat& status = st ? *st : own;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileVersion{uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
                       int64_t(status.st_mtim.tv_sec), int64_t(status.st_mtim.tv_nsec)};
}

// The stamp of the file a save is about to replace, taken before the folder's lock so that the locked step
// stays short: the check under the lock uses it when it meets the same file unchanged, and reads the file
// it meets otherwise.
struct StampBeforeLock {
    FileVersion version;
    std::optional<QByteArray> stamp;
};

std::optional<StampBeforeLock> stampBeforeLock(const std::string& path)
{
    struct stat before{};
    const std::optional<FileVersion> version = versionOf(path, &before);
    if (!version) return std::nullopt;
    std::optional<QByteArray> stamp = contentHashOf(QFile::decodeName(QByteArray::fromStdString(path)));
    // Written while it was read: no stamp to trust.
    struct stat after{};
    if (versionOf(path, &after) != version || after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
        after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
        return std::nullopt;
    return StampBeforeLock{*version, std::move(stamp)};
}

// Saves of this process that may still replace their file, which the end of the program waits for: a save
// given up before its replace counts no more. The mutex also guards each save's point of no return.
struct SavesInFlight {
    std::mutex mutex;
    std::condition_variable ended;
    int mayStillReplace = 0;
};
SavesInFlight& savesInFlight()
{
    static SavesInFlight saves;
    return saves;
}

QString saveFailedText(const QString& path, const QString& reason)
{
    return locf("Die Datei „%@“ konnte nicht gespeichert werden: %@", {path, reason});
}

QString savingInFlightText() { return loc("Das Projekt wird noch gesichert …"); }

QString givenUpText(const QString& path)
{
    return saveFailedText(path, loc("Das Sichern wurde mit „Jetzt beenden“ abgebrochen. Die Datei behält ihren "
                                    "bisherigen Inhalt."));
}

} // namespace

struct ProjectFileSession::PendingRestore {
    uint64_t identity = 0;  // of the opened project, as applied
    StencilProjectDocument document;
    QUrl projectURL;
    QUrl pictureURL;
    // The stamp of the bytes the opening read.
    std::optional<QByteArray> contentHash;
    std::string resolvedPath;
    bool loadPublished = false;
};

// One save: what it took along from the GUI thread, and, once its work is done, the outcome.
struct ProjectFileSession::SaveJob {
    QUrl target;
    uint64_t projectIdentity = 0;  // of the project saved: its end applies to that one only
    std::chrono::milliseconds lockBound{0};
    std::shared_ptr<StencilProjectDocument> document;
    double fingerprintWidthMM = 0;  // the width the dirty check's fingerprint is taken at
    StencilProjectViewModel::PictureSource picture;
    // The content the file must still have right before the rename; none: no check.
    std::optional<std::optional<QByteArray>> expectedHash;
    // The target is this window's known file: a link there is followed only to where it led before.
    bool knownFile = false;
    std::string knownResolvedPath;
    std::function<void(SaveResult)> done;

    std::mutex mutex;
    std::condition_variable finished;
    bool workDone = false;
    SaveResult result;
    std::optional<QByteArray> writtenHash;
    std::string writtenPath;
    std::optional<QByteArray> fingerprint;
    bool handedOn = false;
    // The files the previous versions in result.leftoverVersionsKeptAs were versions of.
    QStringList leftoverVersionsOf;

    // The point of no return, under savesInFlight().mutex: until the file is replaced the save can be given
    // up (abandon), and it then leaves the file as it was; once the replace has begun it runs to its end.
    enum class Replace { notYet, givenUp, begun };
    Replace replace = Replace::notYet;
    // Counted among the saves that may still replace their file.
    bool counted = false;

    void run();
    void write();
    // On the saving thread, right before the file is replaced: false when the save was given up, else the
    // replace begins and can no longer be given up.
    bool mayReplace();
    bool isGivenUp();
    // The save counts no more among those that may replace their file. Under savesInFlight().mutex.
    void uncountLocked();
};

bool ProjectFileSession::SaveJob::mayReplace()
{
    std::lock_guard lock(savesInFlight().mutex);
    if (replace == Replace::givenUp) return false;
    replace = Replace::begun;
    return true;
}

bool ProjectFileSession::SaveJob::isGivenUp()
{
    std::lock_guard lock(savesInFlight().mutex);
    return replace == Replace::givenUp;
}

void ProjectFileSession::SaveJob::uncountLocked()
{
    if (!counted) return;
    counted = false;
    --savesInFlight().mayStillReplace;
}

void ProjectFileSession::SaveJob::run()
{
    write();
    for (qsizetype i = 0; i < result.leftoverVersionsKeptAs.size(); ++i) {
        const QString told = locf("Eine unterbrochene Sicherung hatte die vorherige Fassung von „%@“ verborgen "
                                  "zurückgelassen (Ihren früheren Stand oder den eines anderen Programms); sie liegt "
                                  "jetzt in „%@“.",
                                  {leftoverVersionsOf.value(i), result.leftoverVersionsKeptAs[i]});
        result.errorMessage = result.errorMessage.isEmpty() ? told : result.errorMessage + QLatin1Char(' ') + told;
    }
}

void ProjectFileSession::SaveJob::write()
{
    const QString path = target.toLocalFile();
    const std::string pathBytes = PictureFileAccess::pathBytes(target);
    std::optional<std::vector<uint8_t>> bytes;
    // Memory running out on the way (a large picture carried in the file) fails the save; the open project
    // is not touched by it.
    try {
        // The fingerprint the dirty check compares with: of the document as it is saved, at the project's
        // own width, without the picture.
        const double width = document->motifWidthMM;
        document->motifWidthMM = fingerprintWidthMM;
        if (auto plain = document->encode()) {
            if (auto decoded = StencilProjectDocument::decode(
                    std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()))) {
                if (auto value = changeFingerprint(*decoded, PictureFileAccess::pathBytes(picture.url)))
                    fingerprint = QByteArray(reinterpret_cast<const char*>(value->data()), qsizetype(value->size()));
            }
        }
        document->motifWidthMM = width;
        if (std::optional<QByteArray> pictureBytes = StencilProjectViewModel::pictureBytes(picture)) {
            document->embeddedImage = std::vector<uint8_t>(pictureBytes->begin(), pictureBytes->end());
            pictureBytes.reset();
            document->embeddedImageExt =
                ProjectPictureFiles::embeddedImageExtension(PictureFileAccess::pathBytes(picture.url));
            result.pictureEmbedded = true;
        }
        // A file the reader would refuse is not written: the project stays unsaved and the user is told.
        if (const std::optional<ProjectFileLimitExcess> excess = exceededProjectFileLimit(*document)) {
            document.reset();
            result.pictureEmbedded = false;
            result.errorMessage = saveFailedText(path, ProjectFileLimitTexts::notWrittenReason(*excess));
            return;
        }
        // The picture is held once as bytes and once encoded: the document goes before anything else.
        bytes = document->encode();
        document.reset();
    } catch (const std::bad_alloc&) {
        document.reset();
        result.pictureEmbedded = false;
        result.errorMessage = saveFailedText(path, loc("Der Arbeitsspeicher reicht nicht."));
        return;
    }
    if (!bytes) {
        result.pictureEmbedded = false;
        result.errorMessage = saveFailedText(path, loc("Das Projekt enthält einen ungültigen Wert."));
        return;
    }
    if (int64_t(bytes->size()) > ProjectFileLimits::current().fileBytes) {
        bytes.reset();
        result.pictureEmbedded = false;
        result.errorMessage = saveFailedText(path, ProjectFileLimitTexts::tooLargeReason());
        return;
    }
    if (const std::function<void()>& hook = encodedHook()) hook();
    // Given up meanwhile: nothing more is written, not even a temporary file.
    if (isGivenUp()) {
        bytes.reset();
        result.pictureEmbedded = false;
        result.givenUp = true;
        result.errorMessage = givenUpText(path);
        return;
    }

    // A project file that is a link stays one: its real file gets the new content. But only the link this
    // window read or wrote: a file that has become a link since is replaced, never written through.
    const std::filesystem::path resolved = AtomicFileWriter::linkTarget(pathBytes);
    const std::filesystem::path written =
        !knownFile || resolved.string() == knownResolvedPath ? resolved : std::filesystem::path(pathBytes);
    const QByteArray hash =
        ProjectOpening::stampOf(QByteArrayView(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));

    AtomicFileWriter writer(written, 0666, AtomicFileWriter::LeftoverVersions::keepAside);
    // Previous versions an interrupted save left in the folder, now beside their files: the user hears of
    // them whatever becomes of this save.
    for (const AtomicFileWriter::KeptVersion& kept : writer.leftoverVersionsKept()) {
        result.leftoverVersionsKeptAs.append(QFile::decodeName(QByteArray::fromStdString(kept.keptAs.string())));
        leftoverVersionsOf.append(QFile::decodeName(QByteArray::fromStdString(kept.versionOf.string())));
    }
    writer.append(bytes->data(), bytes->size());
    bytes.reset();
    const std::optional<StampBeforeLock> before = expectedHash ? stampBeforeLock(written.string()) : std::nullopt;
    bool changed = false;
    const ProjectFileLock::Outcome outcome = ProjectFileLock::commitLocked(
        writer, written, lockBound, [&](const std::filesystem::path& replaced, std::string*) {
            // Checked under the lock as the file is replaced (the file it displaced, where the writer could
            // swap the new one in): another window or program that saved meanwhile is seen.
            if (!expectedHash) return true;
            const std::optional<FileVersion> version = versionOf(replaced.string());
            const std::optional<QByteArray> now = before && version == before->version
                                                      ? before->stamp
                                                      : contentHashOf(QFile::decodeName(replaced.c_str()));
            changed = now && now != *expectedHash;
            return !changed;
        },
        [this] { return mayReplace(); });
    if (outcome == ProjectFileLock::Outcome::savingHere) {
        result.pictureEmbedded = false;
        result.errorMessage = saveFailedText(
            path, loc("Ein anderes Fenster sichert diese Datei gerade. Versuchen Sie es später noch einmal."));
        return;
    }
    if (outcome == ProjectFileLock::Outcome::heldElsewhere) {
        result.pictureEmbedded = false;
        result.errorMessage = saveFailedText(
            path, loc("Der Ordner der Datei ist durch eine andere Sicherung gesperrt. Versuchen Sie es später noch "
                      "einmal."));
        return;
    }
    const bool committed = outcome == ProjectFileLock::Outcome::committed;
    // Given up before the replace: the file is as it was, and the temporary file is gone.
    if (!committed && isGivenUp()) {
        result.pictureEmbedded = false;
        result.givenUp = true;
        result.errorMessage = givenUpText(path);
        return;
    }
    // A version changed elsewhere, displaced as the new file went in, could not go back: it was moved beside
    // the file, and the user hears what is in which file.
    if (const std::filesystem::path kept = writer.displacedKeptAs(); !kept.empty()) {
        const QString keptPath = QFile::decodeName(QByteArray::fromStdString(kept.string()));
        if (committed) {
            result.otherVersionKeptAs = keptPath;
        } else {
            result.pictureEmbedded = false;
            result.errorMessage = saveFailedText(
                path, locf("Ein anderes Programm hat die Datei beim Sichern mehrmals geändert. Eine seiner Fassungen "
                           "ist jetzt in der Datei, eine andere liegt in „%@“.",
                           {keptPath}));
            return;
        }
    }
    if (changed && !committed) {
        result.pictureEmbedded = false;
        result.changedOnDisk = true;
        result.errorMessage = locf("Die Datei „%@“ wurde seit dem Öffnen oder letzten Sichern an anderer Stelle "
                                   "geändert.",
                                   {path});
        return;
    }
    if (!committed) {
        result.pictureEmbedded = false;
        result.errorMessage = saveFailedText(path, QString::fromStdString(writer.error()));
        return;
    }
    result.written = true;
    writtenHash = hash;
    writtenPath = written.string();
    if (!result.pictureEmbedded) {
        result.errorMessage = loc("Das Bild des Projekts konnte nicht gelesen werden. Die Projektdatei wurde ohne "
                                  "Kopie des Bildes gespeichert und lässt sich nur öffnen, solange das Bild an "
                                  "seinem Ort liegt.");
    }
    if (!result.otherVersionKeptAs.isEmpty()) {
        const QString kept = locf("Die Datei „%@“ enthält jetzt Ihren Stand. Sie war an anderer Stelle geändert "
                                  "worden; diese Fassung liegt jetzt in „%@“.",
                                  {path, result.otherVersionKeptAs});
        result.errorMessage = result.errorMessage.isEmpty() ? kept : kept + QLatin1Char(' ') + result.errorMessage;
    }
}

ProjectFileSession::ProjectFileSession(StencilProjectViewModel& project)
    : project_(project), windowToken_(newWindowToken())
{
    StencilProjectViewModel* owner = &project;
    QObject::connect(owner, &StencilProjectViewModel::autoSaveDue, owner, [this] { writeCrashCopy(); });
    QObject::connect(owner, &StencilProjectViewModel::dirtyCheckDue, owner, [this] { updateDirtyNow(); });
    QObject::connect(owner, &StencilProjectViewModel::loadedImageChanged, owner, [this] { noteLoadPublished(); });
    QObject::connect(owner, &StencilProjectViewModel::loadedImageURLChanged, owner, [this] {
        if (pictureStartingProject_.isEmpty() || project_.loadedImageURL() != pictureStartingProject_) return;
        pictureStartingProject_.clear();
        if (pictureChosenOn_ != projectIdentity_) return;
        replaceProject();
        forgetFile();
    });
    QObject::connect(owner, &StencilProjectViewModel::computationFailed, owner, [this] {
        pictureStartingProject_.clear();
        noteLoadFailed();
    });
}

ProjectFileSession::~ProjectFileSession() = default;

// ---- The file -----------------------------------------------------------------------------------------

void ProjectFileSession::setCurrentFile(const QUrl& url, std::optional<QByteArray> contentHash,
                                        std::string resolvedPath)
{
    currentFile_ = url;
    stamp_ = Stamp{url, std::move(contentHash), std::move(resolvedPath)};
}

void ProjectFileSession::adoptFile(const QUrl& url)
{
    setCurrentFile(url, contentHashOf(url.toLocalFile()), resolvedPathOf(url));
}

void ProjectFileSession::forgetFile()
{
    currentFile_ = QUrl();
    stamp_.reset();
}

bool ProjectFileSession::startProjectFromPicture(const QUrl& pictureURL, QString* refusal)
{
    if (saveInFlight_) {
        if (refusal) *refusal = savingInFlightText();
        return false;
    }
    // The later action wins: the opening would otherwise replace the chosen picture when it ends. One
    // already applied shows parts of its project that its restore will never complete.
    cancelOpening();
    abandonRestore();
    pictureStartingProject_ = pictureURL;
    pictureChosenOn_ = projectIdentity_;
    return true;
}

// ---- File actions -------------------------------------------------------------------------------------

void ProjectFileSession::replaceProject()
{
    ++projectIdentity_;
    // A restore waiting for its picture load belongs to the project replaced.
    pendingRestore_.reset();
}

void ProjectFileSession::abandonRestore()
{
    if (!pendingRestore_) return;
    const bool shown = pendingRestore_->identity == projectIdentity_;
    pendingRestore_.reset();
    // The window shows parts of the opened project that will never be whole: neither its file nor the one
    // before may take what a save would write now.
    if (shown) forgetFile();
}

void ProjectFileSession::cancelPictureStart()
{
    // The picture's project was never shown: its load ends on nothing.
    if (pictureLoadInFlight()) project_.cancelPictureLoad();
    pictureStartingProject_.clear();
}

bool ProjectFileSession::pictureLoadInFlight() const
{
    return !pictureStartingProject_.isEmpty() && project_.isComputing();
}

QString ProjectFileSession::fileActionInFlight() const
{
    if (saveInFlight_) return savingInFlightText();
    if (isOpeningInFlight()) return loc("Ein Projekt wird noch geöffnet …");
    if (pictureLoadInFlight()) return loc("Ein Bild wird noch geladen …");
    return {};
}

bool ProjectFileSession::fileChangedOnDisk(const QUrl& target) const
{
    if (!stamp_ || stamp_->url != target || currentFile_ != target) return false;
    const std::optional<QByteArray> now = contentHashOf(target.toLocalFile());
    return now && now != stamp_->contentHash;
}

// ---- Opening ------------------------------------------------------------------------------------------

std::optional<QString> ProjectFileSession::openBytes(const QByteArray& bytes, const QUrl& url)
{
    if (saveInFlight_) return savingInFlightText();
    // Overtakes an opening in the background and a picture that starts a new project.
    cancelOpening();
    cancelPictureStart();
    ProjectOpening::Outcome outcome = ProjectOpening::prepareBytes(bytes, QFileInfo(url.toLocalFile()).fileName(),
                                                                   pictureCacheRoot(), CancellationToken());
    if (!outcome.project) {
        return outcome.message == loc("Projekt konnte nicht geöffnet werden") ? outcome.details : outcome.message;
    }
    // The stamp is of the bytes handed over: what the caller read.
    outcome.project->fileContentHash = ProjectOpening::stampOf(bytes);
    outcome.project->resolvedPath = url.isEmpty() ? std::string() : resolvedPathOf(url);
    applyOpened(std::move(*outcome.project), url);
    return std::nullopt;
}

bool ProjectFileSession::open(const QUrl& url, QString* refusal, OpenedFiles files)
{
    using Outcome = std::shared_ptr<ProjectOpening::Outcome>;
    if (saveInFlight_) {
        if (refusal) *refusal = savingInFlightText();
        return false;
    }
    // Overtakes a picture that starts a new project: should this opening fail or be cancelled, the window
    // keeps the project it shows, and that project's file.
    cancelPictureStart();
    const uint64_t beganWith = projectIdentity_;
    const std::string path = PictureFileAccess::pathBytes(url);
    const QString root = pictureCacheRoot();
    const QString fileName = QFileInfo(url.toLocalFile()).fileName();
    openTask_.start<Outcome>(
        &project_,
        [path, root, fileName](const CancellationToken& cancel) {
            try {
                return std::make_shared<ProjectOpening::Outcome>(ProjectOpening::prepareFile(path, root, cancel));
            } catch (const std::bad_alloc&) {
                auto out = std::make_shared<ProjectOpening::Outcome>();
                out->message = loc("Projekt konnte nicht geöffnet werden");
                out->details = locf("Für die Datei „%@“ reicht der Arbeitsspeicher nicht.", {fileName});
                return out;
            }
        },
        [this, url, beganWith, files](Outcome outcome) { finishOpening(std::move(*outcome), url, beganWith, files); });
    if (!opening_) {
        opening_ = true;
        emit project_.openingProjectChanged();
    }
    return true;
}

void ProjectFileSession::cancelOpening()
{
    // A picture the opening extracted goes with its dropped result. A restore waiting for its picture load
    // belongs to an opening applied before: its project is the one shown, and it goes on.
    openTask_.cancel();
    if (!opening_) return;
    opening_ = false;
    emit project_.openingProjectChanged();
}

void ProjectFileSession::finishOpening(ProjectOpening::Outcome outcome, const QUrl& url, uint64_t beganWith,
                                       OpenedFiles files)
{
    opening_ = false;
    emit project_.openingProjectChanged();
    // Another project replaced the one the opening began on: it replaces nothing (its extracted picture
    // goes with the outcome).
    if (outcome.cancelled || beganWith != projectIdentity_) return;
    if (outcome.isPicture && files == OpenedFiles::projectsAndPictures) {
        emit project_.openedFileIsPicture(url);
        return;
    }
    if (!outcome.project) {
        emit project_.projectOpenFailed(outcome.message, outcome.details);
        return;
    }
    const StencilProjectDocument& document = outcome.project->document;
    const std::optional<double> width =
        document.motifWidthMM > 0 ? std::optional<double>(document.motifWidthMM) : std::nullopt;
    const std::optional<double> margin = document.settings ? document.settings->frameMarginMM : std::nullopt;
    applyOpened(std::move(*outcome.project), url);
    emit project_.projectOpened(width, margin);
}

void ProjectFileSession::applyOpened(ProjectOpening::PreparedProject&& project, const QUrl& url)
{
    StencilProjectViewModel::LoadRequest request = project_.applyOpenedProject(project);
    // The window shows parts of the opened project from now on. A newer opening, or a picture loaded
    // meanwhile, makes this restore stale.
    replaceProject();
    auto restore = std::make_shared<PendingRestore>();
    restore->identity = projectIdentity_;
    restore->document = std::move(project.document);
    restore->projectURL = url;
    restore->pictureURL = project.pictureURL;
    restore->contentHash = std::move(project.fileContentHash);
    restore->resolvedPath = std::move(project.resolvedPath);
    pendingRestore_ = restore;
    // The opened project is shown unchanged from now on, not as the former project's changes.
    updateDirtyNow();
    project_.startLoad(std::move(request));
    scheduleRestore(restore->identity);
}

void ProjectFileSession::noteLoadPublished()
{
    if (pendingRestore_) pendingRestore_->loadPublished = true;
}

void ProjectFileSession::noteLoadFailed()
{
    // The load of this opening ended without layers: the saved states belong to no layers shown, and
    // the opened file must not become the save target of what is shown instead.
    abandonRestore();
}

void ProjectFileSession::scheduleRestore(uint64_t identity)
{
    QTimer::singleShot(restorePollMs, &project_, [this, identity] { runRestore(identity); });
}

void ProjectFileSession::runRestore(uint64_t identity)
{
    const auto restore = pendingRestore_;
    if (!restore || restore->identity != identity) return;
    if (identity != projectIdentity_) {
        pendingRestore_.reset();
        return;
    }
    if (project_.isComputing() || !restore->loadPublished) {
        scheduleRestore(identity);
        return;
    }
    // Another picture published meanwhile: these states are not for its layers.
    if (project_.loadedImageURL() != restore->pictureURL) {
        abandonRestore();
        return;
    }
    pendingRestore_.reset();

    project_.restoreOpenedLayers(restore->document);
    if (!restore->projectURL.isEmpty()) {
        setCurrentFile(restore->projectURL, restore->contentHash, restore->resolvedPath);
    }
    markSaved(std::nullopt);
    emit project_.projectRestored();
}

// ---- Saved state and dirty check ----------------------------------------------------------------------

void ProjectFileSession::markSaved(std::optional<QUrl> url)
{
    if (url) adoptFile(*url);
    savedSignature_ = project_.projectFingerprint();
    if (project_.isDirty()) project_.setIsDirty(false);
}

void ProjectFileSession::updateDirtyNow()
{
    // An opened project waiting for its restore is as its file has it: the saved state to compare with is
    // still the project before, and the restore makes the opened one the saved state.
    if (pendingRestore_ && pendingRestore_->identity == projectIdentity_) {
        if (project_.isDirty()) project_.setIsDirty(false);
        return;
    }
    const auto fingerprint = project_.projectFingerprint();
    // A project that has no fingerprint while it has a picture cannot be written as a file that opens (a
    // limit of the reader, a value that is no number): it is not saved, whatever was saved before.
    const bool dirty = fingerprint ? !savedSignature_ || *savedSignature_ != *fingerprint
                                   : !project_.loadedImageURL().isEmpty();
    if (dirty != project_.isDirty()) project_.setIsDirty(dirty);
}

// ---- Saving -------------------------------------------------------------------------------------------

std::function<void()>& ProjectFileSession::encodedHook()
{
    static std::function<void()> hook;
    return hook;
}

std::chrono::milliseconds& ProjectFileSession::folderLockBound()
{
    static std::chrono::milliseconds bound(5000);
    return bound;
}

bool ProjectFileSession::startSave(const QUrl& target, std::optional<double> motifWidthMM,
                                   std::optional<double> frameMarginMM, bool overwriteChangedFile,
                                   std::function<void(SaveResult)> done, QString* refusal,
                                   std::optional<uint64_t> beganWith)
{
    const QString path = target.toLocalFile();
    QString refused;
    if (project_.loadedImageURL().isEmpty()) {
        refused = locf("Die Datei „%@“ konnte nicht gespeichert werden: Es ist kein Bild geladen.", {path});
    } else if (beganWith && *beganWith != projectIdentity_) {
        // The action began on a project the window no longer shows (a save panel was open meanwhile): what
        // would be written is another project under the name chosen for the first.
        refused = locf("Die Datei „%@“ wurde nicht gespeichert: Inzwischen ist ein anderes Projekt geöffnet.", {path});
    } else if (isOpeningInFlight()) {
        // The window already shows parts of the project being opened while the file is still the old one:
        // a save now would put the one into the other's file.
        refused = locf("Die Datei „%@“ wurde nicht gespeichert: Ein Projekt wird gerade geöffnet. Sichern Sie, "
                       "sobald es geöffnet ist.",
                       {path});
    } else if (saveInFlight_) {
        refused = locf("Die Datei „%@“ wurde nicht gespeichert: Das Projekt wird bereits gesichert.", {path});
    } else if (pictureLoadInFlight()) {
        refused = locf("Die Datei „%@“ wurde nicht gespeichert: Ein Bild wird gerade geladen. Sichern Sie, sobald "
                       "es geladen ist.",
                       {path});
    }
    if (!refused.isEmpty()) {
        if (refusal) *refusal = refused;
        return false;
    }

    auto job = std::make_shared<SaveJob>();
    job->target = target;
    job->projectIdentity = projectIdentity_;
    job->lockBound = folderLockBound();
    job->document = project_.projectDocument(motifWidthMM.value_or(project_.lastMotifWidthMM_),
                                             frameMarginMM ? frameMarginMM : project_.lastFrameMarginMM);
    job->fingerprintWidthMM = project_.lastMotifWidthMM_;
    job->picture = {project_.loadedImageURL(), project_.embeddedImageCache_, project_.embeddedImageCacheIsCarried};
    if (!overwriteChangedFile && stamp_ && stamp_->url == target && currentFile_ == target)
        job->expectedHash = stamp_->contentHash;
    // A link at a file this window knows is followed only to where it led then; any other target is
    // followed as the user chose it.
    job->knownFile = stamp_ && stamp_->url == target;
    if (job->knownFile) job->knownResolvedPath = stamp_->resolvedPath;
    job->done = std::move(done);
    saveInFlight_ = job;

    {
        std::lock_guard lock(savesInFlight().mutex);
        ++savesInFlight().mayStillReplace;
        job->counted = true;
    }
    QPointer<StencilProjectViewModel> guard(&project_);
    startProgramWork([job, guard]() mutable {
        // Nothing thrown on the way may end the program with the project unsaved: it fails the save.
        try {
            job->run();
        } catch (const std::bad_alloc&) {
            job->result = SaveResult();
            job->result.errorMessage = saveFailedText(job->target.toLocalFile(), loc("Der Arbeitsspeicher reicht nicht."));
        } catch (const std::exception& error) {
            job->result = SaveResult();
            job->result.errorMessage = saveFailedText(job->target.toLocalFile(), QString::fromUtf8(error.what()));
        }
        {
            std::lock_guard lock(job->mutex);
            job->workDone = true;
        }
        job->finished.notify_all();
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [job, guard] {
                    if (guard) guard->fileSession().finishSave(job);
                },
                Qt::QueuedConnection);
        }
        {
            std::lock_guard lock(savesInFlight().mutex);
            job->uncountLocked();
        }
        savesInFlight().ended.notify_all();
    });
    return true;
}

bool ProjectFileSession::waitForSave(std::chrono::milliseconds bound)
{
    const std::shared_ptr<SaveJob> job = saveInFlight_;
    if (!job) return true;
    {
        std::unique_lock lock(job->mutex);
        if (!job->finished.wait_for(lock, bound, [&] { return job->workDone; })) {
            // The caller stops waiting: its outcome must not reach it later.
            job->done = nullptr;
            return false;
        }
    }
    finishSave(job);
    return true;
}

bool ProjectFileSession::waitForSavesInFlight(std::chrono::milliseconds bound)
{
    SavesInFlight& saves = savesInFlight();
    std::unique_lock lock(saves.mutex);
    return saves.ended.wait_for(lock, bound, [&] { return saves.mayStillReplace == 0; });
}

ProjectFileSession::AbandonedSave ProjectFileSession::abandonSave()
{
    const std::shared_ptr<SaveJob> job = saveInFlight_;
    if (!job) return AbandonedSave::none;
    SavesInFlight& saves = savesInFlight();
    {
        std::lock_guard lock(saves.mutex);
        if (job->replace == SaveJob::Replace::begun) {
            qInfo("The project save in flight had begun to replace its file when it was given up: that step ends, "
                  "and the file holds the new version.");
            return AbandonedSave::completes;
        }
        job->replace = SaveJob::Replace::givenUp;
        job->uncountLocked();
    }
    saves.ended.notify_all();
    qInfo("The project save in flight is given up before it replaced its file: the file keeps its previous "
          "content.");
    return AbandonedSave::keepsPrevious;
}

void ProjectFileSession::beginSaveAction(const QUrl& file) { saveActionFile_ = file; }

void ProjectFileSession::saveActionWrites(const QUrl& file)
{
    if (saveActionFile_) saveActionFile_ = file;
}

void ProjectFileSession::endSaveAction(bool saved)
{
    saveActionFile_.reset();
    emit project_.saveActionEnded(saved);
}

void ProjectFileSession::finishSave(const std::shared_ptr<SaveJob>& job)
{
    if (job->handedOn || saveInFlight_ != job) return;
    job->handedOn = true;
    saveInFlight_.reset();
    // The end applies to the project that was saved, never to one that replaced it meanwhile: that one
    // would take the saved project's file and count as saved.
    const bool sameProject = job->projectIdentity == projectIdentity_;
    // The picture's bytes read on the way spare reading them at the next save, while it is still the
    // picture shown.
    if (sameProject && job->picture.url == project_.loadedImageURL()) {
        project_.embeddedImageCache_ = job->picture.cache;
        project_.embeddedImageCacheIsCarried = job->picture.cacheIsCarried;
    }
    const SaveResult result = job->result;
    if (result.written && sameProject) {
        // What was written is what this window knows of the file now; a later save compares against it.
        setCurrentFile(job->target, job->writtenHash, job->writtenPath);
        if (result.pictureEmbedded) {
            // The state saved is the one taken when the save began; a change published meanwhile makes
            // the project dirty again at the next dirty check.
            savedSignature_ = job->fingerprint;
            if (project_.isDirty()) project_.setIsDirty(false);
        } else if (!project_.isDirty()) {
            // Written, but a file that holds no picture opens only while the picture stays where it is:
            // the project does not count as safely saved.
            project_.setIsDirty(true);
        }
    }
    if (job->done) {
        std::function<void(SaveResult)> done = std::move(job->done);
        job->done = nullptr;
        done(result);
    }
}

ProjectFileSession::SaveResult ProjectFileSession::save(const QUrl& target, std::optional<double> motifWidthMM,
                                                        std::optional<double> frameMarginMM, bool overwriteChangedFile)
{
    SaveResult result;
    QString refusal;
    if (!startSave(target, motifWidthMM, frameMarginMM, overwriteChangedFile,
                   [&result](SaveResult outcome) { result = std::move(outcome); }, &refusal)) {
        result.errorMessage = refusal;
        return result;
    }
    waitForSave();
    return result;
}

// ---- Crash copy ---------------------------------------------------------------------------------------

QString ProjectFileSession::crashCopyPath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Created for the user alone; when that fails the write fails and is dropped.
    ProjectPictureFiles::ensurePrivateFolder(QFile::encodeName(folder).toStdString());
    // The path keeps two projects of one name apart (Poster.png in two folders); the window's token keeps
    // two windows on one picture or file apart: each has its own crash copy and removes only its own.
    const QUrl identity = currentFile_.isEmpty() ? project_.loadedImageURL() : currentFile_;
    const std::string key = PictureFileAccess::pathBytes(identity) + '\n' + windowToken_;
    return QDir(folder).filePath(
        QString::fromStdString(ProjectPictureFiles::autosaveFileName(project_.baseName().toStdString(), key)));
}

void ProjectFileSession::crashCopyFailedWith(const QString& reason, const QString& place)
{
    crashCopyError_ = reason + QStringLiteral(" (") + place + QLatin1Char(')');
    qWarning().noquote() << crashCopyError_;
    emit project_.autoSaveFailed(crashCopyError_, reason, place);
}

void ProjectFileSession::writeCrashCopy()
{
    // Without a picture there is no project to keep.
    if (project_.loadedImageURL().isEmpty()) return;
    // Mid-opening the window shows parts of two projects under the old one's name: the copy is written
    // once the opened project is whole.
    if (isOpeningInFlight()) {
        project_.autoSaveTask_.start();
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = crashCopyPath();
    std::optional<QByteArray> bytes;
    QString reason;
    try {
        // A crash copy the reader would refuse keeps nothing: the previous one stays, and the line says why.
        const std::shared_ptr<StencilProjectDocument> document =
            project_.projectDocument(project_.lastMotifWidthMM_, std::nullopt);
        if (const auto excess = document ? exceededProjectFileLimit(*document) : std::nullopt) {
            reason = ProjectFileLimitTexts::notWrittenReason(*excess);
        } else {
            bytes = project_.encodeProjectDocument(project_.lastMotifWidthMM_, std::nullopt, false, nullptr);
            if (!bytes) reason = loc("Das Projekt enthält einen ungültigen Wert.");
            else if (int64_t(bytes->size()) > ProjectFileLimits::current().fileBytes) {
                bytes.reset();
                reason = ProjectFileLimitTexts::tooLargeReason();
            }
        }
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
        // picture): the one this window wrote before is no longer the project's.
        if (!lastCrashCopy_.isEmpty() && lastCrashCopy_ != file) QFile::remove(lastCrashCopy_);
        lastCrashCopy_ = file;
        crashCopyError_.clear();
        emit project_.autoSaveWritten();
    } else {
        crashCopyFailedWith(failure, place);
    }
    updateDirtyNow();
}
