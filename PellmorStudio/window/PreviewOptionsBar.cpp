/*
 * Builds a wrapping row of preview controls and keeps it in step with the window state and the
 * view model. Input goes one way: zoom methods and widget signals write to the ContentViewState,
 * never straight to another widget. The way back is refresh(), which rewrites the texts, checks,
 * values and visibility from the state and the view model. A state change calls it directly, a
 * view model change calls it through the event queue. While it runs, refreshing_ stops the
 * widgets' own signals from being written back as if the user had acted.
 */
#include "window/PreviewOptionsBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

#include "StencilCore/model/PaletteManager.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/PreviewOverlayRefresh.h"
#include "window/ContentViewState.h"
#include "window/FlowLayout.h"
#include "window/ZoomPanController.h"

namespace {
// The slider works in thousandths of the opacity.
constexpr int sliderScale = 1000;

// The colour comes from a palette role and not from a fixed value, so the label follows the
// palette in use.
QLabel* smallLabel(QWidget* parent, double points, QFont::Weight weight, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(kitFont(label->font(), points, weight));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
}  // namespace

PreviewOptionsBar::PreviewOptionsBar(StencilProjectViewModel& projectVM, ContentViewState& state,
                                     const stencil::PaletteManager* paletteMgr, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), state_(state), paletteMgr_(paletteMgr)
{
    setObjectName(QStringLiteral("previewOptionsBar"));
    auto* flow = new FlowLayout(this, 12, 6);

    title_ = smallLabel(this, 11, QFont::Bold, "previewTitle");
    zoomInButton_ = new SectionButton(QString(), SectionButton::Kind::standard, this);
    zoomInButton_->setObjectName(QStringLiteral("zoomInButton"));
    zoomOutButton_ = new SectionButton(QString(), SectionButton::Kind::standard, this);
    zoomOutButton_->setObjectName(QStringLiteral("zoomOutButton"));
    scrollZooms_ = new QCheckBox(this);
    scrollZooms_->setObjectName(QStringLiteral("scrollZoomsCheck"));
    zoomPercent_ = smallLabel(this, 11, QFont::Normal, "zoomPercent");
    zoomPercent_->setFont(QFont(QStringLiteral("monospace"), zoomPercent_->font().pointSize()));
    // The minimum width keeps a short figure such as 95 % from making the label narrower than 100
    // % does.
    zoomPercent_->setMinimumWidth(44);
    zoomPercent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resetButton_ = new SectionButton(QStringLiteral("100 %"), SectionButton::Kind::standard, this);
    resetButton_->setObjectName(QStringLiteral("resetZoomButton"));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    opacityTitle_ = smallLabel(this, 11, QFont::Normal, "opacityTitle");
    opacity_ = new QSlider(Qt::Horizontal, this);
    opacity_->setObjectName(QStringLiteral("opacitySlider"));
    // The range is 100 to 1000, so the user can't go below 10 % opacity. A smaller value in the
    // state puts the handle at its left end, while the percent label still shows the real figure.
    opacity_->setRange(sliderScale / 10, sliderScale);
    opacity_->setFixedWidth(90);
    opacityPercent_ = smallLabel(this, 10, QFont::Normal, "opacityPercent");
    cumulative_ = new QCheckBox(this);
    cumulative_->setObjectName(QStringLiteral("cumulativeCheck"));
    partB_ = new QCheckBox(this);
    partB_->setObjectName(QStringLiteral("partBCheck"));
    noPartB_ = smallLabel(this, 10, QFont::Normal, "noPartBHint");
    singleSubFoil_ = smallLabel(this, 10, QFont::Normal, "singleSubFoil");
    subFoilTitle_ = smallLabel(this, 11, QFont::Normal, "subFoilTitle");
    subFoil_ = new QComboBox(this);
    subFoil_->setObjectName(QStringLiteral("subFoilPicker"));
    subFoil_->setFixedWidth(130);
    activeLayer_ = smallLabel(this, 11, QFont::Medium, "activeLayerLabel");

    // One line when the column is wide enough, else the bar wraps; a control and its caption or value wrap
    // as one piece.
    const auto piece = [this](std::initializer_list<QWidget*> items) {
        auto* holder = new QWidget(this);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        for (QWidget* item : items) {
            // The holder becomes the item's parent: it deletes the item, and hiding the holder
            // hides everything in it.
            item->setParent(holder);
            layout->addWidget(item, 0, Qt::AlignVCenter);
        }
        return holder;
    };
    // Kept in a field because refresh() hides the whole piece. Hiding only the caption and the
    // picker would leave an empty holder visible in the bar.
    subFoilPiece_ = piece({subFoilTitle_, subFoil_});
    // The order of this list is the order in the bar, whatever the order of creation above. The
    // casts are needed because a braced list in a loop must have one element type.
    for (QWidget* w : {piece({title_, zoomInButton_, zoomOutButton_}), static_cast<QWidget*>(scrollZooms_),
                       piece({zoomPercent_, resetButton_}), static_cast<QWidget*>(divider),
                       piece({opacityTitle_, opacity_, opacityPercent_}), static_cast<QWidget*>(cumulative_),
                       static_cast<QWidget*>(partB_), static_cast<QWidget*>(noPartB_),
                       static_cast<QWidget*>(singleSubFoil_), subFoilPiece_})
        flow->addWidget(w);
    // The layer name takes what is left of its line, at the right, and gives way when the bar is narrow.
    activeLayer_->setMinimumWidth(120);
    activeLayer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The bar watches the label's resize events, as the text has to be cut anew for each new
    // width.
    activeLayer_->installEventFilter(this);
    flow->addLineFiller(activeLayer_);

    connect(zoomInButton_, &QAbstractButton::clicked, this, &PreviewOptionsBar::zoomIn);
    connect(zoomOutButton_, &QAbstractButton::clicked, this, &PreviewOptionsBar::zoomOut);
    connect(resetButton_, &QAbstractButton::clicked, this, &PreviewOptionsBar::resetZoom);
    // This handler and the next three leave at once during refresh(), where setChecked and
    // setValue raise the same signals as a click.
    connect(scrollZooms_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_) return;
        state_.setScrollZoomsPreview(on);
    });
    // A slider value of 455 is stored as an opacity of 0.455.
    connect(opacity_, &QSlider::valueChanged, this, [this](int value) {
        if (refreshing_) return;
        state_.setOpacityVal(double(value) / sliderScale);
    });
    connect(cumulative_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_) return;
        state_.setIsCumulativeMode(on);
    });
    connect(partB_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_) return;
        state_.setIsPartBSelected(on);
    });
    // The activated signal comes only from a choice by the user, not from clear() or
    // setCurrentIndex(), so no guard is needed. The item's data is stored, not its row: 0 for all,
    // else the one-based number of the part.
    connect(subFoil_, &QComboBox::activated, this, [this](int index) {
        state_.setSubFoilSelection(subFoil_->itemData(index).toInt());
    });
    connect(&state, &ContentViewState::changed, this, &PreviewOptionsBar::refresh);
    // Queued, so refresh() runs after the emitting code has returned to the event loop and reads
    // the values it left behind. A direct call would read whatever stands at the moment of the
    // signal.
    connect(&projectVM, &StencilProjectViewModel::objectWillChange, this, [this] {
        QMetaObject::invokeMethod(this, &PreviewOptionsBar::refresh, Qt::QueuedConnection);
    });
    // The widgets have no texts or values up to here; this first call fills them.
    refresh();
}

