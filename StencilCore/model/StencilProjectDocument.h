#pragma once

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Json.h"
#include "StencilCore/model/EditRecords.h"
#include "StencilCore/model/ProjectLayerState.h"
#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stencil {

// A per-bridge record carried only by the reserved key "bridgeOverrides"; nothing creates or
// applies one, but files holding it must still read.
struct BridgeOverride {
    double midX = 0;
    double midY = 0;
    std::string styleKey;
    double widthFactor = 0;

    BridgeOverride() = default;
    BridgeOverride(double midX, double midY, std::string styleKey, double widthFactor)
        : midX(midX), midY(midY), styleKey(std::move(styleKey)), widthFactor(widthFactor) {}

    friend bool operator==(const BridgeOverride&, const BridgeOverride&) = default;

    OrderedJson toJson() const;
    static BridgeOverride fromJson(const JsonReader& reader);
};

// One project file (extension "pellmor"): settings and manual edits, a reference to the picture
// and, in a file the user saved, the picture's bytes. Layers and other computed results are never
// stored. Every field is kept under a key equal to its name; the ten required keys are version,
// baseName, kLayers, bridgeWidth, splitMode, isBleachMode, isAdhesive, rdpEpsilon, motifWidthMM
// and manualBridgesPerLayer. Decoded values are exactly what the file holds; apply them through
// ProjectValueLimits::clampedForUse.
struct StencilProjectDocument {
    // One manual bridge in its stored form.
    struct BridgePair {
        double startX = 0;
        double startY = 0;
        double endX = 0;
        double endY = 0;

        BridgePair() = default;
        BridgePair(Point start, Point end) : startX(start.x), startY(start.y), endX(end.x), endY(end.y) {}
        Point start() const { return {startX, startY}; }
        Point end() const { return {endX, endY}; }

        OrderedJson toJson() const;
        static BridgePair fromJson(const JsonReader& reader);
    };

    int64_t version = 1;
    std::string baseName = "Stencil";
    // The picture's absolute path as UTF-8 bytes (see ProjectPictureFiles); opaque to the codec.
    std::optional<std::vector<uint8_t>> imageURLBookmark;
    int64_t kLayers = 3;
    double bridgeWidth = 5;  // reference pixels of 0.25 mm
    bool splitMode = false;
    bool isBleachMode = false;
    bool isAdhesive = false;
    double rdpEpsilon = 3;
    double motifWidthMM = 200;
    // Manual bridges keyed by the layer's position in the layer list when written.
    std::map<int64_t, std::vector<BridgePair>> manualBridgesPerLayer;
    std::optional<BridgeStyle> bridgeStyle;         // absent reads as straight
    std::optional<double> maxBridgeLengthMM;        // absent reads as 0 (no limit)
    std::optional<bool> removeBackground;           // absent reads as false
    std::optional<int64_t> backgroundMaskGrow;      // absent reads as 0
    std::optional<std::map<std::string, std::string>> layerNames;  // keyed by colour hex text
    std::optional<std::vector<MaskStroke>> maskStrokes;
    // Reserved keys: never written by the system and never used, but type-checked on reading.
    std::optional<std::string> libraryEntryID;
    std::optional<std::map<std::string, std::string>> layerRecipeTexts;
    std::optional<std::string> addOnTracerID;
    std::optional<std::string> addOnImageFilterID;
    std::optional<std::vector<uint8_t>> patternFoilsData;
    std::optional<std::map<std::string, double>> addOnImageFilterValues;
    std::optional<std::vector<AreaEdit>> areaEdits;  // not reserved: replayed in this order
    std::optional<std::string> addOnBridgeStyleID;
    std::optional<std::map<std::string, double>> addOnBridgeStyleValues;
    std::optional<double> bridgeWidthByLength;
    std::optional<std::vector<BridgeOverride>> bridgeOverrides;
    std::optional<double> bridgeFollowStructure;
    std::optional<int64_t> accentColors;
    std::optional<std::vector<ProjectLayerState>> layerStates;
    std::optional<ProjectSettings> settings;
    std::optional<std::vector<uint8_t>> embeddedImage;  // the picture file's bytes, unchanged
    std::optional<std::string> embeddedImageExt;        // lower case, without the dot
    // The work-image size the stored bridge ends and mask strokes refer to. The work size follows
    // the motif width, so a reader whose picture load gives another size rescales the points;
    // files without these keys are read as before.
    std::optional<int64_t> workWidth;
    std::optional<int64_t> workHeight;
    // The motif width the layers were separated at, when the work size is stored. It differs from
    // motifWidthMM once the width was changed after the separation (a width change alone separates
    // nothing anew); files without it were separated at motifWidthMM.
    std::optional<double> separationMotifWidthMM;

