<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>KOperationPanelDlg</name>
    <message>
        <source>something wrong</source>
        <translation>出了点问题</translation>
    </message>
    <message>
        <source>submit successfully,thanks.</source>
        <translation>提交成功，感谢反馈。</translation>
    </message>
</context>
</TS>
