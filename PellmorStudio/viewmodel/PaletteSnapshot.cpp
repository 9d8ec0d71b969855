#include "viewmodel/PaletteSnapshot.h"

PaletteSnapshot::PaletteSnapshot(const stencil::PaletteManager& source) : manager_(store_)
{
    manager_.setPalettes(source.palettes());
    manager_.setNameOverrides(source.nameOverrides());
    manager_.setRecipeLines(source.recipeLines());
    manager_.setActivePaletteIndex(source.activePaletteIndex());
    manager_.setAutoNameSuffix(source.autoNameSuffix());
}
