/*
 * Checks that the code stored under appLanguageKey decides which texts the program shows, from its
 * own lookups to engine names and Qt's dialogs. Tests store a code with choose() and then look
 * texts up, with no reload call between, so a change must take effect by itself. German source
 * text serves as the lookup key and is what a failed lookup returns. Opened tables outlive a
 * single test, so load counts are compared with an earlier reading, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <atomic>
#include <thread>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "StencilCore/model/PaletteManager.h"

namespace {

class LanguageServiceTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so no chosen language leaks through the shared store into
    // the next test.
    void TearDown() override { Preferences::shared().remove(appLanguageKey); }
    void choose(const QString& code) { Preferences::shared().setValue(appLanguageKey, code); }
};

}  // namespace

TEST_F(LanguageServiceTest, DefaultFollowsTheFirstPreferredSystemLanguage)
{
    // Only the first entry counts: {"fr-FR", "de-DE"} gives "en" although German comes second. An
    // empty list gives "de".
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, "de"},
        {{"de-AT", "en-US"}, "de"},
        {{"de-CH"}, "de"},
        {{"de"}, "de"},
        {{"en-GB", "de-DE"}, "en"},
        {{"fr-FR", "de-DE"}, "en"},
        {{"it-IT"}, "en"},
        {{"DE-de"}, "en"},  // the prefix test is case-sensitive
    };
    for (const auto& [languages, expected] : cases)
        EXPECT_EQ(defaultAppLanguage(languages), expected) << languages.join(',').toStdString();
}

TEST_F(LanguageServiceTest, LooksUpTheChosenLanguageAndFallsBackToGerman)
{
    choose("en");
    EXPECT_EQ(loc("Bild laden"), "Load picture");
    EXPECT_EQ(loc("Diesen Text kennt keine Tabelle"), "Diesen Text kennt keine Tabelle");
    // A shortcut is translated in both languages, so German too can differ from its key.
    EXPECT_EQ(loc("⌘Z"), "Ctrl+Z");
    choose("de");
    EXPECT_EQ(loc("Bild laden"), "Bild laden");
    EXPECT_EQ(loc("⌘Z"), "Strg+Z");
    // 2.25 is exact in binary, so the tie rounds to the even digit, 2.2; the point stays a point
    // in German.
    EXPECT_EQ(locf("%.1f mm", {2.25}), "2.2 mm");
}

TEST_F(LanguageServiceTest, StoredValueThatIsNoTextMeansTheDefault)
{
    // A number under the key must act just like a missing key, which the second half checks.
    Preferences::shared().setValue(appLanguageKey, 1);
    EXPECT_EQ(appLanguage(), defaultAppLanguage());
    Preferences::shared().remove(appLanguageKey);
    EXPECT_EQ(appLanguage(), defaultAppLanguage());
}

TEST_F(LanguageServiceTest, CodeWithoutTableShowsGermanAndIsSearchedOnce)
{
    choose("fr");
    EXPECT_EQ(loc("Bild laden"), "Bild laden");
    // Read after the first lookup has already searched for "fr"; the two further lookups must not
    // raise it.
    const int loads = languageBundleLoadCount();
    EXPECT_EQ(appLanguageBundle(), nullptr);
    EXPECT_EQ(loc("Bild laden"), "Bild laden");
    EXPECT_EQ(languageBundleLoadCount(), loads);
    choose("../../etc/passwd");
    EXPECT_EQ(loc("Bild laden"), "Bild laden");
}

TEST_F(LanguageServiceTest, EachTableIsOpenedOncePerProcess)
{
    choose("de");
    const QTranslator* german = appLanguageBundle();
    choose("en");
    const QTranslator* english = appLanguageBundle();
    ASSERT_NE(german, nullptr);
    ASSERT_NE(english, nullptr);
    EXPECT_NE(german, english);
    // Both tables are open by now, so the four switches below must leave the count as it is.
    const int loads = languageBundleLoadCount();
    for (const char* code : {"de", "en", "de", "en"}) {
        choose(code);
        EXPECT_EQ(loc("Bild laden"), QString(code) == "en" ? "Load picture" : "Bild laden");
    }
    EXPECT_EQ(languageBundleLoadCount(), loads);
    choose("de");
    EXPECT_EQ(appLanguageBundle(), german);
}

TEST_F(LanguageServiceTest, ThreadsAskingForANewCodeTogetherShareOneBundle)
{
    // A code no earlier run of this process asked for (codes without a table are remembered).
    static int run = 0;
    // The running number keeps the code new when the tests are repeated in one process:
    // xx-concurrent-0, then xx-concurrent-1.
    const QString code = QStringLiteral("xx-concurrent-%1").arg(run++);
    const int loads = languageBundleLoadCount();
    std::atomic<bool> go{false};
    // The start value 1 is never dereferenced; it differs from nullptr, so a slot no thread filled
    // fails the last check. The size is fixed before the threads start, and each writes only its
    // own slot.
    std::vector<const QTranslator*> seen(8, reinterpret_cast<const QTranslator*>(1));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = languageBundle(code);
        });
    // Releases the spinning threads together, to make their first requests overlap.
    go = true;
    for (auto& t : threads) t.join();
    // A search that finds no table counts as one load, and eight simultaneous requests must still
    // make only one.
    EXPECT_EQ(languageBundleLoadCount(), loads + 1);
    for (const QTranslator* bundle : seen) EXPECT_EQ(bundle, nullptr);
}

TEST_F(LanguageServiceTest, EngineColourNamesFollowTheLanguage)
{
    // Installed before a language is chosen, so the localizer has to look the language up at each
    // call.
    installEngineNameLocalizer();
    choose("en");
    EXPECT_EQ(stencil::PaletteManager::nameLocalizer()("Bild laden"), "Load picture");
    choose("de");
    EXPECT_EQ(stencil::PaletteManager::nameLocalizer()("Bild laden"), "Bild laden");
}

TEST_F(LanguageServiceTest, QtsOwnDialogTextsFollowTheLanguage)
{
    choose("de");
    QDialogButtonBox before(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel")) << "Qt alone speaks English";
    {
        const QtTextLanguage qtTexts;
        ASSERT_TRUE(qtTexts.hasGermanTable()) << "Qt's German table is missing (scripts/setup installs it)";
        // A dialog made now, and one already open, speak German.
        QDialogButtonBox made(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        EXPECT_EQ(made.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(made.button(QDialogButtonBox::Open)->text(), QStringLiteral("Öffnen"));
        // An open dialog changes its texts when it handles a language change event, so the event
        // loop must run; a new one reads them when built.
        EXPECT_TRUE(QTest::qWaitFor([&] { return before.button(QDialogButtonBox::Cancel)->text() == "Abbrechen"; }, 5000));
        QFileDialog panel;
        // Qt builds its own child widgets, the label among them, only for the non-native dialog.
        panel.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = panel.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QStringLiteral("Suchen in:"));

        // English takes Qt's table out again; German puts it back.
        choose("en");
        EXPECT_TRUE(QTest::qWaitFor([&] { return made.button(QDialogButtonBox::Cancel)->text() == "Cancel"; }, 5000));
        EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Cancel");
        choose("de");
        EXPECT_TRUE(QTest::qWaitFor([&] { return made.button(QDialogButtonBox::Cancel)->text() == "Abbrechen"; }, 5000));
    }
    // Gone with its owner: the rest of the process hears Qt's English.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Cancel");
}
