#pragma once
// The open project's file state, owned here alone: the file the project is kept in, the stamp of what is
// on disk there (of the bytes this window last read or wrote), the opening in flight and the restore that
// follows its picture load, saving, and the window's crash copy. The view model holds one session; views
// and the rest of the view model ask it and call its operations, never write its state.
//
// Saving encodes and writes on a pool thread. Right before the rename, under an flock on the project file's
// folder (ProjectFileLock, taken once the new file is on disk, for the check and the replace alone), the
// file is checked against the stamp once more: two windows saving one file at the same moment cannot both
// replace it unasked. The lock is waited for a few seconds at most (folderLockBound): a folder kept locked
// longer fails the save with a reason. The windows of this process share the folder's lock; two saves of
// one file among them wait for each other within the same bound. The quit waits for a save in flight,
// within a bound (waitForSavesInFlight). A save the user ends the window or the program without is given up
// (abandonSave): until its file is being replaced it stops and leaves the file as it was; a replace already
// begun runs to its end. Either way the file holds one whole version.
//
// One file action at a time. Opening a project (with the restore after its picture load), saving (the save
// panel's answer included) and a picture that starts a new project each carry the project's identity
// (projectIdentity) from their start: a number that changes whenever the window's project is replaced. An
// action's end applies only to the project it began with. While a save runs, an opening or a picture load
// is refused; while an opening or a picture load runs, a save is refused; fileActionInFlight() says why.
// A newer opening or picture still overtakes an older one: that one is cancelled and ends on nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "viewmodel/BackgroundTask.h"

class StencilProjectViewModel;

// What an opening takes: project files only, or a picture too (loaded as the picture button loads one).
enum class OpenedFiles { projects, projectsAndPictures };

namespace ProjectOpening {
struct Outcome;
struct PreparedProject;
}  // namespace ProjectOpening

class ProjectFileSession {
public:
    struct SaveResult {
        bool written = false;          // the target now holds the project
        bool pictureEmbedded = false;  // the picture's bytes are in the file
        // Not written because the target is this project's file and it changed on disk since it was
        // opened or last saved here (another window or program wrote it): ask before overwriting.
        bool changedOnDisk = false;
        // Written, but a version changed elsewhere that the new file displaced as it went in could not be
        // put back: it was moved to this file beside it (errorMessage says what is in which file).
        QString otherVersionKeptAs;
        // Previous versions of files in the folder that interrupted saves had left at hidden names, moved
        // beside their files by this save's clean-up (errorMessage names each, whatever became of the save).
        QStringList leftoverVersionsKeptAs;
        // Not written because the save was given up before it replaced the file (abandonSave): the file
        // keeps its previous content.
        bool givenUp = false;
        // Not written: why (naming the target). Written without the picture, or with another version kept
        // beside it or beside another file: the message to show.
        QString errorMessage;
    };
    // What becomes of the save in flight when it is given up (abandonSave).
    enum class AbandonedSave {
        none,           // no save was in flight
        keepsPrevious,  // it stops before it replaces its file: the file keeps its previous content
        completes,      // it had begun to replace its file: that short step ends, and the file holds the new version
    };

    explicit ProjectFileSession(StencilProjectViewModel& project);
    ~ProjectFileSession();
    ProjectFileSession(const ProjectFileSession&) = delete;
    ProjectFileSession& operator=(const ProjectFileSession&) = delete;

    // ---- The file ----

    // The file the project is kept in; empty: none yet.
    const QUrl& currentFile() const { return currentFile_; }
    // The project is kept in `url` from now on (nothing is written); its content as it is now is what a
    // later save checks for changes made elsewhere.
    void adoptFile(const QUrl& url);
    // The project has no file any more: a later save asks where to put it.
    void forgetFile();
    // A picture the user chose starts a new project: an opening in flight (or its restore) is cancelled,
    // as the later action wins, and once `pictureURL` is shown the project has no file. An opened project
    // whose restore is cancelled so is never whole: it keeps no file either. Refused while a save runs:
    // false, nothing changed, and `refusal` says why.
    bool startProjectFromPicture(const QUrl& pictureURL, QString* refusal = nullptr);
    // Whether `target` is this project's file and its content differs from what this window last read
    // or wrote there. A file that is gone has nothing to lose and counts as unchanged.
    bool fileChangedOnDisk(const QUrl& target) const;

