/*
 * Encrypts text for storage and computes MD5 digests, both over UTF-8 bytes and through OpenSSL.
 * For encryption the passphrase is hashed to a key, the key sets up a single-block cipher, and one
 * chaining block carries the state from the initial vector through to the last byte. The vector
 * comes from the key, so equal text under one passphrase gives equal output. An OpenSSL failure
 * surfaces as std::runtime_error.
 */
#include "core/util/CryptUtils.h"

#include "core/util/KeySettings.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace
{

using Block = std::array<unsigned char, 16>;

// One AES-256 block encryption with a fixed key (ECB, no padding).
class Aes256Block
{
public:
    explicit Aes256Block(const unsigned char *key32) : m_ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free)
    {
        if (!m_ctx || EVP_EncryptInit_ex(m_ctx.get(), EVP_aes_256_ecb(), nullptr, key32, nullptr) != 1)
            throw std::runtime_error("AES initialisation failed");
        // Without padding, each 16-byte update yields its 16 bytes at once, so no final call is
        // needed.
        EVP_CIPHER_CTX_set_padding(m_ctx.get(), 0);
    }
    void encrypt(Block &b)
    {
        // The result goes to a separate buffer, so the caller's block changes only on success.
        int outLen = 0;
        Block out{};
        if (EVP_EncryptUpdate(m_ctx.get(), out.data(), &outLen, b.data(), 16) != 1 || outLen != 16)
            throw std::runtime_error("AES encryption failed");
        b = out;
        OPENSSL_cleanse(out.data(), out.size());
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX *)> m_ctx;
};

QByteArray digest(const EVP_MD *md, const QByteArray &data)
{
    unsigned char buf[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), buf, &len, md, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return QByteArray(reinterpret_cast<const char *>(buf), static_cast<qsizetype>(len));
}

} // namespace

QString EncryptString(const QString &text)
{
    QByteArray passphrase = KeySettings::StringPassphrase().toUtf8();
    QByteArray key = digest(EVP_sha256(), passphrase);
    OPENSSL_cleanse(passphrase.data(), static_cast<size_t>(passphrase.size()));
    Aes256Block aes(reinterpret_cast<const unsigned char *>(key.constData()));
    // The cipher context holds its own expanded key by now, so these bytes can be overwritten.
    OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));

    Block chain;
    chain.fill(0xFF);
    aes.encrypt(chain); // initial vector

    const QByteArray in = text.toUtf8();
    QByteArray out(in.size(), Qt::Uninitialized);
    // Bytes in whole blocks: of 37 bytes, 32 are chained here and 5 are left for the tail.
    const qsizetype full = in.size() / 16 * 16;
    for (qsizetype off = 0; off < full; off += 16) {
        for (int i = 0; i < 16; ++i)
            chain[i] ^= static_cast<unsigned char>(in[off + i]);
        // The encrypted block is both the output and the chaining value for the next one.
        aes.encrypt(chain);
        for (int i = 0; i < 16; ++i)
            out[off + i] = static_cast<char>(chain[i]);
    }
    // The tail is XORed with as many bytes of the chain, encrypted once more, as it needs, so the
    // output is as long as the input. Text under 16 bytes takes only this branch.
    if (full < in.size()) {
        aes.encrypt(chain);
        for (qsizetype i = full; i < in.size(); ++i)
            out[i] = static_cast<char>(static_cast<unsigned char>(in[i]) ^ chain[i - full]);
    }
    OPENSSL_cleanse(chain.data(), chain.size());
    return QString::fromLatin1(out.toBase64());
}

QString MD5Hex(const QString &text)
{
    return QString::fromLatin1(digest(EVP_md5(), text.toUtf8()).toHex());
}
