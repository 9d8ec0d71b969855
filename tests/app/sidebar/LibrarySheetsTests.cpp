// The material-profile and palette sheets, opened through the sidebar's flags and driven through their
// real controls.

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <cmath>
#include <limits>

#include "../SidebarFixture.h"
#include "ModalDialogDriver.h"
#include "kit/DeferredNumberField.h"
#include "kit/DisplayNames.h"
#include "sidebar/MaterialManagerSheet.h"
#include "sidebar/PaletteManagerSheet.h"

namespace {

// Checks sheet edits against three places: the preset and palette managers, the bound active
// profile, and a manager freshly built from the fixture's store. A sheet test prepares profiles or
// settings first, then passes its steps to withSheet, which queues them on a timer and raises the
// sidebar flag; the steps run inside the sheet's own event loop. Checks after withSheet therefore
// see the state left once the sheet has closed. Row texts go through pointDecimal before
// comparison, so a decimal comma and a decimal point both match. The channel conversion for
// colours is tested alone, without a fixture.
QString pointDecimal(QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')); }

// Selecting everything first makes the typed text replace the old value instead of joining it.
// Return ends the entry, and callers read the stored preset straight afterwards, so the field has
// to have committed by the time this returns.
void typeInto(DeferredNumberField* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Sheet tests share this base; GoogleTest builds a new instance for each test, so profiles and
// palettes added to one fixture's managers are not carried over through `f`.
class LibrarySheetsTest : public ::testing::Test {
protected:
    // Opens a sheet through its flag and runs `steps` while it is up; the sheet is closed by "Fertig".
    template <class Sheet>
    void withSheet(void (SidebarControlsView::*setFlag)(bool), std::function<void(Sheet*)> steps)
    {
        // Stays false if no visible modal of type Sheet turns up while answerNextModal polls (up
        // to 401 tries, 10 ms apart), which would otherwise let a test pass with its steps never
        // run.
        bool ran = false;
        // Has to be queued before the flag is set, because the setter does not return until the
        // sheet closes. A failed ASSERT inside `steps` leaves only that lambda, so "done" is still
        // clicked and the test cannot hang in the open sheet.
        answerNextModal<Sheet>([&](Sheet* sheet) {
            steps(sheet);
            ran = true;
            sheet->template findChild<QPushButton*>(QStringLiteral("done"))->click();
        });
        (f.panel.get()->*setFlag)(true);
        EXPECT_TRUE(ran);
    }

    SidebarFixture f;
};

TEST_F(LibrarySheetsTest, NewProfileIsAddedAppliedAndActiveAndItsFieldsStoreThroughTheUnitBindings)
{
    const size_t before = f.materials->presets().size();
    // Taken before the sheet opens, so the later comparison covers the whole session: adding the
    // profile costs one recompute, and the three field edits add none.
    const int recomputesBefore = f.recomputes;
    withSheet<MaterialManagerSheet>(&SidebarControlsView::setShowMaterialManagerSheet, [&](MaterialManagerSheet* sheet) {
        EXPECT_EQ(sheet->size(), QSize(720, 460));
        EXPECT_EQ(sheet->editingPresetID(), std::optional<stencil::Uuid>(f.bound.selectedPreset().id))
            << "the active profile is selected on appear";
        sheet->findChild<QPushButton*>(QStringLiteral("new"))->click();
        ASSERT_EQ(f.materials->presets().size(), before + 1);
        // A reference into the manager's own list, not a copy, so it is used only before anything
        // else changes the profiles.
        const stencil::MaterialPreset& added = f.materials->presets().back();
        EXPECT_EQ(added.name, "Neues Materialprofil");
        EXPECT_EQ(f.bound.selectedPreset(), added);
        EXPECT_EQ(f.vm.bridgeWidth(), 5);
        EXPECT_EQ(f.bound.frameMarginMM(), 20);
        auto* list = sheet->findChild<QListWidget*>(QStringLiteral("profiles"));
        const QString row = pointDecimal(list->item(list->count() - 1)->data(Qt::AccessibleTextRole).toString());
        EXPECT_TRUE(row.contains(QStringLiteral("40 mm/s"))) << row.toStdString();
        // The stored bridge width of 5 reads as 1.25 mm, so one stored step is 0.25 mm.
        EXPECT_TRUE(row.contains(QStringLiteral("1.25 mm"))) << row.toStdString();
        EXPECT_TRUE(row.contains(QStringLiteral("20 mm"))) << row.toStdString();
        EXPECT_EQ(list->currentRow(), list->count() - 1);

        auto* bridge = sheet->findChild<DeferredNumberField*>(QStringLiteral("bridgeWidth"));
        typeInto(bridge, QStringLiteral("2"));
        // 2 mm divided by 0.25 mm per step gives 8.
        EXPECT_EQ(f.materials->presets().back().bridgeWidth, 8);
        typeInto(bridge, QStringLiteral("-1"));
        // A negative width is held at zero, unlike the margin below.
        EXPECT_EQ(f.materials->presets().back().bridgeWidth, 0);
        auto* margin = sheet->findChild<DeferredNumberField*>(QStringLiteral("frameMargin"));
        typeInto(margin, QStringLiteral("-3"));
        EXPECT_EQ(f.materials->presets().back().frameMarginMM, -3) << "margins are not held at zero";
        // The edits land in the manager's list, while the bound selection keeps the values it had
        // when the profile was added.
        EXPECT_EQ(f.bound.selectedPreset().bridgeWidth, 5) << "editing does not change the active profile";
    });
    EXPECT_EQ(f.recomputes, recomputesBefore + 1);
    EXPECT_FALSE(f.panel->showMaterialManagerSheet());
    // "Fertig" stored the edits.
    stencil::MaterialPresetManager reloaded(f.store);
    ASSERT_EQ(reloaded.presets().size(), before + 1);
    EXPECT_EQ(reloaded.presets().back().frameMarginMM, -3);
}

TEST_F(LibrarySheetsTest, InchModeShowsAndParsesInches)
{
    setStored("unitInch", true);
    stencil::MaterialPreset preset = f.materials->presets().front();
    f.materials->modifyPresets([](std::vector<stencil::MaterialPreset>& presets) {
        presets.front().bridgeWidth = 5;
        // 50.8 mm/s is exactly 2 inches per second, so the field can be compared without rounding.
        presets.front().speedMMPerSec = 50.8;
    });
    // Selected again after the change, so that the active profile carries the new values and the
    // sheet opens on it.
    f.bound.setSelectedPreset(f.materials->presets().front());
    withSheet<MaterialManagerSheet>(&SidebarControlsView::setShowMaterialManagerSheet, [&](MaterialManagerSheet* sheet) {
        auto* bridge = sheet->findChild<DeferredNumberField*>(QStringLiteral("bridgeWidth"));
        auto* speed = sheet->findChild<DeferredNumberField*>(QStringLiteral("speed"));
        // 5 steps are 1.25 mm, and 1.25 / 25.4 = 0.049, shown with two decimals.
        EXPECT_EQ(pointDecimal(bridge->text()), QStringLiteral("0.05"));
        EXPECT_EQ(speed->text(), QStringLiteral("2"));
        typeInto(speed, QStringLiteral("1"));
        EXPECT_NEAR(f.materials->presets().front().speedMMPerSec, 25.4, 1e-9);
    });
    setStored("unitInch", false);
}

TEST_F(LibrarySheetsTest, DeletingAnyProfileMakesTheFirstActiveAndTheLastCannotGo)
{
    // Starts from an empty list so that the indices and names below are fixed.
    f.materials->setPresets({});
    f.materials->addPreset("Eins", 5, 1, 2, 20, 40);
    f.materials->addPreset("Zwei", 6, 1, 2, 21, 41);
    f.materials->addPreset("Drei", 7, 1, 2, 22, 42);
    f.bound.setSelectedPreset(f.materials->presets()[1]);
    withSheet<MaterialManagerSheet>(&SidebarControlsView::setShowMaterialManagerSheet, [&](MaterialManagerSheet* sheet) {
        auto* remove = sheet->findChild<QPushButton*>(QStringLiteral("delete"));
        // "Drei" is edited while "Zwei" is active. Removing a profile that is not active still
        // moves the selection to "Eins", which the bridge width of 5 instead of 6 confirms.
        sheet->setEditingPresetID(f.materials->presets()[2].id);
        remove->click();
        ASSERT_EQ(f.materials->presets().size(), 2u);
        EXPECT_EQ(f.bound.selectedPreset().name, "Eins") << "the first profile becomes active";
        EXPECT_EQ(f.vm.bridgeWidth(), 5);
        remove->click();
        EXPECT_FALSE(remove->isEnabled()) << "a single profile cannot be deleted";
        // With no profile being edited, the sheet shows its placeholder.
        sheet->setEditingPresetID(std::nullopt);
        EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("placeholder"))->isVisible(), true);
    });
    EXPECT_EQ(f.materials->presets().size(), 1u);
}

// In English the built-in profiles read in English in the list and the name field; names the user gave
// stay as written, even one that happens to be a German text of the program.
TEST_F(LibrarySheetsTest, BuiltInProfileNamesReadInTheChosenLanguageUserNamesStay)
{
    const stencil::MaterialPreset builtIn = stencil::MaterialPreset::standardDefaults().front();
    f.materials->setPresets({builtIn});
    f.materials->addPreset("Summe", 5, 1, 2, 20, 40);
    f.materials->addPreset("Mein Karton", 6, 1, 2, 21, 41);
    f.bound.setSelectedPreset(f.materials->presets().front());
    // Set before the sheet opens, so its list and name field are filled in English from the start.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    const std::array<const char*, 3> shown{"Mylar film 0.125 mm (laser)", "Summe", "Mein Karton"};
    withSheet<MaterialManagerSheet>(&SidebarControlsView::setShowMaterialManagerSheet, [&](MaterialManagerSheet* sheet) {
        auto* list = sheet->findChild<QListWidget*>(QStringLiteral("profiles"));
        auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("profileName"));
        ASSERT_EQ(list->count(), 3);
        for (int row = 0; row < 3; ++row) {
            const QString text = list->item(row)->data(Qt::AccessibleTextRole).toString();
            // The accessible text has several lines, and the name is the first.
            EXPECT_EQ(text.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(shown[size_t(row)])) << row;
            sheet->setEditingPresetID(f.materials->presets()[size_t(row)].id);
            EXPECT_EQ(name->text(), QString::fromUtf8(shown[size_t(row)])) << row;
        }
        // What the user types becomes the profile's own name.
        sheet->setEditingPresetID(f.materials->presets()[0].id);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Thin film"));
        // No Return is sent here: the name is expected in the store after the keystrokes alone.
        EXPECT_EQ(f.materials->presets()[0].name, "Thin film");
    });
    // Back to German before the last check, which expects the built-in name exactly as stored.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_EQ(materialProfileDisplayName(builtIn.name), QString::fromStdString(builtIn.name));
}

