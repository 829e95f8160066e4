<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AmbrelMgr</name>
    <message>
        <source>Operation content</source>
        <translation>Operation content</translation>
    </message>
</context>
</TS>
