/*
 * Turns a workbook, or a refusal message, into one flat byte string and back. The encoders write
 * through TWriter, which appends to a growing array; DecodeXlsAnswer reads through TReader, a
 * cursor that checks how much is left before it moves. Both sides must agree on the order and
 * width of the fields, so a change to one needs the same change in the other. An answer counts
 * only once head, body, tail and the exact end of the data have matched; otherwise the workbook
 * ends up empty.
 */
#include "core/xls/XlsChildStream.h"

#include "core/xls/XLWorkbook.h"

#include <QtEndian>

#include <cstring>

// Layout, little-endian: "CSXL" 1, then either
//   0 (workbook): date1904 u8, sheets u32, per sheet: name, cells u32, per
//     cell in row-major order: row u32, column u16, kind u8, then a f64 for
//     numbers and booleans or a text for texts and errors;
//   1 (refusal): message;
// and "END." last, so that an answer cut short is never taken for a whole one.
// A text is its length in UTF-16 units (u32) and the units.

namespace
{

// The last byte numbers the layout: a decoder expecting another number fails in Skip and answers
// Garbled, so two unlike layouts are not mixed up.
const QByteArray kHead("CSXL\x01", 5);
const QByteArray kTail("END.", 4);
constexpr quint8 kWorkbook = 0;
constexpr quint8 kRefusal = 1;
// Longer than any cell text or message a reader produces.
constexpr quint32 kMaxText = 1u << 20;
// Used on both sides: EncodeXlsRefusal cuts a message to this many UTF-16 units, and the decoder
// rejects a longer one.
constexpr quint32 kMaxMessage = 2000;
constexpr quint32 kMaxSheets = 65535;

class TWriter
{
public:
    // The argument's type sets the width of the field, which is why callers cast: Put(quint16(5))
    // appends 05 00, Put(quint32(5)) appends 05 00 00 00.
    template <typename T> void Put(T v)
    {
        v = qToLittleEndian(v);
        out.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    void PutDouble(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        Put(bits);
    }
    void PutText(const QString &s)
    {
        // Units, not bytes: "A" becomes 01 00 00 00 41 00.
        Put(quint32(s.size()));
        for (const QChar c : s)
            Put(quint16(c.unicode()));
    }
    QByteArray out;
};

class TReader
{
public:
    explicit TReader(const QByteArray &d) : m_p(d.constData()), m_end(d.constData() + d.size()) {}

