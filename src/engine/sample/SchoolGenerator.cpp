#include "engine/sample/SchoolGenerator.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"

namespace schoolgen {

using engine::StrFormat;
using engine::TByteArray;
using engine::TClassManager;

namespace {

enum class TCourseKind { Normal, MergedPairs, ChainPairs, Lab };

struct TCoursePlan {
    const char *Name;
    int Regular;
    int MorningReading;
    int NightStudy;
    int ClassesPerTeacher;
    int RegularBlocks; // double periods per week
    TCourseKind Kind;
};

// One class's week: 32 regular periods of 35 (two go to the school meeting),
// 4 morning readings of 5 and 3 evening-study periods of 5. A lesson stands at
// most twice a day over all its periods, so most of the morning reading and
// all of the evening study belong to a study course kept by one teacher per
// class; Chinese and English read one morning each.
const TCoursePlan kCourses[] = {
    {"语文", 5, 1, 0, 2, 0, TCourseKind::Normal},
    {"数学", 5, 0, 0, 2, 0, TCourseKind::Normal},
    {"英语", 5, 1, 0, 2, 0, TCourseKind::Normal},
    {"物理", 3, 0, 0, 3, 1, TCourseKind::Normal},
    {"化学", 2, 0, 0, 3, 1, TCourseKind::Lab},
    {"生物", 2, 0, 0, 3, 0, TCourseKind::Normal},
    {"历史", 2, 0, 0, 4, 0, TCourseKind::Normal},
    {"地理", 2, 0, 0, 4, 0, TCourseKind::Normal},
    {"政治", 2, 0, 0, 4, 0, TCourseKind::Normal},
    {"体育", 2, 0, 0, 2, 0, TCourseKind::MergedPairs},
    {"音乐", 1, 0, 0, 4, 0, TCourseKind::ChainPairs},
    {"信息", 1, 0, 0, 6, 0, TCourseKind::Normal},
    {"自习", 0, 2, 3, 1, 0, TCourseKind::Normal},
};

const char *const kGradeNames[] = {"初一", "初二", "初三", "高一", "高二", "高三", "高四", "高五"};

struct TTeacher {
    int32_t Id = 0;
    std::string Name;
    int CourseIndex = 0;
    std::vector<int32_t> Lessons;
    int WeeklyPeriods = 0;
};

TSchoolParams SchoolOfSize(uint32_t seed, int classes, int classesPerGrade)
{
    TSchoolParams p;
    p.Seed = seed;
    p.Classes = classes;
    p.ClassesPerGrade = classesPerGrade;
    return p;
}

} // namespace

TSchoolParams SmallSchool(uint32_t seed)
{
    return SchoolOfSize(seed, 12, 6);
}

TSchoolParams MediumSchool(uint32_t seed)
{
    return SchoolOfSize(seed, 36, 12);
}

TSchoolParams LargeSchool(uint32_t seed)
{
    return SchoolOfSize(seed, 72, 12);
}

TSchoolSummary GenerateSchool(const TSchoolParams &params, TClassManager &store)
{
    std::mt19937 rng(params.Seed);
    TSchoolSummary summary;
    const int D = params.Days;
    store.SetSessionCounts(D, params.Morning, params.Afternoon, params.Evening, params.MorningReading,
                           params.NightStudy);
    const int P = store.PeriodsPerDay;
    static const char *const kDayNames[] = {"", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int d = 1; d <= D; ++d) {
        store.RegisterDay(d, d);
        store.SetWeekdayName(d, d <= 7 ? kDayNames[d] : StrFormat("第%d天", d));
    }
    for (int p = 1; p <= P; ++p) {
        store.RegisterPeriod(p, 100 + p);
        store.SetPeriodLabel(100 + p, StrFormat("第%d节", p));
    }

    const int perGrade = std::max(1, params.ClassesPerGrade);
    const int grades = (params.Classes + perGrade - 1) / perGrade;
    std::vector<int32_t> classIds;
    std::vector<std::string> classNames;
    std::vector<int> classGrade;
    for (int c = 0; c < params.Classes; ++c) {
        const int g = c / perGrade;
        const int32_t id = 1001 + c;
        const std::string grade = kGradeNames[g % 8];
        const std::string name = StrFormat("%s(%d)班", grade.c_str(), c % perGrade + 1);
        store.AddClass(id, grade, name);
        store.AddRunClass(id);
        classIds.push_back(id);
        classNames.push_back(name);
        classGrade.push_back(g);
    }

    // lesson id of (class, course)
    constexpr int kCourseCount = int(sizeof(kCourses) / sizeof(kCourses[0]));
    auto lessonId = [&](int c, int k) { return int32_t(100001 + c * kCourseCount + k); };
    for (int c = 0; c < params.Classes; ++c)
        for (int k = 0; k < kCourseCount; ++k) {
            const TCoursePlan &cs = kCourses[k];
            store.AddClassHours(classIds[size_t(c)], kGradeNames[classGrade[size_t(c)] % 8], classNames[size_t(c)],
                                lessonId(c, k), cs.Regular, cs.MorningReading, cs.NightStudy);
            ++summary.Lessons;
            summary.PlannedPeriods += cs.Regular + cs.MorningReading + cs.NightStudy;
        }

    // Teachers: per grade and course, the classes in a shuffled order, taken
    // a few at a time.
    std::vector<TTeacher> teachers;
    std::vector<std::vector<int32_t>> teacherGroups; // per teacher: class indexes
    int32_t nextPlace = 9001;
    int32_t nextGroup = 1;
    for (int g = 0; g < grades; ++g) {
        std::vector<int> gradeClasses;
        for (int c = 0; c < params.Classes; ++c)
            if (classGrade[size_t(c)] == g)
                gradeClasses.push_back(c);
        // The main subjects of two classes are taught by one team of teachers,
        // as schools staff their parallel classes.
        std::vector<int> teamOrder = gradeClasses;
        std::shuffle(teamOrder.begin(), teamOrder.end(), rng);
        for (int k = 0; k < kCourseCount; ++k) {
            const TCoursePlan &cs = kCourses[k];
            std::vector<int> order = gradeClasses;
            std::shuffle(order.begin(), order.end(), rng);
            if (cs.Kind == TCourseKind::Normal && cs.ClassesPerTeacher == 2)
                order = teamOrder;
            for (size_t at = 0; at < order.size(); at += size_t(cs.ClassesPerTeacher)) {
                TTeacher t;
                t.Id = 5001 + int32_t(teachers.size());
                t.Name = StrFormat("%s%02d", cs.Name, int(teachers.size()) + 1);
                t.CourseIndex = k;
                for (size_t j = at; j < order.size() && j < at + size_t(cs.ClassesPerTeacher); ++j) {
                    t.Lessons.push_back(lessonId(order[j], k));
                    t.WeeklyPeriods += cs.Regular + cs.MorningReading + cs.NightStudy;
                }
                teachers.push_back(std::move(t));
            }
            // PE of two classes together; music of two classes back to back
            if (cs.Kind == TCourseKind::MergedPairs && params.MergedGroups) {
                for (size_t at = 0; at + 1 < order.size(); at += 2) {
                    const int32_t pair[] = {lessonId(order[at], k), lessonId(order[at + 1], k)};
                    store.AddMergedGroup(nextGroup++, cs.Regular, 0, 2, 0, 0, 2, 0, 0, 2, pair);
                }
            }
            if (cs.Kind == TCourseKind::ChainPairs && params.CrossClassChains) {
                // pairs inside one teacher's classes
                for (size_t at = 0; at + 1 < order.size(); at += 2) {
                    if (at / size_t(cs.ClassesPerTeacher) != (at + 1) / size_t(cs.ClassesPerTeacher))
                        continue;
                    const int32_t chain[] = {lessonId(order[at], k), lessonId(order[at + 1], k)};
                    store.AddCrossClassGroup(nextGroup++, cs.Regular, 0, 0, chain);
                }
            }
            if (cs.Kind == TCourseKind::Lab && params.SharedLab) {
                // one lab for every six classes, used by one class at a time
                for (size_t at = 0; at < gradeClasses.size(); at += 6) {
                    std::vector<int32_t> labLessons;
                    for (size_t j = at; j < gradeClasses.size() && j < at + 6; ++j)
                        labLessons.push_back(lessonId(gradeClasses[j], k));
                    const int32_t place = nextPlace++;
                    store.SetPlaceName(place, StrFormat("%s实验室%d", cs.Name, int(place - 9000)));
                    store.SetLessonPlace(labLessons, place);
                    const int32_t everyWeek[] = {2};
                    store.AddMutexGroup(everyWeek, labLessons);
                }
            }
            if (cs.RegularBlocks > 0 && params.ConsecutiveBlocks)
                for (int c : gradeClasses)
                    store.AddConsecutiveReq(lessonId(c, k), cs.RegularBlocks, 2, 0, 2, 0, 2);
        }
    }

    int32_t ruleId = 1;
    for (const TTeacher &t : teachers) {
        const TCoursePlan &cs = kCourses[t.CourseIndex];
        store.SetTeacherName(t.Id, t.Name);
        store.AddTeacherLessons(t.Id, t.Lessons);
        for (int32_t l : t.Lessons) {
            const int32_t one[] = {t.Id};
            store.AddLessonTeachers(l, one);
            store.AddTeacherCourseLesson(t.Id, 101 + t.CourseIndex, 0, l);
            const int c = (l - 100001) / kCourseCount;
            store.AddLessonInfo(l, classNames[size_t(c)], classNames[size_t(c)], cs.Name, t.Name,
                                cs.Kind == TCourseKind::Lab ? "实验室" : "", false);
        }
        // a teacher is never in two classes at once
        const int32_t everyWeek[] = {2};
        store.AddMutexGroup(everyWeek, t.Lessons);
        const bool plain = cs.Kind == TCourseKind::Normal;
        if (params.TeacherForbidden && plain && rng() % 5 == 0) {
            // a free afternoon
            const int day = int(rng() % uint32_t(D)) + 1;
            const int first = store.GetFirstPeriodIndex(engine::ptAfternoon);
            const int last = store.GetLastPeriodIndex(engine::ptAfternoon);
            for (int p = first; first >= 1 && p <= last; ++p) {
                store.AddForbiddenLessons(day, p, t.Lessons, ruleId, engine::RuleKind::TeacherDisable);
                for (int32_t l : t.Lessons)
                    store.AddLessonForbiddenSlot(engine::RuleKind::TeacherDisable, l, day, p);
            }
            store.SetDisableRuleName(ruleId, engine::RuleKind::TeacherDisable, t.Name + "禁排");
            ++ruleId;
        }
        if (params.DailyLimits && plain && cs.ClassesPerTeacher >= 3)
            store.SetDayLimit(engine::RuleKind::TeacherLimit, t.Id, 0, (t.WeeklyPeriods + D - 1) / D + 2);
    }
    summary.Teachers = int(teachers.size());

    if (params.SchoolForbidden && D >= 1) {
        // the school meeting: the last two afternoon periods of the last day
        const int last = store.GetLastPeriodIndex(engine::ptAfternoon);
        const int first = store.GetFirstPeriodIndex(engine::ptAfternoon);
        std::vector<TByteArray> slots;
        for (int p = std::max(first, last - 1); first >= 1 && p <= last; ++p)
            slots.push_back(TByteArray{uint8_t(D), uint8_t(p)});
        store.AddSchoolForbiddenSlots(slots);
    }

    store.MorningSelfStudyEnabled = params.MorningReading > 0;
    store.RegularEnabled = true;
    store.EveningSelfStudyEnabled = params.NightStudy > 0;
    summary.Classes = params.Classes;
    return summary;
}

} // namespace schoolgen
