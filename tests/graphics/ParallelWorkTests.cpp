// The worker pool: every piece runs once, nested calls finish, exceptions reach the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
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

TEST(ParallelWorkTest, ThreadCountDefaultsToTheHardwareAndIsCapped) {
    ParallelWork::setThreadCount(0);
    EXPECT_EQ(ParallelWork::threadCount(), int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u)));
    ParallelWork::setThreadCount(1000);
    EXPECT_EQ(ParallelWork::threadCount(), 64);
    ParallelWork::setThreadCount(-3);
    EXPECT_EQ(ParallelWork::threadCount(), int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u)));
}
