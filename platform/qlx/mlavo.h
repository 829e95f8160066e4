#pragma once

namespace qlx {
namespace mlavo {

// AES-256 in ECB mode with PKCS#5 padding, as the suite's codec helpers offer it.

// Bytes the encryption of `plainLength` bytes takes (always a whole extra block
// when the length is a multiple of 16).
int GetAesEncryptResultLen(int plainLength);

// Encrypts into `out` (GetAesEncryptResultLen bytes); answers the bytes written,
// or -1 on failure. `key` is 32 bytes.
int Aes256EcbPkcs5paddingEncrypt(const unsigned char* in, int inLength, const unsigned char* key,
                                 unsigned char* out);

// Decrypts `inLength` bytes (a multiple of 16) into `out` (at least inLength
// bytes); answers the plain length, or -1 when the data or padding is wrong.
int Aes256EcbPkcs5paddingDecrypt(const unsigned char* in, int inLength, const unsigned char* key,
                                 unsigned char* out);

} // namespace mlavo
} // namespace qlx
