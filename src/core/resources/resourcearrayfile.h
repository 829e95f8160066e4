#pragma once

#include <QJsonArray>
#include <QString>

// What the warnings about one kind of resource-pack JSON file say.
struct ResourceArrayFileTexts
{
    const char* openFailed;  // logged with the pair "filePath"
    const char* parseFailed; // logged with the pair "error": the parser's error number
    const char* emptyArray;
};

// The root array of the JSON file `relativePath` in the resource pack. Empty,
// after a warning of `function` (a qualified name), when the pack path is
// empty, the file does not open or parse, or its root array is empty.
QJsonArray readResourceArrayFile(const QString& resPackPath, const char* relativePath, const char* function,
                                 const ResourceArrayFileTexts& texts);
