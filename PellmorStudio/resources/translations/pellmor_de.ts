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
        <source>Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.</source>
        <translation>Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.</translation>
    </message>
    <message>
        <source>Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert.</source>
        <translation>Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert.</translation>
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
        <source>Das Bild „%@“ konnte nicht geladen werden.</source>
        <translation>Das Bild „%@“ konnte nicht geladen werden.</translation>
    </message>
</context>
</TS>
