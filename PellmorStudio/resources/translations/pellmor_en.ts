<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Pellmor</name>
    <message>
        <source>Bild laden</source>
        <translation>Load picture</translation>
    </message>
</context>
</TS>
