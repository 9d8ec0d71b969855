#include "viewmodel/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include "StencilCore/graphics/ParallelWork.h"

namespace {

struct ProgramPool : QThreadPool {
    ProgramPool()
    {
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
