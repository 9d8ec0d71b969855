#pragma once
// GrabCut (Rother, Kolmogorov and Blake): two colour models, Gaussian mixtures of five components each,
// one for the subject and one for the background, alternate with a minimum cut of the pixel graph. The
// labels and the model are those of OpenCV's `grabCut`, whose cut this reproduces; it is done here
// because OpenCV's runs on one thread and cuts the whole picture. Here the colour terms are computed on
// all threads, and the pixels whose label is sure are left out of the graph: their links count as links
// to the side they belong to. That is exact, since a sure pixel's link to its side (nine times the
// neighbour weight) outweighs all its neighbour links together, so no cut ever separates it from its side.
// The graph stays from round to round, and a round's cut goes on from the last round's flow.

#include <cstdint>
#include <vector>

#include "StencilCore/graphics/CancellationToken.h"

namespace stencil::GrabCut {

// Label values, the same as OpenCV's.
enum Label : uint8_t { SureBackground = 0, SureSubject = 1, ProbableBackground = 2, ProbableSubject = 3 };

struct Options {
    int rounds = 2;              // model-and-cut rounds at most
    double settledShare = 0.001;  // a later round that changes at most this share of the labels ends them
    uint64_t seed = 0x5EED5EEDu;  // the first models' k-means starts; fixed so results repeat
};

struct Outcome {
    bool ok = false;  // false: no pixel of one of the two kinds, a bad size (2^28 pixels or more), or cancelled
    int rounds = 0;   // rounds run
};

// Refines `labels` (w × h, row by row, values of `Label`) of the picture `bgr` (blue, green, red, three
// bytes per pixel, rows without padding) in place: the probable labels become those of the minimum cut.
// `cancel` is checked between the stages of every round; a cancelled call leaves `labels` partly refined.
Outcome refine(const uint8_t* bgr, int w, int h, std::vector<uint8_t>& labels, const Options& options = {},
               const CancellationToken& cancel = {});

}  // namespace stencil::GrabCut
