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
        <source>Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.</source>
        <translation>The project file is damaged or has an unknown format.</translation>
    </message>
    <message>
        <source>Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert.</source>
        <translation>The project's picture was not found (drive not connected or file moved), and the project holds no copy of it.</translation>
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
        <source>Das Bild „%@“ konnte nicht geladen werden.</source>
        <translation>The picture “%@” could not be loaded.</translation>
    </message>
</context>
</TS>
