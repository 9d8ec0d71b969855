// The program as the quit tests run it, in a process of its own: the real main window with one slow
// background job of its view model running, the window closed once a pool thread has taken the job, and
// then the program's own way out (runProgramWindow, as main() takes it). The argument names the job:
//   uncancellableReplay  an area-edit replay that never looks at its cancellation token (ten minutes);
//   hugeBrushStroke      the engine's replay of one brush stroke of a million points over a large picture,
//                        which would take hours.
// Prints "closing with the job running" when it closes the window; exits 2 for an unknown argument.
//   quitNowDuringSave    a separated picture saved with Ctrl+S to "projekt.pellmor" in $HOME, its writing held
//                        for ten minutes; Ctrl+Q on the saving panel, and "Jetzt beenden" clicked in the
//                        question that follows. Prints "question: " and the question's texts when it clicks;
//                        exits 3 when the question does not come within a minute.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/EditRecords.h"
#include "kit/Preferences.h"
#include "kit/ProgramNames.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/ProjectFileSession.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"
#include "viewmodel/WorkPool.h"

using namespace stencil;

namespace {

constexpr int kSide = 2000;

AreaEdit hugeBrushStroke()
{
    // Back and forth across the picture: every segment stamps wide discs all along its length.
    std::vector<double> points;
    constexpr size_t kPoints = 1'000'000;
    points.reserve(2 * kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        points.push_back(i % 2 == 0 ? 0.0 : 1.0);
        points.push_back(0.5);
    }
    return AreaEdit(0.5, 0.5, 0, 0, std::vector<int64_t>{255, 0, 0}, std::string("brush"), std::move(points), 0.2);
}

// Ctrl+S, then Ctrl+Q while the save is held, then "Jetzt beenden"; the program's own way out does the rest.
void quitNowDuringSave(MainWindow& window)
{
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QPainter painter(&picture);
    painter.fillRect(0, 40, 120, 40, QColor(30, 60, 200));
    painter.end();
    const QString picturePath = QDir::home().filePath(QStringLiteral("poster.png"));
    picture.save(picturePath);
    SidebarHooks& hooks = window.sidebar()->hooks();
    hooks.chooseSaveLocation = [](const QString&, const QString&) {
        return QDir::home().filePath(QStringLiteral("projekt.pellmor"));
    };
    hooks.showError = [](const QString& message, const QString& details) {
        std::printf("error: %s|%s\n", qPrintable(message), qPrintable(details));
        std::fflush(stdout);
    };
    // A disk far too slow for the project: the writing does not start for ten minutes.
    ProjectFileSession::encodedHook() = [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    window.openPicture(picturePath);

    auto* clock = new QElapsedTimer;
    clock->start();
    auto* step = new int(0);
    auto* drive = new QTimer(&window);
    QObject::connect(drive, &QTimer::timeout, &window, [&window, clock, step, drive] {
        if (clock->elapsed() > 240000) {
            std::printf("no question about the running save (step %d)\n", *step);
            std::fflush(stdout);
            std::_Exit(3);
        }
        StencilProjectViewModel& vm = window.projectVM();
        if (*step == 0) {
            if (vm.isComputing() || vm.layers().empty()) return;
            *step = 1;
            // The save runs within this key's handling; the steps below go on in its wait, from this timer,
            // which fires again only once its own call has returned.
            QTimer::singleShot(0, &window, [&window] {
                window.activateWindow();
                QTest::keyClick(QApplication::activeWindow(), Qt::Key_S, Qt::ControlModifier);
            });
            return;
        }
        if (*step == 1) {
            auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("projectSaveProgress"));
            if (!progress || !progress->isVisible()) return;
            // The saving panel in front has the keys.
            progress->activateWindow();
            if (QApplication::activeWindow() != progress) return;
            *step = 2;
            QTest::keyClick(progress, Qt::Key_Q, Qt::ControlModifier);
            return;
        }
        if (*step == 2) {
            auto* question = window.findChild<QMessageBox*>(QStringLiteral("runningSaveQuestion"));
            if (!question || !question->isVisible()) return;
            auto* quitNow = question->findChild<QPushButton*>(QStringLiteral("quitNow"));
            if (!quitNow) return;
            *step = 3;
            drive->stop();
            std::printf("question: %s|%s\n", qPrintable(question->text()), qPrintable(question->informativeText()));
            std::fflush(stdout);
            QTest::mouseClick(quitNow, Qt::LeftButton);
        }
    });
    drive->start(20);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    nameProgram();
    const QString job = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (job != QLatin1String("uncancellableReplay") && job != QLatin1String("hugeBrushStroke") &&
        job != QLatin1String("quitNowDuringSave"))
        return 2;

    // The program's own run and way out, with the job started once its window shows.
    ProgramWindowRun run;
    run.whenShown = [job](MainWindow& window) {
        if (job == QLatin1String("quitNowDuringSave")) {
            quitNowDuringSave(window);
            return 0;
        }
        StencilProjectViewModel& vm = window.projectVM();
        vm.setCurrentWorkCGImage(Image::make(kSide, kSide, PixelLayout::RGBAPremultipliedLast,
                                            std::vector<uint8_t>(size_t(kSide) * kSide * 4, 255)));
        if (job == QLatin1String("uncancellableReplay")) {
            vm.setAreaEditReplayer([](const std::vector<AreaEdit>&, const ImageRef& base) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
                while (std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return base;
            });
            vm.setAreaEdits({AreaEdit(0.5, 0.5, 10, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt)});
        } else {
            vm.setAreaEdits({hugeBrushStroke()});
        }
        vm.reapplyAreaEdits();

        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
            if (programWorkPool().activeThreadCount() == 0) return;
            poll->stop();
            // Nothing to ask about: the edits stand for a job, not for work of the user's.
            window.projectVM().markSaved();
            std::fputs("closing with the job running\n", stdout);
            std::fflush(stdout);
            window.close();
        });
        poll->start(5);
        return 0;
    };
    return runProgramWindow(app, run);
}
