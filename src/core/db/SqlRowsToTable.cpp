/*
 * Turns the result of a SELECT into a filled in-memory table or into the bytes of its saved image.
 * Each of the three entry points runs inside guarded and first calls fieldsOf, which settles the
 * name and type of every column before any value is written. fieldsOf reads plain rows or raw
 * cells through one of two small views, and these must classify a value alike, or the two image
 * functions would give different fields for the same data. No state is kept between calls.
 */
#include "core/db/SqlRowsToTable.h"

#include "core/data/ControlsOff.h"
#include "core/data/MemTableImage.h"
#include "core/data/QMemTable.h"

#include <QSet>

#include <sqlite3.h>

namespace
{

// The default, ftUnknown, means "not decided yet" and makes fieldsOf look at the values; it does
// not leave fieldsOf as a field's type.
struct TColumnKind {
    TFieldType Type = ftUnknown;
    int Size = 0;
};

// The digits right after the first '(' that has any ("varchar(20)": 20);
// 0 when none. Read by hand: a pattern would be compiled at the first query.
int declaredSize(const QString &d)
{
    for (qsizetype i = d.indexOf(QLatin1Char('(')); i >= 0; i = d.indexOf(QLatin1Char('('), i + 1)) {
        qsizetype end = i + 1;
        while (end < d.size() && d.at(end).isDigit())
            ++end;
        // A bracket without digits right behind it, as in "varchar(max)", is passed over and the
        // search goes on at the next one. A number too large for an int gives 0, as toInt does on
        // overflow.
        if (end > i + 1)
            return d.mid(i + 1, end - i - 1).toInt();
    }
    return 0;
}

// Matches parts of the lower-cased declaration, so the order of the tests decides. An empty
// declaration, as an expression like count(*) has, stays ftUnknown.
TColumnKind kindOfDecl(const QString &decl)
{
    const QString d = decl.trimmed().toLower();
    if (d.isEmpty())
        return {};
    // Has to come before the "int" test, which "bigint" and "int64" would also meet and so become
    // ftInteger.
    if (d.contains(QLatin1String("bigint")) || d.contains(QLatin1String("int64")))
        return {ftLargeint, 0};
    if (d.contains(QLatin1String("int")))
        return {ftInteger, 0};
    if (d.startsWith(QLatin1String("bool")) || d == QLatin1String("bit"))
        return {ftBoolean, 0};
    if (d.contains(QLatin1String("real")) || d.contains(QLatin1String("floa")) ||
        d.contains(QLatin1String("doub")) || d.contains(QLatin1String("numeric")) ||
        d.contains(QLatin1String("decimal")) || d.contains(QLatin1String("money")))
        return {ftFloat, 0};
    if (d.contains(QLatin1String("blob")) || d.contains(QLatin1String("binary")))
        return {ftBlob, 0};
    // Text, and dates and times, which SQLite keeps as text.
    return {ftWideString, declaredSize(d)};
}

// Used only for columns without a declared type. Integers become ftLargeint, since a single value
// says nothing about how large the later ones are.
TColumnKind kindOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return {ftLargeint, 0};
    case QMetaType::Double:
        return {ftFloat, 0};
    case QMetaType::QByteArray:
        return {ftBlob, 0};
    default:
        return {ftWideString, 0};
    }
}

// The cells of plain rows, as fieldsOf reads them.
struct TVariantRowsView {
    // A reference, not a copy: the rows must outlive the view. The entry points create it just for
    // the call of fieldsOf.
    const TSqlRows &Rows;
    qsizetype Count() const { return Rows.Rows.size(); }
    const QStringList &Columns() const { return Rows.Columns; }
    const QStringList &DeclTypes() const { return Rows.DeclTypes; }
    // ftUnknown for a null.
    TColumnKind KindAt(qsizetype r, int c) const
    {
        const QVariant &v = Rows.Rows.at(r).at(c);
        return v.isNull() ? TColumnKind{} : kindOfValue(v);
    }
    bool IsText(qsizetype r, int c) const { return Rows.Rows.at(r).at(c).typeId() == QMetaType::QString; }
    bool IsBlob(qsizetype r, int c) const { return Rows.Rows.at(r).at(c).typeId() == QMetaType::QByteArray; }
    QString TextAt(qsizetype r, int c) const { return Rows.Rows.at(r).at(c).toString(); }
};

