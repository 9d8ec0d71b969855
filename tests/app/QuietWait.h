#pragma once
// For tests that prove something does NOT happen (no second alert, no second restore): instead of a fixed
// wait, wait until nothing already started can still cause it. The background pool is idle, the events
// posted so far and those their handling posts have run (a queued marker, handled twice over), and
// `alsoDone` holds (for example: no alert is open).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <functional>

#include "viewmodel/WorkPool.h"

namespace apptest {

inline int left(const QDeadlineTimer& deadline) { return int(std::max<qint64>(deadline.remainingTime(), 0)); }

inline bool waitUntilQuiet(int timeoutMs = 30000, const std::function<bool()>& alsoDone = {})
{
    QDeadlineTimer deadline(timeoutMs);
    const auto poolIdle = [] { return programWorkPool().activeThreadCount() == 0; };
    // Until the pool stays idle across the markers: handling a result may start further background work.
    do {
        if (!QTest::qWaitFor(poolIdle, left(deadline))) return false;
        QObject marker;  // a queued call to it is dropped should the wait end first
        int markersRun = 0;
        std::function<void()> post;
        post = [&] {
            QMetaObject::invokeMethod(
                &marker,
                [&] {
                    if (++markersRun < 2) post();
                },
                Qt::QueuedConnection);
        };
        post();
        if (!QTest::qWaitFor([&] { return markersRun >= 2 && (!alsoDone || alsoDone()); }, left(deadline))) return false;
    } while (!poolIdle());
    return true;
}

}  // namespace apptest
