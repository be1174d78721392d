/*
 * Builds display text for lessons and days from lookups in the class store, falling back to
 * plainer text when a lookup fails.
 */
#include "engine/rules/LessonTitle.h"

#include "engine/rules/ClassManager.h"

namespace engine
{

std::string ClassTitle(const std::string &gradeName, const std::string &className)
{
    // A grade "初一" turns "1班" into "初一1班"; an empty grade matches as a prefix and adds nothing.
    return className.compare(0, gradeName.size(), gradeName) == 0 ? className : gradeName + className;
}

std::string LessonTitle(const TClassManager &store, int32_t lessonId)
{
    const TCourseInfo *info = store.FindLessonInfo(lessonId);
    if (!info)
        return std::string();
    int32_t classId = 0;
    TClassInfo *cls = nullptr;
    const std::string &name = info->ClassFullName.empty() ? info->ClassName : info->ClassFullName;
    // The && order matters: the first lookup fills classId for the second. If either fails, the
    // name goes without a grade.
    const std::string title =
        store.TryGetLessonClass(lessonId, classId) && store.TryGetClassInfo(classId, cls)
            ? ClassTitle(cls->GradeName, name)
            : name;
    return title + "," + info->TeacherNames + "," + info->CourseName;
}

std::string DayTitle(const TClassManager &store, int32_t day)
{
    int32_t weeklyId = 0;
    std::string name;
    if (!store.TryGetWeeklyId(day, weeklyId) || !store.TryGetWeekdayName(weeklyId, name))
        name = "第" + std::to_string(day) + "天";
    return name;
}

} // namespace engine
