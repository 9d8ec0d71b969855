// The main window's reactions: its set-up on first appearance, the handlers that keep colour names,
// part-film choice, tool exclusivity and painting ground in step with the project, and the spray
// playback's tick.
#include "window/MainWindow.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>

#include "kit/DisplayNames.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/QuitGuard.h"

namespace {

// Copies the colours in layer order. The handler for layersChanged compares two such copies, so a
// swapped order counts as a change just as a new colour does.
std::vector<stencil::StencilColor> layerColors(const StencilProjectViewModel& vm)
{
    std::vector<stencil::StencilColor> colors;
    colors.reserve(vm.layers().size());
    for (const stencil::StencilLayer& layer : vm.layers()) colors.push_back(layer.color);
    return colors;
}

std::map<std::string, std::string> toOverrides(const std::map<QString, QString>& names)
{
    std::map<std::string, std::string> overrides;
    for (const auto& [hex, name] : names) overrides.emplace(hex.toStdString(), name.toStdString());
    return overrides;
}

}  // namespace

// Brings the project and the palette into line with the sidebar once, because the handlers from
// connectReactions act on later changes alone. The name overrides go in before the automatic names
// are refreshed, the same order the layerNamesChanged handler keeps. The hook holds a QPointer
// because it can outlive the window: a destroyed window answers true and does not block quitting,
// a living one answers with the result of close().
void MainWindow::handleAppear()
{
    // Every quit path asks this window's project; a window never shown installs nothing.
    quitConfirmationHook() = [window = QPointer<MainWindow>(this)] { return !window || window->close(); };
    // front() on an empty list is undefined behaviour, so without presets the selection stays as
    // it is.
    if (!materialMgr_->presets().empty()) state_.bound.setSelectedPreset(materialMgr_->presets().front());
    projectVM_->setSubstrate(state_.bound.selectedSubstrate());
    paletteMgr_->setNameOverrides(toOverrides(projectVM_->layerNames()));
    refreshAutoColorNames();
    // Runs from here on, whether or not a playback is active; advanceSprayPlayback returns early
    // while there is nothing to play. The interval and the slot come from connectReactions.
    sprayPlaybackTimer_.start();
}

void MainWindow::refreshAutoColorNames()
{
    paletteMgr_->updateAutoNameSuffixes(layerColors(*projectVM_), colorShadeLabels());
}

