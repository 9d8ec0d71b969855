#include "StencilCore/model/MaterialPresetManager.h"

#include "StencilCore/model/LibraryStorage.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace stencil {

MaterialPresetManager::MaterialPresetManager(PreferencesStore& store) : store_(store) {
    loadPresets();
}

void MaterialPresetManager::setPresets(std::vector<MaterialPreset> presets) {
    observers_.notifyWillChange("presets");
    presets_ = std::move(presets);
}

void MaterialPresetManager::loadPresets() {
    std::optional<std::vector<MaterialPreset>> decoded;
    if (auto data = store_.data(storageKey)) {
        decoded = LibraryStorage::decodeList<MaterialPreset>(*data);
        // The built-ins are about to overwrite what the user had; keep it where it can be found.
        if (!decoded) store_.setData(LibraryStorage::backupKey(storageKey), *data);
    }

    if (!decoded || decoded->empty()) {
        setPresets(MaterialPreset::standardDefaults());
        savePresets();
        return;
    }

    if (store_.boolean(migrationFlagKey)) {
        setPresets(std::move(*decoded));
        return;
    }

    std::set<std::string> builtInNames;
    for (const MaterialPreset& p : MaterialPreset::standardDefaults()) builtInNames.insert(p.name);
    for (MaterialPreset& p : *decoded) {
        if (builtInNames.count(p.name)) p.bleed = 1;
        p.bleed = std::fmin(std::fmax(p.bleed, 0.0), 4.0);
    }
    store_.setBoolean(migrationFlagKey, true);
    setPresets(std::move(*decoded));
    savePresets();
}

void MaterialPresetManager::savePresets() {
    LibraryStorage::storeList(store_, storageKey, presets_);
}

MaterialPreset MaterialPresetManager::addPreset(const std::string& name, double bridgeWidth, double bleed,
                                                double cleanVal, double frameMarginMM, double speedMMPerSec) {
    MaterialPreset preset{Uuid::random(), name, bridgeWidth, bleed, cleanVal, frameMarginMM, speedMMPerSec, 0};
    modifyPresets([&preset](std::vector<MaterialPreset>& list) { list.push_back(preset); });
    savePresets();
    return preset;
}

void MaterialPresetManager::deletePreset(int index) {
    if (index < 0 || index >= static_cast<int>(presets_.size())) return;
    if (presets_.size() < 2) return;
    modifyPresets([index](std::vector<MaterialPreset>& list) { list.erase(list.begin() + index); });
    savePresets();
}

} // namespace stencil
