#pragma once
// A subject finder that holds every search until it is released or the search is cancelled, so a test can
// act while the subject is being looked for (or while a separation that seeks it runs). Marks the middle half of the picture as the subject.

#include <QTest>

#include <atomic>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "ViewModelTestSupport.h"

namespace viewmodeltest {

class HeldSegmenter final : public stencil::ForegroundSegmenter {
public:
    std::optional<stencil::ForegroundMap> foreground(const stencil::ImageRef& picture) const override
    {
        return foreground(picture, stencil::CancellationToken());
    }
    std::optional<stencil::ForegroundMap> foreground(const stencil::ImageRef& picture,
                                                     const stencil::CancellationToken& cancel) const override
    {
        ++started;
        // Held at most 30 s, so a search nobody releases ends the test instead of hanging it.
        const auto stopped = [&] { return !holdsThroughCancel.load() && cancel.isCancelled(); };
        for (int waited = 0; !released.load() && !stopped() && waited < 30000; waited += 5) QTest::qSleep(5);
        if (cancel.isCancelled()) {
            ++cancelled;
            return std::nullopt;
        }
        if (!picture) return std::nullopt;
        return middleHalfSubject();
    }

    mutable std::atomic<int> started{0};
    mutable std::atomic<int> cancelled{0};
    std::atomic<bool> released{false};
    // Set: the search stays held when it is cancelled too, as a search that checks late would (until released).
    std::atomic<bool> holdsThroughCancel{false};
};

}  // namespace viewmodeltest