    StencilProjectDocument() = default;
    // The fourteen constructor fields; version is 1 and every other optional field absent.
    StencilProjectDocument(std::string baseName, std::optional<std::vector<uint8_t>> imageURLBookmark,
                           int64_t kLayers, double bridgeWidth, bool splitMode, bool isBleachMode,
                           bool isAdhesive, double rdpEpsilon, double motifWidthMM,
                           std::map<int64_t, std::vector<BridgePair>> manualBridgesPerLayer,
                           std::optional<BridgeStyle> bridgeStyle = std::nullopt,
                           std::optional<double> maxBridgeLengthMM = std::nullopt,
                           std::optional<bool> removeBackground = std::nullopt,
                           std::optional<int64_t> backgroundMaskGrow = std::nullopt);

    // JSON object of the document (present optional keys only). Throws EncodingError when a
    // double anywhere is not finite.
    OrderedJson toJson() const { return toJson(false); }
    // The same with the carried bytes (embeddedImage, patternFoilsData), where present, as empty texts: for
    // a writer that puts their Base64 in itself.
    OrderedJson toJson(bool carriedBytesLeftEmpty) const;
    // Throws DecodingError: a missing or null required key, a wrong JSON type anywhere (reserved
    // keys included), a bridgeStyle text that is not one of the four, a manualBridgesPerLayer
    // member name that is not a decimal integer, invalid Base64, or a non-finite number.
    static StencilProjectDocument fromJson(const JsonReader& reader);

    // Compact UTF-8 JSON bytes, the same text as toJson() gives; nothing when encoding fails (a non-finite
    // number). The carried bytes are written as Base64 straight into the result, never held as text besides.
    std::optional<std::vector<uint8_t>> encode() const;
    // All or nothing: nothing when the bytes are not a document of this form, exceed the limits of
    // ProjectFileLimits or do not fit into memory (decodeProjectFile tells which).
    static std::optional<StencilProjectDocument> decode(std::string_view bytes);

    // The stored bridges of every layer by position (an entry per layer, empty lists included).
    static std::map<int64_t, std::vector<BridgePair>> bridgesByPosition(const std::vector<StencilLayer>& layers);

    // The reader's fallback when there are no layer states: every entry of manualBridgesPerLayer
    // whose key is a position of `layers` (0 ≤ key < count) replaces that layer's manual bridges;
    // other keys are ignored. Returns the positions that were set, ascending.
    std::vector<int> restoreBridgesByPosition(std::vector<StencilLayer>& layers) const;

    // Fits the stored bridge ends (manualBridgesPerLayer and layerStates) and mask strokes to a
    // work image of width × height: when the document names a usable work size (both sides at
    // least 1) that differs, x is scaled by width ÷ workWidth, y by height ÷ workHeight and stroke
    // radii by their mean, and the work size becomes the new one. Returns whether it scaled;
    // a document without a work size, or a size that is not positive, is left unchanged.
    bool fitEditsToWorkSize(int width, int height);
};

// The bytes by which the project decides whether it has unsaved changes: the document encoded,
// decoded again, without imageURLBookmark and the settings' activeLayerIndex, encoded with sorted
// keys, followed by the UTF-8 bytes of the picture path. Nothing when encoding fails.
std::optional<std::vector<uint8_t>> changeFingerprint(const StencilProjectDocument& document,
                                                      std::string_view picturePath);

} // namespace stencil
