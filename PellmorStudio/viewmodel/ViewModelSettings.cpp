/*
 * Translates between the view model and a SettingValues record through a compile-time table with
 * one row per field, each holding a function to read the value and one to write it. Reading walks
 * the whole table; writing walks the same table but skips fields missing from the caller's choice,
 * which is kept as a bit set. The order of the rows is the order in which the setters run, and
 * some setters depend on it. A static assertion therefore ties the table to the Field enumeration.
 */
#include "viewmodel/ViewModelSettings.h"

#include <iterator>

#include "viewmodel/StencilProjectViewModel.h"

namespace ViewModelSettings {

namespace {

using stencil::SettingValues;
using VM = StencilProjectViewModel;

// Where one value of the record lives in the view model: read into the record, written from it.
struct Mapping {
    Field field;
    // Plain function pointers, which lambdas without captures convert to. That keeps the table
    // constexpr and lets the order be checked while compiling.
    void (*read)(const VM&, SettingValues&);
    void (*write)(VM&, const SettingValues&);
};

// A plain property of the view model: its setter emits nothing.
#define PLAIN(name, setter) \
    {Field::name, [](const VM& vm, SettingValues& v) { v.name = vm.name(); }, [](VM& vm, const SettingValues& v) { vm.setter(v.name); }}
// A published property with its getter and setter.
#define PUBLISHED(name, getter, setter)                                                   \
    {Field::name, [](const VM& vm, SettingValues& v) { v.name = vm.getter(); },           \
     [](VM& vm, const SettingValues& v) { vm.setter(v.name); }}
// A published text property, held by the view model as a QString.
#define PUBLISHED_TEXT(name, setter)                                                      \
    {Field::name, [](const VM& vm, SettingValues& v) { v.name = vm.name().toStdString(); }, \
     [](VM& vm, const SettingValues& v) { vm.setter(QString::fromStdString(v.name)); }}

// A new setting needs an enumerator in Field and a row at the same position here. The first macro
// argument names both the enumerator and the record's member, while getter and setter may be
// called differently: the `tracingEngine` row fills `v.tracingEngine` from `vm.selectedEngine()`.
constexpr Mapping mappings[] = {
    PLAIN(kLayers, setKLayers),
    PLAIN(rdpEpsilon, setRdpEpsilon),
    PLAIN(bleedPx, setBleedPx),
    PLAIN(cleanVal, setCleanVal),
    PLAIN(bridgeWidth, setBridgeWidth),
    PUBLISHED(tracingEngine, selectedEngine, setSelectedEngine),
    PUBLISHED(splitMode, splitMode, setSplitMode),
    PUBLISHED(isAdhesive, isAdhesive, setIsAdhesive),
    PUBLISHED(isBleachMode, isBleachMode, setIsBleachMode),
    PUBLISHED(bridgeStyle, bridgeStyle, setBridgeStyle),
    PUBLISHED(maxBridgeLengthMM, maxBridgeLengthMM, setMaxBridgeLengthMM),
    PUBLISHED(substrate, substrate, setSubstrate),
    PUBLISHED(substrateToleranceDE, substrateToleranceDE, setSubstrateToleranceDE),
    PUBLISHED(stableBridges, stableBridges, setStableBridges),
    PUBLISHED(bridgeMaxSpanMM, bridgeMaxSpanMM, setBridgeMaxSpanMM),
    PUBLISHED(removeBackground, removeBackground, setRemoveBackground),
    PUBLISHED(backgroundMaskGrow, backgroundMaskGrow, setBackgroundMaskGrow),
    PUBLISHED_TEXT(formatID, setFormatID),
    PUBLISHED(formatLandscape, formatLandscape, setFormatLandscape),
    PUBLISHED(formatCustomW, formatCustomW, setFormatCustomW),
    PUBLISHED(formatCustomH, formatCustomH, setFormatCustomH),
    PUBLISHED(subFoilCount, subFoilCount, setSubFoilCount),
    PUBLISHED(overcutMM, overcutMM, setOvercutMM),
    PUBLISHED(enableWeedingLines, enableWeedingLines, setEnableWeedingLines),
    PUBLISHED(weedingGridMM, weedingGridMM, setWeedingGridMM),
    PUBLISHED(weedingGapMM, weedingGapMM, setWeedingGapMM),
    PUBLISHED(passmarksEnabled, passmarksEnabled, setPassmarksEnabled),
    PUBLISHED(enableEngraveText, enableEngraveText, setEnableEngraveText),
    PUBLISHED(minWebMM, minWebMM, setMinWebMM),
    PUBLISHED(spraySimEnabled, spraySimEnabled, setSpraySimEnabled),
    PUBLISHED(spraySoftness, spraySoftness, setSpraySoftness),
    PUBLISHED(sprayGrain, sprayGrain, setSprayGrain),
    PUBLISHED(spraySpatter, spraySpatter, setSpraySpatter),
    PUBLISHED(sprayFlow, sprayFlow, setSprayFlow),
    PUBLISHED_TEXT(sprayGunID, setSprayGunID),
    PUBLISHED(spraySeed, spraySeed, setSpraySeed),
    {Field::motifWidthMM, [](const VM& vm, SettingValues& v) { v.motifWidthMM = vm.motifWidthMM(); },
     [](VM& vm, const SettingValues& v) { vm.setMotifWidthMM(v.motifWidthMM); }},
    {Field::frameMarginMM,
     [](const VM& vm, SettingValues& v) {
         // The view model may hold no margin yet, but the record needs a number. Applying such a
         // record afterwards hands that default over as a real margin.
         v.frameMarginMM = vm.frameMarginMM().value_or(SettingValues::defaults().frameMarginMM);
     },
     [](VM& vm, const SettingValues& v) { vm.setFrameMarginMM(v.frameMarginMM); }},
};

#undef PLAIN
#undef PUBLISHED
#undef PUBLISHED_TEXT

// Every field once, in the fields' order: the writing order is the order of the table.
constexpr bool inFieldOrder()
{
    // `Field::count` stands last in the enumeration, so its value is the number of fields before
    // it. A forgotten or surplus row already fails here.
    if (std::size(mappings) != std::size_t(Field::count)) return false;
    // With equal sizes, a match at every position also rules out duplicates and gaps. `sprayFlow`
    // has the value 33 and `sprayGunID` 34; swapping their rows would stop the build instead of
    // letting the flow setter run after the gun id.
    for (std::size_t i = 0; i < std::size(mappings); ++i)
        if (mappings[i].field != Field(i)) return false;
    return true;
}
static_assert(inFieldOrder(), "one mapping per field, in the order of ViewModelSettings::Field");

}  // namespace

// The default empty list makes an empty choice, and naming a field twice has no further effect.
Fields::Fields(std::initializer_list<Field> fields)
{
    for (Field field : fields) add(field);
}

// The set has exactly `Field::count` bits, so setting all of them selects each real field and
// nothing else. It is a handy start for "everything except", by removing fields from the result.
Fields Fields::all()
{
    Fields fields;
    fields.bits_.set();
    return fields;
}

// Returns the object itself for chaining. `Field::count` is no valid argument: its position lies
// past the last bit and makes the bitset throw.
Fields& Fields::add(Field field)
{
    bits_.set(std::size_t(field));
    return *this;
}

Fields& Fields::remove(Field field)
{
    bits_.reset(std::size_t(field));
    return *this;
}

Fields& Fields::remove(std::initializer_list<Field> fields)
{
    for (Field field : fields) remove(field);
    return *this;
}

// Starts from a default-constructed record, so values without a row in the table keep what that
// construction gave them.
stencil::SettingValues current(const StencilProjectViewModel& vm)
{
    SettingValues values;
    for (const Mapping& mapping : mappings) mapping.read(vm, values);
    return values;
}

// Loops over the table rather than over the chosen fields, so the order in which a caller lists
// them is irrelevant: a choice of {sprayGunID, spraySoftness} still writes the softness first and
// the gun id after it.
void apply(StencilProjectViewModel& vm, const stencil::SettingValues& values, const Fields& fields)
{
    for (const Mapping& mapping : mappings)
        if (fields.contains(mapping.field)) mapping.write(vm, values);
}

}  // namespace ViewModelSettings
