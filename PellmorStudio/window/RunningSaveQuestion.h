#pragma once
// The question that guards closing the window and quitting while a save the user started writes (the
// sidebar's button, the File menu's "Sichern", the unsaved-changes question's "Speichern"): the program that
// ended then dropped the save the user asked for. "Das Projekt wird noch gesichert." names the file and
// offers Warten, Jetzt beenden and Weiterarbeiten, in the style of the running-export question. It is asked
// without a wait of its own: opened window-modal and answered later, while the event loop runs, the saving
// panel keeps showing and the save keeps writing. Which save action runs, and its end, it learns from the
// window's view model.

#include <QObject>
#include <QPointer>

class QMessageBox;
class QWidget;
class StencilProjectViewModel;

class RunningSaveQuestion : public QObject {
    Q_OBJECT
public:
    // `window` is the one the save actions run for, the question's parent, and `projectVM` its view model;
    // both outlive this object.
    RunningSaveQuestion(QWidget* window, StencilProjectViewModel& projectVM);

    // Asked by the window's close event before anything else. True: the close may go on (no save action
    // runs, or the user chose to end without it). False: a save writes; the question is shown (or raised
    // when it is open) and the close is refused for now. What the user asked for, closing the window or
    // ending the program (isAskingToQuit), is carried out later:
    //   "Warten": once the save action has ended and the project counts as saved; a save that failed has
    //             shown its failure, and the window stays;
    //   "Jetzt beenden": at once, the save given up (ProjectFileSession::abandonSave): it stops before it
    //             replaces the file, which keeps its previous content, unless it had begun replacing it, when
    //             that step ends and the file holds the new version; the text says both;
    //   "Weiterarbeiten" (Escape): never; the save goes on.
    // A save that ends while the question is open answers it as "Warten" would.
    bool mayClose();
    // The user chose to end without the save that writes: the unsaved-changes question would only offer a
    // save that cannot start while this one runs, so it is not asked.
    bool closingWithoutSave() const { return closingWithoutSave_; }

private:
    enum class Request { none, closeWindow, quitProgram };

    void answer(QMessageBox* box);
    void saveActionEnded(bool saved);
    void carryOut(Request request);

    QWidget* window_;
    StencilProjectViewModel& projectVM_;
    QPointer<QMessageBox> question_;
    // What the question was asked for, and what is carried out once the save has ended.
    Request asked_ = Request::none;
    Request afterSave_ = Request::none;
    bool closingWithoutSave_ = false;
};
