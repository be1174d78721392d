/*
 * Turns a picked tree node and a search text into the SQL condition that limits the plan rows,
 * plus flags for the name columns left worth showing. Class-tree nodes become plain key
 * conditions, while teacher nodes need a read of the plan lines first, because teacher and group
 * are matched there and brought back as plan ids. Every condition piece starts with "and", so
 * PlanListWhere puts " 1=1 " in front and closes the text with the sort order.
 */
#include "schooldata/plan/PlanListFilter.h"

#include "core/data/QMemTable.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "core/util/StrUtils.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

// Keys above 0 each add a condition, while the deepest key alone decides the columns. Department 3
// with grade 5 and class 0 gives " and dept_id = 3  and grade_id = 5 " and hides Dept and Grade.
TPlanNodeFilter ClassNodeFilter(int deptId, int gradeId, int classId)
{
    TPlanNodeFilter f;
    if (deptId > 0)
        f.Condition += QStringLiteral(" and dept_id = %1 ").arg(deptId);
    if (gradeId > 0)
        f.Condition += QStringLiteral(" and grade_id = %1 ").arg(gradeId);
    if (classId > 0)
        f.Condition += QStringLiteral(" and class_id = %1 ").arg(classId);
    TPlanNameColumns &c = f.Columns;
    if (classId > 0) {
        c.Dept = c.Grade = c.Class = false;
    } else if (gradeId > 0) {
        c.Dept = c.Grade = false;
    } else {
        c.Dept = deptId <= 0;
    }
    return f;
}

bool BuildTeacherPlanFilter(TRemoteApi &api, const QString &lineCondition, QString &filter)
{
    TQMemTable lines;
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(lineCondition);
    api.AddQueryModel(QStringLiteral("course.class.hours.line"));
    api.AddQueryFields(QStringLiteral("order_id"));
    if (!api.Query({&lines}, msg, true))
        return false;
    // One plan row per id, however many of its lines match: a chain of
    // "or id = …" would pass SQLite's expression depth on a large plan.
    QList<int> ids;
    QSet<int> seen;
    // An inactive result counts as no matching line and ends in the " 1 <> 1" branch.
    if (lines.Active()) {
        const int col = lines.FieldIndex(QStringLiteral("order_id"));
        for (int r = 0; r < lines.RecordCount(); ++r) {
            const int id = lines.RowValue(r, col).toInt();
            if (id > 0 && !seen.contains(id)) {
                seen.insert(id);
                ids << id;
            }
        }
    }
    // An empty text would put no limit on the plan rows, so no match needs a condition that is
    // false for every row.
    if (ids.isEmpty()) {
        filter = QStringLiteral(" 1 <> 1");
        return true;
    }
    // Sorting makes the text depend on the set of ids alone, not on line order: order_id values 7,
    // 3, 7, 0 give "id in (3,7)".
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts << QString::number(id);
    filter = QStringLiteral("id in (%1)").arg(texts.join(QLatin1Char(',')));
    return true;
}

// Group and teacher are looked up in separate reads, so with both keys a plan row must own a line
// of the group and a line of the teacher, not necessarily the same line. A teacher node has to
// pass its group as well, or the group column stays visible. When the second read fails, out
// already holds the group's condition.
bool TeacherNodeFilter(TRemoteApi &api, int groupId, int teacherId, TPlanNodeFilter &out)
{
    out = TPlanNodeFilter{};
    QString filter;
    if (groupId > 0) {
        if (!BuildTeacherPlanFilter(api, QStringLiteral("teacher_group_id = %1").arg(groupId), filter))
            return false;
        out.Condition += QStringLiteral(" and (%1) ").arg(filter);
    }
    if (teacherId > 0) {
        if (!BuildTeacherPlanFilter(api, QStringLiteral("teacher_id = %1").arg(teacherId), filter))
            return false;
        out.Condition += QStringLiteral(" and (%1) ").arg(filter);
    }
    out.Columns.TeacherGroup = groupId <= 0;
    out.Columns.Teacher = teacherId <= 0;
    return true;
}

QString PlanSearchCondition(const QString &text)
{
    const QString t = TrimControl(text);
    if (t.isEmpty())
        return QString();
    // The three texts go into one arg call, which fills all places at once; with chained calls a
    // "%2" typed by the user would be taken for a placeholder.
    return QStringLiteral("and (%1 or %2 or %3  ) ")
        .arg(LikeContains(QStringLiteral("class_name"), t),
             LikeContains(QStringLiteral("course_all_name"), t),
             LikeContains(QStringLiteral("teacher_all_name"), t));
}

// Each sequence is followed by its id, so departments, grades or classes with equal sequences
// don't mix, and the final id settles the remaining ties.
QString PlanListOrder()
{
    return QStringLiteral("order by  dept_sequence,dept_id,grade_sequence,grade_id,class_sequence,class_id,"
                          "sequence,id");
}

// The result already ends in "order by", so a further condition has to go into node.Condition and
// can't be appended.
QString PlanListWhere(const TPlanNodeFilter &node, const QString &searchText)
{
    return QStringLiteral(" 1=1 ") + node.Condition + PlanSearchCondition(searchText) + PlanListOrder();
}
