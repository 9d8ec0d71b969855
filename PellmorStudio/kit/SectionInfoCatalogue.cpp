/*
 * Holds the sidebar's help texts in a table built on first use, and switches the help of all its
 * sections on or off together. The section id ties the parts together: it is the key in the table
 * and, behind a prefix, the name of the stored preference. Switching writes one flag per section
 * in the table and then emits a single signal without a value, so a receiver has to read its own
 * flag again. The table never changes after it is built.
 */
#include "kit/SectionInfoCatalogue.h"

#include <QCoreApplication>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"

namespace {

// The literals contain umlauts, typographic quotes and signs such as Δ and →, so they must be
// decoded as UTF-8; a Latin-1 conversion would garble them and the lookup by German key would
// miss.
SectionInfoEntry entry(const char* title, const char* body)
{
    return {QString::fromUtf8(title), QString::fromUtf8(body)};
}

// The hash gives no order to the sections, so nothing may rely on the order of the inserts below.
// The entries within one section are a vector and keep the order in which they are written.
// Inserting the same id twice would replace the first list, not extend it.
QHash<QString, QVector<SectionInfoEntry>> buildCatalogue()
{
    QHash<QString, QVector<SectionInfoEntry>> catalogue;
    // The id must match the one used elsewhere letter by letter, including case, spaces and the
    // ampersand. The same string selects the section's colour in sectionTintColor, and a different
    // spelling there silently gives the default tint.
    catalogue.insert(QStringLiteral("VORLAGE & ANSICHT"), {
        entry(LOC_NOOP("Bild laden"),
              LOC_NOOP("Motiv öffnen (PNG, JPG …). Am besten klare Farbflächen; Verläufe vorher mit „Bild bearbeiten“ glätten.")),
        entry(LOC_NOOP("Projekt sichern / öffnen"),
              LOC_NOOP("Speichert alles – Bild, Ebenen, Farben, Namen, Bearbeitungen und Einstellungen – in einer .pellmor-Datei.")),
        entry(LOC_NOOP("Stege / Steg zurück"),
              LOC_NOOP("Stege von Hand setzen: zwei Klicks auf Folie links und rechts einer Öffnung. „Steg zurück“ entfernt den letzten.")),
        entry(LOC_NOOP("Vorschau / Farben"),
              LOC_NOOP("Vorschau zeigt das Ergebnis auf dem Malgrund; „Farben aus“ zeigt nur die gewählte Folie.")),
        entry(LOC_NOOP("Reset"),
              LOC_NOOP("Setzt alle Einstellungen auf die Grundwerte zurück; das Bild bleibt geladen.")),
    });
    // Defaults and ranges in these bodies, such as the tolerance of 10, are plain text and are not
    // read from the settings. Whoever changes a default has to change the sentence too, and with
    // it the key under which its translation is looked up.
    catalogue.insert(QStringLiteral("MATERIAL & PROFILE"), {
        entry(LOC_NOOP("Malgrund"),
              LOC_NOOP("Farbe des Untergrunds. Bildfarben in dieser Farbe bekommen keine Folie, der Malgrund liefert sie schon.")),
        entry(LOC_NOOP("Malgrund-Toleranz"),
              LOC_NOOP("Wie nah eine Bildfarbe am Malgrund liegen darf, um wegzufallen (Farbabstand ΔE). Standard 10.")),
        entry(LOC_NOOP("Hintergrund entfernen"),
              LOC_NOOP("Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. „Maske“ vergrößert/verkleinert "
                       "die Erkennung, „Illustrations-Modus“ für gezeichnete Motive.")),
        entry(LOC_NOOP("Material"),
              LOC_NOOP("Materialprofil der Folie (Stegbreite, Rand, Schnittgeschwindigkeit).")),
        entry(LOC_NOOP("Palette"),
              LOC_NOOP("Farbpalette für Namen und Pipette (z. B. eigene Airbrush-Farben).")),
        entry(LOC_NOOP("Vektorisierung"),
              LOC_NOOP("„Glatte Kurven (Bézier)“ für weiche Konturen (Standard), „Präzise (Polygone)“ für harte Ecken.")),
    });
    // The shortest kind of entry, one title for one function. Where a title joins several names
    // with a slash, as in the next section, a single body explains them together, so the number of
    // entries is not the number of controls.
    catalogue.insert(QStringLiteral("EXTRAS"), {
        entry(LOC_NOOP("Voreinstellungen"),
              LOC_NOOP("Aktuelle Einstellungen als Vorlage speichern und später mit einem Klick wieder anwenden.")),
        entry(LOC_NOOP("Reihenfolge: hell → dunkel"),
              LOC_NOOP("Sortiert die Folien nach Helligkeit – helle Farben zuerst sprühen.")),
        entry(LOC_NOOP("PNG-Serie"),
              LOC_NOOP("Speichert jede Folie als Bild, z. B. zum Ausdrucken oder Prüfen.")),
        entry(LOC_NOOP("Stapel-Export"),
              LOC_NOOP("Mehrere Bilder mit denselben Einstellungen auf einmal verarbeiten.")),
    });
    catalogue.insert(QStringLiteral("SPRAY"), {
        entry(LOC_NOOP("Simulation in der Vorschau"),
              LOC_NOOP("Zeigt, wie das Motiv gesprüht aussehen würde (weiche Kanten, Körnung, Spritzer).")),
        entry(LOC_NOOP("Airbrush-Pistole / Düse"),
              LOC_NOOP("Fertige Einstellungen je Pistole; „Mein Profil“ ist aus einem eigenen Sprühfoto kalibriert.")),
        entry(LOC_NOOP("Weichheit / Körnung / Spritzer / Farbdeckung"),
              LOC_NOOP("Weichheit = Düsenabstand, Körnung = Struktur des Farbnebels, Spritzer = einzelne Tropfen, "
                       "Farbdeckung = wie deckend die Farbe ist.")),
    });
    // Numbers in these texts are written the German way, with a decimal comma (1,2 mm). They are
    // part of the key, so they stay like this here and can only take another form in a
    // translation.
    catalogue.insert(QStringLiteral("WERKSTATT"), {
        entry(LOC_NOOP("Analyse starten"),
              LOC_NOOP("Prüft die Folien auf zu dünne Stellen, schätzt Farbmenge, Kosten und Plotterbett-Kacheln.")),
        entry(LOC_NOOP("Mindest-Stegbreite"),
              LOC_NOOP("Folie schmaler als dieser Wert gilt als bruchgefährdet. Typisch 1,2 mm.")),
        entry(LOC_NOOP("Schwachstellen beheben"),
              LOC_NOOP("„Verschmälern“ oder „Verbreitern“ bessert bruchgefährdete Stellen automatisch nach.")),
        entry(LOC_NOOP("Projekt-Bericht"),
              LOC_NOOP("Eine Seite mit Motiv, Folien, Farben, Reihenfolge, Maßen, Kosten und Prüfhinweisen als PDF.")),
    });
    // Long bodies are split into adjacent literals that the compiler joins without adding
    // anything. Each piece therefore ends with its own space, or with a hyphen inside a word;
    // losing that space would run two words together and also change the key.
    catalogue.insert(QStringLiteral("FARBSEPARATION & DETAILS"), {
        entry(LOC_NOOP("Schichten (K)"),
              LOC_NOOP("Anzahl der Farbfolien ohne den Malgrund. Mehr Schichten ergeben mehr Farbabstufungen, aber auch "
                       "mehr Schneiden und Sprühen. Typisch 3–6. Der Wert ist eine Obergrenze: Ein Bild mit weniger "
                       "unterscheidbaren Farben ergibt weniger Schichten, bei wenigen klaren Farben genau eine je Farbe. "
                       "Fast gleiche Töne werden zusammengefasst, die Malgrundfarbe braucht keine Folie, und mehr zu "
                       "erzwingen würde nur eine Farbe auf zwei Folien verteilen.")),
        entry(LOC_NOOP("Schichtanzahl empfehlen"),
              LOC_NOOP("Schlägt eine sparsame, ausgewogene und detaillierte Schichtanzahl für das Bild vor.")),
        entry(LOC_NOOP("Glättung"),
              LOC_NOOP("Wie stark Konturen vereinfacht werden. Stufe 1 sehr fein, Stufe 5 sehr glatt. Höher = weniger "
                       "Knoten, sanftere Kurven. Typisch Stufe 3.")),
        entry(LOC_NOOP("Bleed"),
              LOC_NOOP("Farbflächen werden etwas größer geschnitten, damit sie sich leicht überlappen und keine Blitzer "
                       "entstehen. Standard 0,25 mm, möglich 0–1 mm.")),
        entry(LOC_NOOP("Detail-Clean"),
              LOC_NOOP("Entfernt Krümel und kleine Löcher unter der eingestellten Größe. Dünne Linien bleiben erhalten. "
                       "Typisch 0,5 mm.")),
    });
    // The text on stable bridges gives upper limits that include their own value: an island of 1
    // cm² gets one bridge, one of 5 cm² gets two and one of 12 cm² gets three. The slider it
    // mentions concerns the distance between bridges, with 60 mm as the stated default.
    catalogue.insert(QStringLiteral("GEOMETRIE & PASSMARKEN"), {
        entry(LOC_NOOP("Motivbreite / Rahmen"),
              LOC_NOOP("Breite des Motivs auf dem Malgrund und der Folienrand rundherum (dort sitzen Passermarken und "
                       "Beschriftung).")),
        entry(LOC_NOOP("Stegbreite / Steg-Stil"),
              LOC_NOOP("Breite und Form der Stege, die Folieninseln halten. Breiter = stabiler, aber deutlicher sichtbar. "
                       "Typisch 1,5–2,5 mm.")),
        entry(LOC_NOOP("Stabile Stege"),
              LOC_NOOP("Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (bis 1 cm²: 1, bis "
                       "10 cm²: 2, darüber 3). Der Regler begrenzt den Abstand zwischen zwei Stegen am Inselrand "
                       "(Standard 60 mm).")),
        entry(LOC_NOOP("Max. Steglänge"),
              LOC_NOOP("Kleine Inseln, die nur über längere Stege zu halten wären, werden weggelassen. 0 = keine Grenze.")),
        entry(LOC_NOOP("Overcut"),
              LOC_NOOP("Schnitt läuft am Konturende etwas weiter, damit sich Ausschnitte sauber lösen. Für Plotter, "
                       "typisch 0,5 mm.")),
    });
    // The part names in these bodies (A1, A2, B1, B2) and the range of 2 to 8 are fixed wording as
    // well, and have to be kept in step with what the program really produces.
    catalogue.insert(QStringLiteral("FERTIGUNGS-MODUS"), {
        entry(LOC_NOOP("Split (A/B)"),
              LOC_NOOP("Jede Farbe auf zwei Folien mit versetzten Stegen: was Teil A abdeckt, sprüht Teil B frei – keine "
                       "Steg-Schatten.")),
        entry(LOC_NOOP("Folien je Teil"),
              LOC_NOOP("Für viele dicht beieinanderliegende Löcher: Die Öffnungen jeder Folie werden auf 2–8 Teilfolien "
                       "verteilt (A1, A2 … / B1, B2 …), nah beieinanderliegende Öffnungen kommen auf verschiedene "
                       "Teilfolien. So bleiben die Folien steifer. Keine neuen Stege, große Öffnungen bleiben ganz. "
                       "Standard: aus.")),
        entry(LOC_NOOP("Passmarken / Bohrung"),
              LOC_NOOP("Marken in den Ecken zum genauen Übereinanderlegen der Folien; „Bohrung“ = runde Löcher für Stifte "
                       "statt Kreuze.")),
        entry(LOC_NOOP("Klebefolie"),
              LOC_NOOP("Für Maskierfilm vom Plotter: eine Folie ohne Stege, Farben werden nacheinander ausgelöst.")),
        entry(LOC_NOOP("Entgitterhilfe"),
              LOC_NOOP("Zusätzliche Schnittlinien in großen Restflächen, damit sich der Abfall leichter abziehen lässt.")),
        entry(LOC_NOOP("Bleach-Modus"),
              LOC_NOOP("Für Bleichverfahren: eine einzige Schablone, freigelegt werden alle Flächen außer der dunkelsten.")),
        entry(LOC_NOOP("Gravur-Text"),
              LOC_NOOP("Schreibt Projektname, Folie und Farbe in den unteren Rand (Laser-Gravur bzw. Stift).")),
    });
    return catalogue;
}

}  // namespace

