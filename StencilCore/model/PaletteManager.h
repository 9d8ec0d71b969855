#pragma once

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/Observable.h"
#include "StencilCore/model/StencilColor.h"
#include "StencilCore/model/StencilPalette.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stencil {

// The library of named colour palettes and the naming of layer colours after the active
// palette. A main-thread object: observers (see observers()) are told before every change of a
// published property: "palettes", "nameOverrides", "recipeLines", "activePaletteIndex".
// autoNameSuffix is plain state and notifies nobody.
class PaletteManager {
public:
    using NameLocalizer = std::function<std::string(const std::string&)>;

    static constexpr const char* storageKey = "Pellmor_CustomPalettes";
    static constexpr const char* activeIndexKey = "Pellmor_ActivePaletteIndex";

    // Loads the palettes from `store`, which must outlive the manager.
    explicit PaletteManager(PreferencesStore& store);

    ObserverList& observers() { return observers_; }

    // Published state. setters notify first, then change.
    const std::vector<StencilPalette>& palettes() const { return palettes_; }
    void setPalettes(std::vector<StencilPalette> palettes);
    // Changes the list in place (observers are told first). Stored only by savePalettes(), which merges the
    // change into what other windows stored meanwhile.
    template <class Fn>
    void modifyPalettes(Fn&& change) {
        observers_.notifyWillChange("palettes");
        change(palettes_);
    }
    const std::map<std::string, std::string>& nameOverrides() const { return nameOverrides_; }
    void setNameOverrides(std::map<std::string, std::string> overrides);
    const std::map<std::string, std::string>& recipeLines() const { return recipeLines_; }
    void setRecipeLines(std::map<std::string, std::string> lines);
    int activePaletteIndex() const { return activePaletteIndex_; }
    // Notifies, sets and stores the index at once. Callers stay within the list.
    void setActivePaletteIndex(int index);

    // Plain state: the automatic suffix of a colour keyed by its hex text.
    const std::map<std::string, std::string>& autoNameSuffix() const { return autoNameSuffix_; }
    void setAutoNameSuffix(std::map<std::string, std::string> suffixes) { autoNameSuffix_ = std::move(suffixes); }

    // Process-wide translator of palette colour names (identity by default). Set it once at
    // start, before any manager exists.
    static NameLocalizer& nameLocalizer();
    // The four built-in palettes, built once per process with fresh ids.
    static const std::vector<StencilPalette>& defaultPalettes();

    // Replaces the palettes from the store: a decodable non-empty list is taken ("Standardfarben"
    // appended and the list stored when missing); otherwise the built-ins are taken and stored,
    // after an undecodable list's bytes were kept under storageKey + "_Backup". Then the stored
    // active index is clamped into the list and written back.
    void loadPalettes();
    // Stores this window's changes of the palettes (since they were last read or stored) merged into the
    // newest stored list, and takes the result; nothing is written when encoding fails.
    void savePalettes();
    // Takes in the palettes another window stored meanwhile; this window's unsaved changes stay on them.
    // The active palette stays the same palette while it exists.
    void reloadPalettes();

    // The palette at the clamped active index, or a fresh empty "Standard Airbrush" palette
    // (not added, not stored) when there are none.
    StencilPalette activePalette() const;
    // Appends a palette with the five starter colours to the newest stored list, makes it active, stores.
    void addPalette(const std::string& name);
    // Removes the active palette unless it is the only one; the index moves one back; stores.
    // An index outside the list removes nothing.
    void deleteCurrentPalette();

    // Name of the nearest colour of the active palette (CIE76), translated, with "≈ " when it is
    // farther than 20; the hex text of the colour when the palette is empty.
    std::string nearestPaletteColorName(uint8_t b, uint8_t g, uint8_t r) const;
    // nearestPaletteColorName plus " " and the colour's automatic suffix when it has one.
    std::string nearestPaletteName(uint8_t b, uint8_t g, uint8_t r) const;
    // The user's trimmed name for the colour when not empty, else nearestPaletteName.
    std::string getColorDescription(uint8_t b, uint8_t g, uint8_t r) const;
    // Recomputes autoNameSuffix: colours without a user name that share a nearest name get
    // light/mid/dark labels (two: L1, L3; three: L1, L2, L3; more: "1", "2", …) by falling
    // Rec.601 luma; other colours get no entry.
    void updateAutoNameSuffixes(const std::vector<StencilColor>& colors,
                                const std::array<std::string, 3>& suffixLabels);

private:
    PreferencesStore& store_;
    ObserverList observers_;
    std::vector<StencilPalette> palettes_;
    std::vector<StencilPalette> storedPalettes_;  // as last read from or written to the store
    std::map<std::string, std::string> nameOverrides_;
    std::map<std::string, std::string> autoNameSuffix_;
    std::map<std::string, std::string> recipeLines_;
    int activePaletteIndex_ = 0;

    std::optional<std::string> trimmedOverride(const std::string& hex) const;
    // Stores this window's changes plus `change` merged into the newest stored list and takes the result.
    void storePalettes(const std::function<void(std::vector<StencilPalette>&)>& change);
    // Takes `list` as the palettes, the active palette kept by id (else the index clamped into the list).
    void adoptPalettes(std::vector<StencilPalette> list);
};

} // namespace stencil
