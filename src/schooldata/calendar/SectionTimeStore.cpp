/*
 * Builds the remote requests that read and write period times. Reads copy the query's answer into
 * a table of fixed layout, in the order the dialog's grid shows. Writes follow one pattern: reset
 * the request, add the settings or period updates, then execute them together, with a result above
 * zero taken as success. Save and import share addTimes, which always writes both pairs, so
 * without seasonal times the autumn pair becomes a copy of the first.
 */
#include "schooldata/calendar/SectionTimeStore.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/SettingRow.h"
#include "schooldata/calendar/TimeCells.h"

#include <QHash>

namespace
{

const QString kPeriodModel = QStringLiteral("school.section.period");

void addTimes(TRemoteApi &api, int id, const QString &from, const QString &to, const QString &fromBak,
              const QString &toBak)
{
    // The order matters: the group names the model, the update names the row, and the four values
    // that follow belong to that update.
    api.AddGroup(kPeriodModel);
    // An update only: a period deleted meanwhile is not brought back blank.
    api.AddUpdate(QStringLiteral("id =%1").arg(id));
    api.SetDataString(QStringLiteral("from_time"), from);
    api.SetDataString(QStringLiteral("to_time"), to);
    api.SetDataString(QStringLiteral("from_time_bak"), fromBak);
    api.SetDataString(QStringLiteral("to_time_bak"), toBak);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void DefineSectionTimeTable(TQMemTable &table)
{
    // The table is closed while its fields are replaced. LoadListedPeriods appends values by
    // position, so a change of field order here has to be made there too.
    table.Close();
    table.SetFieldDefs({{QStringLiteral("id"), ftInteger, 0, false},
                        {QStringLiteral("name"), ftWideString, 32, false},
                        {QStringLiteral("time_type"), ftInteger, 0, false},
                        {QStringLiteral("section_index"), ftInteger, 0, false},
                        {QStringLiteral("is_course"), ftInteger, 0, false},
                        {QStringLiteral("from_time"), ftWideString, 32, false},
                        {QStringLiteral("to_time"), ftWideString, 32, false},
                        {QStringLiteral("from_time_bak"), ftWideString, 32, false},
                        {QStringLiteral("to_time_bak"), ftWideString, 32, false}});
    table.Open();
}

bool LoadListedPeriods(TRemoteApi &api, TQMemTable &table)
{
    // Done before the query, so rows of an earlier load are gone even when the query fails.
    DefineSectionTimeTable(table);
    TQMemTable answer;
    api.ClearQuery();
    api.AddQueryModel(kPeriodModel);
    // The sort fixes the table order and with it the grid rows: time_type 1 with section_index 2
    // comes before time_type 2 with section_index 1.
    api.AddQueryWhere(QStringLiteral("1=1 and active =1 and section_index > 0 ") +
                      QStringLiteral(" order by time_type,section_index"));
    api.AddQueryFields(QStringLiteral(
        "id,name,time_type,section_index,is_course,from_time,to_time,from_time_bak ,to_time_bak"));
    QString msg;
    if (!api.Query({&answer}, msg, true))
        return false;
    for (int i = 0; i < answer.RecordCount(); ++i)
        table.AppendRecord({IntAt(answer, i, "id"), TextAt(answer, i, "name"), IntAt(answer, i, "time_type"),
                            IntAt(answer, i, "section_index"), IntAt(answer, i, "is_course"),
                            TextAt(answer, i, "from_time"), TextAt(answer, i, "to_time"),
                            TextAt(answer, i, "from_time_bak"), TextAt(answer, i, "to_time_bak")});
    table.First();
    return true;
}

bool SavePeriodTimes(TRemoteApi &api, bool seasonal, bool printShowTime, const QList<TPeriodTimes> &rows)
{
    api.ResetRequest();
    AddSettingRow(api, QStringLiteral("asactivedifftime"), flag(seasonal));
    AddSettingRow(api, QStringLiteral("asprintshowtime"), flag(printShowTime));
    // With one pair, 08:00 to 08:40 is written to both pairs, and whatever the row carries as
    // autumn times is ignored.
    for (const TPeriodTimes &r : rows) {
        if (seasonal)
            addTimes(api, r.Id, r.FromTime, r.ToTime, r.FromTimeBak, r.ToTimeBak);
        else
            addTimes(api, r.Id, r.FromTime, r.ToTime, r.FromTime, r.ToTime);
    }
    QString msg;
    return api.Execute(msg, true, true) > 0;
}

TPeriodTimeImport ImportPeriodTimes(TRemoteApi &api, const TQMemTable &listed, const TQMemTable &rows,
                                    bool seasonal)
{
    TPeriodTimeImport out;
    // insert replaces the value of a key already present, hence the walk from the end: if ids 5
    // and 9 share a name, 9 goes in first and 5 then replaces it.
    QHash<QString, int> ids;
    for (int i = listed.RecordCount() - 1; i >= 0; --i) // the first of a repeated name wins
        ids.insert(TextAt(listed, i, "name"), IntAt(listed, i, "id"));

    QList<TPeriodTimes> found;
    QStringList errors;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        // The name is looked up before the times are parsed, so a bad time in a row of an unknown
        // name does not stop the import.
        const auto id = ids.constFind(TextAt(rows, i, "name").trimmed());
        if (id == ids.constEnd())
            continue;
        const QString from = TextAt(rows, i, "from_time");
        const QString to = TextAt(rows, i, "to_time");
        TImportedTimes times;
        // The row number counts from 1 for the messages. Without seasonal times the first pair is
        // passed twice, which fills all four results.
        if (!ParseRowTimes(i + 1, from, to, seasonal ? TextAt(rows, i, "from_time_bak") : from,
                           seasonal ? TextAt(rows, i, "to_time_bak") : to, times, errors))
            continue;
        found << TPeriodTimes{*id, times.FromTime, times.ToTime, times.FromTimeBak, times.ToTimeBak};
    }
    // One bad time refuses the whole import before any request is built. The same text checked as
    // both pairs can give the same message twice, so repeats are dropped.
    if (!errors.isEmpty()) {
        errors.removeDuplicates();
        out.Refusal = QStringLiteral("以下时间无效，请输入00:00至23:59之间的时间，导入被取消\r\n") +
                      errors.join(QStringLiteral("\r\n"));
        return out;
    }
    api.ResetRequest();
    for (const TPeriodTimes &r : std::as_const(found))
        addTimes(api, r.Id, r.FromTime, r.ToTime, r.FromTimeBak, r.ToTimeBak);
    QString msg;
    out.Ok = api.Execute(msg, true, true) > 0;
    return out;
}

bool ClearPeriodTimes(TRemoteApi &api)
{
    api.ResetRequest();
    api.AddGroup(kPeriodModel);
    // The condition holds for every row, so breaks and inactive periods, which the dialog does not
    // list, are emptied as well.
    api.AddUpdate(QStringLiteral("1=1"));
    api.SetDataString(QStringLiteral("from_time"), QString());
    api.SetDataString(QStringLiteral("to_time"), QString());
    api.SetDataString(QStringLiteral("from_time_bak"), QString());
    api.SetDataString(QStringLiteral("to_time_bak"), QString());
    QString msg;
    return api.Execute(msg, true, true) > 0;
}
