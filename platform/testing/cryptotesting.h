#pragma once

#include <QString>

namespace platform {
namespace testing {

// An RSA key pair in PEM: "PUBLIC KEY" and "PRIVATE KEY" (PKCS#8).
struct RsaKeyPair
{
    QString publicKeyPem;
    QString privateKeyPem;
};

// A fresh key pair; empty texts when OpenSSL fails.
RsaKeyPair generateRsaKeyPair(int bits = 2048);

// What a back end does with jsapiencryption::rsaPubEncrypt's output: Base64
// in, OAEP/SHA-256 decryption, UTF-8 text out. False when it does not decrypt.
bool rsaPrivateDecrypt(const QString& privateKeyPem, const QString& base64, QString& plainText);

} // namespace testing
} // namespace platform
