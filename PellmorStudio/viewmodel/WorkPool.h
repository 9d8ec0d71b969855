#pragma once
// The thread pool every background job of the program runs on (the task helper's work, project saves and
// openings, exports). Not Qt's global pool: Qt's painting splits large drawings (tiled pixmaps, big
// transforms) onto that one, and a GUI thread waiting for painting behind our jobs freezes the window.
// Its threads are the CPUs the process may use (ParallelWork::usableCpuCount), not the machine's.

#include <functional>

class QThreadPool;

// The program's pool; made on first use, on any thread.
QThreadPool& programWorkPool();

// Runs `work` on the program's pool. Its threads run a little below the GUI thread and the threads Qt
// paints with (a niceness of 5 above the process's), so that on few cores the window is painted and
// answers while the work goes on, and the work still gets most of the time the window leaves. The engine's
// helper threads started from there inherit the same priority.
void startProgramWork(std::function<void()> work);