TEST(PaletteChannel, RoundsHalvesAwayClampsAndZeroesNonNumbers)
{
    // Components scale by 255: 0.5 gives 127.5 and becomes 128, 0.25 gives 63.75 and becomes 64.
    // Values outside 0 to 1 stop at the ends, and NaN becomes 0.
    const std::pair<double, int> cases[] = {{0.5, 128}, {0.25, 64}, {1.0, 255}, {0.0, 0},   {1.2, 255},
                                            {-0.1, 0},  {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [component, expected] : cases) EXPECT_EQ(paletteChannel(component), expected) << component;
}

TEST_F(LibrarySheetsTest, PaletteSheetAddsPalettesAndColoursAndDeletesColours)
{
    const size_t palettesBefore = f.palettes->palettes().size();
    withSheet<PaletteManagerSheet>(&SidebarControlsView::setShowPaletteManagerSheet, [&](PaletteManagerSheet* sheet) {
        EXPECT_EQ(sheet->size(), QSize(650, 420));
        auto* plus = sheet->findChild<QToolButton*>(QStringLiteral("addPalette"));
        plus->click();
        EXPECT_EQ(f.palettes->palettes().size(), palettesBefore) << "an empty name adds nothing";

        QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("newPaletteName")), QStringLiteral(" Meine "));
        plus->click();
        ASSERT_EQ(f.palettes->palettes().size(), palettesBefore + 1);
        EXPECT_EQ(f.palettes->palettes().back().name, " Meine ") << "palette names are taken as typed";
        // The new palette is appended and made active, so its zero-based index equals the old
        // count.
        EXPECT_EQ(f.palettes->activePaletteIndex(), int(palettesBefore));
        EXPECT_TRUE(sheet->newPaletteName().isEmpty());
        auto* colors = sheet->findChild<QListWidget*>(QStringLiteral("colors"));
        EXPECT_EQ(colors->count(), 5);

        // The colour comes from the picker; its opacity is dropped.
        answerNextModal<QColorDialog>([](QColorDialog* picker) {
            picker->setCurrentColor(QColor::fromRgbF(0.5f, 0.25f, 1.0f, 0.5f));
            picker->accept();
        });
        // The picker opens on top of the sheet and becomes the active modal widget, which is how
        // the answer queued above finds it.
        sheet->findChild<QToolButton*>(QStringLiteral("newColorPick"))->click();
        auto* add = sheet->findChild<QPushButton*>(QStringLiteral("addColor"));
        add->click();
        // The second click adds the same colour again: duplicates are allowed, and the two entries
        // differ only by id.
        add->click();
        const std::vector<stencil::StencilPaletteItem>& entries = f.palettes->palettes().back().colors;
        // Five starting colours plus the two just added.
        ASSERT_EQ(entries.size(), 7u);
        for (const stencil::StencilPaletteItem& entry : {entries[5], entries[6]}) {
            EXPECT_EQ(entry.name, "Neue Farbe");
            EXPECT_EQ((std::array<int, 3>{entry.r, entry.g, entry.b}), (std::array<int, 3>{128, 64, 255}));
        }
        EXPECT_NE(entries[5].id, entries[6].id);

        // The Delete key is sent to the list itself, with all seven rows selected.
        colors->setFocus();
        colors->selectAll();
        QTest::keyClick(colors, Qt::Key_Delete);
        EXPECT_TRUE(f.palettes->palettes().back().colors.empty()) << "a palette may end up empty";
    });
    // A second manager on the same store shows that the emptied palette and the active index were
    // both saved.
    stencil::PaletteManager reloaded(f.store);
    ASSERT_EQ(reloaded.palettes().size(), palettesBefore + 1);
    EXPECT_TRUE(reloaded.palettes().back().colors.empty());
    EXPECT_EQ(reloaded.activePaletteIndex(), int(palettesBefore));
}

}  // namespace
