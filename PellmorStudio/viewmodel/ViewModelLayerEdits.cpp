// Edits of the separated layers without a new separation: colour (typed or by pipette), names, order
// and the layers of the adhesive film.

#include <algorithm>
#include <cmath>

#include "kit/LanguageService.h"
#include "viewmodel/LayerEditing.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

// Recolours closer together than this (a colour dragged in a picker) form one undo step.
constexpr qint64 colorHistoryMergeWindowMs = 1500;

// The sign is tested before the cast, because -1 as size_t would be a huge number. With a count of
// 0 no index passes.
bool validIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// LayerEditing works on standard strings, the view model on Qt ones. Both directions go through
// UTF-8, so umlauts in a name survive the round trip with toQtNames.
LayerEditing::LayerNames toStdNames(const std::map<QString, QString>& names)
{
    LayerEditing::LayerNames out;
    for (const auto& [hex, name] : names) out.emplace(hex.toStdString(), name.toStdString());
    return out;
}

std::map<QString, QString> toQtNames(const LayerEditing::LayerNames& names)
{
    std::map<QString, QString> out;
    for (const auto& [hex, name] : names) out.emplace(QString::fromStdString(hex), QString::fromStdString(name));
    return out;
}

}  // namespace

// Names are keyed by colour, not by layer, so a recolour has to take the name along from the old
// hex key to the new one. An index outside the list changes nothing.
void StencilProjectViewModel::updateLayerColor(int index, uint8_t r, uint8_t g, uint8_t b)
{
    if (!validIndex(index, layers_.size())) return;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Must run before the layers change, since pushHistory stores them as they are. The time is
    // renewed by every recolour, not only by one that pushes, so the window slides: recolours at
    // 0, 1000 and 2000 ms form one step, and another at 3600 ms, 1600 ms after the last, starts a
    // new one.
    if (!lastColorHistoryPush_ || lastColorHistoryPush_->msecsTo(now) > colorHistoryMergeWindowMs) pushHistory();
    lastColorHistoryPush_ = now;

    const std::string oldHex = layers_[size_t(index)].color.hex();
    // StencilColor is given blue first, the reverse of this method's parameters.
    modifyLayers([&](LayerList& layers) { layers[size_t(index)].color = StencilColor(b, g, r); });
    const std::string newHex = layers_[size_t(index)].color.hex();

    const LayerEditing::LayerNames before = toStdNames(layerNames_);
    // The layers passed here already carry the new colour, so a match with the old hex can only be
    // another layer.
    const LayerEditing::LayerNames after = LayerEditing::namesAfterRecolour(before, oldHex, newHex, layers_);
    if (after != before) {
        const std::map<QString, QString> names = toQtNames(after);
        // A name copied to the new colour (another layer keeps the old one) adds to the file, which must take
        // it; else the name stays with the old colour. The recolour itself is made.
        std::optional<ProjectFileLimitExcess> excess;
        // A map that has not grown is taken over without counting.
        if (after.size() > before.size()) {
            ProjectFileTally tally = fileTally(&names);
            tally.layerNames = listOf(after);
            excess = tally.exceeded(ProjectFileLimits::current());
        }
        if (!excess) {
            setLayerNames(names);
        } else {
            const QString name = layerNames_.at(QString::fromStdString(oldHex));
            sayRefused(excess->exceeded == "layerNames"
                           ? locf("Der Name „%@“ bleibt bei der bisherigen Farbe: Das Projekt hat bereits %@ "
                                  "Ebenennamen, mehr nimmt eine Projektdatei nicht auf.",
                                  {name, excess->limit})
                           : locf("Der Name „%@“ bleibt bei der bisherigen Farbe: Die Projektdatei nähme ihn nicht "
                                  "mehr auf.",
                                  {name}));
        }
    }
    // Saves even when the name was refused, because the recolour stands.
    performAutoSave();
}

// The layer gets the palette colour nearest to the sampled pixel, not the pixel's own colour.
// Going through updateLayerColor gives it the same undo merging and name handling as a typed
// colour.
void StencilProjectViewModel::applyPipette(Point point, const PaletteManager& paletteMgr)
{
    if (!validIndex(activeLayerIndex_, layers_.size())) return;
    const std::optional<std::array<uint8_t, 3>> sampled = sampleWorkColor(point);
    if (!sampled) return;
    // A local copy, so that the reference to one of its items stays valid during the recolour.
    const std::vector<StencilPaletteItem> colors = paletteMgr.activePalette().colors;
    const std::optional<size_t> nearest =
        LayerEditing::nearestPaletteColor(colors, (*sampled)[0], (*sampled)[1], (*sampled)[2]);
    if (!nearest) return;
    const StencilPaletteItem& item = colors[*nearest];
    updateLayerColor(activeLayerIndex_, item.r, item.g, item.b);
}

std::optional<std::array<uint8_t, 3>> StencilProjectViewModel::sampleWorkColor(Point point) const
{
    if (!currentWorkCGImage_) return std::nullopt;
    // NaN would pass every comparison of the range test below, and its conversion to int is
    // undefined.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    // Truncation goes toward zero: -0.4 still hits column 0, -1.0 is rejected, and 99.9 in a
    // picture 100 wide reads column 99.
    const double x = std::trunc(point.x), y = std::trunc(point.y);
    if (x < 0 || y < 0 || x >= currentWorkCGImage_->width() || y >= currentWorkCGImage_->height()) return std::nullopt;
    // Premultiplied like a one-pixel bitmap drawn from the picture; the work image is opaque anyway.
    const PremultipliedPixel pixel = currentWorkCGImage_->pixel(int(x), int(y));
    return std::array<uint8_t, 3>{pixel.r, pixel.g, pixel.b};
}