// Gives an empty list when no valid layer is active. Otherwise it keeps the order of the view
// model's parts, which matters because refresh() numbers the picker entries by position.
std::vector<stencil::SubFoilSplitter::FoilPart> PreviewOptionsBar::visibleSubFoilParts(StencilProjectViewModel& vm,
                                                                                       const ContentViewState& state)
{
    const int index = vm.activeLayerIndex();
    if (index < 0 || index >= static_cast<int>(vm.layers().size())) return {};
    // Side A is used when part B is selected but split mode is off or the layer has no part B.
    const bool b = PreviewOverlayMath::showsPartB(state.isPartBSelected(), vm.splitMode(), vm.layers()[index]);
    std::vector<stencil::SubFoilSplitter::FoilPart> out;
    for (auto& part : vm.subFoilParts(index))
        if (part.isPartB == b) out.push_back(std::move(part));
    return out;
}

namespace {
// Works on copies of zoom and pan and stores both only when zoomBy accepts the step; a refused
// step leaves the state untouched. The zero point passed as the anchor is the centre of the view.
void zoomAboutCentre(ContentViewState& state, double factor)
{
    double zoom = state.zoomScale();
    QPointF pan = ZoomPan::toPoint(state.panOffset());
    if (!ZoomPan::zoomBy(zoom, pan, factor, QPointF())) return;
    state.setZoomScale(zoom);
    state.setPanOffset(ZoomPan::toSize(pan));
}
}  // namespace

void PreviewOptionsBar::zoomIn() { zoomAboutCentre(state_, ZoomPan::zoomInStep); }

void PreviewOptionsBar::zoomOut() { zoomAboutCentre(state_, ZoomPan::zoomOutStep); }

void PreviewOptionsBar::resetZoom() { state_.resetZoom(); }

bool PreviewOptionsBar::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and then passed on, so the label still handles its own resize.
    if (watched == activeLayer_ && event->type() == QEvent::Resize) elideActiveLayer();
    return QWidget::eventFilter(watched, event);
}

void PreviewOptionsBar::elideActiveLayer()
{
    // Cuts from the full text in activeLayerText_, never from what the label shows. A wider label
    // therefore gets back the letters that a narrow one lost.
    activeLayer_->setText(activeLayer_->fontMetrics().elidedText(activeLayerText_, Qt::ElideMiddle,
                                                                   std::max(activeLayer_->width(), 0)));
}

