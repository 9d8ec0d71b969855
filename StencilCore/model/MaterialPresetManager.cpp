/*
 * Keeps one window's material profiles in step with a list that other windows also change.
 * `presets_` is what this window shows and `storedPresets_` the base it last shared with the
 * store; their difference is the unsaved work. Saving, adding and deleting all go through
 * storePresets, which merges that difference into the newest stored list before applying the
 * requested change.
 */
#include "StencilCore/model/MaterialPresetManager.h"

#include "StencilCore/model/LibraryStorage.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace stencil {

// Loading may already write to the store, when the built-ins are needed or the migration runs.
MaterialPresetManager::MaterialPresetManager(PreferencesStore& store) : store_(store) {
    loadPresets();
}

void MaterialPresetManager::setPresets(std::vector<MaterialPreset> presets) {
    observers_.notifyWillChange("presets");
    presets_ = std::move(presets);
}

template <class Fn>
void MaterialPresetManager::storePresets(Fn&& change) {
    auto stored = LibraryStorage::storeMerged(store_, storageKey, storedPresets_, presets_, change);
    // The base moves only after a successful write; otherwise the changes must still show as a
    // difference, so that the next merge carries them again.
    if (stored.stored) storedPresets_ = stored.list;
    if (stored.list != presets_) setPresets(std::move(stored.list));
}

void MaterialPresetManager::loadPresets() {
    std::optional<std::vector<MaterialPreset>> decoded;
    if (auto data = store_.data(storageKey)) {
        decoded = LibraryStorage::decodeList<MaterialPreset>(*data);
        // The built-ins are about to overwrite what the user had; keep it where it can be found.
        if (!decoded) store_.setData(LibraryStorage::backupKey(storageKey), *data);
    }

    if (!decoded || decoded->empty()) {
        // Another window may have stored its list since: the built-ins only go into an empty one.
        setPresets({});
        // With both lists empty there are no changes of this window to merge, so a list stored
        // meanwhile is taken unchanged, and the built-ins go in only if nothing is there.
        storedPresets_.clear();
        storePresets([](std::vector<MaterialPreset>& list) {
            if (list.empty()) list = MaterialPreset::standardDefaults();
        });
        return;
    }

    // Copied before the migration edits the records, so the merge sees the new bleeds as this
    // window's changes. With the migrated list as base, it would find no difference and return the
    // old values.
    storedPresets_ = *decoded;
    if (store_.boolean(migrationFlagKey)) {
        setPresets(std::move(*decoded));
        return;
    }

    std::set<std::string> builtInNames;
    for (const MaterialPreset& p : MaterialPreset::standardDefaults()) builtInNames.insert(p.name);
    for (MaterialPreset& p : *decoded) {
        if (builtInNames.count(p.name)) p.bleed = 1;
        // For example, 6 becomes 4 and -1 becomes 0.
        p.bleed = std::fmin(std::fmax(p.bleed, 0.0), 4.0);
    }
    store_.setBoolean(migrationFlagKey, true);
    setPresets(std::move(*decoded));
    savePresets();
}

void MaterialPresetManager::savePresets() {
    storePresets([](std::vector<MaterialPreset>&) {});
}

void MaterialPresetManager::reloadPresets() {
    auto reloaded = LibraryStorage::reloadMerged(store_, storageKey, storedPresets_, presets_);
    if (!reloaded) return;
    // The base is the stored list without the unsaved changes; using the merged list would make
    // them look already saved.
    storedPresets_ = std::move(reloaded->stored);
    if (reloaded->list != presets_) setPresets(std::move(reloaded->list));
}

MaterialPreset MaterialPresetManager::addPreset(const std::string& name, double bridgeWidth, double bleed,
                                                double cleanVal, double frameMarginMM, double speedMMPerSec) {
    MaterialPreset preset{Uuid::random(), name, bridgeWidth, bleed, cleanVal, frameMarginMM, speedMMPerSec, 0};
    // Appended after the merge, so it lands behind profiles other windows added; unsaved edits are
    // stored along with it.
    storePresets([&preset](std::vector<MaterialPreset>& list) { list.push_back(preset); });
    return preset;
}

void MaterialPresetManager::deletePreset(int index) {
    if (index < 0 || index >= static_cast<int>(presets_.size())) return;
    if (presets_.size() < 2) return;
    // By id: another window may have added or removed profiles before it meanwhile.
    const Uuid id = presets_[static_cast<std::size_t>(index)].id;
    storePresets([&id](std::vector<MaterialPreset>& list) {
        // Checked again on the merged list: this window may show two profiles while another has
        // already deleted one, and the last must stay.
        if (list.size() < 2) return;
        std::erase_if(list, [&id](const MaterialPreset& p) { return p.id == id; });
    });
}

} // namespace stencil
