#pragma once
#include <QString>

// The string encryption for stored passwords: AES-256 whose key is the
// SHA-256 digest of the passphrase (keys settings group, entry
// "stringcrypt"), CBC with the initial vector AES(key, 16 × FF), the last
// partial block XORed with the encrypted chaining value, answered as Base64.
// Text is taken as UTF-8.
QString EncryptString(const QString &text);

// MD5 of the UTF-8 bytes of text, 32 lower-case hex digits.
QString MD5Hex(const QString &text);
