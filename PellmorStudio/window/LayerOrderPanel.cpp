/*
 * Builds the layer column and keeps it current through one zero-delay timer. Signals from the view
 * model, the bound values, the preferences and the palette only schedule a refresh; `refreshNow`
 * then reads the values and passes the refresh on to the list and the data section. The buttons
 * act on the view model directly. On destruction the incoming signals must be cut before the child
 * widgets go.
 */
#include "window/LayerOrderPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "StencilCore/model/PaletteManager.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/LayerListView.h"
#include "window/ProjectDataSection.h"

LayerOrderPanel::LayerOrderPanel(StencilProjectViewModel& projectVM, stencil::PaletteManager& paletteMgr,
                                 SidebarBoundValues& bound, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), paletteMgr_(paletteMgr), title_(new QLabel(this)),
      list_(new LayerListView(projectVM, paletteMgr, this)),
      up_(new SectionButton(QString(), SectionButton::Kind::standard, this)),
      down_(new SectionButton(QString(), SectionButton::Kind::standard, this)),
      data_(new ProjectDataSection(projectVM, bound, this)), refreshTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("layerOrderPanel"));
    title_->setObjectName(QStringLiteral("layerOrderTitle"));
    title_->setFont(sidebarFont(11, QFont::Bold));
    setSecondaryText(title_);

    up_->setObjectName(QStringLiteral("moveLayerUp"));
    down_->setObjectName(QStringLiteral("moveLayerDown"));
    up_->setIconName(QStringLiteral("arrow.up"));
    down_->setIconName(QStringLiteral("arrow.down"));
    for (SectionButton* button : {up_, down_}) {
        button->setFont(sidebarFont(11));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // No row is passed, because the view model moves its own active layer.
    connect(up_, &QAbstractButton::clicked, this, [this] { projectVM_.moveLayerUp(); });
    connect(down_, &QAbstractButton::clicked, this, [this] { projectVM_.moveLayerDown(); });

    auto* titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(14, 14, 14, 8);
    titleBox->addWidget(title_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->setSpacing(12);
    buttons->addWidget(up_, 1);
    buttons->addWidget(down_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette line = divider->palette();
    // A plain line frame is drawn in the window text colour, so this role sets the divider's
    // colour.
    line.setColor(QPalette::WindowText, QColor(52, 54, 60));
    divider->setPalette(line);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(titleBox);
    // Only the list has a stretch factor, so it takes the spare height while the other parts keep
    // theirs.
    column->addWidget(list_, 1);
    column->addLayout(buttons);
    column->addWidget(divider);
    column->addWidget(data_);

    refreshTimer_->setSingleShot(true);
    // With an interval of zero the refresh runs once the event loop has handled what is already
    // waiting.
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &LayerOrderPanel::refreshNow);
    // Published values change in bursts; read them once the burst is over.
    incoming_ = {
        connect(&projectVM_, &StencilProjectViewModel::objectWillChange, this, &LayerOrderPanel::scheduleRefresh),
        connect(&bound, &SidebarBoundValues::changed, this, &LayerOrderPanel::scheduleRefresh),
        connect(&Preferences::shared(), &Preferences::changed, this, &LayerOrderPanel::scheduleRefresh)};
    // This is not a Qt connection and does not end with the panel by itself. The callback captures
    // `this`, so the destructor has to remove it by its token.
    paletteToken_ = paletteMgr_.observers().addObserver([this](std::string_view) { scheduleRefresh(); });
    // The first fill is direct, so the panel never shows empty labels while waiting for the timer.
    refreshNow();
}

LayerOrderPanel::~LayerOrderPanel()
{
    // The rows go after this body (a name field losing its focus then commits its text, which the view
    // model announces): by then this is no longer a LayerOrderPanel, so nothing may reach it any more.
    for (const QMetaObject::Connection& connection : incoming_) disconnect(connection);
    paletteMgr_.observers().removeObserver(paletteToken_);
}

void LayerOrderPanel::scheduleRefresh()
{
    // Ten changes in a row start the timer once and lead to one refresh.
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void LayerOrderPanel::refreshNow()
{
    // A direct call makes a waiting refresh redundant. Changes that arrive later can start the
    // timer again.
    refreshTimer_->stop();
    // The texts are looked up on every refresh, so a changed language needs no new panel.
    title_->setText(loc("SCHICHTEN-REIHENFOLGE"));
    up_->setText(loc("Nach oben"));
    down_->setText(loc("Nach unten"));
    up_->setToolTip(loc("Verschiebt die aktive Ebene in der Reihenfolge nach oben (früher sprühen)."));
    down_->setToolTip(loc("Verschiebt die aktive Ebene in der Reihenfolge nach unten (später sprühen)."));
    const int active = projectVM_.activeLayerIndex();
    const int count = int(projectVM_.layers().size());
    // With three layers, active 0 allows only down, 1 allows both and 2 only up. A negative index
    // or an empty list disables both.
    up_->setEnabled(!projectVM_.isAdhesive() && active >= 1);
    down_->setEnabled(!projectVM_.isAdhesive() && active >= 0 && active < count - 1);
    // The list's model does not listen to palette or preference changes, so the rows are refreshed
    // from here as well.
    list_->refreshRows();
    data_->refresh();
}
