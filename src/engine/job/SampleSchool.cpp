/*
 * Turns a generated school held in a class manager into project rows, gathered in one TRemoteApi
 * document and sent by a single Execute. Settings go first because they yield the section period
 * ids by which rules and fixed lessons turn a period of the day into a row id. Staff come before
 * the plan, which needs each lesson's course. The store's ids for classes, lessons, teachers,
 * courses and places serve as row ids, so rows can refer to one another without reading anything
 * back. Grades, teacher groups, public courses and rules are numbered from bases set here. After a
 * successful write the id counters are reloaded.
 */
#include "engine/job/SampleSchool.h"

#include "core/db/CustomDB.h"
#include "core/model/SysID.h"
#include "core/remote/RemoteApi.h"
#include "core/service/DBControl.h"
#include "core/settings/SettingRow.h"
#include "coursedata/CourseLookups.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/sample/SchoolGenerator.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Teacher groups take ids from here on, one per course (course id + base).
constexpr int kTeacherGroupBase = 7000;
// Public courses take ids from here on, above the courses of the plan.
constexpr int kPublicCourseBase = 900;
// The department, then its grades: ids below 1000 are the template's own
// rows, which the trees keep from being deleted.
constexpr int kDepartmentId = 1000;

// "初一(1)班" in full; the stored name drops the grade, which sheet titles
// put in front of it.
QString StoredClassName(const engine::TClassInfo &info)
{
    // For the name "初一(1)班" and the grade "初一" this gives "(1)班". A name that does not begin with
    // its grade, or that is nothing but the grade, stays whole, so the cut never leaves an empty
    // name.
    const QString full = Q(info.ClassName), grade = Q(info.GradeName);
    return full.startsWith(grade) && full.size() > grade.size() ? full.mid(grade.size()) : full;
}

// Periods per part of the day, the active period and weekday rows, the
// school's name and term. Answers the section period id of each period of
// the generated day, in order.
std::vector<int> AddSettings(TRemoteApi &api, const schoolgen::TSchoolParams &p)
{
    const std::pair<const char *, int> counts[] = {{"asmorningsessioncountselfstudy", p.MorningReading},
                                                   {"asmorningsessioncount", p.Morning},
                                                   {"asafternoonsessioncount", p.Afternoon},
                                                   {"aseveningsessioncount", p.Evening},
                                                   {"aseveningsessioncountselfstudy", p.NightStudy},
                                                   {"asdaysperweekselfstudy", p.Days}};
    for (const auto &[key, value] : counts)
        AddSettingRow(api, QLatin1String(key), QString::number(value));
    AddSettingRow(api, QStringLiteral("asweektype"), QStringLiteral("weekly"));
    AddSettingRow(api, QStringLiteral("asschoolname"), QStringLiteral("演示中学"));
    AddSettingRow(api, QStringLiteral("asschoolshortname"), QStringLiteral("演示"));
    AddSettingRow(api, QStringLiteral("astermname"), QStringLiteral("第一学期"));

    // All seven weekday rows are written, not just the active ones, so that the days past p.Days
    // are switched off: with Days at 5, rows 1 to 5 get 1 and rows 6 and 7 get 0.
    for (int d = 1; d <= 7; ++d) {
        api.AddGroup(QStringLiteral("school.section.weekly"));
        api.AddUpdate(QStringLiteral("id=%1").arg(d), d);
        api.SetDataInt(QStringLiteral("active"), d <= p.Days ? 1 : 0);
    }
    // Read at type - 1, so the order must follow the hundreds digit of the period ids: 1 morning
    // reading, 2 morning, 3 afternoon, 4 evening, 5 night study.
    const int perType[] = {p.MorningReading, p.Morning, p.Afternoon, p.Evening, p.NightStudy};
    std::vector<int> periodIds;
    for (int type = 1; type <= 5; ++type)
        for (int i = 1; i <= 8; ++i) {
            const int id = type * 100 + i;
            // Types 1 and 5 have six periods and the others eight, so the ids run 101 to 106, 201
            // to 208 and so on up to 506. A larger count in the parameters adds no id beyond
            // these.
            if ((type == 1 || type == 5) && i > 6)
                continue;
            const bool active = i <= perType[type - 1];
            // Active periods alone enter the list, so an id's place in it is the period's number
            // in the day less one. With one morning reading and four morning periods the list
            // starts 101, 201, 202, 203, 204, and period 2 of the day is 201. This holds because
            // the loops go through types and periods in rising order.
            if (active)
                periodIds.push_back(id);
            api.AddGroup(QStringLiteral("school.section.period"));
            api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
            api.SetDataInt(QStringLiteral("active"), active ? 1 : 0);
        }
    return periodIds;
}

