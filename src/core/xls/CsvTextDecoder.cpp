#include "core/xls/CsvTextDecoder.h"

#include <unicode/ucnv.h>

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
} // namespace

TCsvTextDecoder::TCsvTextDecoder(TCsvEncoding encoding)
    : m_encoding(encoding),
      // Unmarked UTF-8 is judged a whole character at a time: Utf8 cuts
      // pieces before a cut character, so that a stateless decoder's error
      // means bytes that are no UTF-8.
      m_decoder(QtEncoding(encoding), encoding == TCsvEncoding::Utf8 ? QStringDecoder::Flag::Stateless
                                                                     : QStringDecoder::Flag::Default)
{
    if (encoding == TCsvEncoding::Gb18030) {
        m_icu = std::make_unique<TIcu>();
        UErrorCode err = U_ZERO_ERROR;
        m_icu->Converter = ucnv_open("GB18030", &err);
        if (U_FAILURE(err))
            m_icu->Converter = nullptr;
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
    if (m_encoding == TCsvEncoding::Utf8)
        return Utf8(bytes, last, text);
    if (m_encoding == TCsvEncoding::Gb18030)
        Gb18030(bytes, last, text);
    else
        text = m_decoder(bytes); // marked UTF-8: what does not decode is replaced
    return Text;
}

TCsvTextDecoder::TResult TCsvTextDecoder::Utf16(QByteArrayView bytes, bool last, QString &text)
{
    m_bytes += bytes.size();
    if (last && m_bytes % 2 != 0)
        return NotText;
    text = m_decoder(bytes);
    if (m_decoder.hasError() || text.contains(QChar(0)))
        return NotText;
    // The decoder passes lone surrogates through.
    for (const QChar c : text) {
        if (m_highSurrogate) {
            if (!c.isLowSurrogate())
                return NotText;
            m_highSurrogate = false;
        } else if (c.isHighSurrogate()) {
            m_highSurrogate = true;
        } else if (c.isLowSurrogate()) {
            return NotText;
        }
    }
    return last && m_highSurrogate ? NotText : Text;
}

TCsvTextDecoder::TResult TCsvTextDecoder::Utf8(QByteArrayView bytes, bool last, QString &text)
{
    QByteArray whole = m_carry + bytes.toByteArray();
    const qsizetype complete = last ? whole.size() : Utf8CompleteLength(whole);
    m_carry = whole.mid(complete);
    whole.truncate(complete);
    text = m_decoder(whole);
    return m_decoder.hasError() ? NotUtf8 : Text;
}

void TCsvTextDecoder::Gb18030(QByteArrayView bytes, bool last, QString &text)
{
    if (!m_icu->Converter) {
        text = QString::fromLocal8Bit(bytes);
        return;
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
        if (err != U_BUFFER_OVERFLOW_ERROR)
            return;
    }
}
