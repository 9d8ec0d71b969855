#pragma once
// Random (version 4) UUIDs, written in the canonical 36-character form with upper-case digits.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stencil {

class Uuid {
public:
    Uuid() = default;  // the nil UUID
    static Uuid random();
    // Accepts the canonical 8-4-4-4-12 form with upper- or lower-case digits; nothing otherwise.
    static std::optional<Uuid> fromString(std::string_view text);
    std::string toString() const;
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace stencil

template <>
struct std::hash<stencil::Uuid> {
    size_t operator()(const stencil::Uuid& u) const noexcept {
        size_t h = 1469598103934665603ull;
        for (uint8_t b : u.bytes()) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
