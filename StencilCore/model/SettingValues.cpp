/*
 * Builds the default settings once, on first use, and shares them.
 */
#include "StencilCore/model/SettingValues.h"

namespace stencil {

const SettingValues& SettingValues::defaults() {
    static const SettingValues values;
    return values;
}

} // namespace stencil
