<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>oppanel::KOperationPanelDlg</name>
    <message>
        <source>something wrong</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>submit successfully,thanks.</source>
        <translation>Submitted, thank you.</translation>
    </message>
</context>
<context>
    <name>oppanel::PayRetainWidget</name>
    <message>
        <source>others</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>other reason. max to input 200 characters.</source>
        <translation>Other reason (up to 200 characters).</translation>
    </message>
    <message>
        <source>submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>please select one reason.</source>
        <translation>Please select a reason.</translation>
    </message>
    <message>
        <source>please input other reason.</source>
        <translation>Please enter your reason.</translation>
    </message>
    <message>
        <source>please input %1 characters.</source>
        <translation>Please enter at least %1 characters.</translation>
    </message>
    <message>
        <source>beyond %1 characters.</source>
        <translation>More than %1 characters.</translation>
    </message>
</context>
</TS>
