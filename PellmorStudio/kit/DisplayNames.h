#pragma once
// Display names and descriptions of the model's choices, in the chosen language.

#include <QString>
#include <QStringList>

#include <array>
#include <string>

#include "StencilCore/export/JobSheetPdf.h"
#include "StencilCore/model/SprayGun.h"
#include "StencilCore/model/StencilEnums.h"

QString substrateDisplayName(stencil::SubstrateBackground substrate);
QString tracingEngineDescription(stencil::TracingEngine engine);
QString bridgeStyleDisplayName(stencil::BridgeStyle style);
QString bridgeStyleDescription(stencil::BridgeStyle style);
// "Iwata Eclipse HP-CS · 0.35 mm": brand as stored, model looked up, nozzle by `formatLength` (2 decimals).
QString sprayGunLabel(const stencil::SprayGun& gun);

// The German keys of the built-in guns' model names (they live in the engine's table).
const QStringList& sprayGunModelKeys();

// A material profile's name in the chosen language: the built-in profiles' names are translated, a name
// the user gave is kept as written.
QString materialProfileDisplayName(const std::string& name);

// The captions of the job sheet and the project report in the chosen language (the engine's defaults are
// the German texts).
stencil::JobSheetLabels jobSheetLabels();

// The words that tell apart colours sharing one palette name ("Ultramarin hell", "Ultramarin dunkel"), lightest
// first, in the chosen language: the labels of PaletteManager::updateAutoNameSuffixes wherever films are named.
std::array<std::string, 3> colorShadeLabels();
