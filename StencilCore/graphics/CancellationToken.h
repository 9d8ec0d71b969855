#pragma once
// Cooperative cancellation for background work: the owner keeps a `CancellationSource`, the work gets a
// copy of its token and checks `isCancelled()` between stages.

#include <atomic>
#include <memory>

namespace stencil {

class CancellationToken {
public:
    CancellationToken() = default;  // never cancelled
    bool isCancelled() const { return flag_ && flag_->load(std::memory_order_relaxed); }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const std::atomic<bool>> flag_;
};

class CancellationSource {
public:
    CancellationSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() { flag_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }
    CancellationToken token() const { return CancellationToken(flag_); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace stencil
