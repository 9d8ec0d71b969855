// The sidebar's reset and "save as template" alerts and the applying of a material profile, driven through
// the real dialogs.

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <climits>
#include <cmath>
#include <limits>

#include "../SidebarFixture.h"
#include "ModalDialogDriver.h"
#include "StencilCore/model/SubstrateFormats.h"
#include "kit/NameTrimming.h"
#include "sidebar/ExtrasSection.h"
#include "viewmodel/ViewModelSettings.h"

namespace {

using stencil::MaterialPreset;

// Checks what the two sidebar alerts and an applied material profile write into the settings. A
// helper queues the answer for the next modal dialog and then raises the alert through a flag on
// the panel; this order is needed, because the flag is what opens the dialog. Once the setter has
// returned, the tests read the outcome from the view model, the bound sidebar values and the
// template manager. Tests of the reset first move settings off their defaults, so that a value the
// reset forgets shows up as a difference.
MaterialPreset profile(const char* name, double bridgeWidth, double bleed, double cleanVal, double frameMarginMM)
{
    MaterialPreset preset;
    preset.id = stencil::Uuid::random();
    preset.name = name;
    preset.bridgeWidth = bridgeWidth;
    preset.bleed = bleed;
    preset.cleanVal = cleanVal;
    preset.frameMarginMM = frameMarginMM;
    preset.speedMMPerSec = 30;
    return preset;
}

// Gives each test its own sidebar and dialog log. Both alert helpers return only after the dialog
// has been answered, so a test can check the outcome on the very next line.
class SidebarAlertsTest : public ::testing::Test {
protected:
    // Every setting the reset touches, away from its default.
    void moveEverySettingAway()
    {
        StencilProjectViewModel& vm = f.vm;
        vm.setKLayers(6);
        vm.setRdpEpsilon(7.5);
        vm.setBleedPx(3);
        vm.setSelectedEngine(stencil::TracingEngine::visionPoly);
        vm.setCleanVal(9);
        vm.setBridgeWidth(11);
        vm.setSplitMode(false);
        vm.setIsAdhesive(true);
        vm.setIsBleachMode(true);
        vm.setBridgeStyle(stencil::BridgeStyle::curved);
        vm.setMaxBridgeLengthMM(14);
        vm.setSubstrateToleranceDE(22);
        vm.setStableBridges(false);
        vm.setBridgeMaxSpanMM(80);
        vm.setFormatID(QStringLiteral("a4"));
        vm.setFormatLandscape(true);
        vm.setSubFoilCount(3);
        vm.setRemoveBackground(true);
        vm.setBackgroundMaskGrow(4);
        vm.addMaskStroke(10, 10, 5, true);
        vm.setLayerNames({{QStringLiteral("#FF0000"), QStringLiteral("Rot")}});
        vm.setOvercutMM(1.5);
        vm.setEnableWeedingLines(true);
        vm.setWeedingGridMM(70);
        vm.setWeedingGapMM(5);
        vm.setPassmarksEnabled(false);
        vm.setAdhesiveSelection({stencil::Uuid::random()});
        vm.setEnableEngraveText(false);
        vm.setSubstrate(stencil::SubstrateBackground::walnut);
        vm.setBridgeStartPoint(stencil::Point{3, 4});
        f.bound.setMotifWidthMM(333);
        f.bound.setFrameMarginMM(44);
        f.bound.setPassmarkSizeMM(12);
        f.bound.setHoleDiameterMM(7);
        f.bound.setPassmarkTypeHole(true);
        // Differs from the walnut given to the view model above, because the reset has to bring
        // both grounds back to white and the reset test reads each of them.
        f.bound.setSelectedSubstrate(stencil::SubstrateBackground::black);
        // Needs a library with at least one profile. When the profile box is open, its observer
        // applies the selected profile at once, so in the first reset test the margin of 44 set
        // above gives way to the second profile's 10, which is still not the default of 20.
        f.bound.setSelectedPreset(f.materials->presets().back());
        f.bound.setBridgeToolActive(true);
    }

    // Answers the reset alert by pressing the push button with the given object name, here "reset"
    // or "cancel". The button must exist under that name, since the lookup's result is used
    // directly.
    void clickResetAlert(const char* button)
    {
        answerNextModal<QMessageBox>(
            [button](QMessageBox* alert) { alert->findChild<QPushButton*>(QString::fromUtf8(button))->click(); },
            dialogs);
        f.panel->setShowResetAlert(true);
    }

