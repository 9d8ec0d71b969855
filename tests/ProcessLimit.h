#pragma once
// Narrows a resource limit of this process (its soft limit) while it lives, as a full disk or exhausted
// memory would, and lifts it again afterwards so the test can check the result. Meant for a test's child
// process (ChildTestRun.h): the limit holds for every thread of the process.

#include <signal.h>
#include <sys/resource.h>

namespace testsupport {

class ProcessLimit {
public:
    ProcessLimit(int resource, rlim_t value) : resource_(resource)
    {
        ok_ = ::getrlimit(resource_, &before_) == 0;
        // With RLIMIT_FSIZE a longer write fails with EFBIG instead of ending the process.
        if (resource_ == RLIMIT_FSIZE) previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit narrowed{value, before_.rlim_max};
        ok_ = ok_ && value <= before_.rlim_max && ::setrlimit(resource_, &narrowed) == 0;
    }
    ~ProcessLimit()
    {
        ::setrlimit(resource_, &before_);
        if (resource_ == RLIMIT_FSIZE) ::signal(SIGXFSZ, previousHandler_);
    }
    ProcessLimit(const ProcessLimit&) = delete;
    ProcessLimit& operator=(const ProcessLimit&) = delete;

    bool ok() const { return ok_; }

private:
    int resource_;
    rlimit before_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool ok_ = false;
};

}  // namespace testsupport
