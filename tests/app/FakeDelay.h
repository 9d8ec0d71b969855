#pragma once
// A controllable delay for background work in tests: work calls `wait()` and stays on its pool thread
// until the test calls `open()`. Opening twice is harmless.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace viewmodeltest {

class Gate {
public:
    void wait()
    {
        ++waiting_;
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        condition_.notify_all();
    }
    // How many callers have reached `wait()` so far.
    int waiting() const { return waiting_; }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
    std::atomic<int> waiting_{0};
};

}  // namespace viewmodeltest
