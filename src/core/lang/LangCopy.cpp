/*
 * Copies records from one in-memory table to another for display. CopyRecordsWithTotals() walks
 * the source and hands each record to Lang_CopyFields(), which matches columns by name, turns
 * values into display text where the column marks ask for it and otherwise converts them by the
 * target's type. The sums gathered on the way travel in a hash that the caller owns, keyed by the
 * target's field names, and end up in one extra row. Exceptions from filling or posting a row are
 * caught and shown in a message box, and the pending row is cancelled.
 */
#include "core/lang/LangCopy.h"

#include "core/data/ControlsOff.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"

namespace
{

bool IsWideText(TFieldType t)
{
    return t == ftWideString;
}

bool IsPlainText(TFieldType t)
{
    return t == ftString || t == ftMemo || t == ftFixedChar || t == ftWideMemo;
}

// Columns whose values go into the totals: floating point and the integer
// kinds of 32 bits and below.
bool IsSummable(TFieldType t)
{
    switch (t) {
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
    case ftSmallint:
    case ftInteger:
    case ftShortint:
    case ftByte:
    case ftWord:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

void CopyValue(const TField *s, TField *f)
{
    // The target's type picks the accessor, whatever the source's type is. Dates and the types of
    // the last branch pass a null on as null.
    const TFieldType t = f->DataType();
    if (IsPlainText(t)) {
        f->SetAsString(s->AsString());
    } else if (t == ftSmallint || t == ftInteger || t == ftShortint || t == ftByte || t == ftWord) {
        f->SetAsInteger(s->AsInteger());
    } else if (t == ftBoolean) {
        f->SetAsBoolean(s->AsBoolean());
    } else if (IsFloatFieldType(t)) {
        f->SetAsFloat(s->AsFloat());
    } else if (IsDateTimeFieldType(t)) {
        f->SetValue(s->IsNull() ? QVariant() : f->Convert(s->Value()));
    } else if (t == ftLargeint || t == ftLongWord) {
        f->SetAsLargeInt(s->AsLargeInt());
    } else if (IsWideText(t)) {
        // Text that is too long is neither cut nor stored: with size 10 and 12 characters the box
        // shows "10,12," and the text, and the field is not set.
        const QString text = s->AsString();
        // Size 0 is a column without a length limit.
        if (f->Size() <= 0 || text.size() <= f->Size())
            f->SetAsString(text);
        else
            ShowMessageBox(QStringLiteral("%1,%2,%3").arg(f->Size()).arg(text.size()).arg(text));
    } else {
        f->SetValue(s->IsNull() ? QVariant() : f->Convert(s->AsString()));
    }
}

void ClearValue(TField *f)
{
    // Text becomes empty and numbers become 0, while an auto-increment column is cleared instead
    // of being given 0.
    const TFieldType t = f->DataType();
    if (IsPlainText(t) || IsWideText(t))
        f->SetAsString(QString());
    else if (IsIntegerFieldType(t) && t != ftAutoInc)
        f->SetAsLargeInt(0);
    else if (IsFloatFieldType(t))
        f->SetAsFloat(0);
    else
        f->Clear();
}

} // namespace

void Lang_CopyFields(const TQMemTable *source, TQMemTable *dest, bool clearUnmatched, TColumnSums &sums,
                     int mode)
{
    if (!source || !dest)
        return;
    try {
        if (mode == 0)
            dest->Append();
        else
            dest->Edit();
        for (int i = 0; i < dest->FieldCount(); ++i) {
            TField *f = dest->Field(i);
            const TField *s = source->FindField(f->FieldName());
            if (!s) {
                if (clearUnmatched)
                    ClearValue(f);
                continue;
            }
            // A source mark above 10 is taken over only by an unmarked column, so dest's own marks
            // win.
            if (s->Tag > 10 && f->Tag == 0)
                f->Tag = s->Tag;
            // The source's mark decides on summing, while dest's mark decides on the text form
            // below. Values 2.5 and 4 in two records first insert 2.5 and then make it 6.5.
            if (s->Tag == 4 && IsSummable(s->DataType())) {
                auto it = sums.find(f->FieldName());
                if (it == sums.end())
                    sums.insert(f->FieldName(), s->AsFloat());
                else
                    it.value() += s->AsFloat();
            }
            if (f->Tag == 2) {
                // 1 and 0 become words; another number, such as 2, keeps the source's own text.
                const int v = s->AsInteger();
                f->SetAsString(v == 1 ? QStringLiteral("是") : v == 0 ? QStringLiteral("否") : s->AsString());
            } else if (f->Tag == 1) {
                const TFieldType t = f->DataType();
                f->SetAsString(t == ftString || IsWideText(t) ? GetLangText(s->AsString()) : s->AsString());
            } else {
                CopyValue(s, f);
            }
        }
    } catch (const std::exception &e) {
        // A row half filled is not left pending for the next append to post.
        if (dest->State() == dsEdit || dest->State() == dsInsert)
            dest->Cancel();
        ShowMessageBox(QString::fromUtf8(e.what()) + QStringLiteral("Lang_CopyFields"));
        return;
    }
    try {
        dest->Post();
    } catch (const std::exception &e) {
        dest->Cancel();
        ShowMessageBox(QString::fromUtf8(e.what()) + QStringLiteral("Lang_CopyFields,Cancel"));
    }
}

void CopyRecordsWithTotals(TQMemTable *dest, TQMemTable *source, bool clearUnmatched, bool keepRows,
                           const QString &totalField, bool addTotals)
{
    if (!dest || !source)
        return;
    TColumnSums sums;
    // Both guards are declared outside the try, so they last through the closing First() calls.
    TControlsOff destOff(dest);
    TControlsOff sourceOff(source);
    try {
        if (!keepRows) {
            if (dest->State() == dsEdit || dest->State() == dsInsert)
                dest->Cancel();
            dest->EmptyDataSet();
        }
        source->First();
        const int count = source->RecordCount();
        // The count is read once. A record that fails is reported inside Lang_CopyFields(), and
        // the loop goes on with the next one.
        for (int i = 0; i < count; ++i) {
            Lang_CopyFields(source, dest, clearUnmatched, sums, 0);
            source->Next();
        }
        // The hash is empty when there was no record or no marked column matched, and then no
        // totals row appears.
        if (addTotals && !sums.isEmpty()) {
            dest->Append();
            if (!totalField.isEmpty()) {
                const TField *s = source->FindField(totalField);
                TField *f = dest->FindField(totalField);
                if (s && f && (s->DataType() == ftString || IsWideText(s->DataType())))
                    f->SetAsString(QStringLiteral("合计"));
            }
            for (auto it = sums.cbegin(); it != sums.cend(); ++it)
                if (TField *f = dest->FindField(it.key()))
                    f->SetAsFloat(it.value());
            dest->Post();
        }
    } catch (const std::exception &e) {
        if (dest->State() == dsEdit || dest->State() == dsInsert)
            dest->Cancel();
        ShowMessageBox(QString::fromUtf8(e.what()));
    }
    source->First();
    dest->First();
}
