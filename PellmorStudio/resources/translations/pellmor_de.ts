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
        <source>Bild laden...</source>
        <translation>Bild laden...</translation>
    </message>
    <message>
        <source>Kein Bild geladen</source>
        <translation>Kein Bild geladen</translation>
    </message>
    <message>
        <source>Berechne Schichten...</source>
        <translation>Berechne Schichten...</translation>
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
</context>
</TS>
