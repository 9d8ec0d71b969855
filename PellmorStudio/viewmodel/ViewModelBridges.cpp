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
    int64_t placed = 0;
    for (const StencilLayer& layer : layers_) placed += int64_t(layer.manualBridges.size());
    if (placed >= ProjectFileLimits::placedBridges) {
        emit editRefused(locf("Das Projekt hat bereits %@ manuelle Stege, mehr nimmt eine Projektdatei nicht auf. "
                              "Der Steg wurde nicht gesetzt.",
                              {ProjectFileLimits::placedBridges}));
        return;
    }

    pushHistory();
    const int index = activeLayerIndex_;
    modifyLayers([&](LayerList& layers) { layers[size_t(index)].manualBridges.emplace_back(start, end); });
    rebuildLayerMasksAndContours(index);
    performAutoSave();
}

void StencilProjectViewModel::undoLastManualBridge()
{
    if (!validIndex(activeLayerIndex_, layers_.size())) return;
    const int index = activeLayerIndex_;
    if (layers_[size_t(index)].manualBridges.empty()) return;

    pushHistory();
    modifyLayers([&](LayerList& layers) { layers[size_t(index)].manualBridges.pop_back(); });
    rebuildLayerMasksAndContours(index);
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
    if (int64_t(maskStrokes_.size()) >= ProjectFileLimits::maskStrokes) {
        // A drag goes on adding dabs every few pixels: said once, not for each of them.
        if (!maskStrokeLimitSaid_) {
            maskStrokeLimitSaid_ = true;
            emit editRefused(locf("Die Hintergrundmaske hat bereits %@ Pinselpunkte, mehr nimmt eine Projektdatei "
                                  "nicht auf. Weitere Pinselpunkte werden nicht gesetzt.",
                                  {ProjectFileLimits::maskStrokes}));
        }
        return;
    }
    maskStrokeLimitSaid_ = false;
    std::vector<MaskStroke> strokes = maskStrokes_;
    strokes.emplace_back(x, y, radius, add);
    setMaskStrokes(std::move(strokes));
}

void StencilProjectViewModel::clearMaskStrokes() { setMaskStrokes({}); }
