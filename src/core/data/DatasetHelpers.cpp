/*
 * Copies, moves, filters and locates rows of in-memory tables and builds SQL conditions from their
 * values. Copying works in layers: CopyRecords and MoveRecordToDataSet call CopyRecordFields for a
 * row, which passes single fields to CopyOneField or ClearOneField. No state is kept outside the
 * tables, but their cursor, filter and edit state can change. Some routines put the cursor back
 * and others leave it elsewhere, so a caller that depends on the position must check which.
 */
#include "core/data/DatasetHelpers.h"

#include "core/data/ControlsOff.h"
#include "core/data/QField.h"

#include <QSet>

namespace
{

// The type of the target field picks the accessor, so a source of another type is converted on
// reading. A failed conversion raises, and CopyRecordFields then cancels the row.
void CopyOneField(const TField &s, TField &d)
{
    const TFieldType t = d.DataType();
    if (IsTextFieldType(t)) {
        d.SetAsString(s.AsString());
    } else if (t == ftLargeint || t == ftLongWord) {
        // Must come before the general integer case, which accepts these two types as well. An
        // ftLongWord value such as 4294967295 does not fit a signed 32-bit integer.
        d.SetAsLargeInt(s.AsLargeInt());
    } else if (IsIntegerFieldType(t)) {
        d.SetAsInteger(s.AsInteger());
    } else if (t == ftBoolean) {
        d.SetAsBoolean(s.AsBoolean());
    } else if (IsFloatFieldType(t)) {
        d.SetAsFloat(s.AsFloat());
    } else if (IsDateTimeFieldType(t)) {
        // A null date stays null rather than becoming day 0 (1899-12-30).
        if (s.IsNull())
            d.Clear();
        else
            d.SetAsDateTime(s.AsDateTime());
    } else if (IsBinaryFieldType(t)) {
        // As with dates, a null stays null instead of turning into an empty byte array.
        if (s.IsNull())
            d.Clear();
        else
            d.SetAsBytes(s.AsBytes());
    } else {
        d.SetAsString(s.AsString());
    }
}

// Blanks a field by value, not by Clear: the text types get an empty string, the listed number
// types 0.
void ClearOneField(TField &d)
{
    switch (d.DataType()) {
    case ftString:
    case ftMemo:
    case ftWideString:
    case ftWideMemo:
        d.SetAsString(QString());
        break;
    case ftSmallint:
    case ftInteger:
    case ftShortint:
    case ftByte:
    case ftLargeint:
        d.SetAsInteger(0);
        break;
    case ftFloat:
        d.SetAsFloat(0);
        break;
    default:
        // Types not listed above, such as ftBoolean, ftCurrency and the date types, are given an
        // empty string, not 0.
        d.SetAsString(QString());
        break;
    }
}

} // namespace