const QHash<QString, QVector<SectionInfoEntry>>& sectionInfoCatalogue()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference and to iterators into it. C++ makes this initialisation happen once even if
    // two threads arrive together.
    static const QHash<QString, QVector<SectionInfoEntry>> catalogue = buildCatalogue();
    return catalogue;
}

QString sectionInfoKey(const QString& sectionId)
{
    // The id goes in unchanged, so "SPRAY" gives "sectionInfo_SPRAY" and other ids bring their
    // spaces and umlauts along. Renaming an id leaves the user's stored flag behind under the old
    // key.
    return QStringLiteral("sectionInfo_") + sectionId;
}

SectionInfoNotifier& SectionInfoNotifier::shared()
{
    // Created on first use and deliberately not deleted, so it still exists while other static
    // objects are destroyed at exit. It belongs to the thread that asks for it first.
    static SectionInfoNotifier* notifier = new SectionInfoNotifier;
    return *notifier;
}

void setAllSectionInfos(bool shown)
{
    // Begin and end come from separate calls, which works because both return a reference to the
    // same table. A section without help texts is not in it and gets no flag.
    for (auto it = sectionInfoCatalogue().constBegin(); it != sectionInfoCatalogue().constEnd(); ++it)
        Preferences::shared().setValue(sectionInfoKey(it.key()), shown);
    // Sent after the loop so that a receiver already finds every flag rewritten, and once instead
    // of once per section. It is sent even if the flags already had this value.
    emit SectionInfoNotifier::shared().sectionInfoChanged();
}
