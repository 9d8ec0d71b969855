// Where the keys go after a panel: every button of the window that opens a file panel, an alert, a question,
// a colour picker or a sheet hands the keys back to the window once it has closed. A digit typed next does
// not go into the number field edited before ("600" becoming "6007"), and Ctrl+Z undoes the project's last
// edit, not the field's text. Keys are delivered as the keyboard delivers them, to the active window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <memory>

#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"

namespace {

// Answers every modal dialog while it lives, as a user who wants to get on: a save panel gets a new file in
// `folder`, a folder panel `folder` itself; open panels, colour pickers, alerts, questions and sheets are
// cancelled or closed.
class PanelAnswerer {
public:
    explicit PanelAnswerer(const QString& folder) : folder_(folder)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            shown << dialog->metaObject()->className() + QStringLiteral("#") + dialog->objectName();
            auto* panel = qobject_cast<QFileDialog*>(dialog);
            if (panel && panel->acceptMode() == QFileDialog::AcceptSave) {
                panel->selectFile(QDir(folder_).filePath(QStringLiteral("datei%1").arg(shown.size())));
                static_cast<QDialog*>(panel)->accept();
            } else if (panel && panel->fileMode() == QFileDialog::Directory) {
                panel->selectFile(folder_);
                static_cast<QDialog*>(panel)->accept();
            } else {
                dialog->reject();
            }
        });
        timer_.start();
    }
    QStringList shown;

private:
    QString folder_;
    QTimer timer_;
};

std::vector<stencil::Uuid> panelFocusLayerIds(const StencilProjectViewModel& vm)
{
    std::vector<stencil::Uuid> ids;
    for (const auto& layer : vm.layers()) ids.push_back(layer.id());
    return ids;
}

}  // namespace

TEST(PanelFocus, AfterEveryPanelTheKeysGoToTheWindowNotToTheFieldEditedBefore)
{
    MainWindowFixture f;
    for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt"})
        Preferences::shared().setValue(QString::fromUtf8(key), true);
    f.show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    ASSERT_GE(vm.layers().size(), 2u);
    SidebarControlsView& sidebar = *f.window->sidebar();
    sidebar.refreshNow();
    QSet<QString> every;
    for (const QString& id : sidebar.shownSectionIds()) every.insert(id);
    sidebar.setOpenSections(every);
    sidebar.refreshNow();
    auto* bedWidth = sidebar.findChild<QLineEdit*>(QStringLiteral("tileBedW"));
    ASSERT_NE(bedWidth, nullptr);
    QTemporaryDir out;

    // Every button that opens a panel, an alert, a question, a colour picker or a sheet.
    const char* const buttons[] = {"saveProjectReport", "runExportCheck", "productionBundle", "pngSeries",
                                   "batchExport",       "exportTiles",    "saveProject",      "openProject",
                                   "loadPicture",       "reset",          "calibrateSpray",   "manageMaterials",
                                   "managePalettes",    "layerColorWell"};
    for (const char* name : buttons) {
        SCOPED_TRACE(name);
        auto* button = f.window->findChild<QAbstractButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled() && !vm.isComputing(); }, 60000));

        // An edit of the project to take back later, then a click into the bed width, as a user edits it.
        const std::vector<stencil::Uuid> before = panelFocusLayerIds(vm);
        vm.setActiveLayerIndex(0);
        vm.moveLayerDown();
        ASSERT_NE(panelFocusLayerIds(vm), before);
        sidebar.bringIntoView(bedWidth);
        QTest::mouseClick(bedWidth, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bedWidth->hasFocus(); }, 5000));
        const QString bedText = bedWidth->text();

        {
            PanelAnswerer answerer(out.path());
            sidebar.bringIntoView(button);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.shown.isEmpty() && !QApplication::activeModalWidget(); },
                                        30000))
                << answerer.shown.join(QLatin1Char(' ')).toStdString();
        }
        // The window manager makes the window active again, in its own time after the panel has gone.
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));

        QTest::keyClick(f.window->windowHandle(), Qt::Key_7);
        EXPECT_EQ(bedWidth->text(), bedText) << "the digit went into the field";
        QTest::keyClick(f.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return panelFocusLayerIds(vm) == before; }, 5000)) << "Ctrl+Z did not undo the move";
        // A click into the field gives it the keys again.
        sidebar.bringIntoView(bedWidth);
        QTest::mouseClick(bedWidth, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bedWidth->hasFocus(); }, 5000));
        f.window->setFocus();
    }
}
