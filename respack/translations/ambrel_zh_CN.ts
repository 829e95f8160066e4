<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AmbrelMgr</name>
    <message>
        <source>Operation content</source>
        <translation>运营内容</translation>
    </message>
</context>
</TS>