// Department, grades and classes.
void AddClasses(TRemoteApi &api, const engine::TClassManager &s)
{
    api.AddGroup(QStringLiteral("school.department"));
    api.AddInsert(kDepartmentId);
    api.SetDataString(QStringLiteral("name"), QStringLiteral("本部"));
    std::map<std::string, int> grades;
    for (int ci = 0; ci < s.GetClassCount(); ++ci) {
        int32_t classId = 0;
        engine::TClassInfo *info = nullptr;
        s.GetClassIdByIndex(ci, classId);
        s.TryGetClassInfo(classId, info);
        // A grade is written when its first class turns up, and before that class, which needs the
        // grade's id. The map's size is taken before the new entry goes in, so the first grade
        // gets 1001 and the second 1002. The id is also the sequence, which lists grades in the
        // order their classes brought them up.
        if (!grades.count(info->GradeName)) {
            const int gradeId = kDepartmentId + 1 + int(grades.size());
            grades[info->GradeName] = gradeId;
            api.AddGroup(QStringLiteral("school.grade"));
            api.AddInsert(gradeId);
            api.SetDataString(QStringLiteral("name"), Q(info->GradeName));
            api.SetDataInt(QStringLiteral("dept_id"), kDepartmentId);
            api.SetDataInt(QStringLiteral("sequence"), gradeId);
        }
        api.AddGroup(QStringLiteral("school.class"));
        api.AddInsert(classId);
        api.SetDataString(QStringLiteral("name"), StoredClassName(*info));
        api.SetDataString(QStringLiteral("complete_name"), Q(info->ClassName));
        api.SetDataInt(QStringLiteral("grade_id"), grades[info->GradeName]);
        api.SetDataInt(QStringLiteral("sequence"), ci);
    }
}

// Courses, teacher groups (one per course: "语文组"), teachers in the group
// of the course they teach, and places. Answers each lesson's course.
std::map<int32_t, int32_t> AddStaff(TRemoteApi &api, const engine::TClassManager &s)
{
    // Filled from the lessons listed under a teacher and a course, so a lesson without such an
    // entry is missing here. AddPlan allows for that when it looks a lesson up.
    std::map<int32_t, int32_t> lessonCourse;
    std::map<int32_t, std::string> courseNames;
    std::map<int32_t, int32_t> teacherCourse; // the lowest course id a teacher teaches
    for (const auto &[key, lessons] : s.TeacherCourseLessons) {
        for (int32_t l : lessons) {
            lessonCourse[l] = key.CourseId;
            courseNames[key.CourseId] = s.FindLessonInfo(l)->CourseName;
        }
        // emplace leaves an entry that is already there, so a teacher's further courses go to the
        // comparison below. A teacher of courses 5 and 3 ends at 3, and so in group 7003,
        // whichever of the two comes first in the store.
        auto [it, added] = teacherCourse.emplace(key.TeacherId, key.CourseId);
        if (!added)
            it->second = std::min(it->second, key.CourseId);
    }
    int sequence = 0;
    // A course and its group share one sequence number, so both lists run in the order of the
    // course ids. The group's id follows from the course's id alone, which is how the teachers
    // below find their group without a lookup.
    for (const auto &[id, name] : courseNames) {
        api.AddGroup(QStringLiteral("course.course"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), Q(name));
        api.SetDataInt(QStringLiteral("sequence"), ++sequence);
        api.AddGroup(QStringLiteral("course.teacher.group"));
        api.AddInsert(kTeacherGroupBase + id);
        api.SetDataString(QStringLiteral("name"), Q(name) + QStringLiteral("组"));
        api.SetDataInt(QStringLiteral("sequence"), sequence);
    }
    sequence = 0;
    // Copied into an ordered map so that the sequence numbers follow the teacher ids, whatever
    // order the store keeps the names in.
    for (const auto &[id, name] :
         std::map<int32_t, std::string>(s.TeacherNames.begin(), s.TeacherNames.end())) {
        api.AddGroup(QStringLiteral("course.teacher"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), Q(name));
        api.SetDataInt(QStringLiteral("sequence"), ++sequence);
        // A teacher who teaches nothing has no entry here and is stored without a group.
        const auto course = teacherCourse.find(id);
        if (course != teacherCourse.end())
            api.SetDataInt(QStringLiteral("teacher_group_id"), kTeacherGroupBase + course->second);
    }
    for (const auto &[id, name] : s.PlaceNames) {
        api.AddGroup(QStringLiteral("course.place"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), Q(name));
    }
    return lessonCourse;
}

