#pragma once
// The words for the limits of the project file reader (stencil::ProjectFileLimits): the name of a count as
// the messages say it, and what a writer says when it will not write a file the reader would refuse.

#include <QString>

#include <string>

namespace stencil {
struct ProjectFileLimitExcess;
}

namespace ProjectFileLimitTexts {

// The count a limit names ("areaEdits", "layerNames", ...; see ProjectFileDecoding::exceeded), as a message
// says it.
QString limitName(const std::string& exceeded);

// Why a project file is not written: it would hold more than the reader takes ("fileBytes": it would be larger).
QString notWrittenReason(const stencil::ProjectFileLimitExcess& excess);

// Why a project file is not written: it would be larger than the reader reads.
QString tooLargeReason();

}  // namespace ProjectFileLimitTexts
