/*
 * Holds the rules for report forms and their fields: type names, search conditions, sheet imports
 * and form deletion. The two imports walk the sheet once and add one command group per usable row
 * to the caller's TRemoteApi, while unusable rows are only described in Skipped. They and
 * AddFormDelete only queue groups; running the command is left to the caller. FormInUse, by
 * contrast, queries at once.
 */
#include "reports/meta/ReportFieldRules.h"

#include "core/data/FieldTypes.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"

namespace
{
// Reads the current row, so the caller's loop position decides the value. Trimming makes a cell of
// blanks count as empty in the import checks.
QString text(TQMemTable &rows, const char *field)
{
    return CurrentTextOf(rows, field).trimmed();
}
} // namespace

QStringList ReportFieldTypeNames()
{
    QStringList names;
    // Starts after ftUnknown and stops before ftFieldTypeCount, which is the end mark and not a
    // type.
    for (int t = ftUnknown + 1; t < ftFieldTypeCount; ++t)
        names << FieldTypeToText(TFieldType(t));
    return names;
}

QString CanonicalFieldType(const QString &text)
{
    const TFieldType t = FieldTypeFromText(text.trimmed());
    // The round trip through the type value gives one spelling whatever form of the name was
    // accepted.
    return t == ftUnknown ? QString() : FieldTypeToText(t);
}

QString ReportFieldsWhere(int formId, int kind, const QString &text)
{
    QString where = QStringLiteral(" 1=1 ");
    // Zero or a negative id adds no condition, so the fields of all forms are listed.
    if (formId > 0)
        where += QStringLiteral(" and order_id = %1 ").arg(formId);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return where;
    switch (kind) {
    case 0:
        return where + QStringLiteral(" and ") + LikeContains(QStringLiteral("fieldname"), t) +
               QLatin1Char(' ');
    case 1:
        return where + QStringLiteral(" and ") + LikeContains(QStringLiteral("displayname"), t) +
               QLatin1Char(' ');
    default:
        return where + QStringLiteral(" and (") + LikeContains(QStringLiteral("fieldname"), t) +
               QStringLiteral(" or ") + LikeContains(QStringLiteral("displayname"), t) + QStringLiteral(") ");
    }
}

TMetaImportBatch AddReportFieldImport(TRemoteApi &api, TQMemTable &rows, const QHash<QString, int> &forms)
{
    TMetaImportBatch batch;
    int line = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // Counted before any check, so skipped rows count too and the number matches the row's
        // place in the sheet. If the second of three rows is skipped, Groups ends at 2 and the
        // text names row 2.
        ++line;
        const QString name = text(rows, "fieldname");
        const QString code = text(rows, "category");
        const QString type = CanonicalFieldType(text(rows, "fieldtype"));
        if (name.isEmpty()) {
            batch.Skipped << GetLangText(QStringLiteral("第%1行：字段名称为空")).arg(line);
            continue;
        }
        // Tested with contains because value would return 0 for an unknown code and the field
        // would be written to form 0.
        if (!forms.contains(code)) {
            batch.Skipped << GetLangText(QStringLiteral("第%1行：所属单据[%2]不存在")).arg(line).arg(code);
            continue;
        }
        if (type.isEmpty()) {
            // Shows the sheet's own text, as type is empty here.
            batch.Skipped << GetLangText(QStringLiteral("第%1行：字段类型[%2]无效"))
                                 .arg(line)
                                 .arg(text(rows, "fieldtype"));
            continue;
        }
        const int formId = forms.value(code);
        const int tableIndex = CurrentIntOf(rows, "table_index");
        api.AddGroup(QStringLiteral("ir.report.fields"));
        // A field is identified by name, form and table index together, so the same name may occur
        // in another form or another table of one form.
        api.AddCheck(QStringLiteral("fieldname=%1 and order_id=%2 and table_index=%3 ")
                         .arg(QuotedStr(name))
                         .arg(formId)
                         .arg(tableIndex),
                     true);
        api.SetDataString(QStringLiteral("fieldname"), name);
        api.SetDataString(QStringLiteral("displayname"), text(rows, "displayname"));
        api.SetDataString(QStringLiteral("fieldtype"), type);
        api.SetDataInt(QStringLiteral("order_id"), formId);
        api.SetDataFloat(QStringLiteral("fieldsize"), CurrentIntOf(rows, "fieldsize"));
        api.SetDataInt(QStringLiteral("table_index"), tableIndex);
        api.SetDataInt(QStringLiteral("sequence"), CurrentIntOf(rows, "sequence"));
        api.SetDataInt(QStringLiteral("isshow"), CurrentIntOf(rows, "isshow"));
        api.SetDataInt(QStringLiteral("translate"), CurrentIntOf(rows, "translate"));
        ++batch.Groups;
    }
    return batch;
}

TMetaImportBatch AddReportFormImport(TRemoteApi &api, TQMemTable &rows)
{
    TMetaImportBatch batch;
    int line = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ++line;
        const QString code = text(rows, "code");
        if (code.isEmpty()) {
            batch.Skipped << GetLangText(QStringLiteral("第%1行：标识码为空")).arg(line);
            continue;
        }
        api.AddGroup(QStringLiteral("ir.report.form"));
        // The code alone identifies a form, which is why a row without one is skipped above.
        api.AddCheck(QStringLiteral("code=%1 ").arg(QuotedStr(code)), true);
        // These columns have the same names in the sheet and in the model, so one list serves both
        // reading and writing.
        for (const char *f : {"name", "master", "slave", "relation1", "relation2", "relation3"})
            api.SetDataString(QString::fromLatin1(f), text(rows, f));
        api.SetDataString(QStringLiteral("code"), code);
        api.SetDataInt(QStringLiteral("tablenum"), CurrentIntOf(rows, "tablenum"));
        api.SetDataInt(QStringLiteral("sequence"), CurrentIntOf(rows, "sequence"));
        api.SetDataInt(QStringLiteral("parent_id"), 0);
        ++batch.Groups;
    }
    return batch;
}

bool FormInUse(TRemoteApi &api, int formId)
{
    TQMemTable rows;
    // Drops what an earlier query left in the shared api, which would otherwise mix with this
    // condition.
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" order_id = %1 ").arg(formId));
    api.AddQueryModel(QStringLiteral("ir.report.category"));
    api.AddQueryFields(QStringLiteral("id"));
    QString msg;
    // A failed read counts as in use: nothing is deleted on a guess.
    return !api.Query({&rows}, msg, true) || (rows.Active() && !rows.IsEmpty());
}

QString FormDeleteQuestion(int fieldCount)
{
    QString q = GetLangText(QStringLiteral("确认要删除选定分类?"));
    // With 0 fields only the first question is shown; with 3, a second line says that 3 fields go
    // too.
    if (fieldCount > 0)
        q += QStringLiteral("\r\n") +
             GetLangText(QStringLiteral("该分类下的%1个报表字段将一并删除")).arg(fieldCount);
    return q;
}

void AddFormDelete(TRemoteApi &api, int formId)
{
    // The fields go first: the form's reference check then finds only what
    // else uses it (a report category), which refuses the whole command.
    api.AddGroup(QStringLiteral("ir.report.fields"));
    // Selects by order_id, the column that AddReportFieldImport fills with the form's id, so all
    // fields of this form are taken.
    api.AddDelete(QStringLiteral("order_id=%1").arg(formId));
    api.AddGroup(QStringLiteral("ir.report.form"));
    api.AddDelete(QStringLiteral("id=%1").arg(formId), true);
}
