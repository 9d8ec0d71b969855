/*
 * Builds the side panel and keeps it in step with the state it shows. The constructor sets a
 * scrolling column above a fixed bottom box, fills both, and subscribes to the view model, the
 * bound values, the preferences and the palette, material and template libraries. Their changes
 * end in scheduleRefresh, whose one-shot timer turns a burst of changes into a single refreshNow.
 * That call first decides which boxes are shown and then lets the six sections held as members
 * re-read their values. The destructor needs a fixed order too: connections are cut, the column is
 * deleted, and only then are the library observers removed.
 */
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/CollapsibleBox.h"
#include "kit/FilePanels.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "kit/Preferences.h"
#include "kit/ScrollWheelGuard.h"
#include "kit/SectionStyles.h"
#include "sidebar/ColorSeparationSection.h"
#include "sidebar/ExtrasSection.h"
#include "sidebar/GeometrySection.h"
#include "sidebar/HandoverExportBox.h"
#include "sidebar/MaterialProfileSection.h"
#include "sidebar/PreExportGate.h"
#include "sidebar/ProductionModeSection.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SprayProfileBox.h"
#include "sidebar/SpraySimulationSection.h"
#include "sidebar/TemplateAndViewSection.h"
#include "sidebar/TilesBox.h"
#include "sidebar/WorkshopSection.h"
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
        QColor border = sectionTintColor(QString::fromUtf8(SidebarControlsView::handoverExportId));
        border.setAlphaF(0.6);
        painter.setPen(QPen(border, 1));
        painter.setBrush(panelBackground());
        // A pen 1 wide is centred on its path, so the rectangle moves in by half a pixel. At 100
        // by 40 the path runs from 0.5 to 99.5 and from 0.5 to 39.5, and the whole stroke stays
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// A holder for content that arrives later, with the column of its section.
QWidget* contentHolder(int spacing)
{
    // Created without a parent; addSection puts it into a box's layout, which then takes it over.
    // The margins are zero because addSection adds the inset.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return holder;
}

// A switch that was never stored reads as off, so the sections that depend on one start hidden.
bool storedSwitch(const char* key) { return Preferences::shared().boolValue(QString::fromUtf8(key), false); }

}  // namespace

