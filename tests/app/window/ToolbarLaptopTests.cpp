// The bars above the canvas on a 1280 × 800 laptop screen filled by the window, in German and English: with
// the background removed and its mask brush chosen, and with the picture tools on, every text of the bars
// reads whole; choosing a mask-brush mode leaves the canvas where it is. The picture tools' modes show
// different controls and take as many lines as those need (no line is kept empty for another mode), so the
// canvas moves with them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "kit/SectionStyles.h"
#include "window/AreaEditTools.h"
#include "window/EditToolbar.h"
#include "window/MainWindowFixture.h"
#include "window/MaskBrushAndCutControls.h"
#include "window/PreviewCanvas.h"

namespace {

constexpr int toolbarLaptopWidth = 1280;
constexpr int toolbarLaptopHeight = 800;

// What a shown control needs for its text beyond the width it has: its text width against the room its
// width leaves beside its frame, icon and padding (what its size hint adds to the text). Empty when every
// text of `bar` reads whole. The active layer's name is cut short by design (its tooltip is whole).
QStringList cutTexts(QWidget* bar)
{
    QStringList found;
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName() == QLatin1String("activeLayerLabel")) continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(w)) text = label->wordWrap() ? QString() : label->text();
        if (text.isEmpty()) continue;
        const int textWidth = w->fontMetrics().horizontalAdvance(text);
        const int besideText = w->sizeHint().width() - textWidth;
        const int room = w->width() - besideText;
        if (textWidth > room)
            found << QStringLiteral("%1 \"%2\": text %3 px in %4 px").arg(w->objectName(), text).arg(textWidth).arg(room);
    }
    return found;
}

// The canvas's top edge in the window once the layouts have taken in what the click changed.
int canvasTop(MainWindow& window)
{
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return window.previewCanvas()->mapTo(&window, QPoint()).y();
}

class ToolbarLaptop : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(GetParam()));
        f.window->resize(toolbarLaptopWidth, toolbarLaptopHeight);
        f.show();
        ASSERT_TRUE(f.loadPicture());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->size() == QSize(toolbarLaptopWidth, toolbarLaptopHeight); }, 5000));
        toolbar = f.window->findChild<EditToolbar*>();
        ASSERT_NE(toolbar, nullptr);
    }

    QStringList cutInBars() const
    {
        return cutTexts(f.window->optionsBarSlot()) + cutTexts(f.window->editToolbarSlot());
    }

    MainWindowFixture f;
    EditToolbar* toolbar = nullptr;
};

TEST_P(ToolbarLaptop, TheMaskBrushReadsWholeAndItsModesLeaveTheCanvasInPlace)
{
    StencilProjectViewModel& vm = f.window->projectVM();
    vm.setRemoveBackground(true);
    auto* controls = qobject_cast<MaskBrushAndCutControls*>(toolbar->maskBrushAndCutControls());
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->maskGroup()->isVisible() && !vm.isComputing(); }, 30000))
        << "the mask brush's controls after the background was removed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cutInBars().isEmpty(); }, 5000)) << cutInBars().join('\n').toStdString();

    const int top = canvasTop(*f.window);
    for (int mode : {1, 2, 0}) {
        QTest::mouseClick(controls->modeButton(mode), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->state().maskBrushMode() == mode; }, 5000))
            << "mask mode " << mode << " chosen, " << f.window->state().maskBrushMode() << " in the window";
        ASSERT_TRUE(QTest::qWaitFor([&] { return controls->sizeGroup()->isVisible() == (mode != 0); }, 5000))
            << "the brush size shown only with mask mode " << mode;
        EXPECT_EQ(canvasTop(*f.window), top) << "mask mode " << mode;
        EXPECT_TRUE(cutInBars().isEmpty()) << "mask mode " << mode << ": " << cutInBars().join('\n').toStdString();
    }
}

TEST_P(ToolbarLaptop, ThePictureToolsReadWholeInEveryMode)
{
    QTest::mouseClick(toolbar->areaToolSwitch(), Qt::LeftButton);
    AreaEditTools* tools = toolbar->areaEditTools();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, 5000)) << "the picture tools";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cutInBars().isEmpty(); }, 5000)) << cutInBars().join('\n').toStdString();

    // The brush ("Pinsel"), then every other mode, and the brush's own setting that shows one more control.
    for (int mode : {1, 2, 3, 0, 1}) {
        QTest::mouseClick(tools->modeSegment(mode), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->state().areaMode() == mode; }, 5000))
            << "picture tool mode " << mode << " chosen, " << f.window->state().areaMode() << " in the window";
        ASSERT_TRUE(QTest::qWaitFor([&] { return tools->brushSmartCheck()->isVisible() == (mode == 1); }, 5000))
            << "the smart brush's switch shown only with the brush, mode " << mode;
        EXPECT_TRUE(QTest::qWaitFor([&] { return cutInBars().isEmpty(); }, 5000))
            << "mode " << mode << ": " << cutInBars().join('\n').toStdString();
    }
    QTest::mouseClick(tools->brushSmartCheck(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->editToleranceSlider()->isVisible(); }, 5000))
        << "the smart brush's tolerance";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cutInBars().isEmpty(); }, 5000)) << cutInBars().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolbarLaptop, ::testing::Values("de", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
