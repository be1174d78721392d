/*
 * Builds the tables a report reads and hands them to the layout. InitDBSource gives a table the
 * fields defined for a form and reserves the slot in m_sources at the table index; the caller then
 * fills the table, and AddDBSource attaches it to that slot with a name and aliases.
 * FillReportData gathers the attached sources, the grid cells, some school settings and the
 * functions offered to templates. Table 0 has to be initialised first, because doing so empties
 * the list. The sources point at tables the service does not own.
 */
#include "reports/ReportService.h"

#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/settings/Settings.h"
#include "core/util/ChineseAmount.h"
#include "reports/ReportShowArgs.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/MemTableReportSource.h"
#include "reports/service/ReportRows.h"
#include "reports/service/TimetableLayout.h"

#include <cmath>

using namespace ReportRows;

// False has two meanings that callers tell apart by the error text: it stays empty when the form
// has no definitions for this table index, and is filled when a definition is invalid. In both
// cases the table and the aliases are left untouched.
bool TReportService::DefineReportFields(TQMemTable &table, int formId, QStringList &aliases, int tableIndex,
                                        TQMemTable *extraFields, QString &error)
{
    TQMemTable fields;
    QString msg;
    DBGetData(
        fields, QStringLiteral("ir.report.fields"),
        QStringLiteral(" order_id = %1 and table_index=%2  order by sequence").arg(formId).arg(tableIndex),
        QStringLiteral("id,fieldname,displayname,fieldtype,fieldsize,table_index,sequence,isshow,translate"),
        msg, false);
    if (!HasRecords(&fields))
        return false;

    struct TDef {
        QString Name, Caption, Type;
        int Size = 0;
        bool Alias = false;
    };
    QList<TDef> defs;
    QStringList translated;
    for (fields.First(); !fields.Eof(); fields.Next()) {
        defs << TDef{CurrentTextOf(fields, "fieldname").trimmed(), CurrentTextOf(fields, "displayname"),
                     CurrentTextOf(fields, "fieldtype"), CurrentIntOf(fields, "fieldsize"),
                     CurrentIntOf(fields, "isshow") == 1};
        if (CurrentIntOf(fields, "translate") == 1)
            translated << defs.last().Name;
    }
    // The extra fields follow the form's own, so on a duplicate name the form's definition wins.
    // They always get an alias, whereas a form field needs isshow = 1.
    if (extraFields && extraFields->Active())
        for (extraFields->First(); !extraFields->Eof(); extraFields->Next())
            defs << TDef{CurrentTextOf(*extraFields, "fieldname").trimmed(),
                         CurrentTextOf(*extraFields, "displayname"), CurrentTextOf(*extraFields, "fieldtype"),
                         CurrentIntOf(*extraFields, "fieldsize"), true};

    // Every definition is checked before the table changes.
    QList<TFieldDef> structure;
    QStringList lines;
    for (const TDef &d : defs) {
        const TFieldType type = FieldTypeFromText(d.Type);
        if (type == ftUnknown || d.Name.isEmpty()) {
            error = S("报表字段[%1]的类型[%2]无效，操作被取消").arg(d.Name, d.Type);
            return false;
        }
        // Names are compared without regard to case, so "Order_ID" after "order_id" is a duplicate
        // and is skipped.
        bool seen = false;
        for (const TFieldDef &f : structure)
            seen = seen || f.Name.compare(d.Name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue; // a detail field the form already defines
        // The size counts for wide strings only; other types get 0 whatever the definition says.
        structure << TFieldDef{d.Name, type, type == ftWideString ? d.Size : 0, false};
        if (d.Alias)
            lines << QStringLiteral("%1=%2").arg(d.Name, d.Caption);
    }
    table.Close();
    table.SetFieldDefs(structure);
    table.Open();
    aliases += lines;
    // Tag 1 marks a field for translation. It is set on the field objects, so it has to wait until
    // the new structure is in place.
    for (const QString &name : translated)
        if (TField *f = table.FindField(name))
            f->Tag = 1;
    return true;
}

// The list of sources changes only after the fields were defined, so a failed call leaves the
// earlier sources as they were.
bool TReportService::InitDBSource(TQMemTable &table, int formId, QStringList &aliases, int tableIndex,
                                  TQMemTable *extraFields, QString &error)
{
    if (tableIndex < 0 || !DefineReportFields(table, formId, aliases, tableIndex, extraFields, error))
        return false;
    // Table 0 starts a new report, so the sources of the previous one go.
    if (tableIndex == 0)
        ClearDataSources();
    // The position in the list is the table index.
    if (int(m_sources.size()) <= tableIndex)
        m_sources.resize(tableIndex + 1);
    // The slot has no table until AddDBSource sets one. If indexes are skipped, as in 0 and then
    // 3, slots 1 and 2 stay null and readers must check for that.
    m_sources[tableIndex] = std::make_unique<TMemTableReportSource>();
    return true;
}

// Does nothing unless the table is open and InitDBSource has reserved the slot. The source keeps
// the table's address, so the table must outlive it or ClearDataSources must run first.
void TReportService::AddDBSource(TQMemTable &table, int formId, const QStringList &aliases, int tableIndex)
{
    if (!table.Active() || tableIndex < 0 || tableIndex >= int(m_sources.size()) || !m_sources[tableIndex])
        return;
    TMemTableReportSource &source = *m_sources[tableIndex];
    source.SetTable(&table);
    source.SetName(GetDataSourceAlias(formId, tableIndex));
    if (!aliases.isEmpty())
        source.SetAliases(aliases);
}

// Indexes 0 to 4 look up the name stored with the form. With none stored, or a higher index, the
// name is built from the numbers: form 12, index 1 gives "12-1".
QString TReportService::GetDataSourceAlias(int formId, int index) const
{
    static const char *const columns[] = {"master", "slave", "relation1", "relation2", "relation3"};
    QString name;
    if (index >= 0 && index <= 4) {
        TQMemTable form;
        QString msg;
        DBGetData(form, QStringLiteral("ir.report.form"), QStringLiteral(" id = %1 ").arg(formId),
                  QStringLiteral("id,tablenum,master,slave,relation1,relation2,relation3"), msg, false);
        if (HasRecords(&form))
            name = CurrentTextOf(form, columns[index]).trimmed();
    }
    return name.isEmpty() ? QStringLiteral("%1-%2").arg(formId).arg(index) : name;
}

void TReportService::ClearDataSources()
{
    m_sources.clear();
}

// The data gets bare pointers to sources that m_sources still owns, so it must not be used after
// ClearDataSources.
void TReportService::FillReportData(TReportData &data) const
{
    for (const auto &s : m_sources)
        if (s && s->Table())
            data.Sources << s.get();
    data.GridCells = m_gridCells.get();
    TSettings::Load();
    data.Variables.insert(S("学校名称"), TSettings::GetStr(QStringLiteral("asschoolname")));
    data.Variables.insert(S("学校简称"), TSettings::GetStr(QStringLiteral("asschoolshortname")));
    data.Variables.insert(S("学期名称"), TSettings::GetStr(QStringLiteral("astermname")));
    // Setting handled to false tells the caller that the name is not one of these functions. Names
    // are matched in upper case, and a missing argument reads as 0 or an empty string, because
    // value() returns an invalid QVariant past the end.
    data.Functions = [](const QString &name, const QVariantList &args, bool &handled) -> QVariant {
        const QString n = name.toUpper();
        handled = true;
        if (n == QLatin1String("CURRTOBIGNUM")) {
            const double v = args.value(0).toDouble();
            // Rounds to four decimals before the conversion: 12.34567 becomes 12.3457.
            return AmountToChineseCapital(std::round(v * 10000) / 10000);
        }
        if (n == QLatin1String("_"))
            return GetLangText(args.value(0).toString());
        if (n == QLatin1String("GETSTR"))
            return extractTextBetween(args.value(0).toString(), args.value(1).toString(),
                                      args.value(2).toString());
        handled = false;
        return {};
    };
}
