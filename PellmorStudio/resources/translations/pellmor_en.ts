<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Pellmor</name>
    <message>
        <source>Bild laden</source>
        <translation>Load picture</translation>
    </message>
    <message>
        <source>Weiß (Standard)</source>
        <translation>White (standard)</translation>
    </message>
    <message>
        <source>Schwarz (Dunkel)</source>
        <translation>Black (dark)</translation>
    </message>
    <message>
        <source>Holz (Natur)</source>
        <translation>Wood (natural)</translation>
    </message>
    <message>
        <source>Holz (Dunkel)</source>
        <translation>Wood (dark)</translation>
    </message>
    <message>
        <source>Aluminium (Grau)</source>
        <translation>Aluminium (grey)</translation>
    </message>
    <message>
        <source>Leinwand (Keilrahmen)</source>
        <translation>Canvas (stretched)</translation>
    </message>
    <message>
        <source>Benutzerdefiniert</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Exakte Vektor-Segmente. Ideal für Logos, Schriften, Kanten und technische Motive.</source>
        <translation>Exact vector segments. Ideal for logos, lettering, edges and technical motifs.</translation>
    </message>
    <message>
        <source>Eigene Kurvenanpassung: glatte, knotenarme Linien mit erhaltenen Ecken. Gut für Porträts und Motive mit feinen Details.</source>
        <translation>Own curve fitting: smooth lines with few nodes and preserved corners. Good for portraits and motifs with fine detail.</translation>
    </message>
    <message>
        <source>Gerade (klassisch)</source>
        <translation>Straight (classic)</translation>
    </message>
    <message>
        <source>Verjüngt (organisch)</source>
        <translation>Tapered (organic)</translation>
    </message>
    <message>
        <source>Geschwungen (organisch)</source>
        <translation>Curved (organic)</translation>
    </message>
    <message>
        <source>Natürlich (unregelmäßig)</source>
        <translation>Natural (irregular)</translation>
    </message>
    <message>
        <source>Gerade Stege mit gleichbleibender Breite.</source>
        <translation>Straight bridges of constant width.</translation>
    </message>
    <message>
        <source>Gerade Stege, die an Insel und Trägerfolie breiter auslaufen. Wirken wie Teil des Motivs und halten besser.</source>
        <translation>Straight bridges that widen towards the island and the carrier film. They look like part of the motif and hold better.</translation>
    </message>
    <message>
        <source>Leicht geschwungene, an den Enden breiter auslaufende Stege. Gut bei längeren Stegen, etwa in Haaren.</source>
        <translation>Gently curved bridges that widen at their ends. Good for longer bridges, for example in hair.</translation>
    </message>
    <message>
        <source>Unregelmäßig geschwungene Stege mit leicht schwankender Breite. Wirken wie von Hand gezeichnet, etwa wie Äste oder Gräser.</source>
        <translation>Irregularly curved bridges of slightly varying width. They look hand-drawn, like twigs or grasses.</translation>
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
        <translation>Infinity CR Plus (fine)</translation>
    </message>
    <message>
        <source>Ultra</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>Evolution (fein)</source>
        <translation>Evolution (fine)</translation>
    </message>
    <message>
        <source>Evolution (groß)</source>
        <translation>Evolution (large)</translation>
    </message>
    <message>
        <source>Infinity CR Plus (groß)</source>
        <translation>Infinity CR Plus (large)</translation>
    </message>
    <message>
        <source>Motiv öffnen (PNG, JPG …). Am besten klare Farbflächen; Verläufe vorher mit „Bild bearbeiten“ glätten.</source>
        <translation>Open a motif (PNG, JPG …). Clear areas of colour work best; smooth gradients first with “Edit picture”.</translation>
    </message>
    <message>
        <source>Projekt sichern / öffnen</source>
        <translation>Save / open project</translation>
    </message>
    <message>
        <source>Speichert alles – Bild, Ebenen, Farben, Namen, Bearbeitungen und Einstellungen – in einer .pellmor-Datei.</source>
        <translation>Saves everything – picture, layers, colours, names, edits and settings – in one .pellmor file.</translation>
    </message>
    <message>
        <source>Stege / Steg zurück</source>
        <translation>Bridges / undo bridge</translation>
    </message>
    <message>
        <source>Stege von Hand setzen: zwei Klicks auf Folie links und rechts einer Öffnung. „Steg zurück“ entfernt den letzten.</source>
        <translation>Place bridges by hand: two clicks on the film left and right of an opening. “Undo bridge” removes the last one.</translation>
    </message>
    <message>
        <source>Vorschau / Farben</source>
        <translation>Preview / colours</translation>
    </message>
    <message>
        <source>Vorschau zeigt das Ergebnis auf dem Malgrund; „Farben aus“ zeigt nur die gewählte Folie.</source>
        <translation>Preview shows the result on the painting ground; “Colours off” shows only the selected film.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Setzt alle Einstellungen auf die Grundwerte zurück; das Bild bleibt geladen.</source>
        <translation>Resets all settings to their defaults; the picture stays loaded.</translation>
    </message>
    <message>
        <source>Malgrund</source>
        <translation>Painting ground</translation>
    </message>
    <message>
        <source>Farbe des Untergrunds. Bildfarben in dieser Farbe bekommen keine Folie, der Malgrund liefert sie schon.</source>
        <translation>Colour of the surface. Picture colours of this colour get no film; the painting ground already supplies them.</translation>
    </message>
    <message>
        <source>Malgrund-Toleranz</source>
        <translation>Ground tolerance</translation>
    </message>
    <message>
        <source>Wie nah eine Bildfarbe am Malgrund liegen darf, um wegzufallen (Farbabstand ΔE). Standard 10.</source>
        <translation>How close a picture colour may be to the painting ground to be dropped (colour distance ΔE). Default 10.</translation>
    </message>
    <message>
        <source>Hintergrund entfernen</source>
        <translation>Remove background</translation>
    </message>
    <message>
        <source>Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. „Maske“ vergrößert/verkleinert die Erkennung, „Illustrations-Modus“ für gezeichnete Motive.</source>
        <translation>Detects the main subject and turns the background into the painting-ground colour. “Mask” grows/shrinks the detection, “Illustration mode” is for drawn motifs.</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Materialprofil der Folie (Stegbreite, Rand, Schnittgeschwindigkeit).</source>
        <translation>Material profile of the film (bridge width, margin, cutting speed).</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>Farbpalette für Namen und Pipette (z. B. eigene Airbrush-Farben).</source>
        <translation>Colour palette for names and the eyedropper (e.g. your own airbrush paints).</translation>
    </message>
    <message>
        <source>Vektorisierung</source>
        <translation>Vectorisation</translation>
    </message>
    <message>
        <source>„Glatte Kurven (Bézier)“ für weiche Konturen (Standard), „Präzise (Polygone)“ für harte Ecken.</source>
        <translation>“Smooth curves (Bézier)” for soft contours (default), “Precise (polygons)” for hard corners.</translation>
    </message>
    <message>
        <source>Voreinstellungen</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Aktuelle Einstellungen als Vorlage speichern und später mit einem Klick wieder anwenden.</source>
        <translation>Save the current settings as a template and apply them again later with one click.</translation>
    </message>
    <message>
        <source>Reihenfolge: hell → dunkel</source>
        <translation>Order: light → dark</translation>
    </message>
    <message>
        <source>Sortiert die Folien nach Helligkeit – helle Farben zuerst sprühen.</source>
        <translation>Sorts the films by lightness – spray light colours first.</translation>
    </message>
    <message>
        <source>PNG-Serie</source>
        <translation>PNG series</translation>
    </message>
    <message>
        <source>Speichert jede Folie als Bild, z. B. zum Ausdrucken oder Prüfen.</source>
        <translation>Saves every film as a picture, e.g. for printing or checking.</translation>
    </message>
    <message>
        <source>Stapel-Export</source>
        <translation>Batch export</translation>
    </message>
    <message>
        <source>Mehrere Bilder mit denselben Einstellungen auf einmal verarbeiten.</source>
        <translation>Process several pictures with the same settings at once.</translation>
    </message>
    <message>
        <source>Simulation in der Vorschau</source>
        <translation>Simulation in the preview</translation>
    </message>
    <message>
        <source>Zeigt, wie das Motiv gesprüht aussehen würde (weiche Kanten, Körnung, Spritzer).</source>
        <translation>Shows how the motif would look when sprayed (soft edges, grain, spatter).</translation>
    </message>
    <message>
        <source>Airbrush-Pistole / Düse</source>
        <translation>Airbrush gun / nozzle</translation>
    </message>
    <message>
        <source>Fertige Einstellungen je Pistole; „Mein Profil“ ist aus einem eigenen Sprühfoto kalibriert.</source>
        <translation>Ready-made settings per gun; “My profile” is calibrated from a photo of your own spraying.</translation>
    </message>
    <message>
        <source>Weichheit / Körnung / Spritzer / Farbdeckung</source>
        <translation>Softness / grain / spatter / coverage</translation>
    </message>
    <message>
        <source>Weichheit = Düsenabstand, Körnung = Struktur des Farbnebels, Spritzer = einzelne Tropfen, Farbdeckung = wie deckend die Farbe ist.</source>
        <translation>Softness = nozzle distance, grain = texture of the paint mist, spatter = single droplets, coverage = how opaque the paint is.</translation>
    </message>
    <message>
        <source>Analyse starten</source>
        <translation>Start analysis</translation>
    </message>
    <message>
        <source>Prüft die Folien auf zu dünne Stellen, schätzt Farbmenge, Kosten und Plotterbett-Kacheln.</source>
        <translation>Checks the films for spots that are too thin, estimates paint volume, cost and plotter-bed tiles.</translation>
    </message>
    <message>
        <source>Mindest-Stegbreite</source>
        <translation>Minimum web width</translation>
    </message>
    <message>
        <source>Folie schmaler als dieser Wert gilt als bruchgefährdet. Typisch 1,2 mm.</source>
        <translation>Film narrower than this value counts as likely to break. Typically 1.2 mm.</translation>
    </message>
    <message>
        <source>Schwachstellen beheben</source>
        <translation>Fix weak spots</translation>
    </message>
    <message>
        <source>„Verschmälern“ oder „Verbreitern“ bessert bruchgefährdete Stellen automatisch nach.</source>
        <translation>“Narrow” or “Widen” repairs spots likely to break automatically.</translation>
    </message>
    <message>
        <source>Projekt-Bericht</source>
        <translation>Project report</translation>
    </message>
    <message>
        <source>Eine Seite mit Motiv, Folien, Farben, Reihenfolge, Maßen, Kosten und Prüfhinweisen als PDF.</source>
        <translation>One page with motif, films, colours, order, dimensions, cost and check notes as a PDF.</translation>
    </message>
    <message>
        <source>Schichten (K)</source>
        <translation>Layers (K)</translation>
    </message>
    <message>
        <source>Anzahl der Farbfolien ohne den Malgrund. Mehr Schichten ergeben mehr Farbabstufungen, aber auch mehr Schneiden und Sprühen. Typisch 3–6. Der Wert ist eine Obergrenze: Ein Bild mit weniger unterscheidbaren Farben ergibt weniger Schichten, bei wenigen klaren Farben genau eine je Farbe. Fast gleiche Töne werden zusammengefasst, die Malgrundfarbe braucht keine Folie, und mehr zu erzwingen würde nur eine Farbe auf zwei Folien verteilen.</source>
        <translation>Number of colour films without the painting ground. More layers give more shades, but also more cutting and spraying. Typically 3–6. The value is an upper limit: a picture with fewer distinguishable colours gives fewer layers, exactly one per colour for a few clear colours. Nearly equal shades are merged, the painting-ground colour needs no film, and forcing more would only spread one colour over two films.</translation>
    </message>
    <message>
        <source>Schichtanzahl empfehlen</source>
        <translation>Suggest layer count</translation>
    </message>
    <message>
        <source>Schlägt eine sparsame, ausgewogene und detaillierte Schichtanzahl für das Bild vor.</source>
        <translation>Suggests an economical, a balanced and a detailed layer count for the picture.</translation>
    </message>
    <message>
        <source>Glättung</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>Wie stark Konturen vereinfacht werden. Stufe 1 sehr fein, Stufe 5 sehr glatt. Höher = weniger Knoten, sanftere Kurven. Typisch Stufe 3.</source>
        <translation>How strongly contours are simplified. Level 1 very fine, level 5 very smooth. Higher = fewer nodes, gentler curves. Typically level 3.</translation>
    </message>
    <message>
        <source>Bleed</source>
        <translation>Bleed</translation>
    </message>
    <message>
        <source>Farbflächen werden etwas größer geschnitten, damit sie sich leicht überlappen und keine Blitzer entstehen. Standard 0,25 mm, möglich 0–1 mm.</source>
        <translation>Colour areas are cut slightly larger so that they overlap a little and leave no gaps. Default 0.25 mm, possible 0–1 mm.</translation>
    </message>
    <message>
        <source>Detail-Clean</source>
        <translation>Detail clean</translation>
    </message>
    <message>
        <source>Entfernt Krümel und kleine Löcher unter der eingestellten Größe. Dünne Linien bleiben erhalten. Typisch 0,5 mm.</source>
        <translation>Removes specks and small holes below the set size. Thin lines are kept. Typically 0.5 mm.</translation>
    </message>
    <message>
        <source>Motivbreite / Rahmen</source>
        <translation>Motif width / frame</translation>
    </message>
    <message>
        <source>Breite des Motivs auf dem Malgrund und der Folienrand rundherum (dort sitzen Passermarken und Beschriftung).</source>
        <translation>Width of the motif on the painting ground and the film margin all around (where registration marks and labels sit).</translation>
    </message>
    <message>
        <source>Stegbreite / Steg-Stil</source>
        <translation>Bridge width / bridge style</translation>
    </message>
    <message>
        <source>Breite und Form der Stege, die Folieninseln halten. Breiter = stabiler, aber deutlicher sichtbar. Typisch 1,5–2,5 mm.</source>
        <translation>Width and shape of the bridges that hold the film islands. Wider = sturdier, but more visible. Typically 1.5–2.5 mm.</translation>
    </message>
    <message>
        <source>Stabile Stege</source>
        <translation>Stable bridges</translation>
    </message>
    <message>
        <source>Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (bis 1 cm²: 1, bis 10 cm²: 2, darüber 3). Der Regler begrenzt den Abstand zwischen zwei Stegen am Inselrand (Standard 60 mm).</source>
        <translation>Large islands automatically get several wider bridges spread all around (up to 1 cm²: 1, up to 10 cm²: 2, above that 3). The slider limits the distance between two bridges along the island's edge (default 60 mm).</translation>
    </message>
    <message>
        <source>Max. Steglänge</source>
        <translation>Max. bridge length</translation>
    </message>
    <message>
        <source>Kleine Inseln, die nur über längere Stege zu halten wären, werden weggelassen. 0 = keine Grenze.</source>
        <translation>Small islands that could only be held by longer bridges are left out. 0 = no limit.</translation>
    </message>
    <message>
        <source>Overcut</source>
        <translation>Overcut</translation>
    </message>
    <message>
        <source>Schnitt läuft am Konturende etwas weiter, damit sich Ausschnitte sauber lösen. Für Plotter, typisch 0,5 mm.</source>
        <translation>The cut runs on a little past the end of a contour so that cut-outs come away cleanly. For plotters, typically 0.5 mm.</translation>
    </message>
    <message>
        <source>Split (A/B)</source>
        <translation>Split (A/B)</translation>
    </message>
    <message>
        <source>Jede Farbe auf zwei Folien mit versetzten Stegen: was Teil A abdeckt, sprüht Teil B frei – keine Steg-Schatten.</source>
        <translation>Every colour on two films with offset bridges: what part A covers, part B sprays free – no bridge shadows.</translation>
    </message>
    <message>
        <source>Folien je Teil</source>
        <translation>Films per part</translation>
    </message>
    <message>
        <source>Für viele dicht beieinanderliegende Löcher: Die Öffnungen jeder Folie werden auf 2–8 Teilfolien verteilt (A1, A2 … / B1, B2 …), nah beieinanderliegende Öffnungen kommen auf verschiedene Teilfolien. So bleiben die Folien steifer. Keine neuen Stege, große Öffnungen bleiben ganz. Standard: aus.</source>
        <translation>For many holes close together: the openings of each film are spread over 2–8 part-films (A1, A2 … / B1, B2 …); openings lying close together go to different part-films. This keeps the films stiffer. No new bridges, large openings stay whole. Default: off.</translation>
    </message>
    <message>
        <source>Passmarken / Bohrung</source>
        <translation>Registration marks / drill holes</translation>
    </message>
    <message>
        <source>Marken in den Ecken zum genauen Übereinanderlegen der Folien; „Bohrung“ = runde Löcher für Stifte statt Kreuze.</source>
        <translation>Marks in the corners for laying the films exactly on top of each other; “Drill hole” = round holes for pins instead of crosses.</translation>
    </message>
    <message>
        <source>Klebefolie</source>
        <translation>Adhesive film</translation>
    </message>
    <message>
        <source>Für Maskierfilm vom Plotter: eine Folie ohne Stege, Farben werden nacheinander ausgelöst.</source>
        <translation>For plotter masking film: one film without bridges, the colours are weeded out one after another.</translation>
    </message>
    <message>
        <source>Entgitterhilfe</source>
        <translation>Weeding aid</translation>
    </message>
    <message>
        <source>Zusätzliche Schnittlinien in großen Restflächen, damit sich der Abfall leichter abziehen lässt.</source>
        <translation>Extra cut lines in large leftover areas so that the waste peels off more easily.</translation>
    </message>
    <message>
        <source>Bleach-Modus</source>
        <translation>Bleach mode</translation>
    </message>
    <message>
        <source>Für Bleichverfahren: eine einzige Schablone, freigelegt werden alle Flächen außer der dunkelsten.</source>
        <translation>For bleaching: a single stencil that exposes every area except the darkest.</translation>
    </message>
    <message>
        <source>Gravur-Text</source>
        <translation>Engraved text</translation>
    </message>
    <message>
        <source>Schreibt Projektname, Folie und Farbe in den unteren Rand (Laser-Gravur bzw. Stift).</source>
        <translation>Writes project name, film and colour into the bottom margin (laser engraving or pen).</translation>
    </message>
    <message>
        <source>Bereich einklappen</source>
        <translation>Collapse section</translation>
    </message>
    <message>
        <source>Bereich aufklappen</source>
        <translation>Expand section</translation>
    </message>
    <message>
        <source>Beschreibungen ausblenden</source>
        <translation>Hide descriptions</translation>
    </message>
    <message>
        <source>Beschreibungen einblenden</source>
        <translation>Show descriptions</translation>
    </message>
    <message>
        <source>⌘Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gefunden.</source>
        <translation>The file “%@” was not found.</translation>
    </message>
    <message>
        <source>Das Programm „gio“ zum Starten von .desktop-Dateien fehlt.</source>
        <translation>The program “gio” that starts .desktop files is missing.</translation>
    </message>
    <message>
        <source>„%@“ konnte nicht gestartet werden.</source>
        <translation>“%@” could not be started.</translation>
    </message>
    <message>
        <source>Für „%@“ ist kein Programm eingerichtet.</source>
        <translation>No program is set up for “%@”.</translation>
    </message>
    <message>
        <source>Die Bedienungsanleitung konnte nicht geöffnet werden</source>
        <translation>The user manual could not be opened</translation>
    </message>
    <message>
        <source>Verschmelzen</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>Verbreitern</source>
        <translation>Widen</translation>
    </message>
    <message>
        <source>Das Bild „%@“ konnte nicht geladen werden.</source>
        <translation>The picture “%@” could not be loaded.</translation>
    </message>
    <message>
        <source>Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.</source>
        <translation>The project file is damaged or has an unknown format.</translation>
    </message>
    <message>
        <source>Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert.</source>
        <translation>The project's picture was not found (drive not connected or file moved), and the project holds no copy of it.</translation>
    </message>
    <message>
        <source>Das Bild des Projekts wurde nicht gefunden, und die im Projekt gespeicherte Kopie konnte nicht nach „%@“ geschrieben werden: Der Ordner ist eine Verknüpfung, gehört einem anderen Benutzer oder ist nicht beschreibbar.</source>
        <translation>The project's picture was not found, and the copy kept in the project could not be written to “%@”: the folder is a link, belongs to another user or cannot be written to.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Ein Projekt wird gerade geöffnet. Sichern Sie, sobald es geöffnet ist.</source>
        <translation>The file “%@” was not saved: a project is being opened. Save once it is open.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Das Projekt wird bereits gesichert.</source>
        <translation>The file “%@” was not saved: the project is already being saved.</translation>
    </message>
    <message>
        <source>Das Projekt wird gesichert …</source>
        <translation>Saving the project …</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht gespeichert werden: Es ist kein Bild geladen.</source>
        <translation>The file “%@” could not be saved: no picture is loaded.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht gespeichert werden: %@</source>
        <translation>The file “%@” could not be saved: %@</translation>
    </message>
    <message>
        <source>Das Bild des Projekts konnte nicht gelesen werden. Die Projektdatei wurde ohne Kopie des Bildes gespeichert und lässt sich nur öffnen, solange das Bild an seinem Ort liegt.</source>
        <translation>The project's picture could not be read. The project file was saved without a copy of the picture and can only be opened while the picture stays where it is.</translation>
    </message>
    <message>
        <source>Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden.</source>
        <translation>The photo could not be read or there are no layers.</translation>
    </message>
    <message>
        <source>Kalibriere …</source>
        <translation>Calibrating …</translation>
    </message>
    <message>
        <source>Profil gespeichert: Weichheit %.1f · Körnung %.2f · Spritzer %.2f. Richtwert aus einem Foto.</source>
        <translation>Profile saved: softness %.1f · grain %.2f · spatter %.2f. Estimate from a photo.</translation>
    </message>
    <message>
        <source>Stege verbreitert (%@ Bildpunkte angepasst).</source>
        <translation>Webs widened (%@ pixels adjusted).</translation>
    </message>
    <message>
        <source>Dünne Stege entfernt (%@ Bildpunkte verschmolzen).</source>
        <translation>Thin webs removed (%@ pixels merged).</translation>
    </message>
    <message>
        <source> Mit ⌘Z rückgängig.</source>
        <translation> Undo with Ctrl+Z.</translation>
    </message>
    <message>
        <source>Keine Schwachstellen gefunden.</source>
        <translation>No weak spots found.</translation>
    </message>
    <message>
        <source>Es sind keine Schablonen vorhanden.</source>
        <translation>There are no stencils.</translation>
    </message>
    <message>
        <source>Folie %@ × %@ passt nicht auf das Plotterbett (%@ × %@). Kachel-Export in der Werkstatt-Analyse nutzen.</source>
        <translation>Film %@ × %@ does not fit the plotter bed (%@ × %@). Use the tile export in the workshop analysis.</translation>
    </message>
    <message>
        <source>Rahmen (%@) ist schmal für Passmarken (%@) – sie könnten zu nah an der Folienkante sitzen.</source>
        <translation>Frame (%@) is narrow for registration marks (%@) – they may sit too close to the film edge.</translation>
    </message>
    <message>
        <source>Bohrung Ø %@ ist sehr klein – Passstifte passen evtl. nicht.</source>
        <translation>Hole Ø %@ is very small – register pins may not fit.</translation>
    </message>
    <message>
        <source>Bohrung ist größer als die Passmarken-Größe.</source>
        <translation>The hole is larger than the registration mark size.</translation>
    </message>
    <message>
        <source>Folie %@ ist leer (nichts auszuschneiden).</source>
        <translation>Film %@ is empty (nothing to cut).</translation>
    </message>
    <message>
        <source>Folie %d ist zu %.0f %% ausgeschnitten – kaum noch Folie übrig.</source>
        <translation>Film %d is %.0f %% cut away – hardly any film left.</translation>
    </message>
    <message>
        <source>Folie %@: %@ winzige Öffnung(en) unter %@ – der Plotter schneidet sie vermutlich nicht sauber.</source>
        <translation>Film %@: %@ tiny opening(s) below %@ – the plotter will probably not cut them cleanly.</translation>
    </message>
    <message>
        <source>Folie %@: %@ winzige Folieninsel(n) unter %@ – sie fallen beim Entgittern ab.</source>
        <translation>Film %@: %@ tiny film island(s) below %@ – they fall off when weeding.</translation>
    </message>
    <message>
        <source>Folien je Teil (bis %@): %@ Folien statt %@ – Öffnungen sind auf Teilfolien verteilt, keine neuen Stege.</source>
        <translation>Part-films (up to %@): %@ films instead of %@ – openings are spread over part-films, no new bridges.</translation>
    </message>
    <message>
        <source>Folie %@: %@ Insel(n) haben weniger Stege als für ihre Größe nötig – instabil. Steg von Hand ergänzen oder Steg-Abstand verringern.</source>
        <translation>Film %@: %@ island(s) have fewer bridges than their size needs – unstable. Add a bridge by hand or decrease the bridge spacing.</translation>
    </message>
    <message>
        <source>%@ bruchgefährdete Stelle(n) laut Werkstatt-Analyse – dort „Schwachstellen beheben“ nutzen.</source>
        <translation>%@ break-prone spot(s) according to the workshop analysis – use “Fix weak spots” there.</translation>
    </message>
    <message>
        <source>Sprühreihenfolge: %@ mit heller Farbe über dunkler.</source>
        <translation>Spraying order: %@ with a light colour over a dark one.</translation>
    </message>
    <message>
        <source>Starte …</source>
        <translation>Starting …</translation>
    </message>
    <message>
        <source>Bild %@ von %@: %@</source>
        <translation>Picture %@ of %@: %@</translation>
    </message>
    <message>
        <source>Fertig: %@ von %@ exportiert</source>
        <translation>Done: %@ of %@ exported</translation>
    </message>
    <message>
        <source>, %@ Fehler</source>
        <translation>, %@ failed</translation>
    </message>
    <message>
        <source> – nicht exportiert: %@</source>
        <translation> – not exported: %@</translation>
    </message>
    <message>
        <source>Keine Schablonen zum Exportieren.</source>
        <translation>No stencils to export.</translation>
    </message>
    <message>
        <source>%@ Kacheln (%@ Dateien) nach „%@“ exportiert.</source>
        <translation>%@ tiles (%@ files) exported to “%@”.</translation>
    </message>
    <message>
        <source>Kachel-Export fehlgeschlagen: %@</source>
        <translation>Tile export failed: %@</translation>
    </message>
    <message>
        <source>%@ Schichten übernehmen</source>
        <translation>Use %@ layers</translation>
    </message>
    <message>
        <source>Schichten (K):</source>
        <translation>Layers (K):</translation>
    </message>
    <message>
        <source>Anzahl der Farbfolien. Die Malgrundfarbe zählt nicht mit.</source>
        <translation>Number of colour films. The painting-ground colour does not count.</translation>
    </message>
    <message>
        <source>%@ Schichten</source>
        <translation>%@ layers</translation>
    </message>
    <message>
        <source>Der eingestellte Wert ist eine Obergrenze. Mehr Folien würden nur eine Farbe auf zwei fast gleiche Folien verteilen.</source>
        <translation>The value set is an upper limit. More films would only spread one colour over two almost identical films.</translation>
    </message>
    <message>
        <source>Glättung:</source>
        <translation>Smoothing:</translation>
    </message>
    <message>
        <source>Konturvereinfachung: höher = glattere Konturen mit weniger Details.</source>
        <translation>Contour simplification: higher = smoother contours with less detail.</translation>
    </message>
    <message>
        <source>Stufe 1 (Sehr fein)</source>
        <translation>Level 1 (very fine)</translation>
    </message>
    <message>
        <source>Stufe 2</source>
        <translation>Level 2</translation>
    </message>
    <message>
        <source>Stufe 3 (Ausgewogen)</source>
        <translation>Level 3 (balanced)</translation>
    </message>
    <message>
        <source>Stufe 4 (Glatt)</source>
        <translation>Level 4 (smooth)</translation>
    </message>
    <message>
        <source>Stufe 5 (Sehr glatt)</source>
        <translation>Level 5 (very smooth)</translation>
    </message>
    <message>
        <source>Bleed:</source>
        <translation>Bleed:</translation>
    </message>
    <message>
        <source>Vergrößert die Ausschnitte um so viele Pixel, damit sich Farben leicht überlappen.</source>
        <translation>Enlarges the cut-outs by this many pixels so that colours overlap slightly.</translation>
    </message>
    <message>
        <source>Detail-Clean:</source>
        <translation>Detail clean:</translation>
    </message>
    <message>
        <source>Entfernt kleine Flecken und Details bis zu dieser Größe (Pixel).</source>
        <translation>Removes small specks and details up to this size (pixels).</translation>
    </message>
    <message>
        <source>Analysiere …</source>
        <translation>Analysing …</translation>
    </message>
    <message>
        <source>Analysiert die Farben des geladenen Bildes und schlägt vor, wie viele Folien für ein sparsames, ausgewogenes oder detailreiches Ergebnis nötig sind. Richtwert – der Malgrund zählt nicht mit.</source>
        <translation>Analyses the colours of the loaded picture and suggests how many films an economical, balanced or detailed result needs. A guide value – the painting ground does not count.</translation>
    </message>
    <message>
        <source>Sparsam</source>
        <translation>Economical</translation>
    </message>
    <message>
        <source>Ausgewogen</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>Detailreich</source>
        <translation>Detailed</translation>
    </message>
    <message>
        <source>Empfehlung: %@ Schichten (ausgewogen)</source>
        <translation>Recommendation: %@ layers (balanced)</translation>
    </message>
    <message>
        <source>Komplette Einstellungssätze speichern, laden und löschen.</source>
        <translation>Save, load and delete complete sets of settings.</translation>
    </message>
    <message>
        <source>Sortiert die Ebenen nach Helligkeit, helle Töne zuerst.</source>
        <translation>Sorts the layers by lightness, light tones first.</translation>
    </message>
    <message>
        <source>Exportiert jede Folie als farbiges PNG mit Transparenz (zum Prüfen oder Drucken).</source>
        <translation>Exports every film as a coloured PNG with transparency (for checking or printing).</translation>
    </message>
    <message>
        <source>Mehrere Bilder mit den aktuellen Einstellungen berechnen und je Bild ein Export-Bundle erzeugen.</source>
        <translation>Compute several pictures with the current settings and create an export bundle per picture.</translation>
    </message>
    <message>
        <source>Aktuelle Einstellungen speichern …</source>
        <translation>Save current settings …</translation>
    </message>
    <message>
        <source>Voreinstellung löschen</source>
        <translation>Delete preset</translation>
    </message>
    <message>
        <source>Ordner für die PNG-Serie wählen</source>
        <translation>Choose a folder for the PNG series</translation>
    </message>
    <message>
        <source>PNG-Serie konnte nicht geschrieben werden</source>
        <translation>The PNG series could not be written</translation>
    </message>
    <message>
        <source>Bilder für den Stapel-Export wählen</source>
        <translation>Choose pictures for the batch export</translation>
    </message>
    <message>
        <source>Zielordner für den Stapel-Export wählen</source>
        <translation>Choose the destination folder for the batch export</translation>
    </message>
    <message>
        <source>Motivbreite:</source>
        <translation>Motif width:</translation>
    </message>
    <message>
        <source>Breite des Motivs. Die Höhe folgt dem Seitenverhältnis des Bildes.</source>
        <translation>Width of the motif. The height follows the picture's aspect ratio.</translation>
    </message>
    <message>
        <source>Rahmen:</source>
        <translation>Frame:</translation>
    </message>
    <message>
        <source>Freier Rand um das Motiv, hier sitzen die Passmarken.</source>
        <translation>Free margin around the motif; the registration marks sit here.</translation>
    </message>
    <message>
        <source>Stegbreite:</source>
        <translation>Bridge width:</translation>
    </message>
    <message>
        <source>Breite der Stege in Pixeln des Arbeitsbilds.</source>
        <translation>Width of the bridges in pixels of the work image.</translation>
    </message>
    <message>
        <source>Steg-Stil:</source>
        <translation>Bridge style:</translation>
    </message>
    <message>
        <source>Form der automatischen Stege</source>
        <translation>Shape of the automatic bridges</translation>
    </message>
    <message>
        <source>Große Inseln bekommen automatisch mehrere, rundum verteilte und breitere Stege (1 cm²: 2, ab 10 cm²: 3, dazu höchstens der eingestellte Abstand entlang des Umfangs).</source>
        <translation>Large islands automatically get several wider bridges spread around them (1 cm²: 2, from 10 cm²: 3, plus at most the set distance along the rim).</translation>
    </message>
    <message>
        <source>Höchster Abstand zwischen zwei Stegen entlang des Inselrands</source>
        <translation>Largest distance between two bridges along the island rim</translation>
    </message>
    <message>
        <source>Max. Steglänge:</source>
        <translation>Max. bridge length:</translation>
    </message>
    <message>
        <source>0 = unbegrenzt (%@)</source>
        <translation>0 = unlimited (%@)</translation>
    </message>
    <message>
        <source>Kleine Reste, die weiter als dieser Wert von der Folie entfernt liegen, werden entfernt statt mit langen Stegen verbunden. Große Motivteile bleiben immer erhalten.</source>
        <translation>Small remnants farther than this from the film are removed instead of being joined by long bridges. Large parts of the motif are always kept.</translation>
    </message>
    <message>
        <source>Bohrung Ø:</source>
        <translation>Hole Ø:</translation>
    </message>
    <message>
        <source>Durchmesser, %@</source>
        <translation>Diameter, %@</translation>
    </message>
    <message>
        <source>Durchmesser (Ø) der Passbohrungen.</source>
        <translation>Diameter (Ø) of the registration holes.</translation>
    </message>
    <message>
        <source>Passkreuz:</source>
        <translation>Registration cross:</translation>
    </message>
    <message>
        <source>Größe der Passkreuze.</source>
        <translation>Size of the registration crosses.</translation>
    </message>
    <message>
        <source>Overcut (Plotter):</source>
        <translation>Overcut (plotter):</translation>
    </message>
    <message>
        <source>Überschneidung beim Plotterschnitt, damit Ecken sauber durchtrennt werden.</source>
        <translation>Overlap of the plotter cut so that corners are cut through cleanly.</translation>
    </message>
    <message>
        <source>Malgrund:</source>
        <translation>Painting ground:</translation>
    </message>
    <message>
        <source>Farbe des Materials, auf das gesprüht wird. Ebenen in dieser Farbe entfallen.</source>
        <translation>Colour of the material that is sprayed on. Layers in this colour are left out.</translation>
    </message>
    <message>
        <source>Malgrund-Toleranz:</source>
        <translation>Ground tolerance:</translation>
    </message>
    <message>
        <source>Bildfarben, die so nah an der Malgrundfarbe liegen, bekommen keine eigene Folie (Farbabstand ΔE). 0 = nur die eine Ebene, die dem Malgrund am nächsten ist. Standard 10.</source>
        <translation>Picture colours this close to the painting-ground colour get no film of their own (colour distance ΔE). 0 = only the one layer closest to the ground. Default 10.</translation>
    </message>
    <message>
        <source>Gewebe:</source>
        <translation>Weave:</translation>
    </message>
    <message>
        <source>Dichte des Leinwandgewebes in der Vorschau. Nur Optik, ändert nichts an der Berechnung.</source>
        <translation>Density of the canvas weave in the preview. Looks only; changes nothing in the computation.</translation>
    </message>
    <message>
        <source>Fein</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Mittel</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Grob</source>
        <translation>Coarse</translation>
    </message>
    <message>
        <source>Erkennt das Hauptmotiv und macht den Hintergrund zur Malgrundfarbe. Dafür entsteht keine Folie. Nicht im Bleach-Modus.</source>
        <translation>Detects the main subject and turns the background into the painting-ground colour. No film is made for it. Not in bleach mode.</translation>
    </message>
    <message>
        <source>Illustrations-Modus</source>
        <translation>Illustration mode</translation>
    </message>
    <message>
        <source>Für gezeichnete Motive: Flächen, die vom Bildrand aus nicht als Hintergrund erreichbar sind (z. B. weiße Wolke mit Schrift), bleiben Motiv. Für Fotos ausschalten.</source>
        <translation>For drawn motifs: areas that cannot be reached as background from the picture's edge (e.g. a white cloud with lettering) stay part of the motif. Switch off for photos.</translation>
    </message>
    <message>
        <source>Maske:</source>
        <translation>Mask:</translation>
    </message>
    <message>
        <source>Maske anpassen: Plus vergrößert das erkannte Motiv, Minus verkleinert es.</source>
        <translation>Adjust the mask: plus enlarges the detected subject, minus shrinks it.</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Größe des Malgrunds. Die Vorschau zeigt sie als gepunkteten Rahmen, dazu die Passermarken.</source>
        <translation>Size of the painting ground. The preview shows it as a dotted frame, with the registration marks.</translation>
    </message>
    <message>
        <source>Kein Format</source>
        <translation>No format</translation>
    </message>
    <message>
        <source>Eigenes Format</source>
        <translation>Custom format</translation>
    </message>
    <message>
        <source>Hoch</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Quer</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>Breite × Höhe:</source>
        <translation>Width × height:</translation>
    </message>
    <message>
        <source>Material:</source>
        <translation>Material:</translation>
    </message>
    <message>
        <source>Materialprofil mit Stegbreite, Rahmen und Schnittgeschwindigkeit.</source>
        <translation>Material profile with bridge width, frame and cutting speed.</translation>
    </message>
    <message>
        <source>Materialprofile anlegen &amp; bearbeiten</source>
        <translation>Create &amp; edit material profiles</translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation>Palette:</translation>
    </message>
    <message>
        <source>Farbpalette für Ebenennamen und die Pipette.</source>
        <translation>Colour palette for layer names and the pipette.</translation>
    </message>
    <message>
        <source>Farbpaletten verwalten</source>
        <translation>Manage colour palettes</translation>
    </message>
    <message>
        <source>Vektorisierung:</source>
        <translation>Vectorisation:</translation>
    </message>
    <message>
        <source>Präzise (Polygone)</source>
        <translation>Precise (polygons)</translation>
    </message>
    <message>
        <source>Glatte Kurven (Bézier)</source>
        <translation>Smooth curves (Bézier)</translation>
    </message>
    <message>
        <source>Teilt jede Ebene in Folie A und B mit versetzten Stegen, damit Stege beim Sprühen überdeckt werden.</source>
        <translation>Splits every layer into films A and B with offset bridges so that the bridges are covered when spraying.</translation>
    </message>
    <message>
        <source>Bohrung</source>
        <translation>Drill hole</translation>
    </message>
    <message>
        <source>Passmarken als Bohrung statt als Kreuz.</source>
        <translation>Registration marks as drill holes instead of crosses.</translation>
    </message>
    <message>
        <source>Folien je Teil:</source>
        <translation>Films per part:</translation>
    </message>
    <message>
        <source>Verteilt die Öffnungen jeder Folie auf mehrere Teilfolien (A1, A2 … / B1, B2 …), damit die Folien bei vielen Löchern steifer bleiben. Keine neuen Stege, jede Öffnung bleibt ganz.</source>
        <translation>Spreads the openings of each film over several part-films (A1, A2 … / B1, B2 …) so that films with many holes stay stiffer. No new bridges; every opening stays whole.</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Passmarken</source>
        <translation>Registration marks</translation>
    </message>
    <message>
        <source>Schneidet Passmarken (Kreuze oder Bohrungen) in die Ecken. Bei Klebefolie und Bleach wird die Option automatisch abgewählt, da nur eine Folie bzw. Schablone verwendet wird.</source>
        <translation>Cuts registration marks (crosses or drill holes) into the corners. With adhesive film and bleach the option is switched off automatically, as only one film or stencil is used.</translation>
    </message>
    <message>
        <source>Modus für Klebe-/Maskierfolie: eine Folie ohne Stege.</source>
        <translation>Mode for adhesive/masking film: one film without bridges.</translation>
    </message>
    <message>
        <source>Fügt Hilfslinien hinzu, die das Entgittern erleichtern.</source>
        <translation>Adds helper lines that make weeding easier.</translation>
    </message>
    <message>
        <source>Invertierte Logik für Bleach-Textil (dunkle Shirts).</source>
        <translation>Inverted logic for bleach textiles (dark shirts).</translation>
    </message>
    <message>
        <source>Graviert Ebenennummer und Name in die Folie.</source>
        <translation>Engraves the layer number and name into the film.</translation>
    </message>
    <message>
        <source>Entgitter-Raster:</source>
        <translation>Weeding grid:</translation>
    </message>
    <message>
        <source>Kantenlänge der Entgitter-Felder. Die Rasterlinien teilen große Flächen in kleine, einzeln entgitterbare Felder.</source>
        <translation>Edge length of the weeding cells. The grid lines divide large areas into small cells that can be weeded one by one.</translation>
    </message>
    <message>
        <source>Sicherheitsabstand:</source>
        <translation>Clearance:</translation>
    </message>
    <message>
        <source>Mindestabstand, den Entgitterlinien parallel zu Motivlinien einhalten. Sie dürfen auf Motivlinien treffen, aber nicht so nah daneben verlaufen, dass die Folie bei stumpfem Messer reißt.</source>
        <translation>Minimum distance weeding lines keep when running parallel to motif lines. They may meet motif lines but must not run so close beside them that the film tears with a blunt blade.</translation>
    </message>
    <message>
        <source>1 Schicht</source>
        <translation>1 layer</translation>
    </message>
    <message>
        <source>%@ gewählt – das Bild ergibt %@.</source>
        <translation>%@ chosen – the picture gives %@.</translation>
    </message>
    <message>
        <source>Das Bild besteht aus wenigen klaren Farben – jede bekommt genau eine Folie.</source>
        <translation>The picture consists of a few clear colours – each gets exactly one film.</translation>
    </message>
    <message>
        <source>Fast gleiche Farbtöne wurden zusammengelegt.</source>
        <translation>Almost identical shades were merged.</translation>
    </message>
    <message>
        <source>Töne nahe der Malgrundfarbe brauchen keine Folie (Malgrund-Toleranz).</source>
        <translation>Tones close to the painting-ground colour need no film (ground tolerance).</translation>
    </message>
    <message>
        <source>Mehr Farben unterscheidet das Bild nicht.</source>
        <translation>The picture does not distinguish more colours.</translation>
    </message>
    <message>
        <source>%@ dunkle Stelle(n) (zusammen %@ mm²) bekommen keine Folie.</source>
        <translation>%@ dark spot(s) (%@ mm² in total) get no film.</translation>
    </message>
    <message>
        <source>Detail-Clean niedriger stellen (aktuell Stufe %@), damit feine Linien bleiben. Linien unter etwa 1,2 mm sind als Folie kaum schneidbar – im Original verbreitern oder weglassen.</source>
        <translation>Set detail clean lower (currently level %@) so that fine lines stay. Lines under about 1.2 mm can hardly be cut as film – widen them in the original or leave them out.</translation>
    </message>
    <message>
        <source>Detail-Clean steht hoch (Stufe %@).</source>
        <translation>Detail clean is set high (level %@).</translation>
    </message>
    <message>
        <source>Kleine Details werden entfernt. Bei feinen Motiven eine Stufe niedriger stellen und das Ergebnis in der Vorschau prüfen.</source>
        <translation>Small details are removed. For fine motifs set it one level lower and check the result in the preview.</translation>
    </message>
    <message>
        <source>Hohe Malgrund-Toleranz (%@): auch hellere Töne gelten als Malgrund.</source>
        <translation>High ground tolerance (%@): lighter tones count as painting ground too.</translation>
    </message>
    <message>
        <source>Wenn helle Bildstellen fehlen: Toleranz senken. Nur Töne, die wirklich wie der Malgrund aussehen, sollen ohne Folie bleiben.</source>
        <translation>If light parts of the picture are missing: lower the tolerance. Only tones that really look like the painting ground should stay without film.</translation>
    </message>
    <message>
        <source>%@ %% des Bildes gelten als Malgrund und bekommen keine Folie.</source>
        <translation>%@ %% of the picture count as painting ground and get no film.</translation>
    </message>
    <message>
        <source>Stimmt das nicht, Malgrundfarbe prüfen oder die Toleranz senken. Bei hellem Papier ist das normal.</source>
        <translation>If that is wrong, check the painting-ground colour or lower the tolerance. With light paper this is normal.</translation>
    </message>
    <message>
        <source>Steg %@ mm ist schmaler als der Mindeststeg %@ mm.</source>
        <translation>Bridge %@ mm is narrower than the minimum web %@ mm.</translation>
    </message>
    <message>
        <source>Die Folie kann an den Stegen reißen. Stegbreite auf mindestens den Mindeststeg erhöhen oder ein stabileres Material wählen.</source>
        <translation>The film may tear at the bridges. Raise the bridge width to at least the minimum web or choose a sturdier material.</translation>
    </message>
    <message>
        <source>Hoher Bleed (%@ mm): die Farben überlappen deutlich.</source>
        <translation>High bleed (%@ mm): the colours overlap clearly.</translation>
    </message>
    <message>
        <source>Feine Details können verdeckt werden. Für Fotos genügt meist 0,25 bis 0,5 mm.</source>
        <translation>Fine details may be covered. For photos 0.25 to 0.5 mm is usually enough.</translation>
    </message>
    <message>
        <source>Starke Glättung (Stufe %@).</source>
        <translation>Strong smoothing (level %@).</translation>
    </message>
    <message>
        <source>Ecken und Spitzen werden gerundet und können kleine Spalte (um 1 mm) öffnen. Bei spitzen Formen die Glättung auf Stufe 2 bis 3 senken.</source>
        <translation>Corners and tips are rounded and may open small gaps (about 1 mm). For pointed shapes lower the smoothing to level 2 to 3.</translation>
    </message>
    <message>
        <source>%@ Folien.</source>
        <translation>%@ films.</translation>
    </message>
    <message>
        <source>Jede Folie bringt zusätzliche Passungenauigkeit und Arbeit. Weniger Schichten (K) wählen oder die Farben im Bild vorher zusammenfassen.</source>
        <translation>Every film adds registration error and work. Choose fewer layers (K) or merge the picture's colours beforehand.</translation>
    </message>
    <message>
        <source>Großer Abstand zwischen Stegen (%@ mm).</source>
        <translation>Large distance between bridges (%@ mm).</translation>
    </message>
    <message>
        <source>Große Teile können sich verziehen. Abstand auf etwa 40 bis 60 mm senken.</source>
        <translation>Large parts may warp. Lower the distance to about 40 to 60 mm.</translation>
    </message>
    <message>
        <source>Stabile Stege sind aus.</source>
        <translation>Stable bridges are off.</translation>
    </message>
    <message>
        <source>Lange Stege können sich verziehen. Stabile Stege einschalten, besonders bei großen Inseln.</source>
        <translation>Long bridges may warp. Switch stable bridges on, especially for large islands.</translation>
    </message>
    <message>
        <source>%@ Insel(n) hängen nur an wenigen oder dünnen Stegen.</source>
        <translation>%@ island(s) hang on only a few or thin bridges.</translation>
    </message>
    <message>
        <source>Steg-Abstand verringern, Stegbreite vergrößern oder die Stege dort von Hand ergänzen.</source>
        <translation>Decrease the bridge spacing, widen the bridges or add bridges there by hand.</translation>
    </message>
    <message>
        <source>Geteilte Folie einschalten, dann übernimmt Teil B die Verbindung. Sonst Stege von Hand ergänzen.</source>
        <translation>Switch split films on, then part B takes over the connection. Otherwise add bridges by hand.</translation>
    </message>
    <message>
        <source>%@ Akzentfarben.</source>
        <translation>%@ accent colours.</translation>
    </message>
    <message>
        <source>Jede Akzentfarbe bringt eine zusätzliche Folie. Nur für wirklich wichtige kleine Farben verwenden.</source>
        <translation>Every accent colour adds a film. Use them only for really important small colours.</translation>
    </message>
    <message>
        <source>Bleed steht auf 0.</source>
        <translation>Bleed is set to 0.</translation>
    </message>
    <message>
        <source>Zwischen den Farben können schmale Spalte bleiben. Bleed auf 0,25 mm (Stufe 1) stellen, wenn die Farben lückenlos aneinander grenzen sollen.</source>
        <translation>Narrow gaps may remain between the colours. Set bleed to 0.25 mm (level 1) if the colours should meet without gaps.</translation>
    </message>
    <message>
        <source>Der Hintergrund wird entfernt.</source>
        <translation>The background is removed.</translation>
    </message>
    <message>
        <source>Die Fläche außerhalb des Motivs bekommt keine Folie. Die Umriss-Schablone mit exportieren und mitschneiden, sonst fehlt der Rand.</source>
        <translation>The area outside the motif gets no film. Export and cut the outline stencil too, or the edge will be missing.</translation>
    </message>
    <message>
        <source>Hinweis ausblenden</source>
        <translation>Hide hint</translation>
    </message>
    <message>
        <source>Bilder</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>VORLAGE &amp; ANSICHT</source>
        <translation>TEMPLATE &amp; VIEW</translation>
    </message>
    <message>
        <source>MATERIAL &amp; PROFILE</source>
        <translation>MATERIAL &amp; PROFILES</translation>
    </message>
    <message>
        <source>FARBSEPARATION &amp; DETAILS</source>
        <translation>COLOUR SEPARATION &amp; DETAILS</translation>
    </message>
    <message>
        <source>GEOMETRIE &amp; PASSMARKEN</source>
        <translation>GEOMETRY &amp; REGISTRATION</translation>
    </message>
    <message>
        <source>FERTIGUNGS-MODUS</source>
        <translation>PRODUCTION MODE</translation>
    </message>
    <message>
        <source>EXTRAS</source>
        <translation>EXTRAS</translation>
    </message>
    <message>
        <source>SPRÜH-SIMULATION</source>
        <translation>SPRAY SIMULATION</translation>
    </message>
    <message>
        <source>WERKSTATT-ANALYSE</source>
        <translation>WORKSHOP ANALYSIS</translation>
    </message>
    <message>
        <source>Anderes Bild als Vorlage laden. Die Einstellungen bleiben erhalten.</source>
        <translation>Load another picture as the template. The settings are kept.</translation>
    </message>
    <message>
        <source>Projekt sichern</source>
        <translation>Save project</translation>
    </message>
    <message>
        <source>Speichert Einstellungen, manuelle Stege, Ebenennamen und Maske als .pellmor-Datei.</source>
        <translation>Saves settings, manual bridges, layer names and mask as a .pellmor file.</translation>
    </message>
    <message>
        <source>Projekt öffnen</source>
        <translation>Open project</translation>
    </message>
    <message>
        <source>Öffnet ein gespeichertes Projekt (.pellmor).</source>
        <translation>Opens a saved project (.pellmor).</translation>
    </message>
    <message>
        <source>Steg: AKTIV</source>
        <translation>Bridge: ACTIVE</translation>
    </message>
    <message>
        <source>Stege</source>
        <translation>Bridges</translation>
    </message>
    <message>
        <source>Manuelle Stege setzen: erst Startpunkt, dann Endpunkt auf einer Kontur anklicken.</source>
        <translation>Place manual bridges: click the start point, then the end point on a contour.</translation>
    </message>
    <message>
        <source>Vorschau: AN</source>
        <translation>Preview: ON</translation>
    </message>
    <message>
        <source>Vorschau: AUS</source>
        <translation>Preview: OFF</translation>
    </message>
    <message>
        <source>Blendet die berechneten Schnittkonturen der aktiven Ebene ein oder aus.</source>
        <translation>Shows or hides the computed cut contours of the active layer.</translation>
    </message>
    <message>
        <source>Steg zurück</source>
        <translation>Undo bridge</translation>
    </message>
    <message>
        <source>Entfernt den zuletzt gesetzten manuellen Steg der aktiven Ebene.</source>
        <translation>Removes the manual bridge placed last on the active layer.</translation>
    </message>
    <message>
        <source>Setzt alle Einstellungen auf die Grundwerte zurück (Schichten, Glättung, Stege, Malgrund, Maße, Maske, Ebenennamen). Das Bild bleibt geladen.</source>
        <translation>Resets all settings to their defaults (layers, smoothing, bridges, painting ground, sizes, mask, layer names). The picture stays loaded.</translation>
    </message>
    <message>
        <source>Farben: AN</source>
        <translation>Colours: ON</translation>
    </message>
    <message>
        <source>Farben: AUS</source>
        <translation>Colours: OFF</translation>
    </message>
    <message>
        <source>Blendet das Originalbild unter den Konturen ein oder aus.</source>
        <translation>Shows or hides the original picture under the contours.</translation>
    </message>
    <message>
        <source>Pellmor-Projekt speichern</source>
        <translation>Save Pellmor project</translation>
    </message>
    <message>
        <source>Projekt konnte nicht gespeichert werden</source>
        <translation>The project could not be saved</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht geschrieben werden.</source>
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>Pellmor-Projekt öffnen</source>
        <translation>Open Pellmor project</translation>
    </message>
    <message>
        <source>Projekt konnte nicht geöffnet werden</source>
        <translation>The project could not be opened</translation>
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
        <translation>Stretcher frame</translation>
    </message>
    <message>
        <source>Keilrahmen US</source>
        <translation>Stretcher frame US</translation>
    </message>
    <message>
        <source>Mylar-Folie 0.125 mm (Laser)</source>
        <translation>Mylar film 0.125 mm (laser)</translation>
    </message>
    <message>
        <source>Mylar-Folie 0.190 mm (Laser)</source>
        <translation>Mylar film 0.190 mm (laser)</translation>
    </message>
    <message>
        <source>Schablonenkarton 250g (Laser)</source>
        <translation>Stencil card 250 g (laser)</translation>
    </message>
    <message>
        <source>Klebefolie / Maskierfilm (Plotter)</source>
        <translation>Adhesive film / masking film (plotter)</translation>
    </message>
    <message>
        <source>Acrylglas 2.0 mm (Laser Schablone)</source>
        <translation>Acrylic glass 2.0 mm (laser stencil)</translation>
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
        <translation>Standard colours</translation>
    </message>
    <message>
        <source>Monochrom / Shading</source>
        <translation>Monochrome / shading</translation>
    </message>
    <message>
        <source>Standard Airbrush</source>
        <translation>Standard airbrush</translation>
    </message>
    <message>
        <source>Änderungen speichern?</source>
        <translation>Save changes?</translation>
    </message>
    <message>
        <source>Im Projekt „%@“ gibt es Änderungen, die noch nicht gespeichert sind.</source>
        <translation>The project “%@” has changes that have not been saved yet.</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Nicht speichern</source>
        <translation>Don’t Save</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Projekt gespeichert</source>
        <translation>Project saved</translation>
    </message>
    <message>
        <source>Alles zurücksetzen?</source>
        <translation>Reset everything?</translation>
    </message>
    <message>
        <source>Alle Einstellungen, manuellen Stege, Ebenennamen und Maskenstriche gehen auf die Grundwerte zurück. Das Bild bleibt geladen.</source>
        <translation>All settings, manual bridges, layer names and mask strokes return to their defaults. The picture stays loaded.</translation>
    </message>
    <message>
        <source>Zurücksetzen</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Voreinstellung speichern</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>Speichert Schichten, Glättung, Stege, Malgrund, Maße und weitere Einstellungen unter diesem Namen.</source>
        <translation>Saves layers, smoothing, bridges, painting ground, dimensions and further settings under this name.</translation>
    </message>
    <message>
        <source>Sichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Materialprofile &amp; Schnittgeschwindigkeiten</source>
        <translation>Material profiles &amp; cutting speeds</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Wähle ein Profil aus der linken Liste</source>
        <translation>Choose a profile from the list on the left</translation>
    </message>
    <message>
        <source>Profil-Eigenschaften</source>
        <translation>Profile properties</translation>
    </message>
    <message>
        <source>Profilname:</source>
        <translation>Profile name:</translation>
    </message>
    <message>
        <source>Schnittgeschwindigkeit:</source>
        <translation>Cutting speed:</translation>
    </message>
    <message>
        <source>Randzugabe (Rahmen):</source>
        <translation>Margin (frame):</translation>
    </message>
    <message>
        <source>Überlappung (Bleed):</source>
        <translation>Overlap (bleed):</translation>
    </message>
    <message>
        <source>Detail-Clean-Filter:</source>
        <translation>Detail clean filter:</translation>
    </message>
    <message>
        <source>Als aktives Profil auswählen</source>
        <translation>Choose as active profile</translation>
    </message>
    <message>
        <source>%@ • Steg: %@ • Rand: %@</source>
        <translation>%@ • Bridge: %@ • Margin: %@</translation>
    </message>
    <message>
        <source>Neues Materialprofil</source>
        <translation>New material profile</translation>
    </message>
    <message>
        <source>Neue Palette...</source>
        <translation>New palette...</translation>
    </message>
    <message>
        <source>Neue Farbe</source>
        <translation>New colour</translation>
    </message>
    <message>
        <source>Farbname</source>
        <translation>Colour name</translation>
    </message>
    <message>
        <source>Farbe</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Einheit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Weitere Bereiche</source>
        <translation>More sections</translation>
    </message>
    <message>
        <source>Alle Beschreibungen einblenden</source>
        <translation>Show all descriptions</translation>
    </message>
    <message>
        <source>Alle Beschreibungen ausblenden</source>
        <translation>Hide all descriptions</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Öffnen …</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>Sichern unter …</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>Pellmor-Projekt</source>
        <translation>Pellmor project</translation>
    </message>
    <message>
        <source>PDF-Dokument</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <source>Automatische Sicherung nicht geschrieben: %@</source>
        <translation>Autosave not written: %@</translation>
    </message>
    <message>
        <source>Automatische Sicherung nicht geschrieben: Ihr Ordner ist kein privater Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).</source>
        <translation>Autosave not written: its folder is not a private folder of the user (a link, someone else's folder or no folder).</translation>
    </message>
    <message>
        <source>Alle Dateien</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Die Projektdatei „%@“ wurde geändert, seit sie in diesem Fenster geöffnet oder gesichert wurde. Überschreiben verwirft diese Änderungen.</source>
        <translation>The project file “%@” has changed since it was opened or saved in this window. Overwriting discards those changes.</translation>
    </message>
    <message>
        <source>Überschreiben</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Unter anderem Namen sichern …</source>
        <translation>Save Under Another Name…</translation>
    </message>
    <message>
        <source>Projekt ohne Bild gespeichert</source>
        <translation>Project saved without its picture</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde seit dem Öffnen oder letzten Sichern an anderer Stelle geändert.</source>
        <translation>The file “%@” was changed elsewhere since it was opened or last saved.</translation>
    </message>
    <message>
        <source>Das Projekt enthält einen ungültigen Wert.</source>
        <translation>The project contains an invalid value.</translation>
    </message>
    <message>
        <source>Der Arbeitsspeicher reicht nicht.</source>
        <translation>There is not enough memory.</translation>
    </message>
    <message>
        <source>Fenster schließen</source>
        <translation>Close Window</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Bedienungsanleitung (PDF)</source>
        <translation>User manual (PDF)</translation>
    </message>
    <message>
        <source>Bildvorlage auswählen</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <source>hell</source>
        <translation>light</translation>
    </message>
    <message>
        <source>mittel</source>
        <translation>mid</translation>
    </message>
    <message>
        <source>dunkel</source>
        <translation>dark</translation>
    </message>
    <message>
        <source>Kein Bild geladen</source>
        <translation>No picture loaded</translation>
    </message>
    <message>
        <source>Bild laden...</source>
        <translation>Load picture...</translation>
    </message>
    <message>
        <source>Berechne Schichten...</source>
        <translation>Computing layers...</translation>
    </message>
    <message>
        <source>Motiv wird freigestellt...</source>
        <translation>Cutting out the subject...</translation>
    </message>
    <message>
        <source>Farben werden getrennt...</source>
        <translation>Separating the colours...</translation>
    </message>
    <message>
        <source>Schichten werden nachgezeichnet...</source>
        <translation>Tracing the layers...</translation>
    </message>
    <message>
        <source>Gesamt %@ × %@</source>
        <translation>Total %@ × %@</translation>
    </message>
    <message>
        <source>Das Motiv ist größer als das gewählte Format.</source>
        <translation>The motif is larger than the chosen format.</translation>
    </message>
    <message>
        <source>Passermarken liegen außerhalb des gewählten Formats.</source>
        <translation>Registration marks lie outside the chosen format.</translation>
    </message>
    <message>
        <source>Vorschau:</source>
        <translation>Preview:</translation>
    </message>
    <message>
        <source>Zoom +</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>Vergrößert die Vorschau.</source>
        <translation>Enlarges the preview.</translation>
    </message>
    <message>
        <source>Zoom −</source>
        <translation>Zoom −</translation>
    </message>
    <message>
        <source>Verkleinert die Vorschau.</source>
        <translation>Reduces the preview.</translation>
    </message>
    <message>
        <source>Scrollen = Zoom</source>
        <translation>Scroll = zoom</translation>
    </message>
    <message>
        <source>Für Magic Mouse: Wischen auf der Maus zoomt statt zu verschieben. Alternativ ⌘ oder ⌥ beim Scrollen halten.</source>
        <translation>For a Magic Mouse: swiping on the mouse zooms instead of panning. Alternatively hold Ctrl, Alt or Shift while scrolling.</translation>
    </message>
    <message>
        <source>Setzt Zoom und Ausschnitt zurück.</source>
        <translation>Resets zoom and position.</translation>
    </message>
    <message>
        <source>Deckung:</source>
        <translation>Opacity:</translation>
    </message>
    <message>
        <source>Deckkraft des Originalbilds unter den Konturen.</source>
        <translation>Opacity of the original picture under the contours.</translation>
    </message>
    <message>
        <source>Aufbau (1..N)</source>
        <translation>Build-up (1..N)</translation>
    </message>
    <message>
        <source>Zeigt alle Ebenen von 1 bis zur aktiven übereinander, wie beim Sprühen.</source>
        <translation>Shows all layers from 1 to the active one stacked, as when spraying.</translation>
    </message>
    <message>
        <source>Teil B</source>
        <translation>Part B</translation>
    </message>
    <message>
        <source>Zeigt Folie B statt A (nur mit Split).</source>
        <translation>Shows film B instead of A (split only).</translation>
    </message>
    <message>
        <source>kein Teil B nötig</source>
        <translation>no part B needed</translation>
    </message>
    <message>
        <source>1 Teilfolie</source>
        <translation>1 part-film</translation>
    </message>
    <message>
        <source>Teilfolie</source>
        <translation>Part-film</translation>
    </message>
    <message>
        <source>Zeigt nur eine Teilfolie der aktiven Ebene (Folien je Teil).</source>
        <translation>Shows only one part-film of the active layer (films per part).</translation>
    </message>
    <message>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Ebene %@: %@ (%@)</source>
        <translation>Layer %@: %@ (%@)</translation>
    </message>
    <message>
        <source>Größe:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Stopp</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Schnittsimulation</source>
        <translation>Cut simulation</translation>
    </message>
    <message>
        <source>Pinselgröße</source>
        <translation>Brush size</translation>
    </message>
    <message>
        <source>+ Motiv</source>
        <translation>+ Motif</translation>
    </message>
    <message>
        <source>− Hintergrund</source>
        <translation>− Background</translation>
    </message>
    <message>
        <source>Pinsel aus.</source>
        <translation>Brush off.</translation>
    </message>
    <message>
        <source>Malen: Bereich zählt zum Motiv (bekommt Folie).</source>
        <translation>Paint: the area counts as motif (gets film).</translation>
    </message>
    <message>
        <source>Malen: Bereich wird Hintergrund (keine Folie).</source>
        <translation>Paint: the area becomes background (no film).</translation>
    </message>
    <message>
        <source>Spielt den Schnitt der aktiven Ebene als Animation ab.</source>
        <translation>Plays the cut of the active layer as an animation.</translation>
    </message>
    <message>
        <source>Löscht alle von Hand gemalten Maskenstriche.</source>
        <translation>Deletes all mask strokes painted by hand.</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Macht die letzte Änderung an Ebenen, Farben oder Stegen rückgängig.</source>
        <translation>Undoes the last change to layers, colours or bridges.</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Stellt die zuletzt rückgängig gemachte Änderung wieder her.</source>
        <translation>Restores the change that was undone last.</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Blendet das gewählte Malgrund-Format (gepunkteter Rahmen) und die Passermarken an ihrer echten Position ein.</source>
        <translation>Shows the chosen painting-ground format (dotted frame) and the registration marks at their real position.</translation>
    </message>
    <message>
        <source>Vorher/Nachher</source>
        <translation>Before/After</translation>
    </message>
    <message>
        <source>Schieber: links das Originalbild, rechts das Ergebnis.</source>
        <translation>Slider: the original picture on the left, the result on the right.</translation>
    </message>
    <message>
        <source>Lineale</source>
        <translation>Rulers</translation>
    </message>
    <message>
        <source>Blendet Lineale für Breite und Höhe ein. Sie folgen Zoom und Verschiebung und passen sich der eingestellten Motivbreite an.</source>
        <translation>Shows rulers for width and height. They follow zoom and panning and match the motif width you set.</translation>
    </message>
    <message>
        <source>inkl. Rahmen</source>
        <translation>incl. frame</translation>
    </message>
    <message>
        <source>Lineal beginnt am äußeren Rand des Rahmens und zeigt die Gesamtgröße. Der Rahmen wird gestrichelt eingezeichnet.</source>
        <translation>The ruler starts at the outer edge of the frame and shows the overall size. The frame is drawn dashed.</translation>
    </message>
    <message>
        <source>Dünne Stege</source>
        <translation>Thin webs</translation>
    </message>
    <message>
        <source>Markiert Folienstege, die schmaler als der eingestellte Wert sind (rot). Sie können beim Sprühen reißen.</source>
        <translation>Marks film webs narrower than the set value (red). They may tear while spraying.</translation>
    </message>
    <message>
        <source>Pipette</source>
        <translation>Eyedropper</translation>
    </message>
    <message>
        <source>Klick ins Bild: Die aktive Ebene bekommt die ähnlichste Farbe der aktiven Palette.</source>
        <translation>Click into the picture: the active layer gets the most similar colour of the active palette.</translation>
    </message>
    <message>
        <source>Bild bearbeiten</source>
        <translation>Edit picture</translation>
    </message>
    <message>
        <source>Bild von Hand bereinigen: Fläche glätten, mit dem Pinsel malen oder eine Farbe im ganzen Bild ersetzen.</source>
        <translation>Clean up the picture by hand: flatten an area, paint with the brush or replace a colour in the whole picture.</translation>
    </message>
    <message>
        <source>Fläche</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>Pinsel</source>
        <translation>Brush</translation>
    </message>
    <message>
        <source>Ersetzen</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Farbfamilie</source>
        <translation>Colour family</translation>
    </message>
    <message>
        <source>Fläche: Klick macht die Fläche zu einem Ton. Pinsel: malen mit der gewählten Farbe. Ersetzen: Klick ersetzt diese Farbe im ganzen Bild. Farbfamilie: alle Töne einer Farbe wählen und zusammenfassen. ⌥-Klick übernimmt eine Farbe aus dem Bild.</source>
        <translation>Area: a click turns the area into one tone. Brush: paint with the chosen colour. Replace: a click replaces this colour in the whole picture. Colour family: select all tones of one colour and merge them. Alt-click takes a colour from the picture.</translation>
    </message>
    <message>
        <source>Farbton</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>Ähnlich</source>
        <translation>Similar</translation>
    </message>
    <message>
        <source>Farbton: alle Töne derselben Farbe, hell bis dunkel (z. B. alle Grüns). Ähnlich: nur Farben, die der angeklickten nahekommen.</source>
        <translation>Hue: all tones of the same colour, light to dark (e.g. all greens). Similar: only colours close to the one clicked.</translation>
    </message>
    <message>
        <source>Nur zusammenhängend</source>
        <translation>Connected only</translation>
    </message>
    <message>
        <source>Aus: im ganzen Bild. An: nur die Fläche, die am Klickpunkt zusammenhängt.</source>
        <translation>Off: in the whole picture. On: only the area connected to the clicked point.</translation>
    </message>
    <message>
        <source>Toleranz:</source>
        <translation>Tolerance:</translation>
    </message>
    <message>
        <source>Farbton: erlaubte Abweichung des Farbtons in Grad. Ähnlich: erlaubter Abstand in Farbstufen.</source>
        <translation>Hue: allowed deviation of the hue in degrees. Similar: allowed distance in colour steps.</translation>
    </message>
    <message>
        <source>Aus: Auswahl wird ein Ton (Mittelwert). An: Auswahl bekommt die gewählte Farbe.</source>
        <translation>Off: the selection becomes one tone (its mean). On: the selection gets the chosen colour.</translation>
    </message>
    <message>
        <source>%@ Bildpunkte</source>
        <translation>%@ pixels</translation>
    </message>
    <message>
        <source>Anwenden</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Macht die markierte Auswahl zu einem Ton bzw. färbt sie ein.</source>
        <translation>Turns the marked selection into one tone or colours it.</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Ins Bild klicken</source>
        <translation>Click into the picture</translation>
    </message>
    <message>
        <source>Umfang:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>Wie stark sich die Farbe innerhalb der Fläche ändern darf (in Farbstufen; 1 Farbstufe ≈ gerade sichtbarer Unterschied).</source>
        <translation>How much the colour may change within the area (in colour steps; 1 colour step ≈ a just visible difference).</translation>
    </message>
    <message>
        <source>Smart</source>
        <translation>Smart</translation>
    </message>
    <message>
        <source>Smarter Pinsel: ändert nur Bildpunkte, die der Farbe am Startpunkt ähneln – Kanten bleiben scharf.</source>
        <translation>Smart brush: changes only pixels similar to the colour at the starting point – edges stay sharp.</translation>
    </message>
    <message>
        <source>Wie ähnlich eine Farbe sein muss, um mitgenommen zu werden (in Farbstufen; 1 Farbstufe ≈ gerade sichtbarer Unterschied).</source>
        <translation>How similar a colour must be to be included (in colour steps; 1 colour step ≈ a just visible difference).</translation>
    </message>
    <message>
        <source>Farbe für Pinsel und Ersetzen. ⌥-Klick ins Bild übernimmt eine Farbe.</source>
        <translation>Colour for brush and replace. Alt-click into the picture takes a colour.</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Nimmt den letzten Eingriff (Fläche, Pinselstrich, Ersetzen) zurück.</source>
        <translation>Takes back the last edit (area, brush stroke, replacement).</translation>
    </message>
    <message>
        <source>Nimmt alle Eingriffe von Hand zurück.</source>
        <translation>Takes back all edits made by hand.</translation>
    </message>
    <message>
        <source>SCHICHTEN-REIHENFOLGE</source>
        <translation>LAYER ORDER</translation>
    </message>
    <message>
        <source>Nach oben</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Nach unten</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Verschiebt die aktive Ebene in der Reihenfolge nach oben (früher sprühen).</source>
        <translation>Moves the active layer up in the order (sprayed earlier).</translation>
    </message>
    <message>
        <source>Verschiebt die aktive Ebene in der Reihenfolge nach unten (später sprühen).</source>
        <translation>Moves the active layer down in the order (sprayed later).</translation>
    </message>
    <message>
        <source>Step %@</source>
        <translation>Step %@</translation>
    </message>
    <message>
        <source>Bleach-Schablone</source>
        <translation>Bleach stencil</translation>
    </message>
    <message>
        <source>Eine Schablone ohne Farben: Alle Bereiche außer dem dunkelsten Ton werden mit Bleiche freigelegt.</source>
        <translation>One stencil without colours: every area except the darkest tone is opened up with bleach.</translation>
    </message>
    <message>
        <source>Master-Folie (Klebefolie)</source>
        <translation>Master film (adhesive film)</translation>
    </message>
    <message>
        <source>Alle Farben auf einer Folie – wird nach dem Schneiden entgittert und farbig ausgemalt.</source>
        <translation>All colours on one film – weeded after cutting and painted in colour.</translation>
    </message>
    <message>
        <source>Alle Farben in der Master-Folie anzeigen.</source>
        <translation>Show all colours in the master film.</translation>
    </message>
    <message>
        <source>Farbe %@ für die Master-Folie an- oder abwählen. Klick auf „Alle“ wählt wieder alle Farben.</source>
        <translation>Add colour %@ to the master film or take it out. Clicking “All” selects all colours again.</translation>
    </message>
    <message>
        <source>PROJEKT- &amp; ZUSCHNITT-DATEN</source>
        <translation>PROJECT &amp; CUTTING DATA</translation>
    </message>
    <message>
        <source>Anzahl Folien:</source>
        <translation>Number of films:</translation>
    </message>
    <message>
        <source>Motivgröße:</source>
        <translation>Motif size:</translation>
    </message>
    <message>
        <source>Gesamtgröße (inkl. Rahmen):</source>
        <translation>Total size (incl. frame):</translation>
    </message>
    <message>
        <source>Material-Profil:</source>
        <translation>Material profile:</translation>
    </message>
    <message>
        <source>Schnittweg gesamt:</source>
        <translation>Total cut length:</translation>
    </message>
    <message>
        <source>Geschätzte Schneidezeit:</source>
        <translation>Estimated cutting time:</translation>
    </message>
    <message>
        <source>1 Folie</source>
        <translation>1 film</translation>
    </message>
    <message>
        <source>%@ Folien (A/B)</source>
        <translation>%@ films (A/B)</translation>
    </message>
    <message>
        <source>%@ Folien</source>
        <translation>%@ films</translation>
    </message>
    <message>
        <source>ÜBERGABE &amp; EXPORT</source>
        <translation>HAND-OVER &amp; EXPORT</translation>
    </message>
    <message>
        <source>Zielprogramme anpassen</source>
        <translation>Customise target programs</translation>
    </message>
    <message>
        <source>Produktions-Bundle (ZIP/DXF/SVG)</source>
        <translation>Production bundle (ZIP/DXF/SVG)</translation>
    </message>
    <message>
        <source>Exportiert alle Folien als SVG und DXF samt JobSheet (PDF) in einen Ordner.</source>
        <translation>Exports every film as SVG and DXF together with a job sheet (PDF) into a folder.</translation>
    </message>
    <message>
        <source>Datei an das Zielprogramm übergeben</source>
        <translation>Hand the file to the target program</translation>
    </message>
    <message>
        <source>Nächster Klick sendet Teil%@</source>
        <translation>Next click sends part%@</translation>
    </message>
    <message>
        <source>Ziel-App 1</source>
        <translation>Target app 1</translation>
    </message>
    <message>
        <source>Ziel-App 2</source>
        <translation>Target app 2</translation>
    </message>
    <message>
        <source>Eigene Zielprogramme</source>
        <translation>Your target programs</translation>
    </message>
    <message>
        <source>Lege fest, welche Programme über die Schnellstart-Tasten mit der aktuellen Ebene versorgt werden.</source>
        <translation>Choose which programs the quick-launch buttons hand the current layer to.</translation>
    </message>
    <message>
        <source>Schnellstart Taste 1:</source>
        <translation>Quick-launch button 1:</translation>
    </message>
    <message>
        <source>Schnellstart Taste 2:</source>
        <translation>Quick-launch button 2:</translation>
    </message>
    <message>
        <source>Tastenbeschriftung (z.B. Laser)</source>
        <translation>Button label (e.g. Laser)</translation>
    </message>
    <message>
        <source>Tastenbeschriftung (z.B. Plotter)</source>
        <translation>Button label (e.g. Plotter)</translation>
    </message>
    <message>
        <source>Pfad zur App</source>
        <translation>Path to the app</translation>
    </message>
    <message>
        <source>Wählen...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>Zielprogramm wählen</source>
        <translation>Choose target program</translation>
    </message>
    <message>
        <source>Als Ziel wählen</source>
        <translation>Use as target</translation>
    </message>
    <message>
        <source>Programme, AppImages und .desktop-Dateien</source>
        <translation>Programs, AppImages and .desktop files</translation>
    </message>
    <message>
        <source>Dieses Programm kann nicht gestartet werden</source>
        <translation>This program cannot be started</translation>
    </message>
    <message>
        <source>„%@“ ist weder ausführbar noch eine .desktop-Datei.</source>
        <translation>“%@” is neither executable nor a .desktop file.</translation>
    </message>
    <message>
        <source>Export-Prüfung</source>
        <translation>Export check</translation>
    </message>
    <message>
        <source>Die Export-Prüfung hat Fehler gefunden. Trotzdem exportieren?</source>
        <translation>The export check found errors. Export anyway?</translation>
    </message>
    <message>
        <source>Die Export-Prüfung hat Warnungen gefunden. Trotzdem exportieren?</source>
        <translation>The export check found warnings. Export anyway?</translation>
    </message>
    <message>
        <source>Trotzdem exportieren</source>
        <translation>Export anyway</translation>
    </message>
    <message>
        <source>%@ Dateien geschrieben</source>
        <translation>%@ files written</translation>
    </message>
    <message>
        <source>Es wurde keine Datei zum Übergeben geschrieben</source>
        <translation>No file was written for the hand-over</translation>
    </message>
    <message>
        <source>„%@“ konnte die Datei nicht übernehmen</source>
        <translation>“%@” could not take the file</translation>
    </message>
    <message>
        <source>Zielordner für das Produktions-Bundle wählen</source>
        <translation>Choose the target folder for the production bundle</translation>
    </message>
    <message>
        <source>%@ Dateien nach „%@“ exportiert.</source>
        <translation>%@ files exported to “%@”.</translation>
    </message>
    <message>
        <source>Export abgebrochen, es wurde nichts geschrieben.</source>
        <translation>Export cancelled, nothing was written.</translation>
    </message>
    <message>
        <source>Das Produktions-Bundle konnte nicht exportiert werden</source>
        <translation>The production bundle could not be exported</translation>
    </message>
    <message>
        <source>SPRÜHREIHENFOLGE</source>
        <translation>SPRAYING ORDER</translation>
    </message>
    <message>
        <source>Überdeckungsrisiko: %@ (helle Farbe über dunkler). Vorschlag hell → dunkel: %@.</source>
        <translation>Overlap risk: %@ (light colour over darker). Suggested light → dark: %@.</translation>
    </message>
    <message>
        <source>⚠ Veraltet: Die Ebenen wurden seit der Analyse geändert – Analyse erneut starten.</source>
        <translation>⚠ Out of date: the layers have changed since the analysis – run it again.</translation>
    </message>
    <message>
        <source>⚠ Veraltet: Motivbreite, Mindest-Stegbreite oder Sprühpistole wurden seit der Analyse geändert – Analyse erneut starten.</source>
        <translation>⚠ Out of date: the motif width, minimum web width or spray gun has changed since the analysis – run it again.</translation>
    </message>
    <message>
        <source>✓ Keine Stelle, an der Hell über Dunkel gesprüht wird.</source>
        <translation>✓ No spot where light is sprayed over dark.</translation>
    </message>
    <message>
        <source>Reihenfolge hell → dunkel anwenden</source>
        <translation>Apply light → dark order</translation>
    </message>
    <message>
        <source>Ordnet die Ebenen neu. Mit Rückgängig (⌘Z) lässt sich das wieder zurücknehmen; die Sprüh-Simulation zeigt den Unterschied.</source>
        <translation>Reorders the layers. Undo (Ctrl+Z) takes it back; the spray simulation shows the difference.</translation>
    </message>
    <message>
        <source>SCHWACHSTELLEN BEHEBEN</source>
        <translation>REPAIR WEAK SPOTS</translation>
    </message>
    <message>
        <source>Verschmelzen: dünne Stege fallen weg, die Öffnungen daneben werden eins. Verbreitern: Stege werden auf die Mindestbreite verstärkt, die Öffnungen daneben etwas kleiner.</source>
        <translation>Merge: thin webs are dropped and the openings beside them become one. Widen: webs are thickened to the minimum width, the openings beside them get a little smaller.</translation>
    </message>
    <message>
        <source>Alle Schwachstellen beheben</source>
        <translation>Repair all weak spots</translation>
    </message>
    <message>
        <source>Prüft Sprühreihenfolge, Überspray, Farbverbrauch und zu dünne Stege der aktuellen Schablonen.</source>
        <translation>Checks spraying order, overspray, paint use and too thin webs of the current stencils.</translation>
    </message>
    <message>
        <source>Mindest-Stegbreite (%@):</source>
        <translation>Minimum web width (%@):</translation>
    </message>
    <message>
        <source>Folienstege schmaler als dieser Wert gelten als bruchgefährdet.</source>
        <translation>Film webs narrower than this count as break-prone.</translation>
    </message>
    <message>
        <source>Schwachstellen in der Vorschau (rot)</source>
        <translation>Weak spots in the preview (red)</translation>
    </message>
    <message>
        <source>PRO FOLIE</source>
        <translation>PER FILM</translation>
    </message>
    <message>
        <source>Farbe gesamt ≈ %.1f ml inkl. 20 %% Reserve (Richtwert, abhängig von Düse und Verdünnung).</source>
        <translation>Paint in total ≈ %.1f ml incl. 20 %% reserve (guide value, depends on nozzle and thinning).</translation>
    </message>
    <message>
        <source>KOSTEN &amp; ZEIT</source>
        <translation>COST &amp; TIME</translation>
    </message>
    <message>
        <source>Folie €/m²</source>
        <translation>Film €/m²</translation>
    </message>
    <message>
        <source>Std. €/h</source>
        <translation>Rate €/h</translation>
    </message>
    <message>
        <source>Farbe €/ml</source>
        <translation>Paint €/ml</translation>
    </message>
    <message>
        <source>Folie: %d × %.3f m² = %.2f €</source>
        <translation>Film: %d × %.3f m² = %.2f €</translation>
    </message>
    <message>
        <source>Schneiden: %d min %02d s = %.2f €</source>
        <translation>Cutting: %d min %02d s = %.2f €</translation>
    </message>
    <message>
        <source>Farbe: %.1f ml = %.2f €</source>
        <translation>Paint: %.1f ml = %.2f €</translation>
    </message>
    <message>
        <source>Farbe: Analyse starten für den Verbrauch</source>
        <translation>Paint: start the analysis for the usage</translation>
    </message>
    <message>
        <source>Folie %@ · %@</source>
        <translation>Film %@ · %@</translation>
    </message>
    <message>
        <source>Mischung (CMYK-Näherung): C %.0f · M %.0f · Y %.0f · K %.0f %%</source>
        <translation>Mix (CMYK approx.): C %.0f · M %.0f · Y %.0f · K %.0f %%</translation>
    </message>
    <message>
        <source>⚠ Überspray hoch (%@ auf fertige Nachbarflächen) – abkleben/maskieren</source>
        <translation>⚠ High overspray (%@ on finished neighbouring areas) – tape/mask</translation>
    </message>
    <message>
        <source>Überspray mittel (%@) – Rand beobachten</source>
        <translation>Medium overspray (%@) – watch the edge</translation>
    </message>
    <message>
        <source>Überspray niedrig</source>
        <translation>Low overspray</translation>
    </message>
    <message>
        <source>⚠ %@ bruchgefährdete Stelle(n) – rot in der Vorschau</source>
        <translation>⚠ %@ break-prone spot(s) – red in the preview</translation>
    </message>
    <message>
        <source>Alles in Ordnung</source>
        <translation>All good</translation>
    </message>
    <message>
        <source>Prüfergebnis</source>
        <translation>Check result</translation>
    </message>
    <message>
        <source>Keine Auffälligkeiten gefunden.</source>
        <translation>Nothing conspicuous found.</translation>
    </message>
    <message>
        <source>Projekt-Bericht sichern</source>
        <translation>Save project report</translation>
    </message>
    <message>
        <source>Es gibt keine Schablonen oder keine gültige Motivbreite für den Bericht.</source>
        <translation>There are no stencils or no valid motif width for the report.</translation>
    </message>
    <message>
        <source>Bericht gesichert: %@</source>
        <translation>Report saved: %@</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht geschrieben werden.</source>
        <translation>The file “%@” could not be written.</translation>
    </message>
    <message>
        <source>Der Projekt-Bericht wurde nicht gesichert.</source>
        <translation>The project report was not saved.</translation>
    </message>
    <message>
        <source>EXPORT-PRÜFUNG &amp; BERICHT</source>
        <translation>EXPORT CHECK &amp; REPORT</translation>
    </message>
    <message>
        <source>Vor dem Export prüfen und warnen</source>
        <translation>Check and warn before export</translation>
    </message>
    <message>
        <source>Prüft vor jedem Export: Plotterbett, Passmarken, leere Folien, winzige Öffnungen und Inseln.</source>
        <translation>Checks before every export: plotter bed, registration marks, empty films, tiny openings and islands.</translation>
    </message>
    <message>
        <source>Jetzt prüfen</source>
        <translation>Check now</translation>
    </message>
    <message>
        <source>Projekt-Bericht als PDF</source>
        <translation>Project report as PDF</translation>
    </message>
    <message>
        <source>Eine Seite mit Motiv, Folien, Farbmischungen, Reihenfolge, Maßen, Kosten und Hinweisen.</source>
        <translation>One page with motif, films, colour mixes, order, dimensions, costs and notes.</translation>
    </message>
    <message>
        <source>Bericht wird geschrieben …</source>
        <translation>Writing the report …</translation>
    </message>
    <message>
        <source>Weichheit (Düsenabstand)</source>
        <translation>Softness (nozzle distance)</translation>
    </message>
    <message>
        <source>Je größer, desto weicher und breiter läuft die Farbe an den Kanten aus.</source>
        <translation>The higher, the softer and wider the paint fades out at the edges.</translation>
    </message>
    <message>
        <source>Körnung</source>
        <translation>Grain</translation>
    </message>
    <message>
        <source>Ungleichmäßige Farbabgabe, wie feine Sprühpunkte.</source>
        <translation>Uneven paint delivery, like fine spray dots.</translation>
    </message>
    <message>
        <source>Spritzer</source>
        <translation>Spatter</translation>
    </message>
    <message>
        <source>Einzelne Farbtropfen neben den Kanten (Overspray).</source>
        <translation>Single paint droplets beside the edges (overspray).</translation>
    </message>
    <message>
        <source>Farbdeckung</source>
        <translation>Coverage</translation>
    </message>
    <message>
        <source>Wie deckend die Farbe aufgetragen wird.</source>
        <translation>How opaque the paint is applied.</translation>
    </message>
    <message>
        <source>Zeigt das Motiv so, wie es nach dem Sprühen durch die Schablonen aussehen würde: weiche Kanten, Körnung und Spritzer. Die Ebenen werden in der Reihenfolge der Liste gesprüht.</source>
        <translation>Shows the motif as it would look after spraying through the stencils: soft edges, grain and spatter. The layers are sprayed in the order of the list.</translation>
    </message>
    <message>
        <source>Mein Profil (Foto-kalibriert)</source>
        <translation>My profile (photo-calibrated)</translation>
    </message>
    <message>
        <source>Eigene Einstellung</source>
        <translation>Custom setting</translation>
    </message>
    <message>
        <source>Vorkonfigurierte Sprühcharakteristik nach Düsengröße. Richtwerte, keine Herstellermessung – die Regler darunter lassen sich frei anpassen (dann wird „Eigene Einstellung“ gewählt).</source>
        <translation>Preset spray character by nozzle size. Guide values, not measured by the maker – the sliders below can be adjusted freely (then “Custom setting” is chosen).</translation>
    </message>
    <message>
        <source>Düse %@ · Sprühbreite ca. %@</source>
        <translation>Nozzle %@ · spray width approx. %@</translation>
    </message>
    <message>
        <source>Mein kalibriertes Profil</source>
        <translation>My calibrated profile</translation>
    </message>
    <message>
        <source>Eigene Sprühcharakteristik</source>
        <translation>Custom spray character</translation>
    </message>
    <message>
        <source>Sprühen abspielen</source>
        <translation>Play spraying</translation>
    </message>
    <message>
        <source>Spielt den Sprühvorgang Ebene für Ebene ab.</source>
        <translation>Plays the spraying layer by layer.</translation>
    </message>
    <message>
        <source>Würfelt Körnung und Spritzer neu.</source>
        <translation>Rolls grain and spatter anew.</translation>
    </message>
    <message>
        <source>GROSSE MOTIVE – KACHELN</source>
        <translation>LARGE MOTIFS – TILES</translation>
    </message>
    <message>
        <source>Bett B (%@)</source>
        <translation>Bed W (%@)</translation>
    </message>
    <message>
        <source>Bett H (%@)</source>
        <translation>Bed H (%@)</translation>
    </message>
    <message>
        <source>Überlapp</source>
        <translation>Overlap</translation>
    </message>
    <message>
        <source>Kachelraster in der Vorschau</source>
        <translation>Tile grid in the preview</translation>
    </message>
    <message>
        <source>%d × %d = %d Kacheln à %@ × %@ Motiv (je + Rahmen und Passmarken)</source>
        <translation>%d × %d = %d tiles of %@ × %@ motif (each + frame and registration marks)</translation>
    </message>
    <message>
        <source>✓ Passt auf eine Folie – keine Aufteilung nötig.</source>
        <translation>✓ Fits on one film – no splitting needed.</translation>
    </message>
    <message>
        <source>Kacheln exportieren (SVG + DXF)</source>
        <translation>Export tiles (SVG + DXF)</translation>
    </message>
    <message>
        <source>Schneidet jede Ebene in Kacheln, die auf das Plotterbett passen. Jede Kachel bekommt eigenen Rahmen und eigene Passmarken; benachbarte Kacheln überlappen.</source>
        <translation>Cuts every layer into tiles that fit the plotter bed. Each tile gets its own frame and registration marks; neighbouring tiles overlap.</translation>
    </message>
    <message>
        <source>Bricht den Kachel-Export ab; bereits geschriebene Kacheln werden verworfen.</source>
        <translation>Stops the tile export; tiles already written are discarded.</translation>
    </message>
    <message>
        <source>Motivbreite</source>
        <translation>Motif width</translation>
    </message>
    <message>
        <source>Bett-Breite</source>
        <translation>Bed width</translation>
    </message>
    <message>
        <source>Bett-Höhe</source>
        <translation>Bed height</translation>
    </message>
    <message>
        <source>Rahmen</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Passmarken-Größe</source>
        <translation>Registration mark size</translation>
    </message>
    <message>
        <source>Bohrungs-Durchmesser</source>
        <translation>Hole diameter</translation>
    </message>
    <message>
        <source>„%@“ ist keine gültige Größe (%@). Bitte eine Zahl größer als 0 eingeben.</source>
        <translation>“%@” is not a valid size (%@). Please enter a number greater than 0.</translation>
    </message>
    <message>
        <source>Kachel-Export nicht möglich</source>
        <translation>Tile export not possible</translation>
    </message>
    <message>
        <source>Kachel-Export fehlgeschlagen</source>
        <translation>Tile export failed</translation>
    </message>
    <message>
        <source>Zielordner für den Kachel-Export wählen</source>
        <translation>Choose the target folder for the tile export</translation>
    </message>
    <message>
        <source>Das Motiv wird in %@ Kacheln je Folie geteilt.</source>
        <translation>The motif is split into %@ tiles per film.</translation>
    </message>
    <message>
        <source>Der Export schreibt bis zu %@ Dateien. Stimmen Motivbreite und Bettgröße? Trotzdem exportieren?</source>
        <translation>The export writes up to %@ files. Are the motif width and bed size right? Export anyway?</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Kacheln werden exportiert …</source>
        <translation>Exporting tiles …</translation>
    </message>
    <message>
        <source>Kachel-Export abgebrochen.</source>
        <translation>Tile export cancelled.</translation>
    </message>
    <message>
        <source>SPRÜHPROFIL AUS FOTO</source>
        <translation>SPRAY PROFILE FROM A PHOTO</translation>
    </message>
    <message>
        <source>Foto laden &amp; kalibrieren</source>
        <translation>Load photo &amp; calibrate</translation>
    </message>
    <message>
        <source>Foto</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Simulation</source>
        <translation>Simulation</translation>
    </message>
    <message>
        <source>Das Foto konnte nicht gelesen werden.</source>
        <translation>The photo could not be read.</translation>
    </message>
    <message>
        <source>„%@“ ist kein lesbares Bild. Bitte ein Foto als PNG, JPEG oder TIFF wählen.</source>
        <translation>“%@” is not a readable picture. Please choose a photo as PNG, JPEG or TIFF.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ konnte nicht gelesen werden.</source>
        <translation>The file “%@” could not be read.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ ist größer als %@ MB und wird nicht geöffnet.</source>
        <translation>The file “%@” is larger than %@ MB and is not opened.</translation>
    </message>
    <message>
        <source>Für die Datei „%@“ reicht der Arbeitsspeicher nicht.</source>
        <translation>There is not enough memory for the file “%@”.</translation>
    </message>
    <message>
        <source>Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß.</source>
        <translation>The file is not a readable picture, is damaged or is too large.</translation>
    </message>
    <message>
        <source>Projekt wird geöffnet...</source>
        <translation>Opening project...</translation>
    </message>
    <message>
        <source>Die Projektdatei enthält mehr als %@ %@ und wird nicht geöffnet.</source>
        <translation>The project file holds more than %@ %@ and is not opened.</translation>
    </message>
    <message>
        <source>Bereichsänderungen</source>
        <translation>area edits</translation>
    </message>
    <message>
        <source>Punkte in einer Pinsel-Bereichsänderung</source>
        <translation>points in one brush area edit</translation>
    </message>
    <message>
        <source>Maskenstriche</source>
        <translation>mask strokes</translation>
    </message>
    <message>
        <source>manuelle Stege</source>
        <translation>manual bridges</translation>
    </message>
    <message>
        <source>gespeicherte Ebenen</source>
        <translation>saved layers</translation>
    </message>
    <message>
        <source>Verschachtelungsebenen</source>
        <translation>nesting levels</translation>
    </message>
    <message>
        <source>Einträge</source>
        <translation>entries</translation>
    </message>
    <message>
        <source>Basis-Deckweiß</source>
        <translation>Base opaque white</translation>
    </message>
    <message>
        <source>Primär-Gelb</source>
        <translation>Primary yellow</translation>
    </message>
    <message>
        <source>Karmin</source>
        <translation>Carmine</translation>
    </message>
    <message>
        <source>Primär-Magenta</source>
        <translation>Primary magenta</translation>
    </message>
    <message>
        <source>Primär-Cyan</source>
        <translation>Primary cyan</translation>
    </message>
    <message>
        <source>Ultramarin</source>
        <translation>Ultramarine</translation>
    </message>
    <message>
        <source>Phthalogrün</source>
        <translation>Phthalo green</translation>
    </message>
    <message>
        <source>Siena Gebrannt</source>
        <translation>Burnt sienna</translation>
    </message>
    <message>
        <source>Tiefschwarz</source>
        <translation>Deep black</translation>
    </message>
    <message>
        <source>Weiß</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Schwarz</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Grau</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Hellblau</source>
        <translation>Light blue</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Violett</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Braun</source>
        <translation>Brown</translation>
    </message>
    <message>
        <source>Hautton</source>
        <translation>Skin tone</translation>
    </message>
    <message>
        <source>Highlight Weiß</source>
        <translation>Highlight white</translation>
    </message>
    <message>
        <source>Hellgrau</source>
        <translation>Light grey</translation>
    </message>
    <message>
        <source>Mittelgrau</source>
        <translation>Mid grey</translation>
    </message>
    <message>
        <source>Dunkelgrau</source>
        <translation>Dark grey</translation>
    </message>
    <message>
        <source>Hält den Stapel-Export nach dem Bild an, das gerade berechnet wird.</source>
        <translation>Stops the batch export after the picture being computed now.</translation>
    </message>
    <message>
        <source>Hält die PNG-Serie an; bereits geschriebene Folien bleiben erhalten.</source>
        <translation>Stops the PNG series; films already written are kept.</translation>
    </message>
    <message>
        <source>PNG-Serie: %@ von %@ Folien …</source>
        <translation>PNG series: %@ of %@ films …</translation>
    </message>
    <message>
        <source>PNG-Serie abgebrochen: %@ von %@ Folien geschrieben.</source>
        <translation>PNG series cancelled: %@ of %@ films written.</translation>
    </message>
    <message>
        <source>PNG-Serie unvollständig</source>
        <translation>PNG series incomplete</translation>
    </message>
    <message>
        <source>%@ von %@ Folien nach „%@“ geschrieben.</source>
        <translation>%@ of %@ films written to “%@”.</translation>
    </message>
    <message>
        <source>%@ Folien als PNG nach „%@“ geschrieben.</source>
        <translation>%@ films written as PNG to “%@”.</translation>
    </message>
    <message>
        <source>Auftragsblatt</source>
        <translation>Job sheet</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Motiv</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>Folie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Materialprofil</source>
        <translation>Material profile</translation>
    </message>
    <message>
        <source>Kreuze</source>
        <translation>Crosses</translation>
    </message>
    <message>
        <source>Bohrungen</source>
        <translation>Holes</translation>
    </message>
    <message>
        <source>Folien in Sprühreihenfolge</source>
        <translation>Films in spraying order</translation>
    </message>
    <message>
        <source>Schnittlänge</source>
        <translation>Cut length</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Summe</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Kosten</source>
        <translation>Costs</translation>
    </message>
    <message>
        <source>Hinweise</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Umriss-Schablone</source>
        <translation>Outline stencil</translation>
    </message>
    <message>
        <source>Silhouette: kein Motivumriss gefunden.</source>
        <translation>Silhouette: no motif outline found.</translation>
    </message>
    <message>
        <source>Gravur-Text weggelassen: Der Rand der Folie ist zu schmal dafür.</source>
        <translation>Engraved text left out: the film's margin is too narrow for it.</translation>
    </message>
    <message>
        <source>Gravur-Text weggelassen: Der Rand der Kacheln ist zu schmal dafür.</source>
        <translation>Engraved text left out: the tiles' margin is too narrow for it.</translation>
    </message>
    <message>
        <source>nicht lesbar, beschädigt oder kein Bild</source>
        <translation>unreadable, damaged or not a picture</translation>
    </message>
    <message>
        <source>abgebrochen</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>zu groß zum Berechnen</source>
        <translation>too large to compute</translation>
    </message>
    <message>
        <source>keine Farbflächen gefunden</source>
        <translation>no colour areas found</translation>
    </message>
    <message>
        <source>zu wenig freier Speicher</source>
        <translation>not enough free memory</translation>
    </message>
    <message>
        <source>Ebene %@ hat nichts zu schneiden.</source>
        <translation>Layer %@ has nothing to cut.</translation>
    </message>
    <message>
        <source>Stapel-Export: Nicht alle Bilder wurden exportiert.</source>
        <translation>Batch export: not every picture was exported.</translation>
    </message>
    <message>
        <source>Die Einstellungen wurden nicht gelesen: %@</source>
        <translation>The settings were not read: %@</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gesichert werden: %@</source>
        <translation>The settings could not be saved: %@</translation>
    </message>
    <message>
        <source>Die Einstellungen wurden nicht gesichert.</source>
        <translation>The settings were not saved.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ lässt sich nicht lesen.</source>
        <translation>The file “%@” cannot be read.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ ist größer als 64 MiB.</source>
        <translation>The file “%@” is larger than 64 MiB.</translation>
    </message>
    <message>
        <source>„%@“ ist keine gewöhnliche Datei.</source>
        <translation>“%@” is not a regular file.</translation>
    </message>
    <message>
        <source>Der Ordner „%@“ ist kein privater Ordner des Benutzers (eine Verknüpfung, ein fremder Ordner oder kein Ordner).</source>
        <translation>The folder “%@” is not a private folder of the user (a link, someone else's folder or no folder).</translation>
    </message>
    <message>
        <source>Ein anderes Fenster oder Programm hält die Sperrdatei „%@“ belegt. Die Einstellungen werden gesichert, sobald sie frei ist.</source>
        <translation>Another window or program holds the lock file “%@”. The settings are saved as soon as it is free.</translation>
    </message>
    <message>
        <source>Die Sperrdatei „%@“ lässt sich nicht verwenden (%@).</source>
        <translation>The lock file “%@” cannot be used (%@).</translation>
    </message>
    <message>
        <source>Die Datei „%@“ lässt sich nicht schreiben (%@).</source>
        <translation>The file “%@” cannot be written (%@).</translation>
    </message>
    <message>
        <source>Ein Export läuft noch.</source>
        <translation>An export is still running.</translation>
    </message>
    <message>
        <source>Wird das Fenster jetzt geschlossen, bleibt der Export unvollständig. Warten Sie, bis er fertig ist, oder brechen Sie ihn ab.</source>
        <translation>If the window closes now, the export stays incomplete. Wait until it has finished, or cancel it.</translation>
    </message>
    <message>
        <source>Warten</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>Export abbrechen</source>
        <translation>Cancel Export</translation>
    </message>
    <message>
        <source>Weiterarbeiten</source>
        <translation>Keep Working</translation>
    </message>
    <message>
        <source>Export wird abgebrochen …</source>
        <translation>Cancelling Export …</translation>
    </message>
    <message>
        <source>Export läuft</source>
        <translation>Export Running</translation>
    </message>
    <message>
        <source>Der Export wird abgebrochen; das Fenster schließt danach.</source>
        <translation>The export is being cancelled; the window closes afterwards.</translation>
    </message>
    <message>
        <source>Das Fenster schließt, sobald der Export fertig ist.</source>
        <translation>The window closes as soon as the export has finished.</translation>
    </message>
    <message>
        <source>Film %@ von %@ geschrieben</source>
        <translation>Film %@ of %@ written</translation>
    </message>
    <message>
        <source>%@ von %@ Kachel-Dateien geschrieben</source>
        <translation>%@ of %@ tile files written</translation>
    </message>
    <message>
        <source>Das Projekt wird noch gesichert …</source>
        <translation>The project is still being saved …</translation>
    </message>
    <message>
        <source>Ein Projekt wird noch geöffnet …</source>
        <translation>A project is still being opened …</translation>
    </message>
    <message>
        <source>Ein Bild wird noch geladen …</source>
        <translation>A picture is still being loaded …</translation>
    </message>
    <message>
        <source>Das Projekt kann gesichert werden, sobald es geöffnet ist.</source>
        <translation>The project can be saved once it is open.</translation>
    </message>
    <message>
        <source>Das Projekt kann gesichert werden, sobald das Bild geladen ist.</source>
        <translation>The project can be saved once the picture is loaded.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Inzwischen ist ein anderes Projekt geöffnet.</source>
        <translation>The file “%@” was not saved: another project has been opened meanwhile.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wurde nicht gespeichert: Ein Bild wird gerade geladen. Sichern Sie, sobald es geladen ist.</source>
        <translation>The file “%@” was not saved: a picture is being loaded. Save once it has loaded.</translation>
    </message>
    <message>
        <source>Der Ordner der Datei ist durch eine andere Sicherung gesperrt. Versuchen Sie es später noch einmal.</source>
        <translation>The file’s folder is locked by another save. Please try again later.</translation>
    </message>
    <message>
        <source>Ein anderes Fenster sichert diese Datei gerade. Versuchen Sie es später noch einmal.</source>
        <translation>Another window is saving this file right now. Please try again later.</translation>
    </message>
    <message>
        <source>Ein anderes Programm hat die Datei beim Sichern mehrmals geändert. Eine seiner Fassungen ist jetzt in der Datei, eine andere liegt in „%@“.</source>
        <translation>Another program changed the file several times while it was being saved. One of its versions is now in the file, another one is in “%@”.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ enthält jetzt Ihren Stand. Sie war an anderer Stelle geändert worden; diese Fassung liegt jetzt in „%@“.</source>
        <translation>The file “%@” now holds your work. It had been changed elsewhere; that version is now in “%@”.</translation>
    </message>
    <message>
        <source>Eine unterbrochene Sicherung hatte die vorherige Fassung von „%@“ verborgen zurückgelassen (Ihren früheren Stand oder den eines anderen Programms); sie liegt jetzt in „%@“.</source>
        <translation>An interrupted save had left the previous version of “%@” hidden (your earlier work or another program’s); it is now in “%@”.</translation>
    </message>
    <message>
        <source>Das Projekt wird noch gesichert.</source>
        <translation>The project is still being saved.</translation>
    </message>
    <message>
        <source>Die Datei „%@“ wird gerade geschrieben. Mit „Warten“ wird beendet, sobald sie gesichert ist. Mit „Jetzt beenden“ wird dieses Sichern abgebrochen: Die Datei behält ihren bisherigen Inhalt, die Änderungen seitdem sind nicht gesichert. Nur wenn das Sichern die Datei in diesem Moment schon ersetzt, wird es noch abgeschlossen; dann enthält sie den neuen Stand.</source>
        <translation>The file “%@” is being written. “Wait” quits as soon as it is saved. “Quit now” cancels this save: the file keeps its previous content, and the changes since then are not saved. Only if the save is already replacing the file at that moment is it completed; the file then holds the new state.</translation>
    </message>
    <message>
        <source>Das Sichern wurde mit „Jetzt beenden“ abgebrochen. Die Datei behält ihren bisherigen Inhalt.</source>
        <translation>The save was cancelled with “Quit now”. The file keeps its previous content.</translation>
    </message>
    <message>
        <source>Jetzt beenden</source>
        <translation>Quit now</translation>
    </message>
    <message>
        <source>Das Bild wurde nicht geöffnet.</source>
        <translation>The picture was not opened.</translation>
    </message>
    <message>
        <source>Ebenennamen</source>
        <translation>layer names</translation>
    </message>
    <message>
        <source>Foto Ihres Sprühergebnisses wählen</source>
        <translation>Choose a photo of your sprayed result</translation>
    </message>
    <message>
        <source>Vergleicht ein Foto Ihres gesprühten Ergebnisses (nur das Motiv, frontal, gleichmäßig beleuchtet) mit der Simulation und stellt Weichheit, Körnung und Spritzer passend ein. Das Ergebnis wird als „Mein Profil“ gespeichert.</source>
        <translation>Compares a photo of your sprayed result (only the motif, head-on, evenly lit) with the simulation and sets softness, grain and spatter to match. The result is saved as “My profile”.</translation>
    </message>
    <message>
        <source>Summe ≈ %.2f € je Motiv inkl. Farbe</source>
        <translation>Total ≈ %.2f € per motif incl. paint</translation>
    </message>
    <message>
        <source>Summe ≈ %.2f € je Motiv ohne Farbe</source>
        <translation>Total ≈ %.2f € per motif without paint</translation>
    </message>
    <message>
        <source>1 Bildpunkt</source>
        <translation>1 pixel</translation>
    </message>
    <message>
        <source>Stege verbreitert (1 Bildpunkt angepasst).</source>
        <translation>Webs widened (1 pixel adjusted).</translation>
    </message>
    <message>
        <source>Dünne Stege entfernt (1 Bildpunkt verschmolzen).</source>
        <translation>Thin webs removed (1 pixel merged).</translation>
    </message>
    <message>
        <source>1 Datei geschrieben</source>
        <translation>1 file written</translation>
    </message>
    <message>
        <source>1 Datei nach „%@“ exportiert.</source>
        <translation>1 file exported to “%@”.</translation>
    </message>
    <message>
        <source>PNG-Serie: %@ von 1 Folie …</source>
        <translation>PNG series: %@ of 1 film …</translation>
    </message>
    <message>
        <source>PNG-Serie abgebrochen: %@ von 1 Folie geschrieben.</source>
        <translation>PNG series cancelled: %@ of 1 film written.</translation>
    </message>
    <message>
        <source>1 Folie als PNG nach „%@“ geschrieben.</source>
        <translation>1 film written as PNG to “%@”.</translation>
    </message>
    <message>
        <source>1 Schicht übernehmen</source>
        <translation>Use 1 layer</translation>
    </message>
    <message>
        <source>Empfehlung: 1 Schicht (ausgewogen)</source>
        <translation>Recommendation: 1 layer (balanced)</translation>
    </message>
    <message>
        <source>Kein klares Motiv gefunden – Maske mit dem Pinsel anpassen</source>
        <translation>No clear subject found – adjust the mask with the brush</translation>
    </message>
    <message>
        <source>Das Bild hat bereits %@ Bereichsänderungen, mehr nimmt eine Projektdatei nicht auf. Die Änderung wurde nicht übernommen.</source>
        <translation>The picture already has %@ area edits; a project file takes no more. The edit was not made.</translation>
    </message>
    <message>
        <source>Der Pinselstrich hat mehr als %@ Punkte, mehr nimmt eine Projektdatei in einer Änderung nicht auf. Er wurde nicht übernommen.</source>
        <translation>The brush stroke has more than %@ points; a project file takes no more in one edit. It was not made.</translation>
    </message>
    <message>
        <source>Das Projekt hat bereits %@ manuelle Stege, mehr nimmt eine Projektdatei nicht auf. Der Steg wurde nicht gesetzt.</source>
        <translation>The project already has %@ manual bridges; a project file takes no more. The bridge was not placed.</translation>
    </message>
    <message>
        <source>Die Hintergrundmaske hat bereits %@ Pinselpunkte, mehr nimmt eine Projektdatei nicht auf. Weitere Pinselpunkte werden nicht gesetzt.</source>
        <translation>The background mask already has %@ brush dabs; a project file takes no more. No further dabs are added.</translation>
    </message>
    <message>
        <source>Der Name „%@“ bleibt bei der bisherigen Farbe: Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf.</source>
        <translation>The name “%@” stays with the previous colour: the project already has %@ layer names, and a project file takes no more.</translation>
    </message>
    <message>
        <source>Das Projekt hat bereits %@ Ebenennamen, mehr nimmt eine Projektdatei nicht auf. Der Name „%@“ wurde nicht vergeben.</source>
        <translation>The project already has %@ layer names; a project file takes no more. The name “%@” was not given.</translation>
    </message>
    <message>
        <source>Das Projekt enthielte dann mehr als %@ %@, mehr nimmt eine Projektdatei nicht auf. Die Änderung wurde nicht übernommen.</source>
        <translation>The project would then hold more than %@ %@; a project file takes no more. The edit was not made.</translation>
    </message>
    <message>
        <source>Das Projekt enthält mehr als %@ %@; eine solche Projektdatei ließe sich nicht wieder öffnen.</source>
        <translation>The project holds more than %@ %@; such a project file could not be opened again.</translation>
    </message>
    <message>
        <source>Die Projektdatei wäre größer als %@ MB und ließe sich nicht wieder öffnen.</source>
        <translation>The project file would be larger than %@ MB and could not be opened again.</translation>
    </message>
    <message>
        <source>Die Projektdatei wäre dann größer als %@ MB, größere liest das Programm nicht. Die Änderung wurde nicht übernommen.</source>
        <translation>The project file would then be larger than %@ MB; the program reads no larger one. The edit was not made.</translation>
    </message>
    <message>
        <source>Der Name „%@“ bleibt bei der bisherigen Farbe: Die Projektdatei nähme ihn nicht mehr auf.</source>
        <translation>The name “%@” stays with the previous colour: the project file would take it no more.</translation>
    </message>
    <message>
        <source>%@ Entfernen Sie Bereichsänderungen, Pinselpunkte der Hintergrundmaske, manuelle Stege oder Ebenennamen, bevor Sie das Projekt sichern.</source>
        <translation>%@ Remove area edits, brush dabs of the background mask, manual bridges or layer names before you save the project.</translation>
    </message>
</context>
</TS>
