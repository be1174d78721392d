#include "core/db/SqlRowsToTable.h"

#include "core/data/ControlsOff.h"
#include "core/data/MemTableImage.h"
#include "core/data/QMemTable.h"

#include <QSet>

namespace
{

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
        if (end > i + 1)
            return d.mid(i + 1, end - i - 1).toInt();
    }
    return 0;
}

TColumnKind kindOfDecl(const QString &decl)
{
    const QString d = decl.trimmed().toLower();
    if (d.isEmpty())
        return {};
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

// The fields of the rows: names made unique and trimmed, kinds from the
// declared types or the values. False with the table's own text for a name
// it would refuse.
bool fieldsOf(const TSqlRows &rows, QList<TImageField> &fields, QString &msg)
{
    QSet<QString> used, trimmedUsed;
    const int n = rows.Columns.size();
    fields.reserve(n);
    for (int c = 0; c < n; ++c) {
        TColumnKind k = kindOfDecl(c < rows.DeclTypes.size() ? rows.DeclTypes.at(c) : QString());
        if (k.Type == ftUnknown) {
            for (const QVariantList &r : rows.Rows)
                if (!r.at(c).isNull()) {
                    k = kindOfValue(r.at(c));
                    break;
                }
            if (k.Type == ftUnknown)
                k = {ftWideString, 0};
        }
        if (IsNumericFieldType(k.Type) || k.Type == ftBoolean) {
            // SQLite keeps whatever was written: a text that is no number
            // in a numeric column makes the whole column text.
            for (const QVariantList &r : rows.Rows) {
                const QVariant &v = r.at(c);
                if (v.typeId() == QMetaType::QString && !v.toString().trimmed().isEmpty()) {
                    bool ok = false;
                    v.toString().trimmed().toDouble(&ok);
                    if (!ok) {
                        k = {ftWideString, 0};
                        break;
                    }
                } else if (v.typeId() == QMetaType::QByteArray) {
                    k = {ftBlob, 0};
                    break;
                }
            }
        }
        QString name = rows.Columns.at(c);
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

// Runs the conversion; a raised error answers false with its text.
template <class Body> bool guarded(QString *msg, Body body)
{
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
        table.Close();
        table.ClearFields();
        QList<TImageField> fields;
        QString m;
        if (!fieldsOf(rows, fields, m)) {
            if (msg)
                *msg = m;
            return false;
        }
        QList<int> numeric;
        for (int c = 0; c < fields.size(); ++c) {
            const TImageField &f = fields.at(c);
            if (IsNumericFieldType(f.Type) || f.Type == ftBoolean)
                numeric << c;
            table.AddField(f.Name, f.Type, f.Size);
        }
        table.Open();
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
    image.clear();
    return guarded(msg, [&] {
        QList<TImageField> fields;
        QString m;
        if (!fieldsOf(rows, fields, m)) {
            if (msg)
                *msg = m;
            return false;
        }
        // About a number's or a short text's bytes per cell.
        TMemTableImageWriter w(qsizetype(rows.Rows.size()) * qsizetype(fields.size()) * 12);
        w.Fields(fields);
        w.RowCount(quint32(rows.Rows.size()));
        const int n = int(fields.size());
        for (const QVariantList &r : rows.Rows) {
            for (int c = 0; c < n; ++c) {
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
