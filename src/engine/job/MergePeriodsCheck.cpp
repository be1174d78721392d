/*
 * Lets the database select the active merged classes whose weekly periods add up to zero or less,
 * then turns each row into a display name.
 */
#include "engine/job/MergePeriodsCheck.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

bool MergedClassesWithoutPeriods(QStringList &names)
{
    names.clear();
    // Singles plus blocks times their length, for each kind of period.
    QString periods;
    // The empty prefix addresses the regular columns. One single and 2 blocks of 2 add 5; a null
    // column adds 0.
    for (const char *kind : {"", "morning_", "evening_"})
        periods +=
            QStringLiteral(
                "+coalesce(%1single_qty,0)+coalesce(%1continuous_count,0)*coalesce(%1continuous_qty,0)")
                .arg(QString::fromLatin1(kind));
    TRemoteApi api;
    // The leading 0 starts the sum, since every generated term begins with a plus sign.
    api.AddQueryWhere(QStringLiteral("1=1 and active =1 and 0%1<=0 order by sequence,id").arg(periods));
    api.AddQueryModel(QStringLiteral("course.class.merge"));
    api.AddQueryFields(QStringLiteral("id,name,merge_class_line"));
    TQMemTable rows;
    QString msg;
    if (!api.Query({&rows}, msg, false))
        return false;
    const int name = rows.FieldIndex(QStringLiteral("name"));
    const int line = rows.FieldIndex(QStringLiteral("merge_class_line"));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const QString members = rows.RowValue(r, line).toString().trimmed();
        names << (members.isEmpty() ? rows.RowValue(r, name).toString() : members);
    }
    return true;
}
