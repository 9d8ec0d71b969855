// The layer order panel driven like a user: clicks on rows, typing into the name fields, drops onto the
// list, the move buttons and the colour dialog.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>

#include "LayerPanelFixture.h"
#include "sidebar/ModalDialogDriver.h"
#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "window/AdhesiveMasterRow.h"
#include "window/BleachInfoRow.h"
#include "window/LayerNameField.h"

namespace {

// Drags the layer row `from` over the list and drops it at `dropPoint` of the list's viewport, as the
// drag of a row delivers it: enter, move, drop, with the data the model packs for that row.
bool dropRow(LayerPanelFixture& f, int from, QPoint dropPoint)
{
    LayerListModel* model = f.list()->layerModel();
    // The smart pointer owns the data for the whole drag, since the three events carry only its
    // raw pointer. The model packs nothing for a row that can't be dragged, such as the bleach
    // note, and then no event is sent.
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(from)}));
    if (!data) return false;
    QWidget* viewport = f.list()->viewport();
    // A drop over a row reaches the list: the rows take no drops themselves, the viewport does.
    if (!viewport->acceptDrops() || f.row(from)->acceptDrops()) return false;
    // sendEvent delivers each event before it returns, so the list has handled the enter before
    // the move arrives, and no real drag loop runs.
    QDragEnterEvent enter(dropPoint, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(dropPoint, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // A refused move ends the drag here, so a false result means either that no drop was sent or
    // that the list turned the drop down.
    if (!move.isAccepted()) return false;
    QDropEvent drop(dropPoint, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // The rows catch up with the new order in a deferred refresh, so it has to run before the
    // caller looks at them.
    f.settle();
    return drop.isAccepted();
}

// Two pixels above the row's last line, in viewport coordinates, stands for "insert below this
// row". bottom() is top + height - 1, so a row at top 0 with height 40 gives y = 37.
QPoint lowerPartOf(LayerPanelFixture& f, int row)
{
    const QRect rect = f.list()->visualRect(f.list()->layerModel()->index(row));
    return {rect.center().x(), rect.bottom() - 2};
}

// Two pixels under the row's top edge stands for "insert above this row"; the same row at top 0
// gives y = 2.
QPoint upperPartOf(LayerPanelFixture& f, int row)
{
    const QRect rect = f.list()->visualRect(f.list()->layerModel()->index(row));
    return {rect.center().x(), rect.top() + 2};
}

// Replaces the field's content but commits nothing: the caller has to press Return or move the
// focus. The click gives the field the focus, and its events run before selectAll so that they
// can't clear the selection again.
void typeInto(LayerNameField* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QApplication::processEvents();
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST(LayerOrderPanel, WithoutLayersTheListIsEmptyAndBothMoveButtonsAreOff)
{
    LayerPanelFixture f;
    f.show();
    EXPECT_EQ(f.list()->layerModel()->rowCount(), 0);
    EXPECT_FALSE(f.panel->moveUpButton()->isEnabled());
    EXPECT_FALSE(f.panel->moveDownButton()->isEnabled());
    EXPECT_EQ(f.panel->titleLabel()->text(), QStringLiteral("SCHICHTEN-REIHENFOLGE"));
}

TEST(LayerOrderPanel, RowsShowStepNumberPaletteHintHexAndTheActiveLayer)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    // Names are keyed by the layer's hex colour, not by its position or id. Only the second layer
    // gets one, so the others have to fall back to their hint.
    f.vm.setLayerNames({{f.hexOf(1), QStringLiteral("Mohn")}});
    f.vm.setActiveLayerIndex(2);
    f.show();
    ASSERT_EQ(f.list()->layerModel()->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        LayerRow* row = f.row(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_TRUE(row->isVisible()) << i;
        EXPECT_EQ(row->stepLabel()->text(), QStringLiteral("Step %1").arg(i + 1));
        EXPECT_EQ(row->hexLabel()->text(), f.hexOf(i));
        const stencil::StencilColor c = f.vm.layers()[size_t(i)].color;
        // The channels go in as blue, green, red. In another order the lookup would be for a
        // different colour.
        EXPECT_EQ(row->nameField()->placeholderText(),
                  QString::fromStdString(f.palettes.nearestPaletteName(c.b, c.g, c.r)));
        EXPECT_EQ(row->isActive(), i == 2) << i;
        // Each row sits inside the list, below the one before it.
        EXPECT_GE(row->geometry().top(), i == 0 ? 0 : f.row(i - 1)->geometry().bottom()) << i;
    }
    EXPECT_EQ(f.row(1)->nameField()->text(), QStringLiteral("Mohn"));
    // A layer without a name leaves the text itself empty, because a placeholder shows only in an
    // empty field.
    EXPECT_TRUE(f.row(0)->nameField()->text().isEmpty());
}

// "Step" reads the same in both languages, so the rows alone couldn't tell whether the switch
// happened. The title differs, and waiting for it proves that the panel has taken the new language
// before the rows are checked.
TEST(LayerOrderPanel, RowsReadStepInEitherLanguage)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();
    const std::vector<std::pair<QString, QString>> languages{{QStringLiteral("de"), QStringLiteral("SCHICHTEN-REIHENFOLGE")},
                                                             {QStringLiteral("en"), QStringLiteral("LAYER ORDER")}};
    for (const auto& [language, title] : languages) {
        SCOPED_TRACE(language.toStdString());
        // The fixture starts in German, so the first round is met at once and the second is the
        // real switch. The fixture's destructor puts German back for later tests.
        Preferences::shared().setValue(appLanguageKey, language);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.panel->titleLabel()->text() == title; }, 5000))
            << "the panel follows the language";
        f.settle();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.row(i)->stepLabel()->text(), QStringLiteral("Step %1").arg(i + 1));
            EXPECT_EQ(f.list()->layerModel()->index(i).data().toString(), QStringLiteral("Step %1").arg(i + 1));
        }
    }
}

