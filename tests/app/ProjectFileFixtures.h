#pragma once
// Shared pieces of the project-file tests: a view model on an in-memory preference store, pictures
// and layers made in code, and reading documents back as JSON.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/SettingValues.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace projectfiles {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline nlohmann::json json(const QByteArray& bytes) { return nlohmann::json::parse(bytes.toStdString()); }

// A picture of flat blocks on white: three colours of clearly different lightness.
inline QImage blockPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(width / 10, height / 10, width / 4, height / 3), QColor(240, 200, 40));
    p.fillRect(QRect(width / 2, height / 8, width / 3, height / 3), QColor(200, 30, 30));
    p.fillRect(QRect(width / 5, height * 6 / 10, width / 2, height / 4), QColor(20, 30, 120));
    return image;
}

// Every setting of the record at a value other than its default (and within what the controls offer),
// so that a value lost on the way into a file or back shows.
inline stencil::SettingValues changedSettings()
{
    stencil::SettingValues v;
    v.kLayers = 5;
    v.rdpEpsilon = 2.5;
    v.bleedPx = 3;
    v.cleanVal = 4;
    v.bridgeWidth = 7.5;
    v.tracingEngine = stencil::TracingEngine::visionPoly;
    v.splitMode = false;
    v.isAdhesive = true;
    v.isBleachMode = true;
    v.bridgeStyle = stencil::BridgeStyle::curved;
    v.maxBridgeLengthMM = 25.5;
    v.substrate = stencil::SubstrateBackground::walnut;
    v.substrateToleranceDE = 12.5;
    v.stableBridges = false;
    v.bridgeMaxSpanMM = 45.5;
    v.removeBackground = true;
    v.backgroundMaskGrow = -2;
    v.formatID = "custom";
    v.formatLandscape = true;
    v.formatCustomW = 320.5;
    v.formatCustomH = 410.5;
    v.subFoilCount = 3;
    v.overcutMM = 0.75;
    v.enableWeedingLines = true;
    v.weedingGridMM = 40.5;
    v.weedingGapMM = 2.5;
    v.passmarksEnabled = false;
    v.enableEngraveText = false;
    v.minWebMM = 1.5;
    v.spraySimEnabled = true;
    v.spraySoftness = 5.5;
    v.sprayGrain = 0.45;
    v.spraySpatter = 0.3;
    v.sprayFlow = 0.8;
    v.sprayGunID = "iwata-micron-015";
    v.spraySeed = 1234567890123456789u;
    v.motifWidthMM = 180;
    v.frameMarginMM = 12.5;
    // The passmark size, hole diameter and mark type are the main window's: neither the view model nor the
    // project file holds them.
    return v;
}

// A small layer of a 20 × 10 work image; masks are all film except one opening.
inline stencil::StencilLayer layer(int layerIndex, stencil::StencilColor color,
                                   std::vector<stencil::BridgeEnds> manualBridges = {})
{
    stencil::MaskBytes bytes(200, 0);
    bytes[55] = 255;
    const stencil::Mask mask = stencil::makeMask(bytes);
    return stencil::StencilLayer(stencil::Uuid::random(), layerIndex, color, mask, mask, mask, mask, {}, {}, {},
                                 std::move(manualBridges), false);
}

class ProjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The per-user folders are shared with tests running in parallel processes: every test uses
        // names of its own there.
        ASSERT_TRUE(dir.isValid());
        vm = std::make_unique<StencilProjectViewModel>(preferences);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Saves `image` as `name` in the test folder and returns its URL.
    QUrl savePicture(const QImage& image, const QString& name, const char* format = "PNG")
    {
        const QString file = path(name);
        EXPECT_TRUE(image.save(file, format));
        return QUrl::fromLocalFile(file);
    }

    // Loads a picture through the view model and waits for its layers.
    void loadAndWait(const QUrl& url, int kLayers = 3, double motifWidthMM = 200)
    {
        vm->loadImage(url, kLayers, 5, motifWidthMM, true, 1, 2, false, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && !vm->layers().empty(); }, 30000));
    }

    // Opens project bytes and waits for the restore.
    void openAndWait(const QByteArray& bytes, const QUrl& projectURL)
    {
        int restored = 0;
        const auto connection =
            QObject::connect(vm.get(), &StencilProjectViewModel::projectRestored, [&] { ++restored; });
        ASSERT_EQ(vm->loadProject(bytes, projectURL), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return restored > 0; }, 30000));
        QObject::disconnect(connection);
    }

    QTemporaryDir dir;
    stencil::InMemoryPreferencesStore preferences;
    std::unique_ptr<StencilProjectViewModel> vm;
};

} // namespace projectfiles

namespace stencil {

// A record in failure messages, member by member.
inline void PrintTo(const SettingValues& v, std::ostream* os)
{
    *os << "{kLayers " << v.kLayers << ", rdpEpsilon " << v.rdpEpsilon << ", bleedPx " << v.bleedPx << ", cleanVal "
        << v.cleanVal << ", bridgeWidth " << v.bridgeWidth << ", tracingEngine " << int(v.tracingEngine)
        << ", splitMode " << v.splitMode << ", isAdhesive " << v.isAdhesive << ", isBleachMode " << v.isBleachMode
        << ", bridgeStyle " << int(v.bridgeStyle) << ", maxBridgeLengthMM " << v.maxBridgeLengthMM << ", substrate "
        << int(v.substrate) << ", substrateToleranceDE " << v.substrateToleranceDE << ", stableBridges "
        << v.stableBridges << ", bridgeMaxSpanMM " << v.bridgeMaxSpanMM << ", removeBackground " << v.removeBackground
        << ", backgroundMaskGrow " << v.backgroundMaskGrow << ", formatID " << v.formatID << ", formatLandscape "
        << v.formatLandscape << ", formatCustomW " << v.formatCustomW << ", formatCustomH " << v.formatCustomH
        << ", subFoilCount " << v.subFoilCount << ", overcutMM " << v.overcutMM << ", enableWeedingLines "
        << v.enableWeedingLines << ", weedingGridMM " << v.weedingGridMM << ", weedingGapMM " << v.weedingGapMM
        << ", passmarksEnabled " << v.passmarksEnabled << ", enableEngraveText " << v.enableEngraveText
        << ", minWebMM " << v.minWebMM << ", spraySimEnabled " << v.spraySimEnabled << ", spraySoftness "
        << v.spraySoftness << ", sprayGrain " << v.sprayGrain << ", spraySpatter " << v.spraySpatter << ", sprayFlow "
        << v.sprayFlow << ", sprayGunID " << v.sprayGunID << ", spraySeed " << v.spraySeed << ", motifWidthMM "
        << v.motifWidthMM << ", frameMarginMM " << v.frameMarginMM << ", passmarkSizeMM " << v.passmarkSizeMM
        << ", holeDiameterMM " << v.holeDiameterMM << ", passmarkTypeHole " << v.passmarkTypeHole << "}";
}

} // namespace stencil
