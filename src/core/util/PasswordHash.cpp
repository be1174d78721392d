/*
 * Turns a password into one text that holds what is needed to check it again, and checks a typed
 * password against such a text. Making draws a fresh salt, derives a hash and joins scheme, count,
 * salt and hash with '$'. Checking splits the text and derives again with the count, salt and hash
 * length found there, so a changed default count leaves older texts valid.
 */
#include "core/util/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace
{

const QString kScheme = QStringLiteral("pbkdf2_sha256");
constexpr int kDefaultIterations = 210000;
constexpr int kMaxIterations = 10000000; // a damaged value must not hang the login

// Gives an empty array when OpenSSL fails, and both callers rely on that to refuse the result.
QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                          reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data())) != 1)
        return QByteArray();
    return out;
}

} // namespace

QString MakePasswordHash(const QString &password, int iterations, bool *ok)
{
    if (ok)
        *ok = true;
    if (password.isEmpty())
        return QString();
    if (iterations < 1000)
        iterations = kDefaultIterations;
    QByteArray salt(16, '\0');
    QByteArray hash;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) == 1)
        hash = derive(password.toUtf8(), salt, iterations, 32);
    // Empty in two cases: RAND_bytes failed and derive was not called, or derive itself failed.
    if (hash.isEmpty()) {
        if (ok)
            *ok = false;
        return QString();
    }
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool VerifyPasswordHash(const QString &password, const QString &stored)
{
    if (stored.isEmpty())
        return password.isEmpty();
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray actual = derive(password.toUtf8(), salt, iterations, int(expected.size()));
    // Sizes come first because CRYPTO_memcmp reads the same number of bytes from both sides; the
    // empty result of a failed derive stops here.
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}
