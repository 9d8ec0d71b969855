// Undo and redo of the layer list. A step is the whole list plus the active layer; layers share their
// masks and paths, so a step costs a list of handles, and only what an edit changes is new memory.

#include <algorithm>

#include "viewmodel/StencilProjectViewModel.h"

void StencilProjectViewModel::pushHistory()
{
    if (layers_.empty()) return;
    undoStack_.push_back({layers_, activeLayerIndex_});
    if (undoStack_.size() > historyCapacity) undoStack_.erase(undoStack_.begin());
    redoStack_.clear();
    updateHistoryFlags();
}

void StencilProjectViewModel::clearHistory()
{
    undoStack_.clear();
    redoStack_.clear();
}

void StencilProjectViewModel::undo() { stepHistory(undoStack_, redoStack_); }

void StencilProjectViewModel::redo() { stepHistory(redoStack_, undoStack_); }

void StencilProjectViewModel::stepHistory(std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to)
{
    if (from.empty()) return;
    HistoryEntry entry = std::move(from.back());
    from.pop_back();
    to.push_back({layers_, activeLayerIndex_});
    restoreHistory(entry);
}

void StencilProjectViewModel::restoreHistory(const HistoryEntry& entry)
{
    setLayers(entry.layers);
    const int last = std::max(static_cast<int>(entry.layers.size()) - 1, 0);
    setActiveLayerIndex(std::min(entry.active, last));
    // A manual bridge whose first end was picked belongs to the state being left.
    setBridgeStartPoint(std::nullopt);
    updateHistoryFlags();
    performAutoSave();
}

void StencilProjectViewModel::updateHistoryFlags()
{
    setCanUndo(!undoStack_.empty());
    setCanRedo(!redoStack_.empty());
}