TEST(LayerOrderPanel, ClickOnARowMakesItActiveAndDropsAHalfPlacedBridge)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    // A start point without an end is a bridge still being placed; choosing another layer has to
    // clear it.
    f.vm.setBridgeStartPoint(stencil::Point{12, 30});
    f.show();
    // The click lands on a label inside the row, so it also shows that the row's children don't
    // swallow it.
    QTest::mouseClick(f.row(3)->stepLabel(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.vm.activeLayerIndex(), 3);
    EXPECT_FALSE(f.vm.bridgeStartPoint().has_value());
    EXPECT_TRUE(f.row(3)->isActive());
    EXPECT_FALSE(f.row(0)->isActive());
    // Row 3 is the last of four: there is room above it and none below.
    EXPECT_TRUE(f.panel->moveUpButton()->isEnabled());
    EXPECT_FALSE(f.panel->moveDownButton()->isEnabled());
}

TEST(LayerOrderPanel, DroppingARowBelowTheLastMovesItOnceWithOneUndoStep)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();
    const std::vector<stencil::Uuid> before = f.order();
    // QPointer turns null when its widget is deleted, which lets the test tell a moved row from
    // one that was rebuilt with the same content.
    QPointer<LayerRow> first = f.row(0);
    // An edit in progress on the dragged row survives the move: the row moves with its layer.
    f.row(0)->nameField()->setText(QStringLiteral("halb getippt"));

    ASSERT_TRUE(dropRow(f, 0, lowerPartOf(f, 3)));

    // The old first layer goes to the end and the other three each move up one place.
    const std::vector<stencil::Uuid> expected{before[1], before[2], before[3], before[0]};
    EXPECT_EQ(f.order(), expected);
    // The layer passes three others, yet a single undo has to bring it back.
    EXPECT_EQ(f.vm.undoStack().size(), 1u);
    EXPECT_EQ(f.vm.activeLayerIndex(), 3);
    ASSERT_FALSE(first.isNull());
    // The very same widget now stands at row 3, and only its step number has changed. The
    // uncommitted text lives in that widget, so building a new row would lose it.
    EXPECT_EQ(f.row(3), first.data());
    EXPECT_EQ(first->stepLabel()->text(), QStringLiteral("Step 4"));
    EXPECT_EQ(first->nameField()->text(), QStringLiteral("halb getippt"));
    EXPECT_EQ(f.row(0)->stepLabel()->text(), QStringLiteral("Step 1"));
    EXPECT_EQ(f.list()->layerModel()->layerId(0), before[1]);

    // Undo must also carry the existing widget back to the top instead of making a new one.
    f.vm.undo();
    f.settle();
    EXPECT_EQ(f.order(), before);
    EXPECT_EQ(f.row(0), first.data());
}

