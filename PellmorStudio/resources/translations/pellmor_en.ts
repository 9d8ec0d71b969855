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
        <source>Das Bild „%@“ konnte nicht geladen werden.</source>
        <translation>The picture “%@” could not be loaded.</translation>
    </message>
</context>
</TS>
