// Named window states for scripts/screenshots.
#include "window/MainWindow.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include "kit/Preferences.h"
#include "kit/SectionInfoCatalogue.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// A small poster with four clear colours: sky, sun, hill and a dark house.
QImage makeSamplePicture()
{
    QImage picture(640, 420, QImage::Format_RGB32);
    picture.fill(QColor(120, 190, 235));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 200, 40));
    painter.drawEllipse(QPointF(480, 110), 70, 70);
    painter.setBrush(QColor(40, 140, 60));
    QPainterPath hill;
    hill.moveTo(0, 420);
    hill.cubicTo(160, 220, 420, 240, 640, 330);
    hill.lineTo(640, 420);
    painter.drawPath(hill);
    painter.setBrush(QColor(60, 35, 30));
    painter.drawRect(150, 230, 130, 110);
    painter.drawPolygon(QPolygonF({QPointF(135, 235), QPointF(215, 160), QPointF(295, 235)}));
    return picture;
}

}  // namespace

bool MainWindow::showScreenshotState(const QString& name)
{
    if (name == QLatin1String("empty")) return true;
    if (name == QLatin1String("separated")) {
        screenshotPicture_ = QDir::temp().filePath(QStringLiteral("pellmor-screenshot-poster.png"));
        if (!makeSamplePicture().save(screenshotPicture_)) return false;
        openPicture(screenshotPicture_);
        return true;
    }
    if (name == QLatin1String("sections")) {
        for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt"})
            Preferences::shared().setValue(QString::fromUtf8(key), true);
        setAllSectionInfos(true);
        sidebar_->setOpenSections({QString::fromUtf8(SidebarControlsView::templateAndViewId),
                                   QString::fromUtf8(SidebarControlsView::extrasId)});
        return true;
    }
    const std::pair<const char*, stencil::SubstrateBackground> grounds[] = {
        {"backdrop-wood", stencil::SubstrateBackground::wood},
        {"backdrop-black", stencil::SubstrateBackground::black},
        {"backdrop-canvas", stencil::SubstrateBackground::canvas}};
    for (const auto& [stateName, ground] : grounds) {
        if (name == QLatin1String(stateName)) {
            state_.bound.setSelectedSubstrate(ground);
            return true;
        }
    }
    return false;
}

bool MainWindow::screenshotReady() const
{
    if (projectVM_->isComputing()) return false;
    return screenshotPicture_.isEmpty() || !projectVM_->layers().empty();
}
