#pragma once
// The engine's images and paths as Qt draws them.

#include <QImage>
#include <QPainterPath>

#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"

// A QImage over the engine image's own bytes (no copy; it keeps the image alive). Null for a null image.
QImage toQImage(const stencil::ImageRef& image);
// The path with every subpath; curves stay curves.
QPainterPath toQPainterPath(const stencil::Path& path);
// All paths of a list in one path.
QPainterPath toQPainterPath(const stencil::PathList& paths);
