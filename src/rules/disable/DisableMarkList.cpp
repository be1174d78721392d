/*
 * Builds the in-memory list of marks and converts between its current row and the value a cell
 * stores. LoadDisableMarkList has to run first, since it creates the course_id and course_name
 * fields the other two functions look up by name. The state sits in the caller's table.
 */
#include "rules/disable/DisableMarkList.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

bool LoadDisableMarkList(TRemoteApi &api, TQMemTable &list)
{
    TQMemTable courses;
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("is_public_course =1 order by sequence,id"));
    api.AddQueryModel(QStringLiteral("course.course"));
    api.AddQueryFields(QStringLiteral("id,name"));
    const bool ok = api.Query({&courses}, msg);

    list.DisableControls();
    // Fields are added on the first fill only; a later refresh keeps them and replaces just the
    // rows.
    if (list.FieldCount() == 0) {
        list.AddField(QStringLiteral("course_id"), ftInteger);
        list.AddField(QStringLiteral("course_name"), ftWideString, 32);
    }
    if (!list.Active())
        list.Open();
    list.EmptyDataSet();
    list.AppendRecord({1, QStringLiteral("禁排")});
    if (ok && courses.Active()) {
        const int idCol = courses.FieldIndex(QStringLiteral("id"));
        const int nameCol = courses.FieldIndex(QStringLiteral("name"));
        for (int r = 0; r < courses.RecordCount(); ++r)
            list.AppendRecord({courses.RowValue(r, idCol).toInt(), courses.RowValue(r, nameCol).toString()});
    }
    // Leaves 禁排 as the current row, so a fresh list yields mark 1.
    list.First();
    list.EnableControls();
    return ok;
}

void CurrentDisableMark(const TQMemTable &list, int &value, QString &name)
{
    value = 1;
    name.clear();
    if (!HasRecords(&list))
        return;
    value = list.CurrentValue(list.FieldIndex(QStringLiteral("course_id"))).toInt();
    name = list.CurrentValue(list.FieldIndex(QStringLiteral("course_name"))).toString();
    // A null course_id reads as 0 and becomes 1, while name keeps the row's text.
    if (value <= 0)
        value = 1;
}

bool LocateDisableMark(TQMemTable &list, int value)
{
    if (value <= 0 || !HasRecords(&list))
        return false;
    return list.Locate(QStringLiteral("course_id"), QVariant(value));
}
