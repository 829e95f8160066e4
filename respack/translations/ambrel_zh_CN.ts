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
<context>
    <name>KUserAvatarWidget</name>
    <message>
        <source>Please Login</source>
        <translation>请登录</translation>
    </message>
</context>
<context>
    <name>KUserInfoPanel</name>
    <message>
        <source>server hang up please retry</source>
        <translation>服务开小差了，请重试</translation>
    </message>
    <message>
        <source>try refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>User Center</source>
        <translation>个人中心</translation>
    </message>
    <message>
        <source>Privilege</source>
        <translation>会员特权</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
</context>
</TS>
