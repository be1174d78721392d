/*
 * Builds and runs one grouped query that sums weekly lesson hours over the ticked dimensions. The
 * order of LessonDimensions() ties the parts together: tick i belongs to dimension i in the group
 * fields and in the row keys, and the result table takes its columns from the same list. At least
 * one dimension must be ticked, because the group fields open the select list and close the where
 * text.
 */
#include "timetable/stats/LessonCountQuery.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Regular hours: a line taught only in odd or even weeks counts half.
const char *const kRegularHours =
    "ROUND(SUM(COALESCE((CASE WHEN week_num > 0 THEN 0.5*weekly_class_hours ELSE weekly_class_hours END), "
    "0.00)), 1)";
} // namespace

const QList<TLessonDimension> &LessonDimensions()
{
    // Built on first use and kept for the rest of the run, so references to it stay valid.
    static const QList<TLessonDimension> dims{
        {S("教师"), S("teacher_name"), S("teacher_id")},
        {S("课程"), S("course_name"), S("course_id")},
        {S("班级"), S("class_name"), S("class_id")},
        {S("教研组"), S("teacher_group_name"), S("teacher_group_id")},
        {S("场地"), S("place_name"), S("place_id")},
    };
    return dims;
}

QString BuildLessonGroupFields(const QList<bool> &ticked)
{
    QStringList parts;
    const QList<TLessonDimension> &dims = LessonDimensions();
    // Missing ticks count as unticked and surplus ones are ignored. Ticks true, false, true give
    // "teacher_name,teacher_id,class_name,class_id"; grouping by the id as well keeps two teachers
    // of the same name apart.
    for (int i = 0; i < dims.size() && i < ticked.size(); ++i)
        if (ticked[i])
            parts << dims[i].NameField << dims[i].IdField;
    return parts.join(QLatin1Char(','));
}

QStringList LessonKeyFields(const QList<bool> &ticked)
{
    QStringList keys;
    const QList<TLessonDimension> &dims = LessonDimensions();
    for (int i = 0; i < dims.size() && i < ticked.size(); ++i)
        if (ticked[i])
            keys << dims[i].IdField;
    return keys;
}

void BuildLessonCountQuery(const QString &groupFields, const QString &filter, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 ");
    // Lines without a place would otherwise form a group of their own. Splitting at the commas
    // matches the whole field name, not a part of a longer one.
    if (groupFields.split(QLatin1Char(',')).contains(QStringLiteral("place_name")))
        where += QStringLiteral(" and place_id > 0 ");
    where += filter + QStringLiteral(" group by ") + groupFields;
    // Four hours every week and three in odd weeks only give 4 + 1.5 = 5.5. The same text serves
    // the column and the total, so both round alike.
    const QString regular = QString::fromLatin1(kRegularHours);
    // The total wraps morning and evening hours in coalesce, because one NULL term would make the
    // whole sum NULL. The separate columns may stay NULL.
    fields = groupFields + QStringLiteral(",sum(morning_weekly_class_hours) as morning_weekly_class_hours") +
             QStringLiteral(",") + regular + QStringLiteral(" AS weekly_class_hours") +
             QStringLiteral(",sum(evening_weekly_class_hours) as evening_weekly_class_hours") +
             QStringLiteral(",sum(coalesce(morning_weekly_class_hours,0.0)) ") + QStringLiteral(" + ") +
             regular + QStringLiteral(" ") +
             QStringLiteral(" + sum(coalesce(evening_weekly_class_hours,0.0)) ") +
             QStringLiteral(" as weekly_class_hours_count ") +
             // classes taught, not plan lines: two courses in one class count once
             QStringLiteral(",count(distinct class_id) as class_total") + QStringLiteral(",0 as checked");
}

void DefineLessonCountFields(TQMemTable &table)
{
    table.Close();
    table.ClearFields();
    // All dimensions get their fields, ticked or not, so columns can be bound before a choice is
    // made.
    for (const TLessonDimension &d : LessonDimensions()) {
        table.AddField(d.NameField, ftWideString, 32);
        table.AddField(d.IdField, ftInteger);
    }
    // Floating point, because lines of odd or even weeks add half hours.
    for (const char *f : {"morning_weekly_class_hours", "weekly_class_hours", "evening_weekly_class_hours",
                          "weekly_class_hours_count", "class_total"})
        table.AddField(QString::fromLatin1(f), ftFloat);
    table.AddField(QStringLiteral("checked"), ftInteger);
    table.Open();
}

bool QueryLessonCounts(TRemoteApi &api, const QString &groupFields, const QString &filter, TQMemTable &result,
                       QString &msg)
{
    QString where, fields;
    BuildLessonCountQuery(groupFields, filter, where, fields);
    api.ClearQuery();
    api.AddQueryModel(QStringLiteral("course.class.hours.line"));
    api.AddQueryWhere(where);
    api.AddQueryFields(fields);
    return api.Query({&result}, msg, true);
}
