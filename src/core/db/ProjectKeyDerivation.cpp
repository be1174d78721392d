#include "core/db/ProjectKeyDerivation.h"

#include "core/AppPaths.h"
#include "core/db/Pbkdf2Sha512.h"
#include "core/util/KeySettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>

#include <openssl/crypto.h>

#include <mutex>

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool decodeSalt(const QByteArray &hex, unsigned char *salt)
{
    if (hex.size() != 2 * TProjectRawKey::kSaltLength)
        return false;
    for (int i = 0; i < TProjectRawKey::kSaltLength; ++i) {
        const int hi = hexValue(hex.at(2 * i));
        const int lo = hexValue(hex.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            return false;
        salt[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

// SQLite takes "raw:..." and "x'..." key texts as keys, not as passwords.
bool readAsRawKey(const QByteArray &password)
{
    return password.startsWith("raw:") || password.startsWith("x'") || password.startsWith("X'");
}

char *putHex(char *p, const unsigned char *bytes, int n)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < n; ++i) {
        *p++ = digits[bytes[i] >> 4];
        *p++ = digits[bytes[i] & 0x0f];
    }
    return p;
}

} // namespace

TProjectRawKey::TProjectRawKey(const QByteArray &password, const QByteArray &saltHex)
{
    unsigned char salt[kSaltLength];
    if (password.isEmpty() || readAsRawKey(password) || !decodeSalt(saltHex, salt))
        return;
    unsigned char key[kKeyLength];
    if (Pbkdf2Sha512::Derive(reinterpret_cast<const unsigned char *>(password.constData()),
                             std::size_t(password.size()), salt, sizeof salt, kRounds, key, sizeof key)) {
        char *p = m_text.data();
        *p++ = 'x';
        *p++ = '\'';
        p = putHex(p, key, kKeyLength);
        p = putHex(p, salt, kSaltLength);
        *p = '\'';
        m_valid = true;
    }
    OPENSSL_cleanse(key, sizeof key);
}

TProjectRawKey::~TProjectRawKey()
{
    OPENSSL_cleanse(m_text.data(), m_text.size());
}

namespace
{

// Which key and salt a kept raw key was derived from.
QByteArray pairDigest(const QByteArray &key, const QByteArray &salt)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("project raw key"));
    h.addData(key);
    h.addData(QByteArrayView("\0", 1));
    h.addData(salt);
    return h.result().toHex();
}

// A kept text in the form TProjectRawKey writes, ending in the salt it was
// derived with.
bool plausibleRawKey(const QByteArray &text, const QByteArray &salt)
{
    const int size = 2 + 2 * (TProjectRawKey::kKeyLength + TProjectRawKey::kSaltLength) + 1;
    if (text.size() != size || !text.startsWith("x'") || !text.endsWith('\''))
        return false;
    for (int i = 2; i < size - 1; ++i)
        if (hexValue(text.at(i)) < 0)
            return false;
    return text.mid(size - 1 - 2 * TProjectRawKey::kSaltLength, 2 * TProjectRawKey::kSaltLength) ==
           salt.toLower();
}

} // namespace

QByteArray InstallationProjectRawKey()
{
    const QString keyText = KeySettings::ProjectKey();
    const QString saltText = KeySettings::ProjectSalt();
    const QByteArray builtIn = KeySettings::BuiltInProjectRawKey(keyText, saltText);
    if (!builtIn.isEmpty())
        return builtIn;

    const QByteArray key = keyText.toUtf8();
    const QByteArray salt = saltText.toUtf8();
    const QByteArray digest = pairDigest(key, salt);
    // Once per process for a pair; the login and the password probe run on
    // different threads.
    static std::mutex lock;
    static QByteArray lastDigest, lastRaw;
    std::lock_guard hold(lock);
    if (digest == lastDigest)
        return lastRaw;

    QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("keys"));
    QByteArray raw;
    if (s.value(QStringLiteral("projectrawkeyof")).toByteArray() == digest) {
        raw = s.value(QStringLiteral("projectrawkey")).toByteArray();
        if (!plausibleRawKey(raw, salt))
            raw.clear();
    }
    if (raw.isEmpty()) {
        const TProjectRawKey derived(key, salt);
        if (!derived.IsValid())
            return QByteArray();
        raw = QByteArray(derived.Text(), derived.Size());
        // Kept only where the key it comes from is: owner-only, like a file
        // holding a key should be. A file that cannot be written is read
        // again next time, and the key derived again.
        s.setValue(QStringLiteral("projectrawkey"), raw);
        s.setValue(QStringLiteral("projectrawkeyof"), digest);
        s.sync();
        if (s.status() == QSettings::NoError)
            QFile::setPermissions(AppPaths::keysSettingsFile(), QFile::ReadOwner | QFile::WriteOwner);
    }
    lastDigest = digest;
    lastRaw = raw;
    return raw;
}
