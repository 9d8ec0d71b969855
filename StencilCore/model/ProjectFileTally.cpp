#include "StencilCore/model/ProjectFileTally.h"

#include <array>
#include <cmath>

namespace stencil {

namespace {

// The length of a number as the encoder writes it (nlohmann-json's shortest round-trip form, "1.0" for a whole
// number), without making a text of it; `null` for one that is not finite.
int64_t numberLength(double value) {
    if (!std::isfinite(value)) return 4;
    std::array<char, 64> text{};
    return nlohmann::detail::to_chars(text.data(), text.data() + text.size(), value) - text.data();
}

int64_t valuesOf(const OrderedJson& value) {
    int64_t count = 1;
    if (value.is_structured()) {
        for (const OrderedJson& element : value) count += valuesOf(element);
    }
    return count;
}

int64_t textLength(const OrderedJson& value) {
    return int64_t(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace).size());
}

ProjectFileFigures figuresOfTree(const OrderedJson& value) { return {valuesOf(value), textLength(value)}; }

// The commas between `count` elements.
int64_t separators(int64_t count) { return count > 0 ? count - 1 : 0; }

}  // namespace

ProjectFileFigures figuresOf(const MaskStroke& stroke) {
    // {"x":…,"y":…,"r":…,"add":…}: the object and its four members.
    constexpr int64_t keys = 23;
    return {5, keys + numberLength(stroke.x) + numberLength(stroke.y) + numberLength(stroke.r) + (stroke.add ? 4 : 5)};
}

ProjectFileFigures figuresOf(const AreaEdit& edit) {
    // The edit without its points, which may be many, is counted as written; the points by their numbers. A number
    // that is not finite, which the edit's own writing refuses, is counted as `null` as well.
    const auto writable = [](double number) { return std::isfinite(number) ? number : 0.0; };
    const std::optional<double> radius = edit.radius ? std::optional<double>(writable(*edit.radius)) : std::nullopt;
    const AreaEdit head(writable(edit.x), writable(edit.y), writable(edit.tolerance), writable(edit.maxDrift),
                        edit.color, edit.kind, std::nullopt, radius, edit.smart, edit.byHue, edit.connected);
    ProjectFileFigures figures = figuresOfTree(head.toJson());
    for (double number : {edit.x, edit.y, edit.tolerance, edit.maxDrift}) {
        figures.bytes += numberLength(number) - numberLength(writable(number));
    }
    if (edit.radius) figures.bytes += numberLength(*edit.radius) - numberLength(*radius);
    if (edit.points) {
        // ,"points":[…] after the four members every edit has.
        constexpr int64_t member = 12;
        const auto count = int64_t(edit.points->size());
        figures.values += 1 + count;
        figures.bytes += member + separators(count);
        for (double number : *edit.points) figures.bytes += numberLength(number);
    }
    return figures;
}

ProjectFileFigures figuresOfLayerName(const std::string& hex, const std::string& name) {
    // "hex":"name"
    return {1, textLength(OrderedJson(hex)) + 1 + textLength(OrderedJson(name))};
}

ProjectFileFigures figuresOf(const BridgeEnds& bridge) {
    // {"startX":…,"startY":…,"endX":…,"endY":…} and the same four numbers in the layer's state.
    constexpr int64_t keys = 37;
    const auto& [start, end] = bridge;
    const int64_t numbers = numberLength(start.x) + numberLength(start.y) + numberLength(end.x) + numberLength(end.y);
    return {5 + 4, keys + 2 * numbers};
}

namespace {

template <class Elements>
ProjectFileList listOfElements(const Elements& elements) {
    ProjectFileList list;
    for (const auto& element : elements) list.add(figuresOf(element));
    return list;
}

}  // namespace

ProjectFileList listOf(const std::vector<MaskStroke>& strokes) { return listOfElements(strokes); }
ProjectFileList listOf(const std::vector<AreaEdit>& edits) { return listOfElements(edits); }
ProjectFileList listOf(const std::vector<BridgeEnds>& bridges) { return listOfElements(bridges); }

ProjectFileList listOf(const std::map<std::string, std::string>& layerNames) {
    ProjectFileList list;
    for (const auto& [hex, name] : layerNames) list.add(figuresOfLayerName(hex, name));
    return list;
}

ProjectFileFrame countFrame(const StencilProjectDocument& frame) {
    ProjectFileFrame counted;
    const std::optional<ProjectFileValueCount> values = countProjectFileValues(frame);
    const std::optional<std::vector<uint8_t>> bytes = frame.encode();
    if (!values || !bytes) return counted;
    counted.figures = {values->values, int64_t(bytes->size())};
    counted.excess = values->excess;
    return counted;
}

int64_t ProjectFileTally::manualBridges() const {
    int64_t count = 0;
    for (const ProjectFileList& layer : bridgesPerLayer) count += layer.count;
    return count;
}

ProjectFileFigures ProjectFileTally::total() const {
    ProjectFileFigures figures = frame.figures;
    if (carriedPictureBytes > 0) figures.bytes += int64_t(Base64::encodedSize(std::size_t(carriedPictureBytes)));
    figures += maskStrokes.elements;
    figures.bytes += separators(maskStrokes.count);
    if (areaEdits.count > 0) {
        // ,"areaEdits":[…], absent while there are none.
        constexpr int64_t member = 15;
        figures.values += 1;
        figures.bytes += member + separators(areaEdits.count);
        figures += areaEdits.elements;
    }
    figures += layerNames.elements;
    figures.bytes += separators(layerNames.count);
    for (const ProjectFileList& layer : bridgesPerLayer) {
        figures += layer.elements;
        // Between the pairs and between the numbers of the layer's state.
        figures.bytes += separators(layer.count) + separators(4 * layer.count);
    }
    return figures;
}

std::optional<ProjectFileLimitExcess> ProjectFileTally::exceeded(const ProjectFileLimits& limits) const {
    if (frame.excess) return frame.excess;
    const auto over = [](int64_t count, int64_t limit, const char* what) -> std::optional<ProjectFileLimitExcess> {
        if (count > limit) return ProjectFileLimitExcess{what, limit};
        return std::nullopt;
    };
    if (auto excess = over(maskStrokes.count, limits.maskStrokes, "maskStrokes")) return excess;
    if (auto excess = over(areaEdits.count, limits.areaEdits, "areaEdits")) return excess;
    if (auto excess = over(manualBridges(), limits.manualBridges, "manualBridges")) return excess;
    if (auto excess = over(layerNames.count, limits.layerNames, "layerNames")) return excess;
    const ProjectFileFigures figures = total();
    if (auto excess = over(figures.values, limits.jsonValues, "jsonValues")) return excess;
    return over(figures.bytes, limits.fileBytes, "fileBytes");
}

}  // namespace stencil
