#include "viewmodel/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "StencilCore/graphics/ParallelWork.h"

namespace {

// How much nicer than the process the pool's threads run: enough for the GUI thread and Qt's painting
// threads to win a core promptly when they wake, little enough to leave the work most of the time.
constexpr int backgroundNiceness = 5;

// The niceness of the thread that first used the pool (the GUI thread in the program).
int processNiceness()
{
    static const int niceness = [] {
        errno = 0;
        const int n = getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? n : 0;
    }();
    return niceness;
}

// On Linux a niceness belongs to a thread (PRIO_PROCESS with 0 is the calling thread). Set once per pool
// thread; a failure leaves the thread as it is.
void runBelowTheWindow()
{
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    const int target = std::min(processNiceness() + backgroundNiceness, 19);
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && now < target) setpriority(PRIO_PROCESS, 0, target);
}

struct ProgramPool : QThreadPool {
    ProgramPool()
    {
        processNiceness();
        setObjectName(QStringLiteral("ProgramWorkPool"));
        setMaxThreadCount(stencil::ParallelWork::usableCpuCount());
    }
};

}  // namespace

Q_GLOBAL_STATIC(ProgramPool, programPool)

namespace {

// As the application object does with Qt's pool: work still running when it goes away finishes first, while
// the services it uses still exist. In the program the quit has waited within its bound before and ended
// the process when work went on (QuitGuard), so this finds the pool idle there.
void finishWorkWithTheApplication()
{
    if (programPool.exists()) programPool()->waitForDone();
}

}  // namespace

QThreadPool& programWorkPool()
{
    static const bool tiedToTheApplication = [] {
        qAddPostRoutine(finishWorkWithTheApplication);
        return true;
    }();
    (void)tiedToTheApplication;
    return *programPool();
}

void startProgramWork(std::function<void()> work)
{
    programWorkPool().start([work = std::move(work)] {
        runBelowTheWindow();
        work();
    });
}
