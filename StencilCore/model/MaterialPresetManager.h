#pragma once

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/MaterialPreset.h"
#include "StencilCore/model/Observable.h"

#include <string>
#include <vector>

namespace stencil {

// The library of material profiles. A main-thread object; observers are told before every
// change of the published property "presets".
class MaterialPresetManager {
public:
    static constexpr const char* storageKey = "Pellmor_CustomMaterialPresets";
    // True once the stored profiles went through the one-time bleed migration.
    static constexpr const char* migrationFlagKey = "Pellmor_BleedDefault025";

    // Loads the profiles from `store`, which must outlive the manager.
    explicit MaterialPresetManager(PreferencesStore& store);

    ObserverList& observers() { return observers_; }

    const std::vector<MaterialPreset>& presets() const { return presets_; }
    void setPresets(std::vector<MaterialPreset> presets);
    // Changes the list in place (observers are told first). Stored only by savePresets(), which merges the
    // change into what other windows stored meanwhile.
    template <class Fn>
    void modifyPresets(Fn&& change) {
        observers_.notifyWillChange("presets");
        change(presets_);
    }

    // Replaces the list from the store. A decodable non-empty list is taken as it is once the
    // migration flag is set; without the flag, profiles named like a built-in get bleed 1, every
    // bleed is limited to 0…4, the flag is set and the list stored. Otherwise the built-ins are
    // taken and stored (the flag stays unset), after an undecodable list's bytes were kept under
    // storageKey + "_Backup".
    void loadPresets();
    // Stores this window's changes of the profiles (since they were last read or stored) merged into the
    // newest stored list, and takes the result; nothing is written when encoding fails.
    void savePresets();
    // Takes in the profiles another window stored meanwhile; this window's unsaved changes stay on them.
    void reloadPresets();

    // Appends to the newest stored list a profile with a fresh id and kerf 0 (values taken as given), stores, returns it.
    MaterialPreset addPreset(const std::string& name, double bridgeWidth, double bleed, double cleanVal,
                             double frameMarginMM, double speedMMPerSec);
    // Removes the profile at `index` (by its id from the newest stored list) and stores, unless the index is outside the list or it is
    // the last profile (then nothing happens and nothing is written).
    void deletePreset(int index);

private:
    PreferencesStore& store_;
    ObserverList observers_;
    std::vector<MaterialPreset> presets_;
    std::vector<MaterialPreset> storedPresets_;  // as last read from or written to the store

    // Stores this window's changes plus `change` merged into the newest stored list and takes the result.
    template <class Fn>
    void storePresets(Fn&& change);
};

} // namespace stencil
