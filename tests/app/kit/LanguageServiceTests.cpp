#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QTranslator>
#include <atomic>
#include <thread>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "StencilCore/model/PaletteManager.h"

namespace {

class LanguageServiceTest : public ::testing::Test {
protected:
    void TearDown() override { Preferences::shared().remove(appLanguageKey); }
    void choose(const QString& code) { Preferences::shared().setValue(appLanguageKey, code); }
};

}  // namespace

TEST_F(LanguageServiceTest, DefaultFollowsTheFirstPreferredSystemLanguage)
{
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
    EXPECT_EQ(loc("⌘Z"), "Ctrl+Z");
    choose("de");
    EXPECT_EQ(loc("Bild laden"), "Bild laden");
    EXPECT_EQ(loc("⌘Z"), "Strg+Z");
    EXPECT_EQ(locf("%.1f mm", {2.25}), "2.2 mm");
}

TEST_F(LanguageServiceTest, StoredValueThatIsNoTextMeansTheDefault)
{
    Preferences::shared().setValue(appLanguageKey, 1);
    EXPECT_EQ(appLanguage(), defaultAppLanguage());
    Preferences::shared().remove(appLanguageKey);
    EXPECT_EQ(appLanguage(), defaultAppLanguage());
}

TEST_F(LanguageServiceTest, CodeWithoutTableShowsGermanAndIsSearchedOnce)
{
    choose("fr");
    EXPECT_EQ(loc("Bild laden"), "Bild laden");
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
    const QString code = QStringLiteral("xx-concurrent");
    const int loads = languageBundleLoadCount();
    std::atomic<bool> go{false};
    std::vector<const QTranslator*> seen(8, reinterpret_cast<const QTranslator*>(1));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = languageBundle(code);
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(languageBundleLoadCount(), loads + 1);
    for (const QTranslator* bundle : seen) EXPECT_EQ(bundle, nullptr);
}

TEST_F(LanguageServiceTest, EngineColourNamesFollowTheLanguage)
{
    installEngineNameLocalizer();
    choose("en");
    EXPECT_EQ(stencil::PaletteManager::nameLocalizer()("Bild laden"), "Load picture");
    choose("de");
    EXPECT_EQ(stencil::PaletteManager::nameLocalizer()("Bild laden"), "Bild laden");
}
