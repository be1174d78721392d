/*
 * Translates a referring model and field into the menu wording shown to the user, by one scan of a
 * constant table. A row naming the field wins over the model's general row, and a model that is
 * not in the table yields an empty string. Supporting another model or field only takes another
 * table row.
 */
#include "core/parser/ReferencePlaces.h"

namespace
{

struct TPlace {
    const char *Model;
    const char *Field; // nullptr: any field of the model
    const char *Views;
};

// The menu's own words; a rule kind's objects are shown by the views of
// that kind of object.
const TPlace kPlaces[] = {
    {"course.timetable", nullptr, "课表"},
    {"course.class.hours", nullptr, "教学授课计划"},
    {"course.class.hours.line", nullptr, "教学授课计划"},
    {"course.class.merge.line", nullptr, "合班走班课设置"},
    {"course.cross.class.consecutive.line", nullptr, "跨班连堂设置"},
    {"course.disable.object", "class_id", "班级排课设置"},
    {"course.disable.object", "grade_id", "班级排课设置"},
    {"course.disable.object", "class_hours_id", "班级课程排课"},
    {"course.disable.object", "course_id", "课程排课设置"},
    {"course.disable.object", "teacher_group_id", "教研组排课设置"},
    {"course.disable.object", "teacher_id", "教师排课设置、班主任排课设置"},
    {"course.disable.object", "place_id", "场地排课设置"},
    {"course.disable.line", "is_schedule", "班级排课设置"},
    {"course.disable.line", nullptr, "排课规则"},
    {"course.disable.object", nullptr, "排课规则"},
    {"course.mutex.object", "teacher_id", "教师互斥设置、教师节次互斥、教师工作日互斥"},
    {"course.mutex.object", "teacher_group_id", "教师互斥设置"},
    {"course.mutex.object", "course_id", "课程互斥设置、课程节次互斥、课程工作日互斥"},
    {"course.mutex.object", "place_id", "场地互斥设置、场地节次互斥、场地工作日互斥"},
    {"course.mutex.object", nullptr, "排课规则"},
    {"course.mutex.line", nullptr, "排课规则"},
    {"course.limit.object", "teacher_id", "教师特殊设置"},
    {"course.limit.object", nullptr, "班级课程特殊设置"},
    {"course.limit.line", nullptr, "教师特殊设置、班级课程特殊设置"},
    {"course.timetable.adjust.line", nullptr, "临时调课查询"},
    {"course.timetable.takeover.line", nullptr, "临时代课查询"},
    {"course.exam.grade.schedule", nullptr, "日程项目设置"},
    {"course.teacher", nullptr, "全校教师名单"},
    {"school.class", nullptr, "全校班级名称"},
    {"school.grade", nullptr, "全校年级"},
    {"ir.report.category", nullptr, "打印模板"},
    {"ir.report.fields", nullptr, "模板字段"},
};

} // namespace

QString ReferencePlace(const QString &model, const QString &field)
{
    // Remembers the general row while the scan goes on, so a field's own row is found even if it
    // stands after it.
    const TPlace *any = nullptr;
    for (const TPlace &p : kPlaces) {
        if (model != QLatin1String(p.Model))
            continue;
        // Model and field names are plain ASCII and compare as Latin-1; the view names are Chinese
        // and have to be decoded as UTF-8.
        if (p.Field && field == QLatin1String(p.Field))
            return QString::fromUtf8(p.Views);
        if (!p.Field && !any)
            any = &p;
    }
    // For course.limit.object, teacher_id returns its own row's text, while any other field falls
    // back to the row with the null field.
    return any ? QString::fromUtf8(any->Views) : QString();
}
