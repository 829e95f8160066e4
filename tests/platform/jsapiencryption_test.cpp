/*
 * Encrypts short texts with a freshly generated RSA public key and decrypts them with the matching
 * private key, to prove that the two sides agree on padding and text encoding. The fixture makes a
 * new key pair for each test. The remaining tests cover the random padding, a key given as bare
 * Base64, and the inputs that must be refused with an emptied output.
 */
#include "vmolite/web/jsapiencryption.h"

#include "support/ambreltest.h"

#include "testing/cryptotesting.h"

#include <QRegularExpression>

namespace pt = platform::testing;

namespace {

class RsaPubEncrypt : public testsupport::AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        keys = pt::generateRsaKeyPair();
        // A fatal failure in SetUp makes the test body be skipped, so no test runs with an empty
        // key.
        ASSERT_FALSE(keys.publicKeyPem.isEmpty());
    }

    // The key's Base64 without its armour and line breaks.
    QString bareKey() const
    {
        QString body = keys.publicKeyPem;
        body.remove(QRegularExpression(QStringLiteral("-----[A-Z ]+-----")));
        body.remove(QLatin1Char('\n'));
        return body;
    }

    pt::RsaKeyPair keys;
};

TEST_F(RsaPubEncrypt, BackEndDecryptsWhatWasEncrypted)
{
    // The null string is a valid text too: it must encrypt to a full block and come back empty.
    for (const QString& plain : {QStringLiteral("token"), QStringLiteral("\u4efb\u52a1-\u00e9"), QString()}) {
        QString encrypted;
        ASSERT_TRUE(jsapiencryption::rsaPubEncrypt(keys.publicKeyPem, plain, encrypted))
            << plain.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(encrypted.toLatin1()).size(), 256)
            << "one RSA-2048 block, in Base64";
        QString decrypted;
        ASSERT_TRUE(pt::rsaPrivateDecrypt(keys.privateKeyPem, encrypted, decrypted));
        EXPECT_EQ(decrypted, plain);
    }
}

TEST_F(RsaPubEncrypt, EncryptionIsRandomised)
{
    QString first;
    QString second;
    ASSERT_TRUE(jsapiencryption::rsaPubEncrypt(keys.publicKeyPem, QStringLiteral("same"), first));
    ASSERT_TRUE(jsapiencryption::rsaPubEncrypt(keys.publicKeyPem, QStringLiteral("same"), second));
    // OAEP mixes in a random seed, so equal texts give different blocks.
    EXPECT_NE(first, second);
}

TEST_F(RsaPubEncrypt, KeyWithoutArmourIsRead)
{
    QString encrypted;
    ASSERT_TRUE(jsapiencryption::rsaPubEncrypt(bareKey(), QStringLiteral("token"), encrypted));
    QString decrypted;
    ASSERT_TRUE(pt::rsaPrivateDecrypt(keys.privateKeyPem, encrypted, decrypted));
    EXPECT_EQ(decrypted, QStringLiteral("token"));
}

TEST_F(RsaPubEncrypt, RefusalsLeaveTheOutputEmpty)
{
    // The block has 256 bytes and OAEP uses two 32-byte hashes and 2 more bytes: 256 - 64 - 2 =
    // 190.
    const QString tooLong(191, QLatin1Char('x')); // OAEP/SHA-256 takes at most 190 bytes with RSA-2048
    const QString fits(190, QLatin1Char('x'));
    struct
    {
        const char* what;
        QString key;
        QString plain;
    } cases[] = {
        {"empty key", QString(), QStringLiteral("t")},
        {"not a key", QStringLiteral("not a key"), QStringLiteral("t")},
        {"private key", keys.privateKeyPem, QStringLiteral("t")},
        {"truncated key", keys.publicKeyPem.left(120), QStringLiteral("t")},
        {"text too long", keys.publicKeyPem, tooLong},
    };
    for (const auto& c : cases) {
        // The output starts out filled, so finding it empty shows that the refusal cleared it.
        QString out = QStringLiteral("stale");
        EXPECT_FALSE(jsapiencryption::rsaPubEncrypt(c.key, c.plain, out)) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
    QString out;
    // The longest text that fits must pass, which pins the limit from both sides.
    EXPECT_TRUE(jsapiencryption::rsaPubEncrypt(keys.publicKeyPem, fits, out));
}

} // namespace
