#pragma once
// A copy of the colour library for work on another thread: a background export reads it while the user
// may go on editing the original palettes, names and recipes.

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"

class PaletteSnapshot {
public:
    explicit PaletteSnapshot(const stencil::PaletteManager& source);
    PaletteSnapshot(const PaletteSnapshot&) = delete;
    PaletteSnapshot& operator=(const PaletteSnapshot&) = delete;

    const stencil::PaletteManager& manager() const { return manager_; }

private:
    stencil::InMemoryPreferencesStore store_;  // declared first: the manager keeps a reference to it
    stencil::PaletteManager manager_;
};
