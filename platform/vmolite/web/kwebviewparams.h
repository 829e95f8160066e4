#pragma once

#include <QString>
#include <QVariantMap>

// What a web view is opened with.
struct KWebviewParams
{
    QString url;
    QString name;      // the view's name (also its log name)
    QString appId;     // the caller's application id, handed to the page
    QVariantMap extra; // anything else the page's host expects
};
