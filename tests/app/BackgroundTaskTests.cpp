// The task slot every background computation of the view model goes through.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "QtPoolHold.h"
#include "StencilCore/graphics/ParallelWork.h"
#include "viewmodel/BackgroundTask.h"
#include "viewmodel/WorkPool.h"

namespace {

class TaskSlotTest : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(programWorkPool().waitForDone(60000)); }

    // Waits until the pool is idle and the queued publications have run.
    static void settle()
    {
        ASSERT_TRUE(programWorkPool().waitForDone(60000)) << "background work still runs";
        QCoreApplication::processEvents();
    }
};

TEST_F(TaskSlotTest, WorkRunsOffTheGuiThreadAndPublishesOnIt)
{
    QObject receiver;
    TaskSlot slot;
    QThread* workThread = nullptr;
    QThread* publishThread = nullptr;
    int published = 0;
    slot.start<int>(
        &receiver,
        [&](const stencil::CancellationToken&) {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            publishThread = QThread::currentThread();
            published = value;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return published != 0; }, 5000));
    EXPECT_EQ(published, 42);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(publishThread, QCoreApplication::instance()->thread());
}

// Qt's painting splits large drawings onto Qt's global pool; the program's work must neither wait for those
// threads nor take them. With every thread of Qt's pool held, work still runs and publishes, on a thread of
// the program's own pool, which has as many threads as the process may use CPUs.
TEST_F(TaskSlotTest, WorkRunsOnTheProgramsOwnPoolNotOnQtsPool)
{
    EXPECT_EQ(programWorkPool().maxThreadCount(), stencil::ParallelWork::usableCpuCount());
    EXPECT_NE(&programWorkPool(), QThreadPool::globalInstance());
    apptest::QtPoolHold hold;
    ASSERT_TRUE(hold.held);
    QObject receiver;
    TaskSlot slot;
    int published = 0;
    slot.start<int>(
        &receiver, [](const stencil::CancellationToken&) { return 7; }, [&](int value) { published = value; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return published == 7; }, 10000)) << "the work waited for Qt's pool";
}

// On few cores the GUI thread and Qt's painting threads must win a core from the work when they wake: the
// work runs nicer than the thread that started it, every time (a pool thread is reused).
TEST_F(TaskSlotTest, WorkRunsBelowTheGuiThreadsPriority)
{
    errno = 0;
    const int gui = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    if (gui >= 19) GTEST_SKIP() << "the test runs at the lowest priority already";
    QObject receiver;
    TaskSlot slot;
    std::vector<int> seen;
    for (int round = 0; round < 3; ++round) {
        std::optional<int> niceness;
        slot.start<int>(
            &receiver, [](const stencil::CancellationToken&) { return getpriority(PRIO_PROCESS, 0); },
            [&](int value) { niceness = value; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return niceness.has_value(); }, 10000));
        seen.push_back(*niceness);
    }
    for (int n : seen) EXPECT_GT(n, gui) << "the work ran at the GUI thread's priority";
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), gui) << "the GUI thread's own priority changed";
}

TEST_F(TaskSlotTest, ANewerStartOrACancelDropsTheOlderResult)
{
    QObject receiver;
    TaskSlot slot;
    QSemaphore started;
    QSemaphore release;
    std::vector<int> published;
    bool firstSawCancel = false;
    slot.start<int>(
        &receiver,
        [&](const stencil::CancellationToken& cancel) {
            started.release();
            release.tryAcquire(1, 60000);  // held at most a minute, never for good
            firstSawCancel = cancel.isCancelled();
            return 1;
        },
        [&](int value) { published.push_back(value); });
    ASSERT_TRUE(started.tryAcquire(1, 60000));  // the first work is running when the second one starts
    slot.start<int>(&receiver, [](const stencil::CancellationToken&) { return 2; },
                    [&](int value) { published.push_back(value); });
    release.release();
    settle();
    EXPECT_TRUE(firstSawCancel);
    EXPECT_EQ(published, std::vector<int>{2});

    slot.start<int>(&receiver, [](const stencil::CancellationToken&) { return 3; },
                    [&](int value) { published.push_back(value); });
    slot.cancel();
    settle();
    EXPECT_EQ(published, std::vector<int>{2});
    EXPECT_FALSE(slot.holdsTicket());
}

TEST_F(TaskSlotTest, AResultForAReceiverThatIsGoneIsDropped)
{
    auto receiver = std::make_unique<QObject>();
    auto slot = std::make_unique<TaskSlot>();
    QSemaphore release;
    bool published = false;
    slot->start<int>(
        receiver.get(),
        [&](const stencil::CancellationToken&) {
            release.tryAcquire(1, 60000);  // held at most a minute, never for good
            return 1;
        },
        [&](int) { published = true; });
    receiver.reset();
    release.release();
    settle();
    EXPECT_FALSE(published);
    slot.reset();
}

TEST_F(TaskSlotTest, DeferredStepsOfOneTurnCollapseIntoTheLast)
{
    QObject receiver;
    TaskSlot slot;
    std::vector<int> ran;
    slot.defer(&receiver, [&](TaskSlot::Ticket) { ran.push_back(1); });
    slot.defer(&receiver, [&](TaskSlot::Ticket) { ran.push_back(2); });
    const TaskSlot::Ticket last = slot.defer(&receiver, [&](TaskSlot::Ticket ticket) {
        ran.push_back(3);
        EXPECT_TRUE(slot.isCurrent(ticket));
    });
    EXPECT_TRUE(ran.empty());  // nothing runs before the turn ends
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<int>{3});
    EXPECT_TRUE(slot.isCurrent(last));

    int published = 0;
    slot.startWithTicket<int>(last, &receiver, [](const stencil::CancellationToken&) { return 5; },
                              [&](int value) { published = value; });
    settle();
    EXPECT_EQ(published, 5);
}

}  // namespace