// The teaching plan: one record per lesson with one line per teacher.
void AddPlan(TRemoteApi &api, const engine::TClassManager &s, const std::map<int32_t, int32_t> &lessonCourse)
{
    std::vector<int32_t> lessons;
    for (const auto &[lesson, entry] : s.GetLessonEntryMap())
        lessons.push_back(lesson);
    // Sorting makes the order of the plan rows depend on the lesson ids alone and not on how the
    // store's map happens to be laid out.
    std::sort(lessons.begin(), lessons.end());
    for (int32_t lesson : lessons) {
        engine::TCourseEntry entry;
        s.TryGetCourseEntry(lesson, entry);
        const engine::TCourseInfo *info = s.FindLessonInfo(lesson);
        int32_t classId = 0, place = 0;
        s.TryGetLessonClass(lesson, classId);
        s.TryGetLessonPlace(lesson, place);
        engine::TConsecutiveReq req;
        s.TryGetConsecutiveReq(lesson, req);
        api.AddGroup(QStringLiteral("course.class.hours"), QStringLiteral("one2many"));
        // The lesson's id becomes the id of its plan row. Merged groups, cross-class chains,
        // lesson rules and fixed rows refer to it later as class_hours_id, so it must not be
        // renumbered here alone.
        api.AddInsert(lesson);
        api.SetDataInt(QStringLiteral("class_id"), classId);
        // Named as every plan writer names its rows.
        engine::TClassInfo *classInfo = nullptr;
        const QString classFull =
            s.TryGetClassInfo(classId, classInfo)
                ? ClassFullName(Q(classInfo->ClassName), Q(classInfo->GradeName), QString())
                : QString();
        api.SetDataString(QStringLiteral("name"), ClassHoursDisplayName(classFull, Q(info->CourseName)));
        api.SetDataString(QStringLiteral("course_all_name"), Q(info->CourseName));
        api.SetDataString(QStringLiteral("teacher_all_name"), Q(info->TeacherNames));
        api.SetDataString(QStringLiteral("place_all_name"), Q(info->PlaceNames));
        api.SetDataInt(QStringLiteral("weekly_class_hours"), entry.RegularHours);
        api.SetDataInt(QStringLiteral("morning_weekly_class_hours"), entry.MorningHours);
        api.SetDataInt(QStringLiteral("evening_weekly_class_hours"), entry.EveningHours);
        api.SetDataInt(QStringLiteral("continuous_count"), req.RegularBlocks);
        // The block length is stored only along with a block count: two blocks of length 2 give 2
        // and 2, while no blocks give 0 and 0 even if the requirement still carries a length.
        api.SetDataInt(QStringLiteral("continuous_qty"), req.RegularBlocks > 0 ? req.RegularBlockLength : 0);
        api.AddSubGroup(QStringLiteral("course.class.hours.line"), QStringLiteral("order_id"));
        const auto course = lessonCourse.find(lesson);
        // Two teachers give two lines that differ only in teacher_id, as course and place belong
        // to the lesson. A lesson with no teacher set gets its header row and no line.
        if (const engine::TIntSet *teachers = s.FindLessonTeachers(lesson))
            for (int32_t t : *teachers) {
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("course_id"),
                                    course == lessonCourse.end() ? 0 : course->second);
                api.SetSubRecordInt(QStringLiteral("teacher_id"), t);
                api.SetSubRecordInt(QStringLiteral("place_id"), place);
            }
    }
}

