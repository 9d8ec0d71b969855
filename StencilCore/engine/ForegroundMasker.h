#pragma once
// The subject mask of a picture for background removal: the foreground map of a segmenter turned into a
// 0/255 mask of the picture's size along the picture's edges, refined for illustrations on a plain
// backdrop, cached for the last picture; plus growing/shrinking a mask, replacing a picture's background
// by one colour, measuring the share of a colour, and painting the user's mask-brush strokes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/EditRecords.h"
#include "StencilCore/model/Mask.h"

namespace stencil {

// How a subject mask is made; passed with each call, so that two windows with different settings each
// get their own.
struct SubjectMaskOptions {
    bool illustrationMode = true;  // refine for illustrations on a plain backdrop (`refineIllustrationMask`)
};

// A subject mask and how sure the finder is of it.
struct SubjectMask {
    MaskBytes mask;       // 255 subject, 0 background, of the picture's width × height
    bool unsure = false;  // no subject set apart from a background was found, or the work sizes disagreed:
                          // `mask` keeps the whole picture

    friend bool operator==(const SubjectMask&, const SubjectMask&) = default;
};

struct ForegroundMasker {
    ForegroundMasker() = delete;

    // The subject mask of `picture`, or nothing when the picture is null, the segmenter finds no subject
    // or `cancel` fires. `segmenter` null means the default (grabCut). Stages: the segmenter's map,
    // `maskFromMap`, the check `setsNoSubjectApart` (when it holds, the result keeps the whole picture and
    // is marked unsure), with `options.illustrationMode` `refineIllustrationMask`, and, unless that gave
    // the mask parts enclosed by a plain backdrop, for a grabCut segmenter the same segmentation at other
    // work sizes (0.65 × the first, and 1.3 × for a picture worked below the largest work size): when one
    // disagrees with the first (IoU of their maps below 0.75, or nothing found), the result keeps the whole
    // picture and is marked unsure. `cancel` is checked between the stages and inside the segmentations.
    // The last result is cached by picture identity (the same ImageRef object), illustration mode and
    // segmenter; a failure or cancellation leaves the cache unchanged. A call for what another call is
    // computing right now waits for that result instead of computing it twice (and computes it itself
    // when the other call is cancelled).
    static std::optional<SubjectMask> mask(const ImageRef& picture, const SubjectMaskOptions& options = {},
                                           std::shared_ptr<const ForegroundSegmenter> segmenter = nullptr,
                                           const CancellationToken& cancel = {});

    // Whether the mask `mask` of `picture` (its width × height) fails to set a subject apart from its
    // surroundings, judged on the picture reduced to about 400 pixels a side by the picture's own
    // evidence, not by which side is busier. The mask sets a subject apart when
    // - its outline follows an edge of the picture nearly all round: at 60 % of the outline or more, the
    //   mean colours of the kept and the left-out blocks within 3 blocks differ by at least 8 levels plus
    //   1.5 × the spread of the colours within the two sides (a textured ground spreads as much as it
    //   steps), and
    // - the two parts share at most half of their colours (8 levels a channel, histogram intersection),
    //   or the part left out is a plain or blurred background (its mean brightness step away from the
    //   outline below 2 levels or below 0.45 × the kept part's), and
    // - the kept part is not reaching round at least 45 % of the frame while sharing at least 40 % of its
    //   colours with the part left out (a subject before foliage, where the foliage was kept), and
    // - the largest piece of the kept part (on the reduced picture) holds at least half of it.
    // False for a mask of the wrong length, one that keeps nothing or everything, or a picture smaller
    // than 16 × 16.
    static bool setsNoSubjectApart(const MaskBytes& mask, const Image& picture);

    // A segmenter's map as a mask of `picture`'s size: a map smaller than the picture is enlarged along
    // the picture's edges (`MaskEdgeRefinement::enlarge`), any other is sampled by the nearest-pixel rule
    // (`maskFromForegroundMap`). Empty for an invalid map, a null picture, or when cancelled.
    static MaskBytes maskFromMap(const ForegroundMap& map, const ImageRef& picture,
                                 const CancellationToken& cancel = {});

    // Samples a foreground map to width × height by the nearest-pixel rule (row min(y × bh ÷ H, bh − 1),
    // column likewise, integer division): 255 where the map marks foreground, 0 elsewhere. Empty for an
    // invalid map or size.
    static MaskBytes maskFromForegroundMap(const ForegroundMap& map, int width, int height);

    // Gives back to the subject the enclosed background areas of an illustration on a plain backdrop.
    // Returns `mask` unchanged for a picture smaller than 9 × 9, a mask of the wrong length, too little
    // background on the border, or a background that is not mostly one plain backdrop.
    static MaskBytes refineIllustrationMask(const MaskBytes& mask, const Image& picture);

    // Pixel tests of the refinement on an RGBA buffer (4 bytes per pixel): pixel i within a distance of 70
    // of (r, g, b); pixels i and j differ by at most 18 in every channel.
    static bool isNearColor(const std::vector<uint8_t>& rgba, size_t i, int r, int g, int b);
    static bool isSimilarColor(const std::vector<uint8_t>& rgba, size_t i, size_t j);

    // Dilates (grow > 0) or erodes (grow < 0) the mask by a square of radius min(|grow|, 40). Returns the
    // mask unchanged for grow 0, a non-positive size or a mask shorter than width × height; otherwise
    // exactly width × height bytes.
    static MaskBytes adjust(const MaskBytes& mask, int width, int height, int grow);

    // The picture with every pixel whose mask byte is 0 replaced by opaque (r, g, b) (each clamped to
    // 0 … 255), in the engine's BGRA layout. Null for a null picture or a mask shorter than the picture.
    static ImageRef fillBackground(const ImageRef& picture, const MaskBytes& mask, int r, int g, int b);

    // Share 0 … 1 of the picture's pixels within RGB distance `maxDist` of (r, g, b); 0 for a null picture.
    static double colorShare(const ImageRef& picture, int r, int g, int b, double maxDist);
};

namespace StencilAnalysis {
// Paints the strokes in order as discs (radius max(1, round(r)), centre rounded) of 255 (add) or 0 into
// the width × height mask. Leaves the mask alone when its length differs from width × height. Strokes with
// a non-finite value are skipped; a radius is clamped to width + height (a disc that already covers the
// picture from any centre inside it) and only the part of a disc inside the picture is visited. Stops
// between strokes once `cancel` fires, leaving the mask partly painted (cancelled work drops it).
// `painted`, when given, is called after every stroke (on the calling thread).
void paintStrokes(MaskBytes& mask, int width, int height, const std::vector<MaskStroke>& strokes,
                  const CancellationToken& cancel = {}, const std::function<void()>& painted = {});
}  // namespace StencilAnalysis

}  // namespace stencil
