/*
 * Lays out the workshop part of the sidebar and keeps it in step with the view model, the bound
 * sidebar values and the preferences. Controls write to the view model, and change signals lead
 * back to refresh(), which reads the state again and passes the analysis on to the result boxes.
 * Signals normally go through a zero-interval timer that merges bursts into one refresh. While the
 * section is not visible, refresh() only sets stale_, and showEvent() catches up later. Two
 * holders take boxes that are supplied from outside through the setters.
 */
#include "sidebar/WorkshopSection.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/DeferredNumberField.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "sidebar/FilmCostBox.h"
#include "sidebar/PreflightReportBox.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/SprayingOrderBox.h"
#include "sidebar/WorkshopLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// The column is created without a parent; adding it to the section's main layout gives it its
// owner.
QVBoxLayout* boxColumn(int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

// Creates every widget before connecting any signal, because refresh() uses them all without null
// checks. The panel is kept by reference and has to outlive the section.
WorkshopSection::WorkshopSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("workshopSection"));
    StencilProjectViewModel& vm = panel_.projectVM();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    analyze_ = makeSectionButton("analyzeWorkshop", "play.circle", this, true);
    column->addWidget(analyze_);

    // Minimum web: caption, then a small field in the chosen unit.
    auto* minWebRow = new QHBoxLayout;
    minWebRow->setContentsMargins(0, 0, 0, 0);
    minWebRow->setSpacing(6);
    minWebCaption_ = new QLabel(this);
    minWebCaption_->setObjectName(QStringLiteral("minWebCaption"));
    minWebCaption_->setFont(sidebarFont(10));
    setSecondaryText(minWebCaption_);
    // The view model always holds millimetres; the wrapping binding converts to and from the
    // chosen unit. Both lambdas hold the view model by reference, so it must live as long as the
    // field.
    minWeb_ = new DeferredNumberField(
        unitLengthBinding(Binding<double>{[&vm] { return vm.minWebMM(); }, [&vm](double mm) { vm.setMinWebMM(mm); }}),
        3, this);
    minWeb_->setObjectName(QStringLiteral("minWebField"));
    minWeb_->setFont(sidebarFont(11));
    minWeb_->setFixedWidth(52);
    minWebRow->addWidget(minWebCaption_);
    minWebRow->addWidget(minWeb_);
    minWebRow->addStretch(1);
    column->addLayout(minWebRow);

    thinOverlay_ = new QCheckBox(this);
    thinOverlay_->setObjectName(QStringLiteral("showThinOverlay"));
    thinOverlay_->setFont(sidebarFont(11));
    column->addWidget(thinOverlay_);

    // Results of the last analysis.
    results_ = new QWidget(this);
    results_->setObjectName(QStringLiteral("workshopResults"));
    auto* results = new QVBoxLayout(results_);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(8);
    staleNote_ = workshopText(10, sidebarOrange(), results_);
    staleNote_->setObjectName(QStringLiteral("workshopStaleNote"));
    results->addWidget(staleNote_);
    sprayOrder_ = new SprayingOrderBox(panel_, results_);
    weakFix_ = new WeakSpotFixBox(panel_, results_);
    perFilm_ = new PerFilmBox(panel_, results_);
    results->addWidget(sprayOrder_);
    results->addWidget(weakFix_);
    results->addWidget(perFilm_);
    column->addWidget(results_);

    column->addWidget(workshopDivider(this));
    costAndTime_ = new CostAndTimeBox(panel_, this);
    column->addWidget(costAndTime_);

    tilesDivider_ = workshopDivider(this);
    tilesHolder_ = boxColumn(4);
    column->addWidget(tilesDivider_);
    column->addLayout(tilesHolder_);
    sprayProfileDivider_ = workshopDivider(this);
    sprayProfileHolder_ = boxColumn(4);
    column->addWidget(sprayProfileDivider_);
    column->addLayout(sprayProfileHolder_);
    // Each divider stays hidden until its holder receives a box, so an empty holder leaves no
    // stray line.
    tilesDivider_->hide();
    sprayProfileDivider_->hide();

    column->addWidget(workshopDivider(this));
    preflight_ = new PreflightReportBox(panel_, this);
    column->addWidget(preflight_);

    // The motif width is read at the moment of the click, not when the connection is made.
    connect(analyze_, &SectionButton::clicked, this,
            [this] { panel_.projectVM().analyzeWorkshop(panel_.bound().motifWidthMM()); });
    connect(thinOverlay_, &QCheckBox::toggled, this, [this](bool on) {
        // Writes only a real difference, so a toggle that merely mirrors the view model does not
        // set the value again.
        if (panel_.projectVM().showThinOverlay() != on) panel_.projectVM().setShowThinOverlay(on);
    });

    // Redrawn once per event-loop turn after anything it shows changed.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    // An interval of zero fires once control returns to the event loop, after the running code has
    // made all its changes.
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &WorkshopSection::refresh);
    connect(&vm, &StencilProjectViewModel::objectWillChange, this, &WorkshopSection::scheduleRefresh);
    connect(&panel_.bound(), &SidebarBoundValues::changed, this, &WorkshopSection::scheduleRefresh);
    connect(&panel_, &SidebarControlsView::weakFixWidenChanged, this, &WorkshopSection::scheduleRefresh);
    // A new language or unit shows at once, together with the rest of the panel.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appLanguageKey) || key == QLatin1String(unitInchKey))
            refresh();
        else
            scheduleRefresh();
    });
    connect(preflight_, &PreflightReportBox::reportFinished, this, &WorkshopSection::scheduleRefresh);
    // The section is not visible yet during construction, so this call only marks it stale; the
    // first showEvent() fills in the texts.
    refresh();
}