// "course,grade,class" of each member joined by "|": the detail the
// merged-class and cross-class lists show and their imports read back.
template <typename Members> QString MemberText(const engine::TClassManager &s, const Members &members)
{
    QStringList parts;
    for (int32_t l : members) {
        const engine::TCourseInfo *info = s.FindLessonInfo(l);
        int32_t classId = 0;
        engine::TClassInfo *classInfo = nullptr;
        // A member whose lesson, class or class details cannot be found is left out whole, so the
        // text holds no half-filled entry. Two members read "语文,初一,(1)班|语文,初一,(2)班"; the class
        // goes without its grade because the grade has a field of its own.
        if (!info || !s.TryGetLessonClass(l, classId) || !s.TryGetClassInfo(classId, classInfo))
            continue;
        parts << Q(info->CourseName) + QLatin1Char(',') + Q(classInfo->GradeName) + QLatin1Char(',') +
                     StoredClassName(*classInfo);
    }
    return parts.join(QLatin1Char('|'));
}

// Merged-class groups and cross-class chains.
void AddLessonGroups(TRemoteApi &api, const engine::TClassManager &s)
{
    for (int32_t id : s.MergedGroupOrder) {
        const engine::TMergedGroup *g = s.FindMergedGroup(id);
        api.AddGroup(QStringLiteral("course.class.merge"), QStringLiteral("one2many"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), QStringLiteral("合班%1").arg(id));
        api.SetDataString(QStringLiteral("merge_class_line"), MemberText(s, g->Members));
        api.SetDataInt(QStringLiteral("single_qty"), g->RegularSingles);
        api.SetDataInt(QStringLiteral("continuous_count"), g->RegularBlocks);
        api.SetDataInt(QStringLiteral("continuous_qty"), g->RegularBlockLength);
        api.AddSubGroup(QStringLiteral("course.class.merge.line"), QStringLiteral("order_id"));
        // The lines link the group to its plan rows by id, while the text above spells out the
        // same members by name. Both come from g->Members and have to stay in step if the way
        // members are picked changes.
        for (int32_t l : g->Members) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("class_hours_id"), l);
        }
    }
    for (int32_t id : s.CrossClassGroupOrder) {
        const engine::TCrossClassConsecutive *g = s.FindCrossGroup(id);
        api.AddGroup(QStringLiteral("course.cross.class.consecutive"), QStringLiteral("one2many"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), QStringLiteral("跨班连堂%1").arg(id));
        api.SetDataString(QStringLiteral("cross_class_consecutive_line"), MemberText(s, g->Members));
        api.SetDataInt(QStringLiteral("continuous_count"), g->RegularChains);
        api.AddSubGroup(QStringLiteral("course.cross.class.consecutive.line"), QStringLiteral("order_id"));
        // Starts over for each chain, so members are numbered 1, 2, 3 in the order g->Members
        // holds them. Merged groups store no such number.
        int seq = 0;
        for (int32_t l : g->Members) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("class_hours_id"), l);
            api.SetSubRecordInt(QStringLiteral("sequence"), ++seq);
        }
    }
}

