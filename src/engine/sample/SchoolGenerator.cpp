#include "engine/sample/SchoolGenerator.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/sample/GeneratedWeek.h"
#include "engine/sample/PlantedWeek.h"
#include "engine/sample/SchoolCourses.h"
#include "engine/sample/SeniorHighWeek.h"

namespace schoolgen
{

using engine::StrFormat;
using engine::TByteArray;
using engine::TClassManager;

namespace
{

bool HasCell(const std::vector<TByteArray> &cells, int d, int p)
{
    return std::find(cells.begin(), cells.end(), TByteArray{uint8_t(d), uint8_t(p)}) != cells.end();
}

struct TTeacher {
    int32_t Id = 0;
    std::string Name;
    int CourseIndex = 0;
    std::vector<int32_t> Lessons;
    int WeeklyPeriods = 0;
    int OffDay = 0; // near-full teachers: the day of the free afternoon, chosen when staffed
};

// Classes taught as one: a merged pair, or a single class.
struct TUnit {
    std::vector<int> Classes;
};

// The cells a near-full teacher can teach in: per period type, and as the
// double periods that fit its half-days.
struct TTeacherWeek {
    int Cells[3] = {0, 0, 0}; // morning reading, regular, evening study
    int BlockPositions = 0;
};

// Units a near-full teacher takes: as many as fit its cells of each period
// type and its double periods in the half-days' positions, one in ten (at
// least one) kept free. `pairDoubles`: the double periods two units stand, their
// own blocks and the chain that takes the two back to back.
int UnitsPerTeacher(const TCourseHours &h, int pairDoubles, const TTeacherWeek &week)
{
    const int hours[3] = {h.MorningReading, h.Regular, h.NightStudy};
    int units = -1;
    auto fit = [&units](int room, int need, int per) { // `need` for every `per` units
        if (need <= 0)
            return;
        const int n = per * (room - std::max(1, room / 10)) / need;
        units = units < 0 ? n : std::min(units, n);
    };
    for (int t = 0; t < 3; ++t)
        fit(week.Cells[t], hours[t], 1);
    fit(week.BlockPositions, pairDoubles, 2);
    // one unit is one class's own plan, which its week holds
    return std::max(1, units);
}

TSchoolParams SchoolOfSize(uint32_t seed, int classes, int classesPerGrade)
{
    TSchoolParams p;
    p.Seed = seed;
    p.Classes = classes;
    p.ClassesPerGrade = classesPerGrade;
    return p;
}

// `count` classes of a grade of their own after the school's `classes`,
// each with two regular periods of IT, all taught by the IT teacher `t` on
// top of the classes she has; her daily limit grows with them (`days` 0: she
// has none).
constexpr int kSharedCourse = 11; // IT

void AddSharedTeacherClasses(int count, int classes, int grade, int days, TTeacher &t, TClassManager &store,
                             TSchoolSummary &summary)
{
    const std::string gradeName = kGradeNames[grade % 8];
    std::vector<int32_t> lessons;
    for (int i = 0; i < count; ++i) {
        const int32_t classId = 1001 + classes + i;
        const int32_t lesson = 200001 + i;
        const std::string name = StrFormat("%s(%d)班", gradeName.c_str(), i + 1);
        store.AddClass(classId, gradeName, name);
        store.AddRunClass(classId);
        store.AddClassHours(classId, gradeName, name, lesson, 2, 0, 0);
        const int32_t one[] = {t.Id};
        store.AddLessonTeachers(lesson, one);
        store.AddTeacherCourseLesson(t.Id, 101 + t.CourseIndex, 0, lesson);
        store.AddLessonInfo(lesson, name, name, kCourses[t.CourseIndex].Name, t.Name, "", false);
        lessons.push_back(lesson);
    }
    // her free afternoon holds for the new classes too, as a teacher's rule
    // does for all of her lessons once the school is written
    for (int d = 1; !t.Lessons.empty() && d <= store.DayCount; ++d)
        for (int p = 1; p <= store.PeriodsPerDay; ++p) {
            int32_t rule = 0, kind = 0;
            if (!store.GetForbiddenReason(t.Lessons[0], d, p, rule, kind) ||
                kind != engine::RuleKind::TeacherDisable)
                continue;
            store.AddForbiddenLessons(d, p, lessons, rule, kind);
            for (int32_t l : lessons)
                store.AddLessonForbiddenSlot(kind, l, d, p);
        }
    store.AddTeacherLessons(t.Id, lessons);
    t.Lessons.insert(t.Lessons.end(), lessons.begin(), lessons.end());
    t.WeeklyPeriods += 2 * count;
    const int32_t everyWeek[] = {2};
    store.AddMutexGroup(everyWeek, t.Lessons);
    if (days > 0)
        store.SetDayLimit(engine::RuleKind::TeacherLimit, t.Id, 0, (t.WeeklyPeriods + days - 1) / days + 2);
    summary.Classes += count;
    summary.Lessons += count;
    summary.PlannedPeriods += 2 * count;
}

// A lesson rule closes the lesson's regular cells from the end of the week
// back until the week holds `fewer` of its regular periods fewer than
// planned: each day holds its open cells up to the daily maximum.
void ShortenLesson(int32_t lesson, int fewer, int32_t ruleId, const std::vector<TByteArray> &schoolOff,
                   TClassManager &store)
{
    int32_t classId = 0, hours = 0;
    if (!store.TryGetLessonClass(lesson, classId) ||
        !store.GetLessonTypeHours(lesson, engine::ptRegular, hours) || hours <= 0)
        return;
    const int first = store.GetFirstPeriodIndex(engine::ptRegular);
    const int last = store.GetLastPeriodIndex(engine::ptRegular);
    const int32_t most = store.GetLessonDailyMax(lesson);
    auto isOpen = [&](int d, int p) {
        int32_t rule = 0, kind = 0;
        return !HasCell(schoolOff, d, p) && !store.IsClassForbidden(classId, d, p) &&
               !store.GetForbiddenReason(lesson, d, p, rule, kind);
    };
    auto room = [&]() {
        int total = 0;
        for (int d = 1; d <= store.DayCount; ++d) {
            int open = 0;
            for (int p = first; first >= 1 && p <= last; ++p)
                open += isOpen(d, p) ? 1 : 0;
            total += most > 0 ? std::min(open, int(most)) : open;
        }
        return total;
    };
    const int32_t one[] = {lesson};
    bool closed = false;
    for (int d = store.DayCount; d >= 1; --d)
        for (int p = last; first >= 1 && p >= first && room() > hours - fewer; --p)
            if (isOpen(d, p)) {
                store.AddForbiddenLessons(d, p, one, ruleId, engine::RuleKind::ClassHoursDisable);
                store.AddLessonForbiddenSlot(engine::RuleKind::ClassHoursDisable, lesson, d, p);
                closed = true;
            }
    if (closed)
        store.SetDisableRuleName(ruleId, engine::RuleKind::ClassHoursDisable, "课时禁排");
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

TSchoolParams SeniorHighSchool(uint32_t seed)
{
    TSchoolParams p = SchoolOfSize(seed, 15, 5);
    p.Days = 6;
    p.MorningReading = 1;
    p.Morning = 4;
    p.Afternoon = 4;
    p.Evening = 0;
    p.NightStudy = 2;
    // its own closed cells, not the generated school's meeting
    p.SchoolForbidden = false;
    p.SeniorHigh = true;
    return p;
}

TSchoolParams TightSchool(int classes, uint32_t seed)
{
    TSchoolParams p = SchoolOfSize(seed, classes, classes <= 12 ? 6 : 12);
    SetTightVariants(p, "all");
    return p;
}

bool SetTightVariants(TSchoolParams &params, const std::string &names)
{
    TSchoolParams p = params;
    for (size_t at = 0; at <= names.size();) {
        const size_t comma = std::min(names.find(',', at), names.size());
        const std::string name = names.substr(at, comma - at);
        const bool all = name == "all";
        if (all || name == "teachers")
            p.NearFullTeachers = true;
        if (all || name == "afternoon")
            p.AfternoonOffDay = std::min(3, p.Days); // Wednesday
        if (all || name == "blocks")
            p.ManyBlocks = true;
        if (all || name == "merged")
            p.ManyMergedPairs = true;
        if (!all && name != "teachers" && name != "afternoon" && name != "blocks" && name != "merged")
            return false;
        at = comma + 1;
    }
    params = p;
    return true;
}

// The counts feasibility needs, and how every variant keeps them:
// - a class's planned periods of each type fit its free cells: the afternoon
//   off trims the minor subjects until they do, and so does a class rule,
//   for the classes it closes cells to (the others keep spare cells);
// - merged pairs are two classes of one grade with one teacher; their free
//   cells match, or under a class rule the fewer still hold the plan, so
//   the pair has room for its periods;
// - a teacher is planned within the cells it can teach in: near-full teachers
//   keep one cell in ten free of each period type, and one double-period
//   position in ten of the half-days (their blocks and the chains of two
//   classes back to back), counting their own free afternoon off;
//   the others teach a few classes of one grade;
// - a double period fits half a day, and a lesson's regular hours are at least
//   its blocks' periods; trimming never takes a blocked course below that.
// Counting alone does not prove that every combination of blocks, chains,
// the lab, free afternoons and daily limits can be met at once: a run that
// places every period is the witness for that.
TSchoolSummary GenerateSchool(const TSchoolParams &params, TClassManager &store)
{
    if (params.SeniorHigh)
        return GenerateSeniorHighSchool(params, store);
    if (params.PlantedTimetable)
        return GeneratePlantedSchool(params, store);
    std::mt19937 rng(params.Seed);
    TSchoolSummary summary;
    const int D = params.Days;
    // School-wide closed cells: the afternoon off, then the school meeting.
    const std::vector<TByteArray> schoolOff = SetUpGeneratedWeek(params, store);
    const int P = store.PeriodsPerDay;
    const int firstAfternoon = store.GetFirstPeriodIndex(engine::ptAfternoon);
    const int lastAfternoon = store.GetLastPeriodIndex(engine::ptAfternoon);

    // Each course's plan in every class: blocks and merging by the variants,
    // regular hours trimmed to the cells an afternoon off leaves.
    std::vector<TCourseHours> hours(kCourseCount);
    int classRegular = 0;
    for (int k = 0; k < kCourseCount; ++k) {
        const TCoursePlan &cs = kCourses[k];
        TCourseHours &h = hours[size_t(k)];
        h.Regular = cs.Regular;
        h.MorningReading = cs.MorningReading;
        h.NightStudy = cs.NightStudy;
        h.Blocks = params.ManyBlocks ? std::max(cs.RegularBlocks, cs.ManyBlocks) : cs.RegularBlocks;
        h.Merged = (cs.Kind == TCourseKind::MergedPairs && params.MergedGroups) ||
                   (cs.MergeWhenMany && params.ManyMergedPairs);
        classRegular += h.Regular;
    }
    const int regularCells = (params.Morning + params.Afternoon + params.Evening) * D;
    const int firstRegular = store.GetFirstPeriodIndex(engine::ptRegular);
    const int lastRegular = store.GetLastPeriodIndex(engine::ptRegular);
    // The regular cells the class rule closes; every class's plan fits the
    // classes it closes them to.
    std::vector<TByteArray> ruleCells;
    for (int d = 1; params.ClassRuleClasses > 0 && d <= D; ++d)
        for (int p : params.ClassRulePeriods)
            if (p >= firstRegular && p <= lastRegular && !HasCell(schoolOff, d, p) &&
                !HasCell(ruleCells, d, p))
                ruleCells.push_back(TByteArray{uint8_t(d), uint8_t(p)});
    // every school-wide forbidden cell is an afternoon's, a regular cell
    const int classFreeRegular = regularCells - int(schoolOff.size()) - int(ruleCells.size());
    for (bool trimmed = true; trimmed && classRegular > classFreeRegular;) {
        trimmed = false;
        for (int k : kTrimOrder) {
            TCourseHours &h = hours[size_t(k)];
            const int keep = params.ConsecutiveBlocks ? 2 * h.Blocks : 0;
            if (classRegular > classFreeRegular && h.Regular > keep) {
                --h.Regular;
                --classRegular;
                trimmed = true;
            }
        }
    }
    const int usedRegular = regularCells * std::clamp(params.UsedCellsPercent, 0, 100) / 100;
    for (bool trimmed = true; trimmed && classRegular > usedRegular;) {
        trimmed = false;
        for (int k = 0; k < kCourseCount && classRegular > usedRegular; ++k) {
            TCourseHours &h = hours[size_t(k)];
            const int keep = std::max(1, params.ConsecutiveBlocks ? 2 * h.Blocks : 0);
            if (h.Regular > keep) {
                --h.Regular;
                --classRegular;
                trimmed = true;
            }
        }
    }
    int classPlanned[3] = {0, classRegular, 0}; // morning reading, regular, evening study
    for (const TCourseHours &h : hours) {
        classPlanned[0] += h.MorningReading;
        classPlanned[2] += h.NightStudy;
    }
    // A class's regular cells for the teachers' weeks below: those beyond its
    // plan counted closed from the end of the week back. The run takes them
    // from the end of each day; the count is kept so the schools stay as they
    // were.
    // The class rule's cells count closed for every class here.
    std::vector<std::vector<char>> open(size_t(D + 1), std::vector<char>(size_t(P + 1), 0));
    for (int d = 1; d <= D; ++d)
        for (int p = firstRegular; firstRegular >= 1 && p <= lastRegular; ++p)
            open[size_t(d)][size_t(p)] = !HasCell(schoolOff, d, p) && !HasCell(ruleCells, d, p);
    for (int d = D, surplus = classFreeRegular - classRegular; d >= 1 && surplus > 0; --d)
        for (int p = lastRegular; p >= firstRegular && p >= 1 && surplus > 0; --p)
            if (open[size_t(d)][size_t(p)]) {
                open[size_t(d)][size_t(p)] = 0;
                --surplus;
            }
    // A near-full teacher's week: its classes' cells less its free afternoon;
    // a double period stays inside a morning, an afternoon or an evening.
    auto teacherWeek = [&](int offDay) {
        TTeacherWeek w;
        w.Cells[0] = classPlanned[0];
        w.Cells[2] = classPlanned[2];
        for (int d = 1; d <= D; ++d)
            for (int part : {engine::ptMorning, engine::ptAfternoon, engine::ptEvening}) {
                if (d == offDay && part == engine::ptAfternoon)
                    continue;
                const int first = store.GetFirstPeriodIndex(part), last = store.GetLastPeriodIndex(part);
                int run = 0;
                for (int p = first; first >= 1 && p <= last; ++p) {
                    const bool isOpen = open[size_t(d)][size_t(p)] != 0;
                    w.Cells[1] += isOpen ? 1 : 0;
                    run = isOpen ? run + 1 : 0;
                    w.BlockPositions += run == 2 ? 1 : 0;
                    run %= 2;
                }
            }
        return w;
    };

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
        if (c < params.ClassRuleClasses && !ruleCells.empty())
            store.AddClassForbiddenSlots(id, ruleCells);
        classIds.push_back(id);
        classNames.push_back(name);
        classGrade.push_back(g);
    }

    // lesson id of (class, course); a course the trimming emptied has none
    auto lessonId = [&](int c, int k) { return int32_t(100001 + c * kCourseCount + k); };
    for (int c = 0; c < params.Classes; ++c)
        for (int k = 0; k < kCourseCount; ++k) {
            const TCourseHours &h = hours[size_t(k)];
            if (h.Total() == 0)
                continue;
            store.AddClassHours(classIds[size_t(c)], kGradeNames[classGrade[size_t(c)] % 8],
                                classNames[size_t(c)], lessonId(c, k), h.Regular, h.MorningReading,
                                h.NightStudy);
            ++summary.Lessons;
            summary.PlannedPeriods += h.Total();
        }

    // Teachers: per grade and course, the classes in a shuffled order, taken
    // a few at a time. Near-full teachers are staffed after the grades, from
    // each course's teaching units over the whole school.
    std::vector<TTeacher> teachers;
    std::vector<std::vector<TUnit>> pooled(static_cast<size_t>(kCourseCount));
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
            const TCourseHours &h = hours[size_t(k)];
            std::vector<int> order = gradeClasses;
            std::shuffle(order.begin(), order.end(), rng);
            if (cs.Kind == TCourseKind::Normal && cs.ClassesPerTeacher == 2)
                order = teamOrder;
            if (h.Total() == 0)
                continue;
            if (params.NearFullTeachers) {
                // merged pairs are taught as one
                const size_t step = h.Merged ? 2 : 1;
                for (size_t at = 0; at < order.size(); at += step) {
                    TUnit unit;
                    for (size_t j = at; j < order.size() && j < at + step; ++j)
                        unit.Classes.push_back(order[j]);
                    pooled[size_t(k)].push_back(std::move(unit));
                }
            } else {
                for (size_t at = 0; at < order.size(); at += size_t(cs.ClassesPerTeacher)) {
                    TTeacher t;
                    t.Id = 5001 + int32_t(teachers.size());
                    t.Name = StrFormat("%s%02d", cs.Name, int(teachers.size()) + 1);
                    t.CourseIndex = k;
                    for (size_t j = at; j < order.size() && j < at + size_t(cs.ClassesPerTeacher); ++j) {
                        t.Lessons.push_back(lessonId(order[j], k));
                        t.WeeklyPeriods += h.Total();
                    }
                    teachers.push_back(std::move(t));
                }
            }
            // PE of two classes together (and more courses in the many-merged
            // variant: an even number of classes per teacher keeps each pair
            // with one teacher); music of two classes back to back
            if (h.Merged) {
                for (size_t at = 0; at + 1 < order.size(); at += 2) {
                    const int32_t pair[] = {lessonId(order[at], k), lessonId(order[at + 1], k)};
                    store.AddMergedGroup(nextGroup++, h.Regular, 0, 2, 0, 0, 2, 0, 0, 2, pair);
                }
            }
            if (cs.Kind == TCourseKind::ChainPairs && params.CrossClassChains && !params.NearFullTeachers) {
                // pairs inside one teacher's classes
                for (size_t at = 0; at + 1 < order.size(); at += 2) {
                    if (at / size_t(cs.ClassesPerTeacher) != (at + 1) / size_t(cs.ClassesPerTeacher))
                        continue;
                    const int32_t chain[] = {lessonId(order[at], k), lessonId(order[at + 1], k)};
                    store.AddCrossClassGroup(nextGroup++, h.Regular, 0, 0, chain);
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
            if (h.Blocks > 0 && params.ConsecutiveBlocks)
                for (int c : gradeClasses)
                    store.AddConsecutiveReq(lessonId(c, k), h.Blocks, 2, 0, 2, 0, 2);
        }
    }

    if (params.NearFullTeachers) {
        // Free afternoons fall on days with no school-wide forbidden cell, so
        // each one takes whole cells off the teacher's week.
        std::vector<int> offDays;
        for (int d = 1; d <= D; ++d)
            if (std::none_of(schoolOff.begin(), schoolOff.end(),
                             [d](const TByteArray &c) { return c[0] == d; }))
                offDays.push_back(d);
        for (int k = 0; k < kCourseCount; ++k) {
            const TCoursePlan &cs = kCourses[k];
            const TCourseHours &h = hours[size_t(k)];
            const std::vector<TUnit> &units = pooled[size_t(k)];
            for (size_t at = 0; at < units.size();) {
                TTeacher t;
                t.Id = 5001 + int32_t(teachers.size());
                t.Name = StrFormat("%s%02d", cs.Name, int(teachers.size()) + 1);
                t.CourseIndex = k;
                if (params.TeacherForbidden && cs.Kind == TCourseKind::Normal && !offDays.empty() &&
                    rng() % 5 == 0)
                    t.OffDay = offDays[rng() % offDays.size()];
                const bool chained = cs.Kind == TCourseKind::ChainPairs && params.CrossClassChains;
                const int pairDoubles =
                    2 * (params.ConsecutiveBlocks ? h.Blocks : 0) + (chained ? h.Regular : 0);
                const size_t take = size_t(UnitsPerTeacher(h, pairDoubles, teacherWeek(t.OffDay)));
                for (const size_t end = std::min(units.size(), at + take); at < end; ++at) {
                    for (int c : units[at].Classes)
                        t.Lessons.push_back(lessonId(c, k));
                    t.WeeklyPeriods += h.Total();
                }
                if (cs.Kind == TCourseKind::ChainPairs && params.CrossClassChains)
                    // two classes of one grade back to back, both the teacher's
                    for (size_t i = 0; i + 1 < t.Lessons.size(); i += 2) {
                        const int a = (t.Lessons[i] - 100001) / kCourseCount;
                        const int b = (t.Lessons[i + 1] - 100001) / kCourseCount;
                        if (classGrade[size_t(a)] != classGrade[size_t(b)])
                            continue;
                        const int32_t chain[] = {t.Lessons[i], t.Lessons[i + 1]};
                        store.AddCrossClassGroup(nextGroup++, h.Regular, 0, 0, chain);
                    }
                teachers.push_back(std::move(t));
            }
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
        int offDay = t.OffDay;
        if (!params.NearFullTeachers && params.TeacherForbidden && plain && rng() % 5 == 0)
            offDay = int(rng() % uint32_t(D)) + 1;
        if (offDay > 0) {
            // a free afternoon
            for (int p = firstAfternoon; firstAfternoon >= 1 && p <= lastAfternoon; ++p) {
                store.AddForbiddenLessons(offDay, p, t.Lessons, ruleId, engine::RuleKind::TeacherDisable);
                for (int32_t l : t.Lessons)
                    store.AddLessonForbiddenSlot(engine::RuleKind::TeacherDisable, l, offDay, p);
            }
            store.SetDisableRuleName(ruleId, engine::RuleKind::TeacherDisable, t.Name + "禁排");
            ++ruleId;
        }
        if (params.DailyLimits && plain && cs.ClassesPerTeacher >= 3)
            store.SetDayLimit(engine::RuleKind::TeacherLimit, t.Id, 0, (t.WeeklyPeriods + D - 1) / D + 2);
    }
    if (params.ShortLessonPeriods > 0 && params.Classes > 0)
        ShortenLesson(lessonId(0, 1), params.ShortLessonPeriods, ruleId, schoolOff, store);
    summary.Teachers = int(teachers.size());
    const auto it = std::find_if(teachers.begin(), teachers.end(),
                                 [](const TTeacher &t) { return t.CourseIndex == kSharedCourse; });
    if (params.SharedTeacherClasses > 0 && it != teachers.end())
        AddSharedTeacherClasses(params.SharedTeacherClasses, params.Classes, grades,
                                params.DailyLimits ? D : 0, *it, store, summary);

    if (!schoolOff.empty())
        store.AddSchoolForbiddenSlots(schoolOff);

    store.MorningSelfStudyEnabled = params.MorningReading > 0;
    store.RegularEnabled = true;
    store.EveningSelfStudyEnabled = params.NightStudy > 0;
    summary.Classes += params.Classes;
    return summary;
}

} // namespace schoolgen
