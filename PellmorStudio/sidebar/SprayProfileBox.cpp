/*
 * Lets the user pick a photo, passes it to the view model's calibration and shows the outcome as
 * two thumbnails and a note. Changes in the view model start a zero-delay timer, and its refresh
 * rereads everything, so the widgets are never updated piecemeal. Choosing a photo runs in a fixed
 * order: check that calibration is possible, ask for the file, start it, report a photo that did
 * not start one, then refresh. The panel supplies both the view model and the optional error hook,
 * so it must outlive the box.
 */
#include "sidebar/SprayProfileBox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "kit/FilePanels.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// A copy of the engine's picture in Qt's terms; null for an absent picture or an unknown layout.
QImage qtImage(const stencil::ImageRef& image)
{
    if (!image) return {};
    QImage::Format format = QImage::Format_Invalid;
    switch (image->layout()) {
    case stencil::PixelLayout::Gray: format = QImage::Format_Grayscale8; break;
    case stencil::PixelLayout::RGBAPremultipliedLast: format = QImage::Format_RGBA8888_Premultiplied; break;
    case stencil::PixelLayout::RGBAStraightLast: format = QImage::Format_RGBA8888; break;
    case stencil::PixelLayout::RGBNoneSkipLast: format = QImage::Format_RGBX8888; break;
    // ARGB32 names a 32-bit value, not a byte order: on a little-endian machine its bytes lie in
    // memory as B, G, R, A, which is why it matches the BGRA layout. The RGBA formats above are
    // defined byte by byte.
    case stencil::PixelLayout::BGRAPremultipliedFirst: format = QImage::Format_ARGB32_Premultiplied; break;
    }
    if (format == QImage::Format_Invalid) return {};
    // This QImage constructor only borrows the buffer, so copy() is needed for a result that
    // outlives the engine's picture. The row length is passed because rows may be padded; without
    // it QImage would work out its own and could shear the picture.
    return QImage(image->data().data(), image->width(), image->height(), image->bytesPerRow(), format).copy();
}

