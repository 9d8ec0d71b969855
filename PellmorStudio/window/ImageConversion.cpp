/*
 * Turns the stencil library's images and paths into their Qt counterparts for drawing. Images
 * share their pixel buffer with the source, while paths are rebuilt element by element.
 */
#include "window/ImageConversion.h"

namespace {
QImage::Format qtFormat(stencil::PixelLayout layout)
{
    switch (layout) {
    case stencil::PixelLayout::Gray: return QImage::Format_Grayscale8;
    case stencil::PixelLayout::RGBAPremultipliedLast: return QImage::Format_RGBA8888_Premultiplied;
    case stencil::PixelLayout::RGBAStraightLast: return QImage::Format_RGBA8888;
    case stencil::PixelLayout::RGBNoneSkipLast: return QImage::Format_RGBX8888;
    // Little-endian 32-bit ARGB words are Qt's own premultiplied ARGB.
    case stencil::PixelLayout::BGRAPremultipliedFirst: return QImage::Format_ARGB32_Premultiplied;
    }
    // Reached only by a value outside the cases above; toQImage() turns it into a null image.
    return QImage::Format_Invalid;
}
}  // namespace

QImage toQImage(const stencil::ImageRef& image)
{
    if (!image) return {};
    const QImage::Format format = qtFormat(image->layout());
    if (format == QImage::Format_Invalid) return {};
    // QImage does not copy the pixels. This extra ImageRef on the heap is there to keep them
    // alive, and the cleanup function deletes it when the last QImage using the buffer is gone.
    auto* keeper = new stencil::ImageRef(image);
    return QImage(
        image->data().data(), image->width(), image->height(), image->bytesPerRow(), format,
        [](void* info) { delete static_cast<stencil::ImageRef*>(info); }, keeper);
}

QPainterPath toQPainterPath(const stencil::Path& path)
{
    QPainterPath out;
    for (const stencil::PathElement& e : path.elements()) {
        // Call this only with indexes the element type has: one point for a move or line, two for
        // a quadratic curve, three for a cubic one. Control points come first and the end point
        // last, as Qt expects.
        const auto q = [&](int i) { return QPointF(e.points[i].x, e.points[i].y); };
        switch (e.type) {
        case stencil::PathElementType::MoveTo: out.moveTo(q(0)); break;
        case stencil::PathElementType::LineTo: out.lineTo(q(0)); break;
        case stencil::PathElementType::QuadCurveTo: out.quadTo(q(0), q(1)); break;
        case stencil::PathElementType::CurveTo: out.cubicTo(q(0), q(1), q(2)); break;
        case stencil::PathElementType::CloseSubpath: out.closeSubpath(); break;
        }
    }
    return out;
}

QPainterPath toQPainterPath(const stencil::PathList& paths)
{
    QPainterPath out;
    for (const stencil::Path& p : paths) out.addPath(toQPainterPath(p));
    return out;
}
