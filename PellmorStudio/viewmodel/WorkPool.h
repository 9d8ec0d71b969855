#pragma once
// The thread pool every background job of the program runs on (the task helper's work, project saves and
// openings, exports). Not Qt's global pool: Qt's painting splits large drawings (tiled pixmaps, big
// transforms) onto that one, and a GUI thread waiting for painting behind our jobs freezes the window.
// Its threads are the CPUs the process may use (ParallelWork::usableCpuCount), not the machine's.

class QThreadPool;

// The program's pool; made on first use, on any thread.
QThreadPool& programWorkPool();
