#pragma once
// The bytes of a text file turned into text a piece at a time, in the
// encoding its start announces: UTF-16 after its byte-order mark, UTF-8
// after its mark or unmarked, or GB18030. Bytes that do not decode are
// refused, never replaced, and the line they are on is kept for the
// message. A piece may end inside a character.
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
        NotText, // a NUL: binary content
        BadText, // bytes that do not decode in the encoding (ErrorLine says where)
        NotUtf8  // unmarked UTF-8 that is not (ErrorLine says where)
    };

    explicit TCsvTextDecoder(TCsvEncoding encoding);
    ~TCsvTextDecoder();
    TCsvTextDecoder(const TCsvTextDecoder &) = delete;
    TCsvTextDecoder &operator=(const TCsvTextDecoder &) = delete;

    // `last`: no bytes follow; what is left of a character is judged.
    TResult Decode(QByteArrayView bytes, bool last, QString &text);
    // The 1-based line of the first bytes that did not decode; 0 when unknown
    // (UTF-16) or none did.
    qint64 ErrorLine() const { return m_errorLine; }

private:
    TResult Utf16(QByteArrayView bytes, bool last, QString &text);
    TResult Utf8(QByteArrayView bytes, bool last, QString &text);
    TResult Gb18030(QByteArrayView bytes, bool last, QString &text);
    // Counts the line breaks (LF, CR LF, a lone CR) of bytes decoded.
    void CountLines(QByteArrayView bytes);
    TResult Failed(TResult result, QByteArrayView before);

    struct TIcu;
    TCsvEncoding m_encoding;
    QStringDecoder m_decoder;
    std::unique_ptr<TIcu> m_icu;
    QByteArray m_carry; // the start of a UTF-8 character the last piece cut
    qint64 m_bytes = 0; // of UTF-16
    qint64 m_lines = 0; // line breaks decoded so far
    qint64 m_errorLine = 0;
    bool m_crLast = false;        // the bytes counted so far end with a CR
    bool m_highSurrogate = false; // a UTF-16 piece ended with one
};
