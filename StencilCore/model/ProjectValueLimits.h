#pragma once

// Limits for numbers that enter from a project file, a settings template or the preferences.
// The stored records keep what the file says (so a file reads and writes back unchanged); the
// project applies values through these limits, which are the ranges the controls offer, so an
// absurd or non-finite number can neither overflow an integer conversion nor start an unbounded
// loop further down.

#include <cstdint>

namespace stencil {

struct StencilProjectDocument;
struct SettingsTemplate;

namespace ProjectValueLimits {

// A whole-number setting with its control range and the value used for a non-finite input.
struct IntRange {
    int64_t lo;
    int64_t hi;
    int64_t fallback;

    // Clamps an integer into [lo, hi].
    int clamp(int64_t v) const {
        return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
    }
    // Truncates a double toward zero after clamping it in double; non-finite gives `fallback`.
    int clampToInt(double v) const;
};

// A real-valued setting with its control range.
struct DoubleRange {
    double lo;
    double hi;
    double fallback;

    // Clamps into [lo, hi]; non-finite gives `fallback`.
    double clamp(double v) const;
};

inline constexpr IntRange layerCount{2, 16, 3};     // "Schichten (K)" picker
inline constexpr IntRange bleedPx{0, 4, 1};         // bleed picker, reference pixels
inline constexpr IntRange cleanVal{0, 5, 2};        // detail-clean picker, reference pixels
inline constexpr IntRange maskGrow{-10, 10, 0};     // subject-mask growth slider
inline constexpr IntRange subFoilCount{1, 8, 1};    // part-film picker ("Aus" = 1)
inline constexpr IntRange accentColors{0, 6, 0};    // at most 6 accent colours are looked for
inline constexpr DoubleRange rdpEpsilon{1, 5, 3};   // smoothing levels 1 to 5
inline constexpr DoubleRange bridgeWidth{0, 15, 5}; // 0 (no bridges) up to 3.75 mm
// A positive motif width sets the scale from reference to work pixels (0.25 mm ÷ mm per pixel);
// below 1 mm that factor would blow every pixel setting up beyond any integer. A width of 0 or
// less keeps its meaning (no scaling) and is not changed.
inline constexpr DoubleRange motifWidthMM{1, 100000, 200};

// Positions and radii in work-image pixels are limited in magnitude only: every real position
// stays as it is, and the product with any work-image size fits an int.
inline constexpr double coordinateLimit = 1.0e6;
// Area-edit positions and radii are fractions of the picture; a value outside 0…1 keeps its
// meaning (outside the picture) within this limit.
inline constexpr double fractionLimit = 1.0e4;

// The largest work-image side a project file may name; a stored work size outside 1…this is dropped.
inline constexpr int64_t workSideLimit = 100000;

// Clamps v into [-limit, limit]; non-finite gives 0.
double clampMagnitude(double v, double limit);

// A positive motif width limited to motifWidthMM; 0 or less is returned unchanged.
double clampMotifWidth(double v);

// A copy of the document with every number the project converts to whole pixels or counts
// limited as above: kLayers, bridgeWidth, rdpEpsilon, a positive motifWidthMM,
// backgroundMaskGrow, the work size (dropped when a side is outside 1…workSideLimit) and the separation's
// motif width (dropped with the work size or when not positive), the settings' bleed,
// clean value and part-film count, and the positions and radii of manual bridges (pairs and
// layer states), mask strokes and area edits. Everything else is copied unchanged.
StencilProjectDocument clampedForUse(const StencilProjectDocument& document);

// A copy of the template with kLayers, rdpEpsilon, bleedPx, cleanVal, bridgeWidth, maskGrow and
// a positive motifWidthMM limited as above and the accent count limited to 0…6.
SettingsTemplate clampedForUse(const SettingsTemplate& settingsTemplate);

} // namespace ProjectValueLimits

} // namespace stencil