// One forbidding rule of `kind` named `name` over one object (its id in
// `column`) at the cells.
void AddDisableRule(TRemoteApi &api, int ruleId, const QString &name, int kind, const QString &column,
                    int32_t objectId, const std::vector<std::pair<int, int>> &cells,
                    const std::vector<int> &periodIds)
{
    // The header is followed by two lists, first the object and then the cells, and each
    // sub-record belongs to the list opened last, so the two blocks cannot be interleaved. Callers
    // pass a fresh ruleId and leave out the call when there are no cells, which keeps rules
    // without lines from being stored.
    api.AddGroup(QStringLiteral("course.disable"), QStringLiteral("one2many"));
    api.AddInsert(ruleId);
    api.SetDataString(QStringLiteral("name"), name);
    api.SetDataInt(QStringLiteral("disable_type"), kind);
    api.AddSubGroup(QStringLiteral("course.disable.object"), QStringLiteral("order_id"));
    api.AddSubRecordInsert();
    api.SetSubRecordInt(column, objectId);
    api.AddSubGroup(QStringLiteral("course.disable.line"), QStringLiteral("order_id"));
    for (const auto &[d, per] : cells) {
        api.AddSubRecordInsert();
        // Cells count periods from 1 and the list from 0: with the ids 101, 201, 202, period 3
        // gives 202. A period beyond the list makes at() throw, before the document has been
        // executed, instead of storing a wrong id.
        api.SetSubRecordInt(QStringLiteral("section_period_id"), periodIds.at(size_t(per - 1)));
        api.SetSubRecordInt(QStringLiteral("weekly_id"), d);
        api.SetSubRecordInt(QStringLiteral("is_schedule"), 1);
    }
}

// The cells where `forbidden` holds, day by day.
template <typename Forbidden>
std::vector<std::pair<int, int>> CellsWhere(const engine::TClassManager &s, Forbidden forbidden)
{
    std::vector<std::pair<int, int>> cells;
    for (int d = 1; d <= s.DayCount; ++d)
        for (int per = 1; per <= s.PeriodsPerDay; ++per)
            if (forbidden(d, per))
                cells.push_back({d, per});
    return cells;
}

// A lesson's cells a rule of `kind` forbids it.
std::vector<std::pair<int, int>> LessonCellsOfKind(const engine::TClassManager &s, int32_t lesson, int kind)
{
    return CellsWhere(s, [&](int d, int per) {
        int32_t rule = 0, found = 0;
        // The store answers one rule and one kind for a cell, so a cell it reports under another
        // kind does not count here, even though the lesson is barred from it.
        return s.GetForbiddenReason(lesson, d, per, rule, found) && found == kind;
    });
}

// Rules: the school meeting, teachers' free afternoons, teachers' daily
// limits, one class at a time in each lab, class rules, lesson rules.
// The id of the public course a school-wide cell holds (written once, as
// course.course rows of their own), or 1 for a plain forbidden cell.
int PublicCourseAt(TRemoteApi &api, const engine::TClassManager &s, int day, int period,
                   std::map<QString, int> &publicCourses)
{
    const QString label = Q(s.GetSchoolSlotLabel(s.PeriodIds.at(period), s.DayWeeklyIds.at(day)));
    const QString mark = QStringLiteral("全校公共\r\n");
    // The label must open with the whole mark, line break included, to name a public course:
    // "全校公共\r\n班会" gives the name "班会". Any other label answers 1, which cannot be mistaken for a
    // public course because those ids start above 900.
    if (!label.startsWith(mark))
        return 1;
    const QString name = label.mid(mark.size());
    // The id is worked out before the map grows, so the first name gets 901 and the second 902.
    // For a name met before, emplace adds nothing and the earlier id is answered, so a course that
    // holds several cells still gets a single course row.
    const auto [it, added] = publicCourses.emplace(name, kPublicCourseBase + int(publicCourses.size()) + 1);
    if (added) {
        api.AddGroup(QStringLiteral("course.course"));
        api.AddInsert(it->second);
        api.SetDataString(QStringLiteral("name"), name);
        api.SetDataInt(QStringLiteral("is_public_course"), 1);
    }
    return it->second;
}

