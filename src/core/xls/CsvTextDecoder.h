#pragma once
// The bytes of a text file turned into text a piece at a time, in the
// encoding its start announces: UTF-16 after its byte-order mark, UTF-8
// after its mark (kept as it decodes), UTF-8 unmarked (refused as soon as a
// byte is not), or GB18030. A piece may end inside a character.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <memory>

enum class TCsvEncoding { Utf16LE, Utf16BE, Utf8Marked, Utf8, Gb18030 };

class TCsvTextDecoder
{
public:
    enum TResult {
        Text,    // `text` holds the piece
        NotText, // a NUL, or UTF-16 that does not decode
        NotUtf8  // unmarked UTF-8 that is not
    };

    explicit TCsvTextDecoder(TCsvEncoding encoding);
    ~TCsvTextDecoder();
    TCsvTextDecoder(const TCsvTextDecoder &) = delete;
    TCsvTextDecoder &operator=(const TCsvTextDecoder &) = delete;

    // `last`: no bytes follow; what is left of a character is judged.
    TResult Decode(QByteArrayView bytes, bool last, QString &text);

private:
    TResult Utf16(QByteArrayView bytes, bool last, QString &text);
    TResult Utf8(QByteArrayView bytes, bool last, QString &text);
    void Gb18030(QByteArrayView bytes, bool last, QString &text);

    struct TIcu;
    TCsvEncoding m_encoding;
    QStringDecoder m_decoder;
    std::unique_ptr<TIcu> m_icu;
    QByteArray m_carry;           // the start of a UTF-8 character the last piece cut
    qint64 m_bytes = 0;           // of UTF-16
    bool m_highSurrogate = false; // a UTF-16 piece ended with one
};
