#pragma once
// A running count of a project's file: the JSON values as the reader counts them (decodeProjectFile), the bytes as
// encode() writes them and the counts the reader limits, kept while the project grows, so that an edit is checked
// against every limit without encoding the whole document. A project grows by four lists: mask strokes, area
// edits, layer names and manual bridges. Their elements are counted one at a time as they are added; the rest of
// the document, its frame (the settings, the layer states without their bridges, the picture's name), is small
// and counted whole whenever it is asked for.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/model/EditRecords.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/StencilLayer.h"
#include "StencilCore/model/StencilProjectDocument.h"

namespace stencil {

// JSON values as the reader counts them and bytes as encode() writes them.
struct ProjectFileFigures {
    int64_t values = 0;
    int64_t bytes = 0;

    ProjectFileFigures& operator+=(const ProjectFileFigures& other) {
        values += other.values;
        bytes += other.bytes;
        return *this;
    }
    ProjectFileFigures& operator-=(const ProjectFileFigures& other) {
        values -= other.values;
        bytes -= other.bytes;
        return *this;
    }
    friend ProjectFileFigures operator+(ProjectFileFigures a, const ProjectFileFigures& b) { return a += b; }
    friend bool operator==(const ProjectFileFigures&, const ProjectFileFigures&) = default;
};

// One element of a list as the file holds it, without the comma before it. One holding a number that is not finite
// or a text that is not UTF-8 is counted all the same (the number as `null`, invalid bytes replaced), though a
// document holding it is not written at all.
ProjectFileFigures figuresOf(const MaskStroke& stroke);
ProjectFileFigures figuresOf(const AreaEdit& edit);
// A member of "layerNames": the colour's hex text and the user's name.
ProjectFileFigures figuresOfLayerName(const std::string& hex, const std::string& name);
// A manual bridge: its pair in "manualBridgesPerLayer" and its four numbers in its layer's state.
ProjectFileFigures figuresOf(const BridgeEnds& bridge);

// The elements of one list: how many, and their figures together.
struct ProjectFileList {
    int64_t count = 0;
    ProjectFileFigures elements;

    void add(const ProjectFileFigures& element) {
        ++count;
        elements += element;
    }
    void remove(const ProjectFileFigures& element) {
        --count;
        elements -= element;
    }
    friend bool operator==(const ProjectFileList&, const ProjectFileList&) = default;
};

ProjectFileList listOf(const std::vector<MaskStroke>& strokes);
ProjectFileList listOf(const std::vector<AreaEdit>& edits);
ProjectFileList listOf(const std::map<std::string, std::string>& layerNames);
ProjectFileList listOf(const std::vector<BridgeEnds>& bridges);

// What the frame of a document holds.
struct ProjectFileFrame {
    ProjectFileFigures figures;
    // A limit the frame alone exceeds (its layer states, say).
    std::optional<ProjectFileLimitExcess> excess;
};

// Counts `frame`: a document as the program writes it but for the lists a project grows by, which are empty in it:
// "maskStrokes" and "layerNames" empty, "areaEdits" absent, and the manual bridges of every layer empty in both
// forms (an entry per layer in "manualBridgesPerLayer" and a state per layer all the same). A picture the file is
// to carry stands in it as empty bytes (see ProjectFileTally::carriedPictureBytes). Nothing counted when the frame
// cannot be encoded.
ProjectFileFrame countFrame(const StencilProjectDocument& frame);

// A project's file as its frame and the four lists.
struct ProjectFileTally {
    ProjectFileFrame frame;
    // The bytes of the picture the file carries, written as Base64 where the frame has empty bytes.
    int64_t carriedPictureBytes = 0;
    ProjectFileList maskStrokes;
    ProjectFileList areaEdits;
    ProjectFileList layerNames;
    // The manual bridges of each layer, by its position in the layer list.
    std::vector<ProjectFileList> bridgesPerLayer;

    int64_t manualBridges() const;
    // The whole file.
    ProjectFileFigures total() const;
    // The first limit of `limits` the file exceeds: a count the reader limits (the frame's own first, then
    // "maskStrokes", "areaEdits", "manualBridges", "layerNames"), then "jsonValues", then "fileBytes" (the file's
    // size); nothing when the reader takes it. Points in one area edit are the edit's own to check.
    std::optional<ProjectFileLimitExcess> exceeded(const ProjectFileLimits& limits) const;
};

}  // namespace stencil
