#pragma once
// The page key of project files, derived by the program instead of by the
// SQLite build: the same SQLCipher 4 derivation (PBKDF2-HMAC-SHA512, 256,000
// rounds, 32-byte key) from the password and the 16-byte salt, handed over as
// the raw key text "x'<64 hex key><32 hex salt>'", which SQLite takes without
// deriving again. The file stays byte for byte what the password gives.
#include <QByteArray>

#include <array>

class TProjectRawKey
{
public:
    static constexpr unsigned kRounds = 256000;
    static constexpr int kKeyLength = 32;
    static constexpr int kSaltLength = 16;

    // saltHex: the 32 hex digits the connection passes as cipher_salt.
    TProjectRawKey(const QByteArray &password, const QByteArray &saltHex);
    ~TProjectRawKey();
    TProjectRawKey(const TProjectRawKey &) = delete;
    TProjectRawKey &operator=(const TProjectRawKey &) = delete;

    // False when the password is better handed to SQLite as it is: no key
    // (an empty key means a plain file), a salt that is not 32 hex digits, or
    // a password SQLite would itself read as a raw key.
    bool IsValid() const { return m_valid; }
    const char *Text() const { return m_text.data(); }
    int Size() const { return int(m_text.size()); }

private:
    std::array<char, 2 + 2 * (kKeyLength + kSaltLength) + 1> m_text{};
    bool m_valid = false;
};

// The raw key text of the installation's project key and salt (KeySettings),
// derived at most once: built in for the built-in pair; otherwise kept in the
// keys file beside the pair it comes from ("projectrawkey", with
// "projectrawkeyof", a digest of that pair) and derived again when either
// changes. The file already holds the key itself, from which anyone reading
// it derives the same text, so keeping it there weakens nothing. Empty when
// the pair gives no raw key (the password is then handed over as it is).
QByteArray InstallationProjectRawKey();
