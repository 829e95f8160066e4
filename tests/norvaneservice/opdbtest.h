#pragma once

#include "opsconfig/norvaneservice/db/opdbservice.h"
#include "opsconfig/norvaneservice/opdata.h"
#include "opsconfig/norvaneservice/responseresult.h"

#include "support/ambreltest.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

namespace testsupport {

// A temporary home with the operations database in it, user "u1" signed in,
// language "zh_CN", and the service's log lines going to a file of the home.
class OpDbTest : public AmbrelTest
{
public:
    static constexpr int kJobWaitMs = 10000;

    static QString dbPath();
    static QString lang() { return QStringLiteral("zh-CN"); }
    static OpChannelData item(const QString& channel, const QString& response = QStringLiteral("{}"),
                              const QString& userId = QStringLiteral("u1"),
                              const QStringList& listenChange = {}, qint64 expiresInSeconds = 3600);
    static norvaneservice::ResponseResult answer(const QList<OpChannelData>& items, qint64 code = 200);

    // The rows of `sql` over a connection of its own, columns joined with "|".
    static QStringList dump(const QString& sql);
    // Overwrites the page at the root of the table with bytes that are no
    // page: the file's header stays sound, a read or write of the table fails
    // as damaged. No connection may be open on the file (its log folded in).
    static ::testing::AssertionResult damageTablePage();
    // The bytes of the damaged copy of the file, empty when there is none.
    static QByteArray damagedCopy();

protected:
    void SetUp() override;
    void TearDown() override;

    // An initialised service; the test fails when it cannot be made.
    std::unique_ptr<norvaneservice::OpDBService> makeService();

    // Posts the write and waits until the worker has run it.
    void writeNow(norvaneservice::OpDBService& service, const QList<OpChannelData>& items, qint64 code = 200);
    void changeNow(norvaneservice::OpDBService& service, int changeType, const QVariant& payload);

    // The channels `query` answers, in answer order; "<failed>" when it fails.
    QStringList readChannels(norvaneservice::OpDBService& service, const QStringList& codes,
                             bool ignoreExpiry = false);

    // The service's log, and whether it has a line "<function> <message>" at `level`.
    QString logText() const;
    ::testing::AssertionResult logHas(int level, const QString& function, const QString& message) const;

private:
    QString m_logFile;
};

} // namespace testsupport
