#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"

#include <QFileDialog>
#include <QFrame>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "sidebar/ColorSeparationSection.h"
#include "sidebar/ExtrasSection.h"
#include "sidebar/GeometrySection.h"
#include "sidebar/MaterialProfileSection.h"
#include "sidebar/ProductionModeSection.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarPreferences.h"
#include "sidebar/SidebarSectionBox.h"
#include "sidebar/TemplateAndViewSection.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// The fixed bottom box: a rounded card in the panel colour with a border in the hand-over tint.
class BottomBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = sidebarSectionTint(QString::fromUtf8(SidebarControlsView::handoverExportId));
        border.setAlphaF(0.6);
        painter.setPen(QPen(border, 1));
        painter.setBrush(sidebarPanelBackground());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QWidget* placeholderContent()
{
    auto* content = new QWidget;
    content->setMinimumHeight(8);
    return content;
}

}  // namespace

SidebarControlsView::SidebarControlsView(StencilProjectViewModel& projectVM, stencil::PaletteManager& paletteMgr,
                                         stencil::MaterialPresetManager& materialMgr, SidebarBoundValues& bound,
                                         SidebarCallbacks callbacks, stencil::PreferencesStore& templateStore,
                                         QWidget* parent)
    : QWidget(parent),
      projectVM_(projectVM),
      paletteMgr_(paletteMgr),
      materialMgr_(materialMgr),
      bound_(bound),
      callbacks_(std::move(callbacks)),
      templateMgr_(std::make_unique<stencil::SettingsTemplateManager>(templateStore))
{
    setObjectName(QStringLiteral("SidebarControlsView"));
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &SidebarControlsView::refreshNow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sidebarScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* columnWidget = new QWidget(scroll_);
    columnWidget->setObjectName(QStringLiteral("sidebarColumn"));
    column_ = new QVBoxLayout(columnWidget);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(12);
    scroll_->setWidget(columnWidget);
    outer->addWidget(scroll_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);

    auto* bottomHolder = new QWidget(this);
    auto* bottomHolderLayout = new QVBoxLayout(bottomHolder);
    bottomHolderLayout->setContentsMargins(10, 8, 10, 10);
    bottomBox_ = new BottomBox(bottomHolder);
    bottomBox_->setObjectName(QStringLiteral("handoverExportBox"));
    bottomLayout_ = new QVBoxLayout(bottomBox_);
    bottomLayout_->setContentsMargins(0, 0, 0, 0);
    bottomLayout_->setSpacing(0);
    bottomBox_->setMinimumHeight(24);
    bottomHolderLayout->addWidget(bottomBox_);
    outer->addWidget(bottomHolder);

    installDefaultDialogs();
    buildSections();
    watchLibraries();

    connect(&bound_, &SidebarBoundValues::changed, this, &SidebarControlsView::scheduleRefresh);
    connect(&projectVM_, &StencilProjectViewModel::objectWillChange, this, &SidebarControlsView::scheduleRefresh);
    connectSidebarPreferenceChanges(this, [this] { scheduleRefresh(); });
    refreshNow();
}

SidebarControlsView::~SidebarControlsView()
{
    paletteMgr_.observers().removeObserver(paletteToken_);
    materialMgr_.observers().removeObserver(materialToken_);
    templateMgr_->observers().removeObserver(templateToken_);
}

void SidebarControlsView::installDefaultDialogs()
{
    hooks_.chooseSaveLocation = [this](const QString& title, const QString& proposedName) {
        return QFileDialog::getSaveFileName(this, title, proposedName);
    };
    hooks_.chooseOpenLocation = [this](const QString& title) { return QFileDialog::getOpenFileName(this, title); };
    hooks_.chooseFolder = [this](const QString& title) { return QFileDialog::getExistingDirectory(this, title); };
    hooks_.choosePictures = [this](const QString& title) {
        return QFileDialog::getOpenFileNames(this, title, QString(),
                                             loc("Bilder") + QStringLiteral(" (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp)"));
    };
    hooks_.showError = [this](const QString& message, const QString& details) {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, this);
        box.setInformativeText(details);
        box.exec();
    };
}

