#include "core/xls/CsvReader.h"
#include "core/util/StorageWords.h"

#include "core/xls/CsvTextDecoder.h"
#include "core/xls/WorkbookLimits.h"
#include "core/xls/XLWorkbook.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>

#include <sys/stat.h>

namespace
{

// Read and decoded a piece at a time: only the cells kept take memory.
constexpr qint64 kPieceBytes = 1024 * 1024;

// Comma-separated text into one sheet, fed piece by piece: quoted fields may
// hold commas, doubled quotes and line breaks, and a piece may end anywhere.
class TCsvParser
{
public:
    explicit TCsvParser(TXLSheet &sheet) : m_sheet(sheet) {}

    QString Error;

    bool Feed(QStringView text)
    {
        for (const QChar ch : text)
            if (!Take(ch))
                return false;
        return true;
    }

    bool Finish()
    {
        m_quoteSeen = false;
        m_quoted = false;
        if (m_fieldStarted || m_hasText)
            return EndField();
        return true;
    }

private:
    bool Take(QChar ch)
    {
        if (m_crSeen) {
            m_crSeen = false;
            if (ch == QLatin1Char('\n'))
                return true; // the second half of a line break
        }
        if (m_rowsFull)
            return TooLarge(); // text after the last row a sheet has
        if (m_quoteSeen) {
            m_quoteSeen = false;
            if (ch == QLatin1Char('"')) {
                Add(ch);
                return true;
            }
            m_quoted = false; // the quote closed the quoted part
        }
        if (m_quoted) {
            if (ch == QLatin1Char('"'))
                m_quoteSeen = true;
            else
                Add(ch);
            return true;
        }
        if (ch == QLatin1Char('"') && !m_hasText) {
            m_quoted = true;
            m_fieldStarted = true;
        } else if (ch == QLatin1Char(',')) {
            if (!EndField())
                return false;
            m_fieldStarted = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            m_crSeen = ch == QLatin1Char('\r');
            if (!EndField())
                return false;
            m_col = 0;
            m_fieldStarted = false;
            m_rowsFull = ++m_row >= kXLMaxRows;
        } else {
            Add(ch);
            m_fieldStarted = true;
        }
        return true;
    }

    void Add(QChar ch)
    {
        m_hasText = true;
        m_field += ch;
    }

    bool EndField()
    {
        if (m_hasText) {
            if (m_col >= kXLMaxCols)
                return TooLarge();
            // The bound of every workbook.
            if (++m_cells > kXLMaxWorkbookCells) {
                Error = WorkbookLimitsMessage();
                return false;
            }
            TXLCell cell;
            cell.kind = TXLCell::Text;
            cell.text = std::move(m_field);
            m_sheet.SetCell(m_row, m_col, cell);
            m_field.clear();
        }
        m_hasText = false;
        ++m_col;
        return true;
    }

    bool TooLarge()
    {
        Error = QStringLiteral("表格超过%1行或%2列，无法读取").arg(kXLMaxRows).arg(kXLMaxCols);
        return false;
    }

