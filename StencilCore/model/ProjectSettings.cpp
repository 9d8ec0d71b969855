/*
 * Moves the project settings between optional fields and a JSON object, and works out the values
 * to apply where a field is absent. toJson and fromJson both walk forEachField, which hands each
 * key and field to put or take. The ForReading methods fill in defaults only when asked and leave
 * the fields unchanged, so an absent setting stays absent when the project is saved again.
 */
#include "StencilCore/model/ProjectSettings.h"

#include "StencilCore/model/ModelJson.h"
#include "StencilCore/model/ProjectValueLimits.h"

namespace stencil {

namespace {

// An absent value writes no key at all, not a null. Doubles take their own branch so that a
// non-finite number is refused instead of written.
template <class T>
void put(OrderedJson& j, const char* key, const std::optional<T>& value) {
    if (!value) return;
    if constexpr (std::is_same_v<T, double>) {
        j[key] = JsonValue::number(*value);
    } else {
        j[key] = *value;
    }
}

// The counterpart of put: T comes from the field's type, so the declaration in the struct decides
// how the key is read. Doubles again go through a finite check.
template <class T>
void take(const JsonReader& r, const char* key, std::optional<T>& field) {
    if constexpr (std::is_same_v<T, double>) {
        field = ModelJson::optionalFinite(r, key);
    } else {
        field = r.optional<T>(key);
    }
}

// One list of the fields for both directions keeps the key texts and the order in one place.
template <class S, class Fn>
void forEachField(S& s, Fn&& fn) {
    // S is const when writing and mutable when reading, so one list serves both. A field left out
    // here is neither saved nor read, and changing a key text makes the value in existing files
    // read as absent.
    fn("substrate", s.substrate);
    fn("tracingEngine", s.tracingEngine);
    fn("bleedPx", s.bleedPx);
    fn("cleanVal", s.cleanVal);
    fn("frameMarginMM", s.frameMarginMM);
    fn("minWebMM", s.minWebMM);
    fn("passmarksEnabled", s.passmarksEnabled);
    fn("engraveText", s.engraveText);
    fn("weedingLines", s.weedingLines);
    fn("weedingGridMM", s.weedingGridMM);
    fn("weedingGapMM", s.weedingGapMM);
    fn("spraySimEnabled", s.spraySimEnabled);
    fn("spraySoftness", s.spraySoftness);
    fn("sprayGrain", s.sprayGrain);
    fn("spraySpatter", s.spraySpatter);
    fn("sprayFlow", s.sprayFlow);
    fn("sprayGunID", s.sprayGunID);
    fn("spraySeed", s.spraySeed);
    fn("activeLayerIndex", s.activeLayerIndex);
    fn("substrateToleranceDE", s.substrateToleranceDE);
    fn("stableBridges", s.stableBridges);
    fn("bridgeMaxSpanMM", s.bridgeMaxSpanMM);
    fn("formatID", s.formatID);
    fn("formatLandscape", s.formatLandscape);
    fn("formatCustomW", s.formatCustomW);
    fn("formatCustomH", s.formatCustomH);
    fn("subFoilCount", s.subFoilCount);
}

} // namespace

OrderedJson ProjectSettings::toJson() const {
    OrderedJson j = OrderedJson::object();
    forEachField(*this, [&j](const char* key, const auto& field) { put(j, key, field); });
    return j;
}

ProjectSettings ProjectSettings::fromJson(const JsonReader& reader) {
    if (!reader.isObject()) reader.fail("expected an object");
    ProjectSettings s;
    forEachField(s, [&reader](const char* key, auto& field) { take(reader, key, field); });
    return s;
}

// Absent and unknown texts both give the default. The unknown text itself stays in `substrate`, so
// toJson writes it back unchanged.
SubstrateBackground ProjectSettings::substrateForReading() const {
    const SubstrateBackground fallback = SettingValues::defaults().substrate;
    if (!substrate) return fallback;
    return SubstrateBackgrounds::fromRawValue(*substrate).value_or(fallback);
}

// There is no default here, unlike the other ForReading methods: an empty result tells the caller
// to keep its current tracer.
std::optional<TracingEngine> ProjectSettings::tracerForReading() const {
    if (!tracingEngine) return std::nullopt;
    return TracingEngines::fromRawValue(*tracingEngine);
}

// The default replaces only an absent value; a stored one is returned without a range check. The
// same holds for the getters down to formatCustomHForReading.
double ProjectSettings::substrateToleranceDEForReading() const {
    return substrateToleranceDE.value_or(SettingValues::defaults().substrateToleranceDE);
}
bool ProjectSettings::stableBridgesForReading() const {
    return stableBridges.value_or(SettingValues::defaults().stableBridges);
}
double ProjectSettings::bridgeMaxSpanMMForReading() const {
    return bridgeMaxSpanMM.value_or(SettingValues::defaults().bridgeMaxSpanMM);
}
std::string ProjectSettings::formatIDForReading() const {
    return formatID.value_or(SettingValues::defaults().formatID);
}
bool ProjectSettings::formatLandscapeForReading() const {
    return formatLandscape.value_or(SettingValues::defaults().formatLandscape);
}
double ProjectSettings::formatCustomWForReading() const {
    return formatCustomW.value_or(SettingValues::defaults().formatCustomW);
}
double ProjectSettings::formatCustomHForReading() const {
    return formatCustomH.value_or(SettingValues::defaults().formatCustomH);
}

// The limit is applied after the default, so it covers stored values too: 0 gives 1 and 12 gives
// 8.
int ProjectSettings::subFoilCountForReading() const {
    return ProjectValueLimits::subFoilCount.clamp(subFoilCount.value_or(SettingValues::defaults().subFoilCount));
}

} // namespace stencil
