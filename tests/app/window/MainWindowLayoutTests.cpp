// The window's columns, its menus and their switching of language, unit and sidebar sections, and the
// manual lookup.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"
#include "window/ManualOpener.h"
#include "window/ViewMenuContent.h"

namespace {

// Only the top-level entries are read, from left to right, so comparing the result with a whole
// list checks the order and the number of menus as well as their texts.
QStringList menuTitles(MainWindow& window)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions()) titles << action->text();
    return titles;
}

// The search goes through the whole widget tree below the sidebar, so nested labels are found too.
// Callers ask whether a title is contained and do not rely on the order or the number of sections.
QStringList sectionTitles(QWidget* sidebar)
{
    QStringList titles;
    for (auto* label : sidebar->findChildren<SectionIconLabel*>()) titles << label->title();
    return titles;
}

}  // namespace

// Widths and positions are read only after show() has waited for the window to be exposed, because
// a layout has not settled before that.
TEST(MainWindowLayout, ColumnsHaveTheirWidthsAtStart)
{
    MainWindowFixture f;
    f.show();
    EXPECT_EQ(f.window->sidebar()->width(), MainWindow::sidebarWidth);
    EXPECT_EQ(f.window->rightPanelSlot()->width(), MainWindow::rightColumnWidth);
    // The checks above compare with the constants and would still pass if a constant changed; the
    // literal numbers pin the values themselves.
    EXPECT_EQ(MainWindow::sidebarWidth, 320);
    EXPECT_EQ(MainWindow::rightColumnWidth, 290);
    // The centre takes the rest, left of the right-hand column and right of the sidebar.
    const QRect centre = f.window->previewSlot()->geometry();
    // The fixture makes the window 1440 wide, which leaves at most 1440 - 320 - 290 = 830 for the
    // centre; 600 is a loose bound with room for separators and margins.
    EXPECT_GT(centre.width(), 600);
    // QRect::right() is the last pixel inside, x + width - 1: a sidebar at 0 that is 320 wide
    // gives 319, so a centre starting right beside it at 320 passes. The slot's own geometry is
    // relative to its parent, hence the mapping to the window.
    EXPECT_LT(f.window->sidebar()->geometry().right(), f.window->previewSlot()->mapTo(f.window.get(), QPoint()).x());
    // The right-hand column uses the sidebar's colour, the bars above the preview the panel colour.
    EXPECT_EQ(f.window->rightPanelSlot()->palette().color(QPalette::Window), sidebarBackground());
    EXPECT_EQ(f.window->optionsBarSlot()->palette().color(QPalette::Window), panelBackground());
}

// The German start is certain because the fixture writes "de" before it builds the window. The
// same window is then switched to English and back, so its texts have to change in place.
TEST(MainWindowLayout, LanguageSwitchRetranslatesMenusAndSidebarAtOnce)
{
    MainWindowFixture f;
    f.show();
    EXPECT_EQ(menuTitles(*f.window), QStringList({"Datei", "Ansicht", "Hilfe"}));
    EXPECT_TRUE(sectionTitles(f.window->sidebar()).contains(QStringLiteral("VORLAGE & ANSICHT")));
    EXPECT_EQ(f.window->manualAction()->text(), QStringLiteral("Bedienungsanleitung (PDF)"));

    f.window->viewMenuContent()->english()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(menuTitles(*f.window), QStringList({"File", "View", "Help"}));
    EXPECT_EQ(f.window->closeWindowAction()->text(), QStringLiteral("Close Window"));
    EXPECT_EQ(f.window->viewMenuContent()->languageMenu()->title(), QStringLiteral("Language"));
    EXPECT_TRUE(f.window->viewMenuContent()->english()->isChecked());
    const QStringList sections = sectionTitles(f.window->sidebar());
    EXPECT_TRUE(sections.contains(QStringLiteral("TEMPLATE & VIEW"))) << sections.join(QLatin1Char(',')).toStdString();
    // The old title must be gone as well; a sidebar that added the English section beside the
    // German one would pass the check before this.
    EXPECT_FALSE(sections.contains(QStringLiteral("VORLAGE & ANSICHT")));

    f.window->viewMenuContent()->german()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(menuTitles(*f.window), QStringList({"Datei", "Ansicht", "Hilfe"}));
}

// The starting state comes from the fixture, which removes the unit and section keys before the
// window exists: millimetres are checked and the extras section is hidden.
TEST(MainWindowLayout, ViewMenuSwitchesUnitAndSectionsAndFollowsOtherWriters)
{
    MainWindowFixture f;
    f.show();
    ViewMenuContent* menu = f.window->viewMenuContent();
    EXPECT_TRUE(menu->millimetres()->isChecked());
    menu->inches()->trigger();
    EXPECT_TRUE(Preferences::shared().boolValue(QStringLiteral("unitInch")));
    EXPECT_TRUE(f.window->state().unitInch());
    menu->millimetres()->trigger();
    EXPECT_FALSE(f.window->state().unitInch());

    EXPECT_FALSE(f.window->sidebar()->shownSectionIds().contains(QStringLiteral("EXTRAS")));
    // The action is a toggle: the first trigger shows the section and the second hides it again.
    // Events are processed before each look at the sidebar, so a queued update counts too.
    menu->extras()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(f.window->sidebar()->shownSectionIds().contains(QStringLiteral("EXTRAS")));
    menu->extras()->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(f.window->sidebar()->shownSectionIds().contains(QStringLiteral("EXTRAS")));

    // A write from elsewhere moves the check.
    Preferences::shared().setValue(QStringLiteral("showSidebarWerkstatt"), true);
    // No events are processed between the write and this check, so the menu has to follow the
    // preference within setValue itself.
    EXPECT_TRUE(menu->workshop()->isChecked());
    Preferences::shared().setValue(QStringLiteral("showSidebarWerkstatt"), false);
    EXPECT_FALSE(menu->workshop()->isChecked());
}