// Fills watched_ with the current values before it connects anything, so a first signal that
// brings no new value is ignored. To be called once per window: the lambda connections are not
// unique, and a second call would run every reaction twice.
void MainWindow::connectReactions()
{
    StencilProjectViewModel& vm = *projectVM_;
    watched_.layerNames = vm.layerNames();
    watched_.layerColors = layerColors(vm);
    watched_.subFoilCount = vm.subFoilCount();
    watched_.activeLayerIndex = vm.activeLayerIndex();
    watched_.partBSelected = state_.isPartBSelected();
    watched_.bridgeToolActive = state_.bound.isBridgeToolActive();

    connect(&vm, &StencilProjectViewModel::isDirtyChanged, this, [this] { setWindowModified(projectVM_->isDirty()); });

    connect(&vm, &StencilProjectViewModel::layerNamesChanged, this, [this] {
        if (projectVM_->layerNames() == watched_.layerNames) return;
        // The new value is stored before anything acts on it, so a signal raised again during the
        // reaction finds equal values and stops.
        watched_.layerNames = projectVM_->layerNames();
        paletteMgr_->setNameOverrides(toOverrides(watched_.layerNames));
        refreshAutoColorNames();
    });
    connect(&vm, &StencilProjectViewModel::layersChanged, this, [this] {
        // layersChanged also arrives for changes that leave the colours alone; comparing the
        // colours spares the names a needless refresh.
        std::vector<stencil::StencilColor> colors = layerColors(*projectVM_);
        if (colors == watched_.layerColors) return;
        watched_.layerColors = std::move(colors);
        refreshAutoColorNames();
    });

    // The part-film choice starts over whenever the film it belongs to changes.
    connect(&state_, &ContentViewState::isPartBSelectedChanged, this, [this] {
        // With part film 2 chosen, moving to part B falls back to 0, while a repeated signal for
        // the same part keeps the 2. The next two handlers do the same for the number of part
        // films and the active layer.
        if (state_.isPartBSelected() == watched_.partBSelected) return;
        watched_.partBSelected = state_.isPartBSelected();
        state_.setSubFoilSelection(0);
    });
    connect(&vm, &StencilProjectViewModel::subFoilCountChanged, this, [this] {
        if (projectVM_->subFoilCount() == watched_.subFoilCount) return;
        watched_.subFoilCount = projectVM_->subFoilCount();
        state_.setSubFoilSelection(0);
    });
    connect(&vm, &StencilProjectViewModel::activeLayerIndexChanged, this, [this] {
        if (projectVM_->activeLayerIndex() == watched_.activeLayerIndex) return;
        watched_.activeLayerIndex = projectVM_->activeLayerIndex();
        state_.setSubFoilSelection(0);
    });

    // At most one canvas tool: the bridge tool turns the others off.
    connect(&state_.bound, &SidebarBoundValues::bridgeToolActiveChanged, this, [this] {
        const bool on = state_.bound.isBridgeToolActive();
        // Reacts to the step from off to on. Off to on clears the other tools, on to on does
        // nothing, and on to off is merely recorded, so that the next switching on counts again.
        const bool turnedOn = on && !watched_.bridgeToolActive;
        watched_.bridgeToolActive = on;
        if (!turnedOn) return;
        state_.setIsPipetteActive(false);
        state_.setMaskBrushMode(0);
        state_.setIsAreaToolActive(false);
    });

    // A painting ground chosen in the sidebar reaches the project and, with a picture, separates anew.
    connect(&state_.bound, &SidebarBoundValues::selectedSubstrateChanged, this, [this] {
        const stencil::SubstrateBackground ground = state_.bound.selectedSubstrate();
        // Compared with the project rather than with watched_: a ground the project already has,
        // such as the one handleAppear copied, starts no recalculation. A new ground is stored
        // before triggerRecalculate, so the new run finds it in place.
        if (ground == projectVM_->substrate()) return;
        projectVM_->setSubstrate(ground);
        if (projectVM_->currentWorkCGImage()) triggerRecalculate();
    });

    // The motif width and frame margin the sidebar edits are project state as well.
    connect(&state_.bound, &SidebarBoundValues::motifWidthMMChanged, this, [this] {
        // Writes on a difference alone, so a sidebar value that already equals the project's does
        // not count as another edit.
        if (projectVM_->motifWidthMM() != state_.bound.motifWidthMM())
            projectVM_->setMotifWidthMM(state_.bound.motifWidthMM());
    });
    connect(&state_.bound, &SidebarBoundValues::frameMarginMMChanged, this, [this] {
        if (projectVM_->frameMarginMM() != state_.bound.frameMarginMM())
            projectVM_->setFrameMarginMM(state_.bound.frameMarginMM());
    });

    // The spray simulation follows its own values, the production mode, the end and start of every
    // computation and every new set of layers. Values are compared, because the view model reports every
    // write; the layers report only writes, and each write is a new revision.
    watched_.spraySimEnabled = vm.spraySimEnabled();
    watched_.spraySoftness = vm.spraySoftness();
    watched_.sprayGrain = vm.sprayGrain();
    watched_.spraySpatter = vm.spraySpatter();
    watched_.sprayFlow = vm.sprayFlow();
    watched_.spraySeed = vm.spraySeed();
    watched_.bleachMode = vm.isBleachMode();
    watched_.computing = vm.isComputing();
    using VM = StencilProjectViewModel;
    // Connects one signal to a handler that reads the value with `read`, compares it with the
    // field `member` of watched_ and queues a refresh when they differ. The handler copies `read`
    // and `member` because it outlives this call; `vm` is used by reference for connecting alone.
    // isComputing therefore queues twice per computation, once when it turns true and once when it
    // turns false.
    const auto restartOnChange = [this, &vm](void (VM::*signal)(), auto read, auto member) {
        connect(&vm, signal, this, [this, read, member] {
            const auto now = read(*projectVM_);
            if (now == watched_.*member) return;
            watched_.*member = now;
            queueSprayRefresh();
        });
    };
    restartOnChange(&VM::spraySimEnabledChanged, [](const VM& m) { return m.spraySimEnabled(); }, &WatchedValues::spraySimEnabled);
    restartOnChange(&VM::spraySoftnessChanged, [](const VM& m) { return m.spraySoftness(); }, &WatchedValues::spraySoftness);
    restartOnChange(&VM::sprayGrainChanged, [](const VM& m) { return m.sprayGrain(); }, &WatchedValues::sprayGrain);
    restartOnChange(&VM::spraySpatterChanged, [](const VM& m) { return m.spraySpatter(); }, &WatchedValues::spraySpatter);
    restartOnChange(&VM::sprayFlowChanged, [](const VM& m) { return m.sprayFlow(); }, &WatchedValues::sprayFlow);
    restartOnChange(&VM::spraySeedChanged, [](const VM& m) { return m.spraySeed(); }, &WatchedValues::spraySeed);
    restartOnChange(&VM::isBleachModeChanged, [](const VM& m) { return m.isBleachMode(); }, &WatchedValues::bleachMode);
    restartOnChange(&VM::isComputingChanged, [](const VM& m) { return m.isComputing(); }, &WatchedValues::computing);
    // No comparison here, so each of these signals queues a refresh. layersChanged now has two
    // receivers: this one and the colour names above.
    for (auto signal : {&VM::layersChanged, &VM::adhesiveSelectionChanged, &VM::singleAdhesivePathsChanged})
        connect(&vm, signal, this, &MainWindow::queueSprayRefresh);

    sprayPlaybackTimer_.setInterval(sprayPlaybackTickMs);
    connect(&sprayPlaybackTimer_, &QTimer::timeout, this, &MainWindow::advanceSprayPlayback);
}

