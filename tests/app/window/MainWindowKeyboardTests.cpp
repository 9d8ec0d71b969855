// Where the keyboard goes in the real window: the undo keys act on the project after the layer buttons, the
// preview or a finished name edit, a layer name is typed into only after a click into its field, and a field
// being edited keeps the undo keys for its own text. Keys are delivered as the keyboard delivers them: to the
// window, which offers them to its shortcuts and then to whatever holds the focus.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "kit/SectionStyles.h"
#include "window/LayerListView.h"
#include "window/LayerNameField.h"
#include "window/LayerOrderPanel.h"
#include "window/LayerRow.h"
#include "window/MainWindowFixture.h"
#include "window/PreviewCanvas.h"

namespace {

void press(MainWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

void type(MainWindow& window, const char* text)
{
    for (const char* c = text; *c; ++c) QTest::keyClick(window.windowHandle(), *c);
}

LayerOrderPanel* layerPanel(MainWindow& window) { return window.rightPanelSlot()->findChild<LayerOrderPanel*>(); }

std::vector<stencil::Uuid> keyboardLayerIds(const StencilProjectViewModel& vm)
{
    std::vector<stencil::Uuid> ids;
    for (const auto& layer : vm.layers()) ids.push_back(layer.id());
    return ids;
}

// A shown window, active, with a separated picture of at least three layers and the first one active.
bool openWindowWithLayers(MainWindowFixture& f)
{
    f.show();
    f.window->activateWindow();
    if (!QTest::qWaitForWindowActive(f.window.get())) return false;
    if (!f.loadPicture() || f.window->projectVM().layers().size() < 3) return false;
    LayerListView* list = layerPanel(*f.window)->layerList();
    if (!QTest::qWaitFor([&] { return list->layerRow(0) != nullptr; }, 5000)) return false;
    QTest::mouseClick(list->layerRow(0)->stepLabel(), Qt::LeftButton);
    return QTest::qWaitFor([&] { return f.window->projectVM().activeLayerIndex() == 0; }, 5000);
}

// What holds the keyboard, for the messages.
std::string focusName()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return "nothing";
    return std::string(focus->metaObject()->className()) + "#" + focus->objectName().toStdString();
}

bool aNameFieldHasFocus() { return qobject_cast<LayerNameField*>(QApplication::focusWidget()) != nullptr; }

}  // namespace

TEST(MainWindowKeyboard, UndoKeysTakeBackMovesMadeWithTheButtonAndDigitsRenameNothing)
{
    MainWindowFixture f;
    ASSERT_TRUE(openWindowWithLayers(f));
    StencilProjectViewModel& vm = f.window->projectVM();
    const auto before = keyboardLayerIds(vm);
    SectionButton* down = layerPanel(*f.window)->moveDownButton();

    // Down until the layer is at the bottom and the button switches off under the pointer.
    const int moves = int(before.size()) - 1;
    for (int i = 0; i < moves; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return down->isEnabled(); }, 5000)) << i;
        QTest::mouseClick(down, Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !down->isEnabled(); }, 5000));
    ASSERT_EQ(vm.activeLayerIndex(), moves);
    // The switched-off button hands the keyboard back to the window, not on to the next control (a name
    // field would take the typing, a colour well would open its dialog on Space).
    EXPECT_TRUE(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == f.window.get())
        << focusName();

    // Typing goes into no name field.
    type(*f.window, "7");
    QApplication::processEvents();
    EXPECT_TRUE(vm.layerNames().empty());
    for (int i = 0; i < int(before.size()); ++i)
        EXPECT_TRUE(layerPanel(*f.window)->layerList()->layerRow(i)->nameField()->text().isEmpty()) << i;

    // Ctrl+Z takes every move back, Ctrl+Shift+Z and Ctrl+Y redo.
    for (int i = 0; i < moves; ++i) press(*f.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardLayerIds(vm) == before; }, 5000)) << focusName();
    EXPECT_FALSE(vm.canUndo());
    press(*f.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    press(*f.window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm.activeLayerIndex() == 2; }, 5000)) << focusName();
    EXPECT_TRUE(vm.layerNames().empty());
}

