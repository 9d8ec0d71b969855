#pragma once
// Another run on a shared engine: stores its own trace scale again and again on a thread of its own until
// it goes out of scope, as the runs for another picture do. Work tracing meanwhile must keep its scale.

#include <atomic>
#include <thread>

#include "StencilCore/engine/StencilEngine.h"

namespace viewmodeltest {

class StoredScaleRival {
public:
    StoredScaleRival(stencil::StencilEngine& engine, double mmPerPx)
        : thread_([this, &engine, mmPerPx] {
              while (!stop_.load()) engine.setTraceMMPerPx(mmPerPx);
          })
    {
    }
    StoredScaleRival(const StoredScaleRival&) = delete;
    StoredScaleRival& operator=(const StoredScaleRival&) = delete;
    ~StoredScaleRival()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace viewmodeltest