// The window is never shown here; shortcuts and menu entries have to be in place once it is
// constructed.
TEST(MainWindowLayout, ShortcutsOfTheMenus)
{
    MainWindowFixture f;
    EXPECT_EQ(f.window->closeWindowAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(f.window->quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(f.window->manualAction()->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(f.window->helpMenu()->actions().size(), 1);
}

TEST(Manual, LanguageChoosesTheFileAndAMissingOneIsNotFound)
{
    QTemporaryDir first, second;
    struct Case {
        const char* language;
        const char* file;
    };
    // German is the only language here with its own file name; "fr" shows that a language without
    // a manual falls back to the English one.
    for (const Case& c : {Case{"de", "Handbuch_DE.pdf"}, Case{"en", "Handbuch_EN.pdf"}, Case{"fr", "Handbuch_EN.pdf"},
                          Case{"", "Handbuch_EN.pdf"}})
        EXPECT_EQ(manualFileName(QString::fromUtf8(c.language)), QString::fromUtf8(c.file)) << c.language;

    EXPECT_FALSE(findManual(QStringLiteral("de"), {first.path(), second.path()}).has_value());
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The lookup therefore succeeds on a file without any content.
    QFile(second.filePath(QStringLiteral("Handbuch_DE.pdf"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(findManual(QStringLiteral("de"), {first.path(), second.path()}),
              second.filePath(QStringLiteral("Handbuch_DE.pdf")));
    // The second folder holds the German manual by now, but it does not stand in for the missing
    // English one.
    EXPECT_FALSE(findManual(QStringLiteral("en"), {first.path(), second.path()}).has_value());
    // The first folder wins.
    QFile(first.filePath(QStringLiteral("Handbuch_DE.pdf"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(findManual(QStringLiteral("de"), {first.path(), second.path()}),
              first.filePath(QStringLiteral("Handbuch_DE.pdf")));
}

// F1 on a machine that cannot open the manual (no PDF viewer) says so in an alert naming the file, in the
// chosen language; a manual that opens shows nothing more.
TEST(Manual, F1ReportsAManualTheDesktopCannotOpen)
{
    struct Case {
        const char* language;
        bool viewerThere;
        const char* alertText;  // empty: no alert
    };
    for (const Case& c : {Case{"de", false, "Die Bedienungsanleitung konnte nicht geöffnet werden"},
                          Case{"en", false, "The user manual could not be opened"}, Case{"en", true, ""}}) {
        SCOPED_TRACE(std::string(c.language) + (c.viewerThere ? " with a viewer" : " without a viewer"));
        MainWindowFixture f;
        // The window already exists at this point, so the alert's language has to follow a change
        // made after construction.
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(c.language));
        QTemporaryDir folder;
        // Both manuals exist, so the lookup succeeds and the only step that can fail is the
        // opening.
        for (const char* name : {"Handbuch_DE.pdf", "Handbuch_EN.pdf"})
            QFile(folder.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
        f.window->manualSearchFolders = {folder.path()};
        QStringList handedOver;
        // Replaces the real launcher, so no viewer is started; it records the path and returns the
        // result the case asks for.
        f.window->openManualFile = [&](const QString& path) {
            handedOver << path;
            // What the launcher answers when the desktop has no program for the file.
            return c.viewerThere ? LaunchResult{true, QString()}
                                 : LaunchResult{false, locf("Für „%@“ ist kein Programm eingerichtet.",
                                                            {QFileInfo(path).fileName()})};
        };
        f.show();
        QString shown;
        int alerts = 0;
        // A timer can close the alert even if the key press does not return while the modal dialog
        // is open, since it also fires inside a nested event loop. It has to run before F1 is
        // pressed.
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alert || alert->objectName() != QLatin1String("manualNotOpenedAlert")) return;
            ++alerts;
            shown = alert->text() + QLatin1Char('|') + alert->informativeText();
            alert->accept();
        });
        answerer.start();
        QTest::keyClick(f.window.get(), Qt::Key_F1);
        const QString file = folder.filePath(c.language == std::string("de") ? QStringLiteral("Handbuch_DE.pdf")
                                                                              : QStringLiteral("Handbuch_EN.pdf"));
        // Comparing the whole list also demands that the file was handed over exactly once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return handedOver == QStringList{file}; }, 5000))
            << handedOver.join(QLatin1Char(' ')).toStdString();
        if (*c.alertText) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return alerts == 1; }, 5000)) << alerts;
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.alertText))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QFileInfo(file).fileName())) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(file))) << shown.toStdString();
        } else {
            // The hand-over has already happened here; this pass gives an alert still queued the
            // chance to appear before the count is checked.
            QApplication::processEvents();
            EXPECT_EQ(alerts, 0);
        }
    }
}