// Writes the rules in a fixed order: school-wide cells, each teacher's free periods and daily
// limit, places, classes, weekday exclusions between teachers, and single lessons. All but the
// school-wide cells take their ids from one running counter, so a step put in the middle shifts
// the ids of every rule after it.
void AddRules(TRemoteApi &api, const engine::TClassManager &s, const std::vector<int> &periodIds)
{
    std::map<QString, int> publicCourses;
    auto periodId = [&](int period) { return periodIds.at(size_t(period - 1)); };
    for (int d = 1; d <= s.DayCount; ++d)
        for (int per = 1; per <= s.PeriodsPerDay; ++per)
            if (s.IsSchoolForbidden(d, per)) {
                // a public course holds the cell for the whole school
                const int mark = PublicCourseAt(api, s, d, per, publicCourses);
                api.AddGroup(QStringLiteral("course.disable.line"));
                api.AddInsert();
                api.SetDataInt(QStringLiteral("order_id"), 1);
                api.SetDataInt(QStringLiteral("section_period_id"), periodId(per));
                api.SetDataInt(QStringLiteral("weekly_id"), d);
                api.SetDataInt(QStringLiteral("is_schedule"), mark);
            }
    // Raised before each use, so the first rule is 20001. Disable, limit and mutex rules share it
    // although they go to different tables: a teacher with both free periods and a daily limit
    // takes two numbers in a row.
    int ruleId = 20000;
    for (const auto &[teacher, name] :
         std::map<int32_t, std::string>(s.TeacherNames.begin(), s.TeacherNames.end())) {
        const engine::TIntSet *own = nullptr;
        // This also guards the read of the first lesson just below. A teacher without lessons is
        // passed over entirely, daily limit included.
        if (!s.TryGetTeacherLessons(teacher, own) || own->Count() == 0)
            continue;
        // The teacher's first lesson stands for the teacher: the cells it is refused under the
        // teacher kind are taken as the teacher's own.
        const std::vector<std::pair<int, int>> cells =
            LessonCellsOfKind(s, *own->begin(), engine::RuleKind::TeacherDisable);
        if (!cells.empty())
            AddDisableRule(api, ++ruleId, Q(name) + QStringLiteral("禁排"), engine::RuleKind::TeacherDisable,
                           QStringLiteral("teacher_id"), teacher, cells, periodIds);
        const engine::TLimitKey key{engine::RuleKind::TeacherLimit, teacher};
        auto caps = s.LimitDayCaps.find(key);
        // The cap filed under day 0 is the one that holds for every day. A cap of 4 is stored once
        // in the header, and the lines then mark each day from 1 to DayCount as limited.
        if (caps != s.LimitDayCaps.end() && caps->second.count(0)) {
            api.AddGroup(QStringLiteral("course.limit"), QStringLiteral("one2many"));
            api.AddInsert(++ruleId);
            // Named as the limit editor names it (its objects), so that a
            // rename of the teacher reaches the name.
            api.SetDataString(QStringLiteral("name"), Q(name));
            api.SetDataInt(QStringLiteral("limit_type"), engine::RuleKind::TeacherLimit);
            api.SetDataInt(QStringLiteral("weekly_max_count"), caps->second.at(0));
            api.AddSubGroup(QStringLiteral("course.limit.object"), QStringLiteral("order_id"));
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("teacher_id"), teacher);
            api.AddSubGroup(QStringLiteral("course.limit.line"), QStringLiteral("order_id"));
            for (int d = 1; d <= s.DayCount; ++d) {
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("weekly_id"), d);
                api.SetSubRecordInt(QStringLiteral("is_limit"), 1);
            }
        }
    }
    // Each place gets a rule of its own with itself as the only object, so lessons compete within
    // one lab and not across different ones.
    for (const auto &[place, name] : s.PlaceNames) {
        api.AddGroup(QStringLiteral("course.mutex"), QStringLiteral("one2many"));
        api.AddInsert(++ruleId);
        api.SetDataString(QStringLiteral("name"), Q(name) + QStringLiteral("互斥"));
        api.SetDataInt(QStringLiteral("mutex_type"), engine::RuleKind::PlaceMutex);
        api.SetDataInt(QStringLiteral("is_global"), 1);
        api.AddSubGroup(QStringLiteral("course.mutex.object"), QStringLiteral("order_id"));
        api.AddSubRecordInsert();
        api.SetSubRecordInt(QStringLiteral("place_id"), place);
    }
    // after the rules above, whose ids stay as they were
    for (int32_t i = 0; i < s.GetClassCount(); ++i) {
        int32_t classId = 0;
        engine::TClassInfo *info = nullptr;
        if (!s.GetClassIdByIndex(i, classId) || !s.TryGetClassInfo(classId, info))
            continue;
        // School-wide cells are left out because they were written above as rows of their own, and
        // spare cells because the store marks them separately. What remains is forbidden to this
        // class in its own right.
        const std::vector<std::pair<int, int>> cells = CellsWhere(s, [&](int d, int per) {
            return !s.IsSchoolForbidden(d, per) && s.IsClassForbidden(classId, d, per) &&
                   !s.IsSpareCell(classId, d, per);
        });
        if (!cells.empty())
            AddDisableRule(api, ++ruleId, StoredClassName(*info) + QStringLiteral("禁排"),
                           engine::RuleKind::ClassDisable, QStringLiteral("class_id"), classId, cells,
                           periodIds);
    }
    // Teachers' weekday rules of one group against another, over the whole
    // school unless all their lessons are of one class.
    for (const std::unique_ptr<engine::TUnifiedExclusion> &e : s.Exclusions) {
        // The size test is needed because groups 0 and 1 are read by index below; exclusions of
        // other kinds are passed over.
        if (e->Kind != engine::RuleKind::TeacherGroupWeeklyMutex || e->LessonGroups.size() < 2)
            continue;
        // Sets, because a teacher usually has several lessons in a group and must appear there
        // once. They also put the teachers in id order, which keeps the stored rows steady from
        // run to run.
        std::set<int32_t> classes, teachers[2];
        for (int group = 0; group < 2; ++group)
            for (int32_t l : e->LessonGroups[size_t(group)]) {
                int32_t classId = 0;
                if (s.TryGetLessonClass(l, classId))
                    classes.insert(classId);
                if (const engine::TIntSet *ts = s.FindLessonTeachers(l))
                    teachers[group].insert(ts->begin(), ts->end());
            }
        api.AddGroup(QStringLiteral("course.mutex"), QStringLiteral("one2many"));
        api.AddInsert(++ruleId);
        api.SetDataString(QStringLiteral("name"), Q(s.GetMutexRuleName(e->RuleId, e->Kind)));
        // The store's group kind is saved as the plain teacher weekday kind, and is_group on the
        // next line is what tells the two apart. Changing one without the other would alter what
        // the rule means.
        api.SetDataInt(QStringLiteral("mutex_type"), engine::RuleKind::TeacherWeeklyMutex);
        api.SetDataInt(QStringLiteral("is_group"), 1);
        // Classes are gathered over both groups together: lessons all in class 12 give 1, lessons
        // in classes 12 and 13 give 0, which makes the rule hold for the whole school.
        api.SetDataInt(QStringLiteral("is_class"), classes.size() == 1 ? 1 : 0);
        api.AddSubGroup(QStringLiteral("course.mutex.object"), QStringLiteral("order_id"));
        for (int group = 0; group < 2; ++group)
            for (int32_t t : teachers[group]) {
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("group_index"), group + 1);
                api.SetSubRecordInt(QStringLiteral("teacher_id"), t);
            }
        api.AddSubGroup(QStringLiteral("course.mutex.line"), QStringLiteral("order_id"));
        for (int32_t d : e->Days) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("weekly_id"), s.DayWeeklyIds.at(d));
            // The rule is about whole weekdays, so no period is named and each day of the
            // exclusion gets one line.
            api.SetSubRecordInt(QStringLiteral("section_period_id"), 0);
            api.SetSubRecordInt(QStringLiteral("is_mutex"), 1);
        }
    }
    // Lessons come in the store's own registry order, which therefore decides their rule ids. A
    // lesson with no cells of this kind uses up no id.
    for (int32_t lesson : s.RunLessonsInRegistryOrder()) {
        const std::vector<std::pair<int, int>> cells =
            LessonCellsOfKind(s, lesson, engine::RuleKind::ClassHoursDisable);
        if (!cells.empty())
            AddDisableRule(api, ++ruleId, QStringLiteral("课时禁排%1").arg(lesson),
                           engine::RuleKind::ClassHoursDisable, QStringLiteral("class_hours_id"), lesson,
                           cells, periodIds);
    }
}

