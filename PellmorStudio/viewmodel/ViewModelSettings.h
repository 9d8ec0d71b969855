#pragma once
// The view model's settings read as one record, for settings templates and project files. The values
// and their defaults are described by stencil::SettingValues.

#include "StencilCore/model/SettingValues.h"

class StencilProjectViewModel;

namespace ViewModelSettings {

// The current settings. Of the sizes the main window holds, the motif width and frame margin are the
// project's copies (the margin's default when none was handed over); the others keep their defaults.
stencil::SettingValues current(const StencilProjectViewModel& vm);

}  // namespace ViewModelSettings
