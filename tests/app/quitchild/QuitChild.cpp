// The program as the quit tests run it, in a process of its own: the real main window with one slow
// background job of its view model running, the window closed once a pool thread has taken the job, and
// then the program's own way out (runProgramWindow, as main() takes it). The argument names the job:
//   uncancellableReplay  an area-edit replay that never looks at its cancellation token (ten minutes);
//   hugeBrushStroke      the engine's replay of one brush stroke of a million points over a large picture,
//                        which would take hours.
// Prints "closing with the job running" when it closes the window; exits 2 for an unknown argument.
#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/EditRecords.h"
#include "kit/ProgramNames.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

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

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    nameProgram();
    const QString job = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (job != QLatin1String("uncancellableReplay") && job != QLatin1String("hugeBrushStroke")) return 2;

    // The program's own run and way out, with the job started once its window shows.
    ProgramWindowRun run;
    run.whenShown = [job](MainWindow& window) {
        StencilProjectViewModel& vm = window.projectVM();
        vm.currentWorkCGImage = Image::make(kSide, kSide, PixelLayout::RGBAPremultipliedLast,
                                            std::vector<uint8_t>(size_t(kSide) * kSide * 4, 255));
        if (job == QLatin1String("uncancellableReplay")) {
            vm.areaEditReplayer = [](const std::vector<AreaEdit>&, const ImageRef& base) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
                while (std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return base;
            };
            vm.setAreaEdits({AreaEdit(0.5, 0.5, 10, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt)});
        } else {
            vm.setAreaEdits({hugeBrushStroke()});
        }
        vm.reapplyAreaEdits();

        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
            if (QThreadPool::globalInstance()->activeThreadCount() == 0) return;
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
