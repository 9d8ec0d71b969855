#pragma once

#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/StencilLayer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stencil {

// Spreads the openings of one film over up to eight part-films so that openings lying close
// to each other land on different part-films while the open area is divided evenly.
// Every requested count is clamped to at most 8; a count below 2 means no division.
// All functions are pure and reentrant.
namespace SubFoilSplitter {

// Largest number of part-films per layer part.
inline constexpr int maxParts = 8;
// Edge-sample budget used when openings are found in a mask.
inline constexpr int defaultEdgeSamples = 160;

// One part-film of a layer.
struct FoilPart {
    std::string suffix; // "", "A", "B" undivided; "A1", "B2", "-1" ... divided
    bool isPartB = false;
    PathList paths;     // contours cut on this part-film, in layer order
};

// Statistics of the openings of a mask.
struct FoilStats {
    int64_t openings = 0;       // number of openings
    double openShare = 0.0;     // open pixels / all pixels
    double materialShare = 0.0; // share of film (not open) inside the hull
    double medianGapPx = 0.0;   // median nearest-neighbour distance between openings
    double minGapPx = 0.0;      // smallest nearest-neighbour distance
    int64_t closePairs = 0;     // opening pairs closer than the given gap
};

// Inclusive pixel rectangle for stats().
struct Hull {
    int64_t minX = 0;
    int64_t minY = 0;
    int64_t maxX = 0;
    int64_t maxY = 0;
};

// One opening: the unit that the assignment moves between part-films.
struct Opening {
    std::vector<int64_t> pixels;                   // y * width + x; empty when built from contours
    int64_t minX = 0, minY = 0, maxX = 0, maxY = 0; // bounding box, inclusive
    std::vector<std::pair<int64_t, int64_t>> edge; // boundary samples (x, y)
    int64_t area = 0;                              // pixels (at least 1 when built from contours)
};

// Part-films of a layer. With split mode on and a part B present (maskB set, pathsB not
// empty) the A part-films ("A" or "A1", "A2", ...) come first, then the B ones; otherwise
// the films of pathsA alone ("" or "-1", "-2", ...).
std::vector<FoilPart> foilParts(const StencilLayer& layer, bool splitMode, int count);

// Divides `paths` into at most `count` part-films named after `prefix` ("" names them
// "-1", "-2", ...). One part-film with the prefix itself when no division results.
std::vector<FoilPart> splitPaths(const PathList& paths, const std::string& prefix, bool isPartB, int count);

// One compact part index (0, 1, ... in order of first appearance) per path. A hole stays
// with the contour around it. All 0 with a count below 2 or fewer than two openings.
// Paths without vertices or with non-finite coordinates take no part in the grouping and
// get part 0.
std::vector<int> groupPaths(const PathList& paths, int count);

// Number of parts: the largest index + 1, 0 for an empty list.
int groupCount(const std::vector<int>& groups);

// One mask per part (count clamped to 8); each opening's bytes go to the mask of its part.
// A count below 2, or a mask whose size is not width * height, gives the mask itself as
// the only element.
std::vector<MaskBytes> split(const MaskBytes& mask, int width, int height, int count);

// Opening statistics of a mask. Pairs closer than closeGapPx count as close. A mask whose
// size is not width * height is read as one without openings.
FoilStats stats(const MaskBytes& mask, int width, int height, const Hull& hull, double closeGapPx);

// One mask per path list: each open pixel goes to the part whose contours cover it (later
// parts win), or to the part of the first labelled pixel within 4 pixels, or to part 0.
// Fewer than two path lists, a size <= 0 or a mask whose size is not width * height gives
// the mask itself as the only element.
std::vector<MaskBytes> partMasks(const MaskBytes& mask, int width, int height,
                                 const std::vector<PathList>& parts);

// The 8-connected openings (nonzero bytes) of a mask in the order of their first pixel, with
// up to about maxEdgeSamples boundary samples each. Empty for unusable sizes.
std::vector<Opening> findOpenings(const MaskBytes& mask, int width, int height,
                                  int maxEdgeSamples = defaultEdgeSamples);

// Part index 0 ... k-1 per opening (k = count clamped to 1 ... 8), keeping close openings
// apart and balancing the open area. width and height set the conflict range (a third of
// the frame diagonal). Empty for no openings.
std::vector<int> assignParts(const std::vector<Opening>& openings, int count, int width, int height);

} // namespace SubFoilSplitter
} // namespace stencil
