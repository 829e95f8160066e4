#pragma once

#include <QString>

#include <functional>

namespace vmolite {
class KDB;
}
namespace norvaneservice {
class DBAccess;
}

// The frame of a database job: its statements run in one write transaction,
// which is ended on every path, and what the database wrapper throws becomes
// a result the job logs in its own words. A failure that says the file is
// damaged is noted on the connection.
struct JobTransaction
{
    enum class Failure
    {
        None,
        DatabaseError, // the wrapper threw: errorCode and errorMessage tell why
        Unknown,       // anything else was thrown
    };

    int result = 0; // 0 success; the failing statement's code; -1 or -2 after a throw
    Failure failure = Failure::None;
    int errorCode = 0;
    QString errorMessage;

    // `body` gives 0 or the code of the statement it stopped at. A failed
    // commit turns a success into the commit's error code.
    static JobTransaction run(norvaneservice::DBAccess& connection,
                              const std::function<int(vmolite::KDB&)>& body);
};