void SidebarControlsView::pickImage() const
{
    if (callbacks_.onPickImage) callbacks_.onPickImage();
}

void SidebarControlsView::resetZoom() const
{
    if (callbacks_.onResetZoom) callbacks_.onResetZoom();
}

void SidebarControlsView::triggerRecalculate() const
{
    if (callbacks_.onTriggerRecalculate) callbacks_.onTriggerRecalculate();
}

int SidebarControlsView::canvasWeave() const { return storedInteger("canvasWeave", 1); }
void SidebarControlsView::setCanvasWeave(int weave) { storeInteger("canvasWeave", weave); }
bool SidebarControlsView::showExtras() const { return storedBoolean("showSidebarExtras", false); }
bool SidebarControlsView::showSpray() const { return storedBoolean("showSidebarSpray", false); }
bool SidebarControlsView::showWerkstatt() const { return storedBoolean("showSidebarWerkstatt", false); }

void SidebarControlsView::setLightBurnPartIndex(int index)
{
    lightBurnPartIndex_ = index;
    emit lightBurnPartIndexChanged();
}

void SidebarControlsView::setOpenSections(const QSet<QString>& ids)
{
    openSections_ = ids;
    for (SidebarSectionBox* box : boxes_) box->setOpen(openSections_.contains(box->id()));
    emit openSectionsChanged();
    scheduleRefresh();
}

bool SidebarControlsView::isSectionOpen(const char* id) const { return openSections_.contains(QString::fromUtf8(id)); }

#define PELLMOR_PANEL_FLAG(Setter, member, signal) \
    void SidebarControlsView::Setter(bool value) \
    { \
        member = value; \
        emit signal(value); \
        scheduleRefresh(); \
    }
PELLMOR_PANEL_FLAG(setShowSettingsPopover, showSettingsPopover_, showSettingsPopoverChanged)
PELLMOR_PANEL_FLAG(setShowMaterialManagerSheet, showMaterialManagerSheet_, showMaterialManagerSheetChanged)
PELLMOR_PANEL_FLAG(setShowPaletteManagerSheet, showPaletteManagerSheet_, showPaletteManagerSheetChanged)
PELLMOR_PANEL_FLAG(setShowSaveTemplateAlert, showSaveTemplateAlert_, showSaveTemplateAlertChanged)
PELLMOR_PANEL_FLAG(setShowResetAlert, showResetAlert_, showResetAlertChanged)
PELLMOR_PANEL_FLAG(setWeakFixWiden, weakFixWiden_, weakFixWidenChanged)
#undef PELLMOR_PANEL_FLAG

void SidebarControlsView::setNewTemplateName(const QString& name)
{
    newTemplateName_ = name;
    emit newTemplateNameChanged();
}

void SidebarControlsView::setSpraySimulationSection(QWidget* content)
{
    if (SidebarSectionBox* box = sectionBox(QString::fromUtf8(sprayId))) {
        content->setParent(box->content());
        box->content()->layout()->addWidget(content);
    }
    sprayContent_ = content;
}

void SidebarControlsView::setWorkshopSection(QWidget* content)
{
    if (SidebarSectionBox* box = sectionBox(QString::fromUtf8(workshopId))) {
        content->setParent(box->content());
        box->content()->layout()->addWidget(content);
    }
    workshopContent_ = content;
}

