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
        <source>Bild laden...</source>
        <translation>Load picture...</translation>
    </message>
    <message>
        <source>Kein Bild geladen</source>
        <translation>No picture loaded</translation>
    </message>
    <message>
        <source>Berechne Schichten...</source>
        <translation>Computing layers...</translation>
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
</context>
</TS>
