#include "core/db/Pbkdf2Sha512.h"

// The block transform and the hash state are only reachable through the
// low-level SHA-512 calls, which OpenSSL 3 marks deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdint>
#include <cstring>

namespace
{

constexpr std::size_t kBlock = SHA512_CBLOCK;         // 128
constexpr std::size_t kDigest = SHA512_DIGEST_LENGTH; // 64
constexpr std::size_t kStateWords = kDigest / 8;

void storeBigEndian(unsigned char *p, std::uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

void storeState(unsigned char *out, const SHA512_CTX &c)
{
    for (std::size_t i = 0; i < kStateWords; ++i)
        storeBigEndian(out + 8 * i, c.h[i]);
}

// Everything that holds key material, wiped in one place.
struct Work {
    unsigned char pad[kBlock];
    SHA512_CTX inner; // state after the inner pad block
    SHA512_CTX outer; // state after the outer pad block
    SHA512_CTX step;
    unsigned char block[kBlock]; // U plus its SHA-512 padding
    unsigned char u[kDigest];
    unsigned char t[kDigest];

    ~Work() { OPENSSL_cleanse(this, sizeof(*this)); }
};

} // namespace

namespace Pbkdf2Sha512
{

bool Derive(const unsigned char *password, std::size_t passwordLength, const unsigned char *salt,
            std::size_t saltLength, unsigned rounds, unsigned char *out, std::size_t outLength)
{
    if (rounds == 0 || outLength == 0 || outLength > kMaxOutput)
        return false;
    Work w;
    std::memset(w.pad, 0, sizeof w.pad);
    // HMAC: a key longer than the block is replaced by its digest.
    if (passwordLength > kBlock)
        SHA512(password, passwordLength, w.pad);
    else if (passwordLength > 0)
        std::memcpy(w.pad, password, passwordLength);

    for (unsigned char &b : w.pad)
        b ^= 0x36;
    SHA512_Init(&w.inner);
    SHA512_Update(&w.inner, w.pad, kBlock);
    for (unsigned char &b : w.pad)
        b ^= 0x36 ^ 0x5c;
    SHA512_Init(&w.outer);
    SHA512_Update(&w.outer, w.pad, kBlock);

    // U1 = HMAC(password, salt || INT(1)).
    static const unsigned char blockIndex[4] = {0, 0, 0, 1};
    w.step = w.inner;
    if (saltLength > 0)
        SHA512_Update(&w.step, salt, saltLength);
    SHA512_Update(&w.step, blockIndex, sizeof blockIndex);
    SHA512_Final(w.u, &w.step);
    w.step = w.outer;
    SHA512_Update(&w.step, w.u, kDigest);
    SHA512_Final(w.u, &w.step);
    std::memcpy(w.t, w.u, kDigest);

    // Every later U hashes one 64-byte message after a pad block, so the
    // message and its padding always fill exactly one block: 0x80, zeros,
    // and the bit length of pad block plus message.
    std::memset(w.block, 0, kBlock);
    w.block[kDigest] = 0x80;
    storeBigEndian(w.block + kBlock - 8, (kBlock + kDigest) * 8);
    for (unsigned r = 1; r < rounds; ++r) {
        std::memcpy(w.block, w.u, kDigest);
        std::memcpy(w.step.h, w.inner.h, sizeof w.step.h);
        SHA512_Transform(&w.step, w.block);
        storeState(w.block, w.step);
        std::memcpy(w.step.h, w.outer.h, sizeof w.step.h);
        SHA512_Transform(&w.step, w.block);
        storeState(w.u, w.step);
        for (std::size_t i = 0; i < kDigest; ++i)
            w.t[i] ^= w.u[i];
    }
    std::memcpy(out, w.t, outLength);
    return true;
}

} // namespace Pbkdf2Sha512