    // Types the name into the template alert as a user would and then accepts or rejects it. The
    // name is passed on untouched, blanks and tabs included, so that any trimming seen in a test
    // is the program's own.
    void saveTemplateAs(const QString& name, bool confirm = true)
    {
        answerNextModal<QInputDialog>(
            [name, confirm](QInputDialog* alert) {
                auto* field = alert->findChild<QLineEdit*>(QStringLiteral("templateName"));
                // Typing replaces a selection, so text already in the field cannot end up in front
                // of the name.
                field->selectAll();
                QTest::keyClicks(field, name);
                confirm ? alert->accept() : alert->reject();
            },
            dialogs);
        // Each alert starts from an empty name, so several saves within one test do not depend on
        // what was typed before.
        f.panel->setNewTemplateName(QString());
        f.panel->setShowSaveTemplateAlert(true);
    }

    SidebarFixture f;
    // Counts the dialogs that came up, so that a test can tell an answered alert from one that
    // never appeared.
    std::shared_ptr<ModalDialogLog> dialogs = std::make_shared<ModalDialogLog>();
};

// The margins give away where a result came from: after the reset 20 is the default, while 33
// would come from the first profile and 10 from the second.
TEST_F(SidebarAlertsTest, ResetPutsEverySettingBackAndSelectsTheFirstProfileWithoutItsValues)
{
    // A first profile whose values would differ from the reset's own, with the profile box open so that
    // its observer is live.
    f.materials->setPresets({profile("Erstes", 9, 3, 6, 33), profile("Zweites", 4, 2, 1, 10)});
    f.open(SidebarControlsView::materialProfileId);
    moveEverySettingAway();
    // This and the next two settings are not among those the helper moves, because the reset has
    // to leave them as they are.
    f.vm.setSprayGunID(QStringLiteral("custom-gun"));
    f.vm.setFormatCustomW(123);
    f.bound.setShowContourPreview(false);
    // Taken after all the writes above, so that the later difference counts the recalculations of
    // the reset alone.
    const int recomputesBefore = f.recomputes;

    clickResetAlert("reset");

    StencilProjectViewModel& vm = f.vm;
    EXPECT_EQ(dialogs->shown, 1);
    EXPECT_FALSE(f.panel->showResetAlert());
    EXPECT_EQ(vm.kLayers(), 3);
    EXPECT_EQ(vm.rdpEpsilon(), 3.0);
    EXPECT_EQ(vm.bleedPx(), 1);
    EXPECT_EQ(vm.selectedEngine(), stencil::TracingEngine::smoothFit);
    EXPECT_EQ(vm.cleanVal(), 2);
    EXPECT_EQ(vm.bridgeWidth(), 5.0);
    EXPECT_TRUE(vm.splitMode());
    EXPECT_FALSE(vm.isAdhesive());
    EXPECT_FALSE(vm.isBleachMode());
    EXPECT_EQ(vm.bridgeStyle(), stencil::BridgeStyle::straight);
    EXPECT_EQ(vm.maxBridgeLengthMM(), 0);
    EXPECT_EQ(vm.substrateToleranceDE(), 10.0);
    EXPECT_TRUE(vm.stableBridges());
    EXPECT_EQ(vm.bridgeMaxSpanMM(), 60.0);
    EXPECT_EQ(vm.formatID(), QString::fromUtf8(stencil::SubstrateFormats::noneID));
    EXPECT_FALSE(vm.formatLandscape());
    EXPECT_EQ(vm.subFoilCount(), 1);
    EXPECT_FALSE(vm.removeBackground());
    EXPECT_EQ(vm.backgroundMaskGrow(), 0);
    EXPECT_TRUE(vm.maskStrokes().empty());
    EXPECT_TRUE(vm.layerNames().empty());
    EXPECT_EQ(vm.overcutMM(), 0.5);
    EXPECT_FALSE(vm.enableWeedingLines());
    EXPECT_EQ(vm.weedingGridMM(), 50.0);
    EXPECT_EQ(vm.weedingGapMM(), 3.0);
    EXPECT_TRUE(vm.passmarksEnabled());
    EXPECT_TRUE(vm.adhesiveSelection().empty());
    EXPECT_TRUE(vm.enableEngraveText());
    EXPECT_EQ(f.bound.motifWidthMM(), 200);
    EXPECT_EQ(f.bound.frameMarginMM(), 20) << "the first profile's margin must not be applied";
    EXPECT_EQ(f.bound.passmarkSizeMM(), 8);
    EXPECT_EQ(f.bound.holeDiameterMM(), 5);
    EXPECT_FALSE(f.bound.passmarkTypeHole());
    EXPECT_EQ(f.bound.selectedSubstrate(), stencil::SubstrateBackground::white);
    EXPECT_EQ(vm.substrate(), stencil::SubstrateBackground::white);
    EXPECT_EQ(f.bound.selectedPreset().name, "Erstes");
    EXPECT_FALSE(f.bound.isBridgeToolActive());
    EXPECT_EQ(vm.bridgeStartPoint(), std::nullopt);
    EXPECT_EQ(f.zoomResets, 1);
    EXPECT_EQ(f.recomputes, recomputesBefore + 1) << "one recalculation, none from the profile observer";
    // Left alone.
    EXPECT_EQ(vm.sprayGunID(), QStringLiteral("custom-gun"));
    EXPECT_EQ(vm.formatCustomW(), 123);
    EXPECT_FALSE(f.bound.showContourPreview());

    // The observer works again after the reset.
    f.bound.setSelectedPreset(f.materials->presets().back());
    // Ten is the second profile's margin. Selecting the profile was enough to apply it, with no
    // call to applySelectedPreset().
    EXPECT_EQ(f.bound.frameMarginMM(), 10);
}

// The reset, a template and a fresh project agree on the defaults: all three come from one record.
TEST_F(SidebarAlertsTest, ResetTemplateAndFreshProjectAgreeWithTheSettingDefaults)
{
    // Whole records are compared in this test, so a setting that joins the record and its
    // comparison is covered here without a line of its own.
    const stencil::SettingValues& defaults = stencil::SettingValues::defaults();
    EXPECT_EQ(ViewModelSettings::current(f.vm), defaults) << "a fresh project starts with the defaults";

    moveEverySettingAway();
    // The reset does not touch these three; with unusual values in them, an accidental return to
    // the default would break the comparison below.
    f.vm.setSpraySoftness(9);
    f.vm.setMinWebMM(2.5);
    f.vm.setFormatCustomW(123);
    // Read back instead of repeated from the literals, because the expected record also takes over
    // values this test never sets directly, such as the custom height and the spray gun.
    const stencil::SettingValues moved = ViewModelSettings::current(f.vm);
    clickResetAlert("reset");
    // What the reset leaves alone stays; everything else is the record's default.
    stencil::SettingValues expected = defaults;
    expected.formatCustomW = moved.formatCustomW;
    expected.formatCustomH = moved.formatCustomH;
    expected.minWebMM = moved.minWebMM;
    expected.spraySoftness = moved.spraySoftness;
    expected.sprayGunID = moved.sprayGunID;
    // The view model's margin is optional and may be unset. Taking it over as it stands keeps it
    // out of this comparison; the margin is checked on the sidebar's own value below.
    expected.frameMarginMM = f.vm.frameMarginMM().value_or(defaults.frameMarginMM);
    EXPECT_EQ(ViewModelSettings::current(f.vm), expected);
    EXPECT_EQ(f.bound.motifWidthMM(), defaults.motifWidthMM);
    EXPECT_EQ(f.bound.frameMarginMM(), defaults.frameMarginMM);
    EXPECT_EQ(f.bound.passmarkSizeMM(), defaults.passmarkSizeMM);
    EXPECT_EQ(f.bound.holeDiameterMM(), defaults.holeDiameterMM);
    EXPECT_EQ(f.bound.passmarkTypeHole(), defaults.passmarkTypeHole);

    // A template made without values of its own applies the defaults.
    moveEverySettingAway();
    // Kept for the two settings a template does not carry. Adhesive is on and the overcut is 1.5
    // at this point, both away from their defaults, so leaving them alone can be told from
    // resetting them.
    const stencil::SettingValues before = ViewModelSettings::current(f.vm);
    // Applied directly on the section found inside the panel, so this part needs no dialog.
    f.panel->findChild<ExtrasSection*>()->applyTemplate(stencil::SettingsTemplate{});
    const stencil::SettingValues applied = ViewModelSettings::current(f.vm);
    // Compared field by field, because the record still holds moved values, such as the overcut,
    // that would make a comparison as a whole fail.
    EXPECT_EQ(applied.kLayers, defaults.kLayers);
    EXPECT_EQ(applied.rdpEpsilon, defaults.rdpEpsilon);
    EXPECT_EQ(applied.bleedPx, defaults.bleedPx);
    EXPECT_EQ(applied.cleanVal, defaults.cleanVal);
    EXPECT_EQ(applied.bridgeWidth, defaults.bridgeWidth);
    EXPECT_EQ(applied.splitMode, defaults.splitMode);
    EXPECT_EQ(applied.bridgeStyle, defaults.bridgeStyle);
    EXPECT_EQ(applied.maxBridgeLengthMM, defaults.maxBridgeLengthMM);
    EXPECT_EQ(applied.removeBackground, defaults.removeBackground);
    EXPECT_EQ(applied.backgroundMaskGrow, defaults.backgroundMaskGrow);
    EXPECT_EQ(applied.isBleachMode, defaults.isBleachMode);
    EXPECT_EQ(applied.tracingEngine, defaults.tracingEngine);
    EXPECT_EQ(applied.substrate, defaults.substrate);
    EXPECT_EQ(f.bound.motifWidthMM(), defaults.motifWidthMM);
    EXPECT_EQ(f.bound.frameMarginMM(), defaults.frameMarginMM);
    EXPECT_EQ(applied.isAdhesive, before.isAdhesive) << "not part of a template";
    EXPECT_EQ(applied.overcutMM, before.overcutMM) << "not part of a template";
}

// With no first profile to select, the reset must keep the current selection although the library
// no longer holds it. The other settings are still written: the layer count goes from 8 back to 3
// and the zoom is reset once.
TEST_F(SidebarAlertsTest, ResetWithAnEmptyProfileLibraryKeepsTheProfileAndWritesTheRest)
{
    const MaterialPreset kept = profile("Behalten", 1, 1, 1, 1);
    f.bound.setSelectedPreset(kept);
    f.materials->setPresets({});
    f.vm.setKLayers(8);
    clickResetAlert("reset");
    EXPECT_EQ(f.bound.selectedPreset(), kept);
    EXPECT_EQ(f.vm.kLayers(), 3);
    EXPECT_EQ(f.zoomResets, 1);
}

// Covers both ways of saying no, the cancel button of the reset alert and the rejected name
// dialog. The moved values carry the proof: a reset would turn 6 layers into 3 and a motif width
// of 333 into 200.
TEST_F(SidebarAlertsTest, CancelInEitherAlertChangesNothing)
{
    moveEverySettingAway();
    const size_t templatesBefore = f.panel->templateMgr().templates().size();
    clickResetAlert("cancel");
    saveTemplateAs(QStringLiteral("Nicht gespeichert"), false);
    // Both alerts really came up; without this, unchanged settings would prove nothing.
    EXPECT_EQ(dialogs->shown, 2);
    EXPECT_EQ(f.vm.kLayers(), 6);
    EXPECT_EQ(f.bound.motifWidthMM(), 333);
    EXPECT_EQ(f.zoomResets, 0);
    EXPECT_EQ(f.panel->templateMgr().templates().size(), templatesBefore);
}

// Every alert carries the program's name in its title bar, where a sentence would be cut off; the
// sentence is the alert's own text and the details its informative text.
TEST_F(SidebarAlertsTest, AlertsAreTitledWithTheProgramsNameAndSayTheirSentenceInTheText)
{
    struct Seen {
        QString title, text, details;
    };
    // Queues an answer that copies the alert's three texts before closing it, since they have to
    // be read while the dialog still exists. A null button name presses the alert's first button.
    // The record is captured by reference, so it must outlive the dialog; here it is a local of
    // the test that raises the alert.
    const auto seeing = [this](Seen& seen, const char* button) {
        answerNextModal<QMessageBox>(
            [&seen, button](QMessageBox* alert) {
                seen = {alert->windowTitle(), alert->text(), alert->informativeText()};
                QAbstractButton* close = button ? alert->findChild<QPushButton*>(QString::fromUtf8(button))
                                                : alert->buttons().front();
                close->click();
            },
            dialogs);
    };

    Seen error;
    seeing(error, nullptr);
    const QString sentence = QStringLiteral("Die Bedienungsanleitung konnte nicht geöffnet werden");
    f.panel->hooks().showError(sentence, QStringLiteral("Keine Anwendung für PDF-Dateien."));
    EXPECT_EQ(error.title, QStringLiteral("Pellmor Studio"));
    EXPECT_EQ(error.text, sentence);
    EXPECT_EQ(error.details, QStringLiteral("Keine Anwendung für PDF-Dateien."));

    Seen question;
    seeing(question, "cancel");
    f.panel->setShowResetAlert(true);
    EXPECT_EQ(dialogs->shown, 2);
    EXPECT_EQ(question.title, QStringLiteral("Pellmor Studio"));
    EXPECT_EQ(question.text, QStringLiteral("Alles zurücksetzen?"));
    // Only the beginning of the details is fixed, so the rest of the explanation can be reworded
    // without changing this test.
    EXPECT_TRUE(question.details.startsWith(QStringLiteral("Alle Einstellungen"))) << question.details.toStdString();
}

// A round trip: set values, save them, reset, apply the template and compare. The reset in the
// middle is essential, because without it the settings would already be the expected ones before
// the template is applied.
TEST_F(SidebarAlertsTest, SavedTemplateAppliedGivesBackTheSameSettings)
{
    StencilProjectViewModel& vm = f.vm;
    vm.setKLayers(5);
    vm.setRdpEpsilon(1.5);
    vm.setBleedPx(2);
    vm.setCleanVal(4);
    vm.setBridgeWidth(7);
    vm.setSplitMode(false);
    vm.setBridgeStyle(stencil::BridgeStyle::curved);
    vm.setMaxBridgeLengthMM(12);
    vm.setRemoveBackground(true);
    vm.setBackgroundMaskGrow(3);
    vm.setIsBleachMode(true);
    vm.setSelectedEngine(stencil::TracingEngine::visionPoly);
    vm.setSubstrate(stencil::SubstrateBackground::black);
    f.bound.setMotifWidthMM(250);
    f.bound.setFrameMarginMM(15);
    // Walnut here against black in the view model: only one of the two can end up in the template,
    // and the saved record shows which.
    f.bound.setSelectedSubstrate(stencil::SubstrateBackground::walnut);

    saveTemplateAs(QStringLiteral(" \tMein Satz\t "));
    ASSERT_FALSE(f.panel->templateMgr().templates().empty());
    // A copy, so that the record stays as it was saved, whatever happens to the manager's list
    // afterwards. A newly saved template stands at the end of that list.
    const stencil::SettingsTemplate saved = f.panel->templateMgr().templates().back();
    EXPECT_EQ(saved.name, "Mein Satz");
    EXPECT_EQ(saved.substrate, "walnut") << "the sidebar's painting ground, not the view model's";
    EXPECT_EQ(saved.tracingEngine, std::optional<std::string>("visionPoly"));

    clickResetAlert("reset");
    // Stops the test if the reset did not take effect, since the checks after applying would then
    // pass without the template having done anything.
    ASSERT_EQ(vm.kLayers(), 3);
    f.panel->findChild<ExtrasSection*>()->applyTemplate(saved);
    EXPECT_EQ(vm.kLayers(), 5);
    EXPECT_EQ(vm.rdpEpsilon(), 1.5);
    EXPECT_EQ(vm.bleedPx(), 2);
    EXPECT_EQ(vm.cleanVal(), 4);
    EXPECT_EQ(vm.bridgeWidth(), 7);
    EXPECT_FALSE(vm.splitMode());
    EXPECT_EQ(vm.bridgeStyle(), stencil::BridgeStyle::curved);
    EXPECT_EQ(vm.maxBridgeLengthMM(), 12);
    EXPECT_TRUE(vm.removeBackground());
    EXPECT_EQ(vm.backgroundMaskGrow(), 3);
    EXPECT_TRUE(vm.isBleachMode());
    EXPECT_EQ(vm.selectedEngine(), stencil::TracingEngine::visionPoly);
    EXPECT_EQ(f.bound.motifWidthMM(), 250);
    EXPECT_EQ(f.bound.frameMarginMM(), 15);
    EXPECT_EQ(f.bound.selectedSubstrate(), stencil::SubstrateBackground::walnut);
}

// A name of blanks and tabs counts as no name and leaves the list as it was. Names are compared
// after trimming, so "Satz " meets the earlier "Satz".
TEST_F(SidebarAlertsTest, TemplateNamesAreTrimmedBlankNamesStoreNothingAndSameNamesReplace)
{
    const size_t before = f.panel->templateMgr().templates().size();
    saveTemplateAs(QStringLiteral(" \t "));
    EXPECT_EQ(f.panel->templateMgr().templates().size(), before);

    saveTemplateAs(QStringLiteral("Satz"));
    saveTemplateAs(QStringLiteral("Anderer"));
    // Index before is the first template added here, as nothing was stored for the blank name. Its
    // id is copied because the next save replaces that entry.
    const stencil::Uuid firstId = f.panel->templateMgr().templates()[before].id;
    saveTemplateAs(QStringLiteral("Satz "));
    const std::vector<stencil::SettingsTemplate>& templates = f.panel->templateMgr().templates();
    // Three named saves leave two entries: the old "Satz" goes and the new one is appended, so the
    // list ends with "Anderer" and then "Satz". The replacement gets an id of its own and does not
    // take over the old one.
    ASSERT_EQ(templates.size(), before + 2);
    EXPECT_EQ(templates.back().name, "Satz");
    EXPECT_NE(templates.back().id, firstId);
    EXPECT_EQ(std::count_if(templates.begin(), templates.end(), [](const auto& t) { return t.name == "Satz"; }), 1);
}

// Trimming works on the two ends only and stops at the first character that is neither blank nor
// tab. The blank inside "Zwei Worte" therefore stays, and "\nName\n" comes back unchanged.
TEST(NameTrimming, TrimsBlanksAndTabsButKeepsLineBreaks)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Name\t"), QStringLiteral("Name")},
        {QStringLiteral("\t \t"), QString()},
        {QStringLiteral("\nName\n"), QStringLiteral("\nName\n")},
        {QStringLiteral(" Zwei Worte "), QStringLiteral("Zwei Worte")},
    };
    // QString treats a null and an empty string as equal, so the case of nothing but blanks and
    // tabs accepts either.
    for (const auto& [input, expected] : cases) EXPECT_EQ(trimmedBlanksAndTabs(input), expected) << input.toStdString();
}

