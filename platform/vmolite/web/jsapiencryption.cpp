/*
 * Encrypts short texts with an RSA public key through OpenSSL's EVP interface. The key text is
 * first brought into PEM form and parsed; the padding is then set up, and the encrypted bytes
 * leave as Base64. The smart pointers free the OpenSSL objects on each early return.
 */
#include "vmolite/web/jsapiencryption.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <QByteArray>

#include <memory>

namespace jsapiencryption {

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

const char kPemBegin[] = "-----BEGIN";

Key readPublicKey(const QString& text)
{
    QByteArray pem = text.trimmed().toLatin1();
    if (!pem.startsWith(kPemBegin)) {
        // The key's Base64 alone: give it its armour, 64 characters a line.
        const QByteArray body = QByteArray::fromBase64(pem).toBase64();
        // Decoding skips characters outside the Base64 alphabet, so line breaks in the input
        // vanish and the body is one unbroken run. A 294-byte key gives 392 characters: six lines
        // of 64 and one of 8.
        if (body.isEmpty())
            return Key(nullptr, &EVP_PKEY_free);
        pem = "-----BEGIN PUBLIC KEY-----\n";
        for (int i = 0; i < body.size(); i += 64)
            pem += body.mid(i, 64) + '\n';
        pem += "-----END PUBLIC KEY-----\n";
    }
    Bio bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
    if (!bio)
        return Key(nullptr, &EVP_PKEY_free);
    if (pem.contains("BEGIN RSA PUBLIC KEY")) {
        // PKCS#1 form.
        RSA* rsa = PEM_read_bio_RSAPublicKey(bio.get(), nullptr, nullptr, nullptr);
        if (!rsa)
            return Key(nullptr, &EVP_PKEY_free);
        Key key(EVP_PKEY_new(), &EVP_PKEY_free);
        // Assigning hands `rsa` to the key only on success; until then it must be freed by hand.
        if (!key || EVP_PKEY_assign_RSA(key.get(), rsa) != 1) {
            RSA_free(rsa);
            return Key(nullptr, &EVP_PKEY_free);
        }
        return key;
    }
    return Key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

} // namespace

bool rsaPubEncrypt(const QString& publicKey, const QString& plainText, QString& out)
{
    out.clear();
    const Key key = readPublicKey(publicKey);
    // A "PUBLIC KEY" block can also hold other kinds, such as an elliptic curve key, which the RSA
    // padding calls below cannot use.
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    KeyContext ctx(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    // The padding mode comes before the digests, which OpenSSL accepts only for OAEP. SHA-256
    // costs 2 * 32 + 2 bytes, so a 2048-bit key takes at most 256 - 66 = 190 bytes of UTF-8.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1)
        return false;

    const QByteArray plain = plainText.toUtf8();
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    size_t length = 0;
    // With no output buffer this only asks for the largest size; the second call stores the real
    // length, hence the resize.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, size_t(plain.size())) != 1)
        return false;
    QByteArray encrypted(int(length), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(encrypted.data()), &length, in,
                         size_t(plain.size())) != 1)
        return false;
    encrypted.resize(int(length));
    out = QString::fromLatin1(encrypted.toBase64());
    return true;
}

} // namespace jsapiencryption