void SidebarControlsView::setHandoverExportBox(QWidget* content)
{
    while (QLayoutItem* item = bottomLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bottomLayout_->addWidget(content);
}

SidebarSectionBox* SidebarControlsView::sectionBox(const QString& id) const
{
    for (SidebarSectionBox* box : boxes_)
        if (box->id() == id && !box->isHidden()) return box;
    return nullptr;
}

QStringList SidebarControlsView::shownSectionIds() const
{
    QStringList ids;
    for (SidebarSectionBox* box : boxes_)
        if (!box->isHidden()) ids << box->id();
    return ids;
}

void SidebarControlsView::scheduleRefresh()
{
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void SidebarControlsView::buildSections()
{
    templateAndView_ = new TemplateAndViewSection(*this);
    materialProfile_ = new MaterialProfileSection(*this);
    colorSeparation_ = new ColorSeparationSection(*this);
    geometry_ = new GeometrySection(*this);
    productionMode_ = new ProductionModeSection(*this);
    extras_ = new ExtrasSection(*this);

    auto* spray = placeholderContent();
    auto* sprayLayout = new QVBoxLayout(spray);
    sprayLayout->setContentsMargins(0, 0, 0, 0);
    sprayLayout->setSpacing(8);
    auto* workshop = placeholderContent();
    auto* workshopLayout = new QVBoxLayout(workshop);
    workshopLayout->setContentsMargins(0, 0, 0, 0);
    workshopLayout->setSpacing(8);

    addSection(templateAndViewId, LOC_NOOP("VORLAGE & ANSICHT"), "photo.on.rectangle.angled", templateAndView_);
    addSection(materialProfileId, LOC_NOOP("MATERIAL & PROFILE"), "slider.horizontal.3", materialProfile_);
    addSection(colorSeparationId, LOC_NOOP("FARBSEPARATION & DETAILS"), "square.3.layers.3d.down.right",
               colorSeparation_);
    addSection(geometryId, LOC_NOOP("GEOMETRIE & PASSMARKEN"), "aspectratio", geometry_);
    addSection(productionModeId, LOC_NOOP("FERTIGUNGS-MODUS"), "gearshape.2", productionMode_);
    addSection(extrasId, LOC_NOOP("EXTRAS"), "wand.and.stars", extras_);
    addSection(sprayId, LOC_NOOP("SPRÜH-SIMULATION"), "paintbrush.pointed", spray);
    addSection(workshopId, LOC_NOOP("WERKSTATT-ANALYSE"), "checklist", workshop);
    column_->addStretch(1);
    placeSections();
}

SidebarSectionBox* SidebarControlsView::addSection(const char* id, const char* title, const char* symbol,
                                                   QWidget* content)
{
    const QString sectionId = QString::fromUtf8(id);
    auto* box = new SidebarSectionBox(sectionId, title, QString::fromUtf8(symbol), content,
                                      openSections_.contains(sectionId), column_->parentWidget());
    connect(box, &SidebarSectionBox::openRequested, this, [this, sectionId](bool open) {
        QSet<QString> ids = openSections_;
        if (open)
            ids.insert(sectionId);
        else
            ids.remove(sectionId);
        setOpenSections(ids);
    });
    column_->addWidget(box);
    boxes_.push_back(box);
    return box;
}

// A section whose switch is off is left out entirely; ids stay in the open set while hidden.
void SidebarControlsView::placeSections()
{
    for (SidebarSectionBox* box : boxes_) {
        bool shown = true;
        if (box->id() == QString::fromUtf8(extrasId)) shown = showExtras();
        if (box->id() == QString::fromUtf8(sprayId)) shown = showSpray();
        if (box->id() == QString::fromUtf8(workshopId)) shown = showWerkstatt();
        box->setVisible(shown);
        box->setOpen(openSections_.contains(box->id()));
    }
}

void SidebarControlsView::watchLibraries()
{
    // The libraries tell before they change; read them once the change is done.
    const auto later = [this](std::string_view) { scheduleRefresh(); };
    paletteToken_ = paletteMgr_.observers().addObserver(later);
    materialToken_ = materialMgr_.observers().addObserver(later);
    templateToken_ = templateMgr_->observers().addObserver(later);
}

void SidebarControlsView::refreshNow()
{
    refreshTimer_->stop();
    placeSections();
    for (SidebarSectionBox* box : boxes_) box->retranslate();
    templateAndView_->refresh();
    materialProfile_->refresh();
    colorSeparation_->refresh();
    geometry_->refresh();
    productionMode_->refresh();
    extras_->refresh();
}
