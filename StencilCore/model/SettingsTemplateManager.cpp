#include "StencilCore/model/SettingsTemplateManager.h"

#include "StencilCore/model/LibraryStorage.h"

#include <algorithm>

namespace stencil {

SettingsTemplateManager::SettingsTemplateManager(PreferencesStore& store) : store_(store) {
    auto data = store_.data(storageKey);
    if (!data) return;
    if (auto decoded = LibraryStorage::decodeList<SettingsTemplate>(*data)) {
        setTemplates(std::move(*decoded));
    } else {
        unreadableData_ = std::move(*data);
    }
}

void SettingsTemplateManager::setTemplates(std::vector<SettingsTemplate> templates) {
    observers_.notifyWillChange("templates");
    templates_ = std::move(templates);
}

void SettingsTemplateManager::add(const SettingsTemplate& settingsTemplate) {
    observers_.notifyWillChange("templates");
    std::erase_if(templates_, [&](const SettingsTemplate& t) { return t.name == settingsTemplate.name; });
    templates_.push_back(settingsTemplate);
    saveTemplates();
}

void SettingsTemplateManager::remove(const SettingsTemplate& settingsTemplate) {
    observers_.notifyWillChange("templates");
    std::erase_if(templates_, [&](const SettingsTemplate& t) { return t.id == settingsTemplate.id; });
    saveTemplates();
}

void SettingsTemplateManager::saveTemplates() {
    auto data = LibraryStorage::encodeList(templates_);
    if (!data) return;
    if (unreadableData_) {
        // The list that could not be read is about to be replaced; keep its bytes.
        store_.setData(LibraryStorage::backupKey(storageKey), *unreadableData_);
        unreadableData_.reset();
    }
    store_.setData(storageKey, *data);
}

} // namespace stencil
