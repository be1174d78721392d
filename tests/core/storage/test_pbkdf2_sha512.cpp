// The project key derivation: PBKDF2-HMAC-SHA512 against published vectors
// and against OpenSSL's own PBKDF2 for passwords and salts of every length
// class (empty, one byte, around the 128-byte HMAC block, beyond it).
#include "core/db/Pbkdf2Sha512.h"
#include "core/db/ProjectKeyDerivation.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The pointer looks into the array's own storage, so it is valid only while that array lives and
// is not changed.
const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// Returns an empty array when Derive refuses, so a refusal cannot pass for a real key of the
// wanted length.
QByteArray derive(const QByteArray &password, const QByteArray &salt, unsigned rounds, int length)
{
    // The array gets its full size first because Derive writes straight into its storage.
    QByteArray out(length, '\0');
    if (!Pbkdf2Sha512::Derive(bytes(password), std::size_t(password.size()), bytes(salt),
                              std::size_t(salt.size()), rounds, reinterpret_cast<unsigned char *>(out.data()),
                              std::size_t(length)))
        return QByteArray();
    return out;
}

// The reference side of the comparison, with the same arguments as derive. OpenSSL reports success
// as 1.
QByteArray openssl(const QByteArray &password, const QByteArray &salt, int rounds, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), bytes(salt), int(salt.size()), rounds,
                          EVP_sha512(), length, reinterpret_cast<unsigned char *>(out.data())) != 1)
        return QByteArray();
    return out;
}

// Repeats 61 consecutive characters beginning with first, so position 61 holds first again. From
// '!' they run from 33 to 93 and from 'A' from 65 to 125, which never yields a NUL.
QByteArray pattern(int n, char first)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char(first + i % 61);
    return b;
}

TEST(Pbkdf2Sha512, PublishedVectors)
{
    struct Case {
        QByteArray password, salt;
        unsigned rounds;
        const char *hex;
    };
    const Case cases[] = {
        {"password", "salt", 1,
         "867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252c02d470a285a0501bad999bfe943c08f"
         "050235d7d68b1da55e63f73b60a57fce"},
        {"password", "salt", 2,
         "e1d9c16aa681708a45f5c7c4e215ceb66e011a2e9f0040713f18aefdb866d53cf76cab2868a39b9f7840edce4fef5a82"
         "be67335c77a6068e04112754f27ccf4e"},
        {"password", "salt", 4096,
         "d197b1b33db0143e018b12f3d1d1479e6cdebdcc97c5c0f87f6902e072f457b5143f30602641b3d55cd335988cb36b84"
         "376060ecd532e039b742a239434af2d5"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "8c0511f4c6e597c6ac6315d8f0362e225f3c501495ba23b868c005174dc4ee71115b59f9e60cd9532fa33e0f75aefe30"
         "225c583a186cd82bd4daea9724a3d3b8"},
    };
    // 64 bytes are one whole SHA-512 digest, which matches the 128 hex digits of each expected
    // value.
    for (const Case &c : cases)
        EXPECT_EQ(derive(c.password, c.salt, c.rounds, 64).toHex(), QByteArray(c.hex))
            << c.password.constData() << " rounds " << c.rounds;
    // Bytes after a NUL count; a shorter output is the digest's beginning.
    EXPECT_EQ(derive(QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16).toHex(),
              QByteArray("9d9e9c4cd21fe4be24d5b8244c759665"));
}

