#pragma once
// A copy of the colour library for work on another thread: a background export reads it while the user
// may go on editing the original palettes, names and recipes.

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"

#include <array>
#include <string>
#include <vector>

class PaletteSnapshot {
public:
    explicit PaletteSnapshot(const stencil::PaletteManager& source);
    // A copy whose automatic name suffixes are those of `colors` (a picture's layers), labelled with
    // `shadeLabels`, as the window names the layers of a picture it shows.
    PaletteSnapshot(const stencil::PaletteManager& source, const std::vector<stencil::StencilColor>& colors,
                    const std::array<std::string, 3>& shadeLabels);
    PaletteSnapshot(const PaletteSnapshot&) = delete;
    PaletteSnapshot& operator=(const PaletteSnapshot&) = delete;

    const stencil::PaletteManager& manager() const { return manager_; }

private:
    stencil::InMemoryPreferencesStore store_;  // declared first: the manager keeps a reference to it
    stencil::PaletteManager manager_;
};
