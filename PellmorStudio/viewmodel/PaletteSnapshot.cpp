/*
 * Copies the library value by value into a manager built on this object's own in-memory store, not
 * on the original's. The second constructor makes that copy first and then has the suffixes worked
 * out anew for the given colours.
 */
#include "viewmodel/PaletteSnapshot.h"

PaletteSnapshot::PaletteSnapshot(const stencil::PaletteManager& source) : manager_(store_)
{
    manager_.setPalettes(source.palettes());
    manager_.setNameOverrides(source.nameOverrides());
    manager_.setRecipeLines(source.recipeLines());
    manager_.setActivePaletteIndex(source.activePaletteIndex());
    manager_.setAutoNameSuffix(source.autoNameSuffix());
}

PaletteSnapshot::PaletteSnapshot(const stencil::PaletteManager& source, const std::vector<stencil::StencilColor>& colors,
                                 const std::array<std::string, 3>& shadeLabels)
    : PaletteSnapshot(source)
{
    manager_.updateAutoNameSuffixes(colors, shadeLabels);
}
