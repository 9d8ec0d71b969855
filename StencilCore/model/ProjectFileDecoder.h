#pragma once

// Reading a project file's bytes into a StencilProjectDocument with bounded memory and bounded work.
// The JSON is parsed once, into a tree that keeps only the members the document reads; a picture or
// other bytes carried as Base64 at the top level are decoded straight from the file's text instead of
// being copied into the tree first. Counts no real project reaches are refused before the tree holds
// them (see the limits below), so a forged file cannot make the tree grow past a small multiple of
// the file's size. Memory running out anywhere on the way (parsing, decoding, freeing the tree) is a
// failure of its own, never an escaping exception.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/model/StencilProjectDocument.h"

namespace stencil {

namespace ProjectFileLimits {
// Area edits replayed on every load.
inline constexpr int64_t areaEdits = 10000;
// Numbers in one brush edit's point list (x and y of each point).
inline constexpr int64_t pointsPerAreaEdit = 200000;
// Dabs of the mask brush.
inline constexpr int64_t maskStrokes = 200000;
// Manual bridges of all layers together, as pairs and in the layer states each.
inline constexpr int64_t manualBridges = 100000;
// Manual bridges a project may hold: each is written twice, as a pair and in its layer's state.
inline constexpr int64_t placedBridges = manualBridges / 2;
// Saved layer states.
inline constexpr int64_t layerStates = 1000;
// User names of layer colours. A project shows a few dozen layer colours at most; names of colours no layer
// has any more are kept for a later separation, so a long-used project gathers some more.
inline constexpr int64_t layerNames = 10000;
// JSON values the read members may hold altogether.
inline constexpr int64_t jsonValues = 4000000;
// Nesting of arrays and objects.
inline constexpr int jsonDepth = 64;
}  // namespace ProjectFileLimits

struct ProjectFileDecoding {
    enum class Failure { none, damaged, limitExceeded, outOfMemory, cancelled };

    std::optional<StencilProjectDocument> document;
    Failure failure = Failure::none;
    // For limitExceeded: which count ("areaEdits", "pointsPerAreaEdit", "maskStrokes", "manualBridges",
    // "layerStates", "layerNames", "jsonValues", "jsonDepth") and its limit.
    std::string exceeded;
    int64_t limit = 0;
    // For damaged: what the decoder found (a coding path and a description), for logs and tests.
    std::string error;
};

// A limit above that a document's file would exceed: which count (named as in ProjectFileDecoding) and its limit.
struct ProjectFileLimitExcess {
    std::string exceeded;
    int64_t limit = 0;
};

// The first limit `document` exceeds as encode() writes it, counted exactly as decodeProjectFile counts (carried
// bytes, which no limit counts, need not be there); nothing when the reader takes its file, or when it cannot be
// encoded at all. Makers and writers ask this before they make or write what the reader would refuse.
std::optional<ProjectFileLimitExcess> exceededProjectFileLimit(const StencilProjectDocument& document);

// Decodes `bytes` as StencilProjectDocument::decode does (all or nothing, the same rules for every
// member), within the limits above. `cancel`, when it fires, ends the parse early with `cancelled`.
ProjectFileDecoding decodeProjectFile(std::string_view bytes, const CancellationToken* cancel = nullptr);

}  // namespace stencil
