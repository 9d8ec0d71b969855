/*
 * Makes, parses and prints 16-byte identifiers. The bytes are kept in the order they are written,
 * so fromString and toString mirror each other and a parsed text prints back the same, except that
 * its digits become upper-case.
 */
#include "StencilCore/graphics/Uuid.h"

#include <mutex>
#include <random>

namespace stencil {

Uuid Uuid::random() {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    Uuid u;
    {
        // The engine is shared by all threads, and drawing from it changes its state.
        std::lock_guard lock(mutex);
        uint64_t a = engine(), b = engine();
        for (int i = 0; i < 8; ++i) {
            u.bytes_[i] = static_cast<uint8_t>(a >> (8 * i));
            u.bytes_[8 + i] = static_cast<uint8_t>(b >> (8 * i));
        }
    }
    // The high nibble of byte 6 becomes 4, the version, and the top bits of byte 8 become 10, the
    // variant: 0xAB turns into 0x4B, and 0xFF into 0xBF.
    u.bytes_[6] = static_cast<uint8_t>((u.bytes_[6] & 0x0F) | 0x40);
    u.bytes_[8] = static_cast<uint8_t>((u.bytes_[8] & 0x3F) | 0x80);
    return u;
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid u;
    int byte = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        // Reading i + 1 stays in range: every group has an even length, so the last pair starts at
        // 34.
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        u.bytes_[byte++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return u;
}

std::string Uuid::toString() const {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(digits[bytes_[i] >> 4]);
        s.push_back(digits[bytes_[i] & 15]);
    }
    return s;
}

}  // namespace stencil
