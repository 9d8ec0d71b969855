// The window on a laptop screen: at 1280 × 800, in both languages, with a picture and every section open,
// the window may be that small, every box and control lies inside its column, and the sidebar scrolls only
// up and down.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "kit/CollapsibleBox.h"
#include "kit/SectionInfoCatalogue.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"

namespace {

constexpr int laptopWidth = 1280;
constexpr int laptopHeight = 800;

QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) text += QLatin1Char('#') + w->objectName();
    if (auto* label = qobject_cast<const QLabel*>(w)) text += QStringLiteral(" \"") + label->text() + QLatin1Char('"');
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return text;
}

// The shown widgets inside `area` whose left or right edge lies outside it (with `vertical`, also the top or
// bottom edge), each with its place in `area`.
QStringList outside(QWidget* area, bool vertical)
{
    QStringList found;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow()) continue;
        const QRect r(w->mapTo(area, QPoint()), w->size());
        const bool across = r.left() < 0 || r.right() > area->width() - 1;
        const bool down = vertical && (r.top() < 0 || r.bottom() > area->height() - 1);
        if (across || down)
            found << QStringLiteral("%1 at %2,%3 %4×%5 in %6×%7")
                         .arg(describe(w))
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(area->width())
                         .arg(area->height());
    }
    return found;
}

// What lies outside its column: a section box or its content beyond the sidebar's viewport, a control of the
// bars beyond the centre column, a control of the layer column beyond it (also below it, as that column does
// not scroll as a whole).
QStringList misplaced(MainWindow& window)
{
    QStringList found;
    QScrollArea* scroll = sidebarScroll(window);
    for (const QString& entry : outside(scroll->viewport(), false)) found << QStringLiteral("sidebar: ") + entry;
    for (const QString& entry : outside(window.sidebar(), false)) found << QStringLiteral("sidebar column: ") + entry;
    for (QWidget* bar : {window.optionsBarSlot(), window.editToolbarSlot()})
        for (const QString& entry : outside(bar, true)) found << QStringLiteral("bars: ") + entry;
    auto* centre = window.findChild<QWidget*>(QStringLiteral("centreColumn"));
    for (QWidget* bar : {window.optionsBarSlot(), window.editToolbarSlot()})
        if (bar->geometry().right() > centre->width() - 1) found << QStringLiteral("bars: ") + describe(bar);
    for (const QString& entry : outside(window.rightPanelSlot(), false)) found << QStringLiteral("layers: ") + entry;
    for (const char* name : {"moveLayerUp", "moveLayerDown", "projectDataSection"}) {
        auto* w = window.rightPanelSlot()->findChild<QWidget*>(QString::fromUtf8(name));
        const QRect r(w->mapTo(window.rightPanelSlot(), QPoint()), w->size());
        if (!w->isVisible() || r.bottom() > window.rightPanelSlot()->height() - 1)
            found << QStringLiteral("layers: %1 not shown whole").arg(QString::fromUtf8(name));
    }
    return found;
}

struct LaptopCase {
    const char* language;
    // Also the rows that only some settings show (custom format, canvas weave, background mask, weeding
    // grid) and the picture tools of the toolbar.
    bool everyRow;
};

class WindowFit : public ::testing::TestWithParam<LaptopCase> {};

TEST_P(WindowFit, EverythingFitsALaptopScreen)
{
    const LaptopCase c = GetParam();
    MainWindowFixture f;
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(c.language));
    for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt"})
        Preferences::shared().setValue(QString::fromUtf8(key), true);
    setAllSectionInfos(true);
    f.window->sidebar()->setOpenSections(SidebarControlsView::allSectionIds());
    StencilProjectViewModel& vm = f.window->projectVM();
    if (c.everyRow) {
        vm.setFormatID(QStringLiteral("custom"));
        vm.setRemoveBackground(true);
        vm.setIsAdhesive(true);
        vm.setEnableWeedingLines(true);
        f.window->state().bound.setSelectedSubstrate(stencil::SubstrateBackground::canvas);
        f.window->state().setShowRulers(true);
        f.window->state().setThinWarning(true);
        f.window->state().setIsAreaToolActive(true);
    }
    f.window->resize(laptopWidth, laptopHeight);
    f.show();
    ASSERT_TRUE(f.loadPicture());

    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->size() == QSize(laptopWidth, laptopHeight); }, 5000))
        << f.window->width() << "×" << f.window->height();
    EXPECT_LE(f.window->minimumSizeHint().width(), 1180);
    EXPECT_LE(f.window->minimumSizeHint().height(), 700);
    EXPECT_LE(f.window->minimumSize().width(), 1180);
    EXPECT_LE(f.window->minimumSize().height(), 700);

    // Laid out once the separation's changes have reached every panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return misplaced(*f.window).isEmpty(); }, 5000))
        << misplaced(*f.window).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sidebarScroll(*f.window)->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(sidebarScroll(*f.window)->verticalScrollBar()->isVisible());
    for (const QString& id : f.window->sidebar()->shownSectionIds()) {
        CollapsibleBox* box = f.window->sidebar()->sectionBox(id);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isOpen()) << id.toStdString();
    }
    EXPECT_EQ(f.window->sidebar()->shownSectionIds().size(), 8);
    setAllSectionInfos(false);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndRows, WindowFit,
                         ::testing::Values(LaptopCase{"de", false}, LaptopCase{"en", false}, LaptopCase{"de", true},
                                           LaptopCase{"en", true}),
                         [](const ::testing::TestParamInfo<LaptopCase>& info) {
                             return std::string(info.param.language) + (info.param.everyRow ? "EveryRow" : "");
                         });

}  // namespace