    TXLSheet &m_sheet;
    qint64 m_cells = 0;
    int m_row = 0;
    int m_col = 0;
    QString m_field;
    bool m_hasText = false;      // the field has a character
    bool m_quoted = false;       // inside a quoted part
    bool m_quoteSeen = false;    // a quote inside a quoted part, its meaning told by what follows
    bool m_crSeen = false;       // a line ended with CR: a LF right after belongs to it
    bool m_fieldStarted = false; // the current line has content
    bool m_rowsFull = false;     // the last row a sheet has is over
};

enum class TPass { Read, Refused, Changed, NotText, BadText, NotUtf8 };

QString FileNameOf(const QIODevice &source)
{
    const auto *file = qobject_cast<const QFileDevice *>(&source);
    return file ? file->fileName() : QString();
}

QString ReadFailedText(const QIODevice &source)
{
    return QStringLiteral("无法读取文件[%1]：%2").arg(FileNameOf(source), source.errorString());
}

// What a file is when the reading starts: a file that changes while it is
// read (cut short, written on, touched) is refused rather than kept as far
// as it got.
struct TFileStamp {
    qint64 Size = -1;
    qint64 Seconds = 0;
    qint64 Nanoseconds = 0;
    bool operator==(const TFileStamp &) const = default;
};

// Unknown (Size -1) for a device that is no open file.
TFileStamp StampOf(const QIODevice &source)
{
    const auto *file = qobject_cast<const QFileDevice *>(&source);
    struct stat st;
    if (!file || file->handle() < 0 || ::fstat(file->handle(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

// One reading of the whole source in one encoding, into `sheet`. `opened`:
// the file as it was when the reading began.
TPass ReadPass(QIODevice &source, qint64 start, const TFileStamp &opened, TCsvTextDecoder &decoder,
               TXLSheet &sheet, QString &msg)
{
    if (!source.seek(start)) {
        msg = ReadFailedText(source);
        return TPass::Refused;
    }
    TCsvParser parser(sheet);
    QString text;
    qint64 total = start;
    for (;;) {
        const QByteArray piece = source.read(kPieceBytes);
        total += piece.size();
        // Past the size it had: written on while read.
        if (opened.Size >= 0 && total > opened.Size)
            return TPass::Changed;
        // A device that does not tell its size is held to the same bound.
        if (total > kXLMaxWorkbookBytes) {
            msg = CsvTooLargeMessage();
            return TPass::Refused;
        }
        const bool last = piece.isEmpty();
        // Short of the size it had: cut short while read.
        if (last && opened.Size >= 0 && total != opened.Size)
            return TPass::Changed;
        // An empty read short of the end is a failed one, not the end.
        if (last && !source.atEnd()) {
            msg = ReadFailedText(source);
            return TPass::Refused;
        }
        switch (decoder.Decode(piece, last, text)) {
        case TCsvTextDecoder::Text:
            break;
        case TCsvTextDecoder::NotText:
            return TPass::NotText;
        case TCsvTextDecoder::BadText:
            return TPass::BadText;
        case TCsvTextDecoder::NotUtf8:
            return TPass::NotUtf8;
        }
        if (!parser.Feed(text)) {
            msg = parser.Error;
            return TPass::Refused;
        }
        if (last)
            break;
    }
    if (!parser.Finish()) {
        msg = parser.Error;
        return TPass::Refused;
    }
    return TPass::Read;
}

QString BadTextMessage(TCsvEncoding encoding, qint64 line)
{
    switch (encoding) {
    case TCsvEncoding::Utf16LE:
    case TCsvEncoding::Utf16BE:
        return QStringLiteral("文件不是有效的UTF-16文本，无法读取");
    case TCsvEncoding::Utf8Marked:
        return QStringLiteral("文件第%1行不是有效的UTF-8文本，无法读取").arg(line);
    default:
        return QStringLiteral("文件不是有效的UTF-8或GB18030文本（第%1行），无法读取").arg(line);
    }
}

} // namespace

QString CsvTooLargeMessage()
{
    return QStringLiteral("文本文件超过%1MB，无法读取").arg(kXLMaxWorkbookBytes / (1024 * 1024));
}

bool ReadCsv(QIODevice &source, const QString &sheetName, TXLWorkbook &book, QString &msg)
{
    book.Clear();
    // Before the first byte is read.
    const TFileStamp opened = StampOf(source);
    if (!source.isSequential() && source.size() > kXLMaxWorkbookBytes) {
        msg = CsvTooLargeMessage();
        return false;
    }
    const QByteArray head = source.peek(3);
    TCsvEncoding encoding = TCsvEncoding::Utf8;
    qint64 start = source.pos();
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        encoding = head.startsWith("\xFF\xFE") ? TCsvEncoding::Utf16LE : TCsvEncoding::Utf16BE;
        start += 2;
    } else if (head.startsWith("\xEF\xBB\xBF")) {
        encoding = TCsvEncoding::Utf8Marked;
        start += 3;
    }
    const QString name = sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName;
    qint64 utf8Line = 0; // where unmarked text stopped being UTF-8
    for (;;) {
        // Cells are counted as they are kept: a file past the bounds is
        // refused at the first cell past them, having kept no more than a
        // file within them, and what it kept goes.
        TCsvTextDecoder decoder(encoding);
        TPass pass = ReadPass(source, start, opened, decoder, *book.AddSheet(name), msg);
        // Text that is no text, or no longer what it was, in a file another
        // program wrote meanwhile says nothing of the file: the change is
        // said, not the bytes it left half written.
        if (StampOf(source) != opened)
            pass = TPass::Changed;
        if (pass == TPass::Read)
            return true;
        book.Clear();
        switch (pass) {
        case TPass::NotUtf8:
            // Text that is not UTF-8 is read again as GB18030 (which covers GBK).
            utf8Line = decoder.ErrorLine();
            encoding = TCsvEncoding::Gb18030;
            continue;
        case TPass::Changed:
            msg = FileChangedText(FileNameOf(source));
            break;
        case TPass::NotText:
            msg = QStringLiteral("文件含有二进制内容（空字节），不是文本表格，无法读取");
            break;
        case TPass::BadText:
            // Neither UTF-8 nor GB18030: the line named is where the one that
            // read further stopped.
            msg = BadTextMessage(encoding, std::max(utf8Line, decoder.ErrorLine()));
            break;
        default:
            break;
        }
        return false;
    }
}

bool ReadCsv(const QByteArray &data, const QString &sheetName, TXLWorkbook &book, QString &msg)
{
    QByteArray bytes = data; // shared, not copied
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    return ReadCsv(source, sheetName, book, msg);
}
