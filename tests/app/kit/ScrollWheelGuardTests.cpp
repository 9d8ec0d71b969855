// The wheel over the controls of a scrolling panel: it scrolls the panel past every slider, number field
// and menu picker the user has not clicked, and changes the one the user has clicked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "WheelDriver.h"
#include "kit/DeferredNumberField.h"
#include "kit/ScrollWheelGuard.h"
#include "kit/UniformMenuPicker.h"

namespace {

struct Control {
    const char* kind;
    QWidget* widget;
    std::function<QString()> value;
    bool takesTheWheelOnceClicked;
};

// A panel 300 high whose column holds one control of each kind between tall gaps, so that each can be
// scrolled to the middle with room to scroll either way.
struct GuardedPanel {
    GuardedPanel()
    {
        scroll.setObjectName(QStringLiteral("panel"));
        scroll.resize(260, 300);
        scroll.setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        const auto gap = [layout] { layout->addSpacing(400); };
        gap();
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(30);
        auto* spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(30);
        auto* doubleSpin = new QDoubleSpinBox;
        doubleSpin->setRange(0, 10);
        doubleSpin->setValue(3);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        combo->setCurrentIndex(1);
        auto* field = new DeferredNumberField(Binding<double>::of(number), 2);
        auto* picker = new UniformMenuPicker(120);
        picker->bind(Binding<int>::of(choice),
                     std::vector<std::pair<int, QString>>{{1, "Eins"}, {2, "Zwei"}, {3, "Drei"}});
        for (QWidget* w : std::initializer_list<QWidget*>{slider, spin, doubleSpin, combo, field, picker}) {
            layout->addWidget(w);
            gap();
        }
        scroll.setWidget(column);
        ScrollWheelGuard::install(scroll);
        controls = {
            {"slider", slider, [slider] { return QString::number(slider->value()); }, true},
            {"spin box", spin, [spin] { return QString::number(spin->value()); }, true},
            {"decimal spin box", doubleSpin, [doubleSpin] { return QString::number(doubleSpin->value()); }, true},
            {"combo box", combo, [combo] { return QString::number(combo->currentIndex()); }, true},
            {"number field", field, [this, field] { return field->text() + QString::number(number); }, false},
            {"menu picker", picker, [this, picker] { return picker->currentTitle() + QString::number(choice); }, false},
        };
        scroll.show();
        QApplication::setActiveWindow(&scroll);
        (void)QTest::qWaitForWindowActive(&scroll);
        // The keyboard starts with the panel, not with its first control.
        scroll.setFocus(Qt::OtherFocusReason);
    }

    double number = 2.5;
    int choice = 2;
    QScrollArea scroll;
    std::vector<Control> controls;
};

}  // namespace

TEST(ScrollWheelGuard, TheWheelScrollsThePanelPastControlsUntilOneIsClicked)
{
    GuardedPanel panel;
    QScrollBar* bar = panel.scroll.verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.scroll));
    for (const Control& c : panel.controls) {
        SCOPED_TRACE(c.kind);
        panel.scroll.ensureWidgetVisible(c.widget, 0, 120);
        ASSERT_GT(bar->value(), bar->minimum());
        ASSERT_LT(bar->value(), bar->maximum());
        const QString value = c.value();
        for (const int notches : {-1, 1, 1}) {
            const int scrolled = bar->value();
            turnWheel(c.widget, notches);
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() != scrolled; }, 2000)) << notches;
            EXPECT_EQ(c.value(), value);
            EXPECT_FALSE(c.widget->hasFocus());
        }
        EXPECT_NE(c.widget->focusPolicy() & Qt::ClickFocus, 0);
    }

    // A clicked control takes the wheel, and the panel stays where it is.
    for (const Control& c : panel.controls) {
        if (!c.takesTheWheelOnceClicked) continue;
        SCOPED_TRACE(c.kind);
        panel.scroll.ensureWidgetVisible(c.widget, 0, 120);
        QTest::mouseClick(c.widget, Qt::LeftButton, {}, QPoint(4, c.widget->height() / 2));
        if (auto* combo = qobject_cast<QComboBox*>(c.widget)) combo->hidePopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.widget->hasFocus(); }, 2000));
        const QString value = c.value();
        const int scrolled = bar->value();
        turnWheel(c.widget, -1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.value() != value; }, 2000));
        EXPECT_EQ(bar->value(), scrolled);
    }
}
