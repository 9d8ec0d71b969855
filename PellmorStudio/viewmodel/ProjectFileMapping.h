#pragma once
// What of the view model's state the project file keeps, and under which key: the settings record
// (stencil::SettingValues) to and from a StencilProjectDocument, and the layer names. Both directions go
// through one table, so a setting cannot be written without being read back, or under two names.

#include <QString>

#include <map>
#include <string>

#include "StencilCore/model/SettingValues.h"
#include "viewmodel/ViewModelSettings.h"

namespace stencil {
struct StencilProjectDocument;
}

namespace ProjectFileMapping {

// Writes the file's share of `values` into `document`: the separation's values at the top level, the
// others under "settings" (made when absent). The motif width, the frame margin and the active layer are
// the caller's to write (the file keeps both sizes, handed over by the one who saves); the overcut is not
// kept.
void writeSettings(const stencil::SettingValues& values, stencil::StencilProjectDocument& document);

// The settings `document` gives, laid over `values` (the open project's). A value the file may lack and
// that then stays the project's own is taken out of `fields` when the file lacks it; other values the file
// lacks read as their defaults. The motif width and frame margin stay as in `values`.
stencil::SettingValues readSettings(const stencil::StencilProjectDocument& document, stencil::SettingValues values,
                                    ViewModelSettings::Fields& fields);

// The layer names (keyed by colour hex text) as the file keeps them, and back.
std::map<std::string, std::string> layerNamesForFile(const std::map<QString, QString>& names);
std::map<QString, QString> layerNamesFromFile(const std::map<std::string, std::string>& names);

}  // namespace ProjectFileMapping
