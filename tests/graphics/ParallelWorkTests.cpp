// The worker pool: every piece runs once, nested calls finish, exceptions reach the caller.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

// Restores the thread count a test changed.
struct ThreadCountScope {
    explicit ThreadCountScope(int count) { ParallelWork::setThreadCount(count); }
    ~ThreadCountScope() { ParallelWork::setThreadCount(0); }
};

}  // namespace

TEST(ParallelWorkTest, EveryIndexRunsOnceForAnyThreadCount) {
    for (int threads : {1, 2, 7, 16}) {
        ThreadCountScope scope(threads);
        for (size_t count : {size_t(0), size_t(1), size_t(5), size_t(1000)}) {
            std::vector<std::atomic<int>> hits(count);
            ParallelWork::forEach(count, [&](size_t i) { hits[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(hits[i].load(), 1) << threads << " threads, index " << i;

            std::vector<int> covered(count, 0);
            ParallelWork::forEachRange(count, 3, [&](size_t begin, size_t end) {
                ASSERT_LE(begin, end);
                ASSERT_LE(end, count);
                for (size_t i = begin; i < end; ++i) ++covered[i];
            });
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(covered[i], 1) << threads << " threads, range item " << i;

            std::vector<std::atomic<int>> costly(count);
            ParallelWork::forEachCostliestFirst(count, [](size_t i) { return i % 7; },
                                                [&](size_t i) { costly[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(costly[i].load(), 1) << threads << " threads, costly " << i;
        }
    }
}

TEST(ParallelWorkTest, CostliestPiecesAreHandedOutFirst) {
    // On one thread the pieces run in the order they are handed out.
    ThreadCountScope scope(1);
    const std::vector<size_t> cost{3, 9, 1, 9, 0, 3};
    std::vector<size_t> order;
    ParallelWork::forEachCostliestFirst(cost.size(), [&](size_t i) { return cost[i]; },
                                        [&](size_t i) { order.push_back(i); });
    EXPECT_EQ(order, (std::vector<size_t>{1, 3, 0, 5, 2, 4}));
}

TEST(ParallelWorkTest, NestedCallsFinishAndExceptionsReachTheCaller) {
    ThreadCountScope scope(4);
    std::atomic<int> inner{0};
    ParallelWork::forEach(8, [&](size_t) { ParallelWork::forEach(8, [&](size_t) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 64);

    std::atomic<int> finished{0};
    EXPECT_THROW(ParallelWork::forEach(50,
                                       [&](size_t i) {
                                           if (i == 17) throw std::runtime_error("piece failed");
                                           finished.fetch_add(1);
                                       }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 49);  // the other pieces still ran
}

TEST(ParallelWorkTest, ThreadCountDefaultsToTheUsableCpusAndIsCapped) {
    ParallelWork::setThreadCount(0);
    EXPECT_EQ(ParallelWork::threadCount(), std::clamp(ParallelWork::usableCpuCount(), 1, 64));
    ParallelWork::setThreadCount(1000);
    EXPECT_EQ(ParallelWork::threadCount(), 64);
    ParallelWork::setThreadCount(-3);
    EXPECT_EQ(ParallelWork::threadCount(), std::clamp(ParallelWork::usableCpuCount(), 1, 64));
}

// The usable CPUs follow the affinity set (as taskset or a container's cpuset leave it), never above the
// machine's hardware threads. The set is narrowed on this thread only and restored.
TEST(ParallelWorkTest, UsableCpusFollowTheAffinitySet) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int hardware = int(std::max(std::thread::hardware_concurrency(), 1u));
    const int usable = ParallelWork::usableCpuCount();
    EXPECT_GE(usable, 1);
    EXPECT_LE(usable, std::min(CPU_COUNT(&original), hardware));

    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    struct Restore {
        cpu_set_t set;
        ~Restore() { sched_setaffinity(0, sizeof set, &set); }
    } restore{original};
    for (size_t narrowed : {size_t(1), size_t(2), size_t(3)}) {
        if (narrowed > allowed.size()) break;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < narrowed; ++i) CPU_SET(allowed[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        // A CPU quota below the set's size would count instead; none is below the whole set's count here.
        EXPECT_EQ(ParallelWork::usableCpuCount(), std::min(int(narrowed), usable)) << narrowed << " CPUs allowed";
        EXPECT_EQ(ParallelWork::threadCount(), std::min(int(narrowed), usable)) << narrowed << " CPUs allowed";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(ParallelWork::usableCpuCount(), usable);
}

TEST(ParallelWorkTest, CpuQuotaLinesGiveTheCpusTheyAllow) {
    struct Case {
        const char* line;
        int cpus;
    };
    for (const Case& c : {Case{"max 100000", 0}, Case{"max 100000\n", 0}, Case{"200000 100000", 2},
                          Case{"150000 100000\n", 2}, Case{"50000 100000", 1}, Case{"100000 100000", 1},
                          Case{"", 0}, Case{"garbage", 0}, Case{"-5 100000", 0}, Case{"100000 0", 0},
                          Case{"12x 100000", 0}, Case{"800000 100000", 8}})
        EXPECT_EQ(ParallelWork::cpusOfQuota(c.line), c.cpus) << '"' << c.line << '"';
}

TEST(ParallelWorkTest, DefaultThreadsLeaveOutTheHardwareThreadsOthersKeepBusy) {
    struct Case {
        int wanted, hardware, others, expected;
    };
    for (const Case& c : {Case{8, 8, 0, 8}, Case{8, 8, 3, 5}, Case{8, 8, 7, 1}, Case{8, 8, 30, 1}, Case{4, 8, 2, 4},
                          Case{4, 8, 6, 2}, Case{2, 2, 1, 1}, Case{1, 1, 0, 1}, Case{8, 8, -2, 8}})
        EXPECT_EQ(ParallelWork::threadsBesideLoad(c.wanted, c.hardware, c.others), c.expected)
            << c.wanted << " wanted, " << c.hardware << " hardware, " << c.others << " others";
}

namespace {

// Tasks of the whole system that are runnable now, as the pool reads them (/proc/loadavg, "running/total").
int runnableTasks() {
    std::ifstream loadavg("/proc/loadavg");
    double averages[3];
    int running = -1;
    char slash = 0;
    loadavg >> averages[0] >> averages[1] >> averages[2] >> running >> slash;
    return slash == '/' ? running : -1;
}

// Threads that are runnable all the time, so the system counts them, yet take almost no processor time:
// all on one processor, at idle priority (they run only when nothing else wants that processor).
class RunnableLoad {
public:
    explicit RunnableLoad(int threads) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) CPU_SET(0, &allowed);
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) ++cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        for (int i = 0; i < threads; ++i) {
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
            ::pthread_setaffinity_np(spinners_.back().native_handle(), sizeof one, &one);
            const sched_param idle{0};
            ::pthread_setschedparam(spinners_.back().native_handle(), SCHED_IDLE, &idle);
        }
    }
    ~RunnableLoad() {
        stop_ = true;
        for (auto& t : spinners_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// Calls forEach with pieces that sleep, so that every helper a call started gets some, and returns how many
// threads ran pieces. With `waitFor`, the pieces wait (up to ten seconds, for a busy machine) until that
// many threads have come.
size_t threadsUsed(size_t waitFor = 0) {
    std::mutex lock;
    std::set<std::thread::id> ids;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ParallelWork::forEach(64, [&](size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        {
            std::lock_guard guard(lock);
            ids.insert(std::this_thread::get_id());
        }
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard guard(lock);
                if (ids.size() >= waitFor) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    return ids.size();
}

}  // namespace

TEST(ParallelWorkTest, ABusyMachineGetsNoMoreHelpersThanItHasIdleThreads) {
    // With as many other runnable tasks as the machine has hardware threads, a default-count call works on
    // the calling thread alone. A count that was set is kept. The load is runnable threads the system counts,
    // held on one processor at idle priority, so the tests running beside this one keep the machine. The
    // system's runnable tasks are weighed against the whole machine's threads, also where this process may
    // use fewer of them (taskset), so the load is as large as the machine.
    ParallelWork::setThreadCount(0);
    const int hardware = ParallelWork::threadCount();
    if (hardware < 2) GTEST_SKIP() << "one hardware thread";
    if (runnableTasks() < 0) GTEST_SKIP() << "/proc/loadavg cannot be read";
    const int machine = std::max(int(std::thread::hardware_concurrency()), hardware);
    const RunnableLoad load(machine);
    ASSERT_TRUE([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (runnableTasks() <= machine) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }()) << "the load does not show among the runnable tasks";
    // The pool reads the load at most every 50 ms: a reading from before the load has expired after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const size_t byDefault = threadsUsed();
    size_t whenSet = 0;
    {
        ThreadCountScope scope(hardware);
        whenSet = threadsUsed(2);
    }
    EXPECT_EQ(byDefault, 1u);
    EXPECT_GT(whenSet, 1u);
}

TEST(ParallelWorkTest, ThreadsForWorkRoundToTheNearestThreadWithinTheCount) {
    ThreadCountScope scope(8);
    struct Case {
        size_t work, perThread;
        int expected;
    };
    for (const Case& c : {Case{0, 100, 1}, Case{149, 100, 1}, Case{150, 100, 2}, Case{249, 100, 2},
                          Case{1600 * 1200, 1 << 20, 2}, Case{1600 * 1200, 1 << 19, 4}, Case{800 * 600, 1 << 19, 1},
                          Case{6000 * 4000, 1 << 19, 8}, Case{5, 0, 5}})
        EXPECT_EQ(ParallelWork::threadsForWork(c.work, c.perThread), c.expected)
            << c.work << " units, " << c.perThread << " per thread";
}

TEST(ParallelWorkTest, AThreadLimitCapsTheCallsOfItsThreadWhileItLives) {
    // A set count: the pieces sleep, so it need not match the hardware.
    ThreadCountScope scope(4);
    size_t limited = 0, nested = 0, afterNested = 0;
    std::vector<std::pair<size_t, size_t>> ranges;
    {
        const ParallelWork::ThreadLimit limit(2);
        limited = threadsUsed();
        {
            const ParallelWork::ThreadLimit inner(5);  // a higher inner limit does not lift the outer one
            afterNested = threadsUsed();
            const ParallelWork::ThreadLimit one(0);
            nested = threadsUsed();
            ParallelWork::forEachRange(1000, 1, [&](size_t begin, size_t end) { ranges.emplace_back(begin, end); });
        }
    }
    const size_t unlimited = threadsUsed(3);
    EXPECT_LE(limited, 2u);
    EXPECT_LE(afterNested, 2u);
    EXPECT_EQ(nested, 1u);
    EXPECT_EQ(ranges, (std::vector<std::pair<size_t, size_t>>{{0, 1000}}));
    EXPECT_GT(unlimited, 2u);
}
