// An edit the project file could not hold is refused where it is made, and the window says so in its status
// line, which a brush drag goes on under.

#include <QLabel>
#include <QMouseEvent>

#include "MainWindowFixture.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "window/ContentViewState.h"
#include "window/PreviewCanvas.h"

TEST(EditRefusedLine, AMaskBrushDragAtTheLimitStopsAddingDabsAndSaysSoOnce)
{
    // A limit a drag reaches with few dabs (the counting is the same at any limit); it outlives the window.
    const int64_t limit = 40;
    const stencil::ScopedProjectFileLimits lowered(stencil::ProjectFileLimits{.maskStrokes = limit});
    MainWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    vm.setRemoveBackground(true);
    f.window->state().setMaskBrushMode(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 300000));
    vm.setMaskStrokes(std::vector<stencil::MaskStroke>(size_t(limit - 1), stencil::MaskStroke(3, 4, 2, true)));

    auto* line = f.window->findChild<QWidget*>(QStringLiteral("editRefusedLine"));
    auto* text = f.window->findChild<QLabel*>(QStringLiteral("editRefusedText"));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(line->isVisible());

    // A drag across the picture: the first dab fills the mask, the others are not added.
    PreviewCanvas& canvas = *f.window->previewCanvas();
    const auto screen = [&](double x, double y) { return canvas.workToCanvas().map(QPointF(x, y)).toPoint(); };
    const double y = vm.workHeight() / 2.0;
    // As a user's press after a computation: once the canvas takes edits there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.takesEditsAt(screen(10, y)); }, 60000));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, screen(10, y));
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = screen(10 + 8.0 * step, y);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 120000))
        << "the refusal was not shown; dabs: " << vm.maskStrokes().size() << ", removal " << vm.removeBackground();
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Die Hintergrundmaske hat bereits 40 Pinselpunkte")))
        << text->text().toStdString();
    EXPECT_EQ(int64_t(vm.maskStrokes().size()), limit);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, screen(90, y));
    EXPECT_EQ(int64_t(vm.maskStrokes().size()), limit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 300000));
    EXPECT_TRUE(line->isVisible()) << "the line went before another picture was shown";

    // Another picture: the line goes with the project it spoke of.
    f.window->openPicture(f.writePicture(QStringLiteral("other.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line->isVisible(); }, 300000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 300000));
}
