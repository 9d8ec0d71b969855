// The workshop box "SPRÜHPROFIL AUS FOTO" on the real widgets: the calibration from a photo made in code,
// the unreadable photo, the cancelled panel and the disabled button without layers.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "kit/FilePanels.h"
#include "kit/SectionStyles.h"
#include "sidebar/SprayProfileBox.h"

namespace {

// A "photo" of a sprayed square: soft edges and a sprinkle of droplets beside them.
QImage sprayedSquarePhoto(int side)
{
    QImage photo(side, side, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient soft(QPointF(side / 2.0, side / 2.0), side * 0.45);
    // The paint stays solid up to 0.7 of the radius and then fades to white. With a side of 96 the
    // radius is 43.2 pixels, so the dark core reaches about 30 pixels from the centre and the soft
    // rim takes up the remaining 13.
    soft.setColorAt(0.0, QColor(20, 20, 30));
    soft.setColorAt(0.7, QColor(20, 20, 30));
    soft.setColorAt(1.0, Qt::white);
    painter.fillRect(photo.rect(), soft);
    // The fixed seed repeats the same droplets from run to run, so the calibration is given the
    // same photo each time.
    QRandomGenerator random(7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 30));
    // One droplet per pixel of the side, 96 in the photo used below.
    for (int i = 0; i < side; ++i)
        painter.drawEllipse(QPointF(random.bounded(side), random.bounded(side)), 0.6, 0.6);
    return photo;
}

// Replaces the two places where the box would wait for a user, the photo panel and the error
// message, by callbacks that record what they were given. A test sets chosenPhoto, clicks the
// button and then reads the records, the labels and the view model.
class SprayProfileBoxTest : public ::testing::Test {
protected:
    SprayProfileBoxTest()
    {
        box = new SprayProfileBox(*f.panel);
        box->resize(280, 220);
        box->choosePhoto = [this](const QString& title, const QString& filter) {
            ++photoRequests;
            lastMessage = title;
            lastFilter = filter;
            // An empty path stands for a panel the user cancelled.
            return chosenPhoto;
        };
        f.panel->hooks().showError = [this](const QString& message, const QString& details) {
            // Message and details are joined with a bar, so that one comparison covers both.
            errors << message + QStringLiteral(" | ") + details;
        };
        box->show();
    }
    ~SprayProfileBoxTest() override
    {
        // The order matters: background work ends first, then the events it has queued are
        // delivered, and only then is the box deleted, so that a late result still finds its
        // receiver. Members are destroyed after this body, so the view model and the panel are
        // still there.
        viewmodeltest::drainBackgroundWork();
        QApplication::processEvents();
        delete box;
    }

    // Brings the view model into the state that calibrating needs and lets the button follow it.
    void withLayers()
    {
        f.vm.setLayers({viewmodeltest::handMadeLayer(0), viewmodeltest::handMadeLayer(1, 32, 10)});
        f.vm.setWorkWidth(32);
        f.vm.setWorkHeight(32);
        settle();
    }
    // Events come first and the refresh second, so that the box draws the state those events have
    // left behind.
    void settle() { QApplication::processEvents(); box->refresh(); }
    SectionButton* button() const { return box->findChild<SectionButton*>(QStringLiteral("calibrateSpray")); }
    QString note() const { return box->findChild<QLabel*>(QStringLiteral("calibrationNote"))->text(); }
    QWidget* thumbnails() const { return box->findChild<QWidget*>(QStringLiteral("calibrationThumbnails")); }

    SidebarFixture f;
    SprayProfileBox* box = nullptr;
    QTemporaryDir folder;
    QString chosenPhoto;
    QString lastMessage;
    QString lastFilter;
    int photoRequests = 0;
    QStringList errors;
};

// Qt ignores a mouse click on a disabled button, so the count of zero shows that no panel was
// opened. Layers alone are enough to enable the button; no photo has to be chosen beforehand.
TEST_F(SprayProfileBoxTest, WithoutLayersTheButtonIsDisabled)
{
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(button()->text(), QStringLiteral("Foto laden & kalibrieren"));
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(photoRequests, 0);
    withLayers();
    EXPECT_TRUE(button()->isEnabled());
}

TEST_F(SprayProfileBoxTest, PhotoCalibratesTheProfileAndShowsBothPictures)
{
    withLayers();
    chosenPhoto = folder.filePath(QStringLiteral("sprayed.png"));
    // Stops here if the file cannot be written, since the test would otherwise run into the
    // handling of an unreadable photo.
    ASSERT_TRUE(sprayedSquarePhoto(96).save(chosenPhoto));
    EXPECT_FALSE(thumbnails()->isVisible());

    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(photoRequests, 1);
    EXPECT_EQ(lastMessage, QStringLiteral("Foto Ihres Sprühergebnisses wählen"));
    // The panel offers what the picture decoder reads, as the main picture panel does: GIF and PNM too,
    // HEIC (which it does not read) not.
    EXPECT_EQ(lastFilter, pictureFileFilter());
    for (const char* offered : {"*.gif", "*.pnm", "*.ppm", "*.pgm", "*.webp", "*.png", "*.jpg", "*.tif"})
        EXPECT_TRUE(lastFilter.contains(QString::fromLatin1(offered))) << offered;
    EXPECT_FALSE(lastFilter.contains(QStringLiteral("heic"), Qt::CaseInsensitive));
    // The program says "Sie" to the user, also where it asks for the photo.
    EXPECT_TRUE(button()->toolTip().startsWith(QStringLiteral("Vergleicht ein Foto Ihres gesprühten Ergebnisses")))
        << button()->toolTip().toStdString();
    // The click returns while the fit is still running. If it were already over, the checks of the
    // busy state below would have nothing to look at, so the test stops in that case.
    ASSERT_TRUE(f.vm.isCalibrating());
    box->refresh();  // before the event loop can deliver the finished fit
    EXPECT_EQ(button()->text(), QStringLiteral("Kalibriere …"));
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(note(), QStringLiteral("Kalibriere …"));
    EXPECT_FALSE(thumbnails()->isVisible()) << "the simulation is not there yet";

    // Waiting this way keeps the event loop turning, which lets the result arrive. The minute is
    // an upper limit; the wait ends as soon as the fit does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.vm.isCalibrating(); }, 60000));
    settle();
    const std::optional<std::array<double, 3>> profile = f.vm.storedSprayProfile();
    ASSERT_TRUE(profile.has_value());
    // The exact numbers depend on the fit, so only their ranges are checked: softness from 1 to
    // 14, then grain and spatter from 0 to 1.
    EXPECT_GE((*profile)[0], 1.0);
    EXPECT_LE((*profile)[0], 14.0);
    EXPECT_GE((*profile)[1], 0.0);
    EXPECT_LE((*profile)[1], 1.0);
    EXPECT_GE((*profile)[2], 0.0);
    EXPECT_LE((*profile)[2], 1.0);
    // A finished calibration also makes the new profile the chosen gun.
    EXPECT_EQ(f.vm.sprayGunID(), QStringLiteral("mine"));
    EXPECT_TRUE(note().startsWith(QStringLiteral("Profil gespeichert: Weichheit "))) << note().toStdString();
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->text(), QStringLiteral("Foto laden & kalibrieren"));
    EXPECT_TRUE(errors.isEmpty());

