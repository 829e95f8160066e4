// settings-read-baseline INI GROUP KEYHEX: the least a new process does to
// answer from the settings cache: open the INI file, decrypt the record's
// "data" (AES-256-ECB, PKCS#5 padding) and parse it. Prints "values: N".

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

// Each stage feeds the next: base64 text from the INI group becomes cipher bytes, then JSON, then
// a count. A wrong argument count exits with 2. Any later failure, or an empty array, exits with 1
// and no error message.
int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--start-only") == 0)
        return 0;
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings-read-baseline INI GROUP KEYHEX\n");
        return 2;
    }
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    settings.beginGroup(QString::fromLocal8Bit(argv[2]));
    const QByteArray cipher = QByteArray::fromBase64(settings.value(QStringLiteral("data")).toByteArray());
    const QByteArray key = QByteArray::fromHex(argv[3]);
    // OpenSSL reads 32 key bytes without being told a length, so a shorter key must stop here; 64
    // hex digits give 32.
    if (cipher.isEmpty() || key.size() != 32)
        return 1;

    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    // Decryption may write up to one 16-byte block beyond the input length.
    QByteArray plain(cipher.size() + 32, '\0');
    int length = 0;
    int last = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.constData());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nullptr) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &length, in, cipher.size()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + length, &last) != 1)
        return 1;
    // For 48 cipher bytes with 5 of padding, Update yields 32, Final 11, so 43 remain.
    plain.truncate(length + last);
    // Malformed JSON or a missing "values" falls through as an empty array.
    const QJsonArray values =
        QJsonDocument::fromJson(plain).object().value(QStringLiteral("values")).toArray();
    std::printf("values: %d\n", int(values.size()));
    return values.isEmpty() ? 1 : 0;
}