// A drop names a gap between rows, numbered while the dragged row is still in place. Taking row 0
// below row 1 means gap 2; once row 0 is out, that gap is index 1, which gives {1, 0, 2, 3}. Using
// 2 directly would put the row one place too far down.
TEST(LayerOrderPanel, DropPositionsCountBeforeTheDraggedRowIsTakenOut)
{
    struct Case {
        int from;
        int onto;
        bool lowerPart;
        std::vector<int> order;  // old positions in the new order
    };
    // For an upward move the gap needs no correction: row 3 to gap 0 lands at 0, and row 2 to gap
    // 1 lands at 1. The last two cases both mean gap 2 for row 1, the gap it already borders, so
    // the order stays as it is.
    const Case cases[] = {
        {3, 0, false, {3, 0, 1, 2}},  // above the first
        {0, 1, true, {1, 0, 2, 3}},   // below the second
        {2, 1, false, {0, 2, 1, 3}},  // above the second
        {1, 2, false, {0, 1, 2, 3}},  // just behind itself: nothing
        {1, 1, true, {0, 1, 2, 3}},   // onto its own lower half: nothing
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case gives the original order and an empty undo stack, so the
        // counts below belong to this drop alone.
        LayerPanelFixture f;
        fixtures::showSeparation(f.vm, fixtures::posterColors());
        f.show();
        const std::vector<stencil::Uuid> before = f.order();
        // The result is left unread because a drop that moves nothing may be accepted or refused;
        // the order and the undo stack decide.
        dropRow(f, c.from, c.lowerPart ? lowerPartOf(f, c.onto) : upperPartOf(f, c.onto));
        std::vector<stencil::Uuid> expected;
        for (int old : c.order) expected.push_back(before[size_t(old)]);
        // A drop back into its own place must not leave an undo step that would appear to do
        // nothing.
        const bool moved = expected != before;
        EXPECT_EQ(f.order(), expected) << c.from << " onto " << c.onto;
        EXPECT_EQ(f.vm.undoStack().size(), moved ? 1u : 0u) << c.from << " onto " << c.onto;
    }
}

TEST(LayerOrderPanel, ADropCarryingAStaleRowIsRefused)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();
    LayerListModel* model = f.list()->layerModel();
    // Both separations have the same four colours, so neither the row number nor the hex value
    // could show that this data is out of date. The refusal has to rest on which layer was packed.
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(0)}));
    // A new separation arrives while the row is being dragged.
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.settle();
    // Taken after the second separation, because the order to protect is that of the new layers.
    const std::vector<stencil::Uuid> before = f.order();
    // Row 4 is the gap behind the last layer, so taking the stale data for the current row 0 would
    // visibly move it. The model is called directly to read its own answer.
    EXPECT_FALSE(model->dropMimeData(data.get(), Qt::MoveAction, 4, 0, {}));
    EXPECT_EQ(f.order(), before);
    EXPECT_TRUE(f.vm.undoStack().empty());
}

