// Named window states for scripts/screenshots.
#include "window/MainWindow.h"
#include "window/PreviewCanvas.h"

#include <atomic>

#include <QApplication>
#include <QStatusBar>
#include <QFile>
#include <QTimer>
#include <QDateTime>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "kit/Preferences.h"
#include "kit/SectionInfoCatalogue.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/ProjectOpening.h"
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

// Broad diagonal bands of two fur-like textures filling the frame: a picture without a subject set apart
// from a background.
QImage makeTexturePicture()
{
    QImage picture(640, 420, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
            h = (h ^ (h >> 13)) * 1274126177u;
            const int v = int((h ^ (h >> 16)) & 255u) / 3 - 42;
            const bool band = ((x + y) / 48) % 2 == 0;
            picture.setPixelColor(x, y, band ? QColor(140 + v, 100 + v, 60 + v / 2) : QColor(70 + v, 110 + v, 150 + v / 2));
        }
    return picture;
}

// Holds the opening of the "opening" state before it reads, until the picture is taken.
std::atomic<bool> openingHeld{false};

// The separated sample as a project file, for the states that open or save one.
QString sampleProjectFile()
{
    return QDir::temp().filePath(QStringLiteral("pellmor-screenshot-poster.pellmor"));
}

}  // namespace

bool MainWindow::showScreenshotState(const QString& name)
{
    screenshotState_ = name;
    if (name == QLatin1String("empty")) return true;
    // States over the separated sample picture, all layers stacked as they are sprayed, and what each adds.
    const std::pair<const char*, std::function<void()>> separatedStates[] = {
        {"separated", [] {}},
        {"compare",
         [this] {
             state_.setCompareMode(true);
             state_.setCompareFraction(0.45);
         }},
        {"overlays",
         [this] {
             state_.setShowRulers(true);
             state_.setRulersWithFrame(true);
             state_.setShowFormatFrame(true);
             projectVM_->setFormatID(QStringLiteral("din-a3"));
             state_.setThinMM(3);
             state_.setThinWarning(true);
             projectVM_->setShowThinOverlay(true);
             projectVM_->analyzeWorkshop(state_.bound.motifWidthMM());
         }},
        {"spray", [this] { projectVM_->setSpraySimEnabled(true); }},
        {"cutsim", [] {}},
        // "Hintergrund entfernen" clicked once the layers are shown, as a user would.
        {"removal",
         [this] {
             sidebar_->setOpenSections({QString::fromUtf8(SidebarControlsView::materialProfileId)});
             if (auto* removal = sidebar_->findChild<QCheckBox*>(QStringLiteral("removeBackground"))) removal->click();
         }},
        // The question before closing a project with unsaved changes.
        {"question", [this] { QTimer::singleShot(0, this, [this] { close(); }); }},
        // The File menu opened from the menu bar, as a click on "Datei" opens it.
        {"filemenu", [this] { menuBar()->setActiveAction(fileMenu_->menuAction()); }},
        // The sample saved as a project and opened again, the opening held before it reads as behind a slow
        // disk: the canvas shows the opening with its cancel button.
        {"opening",
         [this] {
             const QUrl file = QUrl::fromLocalFile(sampleProjectFile());
             if (!projectVM_->saveProject(file).written) return;
             openingHeld = true;
             ProjectOpening::beforeReadingHook() = [] {
                 while (openingHeld) QThread::msleep(20);
             };
             projectVM_->openProject(file);
         }},
        // "Sichern" over the project's file after another program wrote it: the question before overwriting.
        {"changedfile",
         [this] {
             const QString path = sampleProjectFile();
             if (!projectVM_->saveProject(QUrl::fromLocalFile(path)).written) return;
             QFile file(path);
             if (!file.open(QIODevice::Append) || file.write("\n") < 0) return;
             file.close();
             QTimer::singleShot(0, this, [this] { saveProjectAction_->trigger(); });
         }},
        // A crash copy that cannot be written: its folder is no folder (see below); the status line says so.
        {"autosavefailed", [this] { projectVM_->writeAutoSave(); }},
        // A laptop screen filled by the window: the sections with the longest rows open, then every section
        // open, then the picture tools on, which make the toolbar wrap.
        {"laptop-material",
         [this] {
             sidebar_->setOpenSections({QString::fromUtf8(SidebarControlsView::materialProfileId),
                                        QString::fromUtf8(SidebarControlsView::productionModeId)});
         }},
        {"laptop-sections", [this] { sidebar_->setOpenSections(SidebarControlsView::allSectionIds()); }},
        {"laptop-tools",
         [this] {
             state_.setShowRulers(true);
             state_.setThinWarning(true);
             state_.setIsAreaToolActive(true);
         }},
        // The picture tools with the brush chosen, and the mask brush of the background removal.
        {"laptop-brush",
         [this] {
             state_.setShowRulers(true);
             state_.setThinWarning(true);
             state_.setIsAreaToolActive(true);
             state_.setAreaMode(1);
         }},
        {"laptop-mask",
         [this] {
             if (auto* removal = sidebar_->findChild<QCheckBox*>(QStringLiteral("removeBackground"))) removal->click();
             state_.setMaskBrushMode(1);
         }},
        // The background removal on a picture without a clear subject: the canvas says so.
        {"laptop-unsure",
         [this] {
             if (auto* removal = sidebar_->findChild<QCheckBox*>(QStringLiteral("removeBackground"))) removal->click();
         }},
    };
    for (const auto& [stateName, step] : separatedStates) {
        if (name != QLatin1String(stateName)) continue;
        if (name.startsWith(QLatin1String("laptop-"))) {
            for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt"})
                Preferences::shared().setValue(QString::fromUtf8(key), true);
            if (QScreen* shown = screen()) setGeometry(shown->availableGeometry());
        }
        if (name == QLatin1String("autosavefailed")) {
            // The crash copies' folder lies under a file, so it cannot be made: every crash copy fails.
            const QString blocker = QDir::temp().filePath(QStringLiteral("pellmor-screenshot-no-folder"));
            QFile file(blocker);
            if (!file.open(QIODevice::WriteOnly)) return false;
            file.close();
            qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
        }
        screenshotPicture_ = QDir::temp().filePath(QStringLiteral("pellmor-screenshot-poster.png"));
        const QImage picture = name == QLatin1String("laptop-unsure") ? makeTexturePicture() : makeSamplePicture();
        if (!picture.save(screenshotPicture_)) return false;
        screenshotStep_ = [this, step] {
            state_.setIsCumulativeMode(true);
            projectVM_->setActiveLayerIndex(int(projectVM_->layers().size()) - 1);
            step();
        };
        connect(projectVM_.get(), &StencilProjectViewModel::isComputingChanged, this, [this] {
            if (projectVM_->isComputing() || projectVM_->layers().empty() || !screenshotStep_) return;
            const std::function<void()> step = std::move(screenshotStep_);
            screenshotStep_ = {};
            step();
        });
        openPicture(screenshotPicture_);
        return true;
    }
    if (name == QLatin1String("alert")) {
        // The message for a picture that cannot be read, shown once the program runs.
        screenshotPicture_.clear();
        const QString broken = QDir::temp().filePath(QStringLiteral("pellmor-screenshot-broken.png"));
        QFile file(broken);
        if (!file.open(QIODevice::WriteOnly) || file.write("\x89PNG\r\n\x1a\nnot a picture") < 0) return false;
        file.close();
        QTimer::singleShot(0, this, [this, broken] { openPicture(broken); });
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

bool MainWindow::screenshotReady()
{
    if (screenshotState_ == QLatin1String("alert") || screenshotState_ == QLatin1String("question"))
        return QApplication::activeModalWidget() != nullptr;
    if (screenshotState_ == QLatin1String("changedfile")) {
        const QWidget* front = QApplication::activeModalWidget();
        return front && front->objectName() == QLatin1String("projectFileChangedQuestion");
    }
    if (screenshotState_ == QLatin1String("opening")) {
        const auto* cancel = previewCanvas()->findChild<QPushButton*>(QStringLiteral("previewCancelOpening"));
        return projectVM_->isOpeningProject() && cancel && cancel->isVisible() &&
               !previewCanvas()->shownComputingText().isEmpty();
    }
    if (projectVM_->isComputing() || previewCanvas()->layerRenderPending()) return false;
    if (screenshotPicture_.isEmpty()) return true;
    if (projectVM_->layers().empty() || screenshotStep_) return false;
    if (screenshotState_ == QLatin1String("filemenu")) return fileMenu_->isVisible();
    if (screenshotState_ == QLatin1String("autosavefailed")) return statusBar()->isVisible();
    if (screenshotState_ == QLatin1String("overlays"))
        return projectVM_->workshop().has_value() && !projectVM_->isAnalyzingWorkshop() && !state_.thinImage().isNull();
    if (screenshotState_ == QLatin1String("spray")) {
        if (projectVM_->spraySimStages().size() != projectVM_->layers().size() + 1) return false;
        // The playback half-way through its second stage: one layer sprayed, the next fading in.
        if (!projectVM_->sprayPlayStart())
            projectVM_->setSprayPlayStart(QDateTime::currentDateTime().addMSecs(-3500));
        return true;
    }
    if (screenshotState_ == QLatin1String("cutsim")) {
        // The cut simulation of the active film about half-way (the picture is taken 0.4 s later).
        if (!state_.simStart()) state_.setSimStart(QDateTime::currentDateTime().addMSecs(-4100));
        return true;
    }
    return true;
}

QPixmap MainWindow::screenshotGrab()
{
    // An alert or question in front of the window is what the user sees: that is taken.
    if (QWidget* front = QApplication::activeModalWidget()) return front->grab();
    QPixmap picture = grab();
    // An open menu is a window of its own: drawn where it stands over the window.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QPainter painter(&picture);
        painter.drawPixmap(mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    // The held opening goes on; the program ends after the picture anyway.
    openingHeld = false;
    return picture;
}
