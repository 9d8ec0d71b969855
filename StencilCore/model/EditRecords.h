#pragma once
// The two manual edits stored in a project: a dab of the subject-mask brush (`MaskStroke`) and a retouch
// of the source picture (`AreaEdit`). Plain values without behaviour; JSON keys are the stored names.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/graphics/Json.h"

namespace stencil {

// One dab of the subject-mask brush, in work-image pixels.
struct MaskStroke {
    double x = 0;     // centre x
    double y = 0;     // centre y
    double r = 0;     // radius
    bool add = false; // true paints subject (255), false background (0)

    MaskStroke() = default;
    MaskStroke(double x, double y, double r, bool add) : x(x), y(y), r(r), add(add) {}

    // {"x", "y", "r", "add"}; throws EncodingError for a non-finite number.
    OrderedJson toJson() const;
    // All four keys are required; throws DecodingError otherwise.
    static MaskStroke fromJson(const JsonReader& reader);

    friend bool operator==(const MaskStroke&, const MaskStroke&) = default;
};

// One retouch of the source picture. Positions are fractions of the picture's width and height.
struct AreaEdit {
    double x = 0;
    double y = 0;
    double tolerance = 0;
    double maxDrift = 0;
    std::optional<std::vector<int64_t>> color;  // red, green, blue when it has three entries
    std::optional<std::string> kind;            // "brush", "family", "replace"; absent: flatten
    std::optional<std::vector<double>> points;  // brush: x0, y0, x1, y1, … as fractions
    std::optional<double> radius;               // brush: radius as a fraction of the width
    std::optional<bool> smart;
    std::optional<bool> byHue;
    std::optional<bool> connected;

    AreaEdit() = default;
    AreaEdit(double x, double y, double tolerance, double maxDrift, std::optional<std::vector<int64_t>> color,
             std::optional<std::string> kind, std::optional<std::vector<double>> points, std::optional<double> radius,
             std::optional<bool> smart = std::nullopt, std::optional<bool> byHue = std::nullopt,
             std::optional<bool> connected = std::nullopt)
        : x(x), y(y), tolerance(tolerance), maxDrift(maxDrift), color(std::move(color)), kind(std::move(kind)),
          points(std::move(points)), radius(radius), smart(smart), byHue(byHue), connected(connected) {}

    // Required keys always, optional keys only when present; throws EncodingError for a non-finite number.
    OrderedJson toJson() const;
    // "x", "y", "tolerance", "maxDrift" required; the others optional (null reads as absent).
    static AreaEdit fromJson(const JsonReader& reader);

    friend bool operator==(const AreaEdit&, const AreaEdit&) = default;
};

}  // namespace stencil

template <>
struct std::hash<stencil::MaskStroke> {
    // Combines x, y, r and add in this order; 0 and −0 hash alike because they compare equal.
    size_t operator()(const stencil::MaskStroke& s) const noexcept {
        auto hd = [](double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); };
        size_t h = hd(s.x);
        for (size_t part : {hd(s.y), hd(s.r), std::hash<bool>{}(s.add)})
            h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }
};
