// The mouse wheel over the sidebar of the real window on a laptop screen, with every section open: the
// wheel scrolls the column past every slider, number field and menu picker the pointer passes over, and
// changes a slider only once the user has clicked it.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QScrollArea>
#include <QScrollBar>

#include "WheelDriver.h"
#include "kit/DeferredNumberField.h"
#include "kit/ScrollWheelGuard.h"
#include "kit/UniformMenuPicker.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"

namespace {

// The value every slider, number field and menu picker of the sidebar shows, with its name.
QStringList sidebarValues(MainWindow& window)
{
    QStringList values;
    for (QWidget* w : sidebarScroll(window)->widget()->findChildren<QWidget*>()) {
        if (!ScrollWheelGuard::isWheelControl(w)) continue;
        QString value;
        if (auto* slider = qobject_cast<QAbstractSlider*>(w)) value = QString::number(slider->value());
        else if (auto* field = qobject_cast<DeferredNumberField*>(w)) value = field->text();
        else if (auto* picker = qobject_cast<UniformMenuPicker*>(w)) value = picker->currentTitle();
        values << w->objectName() + QLatin1Char('=') + value;
    }
    return values;
}

}  // namespace

TEST(MainWindowWheel, TheWheelScrollsTheSidebarPastItsControlsUntilOneIsClicked)
{
    MainWindowFixture f;
    for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt"})
        Preferences::shared().setValue(QString::fromUtf8(key), true);
    f.window->sidebar()->setOpenSections(SidebarControlsView::allSectionIds());
    f.window->projectVM().setSpraySimEnabled(true);
    f.window->resize(1280, 800);
    f.show();
    ASSERT_TRUE(f.loadPicture());
    QScrollArea* scroll = sidebarScroll(*f.window);
    QScrollBar* bar = scroll->verticalScrollBar();
    auto* grain = scroll->widget()->findChild<QAbstractSlider*>(QStringLiteral("sprayGrain"));
    ASSERT_NE(grain, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grain->isVisible() && bar->maximum() > 0; }, 5000));
    for (const char* kind : {"QSlider", "DeferredNumberField", "UniformMenuPicker"}) {
        bool found = false;
        for (QWidget* w : scroll->widget()->findChildren<QWidget*>())
            if (w->isVisible() && w->inherits(kind)) found = true;
        EXPECT_TRUE(found) << "no " << kind << " shown in the sidebar";
    }

    // From the top, the pointer resting where the grain slider runs, notch after notch to the bottom.
    bar->setValue(bar->minimum());
    const QStringList before = sidebarValues(*f.window);
    const QPoint pointer(grain->mapTo(scroll->viewport(), grain->rect().center()).x(),
                         scroll->viewport()->height() / 2);
    for (int notch = 0; notch < 400 && bar->value() < bar->maximum(); ++notch) {
        const int scrolled = bar->value();
        turnWheel(scroll->viewport(), pointer, -1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > scrolled; }, 2000))
            << "notch " << notch << " over " << scroll->viewport()->childAt(pointer)->metaObject()->className();
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(sidebarValues(*f.window), before);

    // Once clicked, the slider under the pointer takes the wheel and the column stays.
    scroll->ensureWidgetVisible(grain, 0, 100);
    QTest::mouseClick(grain, Qt::LeftButton, {}, QPoint(grain->width() - 2, grain->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grain->hasFocus(); }, 2000));
    const int value = grain->value();
    const int scrolled = bar->value();
    turnWheel(grain, -2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grain->value() < value; }, 2000));
    EXPECT_EQ(bar->value(), scrolled);
}
