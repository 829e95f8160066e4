// Signing of requests with the account's headers and cookies.

#include "core/accounthelpers.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include "solvix/inetworkrequest.h"
#include "testing/accounttesting.h"

#include <QUrl>

using namespace testsupport;

namespace {

// Keeps the headers and cookies it is given so that a test can inspect them; the other setters do
// nothing.
class RecordingRequest : public INetworkRequest
{
public:
    void setHeaders(const QVariantMap& h) override { headers = h; }
    void setBody(const QByteArray&, const QString&) override {}
    void setTimeout(int) override {}
    // Merges into the headers already present, replacing equal keys, whereas setHeaders() discards
    // the old set.
    void addHeaders(const QVariantMap& h) override
    {
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            headers.insert(it.key(), it.value());
    }
    void setCookies(const QList<QNetworkCookie>& c) override { cookies = c; }
    void setProperties(const QVariantMap&) override {}
    QVariantMap properties() const override { return {}; }

    QVariantMap headers;
    QList<QNetworkCookie> cookies;
};

class AttachAccountAuthInfo : public AmbrelTest
{
protected:
    // The base set-up runs first, then a user is signed in, because signing needs an account
    // session.
    void SetUp() override
    {
        AmbrelTest::SetUp();
        platform::testing::setSignedInUser(QStringLiteral("u1"));
    }
    // Undoes the sign-in and the signing switch before the base tear-down, so a test that stops
    // early leaves no changed state to the next.
    void TearDown() override
    {
        platform::testing::setSignedInUser(QString());
        platform::testing::setAccountSignSucceeds(true);
        AmbrelTest::TearDown();
    }
};

TEST_F(AttachAccountAuthInfo, CredentialsGoOnlyToHttpsAndTheLocalMachine)
{
    const struct
    {
        const char* url;
        bool signedRequest;
    } cases[] = {{"https://norvane.example.com/hvk/exec/api/market/activity", true},
                 {"HTTPS://norvane.example.com/x", true},
                 {"http://127.0.0.1:8080/x", true},
                 {"http://localhost:8080/x", true},
                 {"http://[::1]:8080/x", true},
                 {"http://norvane.example.com/x", false},
                 {"http://10.0.0.7/x", false},
                 {"ftp://norvane.example.com/x", false}};
    for (const auto& c : cases) {
        RecordingRequest request;
        EXPECT_EQ(attachAccountAuthInfo(&request, QStringLiteral("POST"), QUrl(QLatin1String(c.url))),
                  c.signedRequest)
            << c.url;
        // The return value is not enough: a refused request must also carry neither cookies nor a
        // signature.
        EXPECT_EQ(!request.cookies.isEmpty(), c.signedRequest) << c.url;
        EXPECT_EQ(request.headers.contains(QStringLiteral("X-Auth-Signature")), c.signedRequest) << c.url;
    }
    EXPECT_TRUE(logContains(QStringLiteral("not signed: credentials go only to https addresses")));
}

TEST_F(AttachAccountAuthInfo, NothingIsSetWithoutSignatureOrCookie)
{
    const QUrl url(QStringLiteral("https://norvane.example.com/x"));
    RecordingRequest unsignedRequest;
    // Signing fails while the user is still signed in. The request must stay untouched, with no
    // cookies set ahead of the failed signature.
    platform::testing::setAccountSignSucceeds(false);
    EXPECT_FALSE(attachAccountAuthInfo(&unsignedRequest, QStringLiteral("POST"), url));
    EXPECT_TRUE(unsignedRequest.headers.isEmpty());
    EXPECT_TRUE(unsignedRequest.cookies.isEmpty());

    // The reverse case: signing works again but the session cookie is missing, and no headers may
    // be left on the request.
    platform::testing::setAccountSignSucceeds(true);
    platform::testing::setSignedInUser(QString()); // signed out: no session cookie
    RecordingRequest withoutCookie;
    EXPECT_FALSE(attachAccountAuthInfo(&withoutCookie, QStringLiteral("POST"), url));
    EXPECT_TRUE(withoutCookie.headers.isEmpty());

    // A null request is answered with false and must not be dereferenced.
    EXPECT_FALSE(attachAccountAuthInfo(nullptr, QStringLiteral("POST"), url));
}

} // namespace