TEST(Pbkdf2Sha512, MatchesOpenSslForEveryLengthClass)
{
    // HMAC-SHA512 works on 128-byte blocks and hashes a longer key first, so 127, 128 and 129
    // stand on both sides of that change. The last password has a NUL inside and needs its
    // explicit length.
    const std::vector<QByteArray> passwords = {
        QByteArray(),           QByteArray("a"),   QByteArray("PLW4863"),
        QByteArray("课表密码"), pattern(127, '!'), pattern(128, '!'),
        pattern(129, '!'),      pattern(300, '0'), QByteArray("\xff\x00\x80", 3),
    };
    // The first round hashes the salt plus a 4-byte block number, and SHA-512 padding needs at
    // least 17 more bytes. A salt of 107 gives 107 + 4 + 17 = 128 and just fits one block; 108
    // spills into another.
    const std::vector<QByteArray> salts = {
        QByteArray(),      QByteArray("s"),   QByteArray::fromHex("7c1e5a93d0b84f26a9e3175bc4d2086f"),
        pattern(107, 'A'), pattern(108, 'A'), pattern(112, 'A'),
        pattern(250, 'A'),
    };
    // Nine passwords, seven salts, three round counts and three lengths make 567 comparisons; the
    // assertion stops at the first mismatch.
    for (const QByteArray &password : passwords)
        for (const QByteArray &salt : salts)
            for (unsigned rounds : {1u, 2u, 1000u})
                for (int length : {1, 32, 64})
                    ASSERT_EQ(derive(password, salt, rounds, length).toHex(),
                              openssl(password, salt, int(rounds), length).toHex())
                        << "password " << password.size() << " salt " << salt.size() << " rounds " << rounds
                        << " length " << length;
}

TEST(Pbkdf2Sha512, RefusesWhatOneBlockCannotGive)
{
    // One byte more than a digest, so the request for 65 would fit the buffer and is refused for
    // its length alone. The leading 7 shows whether a refused call wrote anything.
    unsigned char out[65] = {7};
    const unsigned char pw[] = "pw";
    EXPECT_FALSE(Pbkdf2Sha512::Derive(pw, 2, pw, 2, 0, out, 32)); // no rounds
    EXPECT_FALSE(Pbkdf2Sha512::Derive(pw, 2, pw, 2, 1, out, 0));  // nothing asked
    EXPECT_FALSE(Pbkdf2Sha512::Derive(pw, 2, pw, 2, 1, out, 65)); // beyond one block
    EXPECT_EQ(out[0], 7);
}

TEST(ProjectRawKey, IsTheSqlCipherKeyAndSaltInHex)
{
    // Upper case on purpose: the resulting text must carry the salt in lower case.
    const QByteArray salt = "7C1E5A93D0B84F26A9E3175BC4D2086F";
    const TProjectRawKey raw("PLW4863", salt);
    ASSERT_TRUE(raw.IsValid());
    const QByteArray text(raw.Text(), raw.Size());
    // The expected key is computed independently with 256000 rounds and 32 bytes, using the 16
    // bytes the salt's hex stands for, not its letters.
    const QByteArray key = openssl("PLW4863", QByteArray::fromHex(salt), 256000, 32);
    // The layout is x, a quote, 64 key digits, 32 salt digits and a closing quote, 99 characters
    // in all.
    EXPECT_EQ(text, "x'" + key.toHex() + salt.toLower() + "'");
}

TEST(ProjectRawKey, LeavesThePasswordToSqliteWhenItCannotStandIn)
{
    struct Case {
        QByteArray password, salt;
        const char *why;
    };
    // A usable salt is exactly 32 hex digits. Most cases below spoil one thing about it or about
    // the password and keep the other part valid.
    const QByteArray salt = "7c1e5a93d0b84f26a9e3175bc4d2086f";
    const Case cases[] = {
        {"", salt, "an empty key means a plain file"},
        {"PLW4863", "", "no salt"},
        {"PLW4863", salt.left(31), "salt too short"},
        {"PLW4863", salt + "0", "salt too long"},
        {"PLW4863", salt.left(31) + "g", "not hex"},
        {"PLW4863", salt.left(31) + "'", "a quote"},
        {"x'" + QByteArray(64, 'a') + "'", salt, "already a raw key"},
        {"X'abc'", salt, "already a raw key (upper case)"},
        {"raw:" + QByteArray(32, 'k'), salt, "already a raw key (raw: form)"},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(TProjectRawKey(c.password, c.salt).IsValid()) << c.why;
}

} // namespace
