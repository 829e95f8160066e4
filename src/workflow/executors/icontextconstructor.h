#pragma once

#include <QVariant>

class IPrivConfigProvider;
class KPrivManifests;

// An executor that prepares its context from the request before it runs.
class IContextConstructor
{
public:
    // False when the request cannot be read; the run may still go ahead.
    virtual bool init(const QVariant& param, IPrivConfigProvider* provider) = 0;
    virtual ~IContextConstructor() = default;
    // The manifest of the request's function, or null.
    virtual KPrivManifests* loadManifests(IPrivConfigProvider* provider) = 0;
};