// The order of the steps in the body matters: the refresh timer exists before anything can ask for
// a refresh, both layouts exist before buildSections fills them, and refreshNow comes last because
// it uses the section pointers without checking them.
SidebarControlsView::SidebarControlsView(StencilProjectViewModel& projectVM, stencil::PaletteManager& paletteMgr,
                                         stencil::MaterialPresetManager& materialMgr, SidebarBoundValues& bound,
                                         SidebarCallbacks callbacks, stencil::PreferencesStore* templateStore,
                                         QWidget* parent)
    : QWidget(parent),
      projectVM_(projectVM),
      paletteMgr_(paletteMgr),
      materialMgr_(materialMgr),
      bound_(bound),
      callbacks_(std::move(callbacks)),
      templateMgr_(std::make_unique<stencil::SettingsTemplateManager>(templateStore ? *templateStore
                                                                                  : Preferences::shared()))
{
    setObjectName(QStringLiteral("SidebarControlsView"));
    // Templates another window stored show here as well (queued: the store also tells of the manager's own
    // writes, while it is still storing).
    if (auto* preferences = templateStore ? dynamic_cast<Preferences*>(templateStore) : &Preferences::shared())
        connect(
            preferences, &Preferences::changed, this,
            [this](const QString& key) {
                // Changes of other keys are ignored here. When a given store is not a Preferences
                // object, the cast above yields null and no reload is connected.
                if (key == QLatin1String(stencil::SettingsTemplateManager::storageKey)) templateMgr_->reloadTemplates();
            },
            Qt::QueuedConnection);
    // Without this Qt would not fill the panel with the Window colour set just below.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, sidebarBackground());
    setPalette(background);
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    // With an interval of zero the timer fires once control is back in the event loop. Three
    // changes made in one slot therefore cause one refresh, and it sees the values after all
    // three.
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &SidebarControlsView::refreshNow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sidebarScroll"));
    // Lets the column widget follow the width of the viewport instead of keeping its own size
    // hint.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The sections fit the column's width; a horizontal bar is only the last resort for a desktop font far
    // larger than the sections were laid out for, so that nothing is ever out of reach.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* columnWidget = new QWidget(scroll_);
    columnWidget->setObjectName(QStringLiteral("sidebarColumn"));
    column_ = new QVBoxLayout(columnWidget);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(12);
    scroll_->setWidget(columnWidget);
    // Scrolling the column never changes a slider, field or picker the pointer passes over.
    ScrollWheelGuard::install(*scroll_);
    // The stretch gives all spare height to the column, which keeps the bottom box at the foot at
    // its own height.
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

    // Installed before the sections are built, so the dialogs are in place from the start. Single
    // entries can be replaced later through hooks().
    installDefaultDialogs();
    buildSections();
    watchLibraries();
    // Connects the flag signals to their dialogs. A flag set before this call would be stored and
    // announced, but nothing would open.
    hostSheetsAndAlerts();

    connect(&bound_, &SidebarBoundValues::changed, this, &SidebarControlsView::scheduleRefresh);
    // Motif width and frame margin belong to the project file: a change of either reaches the view model at
    // once, is saved with the next autosave and is weighed by the next dirty check.
    connect(&bound_, &SidebarBoundValues::motifWidthMMChanged, this, [this] {
        // The motif width is handed over as an argument of the autosave, while the frame margin
        // below is first set on the view model and then saved by a call without an argument.
        projectVM_.performAutoSave(bound_.motifWidthMM());
        projectVM_.scheduleDirtyCheck();
    });
    connect(&bound_, &SidebarBoundValues::frameMarginMMChanged, this, [this] {
        // Comes before the autosave, which would otherwise run while the view model still holds
        // the old margin.
        projectVM_.setLastFrameMarginMM(bound_.frameMarginMM());
        projectVM_.performAutoSave();
        projectVM_.scheduleDirtyCheck();
    });
    connect(&projectVM_, &StencilProjectViewModel::objectWillChange, this, &SidebarControlsView::scheduleRefresh);
    connect(&Preferences::shared(), &Preferences::changed, this, &SidebarControlsView::scheduleRefresh);
    // The first fill is direct, so the panel shows its values before the constructor returns and
    // without waiting for the event loop.
    refreshNow();
}

SidebarControlsView::~SidebarControlsView()
{
    // The sections go first, while the state they call into still exists: a focused number field commits
    // when it is destroyed. The panel stops listening before that, as it can no longer redraw.
    disconnect(&projectVM_, nullptr, this, nullptr);
    disconnect(&bound_, nullptr, this, nullptr);
    disconnect(&Preferences::shared(), nullptr, this, nullptr);
    // Cutting the connections does not cancel a refresh that is already pending.
    refreshTimer_->stop();
    // Takes the column and the sections inside it along. Left to the base class this would happen
    // only after members such as templateMgr_ and hooks_ are gone, and the sections reach those
    // through the panel.
    delete scroll_;
    // The palette and material libraries outlive the panel and their observers capture it, so
    // these must go. Until this point a late notice does no harm: it merely starts the timer,
    // which still exists as a child of the panel.
    paletteMgr_.observers().removeObserver(paletteToken_);
    materialMgr_.observers().removeObserver(materialToken_);
    templateMgr_->observers().removeObserver(templateToken_);
}

