#pragma once

#include <json/value.h>

#include <QVariant>

// The suite's bridge from Qt values to JsonCpp values.
class ConvertJsonHelper
{
public:
    // Maps become objects, lists arrays; numbers, booleans and texts keep
    // their kind; anything else becomes null.
    static Json::Value variantToJson(const QVariant& value);
};
