#pragma once
// PBKDF2-HMAC-SHA512 limited to its first output block (up to 64 bytes), the
// form page ciphers use for their keys. The HMAC pad states are hashed once,
// so each round costs two SHA-512 block transforms and nothing else.
#include <cstddef>

namespace Pbkdf2Sha512
{

constexpr std::size_t kMaxOutput = 64; // one SHA-512 digest

// Writes outLength bytes of the derived key to out. False (out untouched)
// when rounds is 0 or outLength is 0 or above kMaxOutput.
bool Derive(const unsigned char *password, std::size_t passwordLength, const unsigned char *salt,
            std::size_t saltLength, unsigned rounds, unsigned char *out, std::size_t outLength);

} // namespace Pbkdf2Sha512