void SidebarControlsView::installDefaultDialogs()
{
    // Projects are saved and opened here; everything else saved or written into a folder is an export.
    hooks_.chooseSaveLocation = [this](const QString& title, const QString& proposedName) {
        // The ending of the proposed name, in any case, picks folder kind and filter:
        // "wall.pellmor" is a project, "wall.PDF" an export with the PDF filter, and "wall.zip" an
        // export without a filter of its own.
        const bool project = proposedName.endsWith(QLatin1String(".pellmor"), Qt::CaseInsensitive);
        const bool pdf = proposedName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        return chooseSaveFile(this, project ? FileKind::projects : FileKind::exports, title, proposedName,
                              project ? projectFileFilter() : pdf ? pdfFileFilter() : QString());
    };
    hooks_.chooseOpenLocation = [this](const QString& title) {
        return chooseOpenFile(this, FileKind::projects, title, projectFileFilter());
    };
    hooks_.chooseFolder = [this](const QString& title) { return chooseExistingFolder(this, FileKind::exports, title); };
    hooks_.choosePictures = [this](const QString& title) {
        return chooseOpenFiles(this, FileKind::pictures, title, pictureFileFilter());
    };
    hooks_.showError = [this](const QString& message, const QString& details) {
        showProgramAlert(this, QStringLiteral("errorAlert"), message, details);
    };
}

void SidebarControlsView::bringIntoView(QWidget* widget)
{
    // A row just shown has its place only once the pending layout requests are done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Scrolls only as far as needed, and does nothing for a widget that is not inside the column.
    scroll_->ensureWidgetVisible(widget);
}

void SidebarControlsView::pickImage() const
{
    // Each callback may be left empty, and calling an empty std::function throws, hence the test
    // here and in the next two methods.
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

int SidebarControlsView::canvasWeave() const
{
    // Falls back to 1 while no weave is stored.
    return int(Preferences::shared().integerValue(QStringLiteral("canvasWeave"), 1));
}

void SidebarControlsView::setCanvasWeave(int weave)
{
    // Asks for no refresh itself: the stored change comes back through Preferences::changed, which
    // the constructor ties to scheduleRefresh.
    Preferences::shared().setValue(QStringLiteral("canvasWeave"), weave);
}

// A flipped switch takes effect through Preferences::changed and the scheduled refresh, in which
// placeSections asks these three methods again.
bool SidebarControlsView::showExtras() const { return storedSwitch("showSidebarExtras"); }
bool SidebarControlsView::showSpray() const { return storedSwitch("showSidebarSpray"); }
bool SidebarControlsView::showWerkstatt() const { return storedSwitch("showSidebarWerkstatt"); }

void SidebarControlsView::setLightBurnPartIndex(int index)
{
    // Unlike the flag setters below, this schedules no refresh; whoever shows the index has to
    // follow the signal.
    lightBurnPartIndex_ = index;
    emit lightBurnPartIndexChanged();
}

// Includes the three switchable sections even while they are hidden. The list must be kept in line
// with the addSection calls in buildSections.
QSet<QString> SidebarControlsView::allSectionIds()
{
    QSet<QString> ids;
    for (const char* id : {templateAndViewId, materialProfileId, colorSeparationId, geometryId, productionModeId,
                           extrasId, sprayId, workshopId})
        ids.insert(QString::fromUtf8(id));
    return ids;
}

// Replaces the whole set, so opening one more section means passing the present ids plus the new
// one. The boxes write here through the binding made in addSection.
void SidebarControlsView::setOpenSections(const QSet<QString>& ids)
{
    // Stored before the boxes refresh, because their binding reads openSections_.
    openSections_ = ids;
    for (CollapsibleBox* box : boxes_) box->refresh();
    emit openSectionsChanged();
    scheduleRefresh();
}

// Tells of the open set only: a section hidden by its switch can still count as open.
bool SidebarControlsView::isSectionOpen(const char* id) const { return openSections_.contains(QString::fromUtf8(id)); }

// Each setter stores the value, emits even when it is unchanged, and then asks for a refresh. The
// value must be stored first because listeners run inside the emit.
#define PELLMOR_PANEL_FLAG(Setter, member, signal) \
    void SidebarControlsView::Setter(bool value) \
    { \
        member = value; \
        emit signal(value); \
        scheduleRefresh(); \
    }
// For a sheet or alert flag the emit blocks until the dialog closes. setShowResetAlert(true) runs
// presentResetAlert, which asks, calls the setter again with false and resets if confirmed; only
// then does the outer call go on to its own scheduleRefresh. The settings popover and weakFixWiden
// have no dialog connected in hostSheetsAndAlerts.
PELLMOR_PANEL_FLAG(setShowSettingsPopover, showSettingsPopover_, showSettingsPopoverChanged)
PELLMOR_PANEL_FLAG(setShowMaterialManagerSheet, showMaterialManagerSheet_, showMaterialManagerSheetChanged)
PELLMOR_PANEL_FLAG(setShowPaletteManagerSheet, showPaletteManagerSheet_, showPaletteManagerSheetChanged)
PELLMOR_PANEL_FLAG(setShowSaveTemplateAlert, showSaveTemplateAlert_, showSaveTemplateAlertChanged)
PELLMOR_PANEL_FLAG(setShowResetAlert, showResetAlert_, showResetAlertChanged)
PELLMOR_PANEL_FLAG(setWeakFixWiden, weakFixWiden_, weakFixWidenChanged)
#undef PELLMOR_PANEL_FLAG

void SidebarControlsView::setNewTemplateName(const QString& name)
{
    // The save dialog calls this at every change of its text, so the name is kept untrimmed here;
    // saveTemplate trims it when storing.
    newTemplateName_ = name;
    emit newTemplateNameChanged();
}

// The holder takes over `content` and deletes what it held before. Pass a new widget, as the one
// already placed would be deleted before being added again.
void SidebarControlsView::placeContent(QWidget* holder, QWidget* content)
{
    // takeAt returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = holder->layout()->takeAt(0)) {
        // Taking an item out of a layout leaves its widget alive as a child of the holder, so the
        // widget is deleted explicitly; for an item without a widget this deletes null, which is
        // harmless.
        delete item->widget();
        delete item;
    }
    holder->layout()->addWidget(content);
}

