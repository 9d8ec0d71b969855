#pragma once
// A view model with a work image and hand-made layers, a window state and the preview's widgets on them.
// The stored display settings start off (rulers, format frame, scrolling zooms) and are removed again at the end.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>

#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/PreviewCanvas.h"
#include "kit/Preferences.h"
#include "window/ContentViewState.h"
#include "window/ZoomPanController.h"

namespace previewtest {

// A square ring: the outer square [x, x + outer) with the inner square [x + inset, …) as its hole.
inline stencil::Path ringPath(double x, double y, double outer, double inset)
{
    stencil::PathBuilder builder;
    builder.addRect({x, y, outer, outer});
    builder.addRect({x + inset, y + inset, outer - 2 * inset, outer - 2 * inset});
    return builder.build();
}

inline stencil::StencilLayer layerWith(uint8_t r, uint8_t g, uint8_t b, stencil::PathList pathsA,
                                       stencil::PathList pathsB = {}, stencil::Mask maskB = nullptr)
{
    stencil::StencilLayer layer = fixtures::layerOfColor(r, g, b);
    layer.pathsA = std::move(pathsA);
    layer.pathsB = std::move(pathsB);
    layer.maskB = std::move(maskB);
    return layer;
}

inline void clearPreviewSettings()
{
    for (const char* key : {"showRulers", "rulersWithFrame", "scrollZoomsPreview", "unitInch", "canvasWeave"})
        Preferences::shared().remove(QString::fromUtf8(key));
    Preferences::shared().setValue(QStringLiteral("showFormatFrame"), false);
}

struct PreviewFixture {
    PreviewFixture() { clearPreviewSettings(); }
    ~PreviewFixture() { clearPreviewSettings(); Preferences::shared().remove(QStringLiteral("showFormatFrame")); }

    stencil::InMemoryPreferencesStore preferences;
    std::shared_ptr<viewmodeltest::FakeSegmenter> segmenter = std::make_shared<viewmodeltest::FakeSegmenter>();
    StencilProjectViewModel vm{preferences, segmenter};
    ContentViewState state;

    // A flat work image of `w` × `h` in (r, g, b).
    void giveWorkImage(int w, int h, int r = 120, int g = 120, int b = 120)
    {
        vm.setCurrentWorkCGImage(fixtures::flatPicture(w, h, r, g, b));
        vm.setWorkWidth(w);
        vm.setWorkHeight(h);
        vm.setLoadedImage(vm.currentWorkCGImage());
    }

    // The canvas painted into an image of `w` × `h` at `now`, as soon as it can: once, as a paint event
    // would, and, when that paint asked for layers rendered in the background, again once they are there.
    static QImage render(PreviewCanvas& canvas, int w, int h, const QDateTime& now = QDateTime::currentDateTime())
    {
        QImage image = renderOnce(canvas, w, h, now);
        if (!canvas.layerRenderPending()) return image;
        if (!QTest::qWaitFor([&] { return !canvas.layerRenderPending(); }, 10000))
            ADD_FAILURE() << "the layers were not rendered within 10 s";
        return renderOnce(canvas, w, h, now);
    }

    // One paint, whatever is still being rendered.
    static QImage renderOnce(PreviewCanvas& canvas, int w, int h, const QDateTime& now = QDateTime::currentDateTime())
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        canvas.paintPreview(painter, QSizeF(w, h), now);
        painter.end();
        return image;
    }
};

// Channels equal within `tolerance`.
inline bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace previewtest