// Merges the changes of one pass through the event loop into one refresh: if softness, grain and
// flow change in a row, the first call posts the step and the other two return. The posted step
// runs after the current handlers are done and so sees all three values. With `this` as context it
// is dropped if the window is destroyed first.
void MainWindow::queueSprayRefresh()
{
    if (sprayRefreshQueued_) return;
    sprayRefreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so a change raised while it runs can queue another one
            // instead of being lost.
            sprayRefreshQueued_ = false;
            projectVM_->refreshSpraySim();
        },
        Qt::QueuedConnection);
}

// Turns the time since the playback's start into a stage and makes the matching layer the active
// one.
void MainWindow::advanceSprayPlayback()
{
    StencilProjectViewModel& vm = *projectVM_;
    if (!vm.sprayPlayStart() || !vm.spraySimEnabled()) return;
    const int stages = int(vm.spraySimStages().size());
    const int layerCount = int(vm.layers().size());
    // Fewer than two stages would make stages - 2 negative below, and without layers layerCount -
    // 1 would be -1.
    if (stages < 2 || layerCount == 0) return;
    const double elapsed = vm.sprayPlayStart()->msecsTo(QDateTime::currentDateTime()) / 1000.0;
    // The clamp holds the last stage once the time has run out, and the first one if the system
    // clock is set back and the elapsed time turns negative.
    const double stage = std::clamp(elapsed / sprayPlaybackStageSeconds, 0.0, double(stages - 1));
    // With 4 layers and 5 stages, stage 1.5 gives layer 1, and the end, stage 4.0, gives min(4, 3,
    // 3) = 3. The layer bound matters when the stages still belong to a larger set: 5 stages with
    // 2 layers stop at layer 1.
    const int index = std::min({int(std::floor(stage)), stages - 2, layerCount - 1});
    // Written on a difference alone, since ticks come far more often than layers change. While the
    // start time stays set, a different active layer is moved back at the next tick.
    if (index != vm.activeLayerIndex()) vm.setActiveLayerIndex(index);
}
