/*
 * Turns a planted week, already held in the planter's members, into store records and summary
 * figures. Classes and lesson hours go in first, then the merged, chained and lab groups, which
 * refer to lessons by id. The steps of the week then give each teacher a lesson list, and the
 * teacher loop derives free afternoons, closed cells and daily limits from that list and the Busy
 * counts. Rules are thus read off a week that exists, and teachers_ is changed along the way.
 */
#include "engine/sample/Planter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/EngineFormat.h"
#include "engine/rules/RuleKinds.h"

namespace schoolgen
{
namespace planting
{

void TPlanter::WriteStore(TSchoolSummary &summary)
{
    const int C = params_.Classes;
    std::vector<std::string> classNames;
    for (int c = 0; c < C; ++c) {
        const std::string grade = kGradeNames[classGrade_[size_t(c)] % 8];
        // The number restarts in each grade: with 12 classes per grade, c = 13 gives 13 % 12 + 1 =
        // 2. The max keeps the modulo from dividing by zero.
        const std::string name =
            StrFormat("%s(%d)班", grade.c_str(), c % std::max(1, params_.ClassesPerGrade) + 1);
        store_.AddClass(1001 + c, grade, name);
        store_.AddRunClass(1001 + c);
        classNames.push_back(name);
    }
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < kCourseCount; ++k) {
            const TCourseHours &h = hours_[size_t(k)];
            // A course without periods gets no lesson, but its id stays unused rather than
            // shifting the ids after it.
            if (h.Total() == 0)
                continue;
            store_.AddClassHours(1001 + c, kGradeNames[classGrade_[size_t(c)] % 8], classNames[size_t(c)],
                                 LessonId(c, k), h.Regular, h.MorningReading, h.NightStudy);
            ++summary.Lessons;
            summary.PlannedPeriods += h.Total();
            if (h.Blocks > 0)
                store_.AddConsecutiveReq(LessonId(c, k), h.Blocks, 2, 0, 2, 0, 2);
        }
    // Merged and chain groups draw from this one counter, so their numbers never collide.
    int32_t nextGroup = 1;
    for (size_t i = 0; i < mergedPairs_.size(); ++i) {
        const int k = mergedCourse_[i];
        const int32_t pair[] = {LessonId(mergedPairs_[i].first, k), LessonId(mergedPairs_[i].second, k)};
        store_.AddMergedGroup(nextGroup++, hours_[size_t(k)].Regular, 0, 2, 0, 0, 2, 0, 0, 2, pair);
    }
    for (const auto &[a, b] : chainPairs_) {
        int k = 0;
        // The search has no end check: it relies on kCourses holding a ChainPairs entry.
        while (kCourses[k].Kind != TCourseKind::ChainPairs)
            ++k;
        const int32_t chain[] = {LessonId(a, k), LessonId(b, k)};
        store_.AddCrossClassGroup(nextGroup++, hours_[size_t(k)].Regular, 0, 0, chain);
    }
    // the labs, one class at a time
    int labs = 0;
    // Labs count from zero, so the highest number plus one is how many there are; with no labs the
    // loops below do nothing.
    for (int lab : labOfClass_)
        labs = std::max(labs, lab + 1);
    for (int lab = 0; lab < labs; ++lab)
        for (int k = 0; k < kCourseCount; ++k) {
            if (kCourses[k].Kind != TCourseKind::Lab || hours_[size_t(k)].Total() == 0)
                continue;
            std::vector<int32_t> lessons;
            for (int c = 0; c < C; ++c)
                if (labOfClass_[size_t(c)] == lab)
                    lessons.push_back(LessonId(c, k));
            // The id depends on the lab alone, so a second Lab course in kCourses would reuse and
            // rename the same places.
            const int32_t place = 9001 + lab;
            store_.SetPlaceName(place, StrFormat("%s实验室%d", kCourses[k].Name, lab + 1));
            store_.SetLessonPlace(lessons, place);
            const int32_t everyWeek[] = {2};
            store_.AddMutexGroup(everyWeek, lessons);
        }
    // teachers, with the lessons the week gave them
    for (const TStep &s : steps_) {
        std::vector<int32_t> &lessons = teachers_[size_t(s.Teacher)].Lessons;
        // A lesson has one step per period, so its id is added once while the week below records
        // each period. The teacher loop needs these lists complete.
        if (std::find(lessons.begin(), lessons.end(), LessonId(s.Class, s.Course)) == lessons.end())
            lessons.push_back(LessonId(s.Class, s.Course));
        summary.Week.push_back({LessonId(s.Class, s.Course), DayOf(s.Cell), PeriodOf(s.Cell)});
    }
    const int firstAfternoon = store_.GetFirstPeriodIndex(engine::ptAfternoon);
    const int lastAfternoon = store_.GetLastPeriodIndex(engine::ptAfternoon);
    // Each rule takes a fresh id, so a free afternoon and the closed cells of the same teacher
    // stay separate rules.
    int32_t ruleId = 1;
    for (size_t i = 0; i < teachers_.size(); ++i) {
        TPlantTeacher &t = teachers_[i];
        const TCoursePlan &cs = kCourses[t.Course];
        const int32_t id = 5001 + int32_t(i);
        const std::string name = StrFormat("%s%02d", cs.Name, int(i) + 1);
        std::sort(t.Lessons.begin(), t.Lessons.end());
        store_.SetTeacherName(id, name);
        store_.AddTeacherLessons(id, t.Lessons);
        for (int32_t l : t.Lessons) {
            const int32_t one[] = {id};
            store_.AddLessonTeachers(l, one);
            store_.AddTeacherCourseLesson(id, 101 + t.Course, 0, l);
            // Undoes the lesson numbering: with 13 courses, lesson 100030 gives 29 / 13 = class 2.
            const int c = (l - 100001) / kCourseCount;
            store_.AddLessonInfo(l, classNames[size_t(c)], classNames[size_t(c)], cs.Name, name,
                                 cs.Kind == TCourseKind::Lab ? "实验室" : "", false);
        }
        const int32_t everyWeek[] = {2};
        store_.AddMutexGroup(everyWeek, t.Lessons);
        if (t.OffDay > 0) {
            for (int p = firstAfternoon; firstAfternoon >= 1 && p <= lastAfternoon; ++p) {
                store_.AddForbiddenLessons(t.OffDay, p, t.Lessons, ruleId, engine::RuleKind::TeacherDisable);
                for (int32_t l : t.Lessons)
                    store_.AddLessonForbiddenSlot(engine::RuleKind::TeacherDisable, l, t.OffDay, p);
            }
            store_.SetDisableRuleName(ruleId, engine::RuleKind::TeacherDisable, name + "禁排");
            ++ruleId;
            // Takes the free afternoon's own mark out of Busy, so the daily count further down
            // doesn't include it.
            for (int p = firstAfternoon; firstAfternoon >= 1 && p <= lastAfternoon; ++p)
                --t.Busy[size_t(Cell(t.OffDay, p))];
        }
        // Two teachers in three, by index, are left only the cells they teach in during the
        // planted week.
        if (params_.ZeroSlackTeachers && i % 3 != 2) {
            for (int d = 1; d <= D_; ++d)
                for (int p = 1; p <= P_; ++p) {
                    // Busy no longer marks the free afternoon, so it is tested here to keep it
                    // from being closed again under a second rule.
                    if (t.Busy[size_t(Cell(d, p))] > 0 ||
                        (d == t.OffDay && p >= firstAfternoon && firstAfternoon >= 1 && p <= lastAfternoon))
                        continue;
                    store_.AddForbiddenLessons(d, p, t.Lessons, ruleId, engine::RuleKind::TeacherDisable);
                    for (int32_t l : t.Lessons)
                        store_.AddLessonForbiddenSlot(engine::RuleKind::TeacherDisable, l, d, p);
                }
            store_.SetDisableRuleName(ruleId, engine::RuleKind::TeacherDisable, name + "禁排");
            ++ruleId;
        }
        if (params_.DailyLimits && cs.Kind == TCourseKind::Normal && cs.ClassesPerTeacher >= 3) {
            // the busiest day of the planted week is the limit
            int most = 0;
            for (int d = 1; d <= D_; ++d) {
                int n = 0;
                // Counts occupied cells, not the Busy values: days with 3, 5 and 4 such cells give
                // a limit of 5, which the planted week meets.
                for (int p = 1; p <= P_; ++p)
                    n += t.Busy[size_t(Cell(d, p))] > 0 ? 1 : 0;
                most = std::max(most, n);
            }
            store_.SetDayLimit(engine::RuleKind::TeacherLimit, id, 0, most);
        }
    }
    summary.Teachers = int(teachers_.size());
    if (!schoolOff_.empty())
        store_.AddSchoolForbiddenSlots(schoolOff_);
    store_.MorningSelfStudyEnabled = params_.MorningReading > 0;
    store_.RegularEnabled = true;
    store_.EveningSelfStudyEnabled = params_.NightStudy > 0;
    // Classes and Teachers are overwritten, while Lessons and PlannedPeriods add to what the
    // caller passed in.
    summary.Classes = C;
}

} // namespace planting
} // namespace schoolgen
