#include "core/db/ProjectKeyDerivation.h"

#include "core/db/Pbkdf2Sha512.h"

#include <openssl/crypto.h>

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