// The same for cells: a text reads as the QString TUniConnection::QueryRows
// would have made of it.
struct TCellsView {
    const TSqlCells &Cells;
    qsizetype Count() const { return Cells.RowCount; }
    const QStringList &Columns() const { return Cells.Columns; }
    const QStringList &DeclTypes() const { return Cells.DeclTypes; }
    TColumnKind KindAt(qsizetype r, int c) const
    {
        switch (Cells.At(r, c).Type) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return {ftLargeint, 0};
        case SQLITE_FLOAT:
            return {ftFloat, 0};
        case SQLITE_BLOB:
            return {ftBlob, 0};
        default:
            return {ftWideString, 0};
        }
    }
    bool IsText(qsizetype r, int c) const { return Cells.At(r, c).Type == SQLITE_TEXT; }
    bool IsBlob(qsizetype r, int c) const { return Cells.At(r, c).Type == SQLITE_BLOB; }
    QString TextAt(qsizetype r, int c) const
    {
        const TSqlCell &cell = Cells.At(r, c);
        // The size is passed along, so a text with a zero character inside is read to its end.
        return QString::fromUtf8(Cells.DataOf(cell), cell.Size);
    }
};

// The fields of the rows: names made unique and trimmed, kinds from the
// declared types or the values. False with the table's own text for a name
// it would refuse.
template <class View> bool fieldsOf(const View &rows, QList<TImageField> &fields, QString &msg)
{
    // Two sets because names are made unique before they are trimmed. "a" and "a " differ in the
    // first set, get no suffix, and then meet as duplicates in the second.
    QSet<QString> used, trimmedUsed;
    const QStringList &columns = rows.Columns();
    const QStringList &declTypes = rows.DeclTypes();
    const int n = columns.size();
    const qsizetype count = rows.Count();
    fields.reserve(n);
    for (int c = 0; c < n; ++c) {
        TColumnKind k = kindOfDecl(c < declTypes.size() ? declTypes.at(c) : QString());
        // The first value that is not null decides. A column with no rows, or with nulls only,
        // falls back to wide text.
        if (k.Type == ftUnknown) {
            for (qsizetype r = 0; r < count; ++r) {
                const TColumnKind v = rows.KindAt(r, c);
                if (v.Type != ftUnknown) {
                    k = v;
                    break;
                }
            }
            if (k.Type == ftUnknown)
                k = {ftWideString, 0};
        }
        // The first cell that does not fit settles the type and ends the scan. In an int column
        // "12" and blank texts change nothing, "abc" turns the column into text, and a blob turns
        // it into a blob column.
        if (IsNumericFieldType(k.Type) || k.Type == ftBoolean) {
            // SQLite keeps whatever was written: a text that is no number
            // in a numeric column makes the whole column text.
            for (qsizetype r = 0; r < count; ++r) {
                if (rows.IsText(r, c)) {
                    const QString text = rows.TextAt(r, c).trimmed();
                    if (text.isEmpty())
                        continue;
                    bool ok = false;
                    text.toDouble(&ok);
                    if (!ok) {
                        k = {ftWideString, 0};
                        break;
                    }
                } else if (rows.IsBlob(r, c)) {
                    k = {ftBlob, 0};
                    break;
                }
            }
        }
        QString name = columns.at(c);
        // Compared without regard to case, and a made-up name counts as taken too: id, ID, id_1
        // become id, ID_1, id_1_1.
        if (used.contains(name.toLower())) {
            int i = 1;
            while (used.contains(QStringLiteral("%1_%2").arg(name).arg(i).toLower()))
                ++i;
            name = QStringLiteral("%1_%2").arg(name).arg(i);
        }
        used.insert(name.toLower());
        name = name.trimmed();
        if (name.isEmpty()) {
            msg = QStringLiteral("Field name missing");
            return false;
        }
        if (trimmedUsed.contains(name.toLower())) {
            msg = QStringLiteral("Duplicate field name '%1'").arg(name);
            return false;
        }
        trimmedUsed.insert(name.toLower());
        TImageField f;
        f.Name = name;
        f.Type = k.Type;
        f.Size = k.Size;
        fields.append(f);
    }
    return true;
}

