#include "window/RunningSaveQuestion.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/QuitGuard.h"

RunningSaveQuestion::RunningSaveQuestion(QWidget* window, StencilProjectViewModel& projectVM)
    : QObject(window), window_(window), projectVM_(projectVM)
{
    connect(&projectVM_, &StencilProjectViewModel::saveActionEnded, this, &RunningSaveQuestion::saveActionEnded);
}

bool RunningSaveQuestion::mayClose()
{
    if (closingWithoutSave_) return true;
    const std::optional<QUrl>& writing = projectVM_.fileSession().saveActionFile();
    if (!writing) return true;
    const QString file = writing->toLocalFile();
    const Request request = isAskingToQuit() ? Request::quitProgram : Request::closeWindow;
    if (question_) {
        // Asked again while it is open: a quit outweighs closing the window.
        if (request == Request::quitProgram) asked_ = request;
        question_->raise();
        question_->activateWindow();
        return false;
    }
    asked_ = request;

    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("runningSaveQuestion"));
    dressProgramAlert(*box, QMessageBox::Warning, loc("Das Projekt wird noch gesichert."),
                      locf("Die Datei „%@“ wird gerade geschrieben. Mit „Warten“ wird beendet, sobald sie gesichert "
                           "ist. Mit „Jetzt beenden“ wird dieses Sichern abgebrochen: Die Datei behält ihren "
                           "bisherigen Inhalt, die Änderungen seitdem sind nicht gesichert. Nur wenn das Sichern die "
                           "Datei in diesem Moment schon ersetzt, wird es noch abgeschlossen; dann enthält sie den "
                           "neuen Stand.",
                           {QFileInfo(file).fileName()}));
    QPushButton* waitButton = box->addButton(loc("Warten"), QMessageBox::AcceptRole);
    waitButton->setObjectName(QStringLiteral("wait"));
    QPushButton* quitNow = box->addButton(loc("Jetzt beenden"), QMessageBox::DestructiveRole);
    quitNow->setObjectName(QStringLiteral("quitNow"));
    QPushButton* keepWorking = box->addButton(loc("Weiterarbeiten"), QMessageBox::RejectRole);
    keepWorking->setObjectName(QStringLiteral("keepWorking"));
    // Nothing is lost by the default or by Escape.
    box->setDefaultButton(waitButton);
    box->setEscapeButton(keepWorking);
    connect(box, &QDialog::finished, this, [this, box] { answer(box); });
    question_ = box;
    // Answered later: the close event returns now, and the event loop, the saving panel and the save go on.
    box->open();
    return false;
}

void RunningSaveQuestion::answer(QMessageBox* box)
{
    const QString answered = box->clickedButton() ? box->clickedButton()->objectName() : QString();
    const Request request = asked_;
    asked_ = Request::none;
    if (answered == QLatin1String("wait")) {
        afterSave_ = request;
        return;
    }
    afterSave_ = Request::none;
    if (answered != QLatin1String("quitNow")) return;
    closingWithoutSave_ = true;
    // Decided now, before anything ends: the file keeps its previous content, or the replace already begun
    // completes; the question said both.
    projectVM_.fileSession().abandonSave();
    carryOut(request);
}

void RunningSaveQuestion::saveActionEnded(bool saved)
{
    // The question's wait has nothing left to wait for: it goes, and its request is the one to carry out.
    if (question_) {
        disconnect(question_, nullptr, this, nullptr);
        question_->done(QDialog::Accepted);
        afterSave_ = asked_;
        asked_ = Request::none;
    }
    const Request request = afterSave_;
    afterSave_ = Request::none;
    // A save that failed has shown why; the project is not saved, so nothing ends.
    if (!saved || request == Request::none) return;
    // Once the save action's own call has returned.
    QTimer::singleShot(0, this, [this, request] { carryOut(request); });
}

void RunningSaveQuestion::carryOut(Request request)
{
    const bool goes = request == Request::quitProgram ? requestApplicationQuit() : window_->close();
    if (goes || !closingWithoutSave_) return;
    // Refused after all (the running-export question): the window stays. A save given up before its replace
    // ends unwritten and says so; a later close asks again.
    closingWithoutSave_ = false;
}
