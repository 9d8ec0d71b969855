<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="de">
<context>
    <name>Pellmor</name>
    <message>
        <source>Bild laden</source>
        <translation>Bild laden</translation>
    </message>
    <message>
        <source>Weiß (Standard)</source>
        <translation>Weiß (Standard)</translation>
    </message>
    <message>
        <source>Schwarz (Dunkel)</source>
        <translation>Schwarz (Dunkel)</translation>
    </message>
    <message>
        <source>Holz (Natur)</source>
        <translation>Holz (Natur)</translation>
    </message>
    <message>
        <source>Holz (Dunkel)</source>
        <translation>Holz (Dunkel)</translation>
    </message>
    <message>
        <source>Aluminium (Grau)</source>
        <translation>Aluminium (Grau)</translation>
    </message>
    <message>
        <source>Leinwand (Keilrahmen)</source>
        <translation>Leinwand (Keilrahmen)</translation>
    </message>
    <message>
        <source>Benutzerdefiniert</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Exakte Vektor-Segmente. Ideal für Logos, Schriften, Kanten und technische Motive.</source>
        <translation>Exakte Vektor-Segmente. Ideal für Logos, Schriften, Kanten und technische Motive.</translation>
    </message>
    <message>
        <source>Eigene Kurvenanpassung: glatte, knotenarme Linien mit erhaltenen Ecken. Gut für Porträts und Motive mit feinen Details.</source>
        <translation>Eigene Kurvenanpassung: glatte, knotenarme Linien mit erhaltenen Ecken. Gut für Porträts und Motive mit feinen Details.</translation>
    </message>
    <message>
        <source>Gerade (klassisch)</source>
        <translation>Gerade (klassisch)</translation>
    </message>
    <message>
        <source>Verjüngt (organisch)</source>
        <translation>Verjüngt (organisch)</translation>
    </message>
    <message>
        <source>Geschwungen (organisch)</source>
        <translation>Geschwungen (organisch)</translation>
    </message>
    <message>
        <source>Natürlich (unregelmäßig)</source>
        <translation>Natürlich (unregelmäßig)</translation>
    </message>
    <message>
        <source>Gerade Stege mit gleichbleibender Breite.</source>
        <translation>Gerade Stege mit gleichbleibender Breite.</translation>
    </message>
    <message>
        <source>Gerade Stege, die an Insel und Trägerfolie breiter auslaufen. Wirken wie Teil des Motivs und halten besser.</source>
        <translation>Gerade Stege, die an Insel und Trägerfolie breiter auslaufen. Wirken wie Teil des Motivs und halten besser.</translation>
    </message>
    <message>
        <source>Leicht geschwungene, an den Enden breiter auslaufende Stege. Gut bei längeren Stegen, etwa in Haaren.</source>
        <translation>Leicht geschwungene, an den Enden breiter auslaufende Stege. Gut bei längeren Stegen, etwa in Haaren.</translation>
    </message>
    <message>
        <source>Unregelmäßig geschwungene Stege mit leicht schwankender Breite. Wirken wie von Hand gezeichnet, etwa wie Äste oder Gräser.</source>
        <translation>Unregelmäßig geschwungene Stege mit leicht schwankender Breite. Wirken wie von Hand gezeichnet, etwa wie Äste oder Gräser.</translation>
    </message>
    <message>
        <source>Custom Micron</source>
        <translation>Custom Micron</translation>
    </message>
    <message>
        <source>Hi-Line HP-CH</source>
        <translation>Hi-Line HP-CH</translation>
    </message>
    <message>
        <source>Eclipse HP-CS</source>
        <translation>Eclipse HP-CS</translation>
    </message>
    <message>
        <source>Revolution</source>
        <translation>Revolution</translation>
    </message>
    <message>
        <source>Eclipse HP-BCS</source>
        <translation>Eclipse HP-BCS</translation>
    </message>
    <message>
        <source>Infinity CR Plus (fein)</source>
        <translation>Infinity CR Plus (fein)</translation>
    </message>
    <message>
        <source>Ultra</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>Evolution (fein)</source>
        <translation>Evolution (fein)</translation>
    </message>
    <message>
        <source>Evolution (groß)</source>
        <translation>Evolution (groß)</translation>
    </message>
    <message>
        <source>Infinity CR Plus (groß)</source>
        <translation>Infinity CR Plus (groß)</translation>
    </message>
    <message>
        <source>Motiv öffnen (PNG, JPG …). Am besten klare Farbflächen; Verläufe vorher mit „Bild bearbeiten“ glätten.</source>
        <translation>Motiv öffnen (PNG, JPG …). Am besten klare Farbflächen; Verläufe vorher mit „Bild bearbeiten“ glätten.</translation>
    </message>
    <message>
        <source>Projekt sichern / öffnen</source>
        <translation>Projekt sichern / öffnen</translation>
    </message>
    <message>
        <source>Speichert alles – Bild, Ebenen, Farben, Namen, Bearbeitungen und Einstellungen – in einer .pellmor-Datei.</source>
        <translation>Speichert alles – Bild, Ebenen, Farben, Namen, Bearbeitungen und Einstellungen – in einer .pellmor-Datei.</translation>
    </message>
    <message>
        <source>Stege / Steg zurück</source>
        <translation>Stege / Steg zurück</translation>
    </message>
    <message>
        <source>Stege von Hand setzen: zwei Klicks auf Folie links und rechts einer Öffnung. „Steg zurück“ entfernt den letzten.</source>
        <translation>Stege von Hand setzen: zwei Klicks auf Folie links und rechts einer Öffnung. „Steg zurück“ entfernt den letzten.</translation>
    </message>
    <message>
        <source>Vorschau / Farben</source>
        <translation>Vorschau / Farben</translation>
    </message>
    <message>
        <source>Vorschau zeigt das Ergebnis auf dem Malgrund; „Farben aus“ zeigt nur die gewählte Folie.</source>
        <translation>Vorschau zeigt das Ergebnis auf dem Malgrund; „Farben aus“ zeigt nur die gewählte Folie.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Setzt alle Einstellungen auf die Grundwerte zurück; das Bild bleibt geladen.</source>
        <translation>Setzt alle Einstellungen auf die Grundwerte zurück; das Bild bleibt geladen.</translation>
    </message>
    <message>
        <source>Malgrund</source>
        <translation>Malgrund</translation>
    </message>
    <message>
        <source>Farbe des Untergrunds. Bildfarben in dieser Farbe bekommen keine Folie, der Malgrund liefert sie schon.</source>
        <translation>Farbe des Untergrunds. Bildfarben in dieser Farbe bekommen keine Folie, der Malgrund liefert sie schon.</translation>
    </message>
    <message>
        <source>Malgrund-Toleranz</source>
        <translation>Malgrund-Toleranz</translation>
    </message>
    <message>
        <source>Wie nah eine Bildfarbe am Malgrund liegen darf, um wegzufallen (Farbabstand ΔE). Standard 10.</source>
        <translation>Wie nah eine Bildfarbe am Malgrund liegen darf, um wegzufallen (Farbabstand ΔE). Standard 10.</translation>
    </message>
    <message>
        <source>Hintergrund entfernen</source>
        <translation>Hintergrund entfernen</translation>
    </message>
    <message>
        <source>Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. „Maske“ vergrößert/verkleinert die Erkennung, „Illustrations-Modus“ für gezeichnete Motive.</source>
        <translation>Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. „Maske“ vergrößert/verkleinert die Erkennung, „Illustrations-Modus“ für gezeichnete Motive.</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Materialprofil der Folie (Stegbreite, Rand, Schnittgeschwindigkeit).</source>
        <translation>Materialprofil der Folie (Stegbreite, Rand, Schnittgeschwindigkeit).</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>Farbpalette für Namen und Pipette (z. B. eigene Airbrush-Farben).</source>
        <translation>Farbpalette für Namen und Pipette (z. B. eigene Airbrush-Farben).</translation>
    </message>
    <message>
        <source>Vektorisierung</source>
        <translation>Vektorisierung</translation>
    </message>
    <message>
        <source>„Glatte Kurven (Bézier)“ für weiche Konturen (Standard), „Präzise (Polygone)“ für harte Ecken.</source>
        <translation>„Glatte Kurven (Bézier)“ für weiche Konturen (Standard), „Präzise (Polygone)“ für harte Ecken.</translation>
    </message>
    <message>
        <source>Voreinstellungen</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>Aktuelle Einstellungen als Vorlage speichern und später mit einem Klick wieder anwenden.</source>
        <translation>Aktuelle Einstellungen als Vorlage speichern und später mit einem Klick wieder anwenden.</translation>
    </message>
    <message>
        <source>Reihenfolge: hell → dunkel</source>
        <translation>Reihenfolge: hell → dunkel</translation>
    </message>
    <message>
        <source>Sortiert die Folien nach Helligkeit – helle Farben zuerst sprühen.</source>
        <translation>Sortiert die Folien nach Helligkeit – helle Farben zuerst sprühen.</translation>
    </message>
    <message>
        <source>PNG-Serie</source>
        <translation>PNG-Serie</translation>
    </message>
    <message>
        <source>Speichert jede Folie als Bild, z. B. zum Ausdrucken oder Prüfen.</source>
        <translation>Speichert jede Folie als Bild, z. B. zum Ausdrucken oder Prüfen.</translation>
    </message>
    <message>
        <source>Stapel-Export</source>
        <translation>Stapel-Export</translation>
    </message>
    <message>
        <source>Mehrere Bilder mit denselben Einstellungen auf einmal verarbeiten.</source>
        <translation>Mehrere Bilder mit denselben Einstellungen auf einmal verarbeiten.</translation>
    </message>
    <message>
        <source>Simulation in der Vorschau</source>
        <translation>Simulation in der Vorschau</translation>
    </message>
    <message>
        <source>Zeigt, wie das Motiv gesprüht aussehen würde (weiche Kanten, Körnung, Spritzer).</source>
        <translation>Zeigt, wie das Motiv gesprüht aussehen würde (weiche Kanten, Körnung, Spritzer).</translation>
    </message>
    <message>
        <source>Airbrush-Pistole / Düse</source>
        <translation>Airbrush-Pistole / Düse</translation>
    </message>
    <message>
        <source>Fertige Einstellungen je Pistole; „Mein Profil“ ist aus einem eigenen Sprühfoto kalibriert.</source>
        <translation>Fertige Einstellungen je Pistole; „Mein Profil“ ist aus einem eigenen Sprühfoto kalibriert.</translation>
    </message>
    <message>
        <source>Weichheit / Körnung / Spritzer / Farbdeckung</source>
        <translation>Weichheit / Körnung / Spritzer / Farbdeckung</translation>
    </message>
    <message>
        <source>Weichheit = Düsenabstand, Körnung = Struktur des Farbnebels, Spritzer = einzelne Tropfen, Farbdeckung = wie deckend die Farbe ist.</source>
        <translation>Weichheit = Düsenabstand, Körnung = Struktur des Farbnebels, Spritzer = einzelne Tropfen, Farbdeckung = wie deckend die Farbe ist.</translation>
    </message>
    <message>
        <source>Analyse starten</source>
        <translation>Analyse starten</translation>
    </message>
    <message>
        <source>Prüft die Folien auf zu dünne Stellen, schätzt Farbmenge, Kosten und Plotterbett-Kacheln.</source>
        <translation>Prüft die Folien auf zu dünne Stellen, schätzt Farbmenge, Kosten und Plotterbett-Kacheln.</translation>
    </message>
    <message>
        <source>Mindest-Stegbreite</source>
        <translation>Mindest-Stegbreite</translation>
    </message>
    <message>
        <source>Folie schmaler als dieser Wert gilt als bruchgefährdet. Typisch 1,2 mm.</source>
        <translation>Folie schmaler als dieser Wert gilt als bruchgefährdet. Typisch 1,2 mm.</translation>
    </message>
    <message>
        <source>Schwachstellen beheben</source>
        <translation>Schwachstellen beheben</translation>
    </message>
    <message>
        <source>„Verschmälern“ oder „Verbreitern“ bessert bruchgefährdete Stellen automatisch nach.</source>
        <translation>„Verschmälern“ oder „Verbreitern“ bessert bruchgefährdete Stellen automatisch nach.</translation>
    </message>
    <message>
        <source>Projekt-Bericht</source>
        <translation>Projekt-Bericht</translation>
    </message>
    <message>
        <source>Eine Seite mit Motiv, Folien, Farben, Reihenfolge, Maßen, Kosten und Prüfhinweisen als PDF.</source>
        <translation>Eine Seite mit Motiv, Folien, Farben, Reihenfolge, Maßen, Kosten und Prüfhinweisen als PDF.</translation>
    </message>
    <message>
        <source>Schichten (K)</source>
        <translation>Schichten (K)</translation>
    </message>
    <message>
        <source>Anzahl der Farbfolien ohne den Malgrund. Mehr Schichten ergeben mehr Farbabstufungen, aber auch mehr Schneiden und Sprühen. Typisch 3–6. Der Wert ist eine Obergrenze: Ein Bild mit weniger unterscheidbaren Farben ergibt weniger Schichten, bei wenigen klaren Farben genau eine je Farbe. Fast gleiche Töne werden zusammengefasst, die Malgrundfarbe braucht keine Folie, und mehr zu erzwingen würde nur eine Farbe auf zwei Folien verteilen.</source>
        <translation>Anzahl der Farbfolien ohne den Malgrund. Mehr Schichten ergeben mehr Farbabstufungen, aber auch mehr Schneiden und Sprühen. Typisch 3–6. Der Wert ist eine Obergrenze: Ein Bild mit weniger unterscheidbaren Farben ergibt weniger Schichten, bei wenigen klaren Farben genau eine je Farbe. Fast gleiche Töne werden zusammengefasst, die Malgrundfarbe braucht keine Folie, und mehr zu erzwingen würde nur eine Farbe auf zwei Folien verteilen.</translation>
    </message>
    <message>
        <source>Schichtanzahl empfehlen</source>
        <translation>Schichtanzahl empfehlen</translation>
    </message>
    <message>
        <source>Schlägt eine sparsame, ausgewogene und detaillierte Schichtanzahl für das Bild vor.</source>
        <translation>Schlägt eine sparsame, ausgewogene und detaillierte Schichtanzahl für das Bild vor.</translation>
    </message>
    <message>
        <source>Glättung</source>
        <translation>Glättung</translation>
    </message>
    <message>
        <source>Wie stark Konturen vereinfacht werden. Stufe 1 sehr fein, Stufe 5 sehr glatt. Höher = weniger Knoten, sanftere Kurven. Typisch Stufe 3.</source>
        <translation>Wie stark Konturen vereinfacht werden. Stufe 1 sehr fein, Stufe 5 sehr glatt. Höher = weniger Knoten, sanftere Kurven. Typisch Stufe 3.</translation>
    </message>
    <message>
        <source>Bleed</source>
        <translation>Bleed</translation>
    </message>
    <message>
        <source>Farbflächen werden etwas größer geschnitten, damit sie sich leicht überlappen und keine Blitzer entstehen. Standard 0,25 mm, möglich 0–1 mm.</source>
        <translation>Farbflächen werden etwas größer geschnitten, damit sie sich leicht überlappen und keine Blitzer entstehen. Standard 0,25 mm, möglich 0–1 mm.</translation>
    </message>
    <message>
        <source>Detail-Clean</source>
        <translation>Detail-Clean</translation>
    </message>
    <message>
        <source>Entfernt Krümel und kleine Löcher unter der eingestellten Größe. Dünne Linien bleiben erhalten. Typisch 0,5 mm.</source>
        <translation>Entfernt Krümel und kleine Löcher unter der eingestellten Größe. Dünne Linien bleiben erhalten. Typisch 0,5 mm.</translation>
    </message>
    <message>
        <source>Motivbreite / Rahmen</source>
        <translation>Motivbreite / Rahmen</translation>
    </message>
    <message>
        <source>Breite des Motivs auf dem Malgrund und der Folienrand rundherum (dort sitzen Passermarken und Beschriftung).</source>
        <translation>Breite des Motivs auf dem Malgrund und der Folienrand rundherum (dort sitzen Passermarken und Beschriftung).</translation>
    </message>
    <message>
        <source>Stegbreite / Steg-Stil</source>
        <translation>Stegbreite / Steg-Stil</translation>
    </message>
    <message>
        <source>Breite und Form der Stege, die Folieninseln halten. Breiter = stabiler, aber deutlicher sichtbar. Typisch 1,5–2,5 mm.</source>
        <translation>Breite und Form der Stege, die Folieninseln halten. Breiter = stabiler, aber deutlicher sichtbar. Typisch 1,5–2,5 mm.</translation>
    </message>
    <message>
        <source>Stabile Stege</source>
        <translation>Stabile Stege</translation>
    </message>
    <message>
        <source>Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (bis 1 cm²: 1, bis 10 cm²: 2, darüber 3). Der Regler begrenzt den Abstand zwischen zwei Stegen am Inselrand (Standard 60 mm).</source>
        <translation>Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (bis 1 cm²: 1, bis 10 cm²: 2, darüber 3). Der Regler begrenzt den Abstand zwischen zwei Stegen am Inselrand (Standard 60 mm).</translation>
    </message>
    <message>
        <source>Max. Steglänge</source>
        <translation>Max. Steglänge</translation>
    </message>
    <message>
        <source>Kleine Inseln, die nur über längere Stege zu halten wären, werden weggelassen. 0 = keine Grenze.</source>
        <translation>Kleine Inseln, die nur über längere Stege zu halten wären, werden weggelassen. 0 = keine Grenze.</translation>
    </message>
    <message>
        <source>Overcut</source>
        <translation>Overcut</translation>
    </message>
    <message>
        <source>Schnitt läuft am Konturende etwas weiter, damit sich Ausschnitte sauber lösen. Für Plotter, typisch 0,5 mm.</source>
        <translation>Schnitt läuft am Konturende etwas weiter, damit sich Ausschnitte sauber lösen. Für Plotter, typisch 0,5 mm.</translation>
    </message>
    <message>
        <source>Split (A/B)</source>
        <translation>Split (A/B)</translation>
    </message>
    <message>
        <source>Jede Farbe auf zwei Folien mit versetzten Stegen: was Teil A abdeckt, sprüht Teil B frei – keine Steg-Schatten.</source>
        <translation>Jede Farbe auf zwei Folien mit versetzten Stegen: was Teil A abdeckt, sprüht Teil B frei – keine Steg-Schatten.</translation>
    </message>
    <message>
        <source>Folien je Teil</source>
        <translation>Folien je Teil</translation>
    </message>
    <message>
        <source>Für viele dicht beieinanderliegende Löcher: Die Öffnungen jeder Folie werden auf 2–8 Teilfolien verteilt (A1, A2 … / B1, B2 …), nah beieinanderliegende Öffnungen kommen auf verschiedene Teilfolien. So bleiben die Folien steifer. Keine neuen Stege, große Öffnungen bleiben ganz. Standard: aus.</source>
        <translation>Für viele dicht beieinanderliegende Löcher: Die Öffnungen jeder Folie werden auf 2–8 Teilfolien verteilt (A1, A2 … / B1, B2 …), nah beieinanderliegende Öffnungen kommen auf verschiedene Teilfolien. So bleiben die Folien steifer. Keine neuen Stege, große Öffnungen bleiben ganz. Standard: aus.</translation>
    </message>
    <message>
        <source>Passmarken / Bohrung</source>
        <translation>Passmarken / Bohrung</translation>
    </message>
    <message>
        <source>Marken in den Ecken zum genauen Übereinanderlegen der Folien; „Bohrung“ = runde Löcher für Stifte statt Kreuze.</source>
        <translation>Marken in den Ecken zum genauen Übereinanderlegen der Folien; „Bohrung“ = runde Löcher für Stifte statt Kreuze.</translation>
    </message>
    <message>
        <source>Klebefolie</source>
        <translation>Klebefolie</translation>
    </message>
    <message>
        <source>Für Maskierfilm vom Plotter: eine Folie ohne Stege, Farben werden nacheinander ausgelöst.</source>
        <translation>Für Maskierfilm vom Plotter: eine Folie ohne Stege, Farben werden nacheinander ausgelöst.</translation>
    </message>
    <message>
        <source>Entgitterhilfe</source>
        <translation>Entgitterhilfe</translation>
    </message>
    <message>
        <source>Zusätzliche Schnittlinien in großen Restflächen, damit sich der Abfall leichter abziehen lässt.</source>
        <translation>Zusätzliche Schnittlinien in großen Restflächen, damit sich der Abfall leichter abziehen lässt.</translation>
    </message>
    <message>
        <source>Bleach-Modus</source>
        <translation>Bleach-Modus</translation>
    </message>
    <message>
        <source>Für Bleichverfahren: eine einzige Schablone, freigelegt werden alle Flächen außer der dunkelsten.</source>
        <translation>Für Bleichverfahren: eine einzige Schablone, freigelegt werden alle Flächen außer der dunkelsten.</translation>
    </message>
    <message>
        <source>Gravur-Text</source>
        <translation>Gravur-Text</translation>
    </message>
    <message>
        <source>Schreibt Projektname, Folie und Farbe in den unteren Rand (Laser-Gravur bzw. Stift).</source>
        <translation>Schreibt Projektname, Folie und Farbe in den unteren Rand (Laser-Gravur bzw. Stift).</translation>
    </message>
    <message>
        <source>Bereich einklappen</source>
        <translation>Bereich einklappen</translation>
    </message>
    <message>
        <source>Bereich aufklappen</source>
        <translation>Bereich aufklappen</translation>
    </message>
    <message>
        <source>Beschreibungen ausblenden</source>
        <translation>Beschreibungen ausblenden</translation>
    </message>
    <message>
        <source>Beschreibungen einblenden</source>
        <translation>Beschreibungen einblenden</translation>
    </message>
    <message>
        <source>⌘Z</source>
        <translation>Strg+Z</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gefunden.</source>
        <translation>Die Datei „%@“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Das Programm „gio“ zum Starten von .desktop-Dateien fehlt.</source>
        <translation>Das Programm „gio“ zum Starten von .desktop-Dateien fehlt.</translation>
    </message>
    <message>
        <source>„%@“ konnte nicht gestartet werden.</source>
        <translation>„%@“ konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Für „%@“ ist kein Programm eingerichtet.</source>
        <translation>Für „%@“ ist kein Programm eingerichtet.</translation>
    </message>
    <message>
        <source>Die Bedienungsanleitung konnte nicht geöffnet werden</source>
        <translation>Die Bedienungsanleitung konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Verschmelzen</source>
        <translation>Verschmelzen</translation>
    </message>
    <message>
        <source>Verbreitern</source>
        <translation>Verbreitern</translation>
    </message>
    <message>
        <source>Das Bild „%@“ konnte nicht geladen werden.</source>
        <translation>Das Bild „%@“ konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.</source>
        <translation>Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.</translation>
    </message>
    <message>
        <source>Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert.</source>
        <translation>Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert.</translation>
    </message>
    <message>
        <source>Das Bild des Projekts wurde nicht gefunden, und die im Projekt gespeicherte Kopie konnte nicht nach „%@“ geschrieben werden: Der Ordner ist eine Verknüpfung, gehört einem anderen Benutzer oder ist nicht beschreibbar.</source>
        <translation>Das Bild des Projekts wurde nicht gefunden, und die im Projekt gespeicherte Kopie konnte nicht nach „%@“ geschrieben werden: Der Ordner ist eine Verknüpfung, gehört einem anderen Benutzer oder ist nicht beschreibbar.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Ein Projekt wird gerade geöffnet. Sichern Sie, sobald es geöffnet ist.</source>
        <translation>Die Datei „%@“ wurde nicht gespeichert: Ein Projekt wird gerade geöffnet. Sichern Sie, sobald es geöffnet ist.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Das Projekt wird bereits gesichert.</source>
        <translation>Die Datei „%@“ wurde nicht gespeichert: Das Projekt wird bereits gesichert.</translation>
    </message>
    <message>
        <source>Das Projekt wird gesichert …</source>
        <translation>Das Projekt wird gesichert …</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht gespeichert werden: Es ist kein Bild geladen.</source>
        <translation>Die Datei „%@“ konnte nicht gespeichert werden: Es ist kein Bild geladen.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht gespeichert werden: %@</source>
        <translation>Die Datei „%@“ konnte nicht gespeichert werden: %@</translation>
    </message>
    <message>
        <source>Das Bild des Projekts konnte nicht gelesen werden. Die Projektdatei wurde ohne Kopie des Bildes gespeichert und lässt sich nur öffnen, solange das Bild an seinem Ort liegt.</source>
        <translation>Das Bild des Projekts konnte nicht gelesen werden. Die Projektdatei wurde ohne Kopie des Bildes gespeichert und lässt sich nur öffnen, solange das Bild an seinem Ort liegt.</translation>
    </message>
    <message>
        <source>Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden.</source>
        <translation>Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden.</translation>
    </message>
    <message>
        <source>Kalibriere …</source>
        <translation>Kalibriere …</translation>
    </message>
    <message>
        <source>Profil gespeichert: Weichheit %.1f · Körnung %.2f · Spritzer %.2f. Richtwert aus einem Foto.</source>
        <translation>Profil gespeichert: Weichheit %.1f · Körnung %.2f · Spritzer %.2f. Richtwert aus einem Foto.</translation>
    </message>
    <message>
        <source>Stege verbreitert (%@ Bildpunkte angepasst).</source>
        <translation>Stege verbreitert (%@ Bildpunkte angepasst).</translation>
    </message>
    <message>
        <source>Dünne Stege entfernt (%@ Bildpunkte verschmolzen).</source>
        <translation>Dünne Stege entfernt (%@ Bildpunkte verschmolzen).</translation>
    </message>
    <message>
        <source> Mit ⌘Z rückgängig.</source>
        <translation> Mit Strg+Z rückgängig.</translation>
    </message>
    <message>
        <source>Keine Schwachstellen gefunden.</source>
        <translation>Keine Schwachstellen gefunden.</translation>
    </message>
    <message>
        <source>Es sind keine Schablonen vorhanden.</source>
        <translation>Es sind keine Schablonen vorhanden.</translation>
    </message>
    <message>
        <source>Folie %@ × %@ passt nicht auf das Plotterbett (%@ × %@). Kachel-Export in der Werkstatt-Analyse nutzen.</source>
        <translation>Folie %@ × %@ passt nicht auf das Plotterbett (%@ × %@). Kachel-Export in der Werkstatt-Analyse nutzen.</translation>
    </message>
    <message>
        <source>Rahmen (%@) ist schmal für Passmarken (%@) – sie könnten zu nah an der Folienkante sitzen.</source>
        <translation>Rahmen (%@) ist schmal für Passmarken (%@) – sie könnten zu nah an der Folienkante sitzen.</translation>
    </message>
    <message>
        <source>Bohrung Ø %@ ist sehr klein – Passstifte passen evtl. nicht.</source>
        <translation>Bohrung Ø %@ ist sehr klein – Passstifte passen evtl. nicht.</translation>
    </message>
    <message>
        <source>Bohrung ist größer als die Passmarken-Größe.</source>
        <translation>Bohrung ist größer als die Passmarken-Größe.</translation>
    </message>
    <message>
        <source>Folie %@ ist leer (nichts auszuschneiden).</source>
        <translation>Folie %@ ist leer (nichts auszuschneiden).</translation>
    </message>
    <message>
        <source>Folie %d ist zu %.0f %% ausgeschnitten – kaum noch Folie übrig.</source>
        <translation>Folie %d ist zu %.0f %% ausgeschnitten – kaum noch Folie übrig.</translation>
    </message>
    <message>
        <source>Folie %@: %@ winzige Öffnung(en) unter %@ – der Plotter schneidet sie vermutlich nicht sauber.</source>
        <translation>Folie %@: %@ winzige Öffnung(en) unter %@ – der Plotter schneidet sie vermutlich nicht sauber.</translation>
    </message>
    <message>
        <source>Folie %@: %@ winzige Folieninsel(n) unter %@ – sie fallen beim Entgittern ab.</source>
        <translation>Folie %@: %@ winzige Folieninsel(n) unter %@ – sie fallen beim Entgittern ab.</translation>
    </message>
    <message>
        <source>Folien je Teil (bis %@): %@ Folien statt %@ – Öffnungen sind auf Teilfolien verteilt, keine neuen Stege.</source>
        <translation>Folien je Teil (bis %@): %@ Folien statt %@ – Öffnungen sind auf Teilfolien verteilt, keine neuen Stege.</translation>
    </message>
    <message>
        <source>Folie %@: %@ Insel(n) haben weniger Stege als für ihre Größe nötig – instabil. Steg von Hand ergänzen oder Steg-Abstand verringern.</source>
        <translation>Folie %@: %@ Insel(n) haben weniger Stege als für ihre Größe nötig – instabil. Steg von Hand ergänzen oder Steg-Abstand verringern.</translation>
    </message>
    <message>
        <source>%@ bruchgefährdete Stelle(n) laut Werkstatt-Analyse – dort „Schwachstellen beheben“ nutzen.</source>
        <translation>%@ bruchgefährdete Stelle(n) laut Werkstatt-Analyse – dort „Schwachstellen beheben“ nutzen.</translation>
    </message>
    <message>
        <source>Sprühreihenfolge: %@ mit heller Farbe über dunkler.</source>
        <translation>Sprühreihenfolge: %@ mit heller Farbe über dunkler.</translation>
    </message>
    <message>
        <source>Starte …</source>
        <translation>Starte …</translation>
    </message>
    <message>
        <source>Bild %@ von %@: %@</source>
        <translation>Bild %@ von %@: %@</translation>
    </message>
    <message>
        <source>Fertig: %@ von %@ exportiert</source>
        <translation>Fertig: %@ von %@ exportiert</translation>
    </message>
    <message>
        <source>, %@ Fehler</source>
        <translation>, %@ Fehler</translation>
    </message>
    <message>
        <source> – nicht exportiert: %@</source>
        <translation> – nicht exportiert: %@</translation>
    </message>
    <message>
        <source>Keine Schablonen zum Exportieren.</source>
        <translation>Keine Schablonen zum Exportieren.</translation>
    </message>
    <message>
        <source>%@ Kacheln (%@ Dateien) nach „%@“ exportiert.</source>
        <translation>%@ Kacheln (%@ Dateien) nach „%@“ exportiert.</translation>
    </message>
    <message>
        <source>Kachel-Export fehlgeschlagen: %@</source>
        <translation>Kachel-Export fehlgeschlagen: %@</translation>
    </message>
    <message>
        <source>%@ Schichten übernehmen</source>
        <translation>%@ Schichten übernehmen</translation>
    </message>
    <message>
        <source>Schichten (K):</source>
        <translation>Schichten (K):</translation>
    </message>
    <message>
        <source>Anzahl der Farbfolien. Die Malgrundfarbe zählt nicht mit.</source>
        <translation>Anzahl der Farbfolien. Die Malgrundfarbe zählt nicht mit.</translation>
    </message>
    <message>
        <source>%@ Schichten</source>
        <translation>%@ Schichten</translation>
    </message>
    <message>
        <source>Der eingestellte Wert ist eine Obergrenze. Mehr Folien würden nur eine Farbe auf zwei fast gleiche Folien verteilen.</source>
        <translation>Der eingestellte Wert ist eine Obergrenze. Mehr Folien würden nur eine Farbe auf zwei fast gleiche Folien verteilen.</translation>
    </message>
    <message>
        <source>Glättung:</source>
        <translation>Glättung:</translation>
    </message>
    <message>
        <source>Konturvereinfachung: höher = glattere Konturen mit weniger Details.</source>
        <translation>Konturvereinfachung: höher = glattere Konturen mit weniger Details.</translation>
    </message>
    <message>
        <source>Stufe 1 (Sehr fein)</source>
        <translation>Stufe 1 (Sehr fein)</translation>
    </message>
    <message>
        <source>Stufe 2</source>
        <translation>Stufe 2</translation>
    </message>
    <message>
        <source>Stufe 3 (Ausgewogen)</source>
        <translation>Stufe 3 (Ausgewogen)</translation>
    </message>
    <message>
        <source>Stufe 4 (Glatt)</source>
        <translation>Stufe 4 (Glatt)</translation>
    </message>
    <message>
        <source>Stufe 5 (Sehr glatt)</source>
        <translation>Stufe 5 (Sehr glatt)</translation>
    </message>
    <message>
        <source>Bleed:</source>
        <translation>Bleed:</translation>
    </message>
    <message>
        <source>Vergrößert die Ausschnitte um so viele Pixel, damit sich Farben leicht überlappen.</source>
        <translation>Vergrößert die Ausschnitte um so viele Pixel, damit sich Farben leicht überlappen.</translation>
    </message>
    <message>
        <source>Detail-Clean:</source>
        <translation>Detail-Clean:</translation>
    </message>
    <message>
        <source>Entfernt kleine Flecken und Details bis zu dieser Größe (Pixel).</source>
        <translation>Entfernt kleine Flecken und Details bis zu dieser Größe (Pixel).</translation>
    </message>
    <message>
        <source>Analysiere …</source>
        <translation>Analysiere …</translation>
    </message>
    <message>
        <source>Analysiert die Farben des geladenen Bildes und schlägt vor, wie viele Folien für ein sparsames, ausgewogenes oder detailreiches Ergebnis nötig sind. Richtwert – der Malgrund zählt nicht mit.</source>
        <translation>Analysiert die Farben des geladenen Bildes und schlägt vor, wie viele Folien für ein sparsames, ausgewogenes oder detailreiches Ergebnis nötig sind. Richtwert – der Malgrund zählt nicht mit.</translation>
    </message>
    <message>
        <source>Sparsam</source>
        <translation>Sparsam</translation>
    </message>
    <message>
        <source>Ausgewogen</source>
        <translation>Ausgewogen</translation>
    </message>
    <message>
        <source>Detailreich</source>
        <translation>Detailreich</translation>
    </message>
    <message>
        <source>Empfehlung: %@ Schichten (ausgewogen)</source>
        <translation>Empfehlung: %@ Schichten (ausgewogen)</translation>
    </message>
    <message>
        <source>Komplette Einstellungssätze speichern, laden und löschen.</source>
        <translation>Komplette Einstellungssätze speichern, laden und löschen.</translation>
    </message>
    <message>
        <source>Sortiert die Ebenen nach Helligkeit, helle Töne zuerst.</source>
        <translation>Sortiert die Ebenen nach Helligkeit, helle Töne zuerst.</translation>
    </message>
    <message>
        <source>Exportiert jede Folie als farbiges PNG mit Transparenz (zum Prüfen oder Drucken).</source>
        <translation>Exportiert jede Folie als farbiges PNG mit Transparenz (zum Prüfen oder Drucken).</translation>
    </message>
    <message>
        <source>Mehrere Bilder mit den aktuellen Einstellungen berechnen und je Bild ein Export-Bundle erzeugen.</source>
        <translation>Mehrere Bilder mit den aktuellen Einstellungen berechnen und je Bild ein Export-Bundle erzeugen.</translation>
    </message>
    <message>
        <source>Aktuelle Einstellungen speichern …</source>
        <translation>Aktuelle Einstellungen speichern …</translation>
    </message>
    <message>
        <source>Voreinstellung löschen</source>
        <translation>Voreinstellung löschen</translation>
    </message>
    <message>
        <source>Ordner für die PNG-Serie wählen</source>
        <translation>Ordner für die PNG-Serie wählen</translation>
    </message>
    <message>
        <source>PNG-Serie konnte nicht geschrieben werden</source>
        <translation>PNG-Serie konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Bilder für den Stapel-Export wählen</source>
        <translation>Bilder für den Stapel-Export wählen</translation>
    </message>
    <message>
        <source>Zielordner für den Stapel-Export wählen</source>
        <translation>Zielordner für den Stapel-Export wählen</translation>
    </message>
    <message>
        <source>Motivbreite:</source>
        <translation>Motivbreite:</translation>
    </message>
    <message>
        <source>Breite des Motivs. Die Höhe folgt dem Seitenverhältnis des Bildes.</source>
        <translation>Breite des Motivs. Die Höhe folgt dem Seitenverhältnis des Bildes.</translation>
    </message>
    <message>
        <source>Rahmen:</source>
        <translation>Rahmen:</translation>
    </message>
    <message>
        <source>Freier Rand um das Motiv, hier sitzen die Passmarken.</source>
        <translation>Freier Rand um das Motiv, hier sitzen die Passmarken.</translation>
    </message>
    <message>
        <source>Stegbreite:</source>
        <translation>Stegbreite:</translation>
    </message>
    <message>
        <source>Breite der Stege in Pixeln des Arbeitsbilds.</source>
        <translation>Breite der Stege in Pixeln des Arbeitsbilds.</translation>
    </message>
    <message>
        <source>Steg-Stil:</source>
        <translation>Steg-Stil:</translation>
    </message>
    <message>
        <source>Form der automatischen Stege</source>
        <translation>Form der automatischen Stege</translation>
    </message>
    <message>
        <source>Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (1 cm²: 2, ab 10 cm²: 3, dazu höchstens der eingestellte Abstand entlang des Umfangs).</source>
        <translation>Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (1 cm²: 2, ab 10 cm²: 3, dazu höchstens der eingestellte Abstand entlang des Umfangs).</translation>
    </message>
    <message>
        <source>Höchster Abstand zwischen zwei Stegen entlang des Inselrands</source>
        <translation>Höchster Abstand zwischen zwei Stegen entlang des Inselrands</translation>
    </message>
    <message>
        <source>Max. Steglänge:</source>
        <translation>Max. Steglänge:</translation>
    </message>
    <message>
        <source>0 = unbegrenzt (%@)</source>
        <translation>0 = unbegrenzt (%@)</translation>
    </message>
    <message>
        <source>Kleine Reste, die weiter als dieser Wert von der Folie entfernt liegen, werden entfernt statt mit langen Stegen verbunden. Große Motivteile bleiben immer erhalten.</source>
        <translation>Kleine Reste, die weiter als dieser Wert von der Folie entfernt liegen, werden entfernt statt mit langen Stegen verbunden. Große Motivteile bleiben immer erhalten.</translation>
    </message>
    <message>
        <source>Bohrung Ø:</source>
        <translation>Bohrung Ø:</translation>
    </message>
    <message>
        <source>Durchmesser, %@</source>
        <translation>Durchmesser, %@</translation>
    </message>
    <message>
        <source>Durchmesser (Ø) der Passbohrungen.</source>
        <translation>Durchmesser (Ø) der Passbohrungen.</translation>
    </message>
    <message>
        <source>Passkreuz:</source>
        <translation>Passkreuz:</translation>
    </message>
    <message>
        <source>Größe der Passkreuze.</source>
        <translation>Größe der Passkreuze.</translation>
    </message>
    <message>
        <source>Overcut (Plotter):</source>
        <translation>Overcut (Plotter):</translation>
    </message>
    <message>
        <source>Überschneidung beim Plotterschnitt, damit Ecken sauber durchtrennt werden.</source>
        <translation>Überschneidung beim Plotterschnitt, damit Ecken sauber durchtrennt werden.</translation>
    </message>
    <message>
        <source>Malgrund:</source>
        <translation>Malgrund:</translation>
    </message>
    <message>
        <source>Farbe des Materials, auf das gesprüht wird. Ebenen in dieser Farbe entfallen.</source>
        <translation>Farbe des Materials, auf das gesprüht wird. Ebenen in dieser Farbe entfallen.</translation>
    </message>
    <message>
        <source>Malgrund-Toleranz:</source>
        <translation>Malgrund-Toleranz:</translation>
    </message>
    <message>
        <source>Bildfarben, die so nah an der Malgrundfarbe liegen, bekommen keine eigene Folie (Farbabstand ΔE). 0 = nur die eine Ebene, die dem Malgrund am nächsten ist. Standard 10.</source>
        <translation>Bildfarben, die so nah an der Malgrundfarbe liegen, bekommen keine eigene Folie (Farbabstand ΔE). 0 = nur die eine Ebene, die dem Malgrund am nächsten ist. Standard 10.</translation>
    </message>
    <message>
        <source>Gewebe:</source>
        <translation>Gewebe:</translation>
    </message>
    <message>
        <source>Dichte des Leinwandgewebes in der Vorschau. Nur Optik, ändert nichts an der Berechnung.</source>
        <translation>Dichte des Leinwandgewebes in der Vorschau. Nur Optik, ändert nichts an der Berechnung.</translation>
    </message>
    <message>
        <source>Fein</source>
        <translation>Fein</translation>
    </message>
    <message>
        <source>Mittel</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Grob</source>
        <translation>Grob</translation>
    </message>
    <message>
        <source>Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. Dafür entsteht keine Folie. Nicht im Bleach-Modus.</source>
        <translation>Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. Dafür entsteht keine Folie. Nicht im Bleach-Modus.</translation>
    </message>
    <message>
        <source>Illustrations-Modus</source>
        <translation>Illustrations-Modus</translation>
    </message>
    <message>
        <source>Für gezeichnete Motive: Flächen, die vom Bildrand aus nicht als Hintergrund erreichbar sind (z. B. weiße Wolke mit Schrift), bleiben Motiv. Für Fotos ausschalten.</source>
        <translation>Für gezeichnete Motive: Flächen, die vom Bildrand aus nicht als Hintergrund erreichbar sind (z. B. weiße Wolke mit Schrift), bleiben Motiv. Für Fotos ausschalten.</translation>
    </message>
    <message>
        <source>Maske:</source>
        <translation>Maske:</translation>
    </message>
    <message>
        <source>Maske anpassen: Plus vergrößert das erkannte Motiv, Minus verkleinert es.</source>
        <translation>Maske anpassen: Plus vergrößert das erkannte Motiv, Minus verkleinert es.</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Größe des Malgrunds. Die Vorschau zeigt sie als gepunkteten Rahmen, dazu die Passermarken.</source>
        <translation>Größe des Malgrunds. Die Vorschau zeigt sie als gepunkteten Rahmen, dazu die Passermarken.</translation>
    </message>
    <message>
        <source>Kein Format</source>
        <translation>Kein Format</translation>
    </message>
    <message>
        <source>Eigenes Format</source>
        <translation>Eigenes Format</translation>
    </message>
    <message>
        <source>Hoch</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Quer</source>
        <translation>Quer</translation>
    </message>
    <message>
        <source>Breite × Höhe:</source>
        <translation>Breite × Höhe:</translation>
    </message>
    <message>
        <source>Material:</source>
        <translation>Material:</translation>
    </message>
    <message>
        <source>Materialprofil mit Stegbreite, Rahmen und Schnittgeschwindigkeit.</source>
        <translation>Materialprofil mit Stegbreite, Rahmen und Schnittgeschwindigkeit.</translation>
    </message>
    <message>
        <source>Materialprofile anlegen &amp; bearbeiten</source>
        <translation>Materialprofile anlegen &amp; bearbeiten</translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation>Palette:</translation>
    </message>
    <message>
        <source>Farbpalette für Ebenennamen und die Pipette.</source>
        <translation>Farbpalette für Ebenennamen und die Pipette.</translation>
    </message>
    <message>
        <source>Farbpaletten verwalten</source>
        <translation>Farbpaletten verwalten</translation>
    </message>
    <message>
        <source>Vektorisierung:</source>
        <translation>Vektorisierung:</translation>
    </message>
    <message>
        <source>Präzise (Polygone)</source>
        <translation>Präzise (Polygone)</translation>
    </message>
    <message>
        <source>Glatte Kurven (Bézier)</source>
        <translation>Glatte Kurven (Bézier)</translation>
    </message>
    <message>
        <source>Teilt jede Ebene in Folie A und B mit versetzten Stegen, damit Stege beim Sprühen überdeckt werden.</source>
        <translation>Teilt jede Ebene in Folie A und B mit versetzten Stegen, damit Stege beim Sprühen überdeckt werden.</translation>
    </message>
    <message>
        <source>Bohrung</source>
        <translation>Bohrung</translation>
    </message>
    <message>
        <source>Passmarken als Bohrung statt als Kreuz.</source>
        <translation>Passmarken als Bohrung statt als Kreuz.</translation>
    </message>
    <message>
        <source>Folien je Teil:</source>
        <translation>Folien je Teil:</translation>
    </message>
    <message>
        <source>Verteilt die Öffnungen jeder Folie auf mehrere Teilfolien (A1, A2 … / B1, B2 …), damit die Folien bei vielen Löchern steifer bleiben. Keine neuen Stege, jede Öffnung bleibt ganz.</source>
        <translation>Verteilt die Öffnungen jeder Folie auf mehrere Teilfolien (A1, A2 … / B1, B2 …), damit die Folien bei vielen Löchern steifer bleiben. Keine neuen Stege, jede Öffnung bleibt ganz.</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Passmarken</source>
        <translation>Passmarken</translation>
    </message>
    <message>
        <source>Schneidet Passmarken (Kreuze oder Bohrungen) in die Ecken. Bei Klebefolie und Bleach wird die Option automatisch abgewählt, da nur eine Folie bzw. Schablone verwendet wird.</source>
        <translation>Schneidet Passmarken (Kreuze oder Bohrungen) in die Ecken. Bei Klebefolie und Bleach wird die Option automatisch abgewählt, da nur eine Folie bzw. Schablone verwendet wird.</translation>
    </message>
    <message>
        <source>Modus für Klebe-/Maskierfolie: eine Folie ohne Stege.</source>
        <translation>Modus für Klebe-/Maskierfolie: eine Folie ohne Stege.</translation>
    </message>
    <message>
        <source>Fügt Hilfslinien hinzu, die das Entgittern erleichtern.</source>
        <translation>Fügt Hilfslinien hinzu, die das Entgittern erleichtern.</translation>
    </message>
    <message>
        <source>Invertierte Logik für Bleach-Textil (dunkle Shirts).</source>
        <translation>Invertierte Logik für Bleach-Textil (dunkle Shirts).</translation>
    </message>
    <message>
        <source>Graviert Ebenennummer und Name in die Folie.</source>
        <translation>Graviert Ebenennummer und Name in die Folie.</translation>
    </message>
    <message>
        <source>Entgitter-Raster:</source>
        <translation>Entgitter-Raster:</translation>
    </message>
    <message>
        <source>Kantenlänge der Entgitter-Felder. Die Rasterlinien teilen große Flächen in kleine, einzeln entgitterbare Felder.</source>
        <translation>Kantenlänge der Entgitter-Felder. Die Rasterlinien teilen große Flächen in kleine, einzeln entgitterbare Felder.</translation>
    </message>
    <message>
        <source>Sicherheitsabstand:</source>
        <translation>Sicherheitsabstand:</translation>
    </message>
    <message>
        <source>Mindestabstand, den Entgitterlinien parallel zu Motivlinien einhalten. Sie dürfen auf Motivlinien treffen, aber nicht so nah daneben verlaufen, dass die Folie bei stumpfem Messer reißt.</source>
        <translation>Mindestabstand, den Entgitterlinien parallel zu Motivlinien einhalten. Sie dürfen auf Motivlinien treffen, aber nicht so nah daneben verlaufen, dass die Folie bei stumpfem Messer reißt.</translation>
    </message>
    <message>
        <source>1 Schicht</source>
        <translation>1 Schicht</translation>
    </message>
    <message>
        <source>%@ gewählt – das Bild ergibt %@.</source>
        <translation>%@ gewählt – das Bild ergibt %@.</translation>
    </message>
    <message>
        <source>Das Bild besteht aus wenigen klaren Farben – jede bekommt genau eine Folie.</source>
        <translation>Das Bild besteht aus wenigen klaren Farben – jede bekommt genau eine Folie.</translation>
    </message>
    <message>
        <source>Fast gleiche Farbtöne wurden zusammengelegt.</source>
        <translation>Fast gleiche Farbtöne wurden zusammengelegt.</translation>
    </message>
    <message>
        <source>Töne nahe der Malgrundfarbe brauchen keine Folie (Malgrund-Toleranz).</source>
        <translation>Töne nahe der Malgrundfarbe brauchen keine Folie (Malgrund-Toleranz).</translation>
    </message>
    <message>
        <source>Mehr Farben unterscheidet das Bild nicht.</source>
        <translation>Mehr Farben unterscheidet das Bild nicht.</translation>
    </message>
    <message>
        <source>%@ dunkle Stelle(n) (zusammen %@ mm²) bekommen keine Folie.</source>
        <translation>%@ dunkle Stelle(n) (zusammen %@ mm²) bekommen keine Folie.</translation>
    </message>
    <message>
        <source>Detail-Clean niedriger stellen (aktuell Stufe %@), damit feine Linien bleiben. Linien unter etwa 1,2 mm sind als Folie kaum schneidbar – im Original verbreitern oder weglassen.</source>
        <translation>Detail-Clean niedriger stellen (aktuell Stufe %@), damit feine Linien bleiben. Linien unter etwa 1,2 mm sind als Folie kaum schneidbar – im Original verbreitern oder weglassen.</translation>
    </message>
    <message>
        <source>Detail-Clean steht hoch (Stufe %@).</source>
        <translation>Detail-Clean steht hoch (Stufe %@).</translation>
    </message>
    <message>
        <source>Kleine Details werden entfernt. Bei feinen Motiven eine Stufe niedriger stellen und das Ergebnis in der Vorschau prüfen.</source>
        <translation>Kleine Details werden entfernt. Bei feinen Motiven eine Stufe niedriger stellen und das Ergebnis in der Vorschau prüfen.</translation>
    </message>
    <message>
        <source>Hohe Malgrund-Toleranz (%@): auch hellere Töne gelten als Malgrund.</source>
        <translation>Hohe Malgrund-Toleranz (%@): auch hellere Töne gelten als Malgrund.</translation>
    </message>
    <message>
        <source>Wenn helle Bildstellen fehlen: Toleranz senken. Nur Töne, die wirklich wie der Malgrund aussehen, sollen ohne Folie bleiben.</source>
        <translation>Wenn helle Bildstellen fehlen: Toleranz senken. Nur Töne, die wirklich wie der Malgrund aussehen, sollen ohne Folie bleiben.</translation>
    </message>
    <message>
        <source>%@ %% des Bildes gelten als Malgrund und bekommen keine Folie.</source>
        <translation>%@ %% des Bildes gelten als Malgrund und bekommen keine Folie.</translation>
    </message>
    <message>
        <source>Stimmt das nicht, Malgrundfarbe prüfen oder die Toleranz senken. Bei hellem Papier ist das normal.</source>
        <translation>Stimmt das nicht, Malgrundfarbe prüfen oder die Toleranz senken. Bei hellem Papier ist das normal.</translation>
    </message>
    <message>
        <source>Steg %@ mm ist schmaler als der Mindeststeg %@ mm.</source>
        <translation>Steg %@ mm ist schmaler als der Mindeststeg %@ mm.</translation>
    </message>
    <message>
        <source>Die Folie kann an den Stegen reißen. Stegbreite auf mindestens den Mindeststeg erhöhen oder ein stabileres Material wählen.</source>
        <translation>Die Folie kann an den Stegen reißen. Stegbreite auf mindestens den Mindeststeg erhöhen oder ein stabileres Material wählen.</translation>
    </message>
    <message>
        <source>Hoher Bleed (%@ mm): die Farben überlappen deutlich.</source>
        <translation>Hoher Bleed (%@ mm): die Farben überlappen deutlich.</translation>
    </message>
    <message>
        <source>Feine Details können verdeckt werden. Für Fotos genügt meist 0,25 bis 0,5 mm.</source>
        <translation>Feine Details können verdeckt werden. Für Fotos genügt meist 0,25 bis 0,5 mm.</translation>
    </message>
    <message>
        <source>Starke Glättung (Stufe %@).</source>
        <translation>Starke Glättung (Stufe %@).</translation>
    </message>
    <message>
        <source>Ecken und Spitzen werden gerundet und können kleine Spalte (um 1 mm) öffnen. Bei spitzen Formen die Glättung auf Stufe 2 bis 3 senken.</source>
        <translation>Ecken und Spitzen werden gerundet und können kleine Spalte (um 1 mm) öffnen. Bei spitzen Formen die Glättung auf Stufe 2 bis 3 senken.</translation>
    </message>
    <message>
        <source>%@ Folien.</source>
        <translation>%@ Folien.</translation>
    </message>
    <message>
        <source>Jede Folie bringt zusätzliche Passungenauigkeit und Arbeit. Weniger Schichten (K) wählen oder die Farben im Bild vorher zusammenfassen.</source>
        <translation>Jede Folie bringt zusätzliche Passungenauigkeit und Arbeit. Weniger Schichten (K) wählen oder die Farben im Bild vorher zusammenfassen.</translation>
    </message>
    <message>
        <source>Großer Abstand zwischen Stegen (%@ mm).</source>
        <translation>Großer Abstand zwischen Stegen (%@ mm).</translation>
    </message>
    <message>
        <source>Große Teile können sich verziehen. Abstand auf etwa 40 bis 60 mm senken.</source>
        <translation>Große Teile können sich verziehen. Abstand auf etwa 40 bis 60 mm senken.</translation>
    </message>
    <message>
        <source>Stabile Stege sind aus.</source>
        <translation>Stabile Stege sind aus.</translation>
    </message>
    <message>
        <source>Lange Stege können sich verziehen. Stabile Stege einschalten, besonders bei großen Inseln.</source>
        <translation>Lange Stege können sich verziehen. Stabile Stege einschalten, besonders bei großen Inseln.</translation>
    </message>
    <message>
        <source>%@ Insel(n) hängen nur an wenigen oder dünnen Stegen.</source>
        <translation>%@ Insel(n) hängen nur an wenigen oder dünnen Stegen.</translation>
    </message>
    <message>
        <source>Steg-Abstand verringern, Stegbreite vergrößern oder die Stege dort von Hand ergänzen.</source>
        <translation>Steg-Abstand verringern, Stegbreite vergrößern oder die Stege dort von Hand ergänzen.</translation>
    </message>
    <message>
        <source>Geteilte Folie einschalten, dann übernimmt Teil B die Verbindung. Sonst Stege von Hand ergänzen.</source>
        <translation>Geteilte Folie einschalten, dann übernimmt Teil B die Verbindung. Sonst Stege von Hand ergänzen.</translation>
    </message>
    <message>
        <source>%@ Akzentfarben.</source>
        <translation>%@ Akzentfarben.</translation>
    </message>
    <message>
        <source>Jede Akzentfarbe bringt eine zusätzliche Folie. Nur für wirklich wichtige kleine Farben verwenden.</source>
        <translation>Jede Akzentfarbe bringt eine zusätzliche Folie. Nur für wirklich wichtige kleine Farben verwenden.</translation>
    </message>
    <message>
        <source>Bleed steht auf 0.</source>
        <translation>Bleed steht auf 0.</translation>
    </message>
    <message>
        <source>Zwischen den Farben können schmale Spalte bleiben. Bleed auf 0,25 mm (Stufe 1) stellen, wenn die Farben lückenlos aneinander grenzen sollen.</source>
        <translation>Zwischen den Farben können schmale Spalte bleiben. Bleed auf 0,25 mm (Stufe 1) stellen, wenn die Farben lückenlos aneinander grenzen sollen.</translation>
    </message>
    <message>
        <source>Der Hintergrund wird entfernt.</source>
        <translation>Der Hintergrund wird entfernt.</translation>
    </message>
    <message>
        <source>Die Fläche außerhalb des Motivs bekommt keine Folie. Die Umriss-Schablone mit exportieren und mitschneiden, sonst fehlt der Rand.</source>
        <translation>Die Fläche außerhalb des Motivs bekommt keine Folie. Die Umriss-Schablone mit exportieren und mitschneiden, sonst fehlt der Rand.</translation>
    </message>
    <message>
        <source>Hinweis ausblenden</source>
        <translation>Hinweis ausblenden</translation>
    </message>
    <message>
        <source>Bilder</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>VORLAGE &amp; ANSICHT</source>
        <translation>VORLAGE &amp; ANSICHT</translation>
    </message>
    <message>
        <source>MATERIAL &amp; PROFILE</source>
        <translation>MATERIAL &amp; PROFILE</translation>
    </message>
    <message>
        <source>FARBSEPARATION &amp; DETAILS</source>
        <translation>FARBSEPARATION &amp; DETAILS</translation>
    </message>
    <message>
        <source>GEOMETRIE &amp; PASSMARKEN</source>
        <translation>GEOMETRIE &amp; PASSMARKEN</translation>
    </message>
    <message>
        <source>FERTIGUNGS-MODUS</source>
        <translation>FERTIGUNGS-MODUS</translation>
    </message>
    <message>
        <source>EXTRAS</source>
        <translation>EXTRAS</translation>
    </message>
    <message>
        <source>SPRÜH-SIMULATION</source>
        <translation>SPRÜH-SIMULATION</translation>
    </message>
    <message>
        <source>WERKSTATT-ANALYSE</source>
        <translation>WERKSTATT-ANALYSE</translation>
    </message>
    <message>
        <source>Anderes Bild als Vorlage laden. Die Einstellungen bleiben erhalten.</source>
        <translation>Anderes Bild als Vorlage laden. Die Einstellungen bleiben erhalten.</translation>
    </message>
    <message>
        <source>Projekt sichern</source>
        <translation>Projekt sichern</translation>
    </message>
    <message>
        <source>Speichert Einstellungen, manuelle Stege, Ebenennamen und Maske als .pellmor-Datei.</source>
        <translation>Speichert Einstellungen, manuelle Stege, Ebenennamen und Maske als .pellmor-Datei.</translation>
    </message>
    <message>
        <source>Projekt öffnen</source>
        <translation>Projekt öffnen</translation>
    </message>
    <message>
        <source>Öffnet ein gespeichertes Projekt (.pellmor).</source>
        <translation>Öffnet ein gespeichertes Projekt (.pellmor).</translation>
    </message>
    <message>
        <source>Steg: AKTIV</source>
        <translation>Steg: AKTIV</translation>
    </message>
    <message>
        <source>Stege</source>
        <translation>Stege</translation>
    </message>
    <message>
        <source>Manuelle Stege setzen: erst Startpunkt, dann Endpunkt auf einer Kontur anklicken.</source>
        <translation>Manuelle Stege setzen: erst Startpunkt, dann Endpunkt auf einer Kontur anklicken.</translation>
    </message>
    <message>
        <source>Vorschau: AN</source>
        <translation>Vorschau: AN</translation>
    </message>
    <message>
        <source>Vorschau: AUS</source>
        <translation>Vorschau: AUS</translation>
    </message>
    <message>
        <source>Blendet die berechneten Schnittkonturen der aktiven Ebene ein oder aus.</source>
        <translation>Blendet die berechneten Schnittkonturen der aktiven Ebene ein oder aus.</translation>
    </message>
    <message>
        <source>Steg zurück</source>
        <translation>Steg zurück</translation>
    </message>
    <message>
        <source>Entfernt den zuletzt gesetzten manuellen Steg der aktiven Ebene.</source>
        <translation>Entfernt den zuletzt gesetzten manuellen Steg der aktiven Ebene.</translation>
    </message>
    <message>
        <source>Setzt alle Einstellungen auf die Grundwerte zurück (Schichten, Glättung, Stege, Malgrund, Maße, Maske, Ebenennamen). Das Bild bleibt geladen.</source>
        <translation>Setzt alle Einstellungen auf die Grundwerte zurück (Schichten, Glättung, Stege, Malgrund, Maße, Maske, Ebenennamen). Das Bild bleibt geladen.</translation>
    </message>
    <message>
        <source>Farben: AN</source>
        <translation>Farben: AN</translation>
    </message>
    <message>
        <source>Farben: AUS</source>
        <translation>Farben: AUS</translation>
    </message>
    <message>
        <source>Blendet das Originalbild unter den Konturen ein oder aus.</source>
        <translation>Blendet das Originalbild unter den Konturen ein oder aus.</translation>
    </message>
    <message>
        <source>Pellmor-Projekt speichern</source>
        <translation>Pellmor-Projekt speichern</translation>
    </message>
    <message>
        <source>Projekt konnte nicht gespeichert werden</source>
        <translation>Projekt konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht geschrieben werden.</source>
        <translation>Die Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Pellmor-Projekt öffnen</source>
        <translation>Pellmor-Projekt öffnen</translation>
    </message>
    <message>
        <source>Projekt konnte nicht geöffnet werden</source>
        <translation>Projekt konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>DIN</source>
        <translation>DIN</translation>
    </message>
    <message>
        <source>US</source>
        <translation>US</translation>
    </message>
    <message>
        <source>Keilrahmen</source>
        <translation>Keilrahmen</translation>
    </message>
    <message>
        <source>Keilrahmen US</source>
        <translation>Keilrahmen US</translation>
    </message>
    <message>
        <source>Mylar-Folie 0.125 mm (Laser)</source>
        <translation>Mylar-Folie 0.125 mm (Laser)</translation>
    </message>
    <message>
        <source>Mylar-Folie 0.190 mm (Laser)</source>
        <translation>Mylar-Folie 0.190 mm (Laser)</translation>
    </message>
    <message>
        <source>Schablonenkarton 250g (Laser)</source>
        <translation>Schablonenkarton 250g (Laser)</translation>
    </message>
    <message>
        <source>Klebefolie / Maskierfilm (Plotter)</source>
        <translation>Klebefolie / Maskierfilm (Plotter)</translation>
    </message>
    <message>
        <source>Acrylglas 2.0 mm (Laser Schablone)</source>
        <translation>Acrylglas 2.0 mm (Laser Schablone)</translation>
    </message>
    <message>
        <source>Schmincke Aero Color</source>
        <translation>Schmincke Aero Color</translation>
    </message>
    <message>
        <source>Createx Wicked Colors</source>
        <translation>Createx Wicked Colors</translation>
    </message>
    <message>
        <source>Standardfarben</source>
        <translation>Standardfarben</translation>
    </message>
    <message>
        <source>Monochrom / Shading</source>
        <translation>Monochrom / Shading</translation>
    </message>
    <message>
        <source>Standard Airbrush</source>
        <translation>Standard Airbrush</translation>
    </message>
    <message>
        <source>Änderungen speichern?</source>
        <translation>Änderungen speichern?</translation>
    </message>
    <message>
        <source>Im Projekt „%@“ gibt es Änderungen, die noch nicht gespeichert sind.</source>
        <translation>Im Projekt „%@“ gibt es Änderungen, die noch nicht gespeichert sind.</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Nicht speichern</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Projekt gespeichert</source>
        <translation>Projekt gespeichert</translation>
    </message>
    <message>
        <source>Alles zurücksetzen?</source>
        <translation>Alles zurücksetzen?</translation>
    </message>
    <message>
        <source>Alle Einstellungen, manuellen Stege, Ebenennamen und Maskenstriche gehen auf die Grundwerte zurück. Das Bild bleibt geladen.</source>
        <translation>Alle Einstellungen, manuellen Stege, Ebenennamen und Maskenstriche gehen auf die Grundwerte zurück. Das Bild bleibt geladen.</translation>
    </message>
    <message>
        <source>Zurücksetzen</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Voreinstellung speichern</source>
        <translation>Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Speichert Schichten, Glättung, Stege, Malgrund, Maße und weitere Einstellungen unter diesem Namen.</source>
        <translation>Speichert Schichten, Glättung, Stege, Malgrund, Maße und weitere Einstellungen unter diesem Namen.</translation>
    </message>
    <message>
        <source>Sichern</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Materialprofile &amp; Schnittgeschwindigkeiten</source>
        <translation>Materialprofile &amp; Schnittgeschwindigkeiten</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Wähle ein Profil aus der linken Liste</source>
        <translation>Wähle ein Profil aus der linken Liste</translation>
    </message>
    <message>
        <source>Profil-Eigenschaften</source>
        <translation>Profil-Eigenschaften</translation>
    </message>
    <message>
        <source>Profilname:</source>
        <translation>Profilname:</translation>
    </message>
    <message>
        <source>Schnittgeschwindigkeit:</source>
        <translation>Schnittgeschwindigkeit:</translation>
    </message>
    <message>
        <source>Randzugabe (Rahmen):</source>
        <translation>Randzugabe (Rahmen):</translation>
    </message>
    <message>
        <source>Überlappung (Bleed):</source>
        <translation>Überlappung (Bleed):</translation>
    </message>
    <message>
        <source>Detail-Clean-Filter:</source>
        <translation>Detail-Clean-Filter:</translation>
    </message>
    <message>
        <source>Als aktives Profil auswählen</source>
        <translation>Als aktives Profil auswählen</translation>
    </message>
    <message>
        <source>%@ • Steg: %@ • Rand: %@</source>
        <translation>%@ • Steg: %@ • Rand: %@</translation>
    </message>
    <message>
        <source>Neues Materialprofil</source>
        <translation>Neues Materialprofil</translation>
    </message>
    <message>
        <source>Neue Palette...</source>
        <translation>Neue Palette...</translation>
    </message>
    <message>
        <source>Neue Farbe</source>
        <translation>Neue Farbe</translation>
    </message>
    <message>
        <source>Farbname</source>
        <translation>Farbname</translation>
    </message>
    <message>
        <source>Farbe</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Hinzufügen</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Einheit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>Weitere Bereiche</source>
        <translation>Weitere Bereiche</translation>
    </message>
    <message>
        <source>Alle Beschreibungen einblenden</source>
        <translation>Alle Beschreibungen einblenden</translation>
    </message>
    <message>
        <source>Alle Beschreibungen ausblenden</source>
        <translation>Alle Beschreibungen ausblenden</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Öffnen …</source>
        <translation>Öffnen …</translation>
    </message>
    <message>
        <source>Sichern unter …</source>
        <translation>Sichern unter …</translation>
    </message>
    <message>
        <source>Pellmor-Projekt</source>
        <translation>Pellmor-Projekt</translation>
    </message>
    <message>
        <source>PDF-Dokument</source>
        <translation>PDF-Dokument</translation>
    </message>
    <message>
        <source>Automatische Sicherung nicht geschrieben: %@</source>
        <translation>Automatische Sicherung nicht geschrieben: %@</translation>
    </message>
    <message>
        <source>Automatische Sicherung nicht geschrieben: Ihr Ordner ist kein privater Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).</source>
        <translation>Automatische Sicherung nicht geschrieben: Ihr Ordner ist kein privater Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).</translation>
    </message>
    <message>
        <source>Alle Dateien</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Die Projektdatei „%@“ wurde geändert, seit sie in diesem Fenster geöffnet oder gesichert wurde. Überschreiben verwirft diese Änderungen.</source>
        <translation>Die Projektdatei „%@“ wurde geändert, seit sie in diesem Fenster geöffnet oder gesichert wurde. Überschreiben verwirft diese Änderungen.</translation>
    </message>
    <message>
        <source>Überschreiben</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Unter anderem Namen sichern …</source>
        <translation>Unter anderem Namen sichern …</translation>
    </message>
    <message>
        <source>Projekt ohne Bild gespeichert</source>
        <translation>Projekt ohne Bild gespeichert</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde seit dem Öffnen oder letzten Sichern an anderer Stelle geändert.</source>
        <translation>Die Datei „%@“ wurde seit dem Öffnen oder letzten Sichern an anderer Stelle geändert.</translation>
    </message>
    <message>
        <source>Das Projekt enthält einen ungültigen Wert.</source>
        <translation>Das Projekt enthält einen ungültigen Wert.</translation>
    </message>
    <message>
        <source>Der Arbeitsspeicher reicht nicht.</source>
        <translation>Der Arbeitsspeicher reicht nicht.</translation>
    </message>
    <message>
        <source>Fenster schließen</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Bedienungsanleitung (PDF)</source>
        <translation>Bedienungsanleitung (PDF)</translation>
    </message>
    <message>
        <source>Bildvorlage auswählen</source>
        <translation>Bildvorlage auswählen</translation>
    </message>
    <message>
        <source>hell</source>
        <translation>hell</translation>
    </message>
    <message>
        <source>mittel</source>
        <translation>mittel</translation>
    </message>
    <message>
        <source>dunkel</source>
        <translation>dunkel</translation>
    </message>
    <message>
        <source>Kein Bild geladen</source>
        <translation>Kein Bild geladen</translation>
    </message>
    <message>
        <source>Bild laden...</source>
        <translation>Bild laden...</translation>
    </message>
    <message>
        <source>Berechne Schichten...</source>
        <translation>Berechne Schichten...</translation>
    </message>
    <message>
        <source>Motiv wird freigestellt...</source>
        <translation>Motiv wird freigestellt...</translation>
    </message>
    <message>
        <source>Farben werden getrennt...</source>
        <translation>Farben werden getrennt...</translation>
    </message>
    <message>
        <source>Schichten werden nachgezeichnet...</source>
        <translation>Schichten werden nachgezeichnet...</translation>
    </message>
    <message>
        <source>Gesamt %@ × %@</source>
        <translation>Gesamt %@ × %@</translation>
    </message>
    <message>
        <source>Das Motiv ist größer als das gewählte Format.</source>
        <translation>Das Motiv ist größer als das gewählte Format.</translation>
    </message>
    <message>
        <source>Passermarken liegen außerhalb des gewählten Formats.</source>
        <translation>Passermarken liegen außerhalb des gewählten Formats.</translation>
    </message>
    <message>
        <source>Vorschau:</source>
        <translation>Vorschau:</translation>
    </message>
    <message>
        <source>Zoom +</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>Vergrößert die Vorschau.</source>
        <translation>Vergrößert die Vorschau.</translation>
    </message>
    <message>
        <source>Zoom −</source>
        <translation>Zoom −</translation>
    </message>
    <message>
        <source>Verkleinert die Vorschau.</source>
        <translation>Verkleinert die Vorschau.</translation>
    </message>
    <message>
        <source>Scrollen = Zoom</source>
        <translation>Scrollen = Zoom</translation>
    </message>
    <message>
        <source>Für Magic Mouse: Wischen auf der Maus zoomt statt zu verschieben. Alternativ ⌘ oder ⌥ beim Scrollen halten.</source>
        <translation>Für Magic Mouse: Wischen auf der Maus zoomt statt zu verschieben. Alternativ Strg, Alt oder Umschalt beim Scrollen halten.</translation>
    </message>
    <message>
        <source>Setzt Zoom und Ausschnitt zurück.</source>
        <translation>Setzt Zoom und Ausschnitt zurück.</translation>
    </message>
    <message>
        <source>Deckung:</source>
        <translation>Deckung:</translation>
    </message>
    <message>
        <source>Deckkraft des Originalbilds unter den Konturen.</source>
        <translation>Deckkraft des Originalbilds unter den Konturen.</translation>
    </message>
    <message>
        <source>Aufbau (1..N)</source>
        <translation>Aufbau (1..N)</translation>
    </message>
    <message>
        <source>Zeigt alle Ebenen von 1 bis zur aktiven übereinander, wie beim Sprühen.</source>
        <translation>Zeigt alle Ebenen von 1 bis zur aktiven übereinander, wie beim Sprühen.</translation>
    </message>
    <message>
        <source>Teil B</source>
        <translation>Teil B</translation>
    </message>
    <message>
        <source>Zeigt Folie B statt A (nur mit Split).</source>
        <translation>Zeigt Folie B statt A (nur mit Split).</translation>
    </message>
    <message>
        <source>kein Teil B nötig</source>
        <translation>kein Teil B nötig</translation>
    </message>
    <message>
        <source>1 Teilfolie</source>
        <translation>1 Teilfolie</translation>
    </message>
    <message>
        <source>Teilfolie</source>
        <translation>Teilfolie</translation>
    </message>
    <message>
        <source>Zeigt nur eine Teilfolie der aktiven Ebene (Folien je Teil).</source>
        <translation>Zeigt nur eine Teilfolie der aktiven Ebene (Folien je Teil).</translation>
    </message>
    <message>
        <source>Alle</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Ebene %@: %@ (%@)</source>
        <translation>Ebene %@: %@ (%@)</translation>
    </message>
    <message>
        <source>Größe:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Stopp</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Schnittsimulation</source>
        <translation>Schnittsimulation</translation>
    </message>
    <message>
        <source>Pinselgröße</source>
        <translation>Pinselgröße</translation>
    </message>
    <message>
        <source>+ Motiv</source>
        <translation>+ Motiv</translation>
    </message>
    <message>
        <source>− Hintergrund</source>
        <translation>− Hintergrund</translation>
    </message>
    <message>
        <source>Pinsel aus.</source>
        <translation>Pinsel aus.</translation>
    </message>
    <message>
        <source>Malen: Bereich zählt zum Motiv (bekommt Folie).</source>
        <translation>Malen: Bereich zählt zum Motiv (bekommt Folie).</translation>
    </message>
    <message>
        <source>Malen: Bereich wird Hintergrund (keine Folie).</source>
        <translation>Malen: Bereich wird Hintergrund (keine Folie).</translation>
    </message>
    <message>
        <source>Spielt den Schnitt der aktiven Ebene als Animation ab.</source>
        <translation>Spielt den Schnitt der aktiven Ebene als Animation ab.</translation>
    </message>
    <message>
        <source>Löscht alle von Hand gemalten Maskenstriche.</source>
        <translation>Löscht alle von Hand gemalten Maskenstriche.</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Macht die letzte Änderung an Ebenen, Farben oder Stegen rückgängig.</source>
        <translation>Macht die letzte Änderung an Ebenen, Farben oder Stegen rückgängig.</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Stellt die zuletzt rückgängig gemachte Änderung wieder her.</source>
        <translation>Stellt die zuletzt rückgängig gemachte Änderung wieder her.</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Blendet das gewählte Malgrund-Format (gepunkteter Rahmen) und die Passermarken an ihrer echten Position ein.</source>
        <translation>Blendet das gewählte Malgrund-Format (gepunkteter Rahmen) und die Passermarken an ihrer echten Position ein.</translation>
    </message>
    <message>
        <source>Vorher/Nachher</source>
        <translation>Vorher/Nachher</translation>
    </message>
    <message>
        <source>Schieber: links das Originalbild, rechts das Ergebnis.</source>
        <translation>Schieber: links das Originalbild, rechts das Ergebnis.</translation>
    </message>
    <message>
        <source>Lineale</source>
        <translation>Lineale</translation>
    </message>
    <message>
        <source>Blendet Lineale für Breite und Höhe ein. Sie folgen Zoom und Verschiebung und passen sich der eingestellten Motivbreite an.</source>
        <translation>Blendet Lineale für Breite und Höhe ein. Sie folgen Zoom und Verschiebung und passen sich der eingestellten Motivbreite an.</translation>
    </message>
    <message>
        <source>inkl. Rahmen</source>
        <translation>inkl. Rahmen</translation>
    </message>
    <message>
        <source>Lineal beginnt am äußeren Rand des Rahmens und zeigt die Gesamtgröße. Der Rahmen wird gestrichelt eingezeichnet.</source>
        <translation>Lineal beginnt am äußeren Rand des Rahmens und zeigt die Gesamtgröße. Der Rahmen wird gestrichelt eingezeichnet.</translation>
    </message>
    <message>
        <source>Dünne Stege</source>
        <translation>Dünne Stege</translation>
    </message>
    <message>
        <source>Markiert Folienstege, die schmaler als der eingestellte Wert sind (rot). Sie können beim Sprühen reißen.</source>
        <translation>Markiert Folienstege, die schmaler als der eingestellte Wert sind (rot). Sie können beim Sprühen reißen.</translation>
    </message>
    <message>
        <source>Pipette</source>
        <translation>Pipette</translation>
    </message>
    <message>
        <source>Klick ins Bild: Die aktive Ebene bekommt die ähnlichste Farbe der aktiven Palette.</source>
        <translation>Klick ins Bild: Die aktive Ebene bekommt die ähnlichste Farbe der aktiven Palette.</translation>
    </message>
    <message>
        <source>Bild bearbeiten</source>
        <translation>Bild bearbeiten</translation>
    </message>
    <message>
        <source>Bild von Hand bereinigen: Fläche glätten, mit dem Pinsel malen oder eine Farbe im ganzen Bild ersetzen.</source>
        <translation>Bild von Hand bereinigen: Fläche glätten, mit dem Pinsel malen oder eine Farbe im ganzen Bild ersetzen.</translation>
    </message>
    <message>
        <source>Fläche</source>
        <translation>Fläche</translation>
    </message>
    <message>
        <source>Pinsel</source>
        <translation>Pinsel</translation>
    </message>
    <message>
        <source>Ersetzen</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Farbfamilie</source>
        <translation>Farbfamilie</translation>
    </message>
    <message>
        <source>Fläche: Klick macht die Fläche zu einem Ton. Pinsel: malen mit der gewählten Farbe. Ersetzen: Klick ersetzt diese Farbe im ganzen Bild. Farbfamilie: alle Töne einer Farbe wählen und zusammenfassen. ⌥-Klick übernimmt eine Farbe aus dem Bild.</source>
        <translation>Fläche: Klick macht die Fläche zu einem Ton. Pinsel: malen mit der gewählten Farbe. Ersetzen: Klick ersetzt diese Farbe im ganzen Bild. Farbfamilie: alle Töne einer Farbe wählen und zusammenfassen. Alt-Klick übernimmt eine Farbe aus dem Bild.</translation>
    </message>
    <message>
        <source>Farbton</source>
        <translation>Farbton</translation>
    </message>
    <message>
        <source>Ähnlich</source>
        <translation>Ähnlich</translation>
    </message>
    <message>
        <source>Farbton: alle Töne derselben Farbe, hell bis dunkel (z. B. alle Grüns). Ähnlich: nur Farben, die der angeklickten nahekommen.</source>
        <translation>Farbton: alle Töne derselben Farbe, hell bis dunkel (z. B. alle Grüns). Ähnlich: nur Farben, die der angeklickten nahekommen.</translation>
    </message>
    <message>
        <source>Nur zusammenhängend</source>
        <translation>Nur zusammenhängend</translation>
    </message>
    <message>
        <source>Aus: im ganzen Bild. An: nur die Fläche, die am Klickpunkt zusammenhängt.</source>
        <translation>Aus: im ganzen Bild. An: nur die Fläche, die am Klickpunkt zusammenhängt.</translation>
    </message>
    <message>
        <source>Toleranz:</source>
        <translation>Toleranz:</translation>
    </message>
    <message>
        <source>Farbton: erlaubte Abweichung des Farbtons in Grad. Ähnlich: erlaubter Abstand in Farbstufen.</source>
        <translation>Farbton: erlaubte Abweichung des Farbtons in Grad. Ähnlich: erlaubter Abstand in Farbstufen.</translation>
    </message>
    <message>
        <source>Aus: Auswahl wird ein Ton (Mittelwert). An: Auswahl bekommt die gewählte Farbe.</source>
        <translation>Aus: Auswahl wird ein Ton (Mittelwert). An: Auswahl bekommt die gewählte Farbe.</translation>
    </message>
    <message>
        <source>%@ Bildpunkte</source>
        <translation>%@ Bildpunkte</translation>
    </message>
    <message>
        <source>Anwenden</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Macht die markierte Auswahl zu einem Ton bzw. färbt sie ein.</source>
        <translation>Macht die markierte Auswahl zu einem Ton bzw. färbt sie ein.</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Ins Bild klicken</source>
        <translation>Ins Bild klicken</translation>
    </message>
    <message>
        <source>Umfang:</source>
        <translation>Umfang:</translation>
    </message>
    <message>
        <source>Wie stark sich die Farbe innerhalb der Fläche ändern darf (in Farbstufen; 1 Farbstufe ≈ gerade sichtbarer Unterschied).</source>
        <translation>Wie stark sich die Farbe innerhalb der Fläche ändern darf (in Farbstufen; 1 Farbstufe ≈ gerade sichtbarer Unterschied).</translation>
    </message>
    <message>
        <source>Smart</source>
        <translation>Smart</translation>
    </message>
    <message>
        <source>Smarter Pinsel: ändert nur Bildpunkte, die der Farbe am Startpunkt ähneln – Kanten bleiben scharf.</source>
        <translation>Smarter Pinsel: ändert nur Bildpunkte, die der Farbe am Startpunkt ähneln – Kanten bleiben scharf.</translation>
    </message>
    <message>
        <source>Wie ähnlich eine Farbe sein muss, um mitgenommen zu werden (in Farbstufen; 1 Farbstufe ≈ gerade sichtbarer Unterschied).</source>
        <translation>Wie ähnlich eine Farbe sein muss, um mitgenommen zu werden (in Farbstufen; 1 Farbstufe ≈ gerade sichtbarer Unterschied).</translation>
    </message>
    <message>
        <source>Farbe für Pinsel und Ersetzen. ⌥-Klick ins Bild übernimmt eine Farbe.</source>
        <translation>Farbe für Pinsel und Ersetzen. Alt-Klick ins Bild übernimmt eine Farbe.</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Nimmt den letzten Eingriff (Fläche, Pinselstrich, Ersetzen) zurück.</source>
        <translation>Nimmt den letzten Eingriff (Fläche, Pinselstrich, Ersetzen) zurück.</translation>
    </message>
    <message>
        <source>Nimmt alle Eingriffe von Hand zurück.</source>
        <translation>Nimmt alle Eingriffe von Hand zurück.</translation>
    </message>
    <message>
        <source>SCHICHTEN-REIHENFOLGE</source>
        <translation>SCHICHTEN-REIHENFOLGE</translation>
    </message>
    <message>
        <source>Nach oben</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Nach unten</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Verschiebt die aktive Ebene in der Reihenfolge nach oben (früher sprühen).</source>
        <translation>Verschiebt die aktive Ebene in der Reihenfolge nach oben (früher sprühen).</translation>
    </message>
    <message>
        <source>Verschiebt die aktive Ebene in der Reihenfolge nach unten (später sprühen).</source>
        <translation>Verschiebt die aktive Ebene in der Reihenfolge nach unten (später sprühen).</translation>
    </message>
    <message>
        <source>Step %@</source>
        <translation>Step %@</translation>
    </message>
    <message>
        <source>Bleach-Schablone</source>
        <translation>Bleach-Schablone</translation>
    </message>
    <message>
        <source>Eine Schablone ohne Farben: Alle Bereiche außer dem dunkelsten Ton werden mit Bleiche freigelegt.</source>
        <translation>Eine Schablone ohne Farben: Alle Bereiche außer dem dunkelsten Ton werden mit Bleiche freigelegt.</translation>
    </message>
    <message>
        <source>Master-Folie (Klebefolie)</source>
        <translation>Master-Folie (Klebefolie)</translation>
    </message>
    <message>
        <source>Alle Farben auf einer Folie – wird nach dem Schneiden entgittert und farbig ausgemalt.</source>
        <translation>Alle Farben auf einer Folie – wird nach dem Schneiden entgittert und farbig ausgemalt.</translation>
    </message>
    <message>
        <source>Alle Farben in der Master-Folie anzeigen.</source>
        <translation>Alle Farben in der Master-Folie anzeigen.</translation>
    </message>
    <message>
        <source>Farbe %@ für die Master-Folie an- oder abwählen. Klick auf „Alle“ wählt wieder alle Farben.</source>
        <translation>Farbe %@ für die Master-Folie an- oder abwählen. Klick auf „Alle“ wählt wieder alle Farben.</translation>
    </message>
    <message>
        <source>PROJEKT- &amp; ZUSCHNITT-DATEN</source>
        <translation>PROJEKT- &amp; ZUSCHNITT-DATEN</translation>
    </message>
    <message>
        <source>Anzahl Folien:</source>
        <translation>Anzahl Folien:</translation>
    </message>
    <message>
        <source>Motivgröße:</source>
        <translation>Motivgröße:</translation>
    </message>
    <message>
        <source>Gesamtgröße (inkl. Rahmen):</source>
        <translation>Gesamtgröße (inkl. Rahmen):</translation>
    </message>
    <message>
        <source>Material-Profil:</source>
        <translation>Material-Profil:</translation>
    </message>
    <message>
        <source>Schnittweg gesamt:</source>
        <translation>Schnittweg gesamt:</translation>
    </message>
    <message>
        <source>Geschätzte Schneidezeit:</source>
        <translation>Geschätzte Schneidezeit:</translation>
    </message>
    <message>
        <source>1 Folie</source>
        <translation>1 Folie</translation>
    </message>
    <message>
        <source>%@ Folien (A/B)</source>
        <translation>%@ Folien (A/B)</translation>
    </message>
    <message>
        <source>%@ Folien</source>
        <translation>%@ Folien</translation>
    </message>
    <message>
        <source>ÜBERGABE &amp; EXPORT</source>
        <translation>ÜBERGABE &amp; EXPORT</translation>
    </message>
    <message>
        <source>Zielprogramme anpassen</source>
        <translation>Zielprogramme anpassen</translation>
    </message>
    <message>
        <source>Produktions-Bundle (ZIP/DXF/SVG)</source>
        <translation>Produktions-Bundle (ZIP/DXF/SVG)</translation>
    </message>
    <message>
        <source>Exportiert alle Folien als SVG und DXF samt JobSheet (PDF) in einen Ordner.</source>
        <translation>Exportiert alle Folien als SVG und DXF samt JobSheet (PDF) in einen Ordner.</translation>
    </message>
    <message>
        <source>Datei an das Zielprogramm übergeben</source>
        <translation>Datei an das Zielprogramm übergeben</translation>
    </message>
    <message>
        <source>Nächster Klick sendet Teil%@</source>
        <translation>Nächster Klick sendet Teil%@</translation>
    </message>
    <message>
        <source>Ziel-App 1</source>
        <translation>Ziel-App 1</translation>
    </message>
    <message>
        <source>Ziel-App 2</source>
        <translation>Ziel-App 2</translation>
    </message>
    <message>
        <source>Eigene Zielprogramme</source>
        <translation>Eigene Zielprogramme</translation>
    </message>
    <message>
        <source>Lege fest, welche Programme über die Schnellstart-Tasten mit der aktuellen Ebene versorgt werden.</source>
        <translation>Lege fest, welche Programme über die Schnellstart-Tasten mit der aktuellen Ebene versorgt werden.</translation>
    </message>
    <message>
        <source>Schnellstart Taste 1:</source>
        <translation>Schnellstart Taste 1:</translation>
    </message>
    <message>
        <source>Schnellstart Taste 2:</source>
        <translation>Schnellstart Taste 2:</translation>
    </message>
    <message>
        <source>Tastenbeschriftung (z.B. Laser)</source>
        <translation>Tastenbeschriftung (z.B. Laser)</translation>
    </message>
    <message>
        <source>Tastenbeschriftung (z.B. Plotter)</source>
        <translation>Tastenbeschriftung (z.B. Plotter)</translation>
    </message>
    <message>
        <source>Pfad zur App</source>
        <translation>Pfad zur App</translation>
    </message>
    <message>
        <source>Wählen...</source>
        <translation>Wählen...</translation>
    </message>
    <message>
        <source>Zielprogramm wählen</source>
        <translation>Zielprogramm wählen</translation>
    </message>
    <message>
        <source>Als Ziel wählen</source>
        <translation>Als Ziel wählen</translation>
    </message>
    <message>
        <source>Programme, AppImages und .desktop-Dateien</source>
        <translation>Programme, AppImages und .desktop-Dateien</translation>
    </message>
    <message>
        <source>Dieses Programm kann nicht gestartet werden</source>
        <translation>Dieses Programm kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>„%@“ ist weder ausführbar noch eine .desktop-Datei.</source>
        <translation>„%@“ ist weder ausführbar noch eine .desktop-Datei.</translation>
    </message>
    <message>
        <source>Export-Prüfung</source>
        <translation>Export-Prüfung</translation>
    </message>
    <message>
        <source>Die Export-Prüfung hat Fehler gefunden. Trotzdem exportieren?</source>
        <translation>Die Export-Prüfung hat Fehler gefunden. Trotzdem exportieren?</translation>
    </message>
    <message>
        <source>Die Export-Prüfung hat Warnungen gefunden. Trotzdem exportieren?</source>
        <translation>Die Export-Prüfung hat Warnungen gefunden. Trotzdem exportieren?</translation>
    </message>
    <message>
        <source>Trotzdem exportieren</source>
        <translation>Trotzdem exportieren</translation>
    </message>
    <message>
        <source>%@ Dateien geschrieben</source>
        <translation>%@ Dateien geschrieben</translation>
    </message>
    <message>
        <source>Es wurde keine Datei zum Übergeben geschrieben</source>
        <translation>Es wurde keine Datei zum Übergeben geschrieben</translation>
    </message>
    <message>
        <source>„%@“ konnte die Datei nicht übernehmen</source>
        <translation>„%@“ konnte die Datei nicht übernehmen</translation>
    </message>
    <message>
        <source>Zielordner für das Produktions-Bundle wählen</source>
        <translation>Zielordner für das Produktions-Bundle wählen</translation>
    </message>
    <message>
        <source>%@ Dateien nach „%@“ exportiert.</source>
        <translation>%@ Dateien nach „%@“ exportiert.</translation>
    </message>
    <message>
        <source>Export abgebrochen, es wurde nichts geschrieben.</source>
        <translation>Export abgebrochen, es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Das Produktions-Bundle konnte nicht exportiert werden</source>
        <translation>Das Produktions-Bundle konnte nicht exportiert werden</translation>
    </message>
    <message>
        <source>SPRÜHREIHENFOLGE</source>
        <translation>SPRÜHREIHENFOLGE</translation>
    </message>
    <message>
        <source>Überdeckungsrisiko: %@ (helle Farbe über dunkler). Vorschlag hell → dunkel: %@.</source>
        <translation>Überdeckungsrisiko: %@ (helle Farbe über dunkler). Vorschlag hell → dunkel: %@.</translation>
    </message>
    <message>
        <source>⚠ Veraltet: Die Ebenen wurden seit der Analyse geändert – Analyse erneut starten.</source>
        <translation>⚠ Veraltet: Die Ebenen wurden seit der Analyse geändert – Analyse erneut starten.</translation>
    </message>
    <message>
        <source>⚠ Veraltet: Motivbreite, Mindest-Stegbreite oder Sprühpistole wurden seit der Analyse geändert – Analyse erneut starten.</source>
        <translation>⚠ Veraltet: Motivbreite, Mindest-Stegbreite oder Sprühpistole wurden seit der Analyse geändert – Analyse erneut starten.</translation>
    </message>
    <message>
        <source>✓ Keine Stelle, an der Hell über Dunkel gesprüht wird.</source>
        <translation>✓ Keine Stelle, an der Hell über Dunkel gesprüht wird.</translation>
    </message>
    <message>
        <source>Reihenfolge hell → dunkel anwenden</source>
        <translation>Reihenfolge hell → dunkel anwenden</translation>
    </message>
    <message>
        <source>Ordnet die Ebenen neu. Mit Rückgängig (⌘Z) lässt sich das wieder zurücknehmen; die Sprüh-Simulation zeigt den Unterschied.</source>
        <translation>Ordnet die Ebenen neu. Mit Rückgängig (Strg+Z) lässt sich das wieder zurücknehmen; die Sprüh-Simulation zeigt den Unterschied.</translation>
    </message>
    <message>
        <source>SCHWACHSTELLEN BEHEBEN</source>
        <translation>SCHWACHSTELLEN BEHEBEN</translation>
    </message>
    <message>
        <source>Verschmelzen: dünne Stege fallen weg, die Öffnungen daneben werden eins. Verbreitern: Stege werden auf die Mindestbreite verstärkt, die Öffnungen daneben etwas kleiner.</source>
        <translation>Verschmelzen: dünne Stege fallen weg, die Öffnungen daneben werden eins. Verbreitern: Stege werden auf die Mindestbreite verstärkt, die Öffnungen daneben etwas kleiner.</translation>
    </message>
    <message>
        <source>Alle Schwachstellen beheben</source>
        <translation>Alle Schwachstellen beheben</translation>
    </message>
    <message>
        <source>Prüft Sprühreihenfolge, Überspray, Farbverbrauch und zu dünne Stege der aktuellen Schablonen.</source>
        <translation>Prüft Sprühreihenfolge, Überspray, Farbverbrauch und zu dünne Stege der aktuellen Schablonen.</translation>
    </message>
    <message>
        <source>Mindest-Stegbreite (%@):</source>
        <translation>Mindest-Stegbreite (%@):</translation>
    </message>
    <message>
        <source>Folienstege schmaler als dieser Wert gelten als bruchgefährdet.</source>
        <translation>Folienstege schmaler als dieser Wert gelten als bruchgefährdet.</translation>
    </message>
    <message>
        <source>Schwachstellen in der Vorschau (rot)</source>
        <translation>Schwachstellen in der Vorschau (rot)</translation>
    </message>
    <message>
        <source>PRO FOLIE</source>
        <translation>PRO FOLIE</translation>
    </message>
    <message>
        <source>Farbe gesamt ≈ %.1f ml inkl. 20 %% Reserve (Richtwert, abhängig von Düse und Verdünnung).</source>
        <translation>Farbe gesamt ≈ %.1f ml inkl. 20 %% Reserve (Richtwert, abhängig von Düse und Verdünnung).</translation>
    </message>
    <message>
        <source>KOSTEN &amp; ZEIT</source>
        <translation>KOSTEN &amp; ZEIT</translation>
    </message>
    <message>
        <source>Folie €/m²</source>
        <translation>Folie €/m²</translation>
    </message>
    <message>
        <source>Std. €/h</source>
        <translation>Std. €/h</translation>
    </message>
    <message>
        <source>Farbe €/ml</source>
        <translation>Farbe €/ml</translation>
    </message>
    <message>
        <source>Folie: %d × %.3f m² = %.2f €</source>
        <translation>Folie: %d × %.3f m² = %.2f €</translation>
    </message>
    <message>
        <source>Schneiden: %d min %02d s = %.2f €</source>
        <translation>Schneiden: %d min %02d s = %.2f €</translation>
    </message>
    <message>
        <source>Farbe: %.1f ml = %.2f €</source>
        <translation>Farbe: %.1f ml = %.2f €</translation>
    </message>
    <message>
        <source>Farbe: Analyse starten für den Verbrauch</source>
        <translation>Farbe: Analyse starten für den Verbrauch</translation>
    </message>
    <message>
        <source>Folie %@ · %@</source>
        <translation>Folie %@ · %@</translation>
    </message>
    <message>
        <source>Mischung (CMYK-Näherung): C %.0f · M %.0f · Y %.0f · K %.0f %%</source>
        <translation>Mischung (CMYK-Näherung): C %.0f · M %.0f · Y %.0f · K %.0f %%</translation>
    </message>
    <message>
        <source>⚠ Überspray hoch (%@ auf fertige Nachbarflächen) – abkleben/maskieren</source>
        <translation>⚠ Überspray hoch (%@ auf fertige Nachbarflächen) – abkleben/maskieren</translation>
    </message>
    <message>
        <source>Überspray mittel (%@) – Rand beobachten</source>
        <translation>Überspray mittel (%@) – Rand beobachten</translation>
    </message>
    <message>
        <source>Überspray niedrig</source>
        <translation>Überspray niedrig</translation>
    </message>
    <message>
        <source>⚠ %@ bruchgefährdete Stelle(n) – rot in der Vorschau</source>
        <translation>⚠ %@ bruchgefährdete Stelle(n) – rot in der Vorschau</translation>
    </message>
    <message>
        <source>Alles in Ordnung</source>
        <translation>Alles in Ordnung</translation>
    </message>
    <message>
        <source>Prüfergebnis</source>
        <translation>Prüfergebnis</translation>
    </message>
    <message>
        <source>Keine Auffälligkeiten gefunden.</source>
        <translation>Keine Auffälligkeiten gefunden.</translation>
    </message>
    <message>
        <source>Projekt-Bericht sichern</source>
        <translation>Projekt-Bericht sichern</translation>
    </message>
    <message>
        <source>Es gibt keine Schablonen oder keine gültige Motivbreite für den Bericht.</source>
        <translation>Es gibt keine Schablonen oder keine gültige Motivbreite für den Bericht.</translation>
    </message>
    <message>
        <source>Bericht gesichert: %@</source>
        <translation>Bericht gesichert: %@</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht geschrieben werden.</source>
        <translation>Die Datei „%@“ konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Der Projekt-Bericht wurde nicht gesichert.</source>
        <translation>Der Projekt-Bericht wurde nicht gesichert.</translation>
    </message>
    <message>
        <source>EXPORT-PRÜFUNG &amp; BERICHT</source>
        <translation>EXPORT-PRÜFUNG &amp; BERICHT</translation>
    </message>
    <message>
        <source>Vor dem Export prüfen und warnen</source>
        <translation>Vor dem Export prüfen und warnen</translation>
    </message>
    <message>
        <source>Prüft vor jedem Export: Plotterbett, Passmarken, leere Folien, winzige Öffnungen und Inseln.</source>
        <translation>Prüft vor jedem Export: Plotterbett, Passmarken, leere Folien, winzige Öffnungen und Inseln.</translation>
    </message>
    <message>
        <source>Jetzt prüfen</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>Projekt-Bericht als PDF</source>
        <translation>Projekt-Bericht als PDF</translation>
    </message>
    <message>
        <source>Eine Seite mit Motiv, Folien, Farbmischungen, Reihenfolge, Maßen, Kosten und Hinweisen.</source>
        <translation>Eine Seite mit Motiv, Folien, Farbmischungen, Reihenfolge, Maßen, Kosten und Hinweisen.</translation>
    </message>
    <message>
        <source>Bericht wird geschrieben …</source>
        <translation>Bericht wird geschrieben …</translation>
    </message>
    <message>
        <source>Weichheit (Düsenabstand)</source>
        <translation>Weichheit (Düsenabstand)</translation>
    </message>
    <message>
        <source>Je größer, desto weicher und breiter läuft die Farbe an den Kanten aus.</source>
        <translation>Je größer, desto weicher und breiter läuft die Farbe an den Kanten aus.</translation>
    </message>
    <message>
        <source>Körnung</source>
        <translation>Körnung</translation>
    </message>
    <message>
        <source>Ungleichmäßige Farbabgabe, wie feine Sprühpunkte.</source>
        <translation>Ungleichmäßige Farbabgabe, wie feine Sprühpunkte.</translation>
    </message>
    <message>
        <source>Spritzer</source>
        <translation>Spritzer</translation>
    </message>
    <message>
        <source>Einzelne Farbtropfen neben den Kanten (Overspray).</source>
        <translation>Einzelne Farbtropfen neben den Kanten (Overspray).</translation>
    </message>
    <message>
        <source>Farbdeckung</source>
        <translation>Farbdeckung</translation>
    </message>
    <message>
        <source>Wie deckend die Farbe aufgetragen wird.</source>
        <translation>Wie deckend die Farbe aufgetragen wird.</translation>
    </message>
    <message>
        <source>Zeigt das Motiv so, wie es nach dem Sprühen durch die Schablonen aussehen würde: weiche Kanten, Körnung und Spritzer. Die Ebenen werden in der Reihenfolge der Liste gesprüht.</source>
        <translation>Zeigt das Motiv so, wie es nach dem Sprühen durch die Schablonen aussehen würde: weiche Kanten, Körnung und Spritzer. Die Ebenen werden in der Reihenfolge der Liste gesprüht.</translation>
    </message>
    <message>
        <source>Mein Profil (Foto-kalibriert)</source>
        <translation>Mein Profil (Foto-kalibriert)</translation>
    </message>
    <message>
        <source>Eigene Einstellung</source>
        <translation>Eigene Einstellung</translation>
    </message>
    <message>
        <source>Vorkonfigurierte Sprühcharakteristik nach Düsengröße. Richtwerte, keine Herstellermessung – die Regler darunter lassen sich frei anpassen (dann wird „Eigene Einstellung“ gewählt).</source>
        <translation>Vorkonfigurierte Sprühcharakteristik nach Düsengröße. Richtwerte, keine Herstellermessung – die Regler darunter lassen sich frei anpassen (dann wird „Eigene Einstellung“ gewählt).</translation>
    </message>
    <message>
        <source>Düse %@ · Sprühbreite ca. %@</source>
        <translation>Düse %@ · Sprühbreite ca. %@</translation>
    </message>
    <message>
        <source>Mein kalibriertes Profil</source>
        <translation>Mein kalibriertes Profil</translation>
    </message>
    <message>
        <source>Eigene Sprühcharakteristik</source>
        <translation>Eigene Sprühcharakteristik</translation>
    </message>
    <message>
        <source>Sprühen abspielen</source>
        <translation>Sprühen abspielen</translation>
    </message>
    <message>
        <source>Spielt den Sprühvorgang Ebene für Ebene ab.</source>
        <translation>Spielt den Sprühvorgang Ebene für Ebene ab.</translation>
    </message>
    <message>
        <source>Würfelt Körnung und Spritzer neu.</source>
        <translation>Würfelt Körnung und Spritzer neu.</translation>
    </message>
    <message>
        <source>GROSSE MOTIVE – KACHELN</source>
        <translation>GROSSE MOTIVE – KACHELN</translation>
    </message>
    <message>
        <source>Bett B (%@)</source>
        <translation>Bett B (%@)</translation>
    </message>
    <message>
        <source>Bett H (%@)</source>
        <translation>Bett H (%@)</translation>
    </message>
    <message>
        <source>Überlapp</source>
        <translation>Überlapp</translation>
    </message>
    <message>
        <source>Kachelraster in der Vorschau</source>
        <translation>Kachelraster in der Vorschau</translation>
    </message>
    <message>
        <source>%d × %d = %d Kacheln à %@ × %@ Motiv (je + Rahmen und Passmarken)</source>
        <translation>%d × %d = %d Kacheln à %@ × %@ Motiv (je + Rahmen und Passmarken)</translation>
    </message>
    <message>
        <source>✓ Passt auf eine Folie – keine Aufteilung nötig.</source>
        <translation>✓ Passt auf eine Folie – keine Aufteilung nötig.</translation>
    </message>
    <message>
        <source>Kacheln exportieren (SVG + DXF)</source>
        <translation>Kacheln exportieren (SVG + DXF)</translation>
    </message>
    <message>
        <source>Schneidet jede Ebene in Kacheln, die auf das Plotterbett passen. Jede Kachel bekommt eigenen Rahmen und eigene Passmarken; benachbarte Kacheln überlappen.</source>
        <translation>Schneidet jede Ebene in Kacheln, die auf das Plotterbett passen. Jede Kachel bekommt eigenen Rahmen und eigene Passmarken; benachbarte Kacheln überlappen.</translation>
    </message>
    <message>
        <source>Bricht den Kachel-Export ab; bereits geschriebene Kacheln werden verworfen.</source>
        <translation>Bricht den Kachel-Export ab; bereits geschriebene Kacheln werden verworfen.</translation>
    </message>
    <message>
        <source>Motivbreite</source>
        <translation>Motivbreite</translation>
    </message>
    <message>
        <source>Bett-Breite</source>
        <translation>Bett-Breite</translation>
    </message>
    <message>
        <source>Bett-Höhe</source>
        <translation>Bett-Höhe</translation>
    </message>
    <message>
        <source>Rahmen</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Passmarken-Größe</source>
        <translation>Passmarken-Größe</translation>
    </message>
    <message>
        <source>Bohrungs-Durchmesser</source>
        <translation>Bohrungs-Durchmesser</translation>
    </message>
    <message>
        <source>„%@“ ist keine gültige Größe (%@). Bitte eine Zahl größer als 0 eingeben.</source>
        <translation>„%@“ ist keine gültige Größe (%@). Bitte eine Zahl größer als 0 eingeben.</translation>
    </message>
    <message>
        <source>Kachel-Export nicht möglich</source>
        <translation>Kachel-Export nicht möglich</translation>
    </message>
    <message>
        <source>Kachel-Export fehlgeschlagen</source>
        <translation>Kachel-Export fehlgeschlagen</translation>
    </message>
    <message>
        <source>Zielordner für den Kachel-Export wählen</source>
        <translation>Zielordner für den Kachel-Export wählen</translation>
    </message>
    <message>
        <source>Das Motiv wird in %@ Kacheln je Folie geteilt.</source>
        <translation>Das Motiv wird in %@ Kacheln je Folie geteilt.</translation>
    </message>
    <message>
        <source>Der Export schreibt bis zu %@ Dateien. Stimmen Motivbreite und Bettgröße? Trotzdem exportieren?</source>
        <translation>Der Export schreibt bis zu %@ Dateien. Stimmen Motivbreite und Bettgröße? Trotzdem exportieren?</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Kacheln werden exportiert …</source>
        <translation>Kacheln werden exportiert …</translation>
    </message>
    <message>
        <source>Kachel-Export abgebrochen.</source>
        <translation>Kachel-Export abgebrochen.</translation>
    </message>
    <message>
        <source>SPRÜHPROFIL AUS FOTO</source>
        <translation>SPRÜHPROFIL AUS FOTO</translation>
    </message>
    <message>
        <source>Foto laden &amp; kalibrieren</source>
        <translation>Foto laden &amp; kalibrieren</translation>
    </message>
    <message>
        <source>Foto</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Simulation</source>
        <translation>Simulation</translation>
    </message>
    <message>
        <source>Das Foto konnte nicht gelesen werden.</source>
        <translation>Das Foto konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>„%@“ ist kein lesbares Bild. Bitte ein Foto als PNG, JPEG oder TIFF wählen.</source>
        <translation>„%@“ ist kein lesbares Bild. Bitte ein Foto als PNG, JPEG oder TIFF wählen.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht gelesen werden.</source>
        <translation>Die Datei „%@“ konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ ist größer als %@ MB und wird nicht geöffnet.</source>
        <translation>Die Datei „%@“ ist größer als %@ MB und wird nicht geöffnet.</translation>
    </message>
    <message>
        <source>Für die Datei „%@“ reicht der Arbeitsspeicher nicht.</source>
        <translation>Für die Datei „%@“ reicht der Arbeitsspeicher nicht.</translation>
    </message>
    <message>
        <source>Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß.</source>
        <translation>Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß.</translation>
    </message>
    <message>
        <source>Projekt wird geöffnet...</source>
        <translation>Projekt wird geöffnet...</translation>
    </message>
    <message>
        <source>Die Projektdatei enthält mehr als %@ %@ und wird nicht geöffnet.</source>
        <translation>Die Projektdatei enthält mehr als %@ %@ und wird nicht geöffnet.</translation>
    </message>
    <message>
        <source>Bereichsänderungen</source>
        <translation>Bereichsänderungen</translation>
    </message>
    <message>
        <source>Punkte in einer Pinsel-Bereichsänderung</source>
        <translation>Punkte in einer Pinsel-Bereichsänderung</translation>
    </message>
    <message>
        <source>Maskenstriche</source>
        <translation>Maskenstriche</translation>
    </message>
    <message>
        <source>manuelle Stege</source>
        <translation>manuelle Stege</translation>
    </message>
    <message>
        <source>gespeicherte Ebenen</source>
        <translation>gespeicherte Ebenen</translation>
    </message>
    <message>
        <source>Verschachtelungsebenen</source>
        <translation>Verschachtelungsebenen</translation>
    </message>
    <message>
        <source>Einträge</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Basis-Deckweiß</source>
        <translation>Basis-Deckweiß</translation>
    </message>
    <message>
        <source>Primär-Gelb</source>
        <translation>Primär-Gelb</translation>
    </message>
    <message>
        <source>Karmin</source>
        <translation>Karmin</translation>
    </message>
    <message>
        <source>Primär-Magenta</source>
        <translation>Primär-Magenta</translation>
    </message>
    <message>
        <source>Primär-Cyan</source>
        <translation>Primär-Cyan</translation>
    </message>
    <message>
        <source>Ultramarin</source>
        <translation>Ultramarin</translation>
    </message>
    <message>
        <source>Phthalogrün</source>
        <translation>Phthalogrün</translation>
    </message>
    <message>
        <source>Siena Gebrannt</source>
        <translation>Siena Gebrannt</translation>
    </message>
    <message>
        <source>Tiefschwarz</source>
        <translation>Tiefschwarz</translation>
    </message>
    <message>
        <source>Weiß</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Schwarz</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Grau</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Hellblau</source>
        <translation>Hellblau</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Violett</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Braun</source>
        <translation>Braun</translation>
    </message>
    <message>
        <source>Hautton</source>
        <translation>Hautton</translation>
    </message>
    <message>
        <source>Highlight Weiß</source>
        <translation>Highlight Weiß</translation>
    </message>
    <message>
        <source>Hellgrau</source>
        <translation>Hellgrau</translation>
    </message>
    <message>
        <source>Mittelgrau</source>
        <translation>Mittelgrau</translation>
    </message>
    <message>
        <source>Dunkelgrau</source>
        <translation>Dunkelgrau</translation>
    </message>
    <message>
        <source>Hält den Stapel-Export nach dem Bild an, das gerade berechnet wird.</source>
        <translation>Hält den Stapel-Export nach dem Bild an, das gerade berechnet wird.</translation>
    </message>
    <message>
        <source>Hält die PNG-Serie an; bereits geschriebene Folien bleiben erhalten.</source>
        <translation>Hält die PNG-Serie an; bereits geschriebene Folien bleiben erhalten.</translation>
    </message>
    <message>
        <source>PNG-Serie: %@ von %@ Folien …</source>
        <translation>PNG-Serie: %@ von %@ Folien …</translation>
    </message>
    <message>
        <source>PNG-Serie abgebrochen: %@ von %@ Folien geschrieben.</source>
        <translation>PNG-Serie abgebrochen: %@ von %@ Folien geschrieben.</translation>
    </message>
    <message>
        <source>PNG-Serie unvollständig</source>
        <translation>PNG-Serie unvollständig</translation>
    </message>
    <message>
        <source>%@ von %@ Folien nach „%@“ geschrieben.</source>
        <translation>%@ von %@ Folien nach „%@“ geschrieben.</translation>
    </message>
    <message>
        <source>%@ Folien als PNG nach „%@“ geschrieben.</source>
        <translation>%@ Folien als PNG nach „%@“ geschrieben.</translation>
    </message>
    <message>
        <source>Auftragsblatt</source>
        <translation>Auftragsblatt</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Motiv</source>
        <translation>Motiv</translation>
    </message>
    <message>
        <source>Folie</source>
        <translation>Folie</translation>
    </message>
    <message>
        <source>Materialprofil</source>
        <translation>Materialprofil</translation>
    </message>
    <message>
        <source>Kreuze</source>
        <translation>Kreuze</translation>
    </message>
    <message>
        <source>Bohrungen</source>
        <translation>Bohrungen</translation>
    </message>
    <message>
        <source>Folien in Sprühreihenfolge</source>
        <translation>Folien in Sprühreihenfolge</translation>
    </message>
    <message>
        <source>Schnittlänge</source>
        <translation>Schnittlänge</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Summe</source>
        <translation>Summe</translation>
    </message>
    <message>
        <source>Kosten</source>
        <translation>Kosten</translation>
    </message>
    <message>
        <source>Hinweise</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>Umriss-Schablone</source>
        <translation>Umriss-Schablone</translation>
    </message>
    <message>
        <source>Silhouette: kein Motivumriss gefunden.</source>
        <translation>Silhouette: kein Motivumriss gefunden.</translation>
    </message>
    <message>
        <source>Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür.</source>
        <translation>Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür.</translation>
    </message>
    <message>
        <source>Gravur-Text weggelassen: Der Rand der Kacheln ist zu schmal dafür.</source>
        <translation>Gravur-Text weggelassen: Der Rand der Kacheln ist zu schmal dafür.</translation>
    </message>
    <message>
        <source>nicht lesbar, beschädigt oder kein Bild</source>
        <translation>nicht lesbar, beschädigt oder kein Bild</translation>
    </message>
    <message>
        <source>abgebrochen</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>zu groß zum Berechnen</source>
        <translation>zu groß zum Berechnen</translation>
    </message>
    <message>
        <source>keine Farbflächen gefunden</source>
        <translation>keine Farbflächen gefunden</translation>
    </message>
    <message>
        <source>zu wenig freier Speicher</source>
        <translation>zu wenig freier Speicher</translation>
    </message>
    <message>
        <source>Ebene %@ hat nichts zu schneiden.</source>
        <translation>Ebene %@ hat nichts zu schneiden.</translation>
    </message>
    <message>
        <source>Stapel-Export: Nicht alle Bilder wurden exportiert.</source>
        <translation>Stapel-Export: Nicht alle Bilder wurden exportiert.</translation>
    </message>
    <message>
        <source>Die Einstellungen wurden nicht gelesen: %@</source>
        <translation>Die Einstellungen wurden nicht gelesen: %@</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gesichert werden: %@</source>
        <translation>Die Einstellungen konnten nicht gesichert werden: %@</translation>
    </message>
    <message>
        <source>Die Einstellungen wurden nicht gesichert.</source>
        <translation>Die Einstellungen wurden nicht gesichert.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ lässt sich nicht lesen.</source>
        <translation>Die Datei „%@“ lässt sich nicht lesen.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ ist größer als 64 MiB.</source>
        <translation>Die Datei „%@“ ist größer als 64 MiB.</translation>
    </message>
    <message>
        <source>„%@“ ist keine gewöhnliche Datei.</source>
        <translation>„%@“ ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>Der Ordner „%@“ ist kein privater Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).</source>
        <translation>Der Ordner „%@“ ist kein privater Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).</translation>
    </message>
    <message>
        <source>Ein anderes Fenster oder Programm hält die Sperrdatei „%@“ belegt. Die Einstellungen werden gesichert, sobald sie frei ist.</source>
        <translation>Ein anderes Fenster oder Programm hält die Sperrdatei „%@“ belegt. Die Einstellungen werden gesichert, sobald sie frei ist.</translation>
    </message>
    <message>
        <source>Die Sperrdatei „%@“ lässt sich nicht verwenden (%@).</source>
        <translation>Die Sperrdatei „%@“ lässt sich nicht verwenden (%@).</translation>
    </message>
    <message>
        <source>Die Datei „%@“ lässt sich nicht schreiben (%@).</source>
        <translation>Die Datei „%@“ lässt sich nicht schreiben (%@).</translation>
    </message>
    <message>
        <source>Ein Export läuft noch.</source>
        <translation>Ein Export läuft noch.</translation>
    </message>
    <message>
        <source>Wird das Fenster jetzt geschlossen, bleibt der Export unvollständig. Warten Sie, bis er fertig ist, oder brechen Sie ihn ab.</source>
        <translation>Wird das Fenster jetzt geschlossen, bleibt der Export unvollständig. Warten Sie, bis er fertig ist, oder brechen Sie ihn ab.</translation>
    </message>
    <message>
        <source>Warten</source>
        <translation>Warten</translation>
    </message>
    <message>
        <source>Export abbrechen</source>
        <translation>Export abbrechen</translation>
    </message>
    <message>
        <source>Weiterarbeiten</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Export wird abgebrochen …</source>
        <translation>Export wird abgebrochen …</translation>
    </message>
    <message>
        <source>Export läuft</source>
        <translation>Export läuft</translation>
    </message>
    <message>
        <source>Der Export wird abgebrochen; das Fenster schließt danach.</source>
        <translation>Der Export wird abgebrochen; das Fenster schließt danach.</translation>
    </message>
    <message>
        <source>Das Fenster schließt, sobald der Export fertig ist.</source>
        <translation>Das Fenster schließt, sobald der Export fertig ist.</translation>
    </message>
    <message>
        <source>Film %@ von %@ geschrieben</source>
        <translation>Film %@ von %@ geschrieben</translation>
    </message>
    <message>
        <source>%@ von %@ Kachel-Dateien geschrieben</source>
        <translation>%@ von %@ Kachel-Dateien geschrieben</translation>
    </message>
    <message>
        <source>Das Projekt wird noch gesichert …</source>
        <translation>Das Projekt wird noch gesichert …</translation>
    </message>
    <message>
        <source>Ein Projekt wird noch geöffnet …</source>
        <translation>Ein Projekt wird noch geöffnet …</translation>
    </message>
    <message>
        <source>Ein Bild wird noch geladen …</source>
        <translation>Ein Bild wird noch geladen …</translation>
    </message>
    <message>
        <source>Das Projekt kann gesichert werden, sobald es geöffnet ist.</source>
        <translation>Das Projekt kann gesichert werden, sobald es geöffnet ist.</translation>
    </message>
    <message>
        <source>Das Projekt kann gesichert werden, sobald das Bild geladen ist.</source>
        <translation>Das Projekt kann gesichert werden, sobald das Bild geladen ist.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Inzwischen ist ein anderes Projekt geöffnet.</source>
        <translation>Die Datei „%@“ wurde nicht gespeichert: Inzwischen ist ein anderes Projekt geöffnet.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Ein Bild wird gerade geladen. Sichern Sie, sobald es geladen ist.</source>
        <translation>Die Datei „%@“ wurde nicht gespeichert: Ein Bild wird gerade geladen. Sichern Sie, sobald es geladen ist.</translation>
    </message>
    <message>
        <source>Der Ordner der Datei ist durch eine andere Sicherung gesperrt. Versuchen Sie es später noch einmal.</source>
        <translation>Der Ordner der Datei ist durch eine andere Sicherung gesperrt. Versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>Ein anderes Fenster sichert diese Datei gerade. Versuchen Sie es später noch einmal.</source>
        <translation>Ein anderes Fenster sichert diese Datei gerade. Versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>Ein anderes Programm hat die Datei beim Sichern mehrmals geändert. Eine seiner Fassungen ist jetzt in der Datei, eine andere liegt in „%@“.</source>
        <translation>Ein anderes Programm hat die Datei beim Sichern mehrmals geändert. Eine seiner Fassungen ist jetzt in der Datei, eine andere liegt in „%@“.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ enthält jetzt Ihren Stand. Sie war an anderer Stelle geändert worden; diese Fassung liegt jetzt in „%@“.</source>
        <translation>Die Datei „%@“ enthält jetzt Ihren Stand. Sie war an anderer Stelle geändert worden; diese Fassung liegt jetzt in „%@“.</translation>
    </message>
    <message>
        <source>Eine unterbrochene Sicherung hatte die vorherige Fassung von „%@“ verborgen zurückgelassen (Ihren früheren Stand oder den eines anderen Programms); sie liegt jetzt in „%@“.</source>
        <translation>Eine unterbrochene Sicherung hatte die vorherige Fassung von „%@“ verborgen zurückgelassen (Ihren früheren Stand oder den eines anderen Programms); sie liegt jetzt in „%@“.</translation>
    </message>
    <message>
        <source>Das Projekt wird noch gesichert.</source>
        <translation>Das Projekt wird noch gesichert.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wird gerade geschrieben. Mit „Warten“ wird beendet, sobald sie gesichert ist. Mit „Jetzt beenden“ wird dieses Sichern abgebrochen: Die Datei behält ihren bisherigen Inhalt, die Änderungen seitdem sind nicht gesichert. Nur wenn das Sichern die Datei in diesem Moment schon ersetzt, wird es noch abgeschlossen; dann enthält sie den neuen Stand.</source>
        <translation>Die Datei „%@“ wird gerade geschrieben. Mit „Warten“ wird beendet, sobald sie gesichert ist. Mit „Jetzt beenden“ wird dieses Sichern abgebrochen: Die Datei behält ihren bisherigen Inhalt, die Änderungen seitdem sind nicht gesichert. Nur wenn das Sichern die Datei in diesem Moment schon ersetzt, wird es noch abgeschlossen; dann enthält sie den neuen Stand.</translation>
    </message>
    <message>
        <source>Das Sichern wurde mit „Jetzt beenden“ abgebrochen. Die Datei behält ihren bisherigen Inhalt.</source>
        <translation>Das Sichern wurde mit „Jetzt beenden“ abgebrochen. Die Datei behält ihren bisherigen Inhalt.</translation>
    </message>
    <message>
        <source>Jetzt beenden</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <source>Das Bild wurde nicht geöffnet.</source>
        <translation>Das Bild wurde nicht geöffnet.</translation>
    </message>
    <message>
        <source>Ebenennamen</source>
        <translation>Ebenennamen</translation>
    </message>
    <message>
        <source>Foto Ihres Sprühergebnisses wählen</source>
        <translation>Foto Ihres Sprühergebnisses wählen</translation>
    </message>
    <message>
        <source>Vergleicht ein Foto Ihres gesprühten Ergebnisses (nur das Motiv, frontal, gleichmäßig beleuchtet) mit der Simulation und stellt Weichheit, Körnung und Spritzer passend ein. Das Ergebnis wird als „Mein Profil“ gespeichert.</source>
        <translation>Vergleicht ein Foto Ihres gesprühten Ergebnisses (nur das Motiv, frontal, gleichmäßig beleuchtet) mit der Simulation und stellt Weichheit, Körnung und Spritzer passend ein. Das Ergebnis wird als „Mein Profil“ gespeichert.</translation>
    </message>
    <message>
        <source>Summe ≈ %.2f € je Motiv inkl. Farbe</source>
        <translation>Summe ≈ %.2f € je Motiv inkl. Farbe</translation>
    </message>
    <message>
        <source>Summe ≈ %.2f € je Motiv ohne Farbe</source>
        <translation>Summe ≈ %.2f € je Motiv ohne Farbe</translation>
    </message>
    <message>
        <source>1 Bildpunkt</source>
        <translation>1 Bildpunkt</translation>
    </message>
    <message>
        <source>Stege verbreitert (1 Bildpunkt angepasst).</source>
        <translation>Stege verbreitert (1 Bildpunkt angepasst).</translation>
    </message>
    <message>
        <source>Dünne Stege entfernt (1 Bildpunkt verschmolzen).</source>
        <translation>Dünne Stege entfernt (1 Bildpunkt verschmolzen).</translation>
    </message>
    <message>
        <source>1 Datei geschrieben</source>
        <translation>1 Datei geschrieben</translation>
    </message>
    <message>
        <source>1 Datei nach „%@“ exportiert.</source>
        <translation>1 Datei nach „%@“ exportiert.</translation>
    </message>
    <message>
        <source>PNG-Serie: %@ von 1 Folie …</source>
        <translation>PNG-Serie: %@ von 1 Folie …</translation>
    </message>
    <message>
        <source>PNG-Serie abgebrochen: %@ von 1 Folie geschrieben.</source>
        <translation>PNG-Serie abgebrochen: %@ von 1 Folie geschrieben.</translation>
    </message>
    <message>
        <source>1 Folie als PNG nach „%@“ geschrieben.</source>
        <translation>1 Folie als PNG nach „%@“ geschrieben.</translation>
    </message>
    <message>
        <source>1 Schicht übernehmen</source>
        <translation>1 Schicht übernehmen</translation>
    </message>
    <message>
        <source>Empfehlung: 1 Schicht (ausgewogen)</source>
        <translation>Empfehlung: 1 Schicht (ausgewogen)</translation>
    </message>
    <message>
        <source>Kein klares Motiv gefunden – Maske mit dem Pinsel anpassen</source>
        <translation>Kein klares Motiv gefunden – Maske mit dem Pinsel anpassen</translation>
    </message>
    <message>
        <source>Das Bild hat bereits %@ Bereichsänderungen, mehr nimmt eine Projektdatei nicht auf. Die Änderung wurde nicht übernommen.</source>
        <translation>Das Bild hat bereits %@ Bereichsänderungen, mehr nimmt eine Projektdatei nicht auf. Die Änderung wurde nicht übernommen.</translation>
    </message>
    <message>
        <source>Der Pinselstrich hat mehr als %@ Punkte, mehr nimmt eine Projektdatei in einer Änderung nicht auf. Er wurde nicht übernommen.</source>
        <translation>Der Pinselstrich hat mehr als %@ Punkte, mehr nimmt eine Projektdatei in einer Änderung nicht auf. Er wurde nicht übernommen.</translation>
    </message>
    <message>
        <source>Das Projekt hat bereits %@ manuelle Stege, mehr nimmt eine Projektdatei nicht auf. Der Steg wurde nicht gesetzt.</source>
        <translation>Das Projekt hat bereits %@ manuelle Stege, mehr nimmt eine Projektdatei nicht auf. Der Steg wurde nicht gesetzt.</translation>
    </message>
    <message>
        <source>Die Hintergrundmaske hat bereits %@ Pinselpunkte, mehr nimmt eine Projektdatei nicht auf. Weitere Pinselpunkte werden nicht gesetzt.</source>
        <translation>Die Hintergrundmaske hat bereits %@ Pinselpunkte, mehr nimmt eine Projektdatei nicht auf. Weitere Pinselpunkte werden nicht gesetzt.</translation>
    </message>
    <message>
        <source>Der Name „%@“ bleibt bei der bisherigen Farbe: Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf.</source>
        <translation>Der Name „%@“ bleibt bei der bisherigen Farbe: Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf.</translation>
    </message>
    <message>
        <source>Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf. Der Name „%@“ wurde nicht vergeben.</source>
        <translation>Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf. Der Name „%@“ wurde nicht vergeben.</translation>
    </message>
    <message>
        <source>Das Projekt enthielte dann mehr als %@ %@, mehr nimmt eine Projektdatei nicht auf. Die Änderung wurde nicht übernommen.</source>
        <translation>Das Projekt enthielte dann mehr als %@ %@, mehr nimmt eine Projektdatei nicht auf. Die Änderung wurde nicht übernommen.</translation>
    </message>
    <message>
        <source>Das Projekt enthält mehr als %@ %@; eine solche Projektdatei ließe sich nicht wieder öffnen.</source>
        <translation>Das Projekt enthält mehr als %@ %@; eine solche Projektdatei ließe sich nicht wieder öffnen.</translation>
    </message>
    <message>
        <source>Die Projektdatei wäre größer als %@ MB und ließe sich nicht wieder öffnen.</source>
        <translation>Die Projektdatei wäre größer als %@ MB und ließe sich nicht wieder öffnen.</translation>
    </message>
    <message>
        <source>Die Projektdatei wäre dann größer als %@ MB, größere liest das Programm nicht. Die Änderung wurde nicht übernommen.</source>
        <translation>Die Projektdatei wäre dann größer als %@ MB, größere liest das Programm nicht. Die Änderung wurde nicht übernommen.</translation>
    </message>
    <message>
        <source>Der Name „%@“ bleibt bei der bisherigen Farbe: Die Projektdatei nähme ihn nicht mehr auf.</source>
        <translation>Der Name „%@“ bleibt bei der bisherigen Farbe: Die Projektdatei nähme ihn nicht mehr auf.</translation>
    </message>
    <message>
        <source>%@ Entfernen Sie Bereichsänderungen, Pinselpunkte der Hintergrundmaske, manuelle Stege oder Ebenennamen, bevor Sie das Projekt sichern.</source>
        <translation>%@ Entfernen Sie Bereichsänderungen, Pinselpunkte der Hintergrundmaske, manuelle Stege oder Ebenennamen, bevor Sie das Projekt sichern.</translation>
    </message>
</context>
</TS>