// Converting a double outside the range of int is undefined in C++, so the limits have to be
// applied while the value is still a double. NaN and the infinities are not limited but rejected,
// which leaves the setting as it was.
TEST_F(SidebarAlertsTest, AppliedProfileClampsBeforeConvertingAndRejectsNonNumbers)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double bleed, cleanVal;
        int expectedBleed, expectedClean;
    };
    // Fractions are cut towards zero: 2.9 gives 2 and -2.5 gives -2. Bleed is held between 0 and
    // 4, so 10 becomes 4 and -1 becomes 0, while the clean value has only the limits of int, so
    // 1e300 becomes INT_MAX.
    const Case cases[] = {
        {2.9, 3.7, 2, 3},  {10, -2.5, 4, -2},        {-1, 1e300, 0, INT_MAX},
        {1e300, -1e300, 4, INT_MIN}, {nan, nan, 1, 2}, {inf, -inf, 1, 2},
    };
    for (const Case& c : cases) {
        // The values 1 and 2 are what the rows with NaN or infinity expect to find again. They are
        // set anew for each row, so that no row inherits the result of the one before.
        f.vm.setBleedPx(1);
        f.vm.setCleanVal(2);
        f.bound.setSelectedPreset(profile("Test", 6, c.bleed, c.cleanVal, 17));
        // Counted after the selection, so that only the recalculation of the applying itself is
        // measured.
        const int recomputesBefore = f.recomputes;
        f.panel->applySelectedPreset();
        EXPECT_EQ(f.vm.bleedPx(), c.expectedBleed) << c.bleed;
        EXPECT_EQ(f.vm.cleanVal(), c.expectedClean) << c.cleanVal;
        // A rejected bleed or clean value does not stop the rest of the profile: width and margin
        // are still applied, with a single recalculation for the whole.
        EXPECT_EQ(f.vm.bridgeWidth(), 6);
        EXPECT_EQ(f.bound.frameMarginMM(), 17);
        EXPECT_EQ(f.recomputes, recomputesBefore + 1);
    }
}

}  // namespace
