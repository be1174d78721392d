#pragma once
// A small school for the engine's tests. Ids count from 1001 in every table,
// as in a project file, so a teacher, a class and a lesson share numbers.
//
// Week: 5 days; periods 1 morning reading, 2-5 morning, 6-7 afternoon,
// 8 evening study (P = 8).
// Classes 1001 (一班) and 1002 (二班).
// Lessons of 1001: 1001 语文 (teacher 1001, 5 regular + 1 morning),
//                  1002 数学 (teacher 1002, 5 regular),
//                  1003 化学 (teacher 1003, 2 regular, place 1001)
// Lessons of 1002: 1004 语文 (teacher 1001, 5 regular + 1 morning),
//                  1005 数学 (teacher 1004, 5 regular + 1 evening),
//                  1006 化学 (teacher 1003, 2 regular, place 1001)

#include <memory>
#include <vector>

#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace testschool
{

using namespace engine;

inline void Fill(TClassManager &s)
{
    s.SetSessionCounts(5, 4, 2, 0, 1, 1);
    for (int d = 1; d <= 5; ++d)
        s.RegisterDay(d, 100 + d);
    for (int p = 1; p <= 8; ++p)
        s.RegisterPeriod(p, 200 + p);
    s.AddClass(1001, "高一", "一班");
    s.AddClass(1002, "高一", "二班");
    s.AddClassHours(1001, "高一", "一班", 1001, 5, 1, 0);
    s.AddClassHours(1001, "高一", "一班", 1002, 5, 0, 0);
    s.AddClassHours(1001, "高一", "一班", 1003, 2, 0, 0);
    s.AddClassHours(1002, "高一", "二班", 1004, 5, 1, 0);
    s.AddClassHours(1002, "高一", "二班", 1005, 5, 0, 1);
    s.AddClassHours(1002, "高一", "二班", 1006, 2, 0, 0);
    const int teacherOf[] = {1001, 1002, 1003, 1001, 1004, 1003};
    for (int i = 0; i < 6; ++i) {
        const int lesson = 1001 + i;
        const int32_t t[1] = {teacherOf[i]};
        s.AddLessonTeachers(lesson, t);
        const int32_t l[1] = {lesson};
        s.AddTeacherLessons(teacherOf[i], l);
    }
    s.SetTeacherName(1001, "张老师");
    s.SetTeacherName(1002, "李老师");
    s.SetTeacherName(1003, "王老师");
    s.SetTeacherName(1004, "赵老师");
    const char *course[] = {"语文", "数学", "化学", "语文", "数学", "化学"};
    const char *teacher[] = {"张老师", "李老师", "王老师", "张老师", "赵老师", "王老师"};
    for (int i = 0; i < 6; ++i)
        s.AddLessonInfo(1001 + i, i < 3 ? "一班" : "二班", i < 3 ? "高一一班" : "高一二班", course[i],
                        teacher[i], i % 3 == 2 ? "化学实验室" : "", false);
    const int32_t lab[2] = {1003, 1006};
    s.SetLessonPlace(lab, 1001);
    s.AddRunClass(1001);
    s.AddRunClass(1002);
}

// The every-week self-exclusion group of teacher 1001 (lessons 1001 and 1004).
inline void AddTeacherGroup(TClassManager &s)
{
    const int32_t kinds[1] = {2};
    const int32_t lessons[2] = {1001, 1004};
    s.AddMutexGroup(kinds, lessons);
}

// A timetable of sets for D = 5 and P = 8.
inline TTimeTable EmptyTable()
{
    return TTimeTable(6, std::vector<TIntSet>(9));
}

} // namespace testschool