// Both holders are created in buildSections, so these two setters work only after that.
void SidebarControlsView::setSpraySimulationSection(QWidget* content) { placeContent(sprayHolder_, content); }
void SidebarControlsView::setWorkshopSection(QWidget* content) { placeContent(workshopHolder_, content); }

// The same replacement as in placeContent, with the same ownership, but directly on the bottom
// box's layout, which the constructor creates ahead of buildSections.
void SidebarControlsView::setHandoverExportBox(QWidget* content)
{
    while (QLayoutItem* item = bottomLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bottomLayout_->addWidget(content);
}

// isHidden reflects what placeSections set on the box itself, not whether the panel is on screen,
// so the answer also holds before the window is first shown.
CollapsibleBox* SidebarControlsView::sectionBox(const QString& id) const
{
    for (CollapsibleBox* box : boxes_)
        if (box->sectionId() == id && !box->isHidden()) return box;
    return nullptr;
}

QStringList SidebarControlsView::shownSectionIds() const
{
    // boxes_ grows in the order of the addSection calls, which is also the order in the column.
    QStringList ids;
    for (CollapsibleBox* box : boxes_)
        if (!box->isHidden()) ids << box->sectionId();
    return ids;
}

void SidebarControlsView::scheduleRefresh()
{
    // Starting a running timer again would restart it, and steady changes could keep pushing the
    // refresh back.
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void SidebarControlsView::buildSections()
{
    // The sections receive the panel while it is half built: boxes_ is still empty and the
    // pointers to later sections are null, so their constructors must not rely on either.
    templateAndView_ = new TemplateAndViewSection(*this);
    materialProfile_ = new MaterialProfileSection(*this);
    colorSeparation_ = new ColorSeparationSection(*this);
    geometry_ = new GeometrySection(*this);
    productionMode_ = new ProductionModeSection(*this);
    extras_ = new ExtrasSection(*this);

    sprayHolder_ = contentHolder(8);
    workshopHolder_ = contentHolder(8);

    // The order of these calls is the order on screen. Ids and titles are separate texts: the
    // spray section has the id "SPRAY" but the title "SPRÜH-SIMULATION", so boxes must be looked
    // up by id.
    addSection(templateAndViewId, LOC_NOOP("VORLAGE & ANSICHT"), "photo.on.rectangle.angled", templateAndView_);
    addSection(materialProfileId, LOC_NOOP("MATERIAL & PROFILE"), "slider.horizontal.3", materialProfile_);
    addSection(colorSeparationId, LOC_NOOP("FARBSEPARATION & DETAILS"), "square.3.layers.3d.down.right",
               colorSeparation_);
    addSection(geometryId, LOC_NOOP("GEOMETRIE & PASSMARKEN"), "aspectratio", geometry_);
    addSection(productionModeId, LOC_NOOP("FERTIGUNGS-MODUS"), "gearshape.2", productionMode_);
    addSection(extrasId, LOC_NOOP("EXTRAS"), "wand.and.stars", extras_);
    addSection(sprayId, LOC_NOOP("SPRÜH-SIMULATION"), "paintbrush.pointed", sprayHolder_);
    addSection(workshopId, LOC_NOOP("WERKSTATT-ANALYSE"), "checklist", workshopHolder_);
    auto* workshop = new WorkshopSection(*this);
    auto* tiles = new TilesBox(*this);
    // The function is stored in the tiles box itself, so the captured pointer is valid whenever
    // the box calls it.
    tiles->confirmBeforeExport = [this, tiles] { return confirmExportDespitePreflight(*this, tiles, ExportedPieces::tiles); };
    workshop->setTilesBox(tiles);
    workshop->setSprayProfileBox(new SprayProfileBox(*this));
    setWorkshopSection(workshop);
    // Collects spare height at the end and keeps the boxes packed at the top. A section added
    // after this line would land below the gap.
    column_->addStretch(1);
    placeSections();
    setHandoverExportBox(new HandoverExportBox(*this));
    setSpraySimulationSection(new SpraySimulationSection(*this));
}

CollapsibleBox* SidebarControlsView::addSection(const char* id, const char* title, const char* symbol, QWidget* content)
{
    // Every section's content sits 4 points inside its box.
    auto* padded = new QWidget;
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(4, 4, 4, 4);
    padding->addWidget(content);
    // All boxes share one open set. A change made by one box goes through setOpenSections, which
    // refreshes every box and announces the new set.
    Binding<QSet<QString>> open{[this] { return openSections_; }, [this](QSet<QString> ids) { setOpenSections(ids); }};
    auto* box = new CollapsibleBox(QString::fromUtf8(id), open, title, QString::fromUtf8(symbol), padded,
                                   column_->parentWidget());
    // Wrapped texts make a box taller than its size hint at the panel's width; let it take that height (the
    // trailing stretch of the column takes what is left).
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column_->addWidget(box);
    // Kept for lookup only; the box belongs to the column widget, its parent.
    boxes_.push_back(box);
    return box;
}

// A section whose switch is off is left out entirely; ids stay in the open set while hidden.
void SidebarControlsView::placeSections()
{
    for (CollapsibleBox* box : boxes_) {
        // Only the three sections compared below depend on a stored switch; the others are always
        // shown.
        bool shown = true;
        if (box->sectionId() == QString::fromUtf8(extrasId)) shown = showExtras();
        if (box->sectionId() == QString::fromUtf8(sprayId)) shown = showSpray();
        if (box->sectionId() == QString::fromUtf8(workshopId)) shown = showWerkstatt();
        box->setVisible(shown);
        box->refresh();
    }
}

void SidebarControlsView::watchLibraries()
{
    // The libraries tell before they change; read them once the change is done.
    const auto later = [this](std::string_view) { scheduleRefresh(); };
    // The tokens are kept because the destructor needs them to remove the observers.
    paletteToken_ = paletteMgr_.observers().addObserver(later);
    materialToken_ = materialMgr_.observers().addObserver(later);
    templateToken_ = templateMgr_->observers().addObserver(later);
}

void SidebarControlsView::refreshNow()
{
    // A direct call makes a pending refresh superfluous, so it is dropped instead of running a
    // second time.
    refreshTimer_->stop();
    placeSections();
    templateAndView_->refresh();
    materialProfile_->refresh();
    colorSeparation_->refresh();
    geometry_->refresh();
    productionMode_->refresh();
    // The contents of the spray and workshop holders and of the bottom box are not refreshed from
    // here. A new section that relies on refresh() has to be added to this list.
    extras_->refresh();
}