    // ---- File actions ----

    // The identity of the window's project: changes whenever the project is replaced (an opened project
    // is applied, a picture that starts a new project is shown), never otherwise.
    uint64_t projectIdentity() const { return projectIdentity_; }
    // The file action in flight as the line that tells the user why another must wait: a save, an opening
    // (until its restore) or a picture load that starts a new project. Empty: none.
    QString fileActionInFlight() const;

    // ---- Opening ----

    // Opens the project file at `url` in the background (see StencilProjectViewModel::openProject). A
    // picture still loading to start a new project is cancelled. Refused while a save runs: false, nothing
    // changed, and `refusal` says why. With `pictures` taken, a file that is a picture ends the opening in
    // StencilProjectViewModel::openedFileIsPicture instead of its failure.
    bool open(const QUrl& url, QString* refusal = nullptr, OpenedFiles files = OpenedFiles::projects);
    // Opens a project file's bytes on this thread (an opening in the background and a picture still loading
    // to start a new project are cancelled); nothing when it is being opened, else why not (a save in
    // flight included).
    std::optional<QString> openBytes(const QByteArray& bytes, const QUrl& url);
    // Cancels the opening whose file is still being read. An opening applied before, whose restore waits
    // for its picture load, is the project shown and goes on.
    void cancelOpening();
    // From open() until its background part ended, failed or was cancelled.
    bool isOpening() const { return opening_; }
    // From open() or openBytes() until the opened project was restored (or the opening came to nothing):
    // meanwhile the window shows parts of the new project while the file is still the old one.
    bool isOpeningInFlight() const { return opening_ || bool(pendingRestore_); }

    // ---- Saved state and dirty check ----

    // Makes the current state the saved one; a given URL becomes the project's file, with the content it
    // has now as its stamp.
    void markSaved(std::optional<QUrl> url = std::nullopt);
    // The content fingerprint at the last save or load.
    const std::optional<QByteArray>& savedSignature() const { return savedSignature_; }
    // Recomputes the view model's dirty state from the fingerprint. An opened project counts as unchanged
    // until its restore.
    void updateDirtyNow();

    // ---- Saving ----

    // Saves the project with its picture to `target` in the background and calls `done` with the outcome
    // on the GUI thread (width and margin default to the project's). False, and `done` not called, when it
    // cannot start: then `refusal` says why (no picture, another file action in flight, or the window's
    // project is no longer the one of `beganWith`, the identity taken when the action began, e.g. before a
    // save panel was shown). Its end applies to the project only if that is still the one it saved.
    bool startSave(const QUrl& target, std::optional<double> motifWidthMM, std::optional<double> frameMarginMM,
                   bool overwriteChangedFile, std::function<void(SaveResult)> done, QString* refusal = nullptr,
                   std::optional<uint64_t> beganWith = std::nullopt);
    // startSave and waiting for its end without running the event loop.
    SaveResult save(const QUrl& target, std::optional<double> motifWidthMM = std::nullopt,
                    std::optional<double> frameMarginMM = std::nullopt, bool overwriteChangedFile = false);
    bool isSaving() const { return bool(saveInFlight_); }
    // Blocks until the save in flight has written (or failed), then hands its outcome on as the event
    // loop would. For a caller whose event loop was left (the program quits) while it waited. Waits
    // `bound` at most: false when the save still runs then; its outcome is then handed to no one.
    bool waitForSave(std::chrono::milliseconds bound = saveWaitBound);
    // Blocks until every save of this process that may still replace its file has ended, `bound` at most;
    // the quit calls it before it stops waiting for other background work. A save given up before its
    // replace is not waited for: it can no longer change its file. False: a save still may.
    static bool waitForSavesInFlight(std::chrono::milliseconds bound = saveWaitBound);
    // Gives up the save in flight: the user chose to close the window or end the program without it. It is
    // decided at once, under the lock the save takes at its point of no return, right before its file is
    // replaced: before it, the save stops there (its outcome, should anyone still wait for it, is givenUp);
    // after it, the replace runs to its end. Says which; logs it.
    AbandonedSave abandonSave();
    // How long a wait for a save's end lasts at most: the folder's lock, encoding and writing a large
    // project.
    static constexpr std::chrono::milliseconds saveWaitBound{30000};
    // How long a save waits for the lock on the project file's folder, which another save of ours (in
    // another process) or any program may hold; five seconds in the program. Tests shorten it. Set it only
    // while no save runs.
    static std::chrono::milliseconds& folderLockBound();
    // Called on the saving thread once the bytes are encoded, before the writing, the lock and the check;
    // empty in the program. Tests hold a save there. Set it only while no save runs.
    static std::function<void()>& encodedHook();

