#pragma once
// Shared pieces of the view-model tests: pictures made in code and written to a temporary folder, a
// fake subject finder, hand-made layers, and waiting for the background work to settle.

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/graphics/Path.h"
#include "StencilCore/model/StencilLayer.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "viewmodel/WorkPool.h"

namespace viewmodeltest {

// The fake subject finders' answer: a 4 × 4 map whose middle half (the inner 2 × 2) is the subject.
inline stencil::ForegroundMap middleHalfSubject()
{
    stencil::ForegroundMap map;
    map.width = 4;
    map.height = 4;
    map.bytesPerRow = 4;
    map.data.assign(16, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) map.data[size_t(y) * 4 + size_t(x)] = 255;
    return map;
}

// Marks the middle half of every picture as the subject and counts how often it was asked.
class FakeSegmenter final : public stencil::ForegroundSegmenter {
public:
    std::optional<stencil::ForegroundMap> foreground(const stencil::ImageRef& picture) const override
    {
        ++calls;
        if (!picture) return std::nullopt;
        return middleHalfSubject();
    }
    mutable std::atomic<int> calls{0};
};

// A white picture with three flat colour shapes (a red block, a green and a blue ellipse), so a
// separation at K = 3 gives three layers, with curved contours the tracers draw differently.
inline QImage threeColourPicture(int width = 120, int height = 90)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRectF(width * 0.08, height * 0.1, width * 0.25, height * 0.8), QColor(200, 30, 30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 160, 40));
    painter.drawEllipse(QRectF(width * 0.40, height * 0.2, width * 0.22, height * 0.6));
    painter.setBrush(QColor(30, 40, 190));
    painter.drawEllipse(QRectF(width * 0.70, height * 0.1, width * 0.22, height * 0.5));
    return picture;
}

// Two colour blocks on white, a different picture from the one above.
inline QImage twoColourPicture(int width = 100, int height = 100)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setBrush(QColor(20, 20, 20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(width * 0.1, height * 0.1, width * 0.5, height * 0.5));
    painter.fillRect(QRectF(width * 0.55, height * 0.55, width * 0.35, height * 0.35), QColor(230, 180, 20));
    return picture;
}

// Writes `picture` into `folder` under `name` and returns its file URL.
inline QUrl writePicture(const QTemporaryDir& folder, const QString& name, const QImage& picture)
{
    const QString path = folder.filePath(name);
    picture.save(path);
    return QUrl::fromLocalFile(path);
}

// Lets queued GUI-thread steps run, then waits until no computation is running.
inline bool settle(StencilProjectViewModel& model, int timeoutMs = 20000)
{
    QCoreApplication::processEvents();
    const bool idle = QTest::qWaitFor([&] { return !model.isComputing(); }, timeoutMs);
    QCoreApplication::processEvents();
    return idle && !model.isComputing();
}

// A square contour, for layers built by hand.
inline stencil::Path squarePath(double x, double y, double side)
{
    stencil::PathBuilder builder;
    builder.addRect({x, y, side, side});
    return builder.build();
}

// A layer of a `size` × `size` work image with a filled square opening at `offset`.
inline stencil::StencilLayer handMadeLayer(int index, int size = 32, int offset = 4)
{
    stencil::MaskBytes bytes(static_cast<size_t>(size) * size, 0);
    for (int y = offset; y < size - offset; ++y)
        for (int x = offset; x < size - offset; ++x) bytes[static_cast<size_t>(y) * size + x] = 255;
    const stencil::Mask mask = stencil::makeMask(std::move(bytes));
    const stencil::PathList paths{squarePath(offset, offset, size - 2.0 * offset)};
    return stencil::StencilLayer(stencil::Uuid::random(), index,
                                 stencil::StencilColor(uint8_t(10 * index), uint8_t(20), uint8_t(30)), mask, mask,
                                 mask, mask, paths, paths, {}, {}, false);
}

// Waits for every pool task, so no background work outlives a test.
// Waits for the background pool to be idle; a task still running after two minutes fails the test instead of
// hanging it.
inline void drainBackgroundWork()
{
    ASSERT_TRUE(programWorkPool().waitForDone(120000)) << "background work still runs";
}

}  // namespace viewmodeltest
