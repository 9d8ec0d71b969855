#pragma once

#include <array>
#include <string>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Uuid.h"

namespace stencil {

// Suggested layer counts for three levels of detail.
struct LayerSuggestion {
    int economy = 0;
    int balanced = 0;
    int detailed = 0;
    // Quantisation error for k = 2 ... 16 colours (entry i belongs to k = i + 2); may be empty.
    std::vector<double> errors;

    // Builds the suggestion from the quantisation errors. `groundVisible`: the painting-ground
    // colour covers at least 1 % of the picture (then one layer less is needed at every level).
    // k(t) = first k in 2...16 whose error <= t, 16 when none is (also for an empty list).
    static LayerSuggestion fromErrors(const std::vector<double>& errors, bool groundVisible);

    friend bool operator==(const LayerSuggestion&, const LayerSuggestion&) = default;
};

// Plain CMYK shares (0...1) for mixing paint.
struct CMYK {
    double c = 0, m = 0, y = 0, k = 0;
    friend bool operator==(const CMYK&, const CMYK&) = default;
};

// Workshop figures of one layer.
struct WorkshopLayerInfo {
    Uuid id;                     // id of the described layer
    int r = 0, g = 0, b = 0;     // the layer's colour
    double areaMM2 = 0;          // open (cut) area in mm²
    double ml = 0;               // paint volume in ml, 20 % reserve included
    double oversprayMM2 = 0;     // already-sprayed film area reached by the overspray
    double oversprayRatio = 0;   // oversprayMM2 / areaMM2, 0 when the area is 0
    int thinCount = 0;           // number of thin, break-prone webs

    // "#RRGGBB" in upper-case hexadecimal.
    std::string hex() const;
    // K = 1 - max(r,g,b)/255; (0,0,0,1) when K >= 0.999, else c,m,y = (1 - channel/255 - K)/(1 - K).
    CMYK cmyk() const;
};

// Result of one workshop analysis.
struct WorkshopAnalysis {
    std::vector<WorkshopLayerInfo> layers;  // one per layer, in layer order
    std::vector<Point> hotspots;            // weak spots in work pixels, heaviest first, at most 400
    double riskCurrent = 0;                 // risky common area (mm²) of the current spraying order
    double riskSuggested = 0;               // the same for the lightest-first order
    double fanMM = 0;                       // fan width used by the analysis

    // Sum of the layers' `ml`, in order; 0 without layers.
    double totalML() const;
};

// Division of a motif larger than the cutting bed into equal, overlapping tiles.
struct TilePlan {
    int nx = 1;          // tiles across
    int ny = 1;          // tiles down
    double tileW = 0;    // tile width, mm
    double tileH = 0;    // tile height, mm
    double stepX = 0;    // left edge to next left edge, mm
    double stepY = 0;    // top edge to next top edge, mm

    // Tiling of one axis.
    struct Axis {
        int count = 1;
        double tile = 0;
        double step = 0;
    };

    // Tiling of one axis of motif length `length` on a bed of `bedLength` with the frame
    // `margin` and the `overlap` (all mm): usable B = max(bed - 2 margin, 2 o + 10), o = max(overlap, 0)
    // (0 for a NaN overlap);
    // L <= B gives one tile of L; otherwise n = ceil((L - o) / (B - o)) tiles of
    // (L + (n - 1) o) / n with step tile - o. A non-finite length gives one tile of that length;
    // the count is capped at 10000 so an absurd length cannot overflow.
    static Axis axis(double length, double bedLength, double margin, double overlap);

    // Both axes of a motif of motifW x motifH mm on a bed of bedW x bedH mm.
    static TilePlan make(double motifW, double motifH, double bedW, double bedH, double margin, double overlap);

    int count() const { return nx * ny; }
};

}  // namespace stencil
