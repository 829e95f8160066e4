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
<context>
    <name>KUserAvatarWidget</name>
    <message>
        <source>Please Login</source>
        <translation>Please Login</translation>
    </message>
</context>
<context>
    <name>KUserInfoPanel</name>
    <message>
        <source>server hang up please retry</source>
        <translation>server hang up please retry</translation>
    </message>
    <message>
        <source>try refresh</source>
        <translation>try refresh</translation>
    </message>
    <message>
        <source>User Center</source>
        <translation>User Center</translation>
    </message>
    <message>
        <source>Privilege</source>
        <translation>Privilege</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
</context>
</TS>
