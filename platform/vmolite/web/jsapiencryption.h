#pragma once

#include <QString>

// The suite's encryption helpers for values that web back ends decrypt.
namespace jsapiencryption {

// Encrypts the UTF-8 bytes of `plainText` with the RSA public key
// `publicKey` (PEM "PUBLIC KEY" or "RSA PUBLIC KEY", or the Base64 of the DER
// "PUBLIC KEY" alone) using OAEP with SHA-256, and writes the Base64 of the
// result to `out`. False (and `out` empty) when the key does not read or the
// text is too long for the key.
bool rsaPubEncrypt(const QString& publicKey, const QString& plainText, QString& out);

} // namespace jsapiencryption
