#pragma once

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/Observable.h"
#include "StencilCore/model/SettingsTemplate.h"

#include <optional>
#include <vector>

namespace stencil {

// The library of settings templates (no built-ins). A main-thread object; observers are told
// before every change of the published property "templates".
class SettingsTemplateManager {
public:
    static constexpr const char* storageKey = "Pellmor_SettingsTemplates";

    // Reads the stored list once from `store` (which must outlive the manager); writes nothing.
    // Undecodable data leaves the list empty; its bytes are kept under storageKey + "_Backup"
    // when the first add or remove writes over them.
    explicit SettingsTemplateManager(PreferencesStore& store);

    ObserverList& observers() { return observers_; }

    const std::vector<SettingsTemplate>& templates() const { return templates_; }
    void setTemplates(std::vector<SettingsTemplate> templates);

    // In the newest stored list, replaces every template of the same name (exact text) by this one at the
    // end; stores.
    void add(const SettingsTemplate& settingsTemplate);
    // Removes every template with the same id from the newest stored list; stores, also when nothing was
    // removed.
    void remove(const SettingsTemplate& settingsTemplate);
    // Stores this window's changes of the list (since it was last read or stored) merged into the newest
    // stored list, and takes the result; nothing is written when encoding fails.
    void saveTemplates();
    // Takes in the templates another window stored meanwhile; this window's unsaved changes stay on them.
    void reloadTemplates();

private:
    PreferencesStore& store_;
    ObserverList observers_;
    std::vector<SettingsTemplate> templates_;
    std::vector<SettingsTemplate> storedTemplates_;  // as last read from or written to the store
    std::optional<std::vector<uint8_t>> unreadableData_;  // kept until it is about to be overwritten

    // Stores this window's changes plus `change` merged into the newest stored list and takes the result.
    template <class Fn>
    void storeTemplates(Fn&& change);
};

} // namespace stencil