void WorkshopSection::scheduleRefresh()
{
    // A pending timer is left alone: five changes in a row start it once and cause one refresh.
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

// Replaces whatever the holder contains with the given box, which then belongs to the section
// through the layout. A null box empties the holder and hides its divider. The old widget is
// deleted at once, so pointers to it end here, and the box already held must not be passed in
// again.
void WorkshopSection::placeHosted(QVBoxLayout* holder, QFrame* divider, QWidget* box)
{
    while (QLayoutItem* item = holder->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are deleted, the widget first
        // because it is reached through the item.
        delete item->widget();
        delete item;
    }
    divider->setVisible(box != nullptr);
    if (box) holder->addWidget(box);
}

void WorkshopSection::setTilesBox(QWidget* box) { placeHosted(tilesHolder_, tilesDivider_, box); }
void WorkshopSection::setSprayProfileBox(QWidget* box) { placeHosted(sprayProfileHolder_, sprayProfileDivider_, box); }

void WorkshopSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible inside its show event, so refresh() gets past its
    // visibility check.
    if (stale_) refresh();
}

// A closed or switched-off section is brought up to date when it is shown again, not on every change
// (the spray playback alone changes the view model several times a second).
void WorkshopSection::refresh()
{
    // A direct call also covers a queued refresh, which would otherwise repeat the same work.
    refreshTimer_->stop();
    // This is also false when only a parent is hidden, for example a collapsed section around this
    // one.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // This member means that the widgets lag behind the state; the local variable further down
    // means that the analysis itself is out of date.
    stale_ = false;
    StencilProjectViewModel& vm = panel_.projectVM();
    const bool hasLayers = !vm.layers().empty();

    analyze_->setText(vm.isAnalyzingWorkshop() ? loc("Analysiere …") : loc("Analyse starten"));
    analyze_->setToolTip(loc("Prüft Sprühreihenfolge, Überspray, Farbverbrauch und zu dünne Stege der aktuellen Schablonen."));
    // Disabled without layers and during a run, so the button cannot start a second analysis on
    // top of the first.
    analyze_->setEnabled(hasLayers && !vm.isAnalyzingWorkshop());

    // The unit words are not translated.
    minWebCaption_->setText(locf("Mindest-Stegbreite (%@):", {unitInchEnabled() ? "in" : "mm"}));
    minWeb_->setToolTip(loc("Folienstege schmaler als dieser Wert gelten als bruchgefährdet."));
    minWeb_->refresh();

    thinOverlay_->setText(loc("Schwachstellen in der Vorschau (rot)"));
    {
        // Keeps setChecked() from emitting toggled and running the handler that writes to the view
        // model. The braces end the blocking right after it.
        const QSignalBlocker quiet(thinOverlay_);
        thinOverlay_->setChecked(vm.showThinOverlay());
    }

    const std::optional<stencil::WorkshopAnalysis>& analysis = vm.workshop();
    // Before the first analysis the whole result area is hidden and its boxes are not refreshed,
    // as there is nothing to pass them.
    results_->setVisible(analysis.has_value());
    if (analysis) {
        // Figures of layers that have changed since are not passed off as those of the films shown: the
        // spraying order's verdict goes, the per-film figures stay greyed for reference until a new run.
        const bool stale = vm.workshopStale();
        staleNote_->setVisible(stale);
        staleNote_->setText(
            vm.workshopLayersStale()
                ? loc("⚠ Veraltet: Die Ebenen wurden seit der Analyse geändert – Analyse erneut starten.")
                : loc("⚠ Veraltet: Motivbreite, Mindest-Stegbreite oder Sprühpistole wurden seit der Analyse geändert – Analyse erneut starten."));
        sprayOrder_->setVisible(!stale);
        perFilm_->setEnabled(!stale);
        sprayOrder_->refresh(*analysis);
        // One affected layer is enough: thin counts of 0, 3 and 0 show the box, while 0, 0 and 0
        // hide it. An outdated analysis does not hide it.
        const bool weak = std::any_of(analysis->layers.begin(), analysis->layers.end(),
                                      [](const stencil::WorkshopLayerInfo& info) { return info.thinCount > 0; });
        weakFix_->setVisible(weak);
        if (weak) weakFix_->refresh();
        perFilm_->refresh(*analysis);
    }
    // These two boxes are refreshed with or without an analysis, so they stand outside the
    // condition.
    costAndTime_->refresh();
    preflight_->refresh();
}
