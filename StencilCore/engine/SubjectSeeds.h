#pragma once
// Where the subject of a photograph probably is, before the segmentation: three cheap, well-known cues
// on the reduced picture, combined into one score per pixel, and from it the starting labels of grabCut
// (sure/probable subject, probable/sure background) instead of a fixed rectangle.
//
// - Connection to the border (geodesic distance): the background reaches the frame over smooth colour;
//   the distance from the frame's background pixels summed over colour steps is small for it and large
//   behind the subject's outline. The frame pixels that count as background are those of colour clusters
//   commoner on the frame than inside, so a subject touching the frame is not taken for background.
// - Colour distinctness: how much rarer a pixel's colour is on the frame than in the whole picture.
// - Focus: fine detail against coarser contrast on a picture twice the size; a blurred background scores
//   low, a sharp subject high, a plain area (an illustration's flat colour) neutral. It counts only in
//   proportion to how much the picture's focus varies.

#include <cstdint>
#include <vector>

#include "StencilCore/graphics/CancellationToken.h"

namespace stencil::SubjectSeeds {

struct Options {
    double geodesicWeight = 0.45;
    double colourWeight = 0.30;
    double focusWeight = 0.50;     // full weight once the focus varies enough (see above)
    int borderClusters = 4;        // colour clusters of the frame
    double borderStrip = 0.04;     // share of the shorter side counted as the frame for the colour cue
    // A pixel within this CIELAB distance (8-bit scale) of a background colour of the frame starts as
    // probable background whatever the other cues say: background seen through a hole of the subject,
    // which the border connection cannot reach.
    double backgroundColourCloseness = 8;
};

// A picture as three bytes per pixel (blue, green, red), rows without padding.
struct BgrPicture {
    int width = 0;
    int height = 0;
    const uint8_t* bgr = nullptr;
};

struct Cues {
    int width = 0;
    int height = 0;
    std::vector<float> score;   // 0 … 1 per pixel: how likely the pixel is subject
    std::vector<uint8_t> sureBackground;  // 1 where the pixel joins the frame's background without any colour step
    std::vector<uint8_t> frameColoured;   // 1 where the pixel has one of the frame's background colours
    double threshold = 0.5;     // the score's split into subject and background (Otsu), 0.2 … 0.8
};

// The cues of `picture`, with `detail` (the same picture at about twice the size, or empty) for the focus.
// Empty cues for a picture smaller than 8 × 8 or when `cancel` fires.
Cues compute(const BgrPicture& picture, const BgrPicture& detail, const Options& options = {},
             const CancellationToken& cancel = {});

// Left-out parts of `kept` (w × h, nonzero = kept) that belong to the subject: plain areas that edges of
// the picture close off from the rest of the left-out pixels, away from the frame, and that lie against
// the kept part (the light rim of a device whose colour the ground shares). 1 for their pixels.
std::vector<uint8_t> enclosedPlainParts(const BgrPicture& picture, const std::vector<uint8_t>& kept);

}  // namespace stencil::SubjectSeeds
