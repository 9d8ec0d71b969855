// Not a check: saves pictures of the two library sheets for a human look when PELLMOR_SCREENSHOT_DIR names
// a folder (scripts/screenshots runs it under Xvfb).
#include <gtest/gtest.h>

#include <QDir>

#include "ScreenshotFolder.h"
#include "../SidebarFixture.h"
#include "kit/ProgramLook.h"
#include "../SidebarShowcase.h"
#include "sidebar/MaterialManagerSheet.h"
#include "sidebar/PaletteManagerSheet.h"

namespace {

// Shows the material and palette library sheets on a fresh fixture, first in German and then in
// English, and saves a picture of each as a PNG whose name ends in the language code; without a
// target folder the test skips, and the only thing it checks is that each file could be saved.
TEST(SidebarScreenshots, LibrarySheetsInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        SidebarFixture s;
        setShowcaseLanguage(language);
        s.bound.setSelectedPreset(s.materials->presets().front());
        const QString suffix = QString::fromUtf8(language);
        {
            MaterialManagerSheet sheet(*s.materials, s.bound, [] {});
            sheet.show();
            settleForPicture(&sheet);
            EXPECT_TRUE(sheet.grab().save(QDir(folder).filePath(QStringLiteral("sheet_materials_%1.png").arg(suffix))));
        }
        {
            PaletteManagerSheet sheet(*s.palettes);
            sheet.show();
            settleForPicture(&sheet);
            EXPECT_TRUE(sheet.grab().save(QDir(folder).filePath(QStringLiteral("sheet_palettes_%1.png").arg(suffix))));
        }
    }
    // The loop ends on English, so the language is put back to German for whatever runs later in
    // the same process.
    setShowcaseLanguage("de");
}

}  // namespace
