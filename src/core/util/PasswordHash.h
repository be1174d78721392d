#pragma once
#include <QString>

// Stored user passwords (res_users.password): "pbkdf2_sha256$<iterations>$
// <salt hex>$<hash hex>", PBKDF2-HMAC-SHA256 over the UTF-8 password with a
// random 16-byte salt and a 32-byte result. An empty stored value means the
// user has no password.

// The stored form of a password; an empty password gives an empty text (no
// password). iterations below 1000 count as the default. When no random salt
// or hash could be made, *ok is false and the text is empty: a caller must
// then keep the old value rather than store "no password".
QString MakePasswordHash(const QString &password, int iterations = 210000, bool *ok = nullptr);

// True when the typed password matches the stored value: an empty stored
// value matches only an empty password; a value that is not in the stored
// form above matches nothing. Compared in constant time.
bool VerifyPasswordHash(const QString &password, const QString &stored);
