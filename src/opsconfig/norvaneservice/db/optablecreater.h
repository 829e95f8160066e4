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
    // False when the file holds a table of that name made by another statement
    // (one the module's reads and writes do not fit); true when it is this one
    // or cannot be read.
    bool holdsOwnTable(norvaneservice::DBAccess* connection);
};
