/*
 * Drives a complete sidebar panel and checks which boxes it shows, which of them are open, and
 * what its buttons and the templates menu change. Each test builds its own SidebarFixture, acts by
 * click, menu entry, stored setting or direct call, and reads the outcome from the panel, the view
 * model (`vm`) or the window values (`bound`). Widgets catch up with a change in refreshNow(), so
 * that call stands between an action and the checks on texts or boxes. Stored settings outlive a
 * fixture, so a test that switches a section on switches it off again at its end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <QInputDialog>
#include <QMessageBox>

#include "SidebarFixture.h"
#include "sidebar/ModalDialogDriver.h"
#include "kit/SectionStyles.h"
#include "sidebar/ExtrasSection.h"

namespace {

const QString templateAndView = QString::fromUtf8(SidebarControlsView::templateAndViewId);

TEST(SidebarFrame, FreshStartShowsFiveSectionsWithOnlyTheFirstOpen)
{
    // The fixture's constructor removes the stored section switches, so the optional boxes stay
    // out and exactly five ids are left, whatever an earlier test stored.
    SidebarFixture s;
    s.show();
    EXPECT_EQ(s.panel->shownSectionIds(),
              (QStringList{QStringLiteral("VORLAGE & ANSICHT"), QStringLiteral("MATERIAL & PROFILE"),
                           QStringLiteral("FARBSEPARATION & DETAILS"), QStringLiteral("GEOMETRIE & PASSMARKEN"),
                           QStringLiteral("FERTIGUNGS-MODUS")}));
    EXPECT_EQ(s.panel->openSections(), QSet<QString>{templateAndView});
    EXPECT_TRUE(s.panel->sectionBox(templateAndView)->isOpen());
    EXPECT_FALSE(s.panel->sectionBox(QStringLiteral("MATERIAL & PROFILE"))->isOpen());
    // The hand-over box is looked up by object name because it is not one of the section ids; it
    // must show no matter which boxes are open.
    EXPECT_TRUE(s.panel->findChild<QWidget*>(QStringLiteral("handoverExportBox"))->isVisible());
}

TEST(SidebarFrame, StoredSwitchesInsertSectionsAtTheirPlaceKeepingOpenStates)
{
    SidebarFixture s;
    s.show();
    // The first box is the only open one, so one click on its header must leave the open set
    // empty.
    QTest::mouseClick(s.panel->sectionBox(templateAndView)->header(), Qt::LeftButton);
    EXPECT_TRUE(s.panel->openSections().isEmpty());
    // SPRAY has no box yet at this point. Open states are kept by id, so the box must come up open
    // once its switch is on.
    s.panel->setOpenSections({QStringLiteral("SPRAY"), QStringLiteral("GEOMETRIE & PASSMARKEN")});

    setStored("showSidebarSpray", true);
    setStored("showSidebarExtras", true);
    s.panel->refreshNow();
    const QStringList ids = s.panel->shownSectionIds();
    // Five standard sections plus two optional ones. This has to be an ASSERT, since at(5) and
    // at(6) below would be out of range in a shorter list.
    ASSERT_EQ(ids.size(), 7);
    EXPECT_EQ(ids.at(5), QStringLiteral("EXTRAS"));
    EXPECT_EQ(ids.at(6), QStringLiteral("SPRAY"));
    // The id is a fixed key and differs from the heading the user reads, so both are checked.
    EXPECT_EQ(s.panel->sectionBox(QStringLiteral("SPRAY"))->findChild<SectionIconLabel*>()->title(), QStringLiteral("SPRÜH-SIMULATION"));
    EXPECT_TRUE(s.panel->sectionBox(QStringLiteral("SPRAY"))->isOpen());
    EXPECT_FALSE(s.panel->sectionBox(QStringLiteral("EXTRAS"))->isOpen());

    // Hiding takes the box away altogether, but its id stays in the open set, so it would be open
    // again when the switch comes back. The neighbouring box must not lose its state through the
    // rebuild.
    setStored("showSidebarSpray", false);
    s.panel->refreshNow();
    EXPECT_EQ(s.panel->sectionBox(QStringLiteral("SPRAY")), nullptr);
    EXPECT_TRUE(s.panel->openSections().contains(QStringLiteral("SPRAY"))) << "hidden ids stay in the open set";
    EXPECT_TRUE(s.panel->sectionBox(QStringLiteral("GEOMETRIE & PASSMARKEN"))->isOpen());
    setStored("showSidebarExtras", false);
}

TEST(SidebarTemplateAndView, ButtonsActOnTheWindowValuesAndTheViewModel)
{
    SidebarFixture s;
    s.show();
    auto* save = s.find<QAbstractButton>("saveProject");
    EXPECT_FALSE(save->isEnabled()) << "nothing to save without layers";
    EXPECT_TRUE(s.find<QAbstractButton>("openProject")->isEnabled());
    EXPECT_FALSE(s.find<QAbstractButton>("undoBridge")->isEnabled());

    // Gives the click below something to clear: switching the bridge tool must drop a
    // half-finished bridge. The coordinates themselves do not matter.
    s.vm.setBridgeStartPoint(stencil::Point{3, 4});
    auto* bridge = s.find<QAbstractButton>("bridgeTool");
    QTest::mouseClick(bridge, Qt::LeftButton);
    s.panel->refreshNow();
    EXPECT_TRUE(s.bound.isBridgeToolActive());
    EXPECT_FALSE(s.vm.bridgeStartPoint().has_value());
    EXPECT_EQ(bridge->text(), QStringLiteral("Steg: AKTIV"));

    auto* preview = s.find<QAbstractButton>("contourPreview");
    EXPECT_EQ(preview->text(), QStringLiteral("Vorschau: AN"));
    QTest::mouseClick(preview, Qt::LeftButton);
    s.panel->refreshNow();
    EXPECT_FALSE(s.bound.showContourPreview());
    EXPECT_EQ(preview->text(), QStringLiteral("Vorschau: AUS"));

    auto asked = std::make_shared<ModalDialogLog>();
    // The answer has to be armed before the click, because the question has already been shown and
    // answered by the time the click returns.
    answerNextModal<QMessageBox>([](QMessageBox* alert) { alert->reject(); }, asked);
    QTest::mouseClick(s.find<QAbstractButton>("reset"), Qt::LeftButton);
    EXPECT_EQ(asked->shown, 1) << "reset only asks";
    EXPECT_FALSE(s.panel->showResetAlert());
    // The preview was switched off above while a fresh panel starts with it on, which makes it the
    // setting that shows whether the cancelled reset touched anything.
    EXPECT_FALSE(s.bound.showContourPreview()) << "a cancelled reset leaves the settings";
    QTest::mouseClick(s.find<QAbstractButton>("loadPicture"), Qt::LeftButton);
    EXPECT_EQ(s.picks, 1);
    // Covers all the clicks above: bridge tool, preview, cancelled reset and picture choice each
    // leave the computation alone.
    EXPECT_EQ(s.recomputes, 0);
}

TEST(SidebarTemplateAndView, OpeningStopsWhenTheUnsavedQuestionIsCancelled)
{
    SidebarFixture s;
    s.show();
    int asked = 0, panels = 0;
    // Returning false stands for the user cancelling. Both hooks only count their calls, so the
    // test can tell how far opening got.
    s.panel->hooks().confirmUnsavedChanges = [&] {
        ++asked;
        return false;
    };
    s.panel->hooks().chooseOpenLocation = [&](const QString&) {
        ++panels;
        return QString();
    };
    QTest::mouseClick(s.find<QAbstractButton>("openProject"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // The unsaved question comes first, and its false must end the action before a location is
    // asked for.
    EXPECT_EQ(panels, 0);
}

TEST(SidebarExtras, TemplatesMenuListsSavesAndAppliesWithLimits)
{
    SidebarFixture s;
    // The switch must be stored before open(), whose refresh builds the box; without it there
    // would be no extras section to find.
    setStored("showSidebarExtras", true);
    s.open(SidebarControlsView::extrasId);
    auto* extras = s.find<ExtrasSection>("extrasSection");
    // With no template stored, the menu holds just the save entry, so front() below is that entry.
    ASSERT_EQ(extras->templatesMenu()->actions().size(), 1);
    auto asked = std::make_shared<ModalDialogLog>();
    answerNextModal<QInputDialog>([](QInputDialog* alert) { alert->reject(); }, asked);
    extras->templatesMenu()->actions().front()->trigger();
    EXPECT_EQ(asked->shown, 1) << "saving a template asks for its name";
    EXPECT_TRUE(s.panel->templateMgr().templates().empty());

    // The values lie outside what the view model accepts on purpose: bleed above and below its
    // limits, an engine name without a match in b, and an unknown substrate in a.
    stencil::SettingsTemplate a;
    a.name = "A";
    a.bleedPx = 7;
    a.tracingEngine = "visionPoly";
    a.isBleachMode = true;
    a.substrate = "nonsense";
    stencil::SettingsTemplate b;
    b.name = "B";
    b.bleedPx = -2;
    b.tracingEngine = "potrace";
    s.panel->templateMgr().add(a);
    s.panel->templateMgr().add(b);
    s.panel->refreshNow();
    QStringList labels;
    // Leaves out separators and the delete submenu, so that the save entry and the template names
    // remain, in the order they were added.
    for (QAction* action : extras->templatesMenu()->actions())
        if (!action->isSeparator() && !action->menu()) labels << action->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Aktuelle Einstellungen speichern …"), QStringLiteral("A"),
                                   QStringLiteral("B")}));

    QMenu* removeMenu = nullptr;
    for (QAction* action : extras->templatesMenu()->actions())
        if (action->menu()) removeMenu = action->menu();
    ASSERT_NE(removeMenu, nullptr);
    ASSERT_EQ(removeMenu->actions().size(), 2);
    // The submenu lists the templates in the same order, so its first entry deletes A and B is
    // left.
    removeMenu->actions().front()->trigger();
    s.panel->refreshNow();
    EXPECT_EQ(s.panel->templateMgr().templates().size(), 1u);
    EXPECT_EQ(s.panel->templateMgr().templates().front().name, "B");
    for (int i = 0; i < 5; ++i) s.panel->refreshNow();
    // Menus replaced by a redraw may still be waiting for their deferred deletion. Delivering
    // those events first makes the count show real leftovers only.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(extras->templatesMenu()->findChildren<QMenu*>().size(), 1) << "one delete submenu, not one per redraw";

    s.vm.setIsAdhesive(true);
    // Black is set beforehand so that white afterwards proves the fallback for the unknown
    // substrate name, not just an untouched default.
    s.bound.setSelectedSubstrate(stencil::SubstrateBackground::black);
    // Works on the local copy, although A has been deleted from the manager. Bleed 7 is cut to 4,
    // and bleach mode comes on while adhesive mode stays on.
    extras->applyTemplate(a);
    EXPECT_EQ(s.vm.bleedPx(), 4);
    EXPECT_EQ(s.vm.selectedEngine(), stencil::TracingEngine::visionPoly);
    EXPECT_TRUE(s.vm.isBleachMode());
    EXPECT_TRUE(s.vm.isAdhesive()) << "templates bypass the mode rule";
    EXPECT_EQ(s.bound.selectedSubstrate(), stencil::SubstrateBackground::white);
    EXPECT_EQ(s.vm.substrate(), stencil::SubstrateBackground::white);
    EXPECT_EQ(s.recomputes, 1);
    // The lower limit: bleed -2 becomes 0, and the engine name without a match ends up as
    // smoothFit.
    extras->applyTemplate(b);
    EXPECT_EQ(s.vm.bleedPx(), 0);
    EXPECT_EQ(s.vm.selectedEngine(), stencil::TracingEngine::smoothFit);
    setStored("showSidebarExtras", false);
}

}  // namespace