// The lessons fixed by hand, as the timetable holds them.
void AddFixedRows(TRemoteApi &api, const engine::TClassManager &s, const std::vector<int> &periodIds)
{
    // Reorders the fixed lessons by id without copying their slots. The pointers lead into
    // s.FixedSlots, which stays unchanged while they are in use.
    std::map<int32_t, const engine::TTypeSlotMap *> byLesson;
    for (const auto &[lesson, fixed] : s.FixedSlots)
        byLesson[lesson] = &fixed;
    for (const auto &[lesson, fixed] : byLesson) {
        int32_t classId = 0;
        s.TryGetLessonClass(lesson, classId);
        for (int t = 0; t < engine::kPeriodTypeCount; ++t)
            for (const engine::TTimeSlot &slot : fixed->Sets[size_t(t)]) {
                api.AddGroup(QStringLiteral("course.timetable"));
                api.AddInsert();
                api.SetDataInt(QStringLiteral("schedule_type"), 1);
                api.SetDataInt(QStringLiteral("class_id"), classId);
                api.SetDataInt(QStringLiteral("class_hours_id"), lesson);
                // slot.Period counts through the whole day and not within its type, so it goes
                // straight into the list: with one morning reading, the first morning period is
                // period 2 and gives 201. The type loop serves only to reach every set.
                api.SetDataInt(QStringLiteral("section_period_id"), periodIds.at(size_t(slot.Period - 1)));
                api.SetDataInt(QStringLiteral("weekly_id"), slot.Day);
            }
    }
}

} // namespace

