/*
 * Helpers for preparing report rows: cutting a piece out of a text, reading a category record, and
 * translating marked fields. A field's Tag of 1 is the mark: markedFields collects the names that
 * carry it, and translateMarked sets it again on a table's fields of those names.
 */
#include "reports/service/ReportRows.h"

#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/MemTableReportSource.h"
#include "reports/service/TimetableLayout.h"

#include <cmath>

namespace ReportRows
{

// With [ and ] as marks, a[b]c gives b. A missing end mark gives the rest of the text, a missing
// begin mark an empty string.
QString extractTextBetween(const QString &source, const QString &begin, const QString &end)
{
    const qsizetype start = source.indexOf(begin);
    if (start < 0)
        return QString();
    const qsizetype from = start + begin.size();
    const qsizetype stop = end.isEmpty() ? -1 : source.indexOf(end, from);
    return stop < 0 ? source.mid(from) : source.mid(from, stop - from);
}

bool readCategory(const QString &code, const QString &fields, TQMemTable &category)
{
    QString msg;
    DBGetData(category, QStringLiteral("ir.report.category"),
              QStringLiteral(" code = %1 ").arg(SqlQuoted(code)), fields, msg, false);
    return HasRecords(&category);
}

QStringList markedFields(const TQMemTable &table)
{
    QStringList names;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (table.Field(i)->Tag == 1)
            names << table.Field(i)->FieldName();
    return names;
}

void translateMarked(TQMemTable &table, const QStringList &fields)
{
    if (fields.isEmpty() || !table.Active())
        return;
    QList<TField *> marked;
    for (const QString &name : fields)
        if (TField *f = table.FindField(name)) {
            // The mark is set on fields of other types too; only text fields are translated.
            f->Tag = 1;
            if (IsTextFieldType(f->DataType()))
                marked << f;
        }
    if (marked.isEmpty())
        return;
    table.DisableControls();
    for (table.First(); !table.Eof(); table.Next()) {
        table.Edit();
        for (TField *f : marked)
            f->SetAsString(GetLangText(f->AsString()));
        table.Post();
    }
    // The cursor ends on the first record, not where it stood before.
    table.First();
    table.EnableControls();
}

} // namespace ReportRows