// The picture fitted into `maxHeight` points high and the box's width share, keeping its proportions.
QPixmap thumbnail(const stencil::ImageRef& image, int maxHeight, int maxWidth, qreal ratio)
{
    const QImage picture = qtImage(image);
    if (picture.isNull()) return {};
    // A 3000 x 2000 picture in a 120 x 90 frame would be 135 wide at full height, so the width
    // decides and the result is 120 x 80. At a screen ratio of 2 it is rendered with 240 x 160
    // pixels, and the ratio set on the pixmap brings it back to 120 x 80 in the layout. Pictures
    // smaller than the frame are enlarged to fit.
    const QSize fitted = picture.size().scaled(QSize(maxWidth, maxHeight), Qt::KeepAspectRatio);
    QPixmap pixmap = QPixmap::fromImage(
        picture.scaled(fitted * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QLabel* smallLabel(QWidget* parent, int size)
{
    auto* label = new QLabel(parent);
    label->setFont(sidebarFont(size));
    setSecondaryText(label);
    return label;
}

// Width share of one thumbnail; two stand side by side in the narrow panel.
constexpr int thumbnailMaxWidth = 120;

}  // namespace

SprayProfileBox::SprayProfileBox(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("sprayProfileBox"));
    StencilProjectViewModel& vm = panel_.projectVM();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    title_ = new QLabel(this);
    title_->setFont(sidebarFont(9, QFont::Bold));
    setSecondaryText(title_);
    column->addWidget(title_);

    calibrate_ = makeSectionButton("calibrateSpray", "camera.metering.matrix", this);
    calibrate_->setFont(sidebarFont(10));
    column->addWidget(calibrate_);

    thumbnails_ = new QWidget(this);
    thumbnails_->setObjectName(QStringLiteral("calibrationThumbnails"));
    auto* row = new QHBoxLayout(thumbnails_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The label pointers are taken by reference so that the call fills in the members refresh
    // later writes to; both start without picture or text.
    const auto addThumbnail = [&](QLabel*& image, QLabel*& caption, const char* name) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(1);
        image = new QLabel(thumbnails_);
        image->setObjectName(QString::fromUtf8(name));
        image->setAlignment(Qt::AlignCenter);
        caption = smallLabel(thumbnails_, 9);
        caption->setAlignment(Qt::AlignHCenter);
        stack->addWidget(image, 0, Qt::AlignHCenter);
        stack->addWidget(caption, 0, Qt::AlignHCenter);
        row->addLayout(stack);
    };
    // Equal stretches before and after the pair keep the thumbnails centred in the row.
    row->addStretch(1);
    addThumbnail(photo_, photoCaption_, "calibrationPhoto");
    addThumbnail(simulation_, simulationCaption_, "calibrationSim");
    row->addStretch(1);
    column->addWidget(thumbnails_);

    note_ = smallLabel(this, 9);
    note_->setObjectName(QStringLiteral("calibrationNote"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(note_);

    choosePhoto = [this](const QString& title, const QString& filter) {
        return chooseOpenFile(this, FileKind::pictures, title, filter);
    };
    connect(calibrate_, &SectionButton::clicked, this, &SprayProfileBox::chooseCalibrationPhoto);

    // Interval 0 fires when control is back in the event loop. By then the code that sent
    // objectWillChange has usually finished, so refresh reads the values it left behind, even if
    // the signal went out before the change.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &SprayProfileBox::refresh);
    connect(&vm, &StencilProjectViewModel::objectWillChange, this, &SprayProfileBox::scheduleRefresh);
    // Language switches show at once, also to a panel redrawn in the same turn.
    connect(&Preferences::shared(), &Preferences::changed, this, &SprayProfileBox::refresh);
    refresh();
}

// A running timer is left alone, so ten changes in one turn lead to one refresh.
void SprayProfileBox::scheduleRefresh()
{
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void SprayProfileBox::refresh()
{
    // A direct call makes a pending timed refresh redundant, so it is cancelled.
    refreshTimer_->stop();
    const StencilProjectViewModel& vm = panel_.projectVM();

    title_->setText(loc("SPRÜHPROFIL AUS FOTO"));
    calibrate_->setText(vm.isCalibrating() ? loc("Kalibriere …") : loc("Foto laden & kalibrieren"));
    calibrate_->setToolTip(loc("Vergleicht ein Foto Ihres gesprühten Ergebnisses (nur das Motiv, frontal, gleichmäßig "
                               "beleuchtet) mit der Simulation und stellt Weichheit, Körnung und Spritzer passend ein. "
                               "Das Ergebnis wird als „Mein Profil“ gespeichert."));
    calibrate_->setEnabled(!vm.layers().empty() && !vm.isCalibrating());

    // The pair is only useful for comparison, so a single picture hides the whole row, captions
    // included.
    const bool both = vm.calibrationPhoto() && vm.calibrationSim();
    thumbnails_->setVisible(both);
    if (both) {
        // Scaling is the costly part; only a new picture is scaled again.
        const qreal ratio = devicePixelRatioF();
        if (shownPhoto_ != vm.calibrationPhoto().get()) {
            photo_->setPixmap(thumbnail(vm.calibrationPhoto(), thumbnailHeight, thumbnailMaxWidth, ratio));
            shownPhoto_ = vm.calibrationPhoto().get();
        }
        if (shownSimulation_ != vm.calibrationSim().get()) {
            simulation_->setPixmap(thumbnail(vm.calibrationSim(), thumbnailHeight, thumbnailMaxWidth, ratio));
            shownSimulation_ = vm.calibrationSim().get();
        }
    }
    photoCaption_->setText(loc("Foto"));
    simulationCaption_->setText(loc("Simulation"));

    note_->setText(vm.calibrationNote());
    note_->setVisible(!vm.calibrationNote().isEmpty());
}

void SprayProfileBox::chooseCalibrationPhoto()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    // Repeats the conditions that enable the button, because this method is public and can be
    // called without it. The first test matters as choosePhoto can be replaced: calling an empty
    // std::function throws.
    if (!choosePhoto || vm.layers().empty() || vm.isCalibrating()) return;
    // A short title (a long one is cut off in the title bar); the photo's kinds are those the decoder reads.
    const QString path = choosePhoto(loc("Foto Ihres Sprühergebnisses wählen"), pictureFileFilter());
    // An empty path means the dialog was cancelled; it ends here without a message or any change.
    if (path.isEmpty()) return;
    // The state is read straight after this call, so a calibration that starts must already report
    // isCalibrating when the call returns; if it were raised later, a good photo would bring up
    // the error.
    vm.calibrateSpray(QUrl::fromLocalFile(path));
    // With layers present, a calibration that did not start means the photo could not be read.
    if (!vm.isCalibrating()) showUnreadablePhoto(path);
    // Updates the button and note within this call instead of waiting for the timer.
    refresh();
}

void SprayProfileBox::showUnreadablePhoto(const QString& path)
{
    // Only the file name goes into the text: for /home/pictures/wall.txt the user reads wall.txt.
    const QString message = loc("Das Foto konnte nicht gelesen werden.");
    const QString details =
        locf("„%@“ ist kein lesbares Bild. Bitte ein Foto als PNG, JPEG oder TIFF wählen.", {QFileInfo(path).fileName()});
    // A hook set on the panel replaces the alert; the return keeps the same error from being shown
    // twice.
    if (panel_.hooks().showError) {
        panel_.hooks().showError(message, details);
        return;
    }
    showProgramAlert(this, QStringLiteral("unreadablePhotoAlert"), message, details);
}
