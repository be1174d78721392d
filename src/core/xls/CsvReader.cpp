#include "core/xls/CsvReader.h"

#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLWorkbook.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <optional>
#include <vector>

namespace
{

QString DecodeGb18030(const QByteArray &data)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *conv = ucnv_open("GB18030", &err);
    if (U_FAILURE(err) || !conv)
        return QString::fromLocal8Bit(data);
    // GB18030 never needs more UTF-16 units than bytes, plus the terminator.
    std::vector<UChar> buf(size_t(data.size()) + 1);
    err = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(conv, buf.data(), int32_t(buf.size()), data.constData(), int32_t(data.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING)
        return QString::fromLocal8Bit(data);
    return QString(reinterpret_cast<const QChar *>(buf.data()), n);
}

// Which UTF-16 a byte-order mark announces, if any.
std::optional<QStringDecoder::Encoding> Utf16Bom(const QByteArray &data)
{
    if (data.startsWith("\xFF\xFE"))
        return QStringDecoder::Utf16LE;
    if (data.startsWith("\xFE\xFF"))
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

// The text of a table, or false for bytes that are no text: a NUL, or UTF-16
// that does not decode (an odd byte, a lone surrogate).
bool DecodeTableText(const QByteArray &data, QString &text)
{
    if (const auto utf16 = Utf16Bom(data)) {
        if (data.size() % 2 != 0)
            return false;
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        text = decoder(QByteArrayView(data).sliced(2));
        if (decoder.hasError() || text.contains(QChar(0)))
            return false;
        // The decoder passes lone surrogates through.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return false;
        }
        return true;
    }
    if (data.contains('\0'))
        return false;
    text = DecodeCsvText(data);
    return true;
}

} // namespace

QString DecodeCsvText(const QByteArray &data)
{
    if (const auto utf16 = Utf16Bom(data)) {
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        return decoder(QByteArrayView(data).sliced(2));
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.constData() + 3, data.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    return DecodeGb18030(data);
}

QString CsvTooLargeMessage()
{
    return QStringLiteral("文本文件超过%1MB，无法读取").arg(kXLMaxWorkbookBytes / (1024 * 1024));
}

bool ReadCsv(const QByteArray &data, const QString &sheetName, TXLWorkbook &book, QString &msg)
{
    book.Clear();
    if (data.size() > kXLMaxWorkbookBytes) {
        msg = CsvTooLargeMessage();
        return false;
    }
    QString text;
    if (!DecodeTableText(data, text)) {
        msg = QStringLiteral("不是可读的工作簿文件");
        return false;
    }
    TXLSheet *sheet = book.AddSheet(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName);

    int row = 0;
    int col = 0;
    QString field;
    bool quoted = false;       // inside a quoted part
    bool fieldStarted = false; // the current line has content
    auto endField = [&]() {
        if (!field.isEmpty()) {
            if (col >= kXLMaxCols)
                return false;
            TXLCell cell;
            cell.kind = TXLCell::Text;
            cell.text = field;
            sheet->SetCell(row, col, cell);
        }
        field.clear();
        ++col;
        return true;
    };
    auto tooLarge = [&]() {
        book.Clear();
        msg = QStringLiteral("表格超过%1行或%2列，无法读取").arg(kXLMaxRows).arg(kXLMaxCols);
        return false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == QLatin1Char(',')) {
            if (!endField())
                return tooLarge();
            fieldStarted = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!endField())
                return tooLarge();
            col = 0;
            fieldStarted = false;
            if (++row >= kXLMaxRows && i + 1 < n)
                return tooLarge();
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty()) {
        if (!endField())
            return tooLarge();
    }
    return true;
}
