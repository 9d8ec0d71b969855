#pragma once
// The thread pool every background job of the program runs on (the task helper's work, project saves and
// openings, exports). Not Qt's global pool: Qt's painting splits large drawings (tiled pixmaps, big
// transforms) onto that one, and a GUI thread waiting for painting behind our jobs freezes the window.
// Its threads are the CPUs the process may use (ParallelWork::usableCpuCount), not the machine's.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

// The program's pool; made on first use, on any thread.
QThreadPool& programWorkPool();

// Runs `work` on the program's pool. Its threads run a little below the GUI thread and the threads Qt
// paints with (a niceness of 5 above the process's), so that on few cores the window is painted and
// answers while the work goes on, and the work still gets most of the time the window leaves. The engine's
// helper threads started from there inherit the same priority.
void startProgramWork(std::function<void()> work);

// Hands `value` to the program's pool to be destroyed there. For large buffers (a carried picture of
// hundreds of megabytes) whose release alone, giving the pages back to the system, would hold the GUI
// thread for tens of milliseconds.
template <class T>
void releaseInTheBackground(T&& value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    startProgramWork([held = std::move(held)]() mutable { held.reset(); });
}
