#pragma once
// Umbrella header of the engine library.

#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/CancellationToken.h"
#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/graphics/Uuid.h"
#include "StencilCore/model/CieLab.h"
#include "StencilCore/model/Mask.h"
#include "StencilCore/model/SeparationReport.h"
#include "StencilCore/model/StencilColor.h"
#include "StencilCore/model/StencilEnums.h"
#include "StencilCore/model/StencilLayer.h"