// The value QueryRows would have read for the cell.
QVariant variantOf(const TSqlCells &cells, const TSqlCell &cell)
{
    switch (cell.Type) {
    case SQLITE_INTEGER:
        return QVariant(cell.Int);
    case SQLITE_FLOAT:
        return QVariant(cell.Float);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(cells.DataOf(cell), cell.Size));
    case SQLITE_BLOB:
        // An empty blob still gives a byte array, not the invalid variant that stands for a null.
        return QVariant(cell.Size > 0 ? QByteArray(cells.DataOf(cell), cell.Size) : QByteArray());
    default:
        return QVariant();
    }
}

// Whether SQLite's bytes of a text are the bytes a QString of it would
// write back: valid UTF-8 that does not open with a byte order mark.
bool keepsItsBytes(const char *data, int size)
{
    // QString::fromUtf8 drops a leading byte order mark and replaces invalid sequences, so such a
    // text would be written back with other bytes and must take the way through QString.
    if (size >= 3 && data[0] == char(0xEF) && data[1] == char(0xBB) && data[2] == char(0xBF))
        return false;
    return QByteArrayView(data, size).isValidUtf8();
}

// Runs the conversion; a raised error answers false with its text.
template <class Body> bool guarded(QString *msg, Body body)
{
    // Only these two kinds of exception are turned into a false result; anything else thrown
    // passes on to the caller. A null msg is allowed and just loses the text.
    try {
        return body();
    } catch (const EDatabaseError &e) {
        if (msg)
            *msg = e.message();
    } catch (const std::exception &e) {
        if (msg)
            *msg = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

bool SqlRowsToTable(const TSqlRows &rows, TQMemTable &table, QString *msg)
{
    return guarded(msg, [&] {
        // The old content goes before the new names are checked, so a refused result does not
        // leave the former fields in place.
        table.Close();
        table.ClearFields();
        QList<TImageField> fields;
        QString m;
        if (!fieldsOf(TVariantRowsView{rows}, fields, m)) {
            if (msg)
                *msg = m;
            return false;
        }
        QList<int> numeric;
        for (int c = 0; c < fields.size(); ++c) {
            const TImageField &f = fields.at(c);
            if (IsNumericFieldType(f.Type) || f.Type == ftBoolean)
                numeric << c;
            // Fields are added in column order, one for each column, so position c means the same
            // in fields, in numeric and in every row.
            table.AddField(f.Name, f.Type, f.Size);
        }
        table.Open();
        // Lives until the lambda returns, so it spans all the appends and the First after them.
        TControlsOff off(&table);
        for (const QVariantList &r : rows.Rows) {
            // A blank text in a numeric column is a null; the row is copied
            // only when it has one.
            QVariantList values = r;
            for (int c : numeric)
                if (r.at(c).typeId() == QMetaType::QString && r.at(c).toString().trimmed().isEmpty())
                    values[c] = QVariant();
            table.AppendRecord(values);
        }
        table.First();
        return true;
    });
}

bool SqlRowsToImage(const TSqlRows &rows, QByteArray &image, QString *msg)
{
    // Cleared at once and set only after Finish, so a failure leaves the image empty and never
    // half written.
    image.clear();
    return guarded(msg, [&] {
        QList<TImageField> fields;
        QString m;
        if (!fieldsOf(TVariantRowsView{rows}, fields, m)) {
            if (msg)
                *msg = m;
            return false;
        }
        // About a number's or a short text's bytes per cell.
        TMemTableImageWriter w(qsizetype(rows.Rows.size()) * qsizetype(fields.size()) * 12);
        w.Fields(fields);
        // The count goes in ahead of the cells, so exactly rows times fields values must follow.
        // Each pass of the inner loop therefore writes one, nulls included.
        w.RowCount(quint32(rows.Rows.size()));
        const int n = int(fields.size());
        for (const QVariantList &r : rows.Rows) {
            for (int c = 0; c < n; ++c) {
                // The direct casts of constData below are valid only because typeId was compared
                // first. A value whose type does not match the field, such as the text "12" in an
                // int column, goes through ConvertTo.
                const QVariant &v = r.at(c);
                const TFieldType type = fields.at(c).Type;
                // The common cells go as read; the rest converts as a
                // field's value would.
                if (!v.isValid() || v.isNull())
                    w.Null();
                else if (v.typeId() == QMetaType::QString && IsTextFieldType(type))
                    w.Text(*static_cast<const QString *>(v.constData()));
                else if (v.typeId() == QMetaType::LongLong && IsIntegerFieldType(type))
                    w.Integer(*static_cast<const qint64 *>(v.constData()));
                else if (v.typeId() == QMetaType::Double && IsFloatFieldType(type))
                    w.Float(*static_cast<const double *>(v.constData()));
                else
                    w.Value(type, TField::ConvertTo(type, v, fields.at(c).Name));
            }
        }
        image = w.Finish();
        return true;
    });
}

bool SqlCellsToImage(const TSqlCells &cells, QByteArray &image, QString *msg)
{
    image.clear();
    return guarded(msg, [&] {
        QList<TImageField> fields;
        QString m;
        if (!fieldsOf(TCellsView{cells}, fields, m)) {
            if (msg)
                *msg = m;
            return false;
        }
        // Nine for each cell, the length of Bytes, and four for each row: 10 rows of 3 cells with
        // 200 bytes give 270 + 200 + 40 = 510.
        TMemTableImageWriter w(qsizetype(cells.Cells.size()) * 9 + qsizetype(cells.Bytes.size()) +
                               cells.RowCount * 4);
        w.Fields(fields);
        w.RowCount(quint32(cells.RowCount));
        const int n = int(fields.size());
        // Walks the cells row by row without computing an index, stepping once per field. This
        // needs Cells to hold RowCount times n entries in that order.
        const TSqlCell *cell = cells.Cells.data();
        for (qsizetype r = 0; r < cells.RowCount; ++r) {
            for (int c = 0; c < n; ++c, ++cell) {
                // The branches below mirror those of SqlRowsToImage; a change to one needs the
                // same change in the other, or the two images stop being equal.
                const TFieldType type = fields.at(c).Type;
                // As SqlRowsToImage writes the values QueryRows reads.
                if (cell->Type == SQLITE_NULL)
                    w.Null();
                else if (cell->Type == SQLITE_TEXT && IsTextFieldType(type) &&
                         keepsItsBytes(cells.DataOf(*cell), cell->Size))
                    w.TextUtf8(cells.DataOf(*cell), cell->Size);
                else if (cell->Type == SQLITE_TEXT && IsTextFieldType(type))
                    w.Text(QString::fromUtf8(cells.DataOf(*cell), cell->Size));
                else if (cell->Type == SQLITE_INTEGER && IsIntegerFieldType(type))
                    w.Integer(cell->Int);
                else if (cell->Type == SQLITE_FLOAT && IsFloatFieldType(type))
                    w.Float(cell->Float);
                else
                    w.Value(type, TField::ConvertTo(type, variantOf(cells, *cell), fields.at(c).Name));
            }
        }
        image = w.Finish();
        return true;
    });
}
