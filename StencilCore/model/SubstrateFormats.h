#pragma once

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace stencil {

// One painting-ground format of the catalogue (a sheet or a stretcher frame), sides in mm.
struct SubstrateFormat {
    std::string id;     // unique key, kept as the project's format choice
    std::string group;  // group heading ("DIN", "US", "Keilrahmen", "Keilrahmen US")
    std::string name;   // display name within the group
    double widthMM = 0;
    double heightMM = 0;

    friend bool operator==(const SubstrateFormat&, const SubstrateFormat&) = default;

    // JSON object with the five field names as keys, all required. toJson throws EncodingError
    // on a non-finite side; fromJson throws DecodingError on a missing key or wrong type.
    OrderedJson toJson() const;
    static SubstrateFormat fromJson(const JsonReader& reader);
};

// The catalogue of painting-ground formats and the reserved format ids.
namespace SubstrateFormats {

inline constexpr const char* noneID = "none";     // no format chosen
inline constexpr const char* customID = "custom"; // user-given width and height

// The 24 built-in formats (DIN A5 … 24×36" stretcher frame), built once, thread-safe.
const std::vector<SubstrateFormat>& builtIn();

// Reads a catalogue file (a JSON array of formats). With no path, an unreadable file, a file
// that does not decode, or an empty array, returns the built-in list; never empty.
std::vector<SubstrateFormat> load(const std::optional<std::string>& path);

// (long, short) in landscape, (short, long) otherwise.
Size size(const SubstrateFormat& format, bool landscape);

} // namespace SubstrateFormats

} // namespace stencil

template <>
struct std::hash<stencil::SubstrateFormat> {
    size_t operator()(const stencil::SubstrateFormat& f) const noexcept;
};
