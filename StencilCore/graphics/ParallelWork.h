#pragma once
// A small process-wide pool of worker threads for engine work that splits into independent pieces (the
// layers of a separation, the colour masks of a clean-up). Results never depend on the thread count: each
// piece writes only its own output slot, so one thread and many give the same bytes.

#include <cstddef>
#include <functional>
#include <string_view>

namespace stencil::ParallelWork {

// Threads that parallel work may use, the calling thread included: the last value set, or the number of
// usable CPUs (usableCpuCount) when none was set.
int threadCount();

// CPUs this process may run on: those of the calling thread's affinity set (taskset, a container's
// cpuset), fewer where a cgroup v2 CPU quota (cpu.max of the process's cgroup or one above it) allows
// less time, never more than the machine's hardware threads, at least 1. Sizing threads by the machine's
// cores instead oversubscribes a process held to a few of them.
int usableCpuCount();

// The CPUs a cgroup v2 `cpu.max` line ("QUOTA PERIOD" or "max PERIOD") allows, rounded up; 0 when it sets
// no limit or cannot be read.
int cpusOfQuota(std::string_view cpuMax);

// Threads a parallel call starts with when no count was set: `wanted`, less the hardware threads that
// `otherRunnable` tasks of the machine occupy, at least 1. A helper that has to wait for a core holds up
// the whole call, so on a busy machine fewer threads finish sooner.
int threadsBesideLoad(int wanted, int hardware, int otherRunnable);

// Sets the thread count for later calls; 0 or less restores the usable-CPU default; values are capped at
// 64. Safe to call from any thread; work already running keeps the count it started with.
void setThreadCount(int count);

// Caps the threads of the parallel calls the constructing thread makes while the object lives (nested
// limits: the lowest counts; values below 1 count as 1). For jobs too small to pay for waking every
// hardware thread: on a virtual machine a helper's wake-up, its first use of memory and the page-table
// flushes every extra thread brings cost about a millisecond, more than a few milliseconds of work gain.
class ThreadLimit {
public:
    explicit ThreadLimit(int threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    int previous_;
};

// Threads worth waking for `work` units when each thread should get about `workPerThread` of them:
// work ÷ workPerThread rounded to the nearest whole number, at least 1 and at most threadCount().
int threadsForWork(size_t work, size_t workPerThread);

// Calls `body(i)` once for every i in 0 ..< count, on up to threadCount() threads and never more than a
// ThreadLimit of the calling thread allows (the caller works too; without a set count, fewer while other
// tasks keep the hardware threads busy: threadsBesideLoad with the runnable tasks the system counts now),
// and returns when every call has returned. Runs serially for one thread, a single piece, or when called
// from inside parallel work (nested calls never wait for busy workers). The first exception a call throws
// is rethrown here after all calls have finished. `body` must be safe to run concurrently for distinct i.
void forEach(size_t count, const std::function<void(size_t)>& body);

// forEach with the pieces handed out in order of falling `cost(i)` (equal costs in index order), so
// that a long piece is not started last and left to run alone. `cost` is called once per piece, here.
void forEachCostliestFirst(size_t count, const std::function<size_t(size_t)>& cost,
                           const std::function<void(size_t)>& body);

// Splits 0 ..< count into consecutive ranges of at least `grain` items (about four per thread) and calls
// `body(begin, end)` for each through forEach. For loops whose items are independent of each other.
void forEachRange(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body);

}  // namespace stencil::ParallelWork
