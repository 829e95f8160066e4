#pragma once

#include "workflow/config/iprivconfigprovider.h"

#include <QPointer>

// Holds the workflow configuration it was given; reads null once that is gone.
class IPrivConfigProviderAccessor
{
public:
    void setConfigProvider(IPrivConfigProvider* provider) { m_provider = provider; }
    IPrivConfigProvider* configProvider() const { return m_provider.data(); }

protected:
    ~IPrivConfigProviderAccessor() = default;

private:
    QPointer<IPrivConfigProvider> m_provider;
};
