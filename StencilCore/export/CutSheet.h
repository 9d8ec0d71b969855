#pragma once
// One film laid out on its sheet: motif contours, frame, registration marks, engraved label and
// weeding lines, all in sheet millimetres (origin at the sheet's top-left corner, y downward).

#include <string>
#include <vector>

#include "StencilCore/export/CutContour.h"
#include "StencilCore/model/StencilColor.h"

namespace stencil {

struct SheetCircle {
    Point center{};
    double diameterMM = 0;
};

struct SheetText {
    Point baseline{};  ///< left end of the text's baseline
    double heightMM = 0;
    std::string text;  ///< UTF-8

    /// The box the text takes on the sheet in the SVG and the DXF writer alike: from the baseline's
    /// left end the wider of the two texts' widths, the higher of their ascents and the deeper of their
    /// descents, as each writer's font metrics give them.
    Rect extent() const;
};

struct SheetLine {
    Point a{}, b{};
};

/// Everything one cut file of one film holds. Built by `CutSheet::build`; read by the writers.
struct CutSheet {
    std::string title;        ///< shown as document title (UTF-8)
    StencilColor color{};     ///< the colour sprayed through this film (previews)
    double widthMM = 0, heightMM = 0;
    std::vector<CutContour> cut;    ///< motif contours, outer clockwise, holes anticlockwise
    std::vector<int> cutParent;     ///< per cut contour: the enclosing contour it is a hole of, or -1
    std::vector<CutContour> frame;  ///< the sheet outline
    std::vector<CutContour> marks;  ///< registration crosses (closed outlines)
    std::vector<SheetCircle> holes; ///< registration drill holes
    std::vector<SheetText> engrave;
    std::vector<SheetLine> weed;
    bool engraveLeftOut = false;    ///< a label was asked for, but the margin has no room for it

    /// How to lay a film out. The motif (imageWidthPx x imageHeightPx work pixels) is scaled to
    /// motifWidthMM x motifHeightMM and placed `marginMM` inside the sheet's edges.
    struct Options {
        double imageWidthPx = 0, imageHeightPx = 0;
        double motifWidthMM = 200, motifHeightMM = 200;
        double marginMM = 20;             ///< frame margin around the motif; negative counts as 0
        bool passmarksEnabled = true;
        double passmarkSizeMM = 8;        ///< overall size of a registration cross
        bool passTypeHole = false;        ///< drill holes instead of crosses
        double holeDiameterMM = 5;
        /// Engraved into the bottom margin; empty = none. It keeps clear of the marks, the motif and the
        /// sheet's edge: beside or between the marks, made smaller where needed (not below
        /// kMinEngraveHeightMM), else left out (`engraveLeftOut`).
        std::string engraveLabel;
        bool weedingLines = false;        ///< add weeding cuts (only when weedingGridMM > 0)
        double weedingGridMM = 0;
        double weedingGapMM = 3;
    };

    /// Smallest text height an engraved label is made; below it a label is left out.
    static constexpr double kMinEngraveHeightMM = 1.5;
    /// Space kept between a label and the marks, the motif's area and the sheet's edge.
    static constexpr double kEngraveClearanceMM = 1.0;

    /// Lays out `paths` (work-image pixels) on a sheet. Never throws: non-finite or absurd sizes give
    /// a sheet without contours; paths with bad coordinates are dropped.
    static CutSheet build(const PathList& paths, const Options& options);

    /// The motif contours of `paths` as build() maps them into the motif's frame (motif size over
    /// image size, without the margin's offset), before they are oriented. Empty when a size is unusable.
    static std::vector<CutContour> motifContours(const PathList& paths, const Options& options);

    /// Sheet of given size with frame and marks only, for the caller to add already mapped
    /// contours to (tiles). `motifRect` is where the motif part lies on the sheet.
    static CutSheet frameOnly(double widthMM, double heightMM, const Rect& motifRect, const Options& options);

    /// Replaces `cut` by `contours`, orienting them by nesting and filling `cutParent`.
    void setCut(std::vector<CutContour> contours);

    /// Total cut length in mm of the motif contours (without frame, marks and weeding lines).
    double cutLengthMM() const;
};

}  // namespace stencil
