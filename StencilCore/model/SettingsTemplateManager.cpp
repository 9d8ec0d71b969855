/*
 * Keeps this window's template list in step with the list in the preferences store, which other
 * windows may change too. templates_ is the list in use and storedTemplates_ the baseline that
 * shows which changes are this window's own. Adding, removing and saving all go through
 * storeTemplates, while setTemplates changes only the list in memory.
 */
#include "StencilCore/model/SettingsTemplateManager.h"

#include "StencilCore/model/LibraryStorage.h"

#include <algorithm>

namespace stencil {

SettingsTemplateManager::SettingsTemplateManager(PreferencesStore& store) : store_(store) {
    auto data = store_.data(storageKey);
    if (!data) return;
    if (auto decoded = LibraryStorage::decodeList<SettingsTemplate>(*data)) {
        // Copied first, because the next line moves the list away.
        storedTemplates_ = *decoded;
        setTemplates(std::move(*decoded));
    } else {
        unreadableData_ = std::move(*data);
    }
}

void SettingsTemplateManager::setTemplates(std::vector<SettingsTemplate> templates) {
    // Observers are told before the assignment, so templates() still returns the old list to them.
    observers_.notifyWillChange("templates");
    templates_ = std::move(templates);
}

template <class Fn>
void SettingsTemplateManager::storeTemplates(Fn&& change) {
    if (unreadableData_) {
        // The list that could not be read is about to be replaced; keep its bytes.
        store_.setData(LibraryStorage::backupKey(storageKey), *unreadableData_);
        // Cleared so that later stores do not write the backup again.
        unreadableData_.reset();
    }
    auto stored = LibraryStorage::storeMerged(store_, storageKey, storedTemplates_, templates_, change);
    // After a failed write the old baseline stays, so the changes still count as unsaved for the
    // next store.
    if (stored.stored) storedTemplates_ = stored.list;
    setTemplates(std::move(stored.list));
}

void SettingsTemplateManager::add(const SettingsTemplate& settingsTemplate) {
    storeTemplates([&settingsTemplate](std::vector<SettingsTemplate>& list) {
        // Matches by name, whereas remove matches by id.
        std::erase_if(list, [&](const SettingsTemplate& t) { return t.name == settingsTemplate.name; });
        list.push_back(settingsTemplate);
    });
}

void SettingsTemplateManager::remove(const SettingsTemplate& settingsTemplate) {
    storeTemplates([&settingsTemplate](std::vector<SettingsTemplate>& list) {
        std::erase_if(list, [&](const SettingsTemplate& t) { return t.id == settingsTemplate.id; });
    });
}

void SettingsTemplateManager::saveTemplates() {
    storeTemplates([](std::vector<SettingsTemplate>&) {});
}

void SettingsTemplateManager::reloadTemplates() {
    auto reloaded = LibraryStorage::reloadMerged(store_, storageKey, storedTemplates_, templates_);
    if (!reloaded) return;
    storedTemplates_ = std::move(reloaded->stored);
    unreadableData_.reset();  // replaced by another window
    // An unchanged list causes no notification.
    if (reloaded->list != templates_) setTemplates(std::move(reloaded->list));
}

} // namespace stencil
