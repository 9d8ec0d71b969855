/*
 * Turns enum values, spray gun records and profile names of the model into text for the user.
 * Nearly everything is looked up by its German key at the time of the call and returned as a copy,
 * so after a language change callers have to ask again. The list of gun model keys is the
 * exception: it holds untranslated keys and is built once. Text for the engine leaves as UTF-8 in
 * std::string, text for widgets as QString.
 */
#include "kit/DisplayNames.h"

#include <algorithm>

#include "StencilCore/model/MaterialPreset.h"
#include "kit/LanguageService.h"
#include "kit/UnitFormat.h"

using stencil::BridgeStyle;
using stencil::SubstrateBackground;
using stencil::TracingEngine;

QString substrateDisplayName(SubstrateBackground substrate)
{
    // Without a default branch a compiler can warn when an enumerator has no case here. The other
    // switches follow the same pattern.
    switch (substrate) {
    case SubstrateBackground::white: return loc("Weiß (Standard)");
    case SubstrateBackground::black: return loc("Schwarz (Dunkel)");
    case SubstrateBackground::wood: return loc("Holz (Natur)");
    case SubstrateBackground::walnut: return loc("Holz (Dunkel)");
    case SubstrateBackground::metal: return loc("Aluminium (Grau)");
    case SubstrateBackground::canvas: return loc("Leinwand (Keilrahmen)");
    case SubstrateBackground::custom: return loc("Benutzerdefiniert");
    }
    // Reached only by a value that matches no case; the caller then gets an empty name.
    return QString();
}

QString tracingEngineDescription(TracingEngine engine)
{
    switch (engine) {
    case TracingEngine::visionPoly:
        return loc("Exakte Vektor-Segmente. Ideal für Logos, Schriften, Kanten und technische Motive.");
    case TracingEngine::smoothFit:
        // The adjacent literals join into one string, and that whole string is the lookup key.
        // Changing a word or the space at the seam changes the key, so the translations have to
        // change with it.
        return loc("Eigene Kurvenanpassung: glatte, knotenarme Linien mit erhaltenen Ecken. Gut für Porträts und "
                   "Motive mit feinen Details.");
    }
    return QString();
}

QString bridgeStyleDisplayName(BridgeStyle style)
{
    switch (style) {
    case BridgeStyle::straight: return loc("Gerade (klassisch)");
    case BridgeStyle::tapered: return loc("Verjüngt (organisch)");
    case BridgeStyle::curved: return loc("Geschwungen (organisch)");
    case BridgeStyle::natural: return loc("Natürlich (unregelmäßig)");
    }
    return QString();
}

// Explains the look and use of a style in a sentence or two, to go with the short label from
// `bridgeStyleDisplayName`.
QString bridgeStyleDescription(BridgeStyle style)
{
    switch (style) {
    case BridgeStyle::straight: return loc("Gerade Stege mit gleichbleibender Breite.");
    case BridgeStyle::tapered:
        return loc("Gerade Stege, die an Insel und Trägerfolie breiter auslaufen. Wirken wie Teil des Motivs und "
                   "halten besser.");
    case BridgeStyle::curved:
        return loc("Leicht geschwungene, an den Enden breiter auslaufende Stege. Gut bei längeren Stegen, etwa in "
                   "Haaren.");
    case BridgeStyle::natural:
        return loc("Unregelmäßig geschwungene Stege mit leicht schwankender Breite. Wirken wie von Hand gezeichnet, "
                   "etwa wie Äste oder Gräser.");
    }
    return QString();
}

QString sprayGunLabel(const stencil::SprayGun& gun)
{
    // The brand is shown as it is, while the model goes through the lookup because some models
    // carry a German qualifier such as "(fein)".
    return QString::fromStdString(gun.brand) + QLatin1Char(' ') +
           appLanguageLocalizer(QString::fromStdString(gun.model)) + QStringLiteral(" · ") +
           formatLength(2, gun.nozzleMM);
}

const QStringList& sprayGunModelKeys()
{
    // Being static does no harm after a language change, since these are keys and not
    // translations. `sprayGunLabel` uses the model text of the gun as its key, so an entry matches
    // only if it is spelled exactly the same. The conversion from UTF-8 matters for "groß".
    static const QStringList keys = {
        QString::fromUtf8(LOC_NOOP("Custom Micron")),
        QString::fromUtf8(LOC_NOOP("Hi-Line HP-CH")),
        QString::fromUtf8(LOC_NOOP("Eclipse HP-CS")),
        QString::fromUtf8(LOC_NOOP("Revolution")),
        QString::fromUtf8(LOC_NOOP("Eclipse HP-BCS")),
        QString::fromUtf8(LOC_NOOP("Infinity CR Plus (fein)")),
        QString::fromUtf8(LOC_NOOP("Ultra")),
        QString::fromUtf8(LOC_NOOP("Evolution (fein)")),
        QString::fromUtf8(LOC_NOOP("Evolution (groß)")),
        QString::fromUtf8(LOC_NOOP("Infinity CR Plus (groß)")),
    };
    return keys;
}

QString materialProfileDisplayName(const std::string& name)
{
    const std::vector<stencil::MaterialPreset>& builtIn = stencil::MaterialPreset::standardDefaults();
    // The comparison is exact, including case. A profile of the user's that bears precisely a
    // built-in name is therefore translated too, while one that differs by a single letter is
    // shown as written.
    const bool isBuiltIn = std::any_of(builtIn.begin(), builtIn.end(),
                                       [&name](const stencil::MaterialPreset& preset) { return preset.name == name; });
    return isBuiltIn ? appLanguageLocalizer(QString::fromStdString(name)) : QString::fromStdString(name);
}

stencil::JobSheetLabels jobSheetLabels()
{
    // Starts from the engine's defaults and overwrites them one by one, so a caption added to the
    // struct keeps its default until it is assigned here. The result is a snapshot in the current
    // language and does not follow a later change.
    stencil::JobSheetLabels l;
    l.jobSheet = loc("Auftragsblatt").toStdString();
    l.report = loc("Projekt-Bericht").toStdString();
    l.date = loc("Datum").toStdString();
    l.motif = loc("Motiv").toStdString();
    l.sheet = loc("Folie").toStdString();
    l.material = loc("Materialprofil").toStdString();
    l.ground = loc("Malgrund").toStdString();
    l.marks = loc("Passmarken").toStdString();
    l.marksCrosses = loc("Kreuze").toStdString();
    l.marksHoles = loc("Bohrungen").toStdString();
    l.films = loc("Folien in Sprühreihenfolge").toStdString();
    l.cutLength = loc("Schnittlänge").toStdString();
    l.time = loc("Zeit").toStdString();
    l.total = loc("Summe").toStdString();
    l.costs = loc("Kosten").toStdString();
    l.notes = loc("Hinweise").toStdString();
    l.outline = loc("Umriss-Schablone").toStdString();
    l.noSilhouette = loc("Silhouette: kein Motivumriss gefunden.").toStdString();
    l.noEngraveRoom = loc("Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür.").toStdString();
    return l;
}

std::array<std::string, 3> colorShadeLabels()
{
    // The position carries the meaning, from light at index 0 to dark at index 2, so translations
    // may change the words but the order must stay.
    return {loc("hell").toStdString(), loc("mittel").toStdString(), loc("dunkel").toStdString()};
}
