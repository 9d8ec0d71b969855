#pragma once
// A controllable delay for background work in tests: work calls `wait()` and stays on its pool thread
// until the test calls `open()`, or at most a minute, so a gate nobody opens ends the test instead of
// hanging it. Opening twice is harmless.

#include <atomic>
#include <chrono>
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
        condition_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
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
