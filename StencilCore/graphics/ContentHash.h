// SHA-256 of bytes: the stamp by which a project file is known to be the one that was read. libcrypto's,
// which uses the processor's SHA instructions where it has them (several times faster than a portable
// implementation: seconds on a file of hundreds of megabytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace stencil {

class ContentHash {
public:
    using Digest = std::array<uint8_t, 32>;

    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void add(std::span<const uint8_t> bytes);
    // The digest of everything added; the object is then used up.
    Digest result();

    static Digest of(std::span<const uint8_t> bytes);
    // The digest of a regular file's bytes, read a slice at a time (links followed); nothing when it cannot
    // be opened or read.
    static std::optional<Digest> ofFile(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace stencil
