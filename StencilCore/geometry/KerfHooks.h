#pragma once

#include "StencilCore/graphics/Path.h"

#include <functional>
#include <mutex>
#include <optional>

namespace stencil {

// Extension point for an outside kerf compensation of cut paths. The system itself never
// installs a compensator, so by default apply() passes paths through unchanged.
// Thread-safe: both stored values are guarded by the object's own lock, and a
// compensator is always called after the lock has been released.
class KerfHooks {
public:
    struct Outcome {
        PathList paths;   // the compensated paths
        int vanished = 0; // contours that disappeared
        int shrunk = 0;   // contours that shrank
    };
    // Takes the paths and the millimetres per pixel. Reads kerfMM() itself if it needs it.
    using Compensator = std::function<Outcome(const PathList& paths, double mmPerPixel)>;

    KerfHooks() = default;
    KerfHooks(const KerfHooks&) = delete;
    KerfHooks& operator=(const KerfHooks&) = delete;

    // The installed compensator, or an empty function when none is set.
    Compensator compensator() const;
    // Installs (or, with an empty function, removes) the compensator.
    void setCompensator(Compensator compensator);

    // Stored kerf width in millimetres (0 initially); only stored and read back.
    double kerfMM() const;
    void setKerfMM(double kerfMM);

    // True when a compensator is installed.
    bool isActive() const;

    // The compensated paths when a compensator is set, `paths` is not empty and
    // mmPerPixel > 0; otherwise `paths` unchanged.
    PathList apply(const PathList& paths, double mmPerPixel) const;

    // The whole outcome of the compensator under the same conditions as apply(); no value
    // when they fail.
    std::optional<Outcome> analyze(const PathList& paths, double mmPerPixel) const;

private:
    mutable std::mutex mutex_;
    Compensator compensator_;
    double kerfMM_ = 0.0;
};

namespace StencilExporter {

// The process-wide kerf hook object, created on first use (no compensator, kerfMM 0).
KerfHooks& kerfHooks();

} // namespace StencilExporter
} // namespace stencil
