/*
 * Builds the translated sentences for project file limits by mapping a limit's key to a noun and
 * putting it, with the number, into a message. The byte limit takes a separate path with its own
 * sentence.
 */
#include "viewmodel/ProjectFileLimitTexts.h"

#include "StencilCore/model/ProjectFileDecoder.h"
#include "kit/LanguageService.h"

namespace ProjectFileLimitTexts {

QString limitName(const std::string& exceeded)
{
    if (exceeded == "areaEdits") return loc("Bereichsänderungen");
    if (exceeded == "pointsPerAreaEdit") return loc("Punkte in einer Pinsel-Bereichsänderung");
    if (exceeded == "maskStrokes") return loc("Maskenstriche");
    if (exceeded == "manualBridges") return loc("manuelle Stege");
    if (exceeded == "layerStates") return loc("gespeicherte Ebenen");
    if (exceeded == "layerNames") return loc("Ebenennamen");
    if (exceeded == "jsonDepth") return loc("Verschachtelungsebenen");
    // An unlisted key still yields a readable sentence, with a general noun.
    return loc("Einträge");
}

QString notWrittenReason(const stencil::ProjectFileLimitExcess& excess)
{
    // Handled first because limitName has no noun for this key and the limit is better read in
    // megabytes.
    if (excess.exceeded == "fileBytes") return tooLargeReason();
    return locf("Das Projekt enthält mehr als %@ %@; eine solche Projektdatei ließe sich nicht wieder öffnen.",
                {excess.limit, limitName(excess.exceeded)});
}

QString tooLargeReason()
{
    // The shift divides by 1048576 and drops any remainder: 67108864 bytes read as 64 MB.
    return locf("Die Projektdatei wäre größer als %@ MB und ließe sich nicht wieder öffnen.",
                {stencil::ProjectFileLimits::current().fileBytes >> 20});
}

}  // namespace ProjectFileLimitTexts
