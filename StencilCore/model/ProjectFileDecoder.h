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

// The limits of the project file reader. The program's own are the values below; a test may lower them for a
// while (ScopedProjectFileLimits) to reach a limit with little data. Every reader, writer and edit takes them
// from current(), so that what one keeps, all keep.
struct ProjectFileLimits {
    // Area edits replayed on every load.
    int64_t areaEdits = 10000;
    // Numbers in one brush edit's point list (x and y of each point).
    int64_t pointsPerAreaEdit = 200000;
    // Dabs of the mask brush.
    int64_t maskStrokes = 200000;
    // Manual bridges of all layers together. A file holds each bridge twice, as a pair and in its layer's state;
    // either form may hold this many, as a project restored from either one writes both again.
    int64_t manualBridges = 50000;
    // Saved layer states.
    int64_t layerStates = 1000;
    // User names of layer colours, with those the layer states name and layerNames does not (an opening enters
    // them). A project shows a few dozen layer colours at most; names of colours no layer has any more are kept
    // for a later separation, so a long-used project gathers some more.
    int64_t layerNames = 10000;
    // JSON values the read members may hold altogether.
    int64_t jsonValues = 4000000;
    // Bytes of the whole file, a carried picture's Base64 text included: room for a picture of the largest size
    // read (256 MiB) with its layers. Read and written by the program, which refuses larger files unread.
    int64_t fileBytes = int64_t(400) << 20;
    // Nesting of arrays and objects.
    int jsonDepth = 64;

    // The limits in force: the program's own unless a test lowered them. Any thread.
    static ProjectFileLimits current();
};

// Puts other limits in force while it lives and the ones before back at its end: for tests, which reach a limit
// with small data so. Make one only while no project file is read, written or counted.
class ScopedProjectFileLimits {
public:
    explicit ScopedProjectFileLimits(const ProjectFileLimits& limits);
    ~ScopedProjectFileLimits();
    ScopedProjectFileLimits(const ScopedProjectFileLimits&) = delete;
    ScopedProjectFileLimits& operator=(const ScopedProjectFileLimits&) = delete;

private:
    ProjectFileLimits before_;
};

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
// bytes, which no limit counts, need not be there; nor does the file's size, which the program checks itself);
// nothing when the reader takes its file, or when it cannot be encoded at all. Writers ask this before they write
// what the reader would refuse.
std::optional<ProjectFileLimitExcess> exceededProjectFileLimit(const StencilProjectDocument& document);

// The JSON values of `document`'s file as decodeProjectFile counts them, and the first limit that count exceeds
// (as exceededProjectFileLimit, the values then counted up to there); nothing when it cannot be encoded at all.
struct ProjectFileValueCount {
    int64_t values = 0;
    std::optional<ProjectFileLimitExcess> excess;
};
std::optional<ProjectFileValueCount> countProjectFileValues(const StencilProjectDocument& document);

// Decodes `bytes` as StencilProjectDocument::decode does (all or nothing, the same rules for every
// member), within the limits in force. Names the layer states would add to layerNames count as layer names: a
// project opened from the file holds them. `cancel`, when it fires, ends the parse early with `cancelled`.
ProjectFileDecoding decodeProjectFile(std::string_view bytes, const CancellationToken* cancel = nullptr);

}  // namespace stencil
