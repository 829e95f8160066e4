<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>KOperationPanelDlg</name>
    <message>
        <source>something wrong</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>submit successfully,thanks.</source>
        <translation>Submitted, thank you.</translation>
    </message>
</context>
</TS>
