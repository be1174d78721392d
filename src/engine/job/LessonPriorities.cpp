/*
 * Turns course priorities into lesson priorities: the lesson lines are read once, then scanned for
 * each course, and the order_id of every match goes to the request.
 */
#include "engine/job/LessonPriorities.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"

void AddCoursePriorities(TScheduleRequest &request, const std::vector<TPriorityCourse> &courses)
{
    if (courses.empty())
        return;
    TQMemTable lines;
    QString msg;
    DBGetData(lines, QStringLiteral("course.class.hours.line"), QStringLiteral("1=1"),
              QStringLiteral("course_id,order_id,week_num"), msg);
    if (!lines.Active())
        return;
    const int lc = lines.FieldIndex(QStringLiteral("course_id"));
    const int lo = lines.FieldIndex(QStringLiteral("order_id"));
    const int lw = lines.FieldIndex(QStringLiteral("week_num"));
    // Without WeekOnly all lines of the course match; with it, a line whose week_num is 0 is
    // passed over.
    for (const TPriorityCourse &course : courses)
        for (int k = 0; k < lines.RecordCount(); ++k)
            if (lines.RowValue(k, lc).toInt() == course.CourseId &&
                (!course.WeekOnly || lines.RowValue(k, lw).toInt() > 0))
                request.AddLessonPriority(lines.RowValue(k, lo).toInt(), course.Priority);
}
