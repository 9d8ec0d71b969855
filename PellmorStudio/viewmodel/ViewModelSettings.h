#pragma once
// The view model's settings read as one record and written back from one, for the reset, settings
// templates and project files. The values and their defaults are described by stencil::SettingValues;
// this is the one place that says which member of the view model holds which of them.

#include <bitset>
#include <cstddef>
#include <initializer_list>

#include "StencilCore/model/SettingValues.h"

class StencilProjectViewModel;

namespace ViewModelSettings {

// The record's values the view model holds, in the order they are written: the record's own order, which
// puts the spray values before the spray gun (a spray setter switches the gun to "custom", so a gun id
// written after them wins). The passmark size, hole diameter and passmark type are held by the main
// window only.
enum class Field {
    kLayers, rdpEpsilon, bleedPx, cleanVal, bridgeWidth, tracingEngine, splitMode, isAdhesive, isBleachMode,
    bridgeStyle, maxBridgeLengthMM, substrate, substrateToleranceDE, stableBridges, bridgeMaxSpanMM,
    removeBackground, backgroundMaskGrow,
    formatID, formatLandscape, formatCustomW, formatCustomH, subFoilCount, overcutMM, enableWeedingLines,
    weedingGridMM, weedingGapMM, passmarksEnabled, enableEngraveText, minWebMM,
    spraySimEnabled, spraySoftness, sprayGrain, spraySpatter, sprayFlow, sprayGunID, spraySeed,
    motifWidthMM, frameMarginMM,
    count
};

// A choice of fields.
class Fields {
public:
    Fields(std::initializer_list<Field> fields = {});
    static Fields all();
    bool contains(Field field) const { return bits_.test(std::size_t(field)); }
    Fields& add(Field field);
    Fields& remove(Field field);
    Fields& remove(std::initializer_list<Field> fields);

private:
    std::bitset<std::size_t(Field::count)> bits_;
};

// The current settings. Of the sizes the main window holds, the motif width and frame margin are the
// project's copies (the margin's default when none was handed over); the others keep their defaults.
stencil::SettingValues current(const StencilProjectViewModel& vm);

// Writes the chosen fields of `values` to the view model through its setters, in the fields' order. A
// tracer change starts a re-trace unless the view model suppresses it; the motif width and frame margin
// are handed over as by the main window.
void apply(StencilProjectViewModel& vm, const stencil::SettingValues& values, const Fields& fields = Fields::all());

}  // namespace ViewModelSettings
