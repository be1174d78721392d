#pragma once
// A tiny school to drive the builder, the penalty and the search by hand.
// Week: 5 days; periods 1 morning reading, 2-5 morning, 6-7 afternoon,
// 8 evening study (P = 8). Classes 1001 (一班) and 1002 (二班), both run.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace buildertest
{

using namespace engine;

class TTinySchool
{
public:
    TClassManager store;

    TTinySchool()
    {
        store.SetSessionCounts(5, 4, 2, 0, 1, 1);
        for (int d = 1; d <= 5; ++d)
            store.RegisterDay(d, d);
        for (int p = 1; p <= 8; ++p)
            store.RegisterPeriod(p, 100 + p);
        store.AddClass(1001, "高一", "一班");
        store.AddClass(1002, "高一", "二班");
        store.AddRunClass(1001);
        store.AddRunClass(1002);
        store.MorningSelfStudyEnabled = true;
        store.RegularEnabled = true;
        store.EveningSelfStudyEnabled = true;
    }

    // One lesson of a class, taught by one teacher.
    void Lesson(int32_t lesson, int32_t classId, int32_t teacher, int32_t regular, int32_t morning = 0,
                int32_t evening = 0)
    {
        const std::string cls = classId == 1001 ? "一班" : "二班";
        store.AddClassHours(classId, "高一", cls, lesson, regular, morning, evening);
        const int32_t t[1] = {teacher};
        const int32_t l[1] = {lesson};
        store.AddLessonTeachers(lesson, t);
        store.AddTeacherLessons(teacher, l);
        store.AddTeacherCourseLesson(teacher, teacher, 0, lesson);
        store.SetTeacherName(teacher, "教师" + std::to_string(teacher));
        store.AddLessonInfo(lesson, cls, "高一" + cls, "课程" + std::to_string(lesson),
                            "教师" + std::to_string(teacher), "", false);
        teacherLessons_[teacher].push_back(lesson);
    }

    // A teacher is never in two classes at once.
    void TeacherGroups()
    {
        const int32_t everyWeek[1] = {2};
        for (const auto &[teacher, lessons] : teacherLessons_)
            store.AddMutexGroup(everyWeek, lessons);
    }

private:
    std::map<int32_t, std::vector<int32_t>> teacherLessons_;
};

// Classes 1..n ("<n>班"), `periods` regular periods a day over `days` days.
inline void RegularWeek(TClassManager &store, int days, int periods, int classes)
{
    store.SetSessionCounts(days, periods, 0, 0, 0, 0);
    for (int d = 1; d <= days; ++d)
        store.RegisterDay(d, d);
    for (int p = 1; p <= periods; ++p)
        store.RegisterPeriod(p, 100 + p);
    for (int c = 1; c <= classes; ++c) {
        store.AddClass(c, "高一", std::to_string(c) + "班");
        store.AddRunClass(c);
    }
    store.RegularEnabled = true;
}

// A lesson of regular periods in a class of RegularWeek, taught by one
// teacher; the course is the lesson's own id unless given.
inline void RegularLesson(TClassManager &store, int32_t lesson, int32_t classId, int32_t teacher,
                          int32_t hours, int32_t course = 0)
{
    const std::string cls = std::to_string(classId) + "班";
    store.AddClassHours(classId, "高一", cls, lesson, hours, 0, 0);
    const int32_t t[1] = {teacher};
    const int32_t l[1] = {lesson};
    store.AddLessonTeachers(lesson, t);
    store.AddTeacherLessons(teacher, l);
    store.AddTeacherCourseLesson(teacher, course > 0 ? course : lesson, 0, lesson);
    store.AddLessonInfo(lesson, cls, cls, "课" + std::to_string(lesson), "师", "", false);
}

inline bool IsBlank(const TIndividual &ind)
{
    for (int32_t g : ind.Genes)
        if (g != 0)
            return false;
    return true;
}

// Lays out one class's day, period 1 first (0 leaves a cell free); each
// lesson goes through the timetable's own placement.
inline void PlaceRow(TIndividual &ind, int32_t day, const std::vector<int32_t> &lessons,
                     bool builderMarks = false)
{
    int32_t p = 1;
    for (int32_t l : lessons) {
        if (l > 0) {
            EXPECT_TRUE(ind.PlaceLesson(l, day, p, builderMarks)) << l << " at " << day << "/" << p;
        }
        ++p;
    }
}

// Cells that hold a lesson.
inline int32_t PlacedCells(const TIndividual &ind)
{
    int32_t n = 0;
    for (int32_t g : ind.Genes)
        n += g > 0 ? 1 : 0;
    return n;
}

} // namespace buildertest
