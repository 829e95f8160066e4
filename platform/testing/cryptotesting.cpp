/*
 * Makes RSA key pairs as PEM text and decrypts Base64 messages with the private half, both through
 * OpenSSL's EVP interface. The private text from generateRsaKeyPair can be passed straight to
 * rsaPrivateDecrypt. OpenSSL objects sit in unique_ptr aliases with their matching free functions,
 * so the early returns release them too.
 */
#include "testing/cryptotesting.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <QByteArray>

#include <memory>

namespace platform {
namespace testing {

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Copies the text out, because data points into the BIO's own buffer and dies with it. Latin-1 is
// enough since PEM is ASCII.
QString bioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, int(size));
}

} // namespace

RsaKeyPair generateRsaKeyPair(int bits)
{
    KeyContext ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    // The order is fixed: keygen must be initialised before the bit size is set, and the key is
    // generated last.
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        return {};
    const Key key(raw, &EVP_PKEY_free);
    Bio publicBio(BIO_new(BIO_s_mem()), &BIO_free);
    Bio privateBio(BIO_new(BIO_s_mem()), &BIO_free);
    // The null cipher and passphrase arguments write the private key unencrypted, so it can be
    // read back without a password.
    if (!publicBio || !privateBio || PEM_write_bio_PUBKEY(publicBio.get(), key.get()) != 1 ||
        PEM_write_bio_PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return {bioText(publicBio.get()), bioText(privateBio.get())};
}

bool rsaPrivateDecrypt(const QString& privateKeyPem, const QString& base64, QString& plainText)
{
    // Cleared first so that a failed call leaves an empty text instead of the caller's old one.
    plainText.clear();
    const QByteArray pem = privateKeyPem.toLatin1();
    // The BIO reads these bytes in place without copying them, so pem must outlive it.
    Bio bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
    const Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr,
                  &EVP_PKEY_free);
    if (!key)
        return false;
    KeyContext ctx(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    // Padding and both digests must match the encrypting side. They are set explicitly because
    // OpenSSL's default OAEP digest is SHA-1.
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray& cipher = *decoded;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.constData());
    size_t length = 0;
    // With a null output buffer this call only reports the largest possible size, which is 256
    // bytes for a 2048-bit key.
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, size_t(cipher.size())) != 1)
        return false;
    QByteArray plain(int(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in,
                         size_t(cipher.size())) != 1)
        return false;
    // The second call has set length to the real size, so the unused tail is cut off before
    // decoding: a 5-byte text keeps 5 of the 256 bytes.
    plain.resize(int(length));
    plainText = QString::fromUtf8(plain);
    return true;
}

} // namespace testing
} // namespace platform
