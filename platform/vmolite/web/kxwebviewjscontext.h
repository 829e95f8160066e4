#pragma once

#include <json/value.h>

#include <QString>

// One call a page makes on a web widget's JavaScript interface: the method's
// name, its arguments as the page sent them, and the reply the page receives.
struct KxWebViewJSContext
{
    QString method;
    Json::Value args{Json::objectValue};
    Json::Value reply{Json::objectValue};
};
