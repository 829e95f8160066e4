#pragma once

#include <QObject>

namespace norvaneservice {
class DBAccess;
}

// Creates the operations table when it is not there yet.
class OpTableCreater : public QObject
{
    Q_OBJECT

public:
    OpTableCreater();
    ~OpTableCreater() override;

    bool Run(norvaneservice::DBAccess* connection);
};
