#pragma once
// PDF documents drawn with Cairo: the job sheet of a production bundle and the one-page project report.

#include <filesystem>
#include <string>
#include <vector>

#include "StencilCore/export/CutSheet.h"

namespace stencil {

/// One film as the PDF lists it, in spraying order; a bundle's outline stencil comes after the colour films.
struct JobSheetFilm {
    int number = 0;               ///< position in the spraying order, from 1
    /// The motif's outline stencil: cut, not sprayed. Listed by its name alone, without number or colour
    /// swatch; the report's motif leaves it out.
    bool outline = false;
    std::string suffix;           ///< part suffix ("", "A", "B", "A1", "-2" ...)
    StencilColor color{};
    std::string colorName;        ///< palette name of the colour
    std::string note;             ///< free text, e.g. a colour mix; may be empty
    std::string fileName;         ///< base name of its cut files; may be empty
    double cutLengthMM = 0;
    double estimatedSeconds = 0;
    CutSheet sheet;               ///< drawn as the thumbnail
};

/// Every caption of the job sheet and the report, and the notes the exporter adds: German defaults,
/// replaceable by translated texts from the caller.
struct JobSheetLabels {
    std::string jobSheet = "Auftragsblatt";
    std::string report = "Projekt-Bericht";
    std::string date = "Datum";
    std::string motif = "Motiv";
    std::string sheet = "Folie";
    std::string material = "Materialprofil";
    std::string ground = "Malgrund";
    std::string marks = "Passmarken";
    std::string marksCrosses = "Kreuze";
    std::string marksHoles = "Bohrungen";
    std::string films = "Folien in Sprühreihenfolge";
    std::string cutLength = "Schnittlänge";
    std::string time = "Zeit";
    std::string total = "Summe";
    std::string costs = "Kosten";
    std::string notes = "Hinweise";
    std::string outline = "Umriss-Schablone";
    std::string noSilhouette = "Silhouette: kein Motivumriss gefunden.";
    std::string noEngraveRoom = "Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür.";
};

/// What the job sheet and the report show. Lengths in mm; texts UTF-8.
struct JobSheet {
    std::string projectName;
    std::string dateText;           ///< e.g. "2026-12-16"; empty = today
    double motifWidthMM = 0, motifHeightMM = 0;
    double sheetWidthMM = 0, sheetHeightMM = 0;
    std::string materialProfile;
    std::string paintingGround;
    std::string marksText;          ///< e.g. "Kreuze 8 mm" or "Bohrungen Ø 5 mm"; empty = none
    std::vector<JobSheetFilm> films;
    double totalCutLengthMM = -1;        ///< the project's cut length; below 0: the films' lengths summed
    double totalSeconds = -1;            ///< the cutting time of that length; below 0: the films' times summed
    std::vector<std::string> costLines;  ///< report only
    std::vector<std::string> notes;
    JobSheetLabels labels;
};

namespace JobSheetPdf {

/// Writes the job sheet: header with project, date, sizes, material and painting ground, then one row
/// per film (thumbnail, colour swatch, hex, palette name, part suffix, cut length, time; the outline stencil
/// by its name), continued on further pages when the films do not fit on one. Every film is also a
/// bookmark of the document.
/// Returns false (nothing left at `file`) when the PDF cannot be written; `error` names the cause.
bool writeJobSheet(const JobSheet& sheet, const std::filesystem::path& file, std::string* error = nullptr);

/// Writes the one-page project report: the motif (all films stacked in their colours), the films in
/// spraying order with colour names and notes (colour mixes), dimensions, cost lines and notes. Rows that
/// do not fit are summarised in one line. Returns false when the PDF cannot be written.
bool writeReport(const JobSheet& sheet, const std::filesystem::path& file, std::string* error = nullptr);

/// Frees the process-wide font caches of Cairo and fontconfig that PDF text fills. Only for program
/// exit (leak checkers): no PDF may be drawn on any thread at the same time or afterwards.
void releaseFontCaches();

/// Text of a duration: "m:ss min" (or "h:mm h" above an hour).
std::string durationText(double seconds);

}  // namespace JobSheetPdf
}  // namespace stencil
