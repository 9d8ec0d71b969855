// The program as the quit tests run it, in a process of its own: the real main window with one slow
// background job of its view model running, the window closed once a pool thread has taken the job, and
// then the program's own way out (runProgramWindow, as main() takes it). The argument names the job:
//   uncancellableReplay  an area-edit replay that never looks at its cancellation token (ten minutes);
//   hugeBrushStroke      the engine's replay of one brush stroke of a million points over a large picture,
//                        which would take hours.
// Prints "closing with the job running" when it closes the window; exits 2 for an unknown argument.
// Or a separated picture is saved with Ctrl+S to "projekt.pellmor" in $HOME, its save held at one point;
// Ctrl+Q on the saving panel, and "Jetzt beenden" clicked in the question that follows, after which the
// hold ends (or after a minute at most, should the click never come):
//   quitNowDuringSave      the first save, held once its bytes are encoded;
//   quitNowBeforeReplace   a second save (the first one wrote the layer name "Erste Fassung", the second
//                          writes "Zweite Fassung"), held right before its new file replaces the first;
//   quitNowWhileReplacing  as that, held right after its new file was swapped in, before the check of the
//                          one it displaced, and then for 2.5 s more.
// Prints "question: " and the question's texts when it clicks; exits 3 when the question does not come
// within four minutes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "StencilCore/graphics/AtomicFileWriter.h"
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

// Where the quit tests hold the save that "Jetzt beenden" ends the program without.
enum class SaveHold { afterEncoding, beforeReplace, whileReplacing };

// A hold on the saving thread: reached once, it lasts until released, a minute at most, and then for
// `afterRelease` more.
struct SaveHoldPoint {
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    std::chrono::milliseconds afterRelease{0};

    void hold()
    {
        if (reached.exchange(true)) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!released && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(afterRelease);
    }
    // Armed on the GUI thread while no save runs.
    void arm(SaveHold where)
    {
        switch (where) {
        case SaveHold::afterEncoding: ProjectFileSession::encodedHook() = [this] { hold(); }; break;
        case SaveHold::beforeReplace: AtomicFileWriter::testHooks().beforeReplace = [this] { hold(); }; break;
        case SaveHold::whileReplacing:
            // The rest of the replace takes longer than the end of the program waits for other background
            // work: cut short there, it would leave the displaced version beside the file.
            afterRelease = std::chrono::milliseconds(2500);
            AtomicFileWriter::testHooks().afterExchange = [this] { hold(); };
            break;
        }
    }
};

void nameFirstLayer(StencilProjectViewModel& vm, const QString& name)
{
    vm.setLayerNames({{QString::fromStdString(vm.layers().front().color.hex()), name}});
}

// Ctrl+S in the window, from a timer of its own: the save runs within the key's handling, and the driver
// goes on in its wait. The key goes once the window is the active one (on a busy machine the panel of the
// save before may still be in front); the driver's own limit ends a wait for that which never ends.
void pressCtrlS(MainWindow& window)
{
    auto* press = new QTimer(&window);
    press->setInterval(10);
    QObject::connect(press, &QTimer::timeout, &window, [&window, press] {
        window.activateWindow();
        if (QApplication::activeWindow() != &window) return;
        press->stop();
        press->deleteLater();
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    });
    press->start();
}

// Ctrl+S (after a first save that is not held, unless the save is held after its encoding), then Ctrl+Q
// while the save is held, then "Jetzt beenden", then the hold ends; the program's own way out does the rest.
void quitNowDuringSave(MainWindow& window, SaveHold where)
{
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QPainter painter(&picture);
    painter.fillRect(0, 40, 120, 40, QColor(30, 60, 200));
    painter.end();
    const QString picturePath = QDir::home().filePath(QStringLiteral("poster.png"));
    picture.save(picturePath);
    const QString projectPath = QDir::home().filePath(QStringLiteral("projekt.pellmor"));
    SidebarHooks& hooks = window.sidebar()->hooks();
    hooks.chooseSaveLocation = [projectPath](const QString&, const QString&) { return projectPath; };
    hooks.showError = [](const QString& message, const QString& details) {
        std::printf("error: %s|%s\n", qPrintable(message), qPrintable(details));
        std::fflush(stdout);
    };
    window.openPicture(picturePath);

    // Lives until the process ends: the saving thread may still be in the hold when the window goes.
    static SaveHoldPoint holdPoint;
    SaveHoldPoint* point = &holdPoint;
    struct Drive {
        QElapsedTimer clock;
        int step = 0;
    };
    auto state = std::make_shared<Drive>();
    state->clock.start();
    int* step = &state->step;
    auto* drive = new QTimer(&window);
    QObject::connect(drive, &QTimer::timeout, &window, [&window, where, projectPath, point, state, step, drive] {
        if (state->clock.elapsed() > 240000) {
            std::printf("no question about the running save (step %d)\n", *step);
            std::fflush(stdout);
            std::_Exit(3);
        }
        StencilProjectViewModel& vm = window.projectVM();
        if (*step == 0) {
            if (vm.isComputing() || vm.layers().empty()) return;
            if (where == SaveHold::afterEncoding) {
                nameFirstLayer(vm, QStringLiteral("Zweite Fassung"));
                point->arm(where);
                *step = 2;
            } else {
                nameFirstLayer(vm, QStringLiteral("Erste Fassung"));
                *step = 1;
            }
            pressCtrlS(window);
            return;
        }
        if (*step == 1) {
            // The first version is written whole; the second save is held.
            if (!vm.fileSession().fileActionInFlight().isEmpty() || vm.fileSession().saveActionFile() ||
                vm.isDirty() || !QFile::exists(projectPath))
                return;
            nameFirstLayer(vm, QStringLiteral("Zweite Fassung"));
            point->arm(where);
            *step = 2;
            pressCtrlS(window);
            return;
        }
        if (*step == 2) {
            auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("projectSaveProgress"));
            if (!point->reached || !progress || !progress->isVisible()) return;
            // The saving panel in front has the keys.
            progress->activateWindow();
            if (QApplication::activeWindow() != progress) return;
            *step = 3;
            QTest::keyClick(progress, Qt::Key_Q, Qt::ControlModifier);
            return;
        }
        if (*step == 3) {
            auto* question = window.findChild<QMessageBox*>(QStringLiteral("runningSaveQuestion"));
            if (!question || !question->isVisible()) return;
            auto* quitNow = question->findChild<QPushButton*>(QStringLiteral("quitNow"));
            if (!quitNow) return;
            *step = 4;
            drive->stop();
            std::printf("question: %s|%s\n", qPrintable(question->text()), qPrintable(question->informativeText()));
            std::fflush(stdout);
            QTest::mouseClick(quitNow, Qt::LeftButton);
            // The answer is taken; the save goes on from where it was held.
            point->released = true;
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
    const std::map<QString, SaveHold> saveHolds = {
        {QStringLiteral("quitNowDuringSave"), SaveHold::afterEncoding},
        {QStringLiteral("quitNowBeforeReplace"), SaveHold::beforeReplace},
        {QStringLiteral("quitNowWhileReplacing"), SaveHold::whileReplacing},
    };
    const auto saveHold = saveHolds.find(job);
    if (job != QLatin1String("uncancellableReplay") && job != QLatin1String("hugeBrushStroke") &&
        saveHold == saveHolds.end())
        return 2;

    // The program's own run and way out, with the job started once its window shows.
    ProgramWindowRun run;
    run.whenShown = [job, saveHold, &saveHolds](MainWindow& window) {
        if (saveHold != saveHolds.end()) {
            quitNowDuringSave(window, saveHold->second);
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
