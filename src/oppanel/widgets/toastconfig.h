#pragma once

#include "ambrel/operationbuttonconfig.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

// One label of a toast or text link.
struct ToastContentItem
{
    QString style; // theme class of the label
    QString text;
    QString tooltips;   // text template of the hover pop-up
    QString hoverImage; // address of the hover picture
    bool withHover = false;
    bool withUnderline = false;
};

// The style object of a toast or text link. A plain value.
struct ToastConfig
{
    QString icon;
    QString onlineIcon; // the text link keeps its dark-skin icon name here
    QList<ToastContentItem> items;
    OperationButtonConfig button;

    // Reads a style object; `secondIconKey` names the member kept in onlineIcon.
    // A member counts only with the right JSON type; elements that are not
    // objects, or are empty, are skipped.
    static ToastConfig fromJson(const QJsonObject& style,
                                const QString& secondIconKey = QStringLiteral("online_icon"));

    // Fills the placeholders of the button's text and of each label's text and
    // hover template; false at the first text that keeps a placeholder.
    bool replaceTexts(const QVariantMap& params, const QString& funcName);
};

// The state of a toast's hover picture.
enum HoverImageState : int
{
    HoverImageNone = -1,
    HoverImageReady = 0,
    HoverImageFailed = 1,
    HoverImageDownloading = 2,
};