    // ---- The window's save action ----

    // A save action of the window (saveProjectWithDialogs): from the start of its first write until it
    // returns, its questions and alerts included, with the file it writes. The window asked to close
    // meanwhile names that file and goes on once the action has ended. GUI thread only.
    void beginSaveAction(const QUrl& file);
    // The running save action writes `file` now (another name chosen after a question).
    void saveActionWrites(const QUrl& file);
    // The save action has ended: emits StencilProjectViewModel::saveActionEnded(saved).
    void endSaveAction(bool saved);
    // The file the running save action writes; none while none runs.
    const std::optional<QUrl>& saveActionFile() const { return saveActionFile_; }

    // ---- Crash copy ----

    // The crash copy of this window's project in the user's own application-data folder: named after the
    // base name and a short hash of the project file's path (the picture's while there is none) and of
    // this window's own token, so that two windows on one picture or file each keep their own.
    QString crashCopyPath() const;
    // Writes the crash copy now (without the picture); see StencilProjectViewModel::writeAutoSave.
    void writeCrashCopy();
    const QString& crashCopyError() const { return crashCopyError_; }

private:
    struct Stamp {
        QUrl url;
        std::optional<QByteArray> contentHash;  // none: there was no file
        std::string resolvedPath;               // where a link at the file led (the file itself if none)
    };
    struct PendingRestore;
    struct SaveJob;

    void setCurrentFile(const QUrl& url, std::optional<QByteArray> contentHash, std::string resolvedPath);
    // The window's project is replaced: every file action begun before ends on nothing.
    void replaceProject();
    // The restore of the opened project is dropped while the project is still the one shown (not replaced):
    // the project has no file then.
    void abandonRestore();
    // Cancels the load of a picture that starts a new project.
    void cancelPictureStart();
    bool pictureLoadInFlight() const;
    void finishOpening(ProjectOpening::Outcome outcome, const QUrl& url, uint64_t beganWith, OpenedFiles files);
    void applyOpened(ProjectOpening::PreparedProject&& project, const QUrl& url);
    void scheduleRestore(uint64_t identity);
    void runRestore(uint64_t identity);
    void noteLoadPublished();
    void noteLoadFailed();
    void finishSave(const std::shared_ptr<SaveJob>& job);
    void crashCopyFailedWith(const QString& reason, const QString& place);

    StencilProjectViewModel& project_;
    QUrl currentFile_;
    std::optional<Stamp> stamp_;
    std::optional<QByteArray> savedSignature_;
    // The picture whose publishing starts a new project without a file (startProjectFromPicture).
    QUrl pictureStartingProject_;

    uint64_t projectIdentity_ = 0;
    // The identity the picture in pictureStartingProject_ was chosen on.
    uint64_t pictureChosenOn_ = 0;

    TaskSlot openTask_;
    bool opening_ = false;
    std::shared_ptr<PendingRestore> pendingRestore_;

    std::shared_ptr<SaveJob> saveInFlight_;
    std::optional<QUrl> saveActionFile_;

    const std::string windowToken_;
    QString crashCopyError_;
    // The crash copy last written by this window: removed when the project's copy gets a new name.
    QString lastCrashCopy_;
};
