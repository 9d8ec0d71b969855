// Manual bridges placed with the bridge tool, and the strokes of the subject-mask brush.

#include <cmath>

#include "StencilCore/engine/ManualBridgeBuilder.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "kit/LanguageService.h"
#include "viewmodel/BridgeSnapping.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

bool validIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

Point StencilProjectViewModel::snapToNearestContour(Point point, double maxDistance) const
{
    if (!validIndex(activeLayerIndex_, layers_.size())) return point;
    return BridgeSnapping::snapToLayer(layers_[size_t(activeLayerIndex_)], point, maxDistance);
}

void StencilProjectViewModel::updateHoverPosition(Point rawImagePoint)
{
    if (workWidth_ <= 0 || workHeight_ <= 0) return;
    const Point snapped = snapToNearestContour(rawImagePoint, BridgeSnapping::snapDistancePx);
    if (currentHoverPoint_ == snapped) return;
    setCurrentHoverPoint(snapped);
}

void StencilProjectViewModel::addManualBridge(Point from, Point to)
{
    if (!validIndex(activeLayerIndex_, layers_.size()) || workWidth_ < 1 || workHeight_ < 1) return;
    const Point start = snapToNearestContour(from, BridgeSnapping::snapDistancePx);
    const Point end = snapToNearestContour(to, BridgeSnapping::snapDistancePx);
    // Also refuses ends that are not numbers: they compare as neither near nor far.
    if (!(BridgeSnapping::distance(start, end) >= BridgeSnapping::shortestManualBridgePx)) return;
    // The whole file must still take it: the bridges of all layers, and every other limit.
    const int index = activeLayerIndex_;
    ProjectFileTally tally = fileTally();
    tally.bridgesPerLayer[size_t(index)].add(figuresOf(BridgeEnds{start, end}));
    const int64_t limit = ProjectFileLimits::current().manualBridges;
    if (!fileTakes(tally, "manualBridges", [limit] {
            return locf("Das Projekt hat bereits %@ manuelle Stege, mehr nimmt eine Projektdatei nicht auf. Der Steg "
                        "wurde nicht gesetzt.",
                        {limit});
        }))
        return;

    pushHistory();
    modifyLayers([&](LayerList& layers) { layers[size_t(index)].manualBridges.emplace_back(start, end); });
    rebuildLayerMasksAndContours(index);
    fileCount_.bridgesPerLayer = std::move(tally.bridgesPerLayer);
    editTaken();
    performAutoSave();
}

void StencilProjectViewModel::undoLastManualBridge()
{
    if (!validIndex(activeLayerIndex_, layers_.size())) return;
    const int index = activeLayerIndex_;
    if (layers_[size_t(index)].manualBridges.empty()) return;

    ProjectFileTally tally = fileTally();
    tally.bridgesPerLayer[size_t(index)].remove(figuresOf(layers_[size_t(index)].manualBridges.back()));
    pushHistory();
    modifyLayers([&](LayerList& layers) { layers[size_t(index)].manualBridges.pop_back(); });
    rebuildLayerMasksAndContours(index);
    fileCount_.bridgesPerLayer = std::move(tally.bridgesPerLayer);
    performAutoSave();
}

void StencilProjectViewModel::rebuildLayerMasksAndContours(int layerIndex)
{
    if (!validIndex(layerIndex, layers_.size()) || workWidth_ < 1 || workHeight_ < 1) return;
    // Traced at the scale these layers were traced with, passed along: the scale stored in the shared
    // engine belongs to whichever run stored it last. Bridges get the width of the layers' separation too,
    // whatever the motif width was changed to since.
    StencilLayer rebuilt = ManualBridgeBuilder::rebuild(layers_[size_t(layerIndex)], workWidth_, workHeight_, bridgeWidth_,
                                                        separationMotifWidthMM_, splitMode_, bridgeStyle_, *engine_,
                                                        selectedEngine_, rdpEpsilon_, minContourPoints, traceMMPerPx_);
    modifyLayers([&](LayerList& layers) { layers[size_t(layerIndex)] = std::move(rebuilt); });
}

void StencilProjectViewModel::addMaskStroke(double x, double y, double radius, bool add)
{
    // A stroke that is not a number could never be written to the project file.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) return;
    const MaskStroke stroke(x, y, radius, add);
    ProjectFileTally tally = fileTally();
    tally.maskStrokes.add(figuresOf(stroke));
    const int64_t limit = ProjectFileLimits::current().maskStrokes;
    if (!fileTakes(tally, "maskStrokes", [limit] {
            return locf("Die Hintergrundmaske hat bereits %@ Pinselpunkte, mehr nimmt eine Projektdatei nicht auf. "
                        "Weitere Pinselpunkte werden nicht gesetzt.",
                        {limit});
        }))
        return;
    std::vector<MaskStroke> strokes = maskStrokes_;
    strokes.push_back(stroke);
    setMaskStrokes(std::move(strokes));
    fileCount_.maskStrokes = tally.maskStrokes;
    editTaken();
}

void StencilProjectViewModel::clearMaskStrokes() { setMaskStrokes({}); }