    bool Skip(const QByteArray &bytes)
    {
        // The length is compared first, so memcmp stays inside the data; the cursor moves only on
        // a match.
        if (m_end - m_p < bytes.size() || std::memcmp(m_p, bytes.constData(), size_t(bytes.size())) != 0)
            return false;
        m_p += bytes.size();
        return true;
    }
    // On failure neither `v` nor the cursor changes.
    template <typename T> bool Get(T &v)
    {
        if (size_t(m_end - m_p) < sizeof v)
            return false;
        // Copied rather than cast, because a field can start at any address: a u32 may follow a
        // single byte.
        std::memcpy(&v, m_p, sizeof v);
        v = qFromLittleEndian(v);
        m_p += sizeof v;
        return true;
    }
    bool GetDouble(double &d)
    {
        quint64 bits;
        if (!Get(bits))
            return false;
        std::memcpy(&d, &bits, sizeof d);
        return true;
    }
    // Well-formed UTF-16 only: a lone surrogate means the bytes are not ours.
    bool GetText(QString &s, quint32 maxUnits)
    {
        quint32 n = 0;
        // Checked before the resize, so a claimed length allocates nothing unless its bytes are
        // there: with 10 bytes left, `n` may be 5 at most.
        if (!Get(n) || n > maxUnits || size_t(m_end - m_p) / 2 < n)
            return false;
        s.resize(qsizetype(n));
        QChar *out = s.data();
        for (quint32 i = 0; i < n; ++i) {
            quint16 u = 0;
            // Cannot fail: the check above found 2 × n bytes.
            Get(u);
            out[i] = QChar(u);
        }
        for (quint32 i = 0; i < n; ++i) {
            // A high half followed by a low half is stepped over as a pair: D83D DE00 passes,
            // while DE00 alone reaches the next test and fails.
            if (out[i].isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate())
                ++i;
            else if (out[i].isSurrogate())
                return false;
        }
        return true;
    }
    bool AtEnd() const { return m_p == m_end; }

private:
    const char *m_p;
    const char *m_end;
};

// On false, `book` may already hold some sheets; the caller clears it.
bool DecodeSheets(TReader &in, TXLWorkbook &book)
{
    quint8 date1904 = 0;
    quint32 sheets = 0;
    if (!in.Get(date1904) || date1904 > 1 || !in.Get(sheets) || sheets > kMaxSheets)
        return false;
    book.Date1904 = date1904 == 1;
    for (quint32 s = 0; s < sheets; ++s) {
        QString name;
        quint32 cells = 0;
        if (!in.GetText(name, kMaxText) || !in.Get(cells))
            return false;
        TXLSheet *sheet = book.AddSheet(name, false);
        // Starts anew for each sheet, and below 0 so that a first key of 0 is accepted.
        qint64 lastKey = -1;
        // The count needs no limit of its own: a cell takes at least 11 bytes, so an inflated
        // count soon runs out of data and Get fails.
        for (quint32 i = 0; i < cells; ++i) {
            quint32 row = 0;
            quint16 col = 0;
            quint8 kind = 0;
            if (!in.Get(row) || !in.Get(col) || !in.Get(kind) || row >= quint32(kXLMaxRows) ||
                col >= kXLMaxCols)
                return false;
            // Strictly increasing: no cell twice, and the sheet appends cheaply.
            const qint64 key = qint64(TXLSheet::Key(int(row), col));
            if (key <= lastKey)
                return false;
            lastKey = key;
            TXLCell cell;
            switch (kind) {
            // The enum's numeric values are what travels in the stream, so renumbering
            // TXLCell::Kind changes the layout.
            case TXLCell::Number:
            case TXLCell::Boolean:
                cell.kind = TXLCell::Kind(kind);
                if (!in.GetDouble(cell.number))
                    return false;
                break;
            case TXLCell::Text:
            case TXLCell::Error:
                cell.kind = TXLCell::Kind(kind);
                if (!in.GetText(cell.text, kMaxText))
                    return false;
                break;
            // Empty ends here too: the encoder leaves such cells out.
            default:
                return false;
            }
            sheet->SetCell(int(row), col, cell);
        }
    }
    return true;
}

} // namespace

QByteArray EncodeXlsAnswer(const TXLWorkbook &book)
{
    TWriter w;
    w.out = kHead;
    w.Put(kWorkbook);
    w.Put(quint8(book.Date1904 ? 1 : 0));
    w.Put(quint32(book.SheetCount()));
    for (int s = 0; s < book.SheetCount(); ++s) {
        const TXLSheet &sheet = *book.Sheet(s);
        w.PutText(sheet.Name);
        // The count goes ahead of the cells, hence two passes; both must skip the same cells or
        // the decoder loses its place.
        quint32 count = 0;
        for (const auto &[key, cell] : sheet.Cells())
            count += cell.kind != TXLCell::Empty ? 1 : 0;
        w.Put(count);
        // The decoder demands strictly rising keys, so this relies on Cells() running in key
        // order.
        for (const auto &[key, cell] : sheet.Cells()) {
            if (cell.kind == TXLCell::Empty)
                continue;
            w.Put(quint32(TXLSheet::RowOf(key)));
            w.Put(quint16(TXLSheet::ColOf(key)));
            w.Put(quint8(cell.kind));
            if (cell.kind == TXLCell::Text || cell.kind == TXLCell::Error)
                w.PutText(cell.text);
            else
                w.PutDouble(cell.number);
        }
    }
    w.out += kTail;
    return w.out;
}

QByteArray EncodeXlsRefusal(const QString &msg)
{
    TWriter w;
    w.out = kHead;
    w.Put(kRefusal);
    w.PutText(msg.left(kMaxMessage));
    w.out += kTail;
    return w.out;
}

TXlsAnswer DecodeXlsAnswer(const QByteArray &data, TXLWorkbook &book, QString &msg)
{
    book.Clear();
    msg.clear();
    TReader in(data);
    quint8 what = 0;
    if (in.Skip(kHead) && in.Get(what)) {
        if (what == kWorkbook && DecodeSheets(in, book) && in.Skip(kTail) && in.AtEnd())
            return TXlsAnswer::Workbook;
        // A blank message counts as garbled, so Refused comes with something to show the user.
        QString text;
        if (what == kRefusal && in.GetText(text, kMaxMessage) && !text.trimmed().isEmpty() &&
            in.Skip(kTail) && in.AtEnd()) {
            msg = text;
            return TXlsAnswer::Refused;
        }
    }
    // DecodeSheets may have added sheets before it failed, or the tail may be missing after a full
    // read.
    book.Clear();
    return TXlsAnswer::Garbled;
}
