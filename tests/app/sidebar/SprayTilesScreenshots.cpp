// Not a check: saves pictures of the spray simulation section, the tiles box and the spray profile box in
// German and English for a human look when PELLMOR_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "ScreenshotFolder.h"
#include "kit/ProgramLook.h"
#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/model/SprayGun.h"
#include "kit/SectionStyles.h"
#include "sidebar/SprayProfileBox.h"
#include "sidebar/TilesBox.h"

namespace {

// Renders the sidebar's real widgets and writes two PNG files per language into the chosen folder.
// For German and then English, a new fixture is filled with one layer, motif sizes, a spray gun
// and calibration pictures, which engineImage copies from Qt's type into the engine's. The panel's
// spray section is grabbed first, because its width then sets the width of the holder with the
// tiles and profile boxes. Language and section visibility are shared preferences, so they are
// reset afterwards.
stencil::ImageRef engineImage(const QImage& picture)
{
    // Format_RGBA8888 keeps the bytes in the order R, G, B, A on any platform, with unmultiplied
    // alpha, to match RGBAStraightLast below.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    std::vector<uint8_t> bytes(size_t(rgba.sizeInBytes()));
    std::memcpy(bytes.data(), rgba.constBits(), bytes.size());
    // The stride goes along because the copied size counts whole rows of bytesPerLine; a 160 pixel
    // row takes 640 bytes.
    return stencil::Image::make(rgba.width(), rgba.height(), stencil::PixelLayout::RGBAStraightLast, std::move(bytes),
                                int(rgba.bytesPerLine()));
}

TEST(SprayTilesScreenshots, SprayTilesAndProfileInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        SidebarFixture s;
        setStored("showSidebarSpray", true);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(language));
        s.vm.setLayers({viewmodeltest::handMadeLayer(0)});
        s.vm.setWorkWidth(200);
        s.vm.setWorkHeight(100);
        // 200 × 100 pixels at 1000 mm wide make a motif 500 mm high, too wide for the default 600
        // mm bed, so the tiles box has a plan to show.
        s.bound.setMotifWidthMM(1000);
        s.vm.applySprayGun(QString::fromStdString(stencil::SprayGun::all()[5].id));
        s.vm.setTileExportNote(QStringLiteral("2 Kacheln (8 Dateien) nach „Stencil_Kacheln“ exportiert."));
        s.vm.setCalibrationPhoto(engineImage(viewmodeltest::threeColourPicture(160, 120)));
        s.vm.setCalibrationSim(engineImage(viewmodeltest::twoColourPicture(120, 120)));
        s.vm.setCalibrationNote(QStringLiteral(
            "Profil gespeichert: Weichheit 5.5 · Körnung 0.31 · Spritzer 0.12. Richtwert aus einem Foto."));

        // The spray section inside the panel, as a window shows it.
        s.open(SidebarControlsView::sprayId);
        s.panel->resize(std::max(320, s.panel->minimumSizeHint().width()), 900);
        settleForPicture(s.panel.get());
        CollapsibleBox* spray = s.panel->sectionBox(QString::fromUtf8(SidebarControlsView::sprayId));
        ASSERT_NE(spray, nullptr);
        const QString sprayPath = QDir(folder).filePath(QStringLiteral("spray_section_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(spray->grab().save(sprayPath));

        // The two workshop boxes at the width the workshop section gives them.
        QWidget holder;
        holder.setAutoFillBackground(true);
        QPalette background = holder.palette();
        background.setColor(QPalette::Window, panelBackground());
        holder.setPalette(background);
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(8);
        // addWidget hands the box to holder, which deletes it; holder is declared after the
        // fixture and so goes before the panel the box was built on.
        column->addWidget(new TilesBox(*s.panel));
        column->addWidget(new SprayProfileBox(*s.panel));
        setSectionTint(&holder, sectionTintColor(QString::fromUtf8(SidebarControlsView::workshopId)));
        // heightForWidth gives -1 when the height does not depend on the width; the size hint is
        // used then.
        holder.resize(spray->width(), holder.heightForWidth(spray->width()) > 0 ? holder.heightForWidth(spray->width())
                                                                                : holder.sizeHint().height());
        holder.show();
        settleForPicture(&holder);
        holder.adjustSize();
        // adjustSize may change the width too, so the section's width is set again and only the
        // new height stays.
        holder.resize(spray->width(), holder.height());
        settleForPicture(&holder);
        const QString boxesPath = QDir(folder).filePath(QStringLiteral("tiles_profile_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(holder.grab().save(boxesPath));
        Preferences::shared().remove(QStringLiteral("showSidebarSpray"));
    }
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}

}  // namespace