TEST(LayerOrderPanel, ANameIsStoredOnReturnAndWhenTheFieldLosesFocus)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();

    typeInto(f.row(0)->nameField(), QStringLiteral("Himmel"));
    EXPECT_EQ(f.vm.layerNames().count(f.hexOf(0)), 0u);  // nothing before the commit
    QTest::keyClick(f.row(0)->nameField(), Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.vm.layerNames().at(f.hexOf(0)), QStringLiteral("Himmel"));

    typeInto(f.row(1)->nameField(), QStringLiteral("Mohn"));
    // Clicking into another row's field takes the focus away.
    QTest::mouseClick(f.row(2)->nameField(), Qt::LeftButton, {}, f.row(2)->nameField()->rect().center());
    f.settle();
    // Return was not pressed here, so the lost focus is the only thing that can have stored the
    // name.
    EXPECT_FALSE(f.row(1)->nameField()->hasFocus());
    EXPECT_EQ(f.vm.layerNames().at(f.hexOf(1)), QStringLiteral("Mohn"));

    // Blanks remove the name; the field then shows the palette name as its hint.
    typeInto(f.row(1)->nameField(), QStringLiteral("  \t"));
    QTest::keyClick(f.row(1)->nameField(), Qt::Key_Return);
    f.settle();
    // The entry is gone altogether, not kept as an empty or blank name.
    EXPECT_EQ(f.vm.layerNames().count(f.hexOf(1)), 0u);
}

TEST(LayerOrderPanel, TypedTextIsNotOverwrittenWhileTheFieldHasFocus)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();
    LayerNameField* field = f.row(0)->nameField();
    typeInto(field, QStringLiteral("Sonne"));
    // The rest of the test depends on this: a field without focus takes over the stored name, and
    // the check below would then fail for the wrong reason.
    ASSERT_TRUE(field->hasFocus());

    // A name stored meanwhile (for example by undo) must not replace what is being typed.
    f.vm.setLayerName(QStringLiteral("Zitrone"), f.hexOf(0));
    f.settle();
    // The field keeps two values apart, the text being typed and the name last stored. The second
    // follows the view model while the first is left alone.
    EXPECT_EQ(field->text(), QStringLiteral("Sonne"));
    EXPECT_EQ(field->stored(), QStringLiteral("Zitrone"));

    // A field without focus shows a new stored name at once.
    f.vm.setLayerName(QStringLiteral("Meer"), f.hexOf(2));
    f.settle();
    EXPECT_EQ(f.row(2)->nameField()->text(), QStringLiteral("Meer"));

    // Return commits the typed text over the name that arrived in between, so the latest commit
    // wins.
    QTest::keyClick(field, Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.vm.layerNames().at(f.hexOf(0)), QStringLiteral("Sonne"));
}

TEST(LayerOrderPanel, MoveButtonsStopAtTheEnds)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();
    const std::vector<stencil::Uuid> before = f.order();
    SectionButton* up = f.panel->moveUpButton();
    SectionButton* down = f.panel->moveDownButton();

    // First layer active: up is off and a click on it changes nothing.
    EXPECT_FALSE(up->isEnabled());
    // Qt passes no click on to a disabled button, so neither the order nor the undo stack may
    // change.
    QTest::mouseClick(up, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.order(), before);
    EXPECT_TRUE(f.vm.undoStack().empty());

    // Last layer active: down is off.
    QTest::mouseClick(f.row(3)->stepLabel(), Qt::LeftButton);
    f.settle();
    EXPECT_FALSE(down->isEnabled());
    QTest::mouseClick(down, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.order(), before);
    EXPECT_TRUE(f.vm.undoStack().empty());

    // Second layer: up makes it the first and turns up off.
    QTest::mouseClick(f.row(1)->stepLabel(), Qt::LeftButton);
    f.settle();
    ASSERT_TRUE(up->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    f.settle();
    // The active layer has swapped places with the one above it, and the active index follows it
    // from 1 to 0. Another press of up would therefore have nowhere to go.
    EXPECT_EQ(f.order(), (std::vector<stencil::Uuid>{before[1], before[0], before[2], before[3]}));
    EXPECT_EQ(f.vm.activeLayerIndex(), 0);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(f.row(0)->isActive());
    // Only the real move counts; selecting rows and clicking disabled buttons have added no steps.
    EXPECT_EQ(f.vm.undoStack().size(), 1u);

    // Down twice from the top.
    QTest::mouseClick(down, Qt::LeftButton);
    // The buttons act on the active layer, so the first move has to settle before the second
    // click. The old second layer travels on: {1, 0, 2, 3} becomes {0, 1, 2, 3} and then {0, 2, 1,
    // 3}.
    f.settle();
    QTest::mouseClick(down, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.order(), (std::vector<stencil::Uuid>{before[0], before[2], before[1], before[3]}));
    EXPECT_EQ(f.vm.activeLayerIndex(), 2);
}