void PreviewOptionsBar::refresh()
{
    // Set before the first widget is touched and cleared on the last line; a return added in
    // between would leave the check boxes and the slider dead. Without it an opacity of 0.05 would
    // be clamped to slider value 100 and written back as 0.1.
    refreshing_ = true;
    title_->setText(loc("Vorschau:"));
    zoomInButton_->setText(loc("Zoom +"));
    zoomInButton_->setToolTip(loc("Vergrößert die Vorschau."));
    zoomOutButton_->setText(loc("Zoom −"));
    zoomOutButton_->setToolTip(loc("Verkleinert die Vorschau."));
    scrollZooms_->setText(loc("Scrollen = Zoom"));
    scrollZooms_->setToolTip(loc("Für Magic Mouse: Wischen auf der Maus zoomt statt zu verschieben. Alternativ ⌘ oder ⌥ beim Scrollen halten."));
    scrollZooms_->setChecked(state_.scrollZoomsPreview());
    zoomPercent_->setText(QStringLiteral("%1 %").arg(std::lround(state_.zoomScale() * 100)));
    resetButton_->setToolTip(loc("Setzt Zoom und Ausschnitt zurück."));
    opacityTitle_->setText(loc("Deckung:"));
    opacity_->setToolTip(loc("Deckkraft des Originalbilds unter den Konturen."));
    // Rounding brings a value back to the step it came from: 455 becomes 0.455 and then 455 again.
    opacity_->setValue(static_cast<int>(std::lround(state_.opacityVal() * sliderScale)));
    // The percentage is cut, not rounded, so 0.455 shows as 45%. The tiny addition makes up for
    // binary fractions: 0.29 × 100 comes out just under 29 and would otherwise show as 28%.
    opacityPercent_->setText(QStringLiteral("%1%").arg(static_cast<long long>(std::trunc(state_.opacityVal() * 100 + 1e-9))));
    cumulative_->setText(loc("Aufbau (1..N)"));
    cumulative_->setToolTip(loc("Zeigt alle Ebenen von 1 bis zur aktiven übereinander, wie beim Sprühen."));
    cumulative_->setChecked(state_.isCumulativeMode());
    partB_->setText(loc("Teil B"));
    partB_->setToolTip(loc("Zeigt Folie B statt A (nur mit Split)."));
    partB_->setChecked(state_.isPartBSelected());
    // Without split mode the box is greyed out but keeps its check, so the choice is still there
    // when split mode returns.
    partB_->setEnabled(projectVM_.splitMode());

    const auto& layers = projectVM_.layers();
    const int index = projectVM_.activeLayerIndex();
    const bool valid = index >= 0 && index < static_cast<int>(layers.size());
    noPartB_->setText(loc("kein Teil B nötig"));
    // The validity test must stand before the access to layers[index], which would otherwise read
    // outside the list.
    noPartB_->setVisible(state_.isPartBSelected() && projectVM_.splitMode() && valid && !layers[index].hasPartB());

    const bool subFoils = projectVM_.effectiveSubFoilCount() >= 2;
    const auto parts = subFoils ? visibleSubFoilParts(projectVM_, state_) : std::vector<stencil::SubFoilSplitter::FoilPart>{};
    singleSubFoil_->setText(loc("1 Teilfolie"));
    // Also shown when the visible side has no parts at all, not just for exactly one.
    singleSubFoil_->setVisible(subFoils && parts.size() < 2);
    subFoilTitle_->setText(loc("Teilfolie"));
    subFoilTitle_->setVisible(subFoils && parts.size() >= 2);
    subFoil_->setVisible(subFoils && parts.size() >= 2);
    subFoilPiece_->setVisible(subFoils && parts.size() >= 2);
    subFoil_->setToolTip(loc("Zeigt nur eine Teilfolie der aktiven Ebene (Folien je Teil)."));
    // The list is rebuilt on each refresh, since the number of parts depends on the layer and the
    // side shown.
    subFoil_->clear();
    if (parts.size() >= 2) {
        subFoil_->addItem(loc("Alle"), 0);
        for (size_t i = 0; i < parts.size(); ++i)
            subFoil_->addItem(QString::fromStdString(parts[i].suffix), static_cast<int>(i + 1));
        // A stored selection of 3 with only two parts isn't found, gives -1 and falls back to the
        // first entry. The state keeps its 3, so the choice returns with a layer that has three
        // parts.
        subFoil_->setCurrentIndex(std::max(0, subFoil_->findData(state_.subFoilSelection())));
    }

    activeLayer_->setVisible(valid);
    if (valid) {
        const stencil::StencilColor c = layers[index].color;
        const QString hex = QString::fromStdString(c.hex());
        // The palette manager takes the colour as blue, green, red; another order would look up a
        // different colour.
        const QString name = paletteMgr_ ? QString::fromStdString(paletteMgr_->getColorDescription(c.b, c.g, c.r)) : hex;
        activeLayerText_ = locf("Ebene %@: %@ (%@)", {index + 1, name, hex});
        activeLayer_->setToolTip(activeLayerText_);
        // Cuts to the present width; a later layout change comes in through eventFilter().
        elideActiveLayer();
    }
    refreshing_ = false;
}
