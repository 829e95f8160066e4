/*
 * Encrypts and decrypts with AES-256 in ECB mode through OpenSSL, both directions sharing one
 * routine. Results go into the caller's buffer, and the return value is the byte count or -1.
 */
#include "qlx/mlavo.h"

#include <openssl/evp.h>

#include <memory>

namespace qlx {
namespace mlavo {

namespace {

constexpr int kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key must be 32 bytes long. For encryption, out needs GetAesEncryptResultLen(inLength) bytes.
int run(bool encrypt, const unsigned char* in, int inLength, const unsigned char* key, unsigned char* out)
{
    if (!in || !key || !out || inLength < 0)
        return -1;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        return -1;
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, in, inLength) != 1)
        return -1;
    int tail = 0;
    // This writes the padded last block when encrypting, and checks and strips the padding when
    // decrypting. Earlier blocks may already be in out when it fails.
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1)
        return -1;
    return written + tail;
}

} // namespace

int GetAesEncryptResultLen(int plainLength)
{
    // Padding adds 1 to 16 bytes, so 0 and 15 give 16, while 16 gives 32.
    return plainLength < 0 ? 0 : (plainLength / kBlock + 1) * kBlock;
}

int Aes256EcbPkcs5paddingEncrypt(const unsigned char* in, int inLength, const unsigned char* key,
                                 unsigned char* out)
{
    return run(true, in, inLength, key, out);
}

int Aes256EcbPkcs5paddingDecrypt(const unsigned char* in, int inLength, const unsigned char* key,
                                 unsigned char* out)
{
    if (inLength % kBlock != 0)
        return -1;
    return run(false, in, inLength, key, out);
}

} // namespace mlavo
} // namespace qlx