bool HasRecords(const TQMemTable *ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

bool FilterDataSet(const QString &filter, TQMemTable *ds)
{
    if (!ds || !ds->Active())
        return false;
    ds->SetFiltered(false);
    ds->SetFilter(filter);
    ds->SetFiltered(true);
    return !ds->IsEmpty();
}

void ClearDataSetFilter(TQMemTable *ds)
{
    if (!ds || !ds->Active())
        return;
    ds->SetFiltered(false);
    // This condition holds for every row, so filtering stays switched on but hides nothing.
    ds->SetFilter(QStringLiteral("1=1"));
    ds->SetFiltered(true);
}

bool LocateRecord(const QString &keyFields, const QVariant &keyValues, TQMemTable *ds)
{
    if (!HasRecords(ds))
        return false;
    return ds->Locate(keyFields, keyValues);
}

bool LocateRecord(const QString &keyFields, const QVariantList &keyValues, TQMemTable *ds)
{
    if (!HasRecords(ds))
        return false;
    return ds->Locate(keyFields, keyValues);
}

void LocateById(TQMemTable *ds, qint64 id)
{
    if (!HasRecords(ds) || id <= 0)
        return;
    TControlsOff off(ds);
    ds->Locate(QStringLiteral("id"), QVariant::fromValue<qint64>(id));
}

void CloseIfEmpty(TQMemTable *ds)
{
    if (ds && ds->Active() && ds->IsEmpty())
        ds->Close();
}

void ResetMemTable(TQMemTable *table)
{
    if (!table)
        return;
    if (table->Active())
        table->EmptyDataSet();
    table->SetIndexFieldNames(QString());
    table->Close();
}

bool CopyDataSet(TQMemTable *source, TQMemTable *dest)
{
    // With nothing to copy, the answer only tells whether dest was open already, so True is no
    // proof that a copy was made.
    if (!source || !source->Active() || !dest)
        return dest && dest->Active();
    {
        TControlsOff off(source);
        // The position is marked before the copy and restored inside the block, while controls are
        // still disabled, so views of source do not follow any movement in between.
        const TQMemTable::TBookmark mark = source->GetBookmark();
        dest->Assign(*source);
        for (int i = 0; i < dest->FieldCount(); ++i) {
            TField *d = dest->Field(i);
            const TField *s = source->FindField(d->FieldName());
            if (!s)
                continue;
            d->Visible = s->Visible;
            d->SetDisplayLabel(s->DisplayLabel());
            d->DisplayWidth = s->DisplayWidth;
            d->Tag = s->Tag;
            if (IsFloatFieldType(d->DataType()))
                d->DisplayFormat = s->DisplayFormat;
        }
        if (source->BookmarkValid(mark))
            source->GotoBookmark(mark);
    }
    return dest->Active();
}

void CopyRecordFields(const TQMemTable *source, TQMemTable *dest, bool clearMissing, int mode)
{
    if (!source || !dest)
        return;
    // Any other mode relies on the caller having put dest into an edit or insert state already.
    if (mode == 0)
        dest->Append();
    else if (mode == 1)
        dest->Edit();
    // One field that fails to convert gives up the whole row, so no half-filled row is posted.
    // Append and Edit stand outside: if they raise, Cancel is not called.
    try {
        for (int i = 0; i < dest->FieldCount(); ++i) {
            TField &d = *dest->Field(i);
            const TField *s = source->FindField(d.FieldName());
            // A source of 1 writes 是 and 0 writes 否. A 5, or text that is not a number, writes
            // nothing: an edited row keeps its old value, an appended one its starting value.
            if (s && d.Tag == 2) {
                bool ok = true;
                qint64 v = 0;
                try {
                    v = s->AsLargeInt();
                } catch (const EDatabaseError &) {
                    ok = false; // not a number: "any other value"
                }
                if (ok && v == 1)
                    d.SetAsString(QStringLiteral("是"));
                else if (ok && v == 0)
                    d.SetAsString(QStringLiteral("否"));
            } else if (s) {
                CopyOneField(*s, d);
            } else if (clearMissing) {
                ClearOneField(d);
            }
        }
        dest->Post();
    } catch (...) {
        dest->Cancel();
        throw;
    }
}

// Walks source from its first row and appends each row to dest. Both cursors end on the first row,
// so the earlier position in source is lost. If a row fails, the error leaves the loop: rows
// already copied stay in dest, and the guards enable the controls again.
void CopyRecords(TQMemTable *dest, TQMemTable *source, bool clearMissing, bool keep)
{
    if (!dest || !source)
        return;
    TControlsOff destOff(dest);
    if (!keep)
        dest->EmptyDataSet();
    TControlsOff sourceOff(source);
    source->First();
    while (!source->Eof()) {
        CopyRecordFields(source, dest, clearMissing, 0);
        source->Next();
    }
    source->First();
    dest->First();
}

void MoveRecord(TQMemTable *ds, bool down)
{
    if (!HasRecords(ds))
        return;
    const int n = ds->RecNo();
    const int other = down ? n + 1 : n - 1;
    // Row 1 moved up would give 0, and row 5 of 5 moved down would give 6; both are outside the
    // table and change nothing.
    if (other < 1 || other > ds->RecordCount())
        return;
    // Every field is swapped as it stands, the key field included.
    auto readRow = [ds]() {
        QVariantList values;
        for (int i = 0; i < ds->FieldCount(); ++i)
            values << ds->Field(i)->Value();
        return values;
    };
    auto writeRow = [ds](const QVariantList &values) {
        ds->Edit();
        try {
            for (int i = 0; i < ds->FieldCount(); ++i)
                ds->Field(i)->SetValue(values[i]);
            ds->Post();
        } catch (...) {
            ds->Cancel();
            throw;
        }
    };
    TControlsOff off(ds);
    // Both rows are read before either is written. With A above B and A moved down, A is written
    // into the lower row, then B into the upper one. Bookmarks lead back to the rows, so the way
    // back does not depend on row numbers after a post.
    const QVariantList current = readRow();
    const TQMemTable::TBookmark currentMark = ds->GetBookmark();
    ds->SetRecNo(other);
    const QVariantList neighbour = readRow();
    const TQMemTable::TBookmark neighbourMark = ds->GetBookmark();
    writeRow(current);
    ds->GotoBookmark(currentMark);
    writeRow(neighbour);
    // The cursor follows the moved content: the neighbour row now holds it.
    ds->GotoBookmark(neighbourMark);
}

void MoveRecordToDataSet(TQMemTable *source, TQMemTable *dest)
{
    if (!HasRecords(source) || !dest)
        return;
    if (!dest->Active())
        dest->Open();
    // The copy is posted before the source row is deleted; if the post fails, the error skips the
    // deletion and the row stays in source.
    CopyRecordFields(source, dest, true, 0);
    source->Delete();
    if (source->IsEmpty())
        source->Close();
}

void SaveMemTableToString(const TQMemTable *table, QByteArray &out)
{
    out = table ? table->SaveToBytes() : QByteArray();
}

void LoadMemTableFromString(const QByteArray &bytes, TQMemTable *table)
{
    if (!table || bytes.isEmpty())
        return;
    table->LoadFromBytes(bytes);
}

bool BuildKeyConditionSQL(TQMemTable *ds, const QStringList &keyFields, QString &out)
{
    out.clear();
    if (!HasRecords(ds))
        return false;
    std::vector<TField *> keys;
    // The fields are looked up once, before the cursor moves, and reused for each row.
    for (const QString &name : keyFields)
        keys.push_back(ds->FieldByName(name));
    ds->First();
    bool firstRow = true;
    while (!ds->Eof()) {
        QString cond;
        // Key values are read as 64-bit integers and written without quotes, so this suits integer
        // keys only. Repeated rows give repeated conditions, unlike in BuildInListSQL.
        for (size_t k = 0; k < keys.size(); ++k) {
            cond += QString::fromLatin1(k == 0 ? "(%1 =%2 " : " and %1 =%2 ")
                        .arg(keys[k]->FieldName())
                        .arg(keys[k]->AsLargeInt());
        }
        if (!keys.empty())
            cond += QLatin1Char(')');
        out += firstRow ? cond : QStringLiteral(" or %1").arg(cond);
        firstRow = false;
        ds->Next();
    }
    return true;
}

bool BuildInListSQL(TQMemTable *ds, const QString &fieldName, QString &out)
{
    out.clear();
    if (!HasRecords(ds))
        return false;
    const TField *field = ds->FieldByName(fieldName);
    QSet<qint64> seen;
    QStringList values;
    // Rows are read by number, counted from 0, without First or Next, so no cursor has to be
    // restored.
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const QVariant v = TField::ConvertTo(ftLargeint, ds->RowValue(row, field->Index()), fieldName);
        // A value that converts to an invalid variant counts as 0 and puts a 0 in the list. Values
        // 12, 15, 12 give "12,15", as the second 12 is already in seen.
        const qint64 n = v.isValid() ? v.toLongLong() : 0;
        if (seen.contains(n))
            continue;
        seen.insert(n);
        values << QString::number(n);
    }
    // HasRecords has ensured at least one row, so the brackets are never empty.
    out = QStringLiteral("%1 in(%2)").arg(fieldName, values.join(QLatin1Char(',')));
    return true;
}
