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
        <source>Das Bild „%@“ konnte nicht geladen werden.</source>
        <translation>Das Bild „%@“ konnte nicht geladen werden.</translation>
    </message>
</context>
</TS>
