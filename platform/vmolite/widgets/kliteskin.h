#pragma once

#include <QString>

// The light part of the application's skin that the suite's widgets and
// loaders read: what the skin is called and where its files are.
class KLiteSkin
{
public:
    struct SkinInfo
    {
        QString name;   // e.g. "default", "classic_dark"
        QString folder; // the skin's own files; may be empty
    };

    virtual SkinInfo getSkinInfo() const = 0;

protected:
    ~KLiteSkin() = default;
};