bool WriteSampleSchool(const schoolgen::TSchoolParams &p, const engine::TClassManager &s, QString &msg)
{
    // One document: the processor runs it in one transaction, so a refusal
    // anywhere leaves the project exactly as it was.
    TRemoteApi api;
    api.ResetRequest();
    // p and s must describe the same school, since the number of active periods from p has to
    // cover every period s uses. The calls below depend on the ids answered here and on the lesson
    // courses from AddStaff, so their order matters.
    const std::vector<int> periodIds = AddSettings(api, p);
    AddClasses(api, s);
    const std::map<int32_t, int32_t> lessonCourse = AddStaff(api, s);
    AddPlan(api, s, lessonCourse);
    AddLessonGroups(api, s);
    AddRules(api, s, periodIds);
    AddFixedRows(api, s, periodIds);
    // Nothing has reached the project until this call. An answer of 0 or less counts as a refusal,
    // and the fallback text makes sure the caller has something to show when the refusal came
    // without a message.
    if (api.Execute(msg, true, false, false) <= 0) {
        if (msg.isEmpty())
            msg = QStringLiteral("写入失败");
        return false;
    }
    // The ids above were chosen here, not drawn from the id counters: raise
    // the counters past them, or the next record a user adds would clash.
    if (TDBControl *dc = TDBControl::Current())
        if (TUniConnection *con = dc->ProjectConnection(api.ConnectApi)) {
            TCustomDB db(con);
            SysID().ReloadAll(db, api.ConnectApi);
        }
    return true;
}
