#include "viewmodel/WorkPool.h"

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

// Ended with the process's other statics, after the quit waited for it within its bound (QuitGuard).
Q_GLOBAL_STATIC(ProgramPool, programPool)

QThreadPool& programWorkPool() { return *programPool(); }
