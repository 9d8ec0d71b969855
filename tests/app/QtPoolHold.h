#pragma once
// Keeps every thread of Qt's global pool busy, as Qt's painting may when it splits a large drawing onto
// it, until released (or a minute has passed, never for good). Work of the program must go on meanwhile.

#include <QSemaphore>
#include <QThreadPool>

namespace apptest {

class QtPoolHold {
public:
    QtPoolHold() : threads_(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < threads_; ++i)
            QThreadPool::globalInstance()->start([this] {
                started_.release();
                open_.tryAcquire(1, 60000);
            });
        held = started_.tryAcquire(threads_, 30000);
    }
    ~QtPoolHold()
    {
        open_.release(threads_);
        QThreadPool::globalInstance()->waitForDone(70000);
    }
    QtPoolHold(const QtPoolHold&) = delete;
    QtPoolHold& operator=(const QtPoolHold&) = delete;

    bool held = false;  // every thread of Qt's pool is taken

private:
    int threads_;
    QSemaphore started_;
    QSemaphore open_;
};

}  // namespace apptest
