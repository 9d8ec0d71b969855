#pragma once
// Finding the subject (foreground) of a picture. The subject mask and the silhouette read the result
// only through `ForegroundMap`, so any segmentation can stand behind this interface; tests inject fakes.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "StencilCore/engine/SubjectSeeds.h"
#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Image.h"

namespace stencil {

// A per-pixel foreground map of any size (it is sampled to the picture by the nearest-pixel rule).
struct ForegroundMap {
    enum class Format {
        Byte,     // one byte per pixel; foreground when ≥ 128
        Float32,  // one native float per pixel; foreground when > 0.5
    };
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;  // ≥ width × bytes per pixel
    Format format = Format::Byte;
    std::vector<uint8_t> data;  // bytesPerRow × height bytes

    // True when the sizes are positive and `data` holds every row.
    bool isValid() const;
    // Whether the map marks (x, y) of the map as foreground; false outside the map.
    bool isForeground(int x, int y) const;
};

class ForegroundSegmenter {
public:
    virtual ~ForegroundSegmenter() = default;
    // The foreground map of `picture`, or nothing when no subject is found or the picture cannot be
    // read. Must be callable from several threads at once.
    virtual std::optional<ForegroundMap> foreground(const ImageRef& picture) const = 0;
    // The same, giving up with nothing once `cancel` fires. A segmenter that cannot stop part-way
    // (this default) still gives nothing when it was cancelled meanwhile.
    virtual std::optional<ForegroundMap> foreground(const ImageRef& picture, const CancellationToken& cancel) const {
        if (cancel.isCancelled()) return std::nullopt;
        std::optional<ForegroundMap> map = foreground(picture);
        if (cancel.isCancelled()) return std::nullopt;
        return map;
    }
};

// Settings of the grabCut segmentation; the defaults are what the engine uses.
struct GrabCutOptions {
    // The picture is reduced (never enlarged) to at most this longer side first. GrabCut's cost grows faster than
    // the pixels; the map's outline is brought back onto the picture's edges when it is enlarged.
    int maxSide = 256;
    // A smaller picture is reduced to this share of its longer side (but not below `minSide`): its
    // separation costs less in proportion, and the cut would otherwise cost more than it.
    double sideShare = 0.3;
    int minSide = 96;
    // The focus cue reads the picture at this multiple of the reduced size (a background blurred by a
    // few pixels of the work image is still blurred there).
    int detailFactor = 2;
    SubjectSeeds::Options seeds;  // the cues that start the segmentation
    int iterations = 2;           // grabCut refinement rounds at most; they end early once the labels settle
    // The labels count as settled after a round that changes at most this share of them.
    double settledShare = 0.001;
    // Parts of the subject whose mean cue score is below this share of the best part's are dropped (a
    // blurred flower beside the sharp subject).
    double keepPartShare = 0.75;
    // Left-out plain parts that edges close off from the ground, against the kept part, are kept
    // (`SubjectSeeds::enclosedPlainParts`).
    bool fillEnclosedPlainParts = true;
    uint64_t seed = 0x5EED5EEDu;      // fixed random seed so results repeat
    double minSubjectShare = 0.002;   // less foreground than this share of the picture: no subject
    double maxSubjectShare = 0.95;    // more than this share: nothing sets itself apart
};

// GrabCut (`GrabCut::refine`) started from labels that the subject cues set (`SubjectSeeds`): sure
// background where a pixel joins the frame's background without a colour step, probable subject where
// the cue score is above its Otsu split, sure subject far above it, probable background elsewhere. Returns a byte map (255
// foreground, 0 background) of the reduced picture, or nothing when the picture is smaller than 8 × 8,
// cannot be read, OpenCV fails, or no subject is found: the foreground is almost empty (below
// `minSubjectShare` of the picture) or covers nearly all of it (`maxSubjectShare`).
//
// The work runs in two stages, also callable one by one (the benchmark times them): `reduce` draws the
// picture at the reduced size (and at the detail size), `segment` computes the cues and runs grabCut,
// checking `cancel` between the cues and the stages of every round and ending the rounds once
// the labels have settled (`settledShare`).
class GrabCutSegmenter final : public ForegroundSegmenter {
public:
    // The picture at the reduced size, three bytes per pixel (blue, green, red), rows without padding;
    // `detail` the same at `detailWidth` × `detailHeight` (empty when the picture is no larger).
    struct ReducedPicture {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bgr;
        int detailWidth = 0;
        int detailHeight = 0;
        std::vector<uint8_t> detail;
    };

    explicit GrabCutSegmenter(GrabCutOptions options = {}) : options_(options) {}
    std::optional<ForegroundMap> foreground(const ImageRef& picture) const override;
    std::optional<ForegroundMap> foreground(const ImageRef& picture, const CancellationToken& cancel) const override;
    const GrabCutOptions& options() const { return options_; }

    // Stage one: the picture reduced (never enlarged) to `sideShare` of its longer side, kept between
    // `minSide` and `maxSide`, transparent parts white; nothing for
    // a null picture, one smaller than 8 × 8, or one that cannot be drawn.
    std::optional<ReducedPicture> reduce(const ImageRef& picture) const;
    // Stage two: cues and grabCut on the reduced picture; nothing when cancelled, when OpenCV fails or
    // when no subject is found (see above).
    std::optional<ForegroundMap> segment(const ReducedPicture& reduced, const CancellationToken& cancel = {}) const;
    // Rounds the last `segment` call on this thread ran (for the benchmark).
    static int lastRoundCount();

private:
    GrabCutOptions options_;
};

// The process-wide segmenter used when a caller passes none (a `GrabCutSegmenter` with default options).
std::shared_ptr<const ForegroundSegmenter> defaultForegroundSegmenter();

}  // namespace stencil
