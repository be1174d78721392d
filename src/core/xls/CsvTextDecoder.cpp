#include "core/xls/CsvTextDecoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <vector>

struct TCsvTextDecoder::TIcu {
    UConverter *Converter = nullptr;
    ~TIcu()
    {
        if (Converter)
            ucnv_close(Converter);
    }
};

namespace
{
QStringDecoder::Encoding QtEncoding(TCsvEncoding e)
{
    switch (e) {
    case TCsvEncoding::Utf16LE:
        return QStringDecoder::Utf16LE;
    case TCsvEncoding::Utf16BE:
        return QStringDecoder::Utf16BE;
    default:
        return QStringDecoder::Utf8;
    }
}

// Where the last, cut character of UTF-8 bytes starts; their size when none is cut.
qsizetype Utf8CompleteLength(QByteArrayView b)
{
    const qsizetype n = b.size();
    qsizetype i = n - 1;
    while (i >= 0 && i > n - 4 && (uchar(b[i]) & 0xC0) == 0x80)
        --i;
    if (i < 0)
        return n;
    const uchar lead = uchar(b[i]);
    const qsizetype length = (lead & 0xE0) == 0xC0   ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 1;
    return n - i < length ? i : n;
}

// Where the first byte that is no part of well-formed UTF-8 stands; the
// size when there is none.
qsizetype Utf8ValidLength(QByteArrayView b)
{
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uchar low = 0x80, high = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            const uchar t = uchar(b[i + k]);
            if (k == 1 ? (t < low || t > high) : (t < 0x80 || t > 0xBF))
                return i;
        }
        i += length;
    }
    return n;
}
} // namespace

TCsvTextDecoder::TCsvTextDecoder(TCsvEncoding encoding)
    : m_encoding(encoding),
      // UTF-8 is judged a whole character at a time: Utf8 cuts pieces
      // before a cut character, so that a stateless decoder's error means
      // bytes that are no UTF-8.
      m_decoder(QtEncoding(encoding), encoding == TCsvEncoding::Utf8 || encoding == TCsvEncoding::Utf8Marked
                                          ? QStringDecoder::Flag::Stateless
                                          : QStringDecoder::Flag::Default)
{
    if (encoding == TCsvEncoding::Gb18030) {
        m_icu = std::make_unique<TIcu>();
        UErrorCode err = U_ZERO_ERROR;
        m_icu->Converter = ucnv_open("GB18030", &err);
        // Bytes that are no GB18030 stop the conversion instead of becoming
        // replacement characters.
        if (U_SUCCESS(err))
            ucnv_setToUCallBack(m_icu->Converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err)) {
            if (m_icu->Converter)
                ucnv_close(m_icu->Converter);
            m_icu->Converter = nullptr;
        }
    }
}

TCsvTextDecoder::~TCsvTextDecoder() = default;

TCsvTextDecoder::TResult TCsvTextDecoder::Decode(QByteArrayView bytes, bool last, QString &text)
{
    text.clear();
    switch (m_encoding) {
    case TCsvEncoding::Utf16LE:
    case TCsvEncoding::Utf16BE:
        return Utf16(bytes, last, text);
    default:
        break;
    }
    if (bytes.contains('\0'))
        return NotText;
    if (m_encoding == TCsvEncoding::Gb18030)
        return Gb18030(bytes, last, text);
    return Utf8(bytes, last, text);
}

void TCsvTextDecoder::CountLines(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c == '\n')
            ++m_lines;
        else if (m_crLast)
            ++m_lines; // a CR on its own
        m_crLast = c == '\r';
    }
}

TCsvTextDecoder::TResult TCsvTextDecoder::Failed(TResult result, QByteArrayView before)
{
    CountLines(before);
    m_errorLine = m_lines + 1;
    return result;
}

TCsvTextDecoder::TResult TCsvTextDecoder::Utf16(QByteArrayView bytes, bool last, QString &text)
{
    m_bytes += bytes.size();
    text = m_decoder(bytes);
    if (text.contains(QChar(0)))
        return NotText;
    if (m_decoder.hasError())
        return BadText;
    // The decoder passes lone surrogates through.
    for (const QChar c : text) {
        if (m_highSurrogate) {
            if (!c.isLowSurrogate())
                return BadText;
            m_highSurrogate = false;
        } else if (c.isHighSurrogate()) {
            m_highSurrogate = true;
        } else if (c.isLowSurrogate()) {
            return BadText;
        }
    }
    if (last && (m_bytes % 2 != 0 || m_highSurrogate))
        return BadText;
    return Text;
}

TCsvTextDecoder::TResult TCsvTextDecoder::Utf8(QByteArrayView bytes, bool last, QString &text)
{
    QByteArray whole = m_carry + bytes.toByteArray();
    const qsizetype complete = last ? whole.size() : Utf8CompleteLength(whole);
    m_carry = whole.mid(complete);
    whole.truncate(complete);
    text = m_decoder(whole);
    if (m_decoder.hasError()) {
        text.clear();
        return Failed(m_encoding == TCsvEncoding::Utf8 ? NotUtf8 : BadText,
                      QByteArrayView(whole).first(Utf8ValidLength(whole)));
    }
    CountLines(whole);
    return Text;
}

TCsvTextDecoder::TResult TCsvTextDecoder::Gb18030(QByteArrayView bytes, bool last, QString &text)
{
    if (!m_icu->Converter) {
        text = QString::fromLocal8Bit(bytes);
        return Text;
    }
    // GB18030 never needs more UTF-16 units than bytes; a few more for the
    // bytes of a character the last piece cut.
    std::vector<UChar> buffer(size_t(bytes.size()) + 8);
    const char *source = bytes.data();
    const char *sourceEnd = source + bytes.size();
    for (;;) {
        UChar *target = buffer.data();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(m_icu->Converter, &target, buffer.data() + buffer.size(), &source, sourceEnd, nullptr,
                       last, &err);
        text += QStringView(reinterpret_cast<const QChar *>(buffer.data()), target - buffer.data());
        if (err == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_SUCCESS(err))
            break;
        // The conversion stopped just after the bytes it could not take.
        char bad[32];
        int8_t badLength = sizeof bad;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(m_icu->Converter, bad, &badLength, &ignored);
        const qsizetype at = std::max<qsizetype>(0, (source - bytes.data()) - badLength);
        text.clear();
        return Failed(BadText, bytes.first(at));
    }
    CountLines(bytes);
    return Text;
}
