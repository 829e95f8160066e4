<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>oppanel::KOperationPanelDlg</name>
    <message>
        <source>something wrong</source>
        <translation>出了点问题</translation>
    </message>
    <message>
        <source>submit successfully,thanks.</source>
        <translation>提交成功，感谢反馈。</translation>
    </message>
</context>
<context>
    <name>oppanel::PayRetainWidget</name>
    <message>
        <source>others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>other reason. max to input 200 characters.</source>
        <translation>其他原因，最多输入200个字符。</translation>
    </message>
    <message>
        <source>submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>please select one reason.</source>
        <translation>请至少选择一个原因。</translation>
    </message>
    <message>
        <source>please input other reason.</source>
        <translation>请输入其他原因。</translation>
    </message>
    <message>
        <source>please input %1 characters.</source>
        <translation>请至少输入%1个字符。</translation>
    </message>
    <message>
        <source>beyond %1 characters.</source>
        <translation>超过%1个字符。</translation>
    </message>
</context>
</TS>
