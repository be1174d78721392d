/*
 * Builds the pieces of SQL that narrow a teacher query, and collects the class teacher ids that
 * one of them takes. A condition is either empty or starts with " and ", so a caller can append
 * the pieces to a where clause in any order. The group and class-teacher conditions are made from
 * their arguments alone, while the grade condition first queries the plan lines.
 */
#include "schooldata/lists/TeacherQuery.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/TableRows.h"

#include <QSet>
#include <QStringList>

QString TeacherGroupCondition(int node)
{
    if (node > 1)
        return QStringLiteral(" and teacher_group_id = %1 ").arg(node);
    if (node == 1)
        return QStringLiteral(" and teacher_group_id = 0 ");
    return QString();
}

QString GradeTeacherCondition(TRemoteApi &api, const QString &gradeCondition)
{
    if (gradeCondition.trimmed().isEmpty())
        return QString();
    TQMemTable lines;
    QString msg;
    api.ClearQuery();
    // Grouping yields one row per teacher however many lines match. The column is renamed to id,
    // the name passed to BuildInListSQL below.
    api.AddQueryWhere(QStringLiteral("1=1 %1  group by teacher_id").arg(gradeCondition));
    api.AddQueryModel(QStringLiteral("course.class.hours.line"));
    api.AddQueryFields(QStringLiteral("teacher_id as id"));
    if (!api.Query({&lines}, msg, true))
        return QString();
    QString ids;
    if (!BuildInListSQL(&lines, QStringLiteral("id"), ids) || ids.isEmpty())
        return QString();
    return QStringLiteral(" and ( %1 ) ").arg(ids);
}

QList<int> LoadClassTeacherIds(TRemoteApi &api)
{
    TQMemTable classes;
    LoadClasses(api, classes, QStringLiteral("1=1"));
    const TTableRows rows(classes);
    const int col = rows.Col("class_teacher_id");
    QList<int> ids;
    QSet<int> seen;
    for (int i = 0; i < rows.Count(); ++i) {
        const int id = rows.Int(i, col);
        // The set drops repeats while the list keeps the order of first appearance: 7, 0, 3, 7
        // becomes 7, 3.
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

QString ClassTeacherCondition(TClassTeacherFilter filter, const QList<int> &classTeachers)
{
    if (filter == TClassTeacherFilter::Include)
        return QString();
    // An empty list would give "in ()", which standard SQL does not accept, so this case is
    // answered without a list.
    if (classTeachers.isEmpty())
        return filter == TClassTeacherFilter::Only ? QStringLiteral(" and 1<>1 ") : QString();
    QStringList ids;
    for (int id : classTeachers)
        ids << QString::number(id);
    // For class teachers 3 and 8, Only gives " and id in (3,8) " and Exclude gives " and id not in
    // (3,8) ".
    return QStringLiteral(" and id %1 (%2) ")
        .arg(filter == TClassTeacherFilter::Only ? QStringLiteral("in") : QStringLiteral("not in"),
             ids.join(QLatin1Char(',')));
}