    ASSERT_TRUE(thumbnails()->isVisible());
    for (const char* name : {"calibrationPhoto", "calibrationSim"}) {
        SCOPED_TRACE(name);
        const QPixmap picture = box->findChild<QLabel*>(QString::fromUtf8(name))->pixmap();
        ASSERT_FALSE(picture.isNull());
        const QSizeF shown = picture.deviceIndependentSize();
        // Sizes are compared independently of the screen's pixel ratio, and the half pixel leaves
        // room for rounding.
        EXPECT_LE(shown.height(), SprayProfileBox::thumbnailHeight + 0.5);
        EXPECT_NEAR(shown.width() / shown.height(), 1.0, 0.05) << "square pictures stay square";
    }
    QStringList captions;
    // The picture labels carry no text, so skipping empty ones leaves just the captions.
    for (QLabel* label : thumbnails()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) captions << label->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Foto"), QStringLiteral("Simulation")}));

    // The spray section of the panel now shows the calibrated profile as the chosen gun.
    setStored("showSidebarSpray", true);
    f.open(SidebarControlsView::sprayId);
    QApplication::processEvents();
    EXPECT_EQ(f.find<UniformMenuPicker>("sprayGunPicker")->currentTitle(), QStringLiteral("Mein Profil (Foto-kalibriert)"));
    // Preferences are shared by the whole process, so the key set for this check must not stay
    // behind for later tests.
    Preferences::shared().remove(QStringLiteral("showSidebarSpray"));
}

TEST_F(SprayProfileBoxTest, UnreadablePhotoGivesOneClearMessage)
{
    withLayers();
    chosenPhoto = folder.filePath(QStringLiteral("broken.png"));
    QFile broken(chosenPhoto);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no picture");
    // Closing writes the buffered text to disk, so the decoder meets a file with the wrong content
    // and not an empty one.
    broken.close();

    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(f.vm.isCalibrating());
    // The list must have an entry before front() may be called on it.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), QStringLiteral("Das Foto konnte nicht gelesen werden. | „broken.png“ ist kein lesbares "
                                             "Bild. Bitte ein Foto als PNG, JPEG oder TIFF wählen."));
    EXPECT_EQ(note(), QStringLiteral("Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden."));
    EXPECT_FALSE(thumbnails()->isVisible());
    EXPECT_FALSE(f.vm.storedSprayProfile().has_value());
    EXPECT_TRUE(button()->isEnabled());
}

// A file that does not exist leads to the same note as an unreadable one. No new calibration runs
// between the language switches, so the note has to be worded anew for the language in force.
TEST_F(SprayProfileBoxTest, TheNoteFollowsALanguageSwitch)
{
    withLayers();
    chosenPhoto = folder.filePath(QStringLiteral("missing.png"));
    QTest::mouseClick(button(), Qt::LeftButton);
    const QString german = QStringLiteral("Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return note() == german; }, 5000)) << note().toStdString();
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    const QString english = QStringLiteral("The photo could not be read or there are no layers.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return note() == english; }, 5000)) << note().toStdString();
    // Going back to German tests the switch in the other direction and also leaves the shared
    // preference as the other tests expect it.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return note() == german; }, 5000)) << note().toStdString();
}

TEST_F(SprayProfileBoxTest, CancelledPanelStartsNothing)
{
    withLayers();
    // A note from before the click shows that cancelling leaves the old text standing instead of
    // clearing it or reporting a failure.
    f.vm.setCalibrationNote(QStringLiteral("earlier"));
    chosenPhoto.clear();
    QTest::mouseClick(button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(photoRequests, 1);
    EXPECT_FALSE(f.vm.isCalibrating());
    EXPECT_EQ(note(), QStringLiteral("earlier"));
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