// Works on a copy of the names, so a refusal leaves the current ones untouched. A blank name
// removes the colour's entry.
void StencilProjectViewModel::setLayerName(const QString& name, const QString& hex)
{
    std::map<QString, QString> names = layerNames_;
    const bool blank = LayerEditing::trimmedBlanks(name.toStdString()).empty();
    if (blank) names.erase(hex);
    else names[hex] = name;
    // The layer states of the colour carry the name as well: the frame is counted with it.
    ProjectFileTally tally = fileTally(&names);
    // The former name leaves the count before the new one enters, so renaming one of five names
    // gives 5 - 1 + 1 = 5 and is possible at the limit.
    if (const auto previous = layerNames_.find(hex); previous != layerNames_.end())
        tally.layerNames.remove(figuresOfLayerName(hex.toStdString(), previous->second.toStdString()));
    // Removing a name skips the limit check, so it works in a full project too.
    if (!blank) {
        tally.layerNames.add(figuresOfLayerName(hex.toStdString(), name.toStdString()));
        // Names of colours no layer has any more are kept for a later separation and count as well: a new name
        // waits until the user removes one.
        const int64_t limit = ProjectFileLimits::current().layerNames;
        if (!fileTakes(tally, "layerNames", [&] {
                return locf("Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf. Der Name "
                            "„%@“ wurde nicht vergeben.",
                            {limit, name});
            }))
            return;
    }
    setLayerNames(std::move(names));
    // Keeps the stored count in step with the names just set.
    fileCount_.layerNames = tally.layerNames;
    editTaken();
    performAutoSave();
}

// Has to run after setLayers, as it matches the names to the layers now in the list. Saving is
// left to the caller.
void StencilProjectViewModel::carryLayerNamesToNewLayers()
{
    const LayerEditing::LayerNames before = toStdNames(layerNames_);
    const LayerEditing::LayerNames after = LayerEditing::namesCarriedToLayers(before, layers_);
    if (after != before) setLayerNames(toQtNames(after));
}

QString StencilProjectViewModel::layerDisplayName(const QString& hex, uint8_t r, uint8_t g, uint8_t b,
                                                  const PaletteManager& paletteMgr) const
{
    const auto entry = layerNames_.find(hex);
    if (entry != layerNames_.end()) {
        // Names are stored as typed and trimmed only here. One that is blank after trimming falls
        // back to the palette name.
        const std::string trimmed = LayerEditing::trimmedBlanks(entry->second.toStdString());
        if (!trimmed.empty()) return QString::fromStdString(trimmed);
    }
    return QString::fromStdString(paletteMgr.nearestPaletteName(b, g, r));
}

void StencilProjectViewModel::moveLayer(const std::set<int>& offsets, int destination)
{
    std::optional<LayerEditing::MoveResult> moved = LayerEditing::moveLayers(layers_, offsets, destination);
    // Without a result there is neither an undo step nor a save.
    if (!moved) return;
    pushHistory();
    setLayers(std::move(moved->layers));
    setActiveLayerIndex(moved->activeIndex);
    performAutoSave();
}

void StencilProjectViewModel::moveLayerUp()
{
    const int index = activeLayerIndex_;
    if (index <= 0 || !validIndex(index, layers_.size())) return;
    pushHistory();
    modifyLayers([&](LayerList& layers) { std::swap(layers[size_t(index)], layers[size_t(index - 1)]); });
    // The active index follows the swapped layer, so the same layer stays active and repeated
    // calls carry it further up.
    setActiveLayerIndex(index - 1);
    performAutoSave();
}

void StencilProjectViewModel::moveLayerDown()
{
    const int index = activeLayerIndex_;
    // The size becomes an int before the subtraction: an empty list gives -1 and stops here, where
    // size_t would wrap around to a huge number.
    if (index < 0 || index >= static_cast<int>(layers_.size()) - 1) return;
    pushHistory();
    modifyLayers([&](LayerList& layers) { std::swap(layers[size_t(index)], layers[size_t(index + 1)]); });
    setActiveLayerIndex(index + 1);
    performAutoSave();
}

void StencilProjectViewModel::autoOrderLayersLightToDark()
{
    if (layers_.size() < 2) return;
    pushHistory();
    std::optional<Uuid> activeID;
    // Remembered by id, because after sorting the old index may point to another layer.
    if (validIndex(activeLayerIndex_, layers_.size())) activeID = layers_[size_t(activeLayerIndex_)].id();
    setLayers(LayerEditing::orderedLightToDark(layers_));
    if (activeID) {
        for (size_t i = 0; i < layers_.size(); ++i)
            if (layers_[i].id() == *activeID) {
                setActiveLayerIndex(int(i));
                break;
            }
    }
    performAutoSave();
}

bool StencilProjectViewModel::isAdhesiveColorSelected(const Uuid& layerID) const
{
    return LayerEditing::isAdhesiveSelected(adhesiveSelection_, layerID);
}

void StencilProjectViewModel::toggleAdhesiveColor(const Uuid& layerID)
{
    const bool isCurrentLayer =
        std::any_of(layers_.begin(), layers_.end(), [&](const StencilLayer& layer) { return layer.id() == layerID; });
    // An id that none of the current layers has is ignored, so it cannot enter the selection.
    if (!isCurrentLayer) return;
    setAdhesiveSelection(LayerEditing::toggledAdhesiveSelection(adhesiveSelection_, layerID, layers_.size()));
}