TEST(LayerOrderPanel, AdhesiveModeShowsTheMasterFilmWithItsColourChips)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.vm.setIsBleachMode(true);  // adhesive wins over bleach
    f.vm.setIsAdhesive(true);
    // With layer rows, the second of four could move both ways. Both buttons being off below
    // therefore comes from the adhesive mode, not from the ends of the list.
    f.vm.setActiveLayerIndex(1);
    f.show();
    ASSERT_EQ(f.list()->layerModel()->rowCount(), 1);
    AdhesiveMasterRow* master = f.list()->adhesiveRow();
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(f.panel->moveUpButton()->isEnabled());
    EXPECT_FALSE(f.panel->moveDownButton()->isEnabled());
    ASSERT_EQ(master->chips().size(), 4u);
    // With every colour chosen, the button that chooses all has nothing to do.
    EXPECT_FALSE(master->allButton()->isEnabled());
    for (AdhesiveColorChip* chip : master->chips()) EXPECT_TRUE(chip->isSelectedColor());

    // All shown: a click keeps only that colour.
    QTest::mouseClick(master->chips()[2], Qt::LeftButton);
    f.settle();
    // The empty set stands for all colours, so the first click doesn't take this one out: it
    // replaces "all" with a set of just this colour.
    EXPECT_EQ(f.vm.adhesiveSelection(), (std::set<stencil::Uuid>{f.vm.layers()[2].id()}));
    // The row is asked for again after each refresh, so the test doesn't rely on the earlier
    // pointer still being the row on show.
    master = f.list()->adhesiveRow();
    EXPECT_TRUE(master->allButton()->isEnabled());
    EXPECT_TRUE(master->chips()[2]->isSelectedColor());
    EXPECT_FALSE(master->chips()[0]->isSelectedColor());

    // Taking every other colour in one by one ends with all colours (the empty selection).
    for (int i : {0, 1, 3}) {
        // The set grows from {2} to {0, 2} and {0, 1, 2}. Adding 3 would complete it, and a
        // complete set is stored as the empty one, so "all" has a single form.
        QTest::mouseClick(f.list()->adhesiveRow()->chips()[size_t(i)], Qt::LeftButton);
        f.settle();
    }
    EXPECT_TRUE(f.vm.adhesiveSelection().empty());
    EXPECT_FALSE(f.list()->adhesiveRow()->allButton()->isEnabled());

    QTest::mouseClick(f.list()->adhesiveRow()->chips()[0], Qt::LeftButton);
    f.settle();
    ASSERT_TRUE(f.list()->adhesiveRow()->allButton()->isEnabled());
    QTest::mouseClick(f.list()->adhesiveRow()->allButton(), Qt::LeftButton);
    f.settle();
    EXPECT_TRUE(f.vm.adhesiveSelection().empty());
    EXPECT_EQ(f.list()->adhesiveRow()->chips()[0]->toolTip(),
              QStringLiteral("Farbe %1 für die Master-Folie an- oder abwählen. Klick auf „Alle“ wählt wieder alle "
                             "Farben.")
                  .arg(f.hexOf(0)));
}

