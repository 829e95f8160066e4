/*
 * Tests AES-256 in ECB mode with PKCS#5 padding through two small wrappers that turn the
 * pointer-based calls into QByteArray ones. The encrypt wrapper sizes its buffer with
 * GetAesEncryptResultLen, so the round trip checks that length function along with the cipher.
 */
#include "qlx/mlavo.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

const QByteArray kKey = QByteArray("0123456789abcdef0123456789ABCDEF");

// Returns an empty array when encryption fails. A successful result is never empty, because even
// empty input produces one block of padding.
QByteArray encrypt(const QByteArray& plain)
{
    QByteArray out(qlx::mlavo::GetAesEncryptResultLen(plain.size()), '\0');
    const int n = qlx::mlavo::Aes256EcbPkcs5paddingEncrypt(
        reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
        reinterpret_cast<const unsigned char*>(kKey.constData()),
        reinterpret_cast<unsigned char*>(out.data()));
    return n < 0 ? QByteArray() : out.left(n);
}

int decrypt(const QByteArray& cipher, const QByteArray& key, QByteArray* plain)
{
    // Padding only ever adds bytes, so the cipher's size is enough room for the plain text. The
    // buffer is cut to the real length only on success; after a failure its content means nothing.
    plain->resize(cipher.size());
    const int n = qlx::mlavo::Aes256EcbPkcs5paddingDecrypt(
        reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size(),
        reinterpret_cast<const unsigned char*>(key.constData()),
        reinterpret_cast<unsigned char*>(plain->data()));
    if (n >= 0)
        plain->truncate(n);
    return n;
}

TEST(Mlavo, ResultLengthAlwaysAddsPadding)
{
    EXPECT_EQ(qlx::mlavo::GetAesEncryptResultLen(0), 16);
    EXPECT_EQ(qlx::mlavo::GetAesEncryptResultLen(15), 16);
    // A full last block gets a whole block of padding: 16 / 16 + 1 = 2 blocks, hence 32 bytes.
    EXPECT_EQ(qlx::mlavo::GetAesEncryptResultLen(16), 32);
    EXPECT_EQ(qlx::mlavo::GetAesEncryptResultLen(17), 32);
}

TEST(Mlavo, RoundTripOfSeveralLengths)
{
    for (int length : {0, 1, 15, 16, 17, 1000}) {
        const QByteArray plain(length, 'x');
        const QByteArray cipher = encrypt(plain);
        ASSERT_EQ(cipher.size(), qlx::mlavo::GetAesEncryptResultLen(length));
        QByteArray back;
        ASSERT_EQ(decrypt(cipher, kKey, &back), length);
        EXPECT_EQ(back, plain);
    }
}

TEST(Mlavo, KnownAnswerMatchesStandardAes256Ecb)
{
    // One block of zeros under the all-zero key (FIPS-197 style known answer).
    const QByteArray zeroKey(32, '\0');
    const QByteArray block(16, '\0');
    QByteArray out(32, '\0');
    ASSERT_EQ(qlx::mlavo::Aes256EcbPkcs5paddingEncrypt(
                  reinterpret_cast<const unsigned char*>(block.constData()), 16,
                  reinterpret_cast<const unsigned char*>(zeroKey.constData()),
                  reinterpret_cast<unsigned char*>(out.data())),
              32);
    // Only the first block is compared, since the second one holds nothing but encrypted padding.
    EXPECT_EQ(out.left(16).toHex(), QByteArray("dc95c078a2408989ad48a21492842087"));
}

TEST(Mlavo, WrongKeyOrTruncatedDataFailsInsteadOfGarbage)
{
    const QByteArray cipher = encrypt("some configuration");
    QByteArray back;
    EXPECT_EQ(decrypt(cipher, QByteArray(32, 'k'), &back), -1);
    // The 18 bytes of text encrypt to 32, and cutting 3 leaves 29, which is not a multiple of the
    // block size.
    EXPECT_EQ(decrypt(cipher.left(cipher.size() - 3), kKey, &back), -1);
}

} // namespace