TEST(MainWindowKeyboard, ANameFieldTakesKeysOnlyAfterAClickAndGivesThemBackWhenTheEditEnds)
{
    MainWindowFixture f;
    ASSERT_TRUE(openWindowWithLayers(f));
    StencilProjectViewModel& vm = f.window->projectVM();
    LayerListView* list = layerPanel(*f.window)->layerList();
    const auto before = keyboardLayerIds(vm);
    QTest::mouseClick(layerPanel(*f.window)->moveDownButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.canUndo(); }, 5000));
    const auto moved = keyboardLayerIds(vm);
    const QString hex = QString::fromStdString(vm.layers()[0].color.hex());

    // Tab walks past the name fields.
    for (int i = 0; i < 80; ++i) {
        press(*f.window, Qt::Key_Tab);
        ASSERT_FALSE(aNameFieldHasFocus()) << "after " << i + 1 << " tabs";
    }

    // Inside a clicked field the undo keys act on its text, not on the project.
    LayerNameField* field = list->layerRow(0)->nameField();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    type(*f.window, "Mohn");
    EXPECT_EQ(field->text(), QStringLiteral("Mohn"));
    press(*f.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(field->text().isEmpty());
    press(*f.window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Mohn"));
    EXPECT_EQ(keyboardLayerIds(vm), moved);

    // Return stores the name and hands the keys back: Ctrl+Z then takes back the move.
    press(*f.window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }, 5000)) << focusName();
    EXPECT_EQ(vm.layerNames().count(hex), 1u);
    press(*f.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardLayerIds(vm) == before; }, 5000)) << focusName();

    // Escape brings back the stored name and ends the edit too (the named layer is the second again).
    field = list->layerRow(1)->nameField();
    const QString stored = field->stored();
    ASSERT_EQ(stored, QStringLiteral("Mohn"));
    QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    type(*f.window, "Zitrone");
    press(*f.window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }, 5000)) << focusName();
    EXPECT_EQ(field->text(), stored);
    type(*f.window, "7");
    EXPECT_EQ(field->text(), stored);
    EXPECT_EQ(vm.layerNames().count(hex), 1u);
    EXPECT_EQ(vm.layerNames().size(), 1u);
}

TEST(MainWindowKeyboard, AClickIntoThePreviewOrOntoThePanelEndsTheNameEdit)
{
    MainWindowFixture f;
    ASSERT_TRUE(openWindowWithLayers(f));
    StencilProjectViewModel& vm = f.window->projectVM();
    LayerListView* list = layerPanel(*f.window)->layerList();
    const auto before = keyboardLayerIds(vm);
    QTest::mouseClick(layerPanel(*f.window)->moveDownButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.canUndo(); }, 5000));

    struct Elsewhere {
        const char* what;
        QWidget* target;
        bool takesTheFocus;
    };
    for (const Elsewhere& c : {Elsewhere{"the preview", f.window->previewCanvas(), true},
                               Elsewhere{"the column's title", layerPanel(*f.window)->titleLabel(), false}}) {
        SCOPED_TRACE(c.what);
        LayerNameField* field = list->layerRow(0)->nameField();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
        type(*f.window, "x");
        QTest::mouseClick(c.target, Qt::LeftButton, {}, c.target->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus() && !aNameFieldHasFocus(); }, 5000)) << focusName();
        if (c.takesTheFocus) {
            EXPECT_TRUE(c.target->hasFocus()) << focusName();
        }
    }

    // The keys are the window's again; the typed name was stored on the way out.
    EXPECT_FALSE(vm.layerNames().empty());
    press(*f.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardLayerIds(vm) == before; }, 5000)) << focusName();
}