TEST(LayerOrderPanel, BleachModeShowsOneNoteAndTheButtonsFollowTheLayers)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, {{{40, 40, 40}}});
    f.vm.setIsBleachMode(true);
    f.show();
    ASSERT_EQ(f.list()->layerModel()->rowCount(), 1);
    // A list with one layer would also have one row, so the count proves little. The kind of row
    // does: a bleach note is there and no layer row.
    EXPECT_NE(f.list()->bleachRow(), nullptr);
    EXPECT_EQ(f.list()->layerRow(0), nullptr);
    // A lone layer is first and last at once, so it can move neither way.
    EXPECT_FALSE(f.panel->moveUpButton()->isEnabled());
    EXPECT_FALSE(f.panel->moveDownButton()->isEnabled());
    // The single row cannot be dragged.
    EXPECT_FALSE(f.list()->layerModel()->flags(f.list()->layerModel()->index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(f.list()->layerModel()->mimeData({f.list()->layerModel()->index(0)}), nullptr);

    // Leaving bleach mode brings the layer rows back.
    f.vm.setIsBleachMode(false);
    f.settle();
    EXPECT_NE(f.row(0), nullptr);
}

TEST(LayerOrderPanel, ThePickedColourRecoloursTheLayerWithoutItsAlphaAndKeepsTheName)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.vm.setLayerName(QStringLiteral("Mohn"), f.hexOf(1));
    f.show();
    auto log = std::make_shared<ModalDialogLog>();
    // The answer is set up before the click, so that it is already waiting when the dialog opens.
    answerNextModal<QColorDialog>(
        [](QColorDialog* dialog) {
            // The alpha of 90 is there to be dropped: the layer takes only red, green and blue.
            dialog->setCurrentColor(QColor(12, 200, 99, 90));
            dialog->accept();
        },
        log);
    QTest::mouseClick(f.row(1)->colorWell(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(log->shown, 1);
    const stencil::StencilColor c = f.vm.layers()[1].color;
    EXPECT_EQ(int(c.r), 12);
    EXPECT_EQ(int(c.g), 200);
    EXPECT_EQ(int(c.b), 99);
    // 12, 200 and 99 are 0C, C8 and 63 in hex, with no fourth pair for the alpha.
    EXPECT_EQ(f.row(1)->hexLabel()->text(), QStringLiteral("#0CC863"));
    // Since names hang on the hex value, a new colour would leave the name behind under the old
    // key unless the recolouring carries it over.
    EXPECT_EQ(f.row(1)->nameField()->text(), QStringLiteral("Mohn"));
    // Colour and name change together in one step, so one undo takes back both.
    EXPECT_EQ(f.vm.undoStack().size(), 1u);

    // Cancelling the dialog changes nothing.
    answerNextModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(f.row(1)->colorWell(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.hexOf(1), QStringLiteral("#0CC863"));
}

TEST(LayerOrderPanel, AColourPickedWhileTheLayersMovedGoesToTheLayerWhoseWellWasClicked)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.show();
    // The id is noted before the click, because index 2 belongs to another layer by the time the
    // colour is accepted.
    const stencil::Uuid picked = f.vm.layers()[2].id();
    StencilProjectViewModel* vm = &f.vm;
    answerNextModal<QColorDialog>([vm](QColorDialog* dialog) {
        // The order changes while the dialog is open (an undo from the menu, say).
        vm->moveLayer({2}, 0);
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    QTest::mouseClick(f.row(2)->colorWell(), Qt::LeftButton);
    f.settle();
    // The move turns the order into {2, 0, 1, 3}, so index 2 now holds the old second layer. A
    // dialog that remembered the row number instead of the layer would colour that one.
    ASSERT_EQ(f.vm.layers()[0].id(), picked);
    EXPECT_EQ(f.hexOf(0), QStringLiteral("#010203"));
    EXPECT_NE(f.hexOf(3), QStringLiteral("#010203"));
}

TEST(LayerOrderPanel, TheWindowShowsThePanelInItsRightColumn)
{
    // No fixture runs here, so the test sets the language itself before the window is built.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    MainWindow window;
    auto* panel = window.rightPanelSlot()->findChild<LayerOrderPanel*>();
    ASSERT_NE(panel, nullptr);
    // The same constant sets the panel's width in the fixture, so the other tests see the panel at
    // the column's minimum width.
    EXPECT_EQ(window.rightPanelSlot()->minimumWidth(), MainWindow::rightColumnWidth);
    EXPECT_NE(panel->projectData(), nullptr);
    window.projectVM().markSaved();
}

}  // namespace
