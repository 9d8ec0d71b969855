/*
 * Translates between the view model's settings record and the project document through one table,
 * with a write and a read function per setting. Writing and reading both walk that table, so a
 * setting's two directions stay side by side. Reading lays file values over the values passed in
 * and strikes from the field set those the file lacks and the project keeps. A compile-time check
 * ties the table to the field list. The layer name maps are converted separately, between Qt and
 * standard strings.
 */
#include "viewmodel/ProjectFileMapping.h"

#include <iterator>
#include <type_traits>

#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/StencilProjectDocument.h"

namespace ProjectFileMapping {

namespace {

using stencil::ProjectSettings;
using stencil::SettingValues;
using stencil::StencilProjectDocument;
using ViewModelSettings::Field;

// Where one value of the record is kept in the file. `read` lays the file's value over the record's and
// answers false when the file lacks it and the record's value stays the project's own.
struct FileMapping {
    Field field;
    // Plain function pointers, which lambdas without captures convert to, so the table can be
    // constexpr. Null in either place means the loops below pass over the field in that direction.
    void (*write)(const SettingValues&, StencilProjectDocument&, ProjectSettings&);
    bool (*read)(const StencilProjectDocument&, const ProjectSettings&, SettingValues&);
};

// Makes the conversion explicit where the record and the document hold the same setting in
// different types. The macros take the target type from the member being assigned, so an entry
// names no types itself.
template <class To, class From>
To castTo(const From& value)
{
    return static_cast<To>(value);
}

// A required top-level key of the document.
#define TOP(name, key)                                                                                       \
    {Field::name, [](const SettingValues& v, StencilProjectDocument& d, ProjectSettings&) {                 \
         d.key = castTo<std::decay_t<decltype(d.key)>>(v.name);                                                  \
     },                                                                                                      \
     [](const StencilProjectDocument& d, const ProjectSettings&, SettingValues& v) {                         \
         v.name = castTo<std::decay_t<decltype(v.name)>>(d.key);                                                 \
         return true;                                                                                        \
     }}
// An optional top-level key; absent, the value is its default.
#define TOP_OR_DEFAULT(name)                                                                                 \
    {Field::name, [](const SettingValues& v, StencilProjectDocument& d, ProjectSettings&) { d.name = v.name; }, \
     [](const StencilProjectDocument& d, const ProjectSettings&, SettingValues& v) {                         \
         v.name = castTo<std::decay_t<decltype(v.name)>>(d.name.value_or(SettingValues::defaults().name));       \
         return true;                                                                                        \
     }}
// A key under "settings" whose absent value reads as ProjectSettings says (<key>ForReading).
#define SETTING_OR_DEFAULT(name)                                                                             \
    {Field::name, [](const SettingValues& v, StencilProjectDocument&, ProjectSettings& s) { s.name = v.name; }, \
     [](const StencilProjectDocument&, const ProjectSettings& s, SettingValues& v) {                         \
         v.name = s.name##ForReading();                                                                      \
         return true;                                                                                        \
     }}
// A key under "settings" whose absent value leaves the project's own.
#define SETTING_OR_KEPT(name, key)                                                                           \
    {Field::name, [](const SettingValues& v, StencilProjectDocument&, ProjectSettings& s) { s.key = v.name; }, \
     [](const StencilProjectDocument&, const ProjectSettings& s, SettingValues& v) {                         \
         if (!s.key) return false;                                                                           \
         v.name = castTo<std::decay_t<decltype(v.name)>>(*s.key);                                                \
         return true;                                                                                        \
     }}
// Kept in the file, but handed over by the writer and the opening themselves.
#define HANDED_OVER(name) {Field::name, nullptr, nullptr}
// Expands to the same null pair as HANDED_OVER; only the name tells the two cases apart. On
// reading, such a field keeps the value passed in and also stays in the field set, because only a
// read function that answers false removes it.
#define NOT_KEPT(name) {Field::name, nullptr, nullptr}

// The order follows ViewModelSettings::Field, and the check below stops the build otherwise. Which
// macro an entry uses decides what an absent key means: a default replaces the project's value, or
// the project's value stays and the field is struck from the set.
constexpr FileMapping fileMappings[] = {
    TOP(kLayers, kLayers),
    TOP(rdpEpsilon, rdpEpsilon),
    SETTING_OR_KEPT(bleedPx, bleedPx),
    SETTING_OR_KEPT(cleanVal, cleanVal),
    TOP(bridgeWidth, bridgeWidth),
    // Another text (an older tracer's) changes nothing.
    {Field::tracingEngine,
     [](const SettingValues& v, StencilProjectDocument&, ProjectSettings& s) {
         // Stored as the engine's raw value instead of the enum itself, so it needs a hand-written
         // entry.
         s.tracingEngine = stencil::TracingEngines::rawValue(v.tracingEngine);
     },
     [](const StencilProjectDocument&, const ProjectSettings& s, SettingValues& v) {
         // Answers true even when the text is not recognised, so the field remains in the set with
         // the value the record already had.
         v.tracingEngine = s.tracerForReading().value_or(v.tracingEngine);
         return true;
     }},
    TOP(splitMode, splitMode),
    TOP(isAdhesive, isAdhesive),
    TOP(isBleachMode, isBleachMode),
    TOP_OR_DEFAULT(bridgeStyle),
    TOP_OR_DEFAULT(maxBridgeLengthMM),
    {Field::substrate,
     [](const SettingValues& v, StencilProjectDocument&, ProjectSettings& s) {
         s.substrate = stencil::SubstrateBackgrounds::rawValue(v.substrate);
     },
     [](const StencilProjectDocument&, const ProjectSettings& s, SettingValues& v) {
         // Unlike the tracer above, there is no fallback to the record here: substrateForReading
         // alone decides the value, also for a missing key.
         v.substrate = s.substrateForReading();
         return true;
     }},
    SETTING_OR_DEFAULT(substrateToleranceDE),
    SETTING_OR_DEFAULT(stableBridges),
    SETTING_OR_DEFAULT(bridgeMaxSpanMM),
    TOP_OR_DEFAULT(removeBackground),
    TOP_OR_DEFAULT(backgroundMaskGrow),
    SETTING_OR_DEFAULT(formatID),
    SETTING_OR_DEFAULT(formatLandscape),
    SETTING_OR_DEFAULT(formatCustomW),
    SETTING_OR_DEFAULT(formatCustomH),
    // Written only for part films (two or more); limited to the picker's range on reading.
    {Field::subFoilCount,
     [](const SettingValues& v, StencilProjectDocument&, ProjectSettings& s) {
         // A count of 1 leaves the key untouched rather than clearing it. The document therefore
         // has to start without one: a 3 already present would survive writing a 1.
         if (v.subFoilCount >= 2) s.subFoilCount = v.subFoilCount;
     },
     [](const StencilProjectDocument&, const ProjectSettings& s, SettingValues& v) {
         v.subFoilCount = s.subFoilCountForReading();
         return true;
     }},
    NOT_KEPT(overcutMM),
    SETTING_OR_KEPT(enableWeedingLines, weedingLines),
    SETTING_OR_KEPT(weedingGridMM, weedingGridMM),
    SETTING_OR_KEPT(weedingGapMM, weedingGapMM),
    SETTING_OR_KEPT(passmarksEnabled, passmarksEnabled),
    SETTING_OR_KEPT(enableEngraveText, engraveText),
    SETTING_OR_KEPT(minWebMM, minWebMM),
    SETTING_OR_KEPT(spraySimEnabled, spraySimEnabled),
    SETTING_OR_KEPT(spraySoftness, spraySoftness),
    SETTING_OR_KEPT(sprayGrain, sprayGrain),
    SETTING_OR_KEPT(spraySpatter, spraySpatter),
    SETTING_OR_KEPT(sprayFlow, sprayFlow),
    SETTING_OR_KEPT(sprayGunID, sprayGunID),
    SETTING_OR_KEPT(spraySeed, spraySeed),
    HANDED_OVER(motifWidthMM),
    HANDED_OVER(frameMarginMM),
};

#undef TOP
#undef TOP_OR_DEFAULT
#undef SETTING_OR_DEFAULT
#undef SETTING_OR_KEPT
#undef HANDED_OVER
#undef NOT_KEPT

// Every field of the view model's record once, in its order: a new setting has to say where the file
// keeps it, or that it does not.
constexpr bool everyFieldOnce()
{
    // Comes first, so that a missing or surplus entry is caught before the positions are compared.
    if (std::size(fileMappings) != std::size_t(Field::count)) return false;
    // Entry i must carry field number i. Together with the equal size this rules out gaps and
    // duplicates: two swapped entries already fail at the first of them.
    for (std::size_t i = 0; i < std::size(fileMappings); ++i)
        if (fileMappings[i].field != Field(i)) return false;
    return true;
}
// Evaluated by the compiler, so a field added to the enum without a mapping here breaks the build
// instead of silently dropping out of project files.
static_assert(everyFieldOnce(), "one mapping per field, in the order of ViewModelSettings::Field");

}  // namespace

void writeSettings(const SettingValues& values, StencilProjectDocument& document)
{
    // Created only when absent, so settings already in the document keep the keys that no mapping
    // writes, such as the active layer. The loop dereferences it for every write and relies on
    // this line.
    if (!document.settings) document.settings.emplace();
    for (const FileMapping& mapping : fileMappings)
        if (mapping.write) mapping.write(values, document, *document.settings);
}

// The record comes in by value as the starting point and goes back with the file's values laid
// over it. The field set is only ever reduced: if the project has a weeding grid of 70 and the
// file has no such key, 70 is returned and that field is removed.
SettingValues readSettings(const StencilProjectDocument& document, SettingValues values,
                           ViewModelSettings::Fields& fields)
{
    // A document without settings is read through a default-constructed record, so the read
    // functions need no null check and their rules for absent keys apply as usual.
    const ProjectSettings read = document.settings.value_or(ProjectSettings{});
    for (const FileMapping& mapping : fileMappings)
        if (mapping.read && !mapping.read(document, read, values)) fields.remove(mapping.field);
    return values;
}

// Keys are copied as they stand, without changing their case, so a later lookup has to spell the
// colour exactly as the view model does. Text becomes UTF-8 on the way.
std::map<std::string, std::string> layerNamesForFile(const std::map<QString, QString>& names)
{
    std::map<std::string, std::string> out;
    for (const auto& [hex, name] : names) out[hex.toStdString()] = name.toStdString();
    return out;
}

std::map<QString, QString> layerNamesFromFile(const std::map<std::string, std::string>& names)
{
    // Bytes that are not valid UTF-8 turn into replacement characters here. Should two keys become
    // equal through that, the later one in map order overwrites the earlier.
    std::map<QString, QString> out;
    for (const auto& [hex, name] : names) out[QString::fromStdString(hex)] = QString::fromStdString(name);
    return out;
}

}  // namespace ProjectFileMapping
