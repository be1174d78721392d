// The loader: fetch, time grid, classes, teachers, lessons, places, timetable
// rows and groups. Rule tables are in RuleStoreLoaderRules.cpp.
#include "engine/job/RuleStoreLoader.h"

#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "engine/job/LoaderRows.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/MergedPartners.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

using engine::TClassManager;

// ---- row helpers -----------------------------------------------------------

TRuleIndex::TRuleIndex(TQMemTable &table, const char *kindColumn) : R(table)
{
    // A column the table lacks reads as 0, so its rows are grouped under 0 rather than dropped.
    const int order = R.Col("order_id");
    const int kind = R.Col(kindColumn);
    for (int r = 0; r < R.Count(); ++r)
        m_rows[qMakePair(R.Int(r, order), R.Int(r, kind))].append(r);
}

// The result refers to storage inside the index, m_none included, so it must not outlive the
// index. An unknown pair yields the empty list and adds no entry.
const QVector<int> &TRuleIndex::Rows(int orderId, int kind) const
{
    auto it = m_rows.constFind(qMakePair(orderId, kind));
    return it == m_rows.constEnd() ? m_none : it.value();
}

// m_rows is declared before m_lesson and is therefore constructed first, which this initializer
// relies on. When a lesson has several lines, the class of the first one is kept.
TLessonLookup::TLessonLookup(TQMemTable &lines) : m_rows(lines), m_lesson(m_rows.Col("class_hours_id"))
{
    const int cls = m_rows.Col("class_id");
    for (int r = 0; r < m_rows.Count(); ++r) {
        const int lesson = m_rows.Int(r, m_lesson);
        if (lesson > 0 && !m_lessonClass.contains(lesson))
            m_lessonClass.insert(lesson, m_rows.Int(r, cls));
    }
}

// The first call for a column scans all rows and stores the index; later calls only look up, so
// rows changed after that are not seen. An unknown column stores an empty index, and every value
// then gives the empty list.
const std::vector<int32_t> &TLessonLookup::ByValue(const char *column, int value)
{
    const QString key = QString::fromLatin1(column);
    auto it = m_byColumn.find(key);
    if (it == m_byColumn.end()) {
        QHash<int, std::vector<int32_t>> index;
        const int col = m_rows.Col(column);
        for (int r = 0; col >= 0 && r < m_rows.Count(); ++r) {
            const int lesson = m_rows.Int(r, m_lesson);
            if (lesson > 0)
                AddDistinct(index[m_rows.Int(r, col)], lesson);
        }
        it = m_byColumn.insert(key, index);
    }
    auto v = it->constFind(value);
    return v == it->constEnd() ? m_none : v.value();
}

const std::vector<int32_t> &TLessonLookup::ByClassTeacher(int classId, int teacherId)
{
    // A flag rather than a test for an empty hash: a table without usable lessons would otherwise
    // be scanned again on each call.
    if (!m_classTeacherBuilt) {
        const int cls = m_rows.Col("class_id");
        const int teacher = m_rows.Col("teacher_id");
        for (int r = 0; r < m_rows.Count(); ++r) {
            const int lesson = m_rows.Int(r, m_lesson);
            if (lesson > 0)
                AddDistinct(m_byClassTeacher[qMakePair(m_rows.Int(r, cls), m_rows.Int(r, teacher))], lesson);
        }
        m_classTeacherBuilt = true;
    }
    auto it = m_byClassTeacher.constFind(qMakePair(classId, teacherId));
    return it == m_byClassTeacher.constEnd() ? m_none : it.value();
}

// ---- settings ----------------------------------------------------------------

TSessionSettings TSessionSettings::Load()
{
    TSettings::Load();
    TSessionSettings s;
    s.MorningSelfStudy = TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy"));
    s.Morning = TSettings::GetInt(QStringLiteral("asmorningsessioncount"));
    s.Afternoon = TSettings::GetInt(QStringLiteral("asafternoonsessioncount"));
    s.Evening = TSettings::GetInt(QStringLiteral("aseveningsessioncount"));
    s.EveningSelfStudy = TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy"));
    return s;
}

namespace
{

// The text forms the front of a period label: type 2 with section index 3 becomes "上午第3节". An
// unknown type leaves just the "第3节" part.
std::string TimeTypeName(int timeType)
{
    switch (timeType) {
    case 1:
        return "早读";
    case 2:
        return "上午";
    case 3:
        return "下午";
    case 4:
        return "晚上";
    case 5:
        return "晚修";
    default:
        return std::string();
    }
}

// Days and periods are numbered from 1 while table rows count from 0, hence the i - 1 and j - 1
// below. Names and labels are stored under the database id, not under that number.
void LoadTimeGrid(TClassManager &store, TScheduleTables &t, const TSessionSettings &s)
{
    TRows weekdays(t.Weekdays);
    const int days = weekdays.Count();
    store.SetSessionCounts(days, s.Morning, s.Afternoon, s.Evening, s.MorningSelfStudy, s.EveningSelfStudy);
    const int wid = weekdays.Col("id"), wname = weekdays.Col("name");
    for (int i = 1; i <= days; ++i) {
        store.RegisterDay(i, weekdays.Int(i - 1, wid));
        store.SetWeekdayName(weekdays.Int(i - 1, wid), weekdays.Str(i - 1, wname));
    }
    // Period j is the j-th period row; periods the rows do not reach get no
    // id, so nothing is read into or written from them.
    TRows periods(t.Periods);
    const int pid = periods.Col("id"), ptype = periods.Col("time_type"),
              pindex = periods.Col("section_index");
    // Bounded by both the settings and the rows: 9 periods a day with 8 period rows register
    // periods 1 to 8 only.
    for (int j = 1; j <= store.PeriodsPerDay && j <= periods.Count(); ++j) {
        const int id = periods.Int(j - 1, pid);
        store.RegisterPeriod(j, id);
        store.SetPeriodLabel(id, TimeTypeName(periods.Int(j - 1, ptype)) + "第" +
                                     std::to_string(periods.Int(j - 1, pindex)) + "节");
    }
}

// All holds each of the teacher's lessons once; the other lists split them by week_num, with 1 in
// Odd, 2 in Even and anything else in Every. A lesson whose lines differ in week number can stand
// in more than one of them.
struct TTeacherWeeks {
    std::vector<int32_t> All, Every, Odd, Even;
};

// Registers names first, then walks the class-hours lines once, collecting lessons by teacher and
// by place. Exclusion groups, teacher lists and places are passed to the store only after that
// walk, when the collected lists are complete.
void LoadSchool(TClassManager &store, TScheduleTables &t)
{
    TRows classes(t.Classes);
    {
        const int id = classes.Col("id"), grade = classes.Col("grade_name"),
                  name = classes.Col("complete_name");
        for (int r = 0; r < classes.Count(); ++r)
            if (classes.Int(r, id) > 0)
                store.AddClass(classes.Int(r, id), classes.Str(r, grade), classes.Str(r, name));
    }
    TRows teachers(t.Teachers);
    {
        const int id = teachers.Col("id"), name = teachers.Col("name");
        for (int r = 0; r < teachers.Count(); ++r)
            if (teachers.Int(r, id) > 0)
                store.SetTeacherName(teachers.Int(r, id), teachers.Str(r, name));
    }

    TRows L(t.ClassHoursLines);
    const int cClass = L.Col("class_id"), cTeacher = L.Col("teacher_id"), cCourse = L.Col("course_id"),
              cLesson = L.Col("class_hours_id"), cWeek = L.Col("week_num"), cPlace = L.Col("place_id"),
              cClassLocked = L.Col("class_is_locked"), cTeacherLocked = L.Col("teacher_is_locked"),
              cPlaceLocked = L.Col("place_is_locked");
    // A lesson's own columns, one row per lesson.
    TRows H(t.Lessons);
    const int hLesson = H.Col("class_hours_id"), cGrade = H.Col("grade_name"),
              cClassName = H.Col("class_name"), cClassFull = H.Col("class_complete_name"),
              cCourseAll = H.Col("course_all_name"), cTeacherAll = H.Col("teacher_all_name"),
              cPlaceAll = H.Col("place_all_name"), cMulti = H.Col("is_multiple_weeks"),
              cHours = H.Col("weekly_class_hours"), cMHours = H.Col("morning_weekly_class_hours"),
              cEHours = H.Col("evening_weekly_class_hours"), cCC = H.Col("continuous_count"),
              cCQ = H.Col("continuous_qty"), cMCC = H.Col("morning_continuous_count"),
              cMCQ = H.Col("morning_continuous_qty"), cECC = H.Col("evening_continuous_count"),
              cECQ = H.Col("evening_continuous_qty");
    // Finds a lesson's row without a scan for every lesson. Should an id occur twice, emplace
    // keeps the first row.
    std::unordered_map<int32_t, int> lessonRows;
    lessonRows.reserve(size_t(H.Count()));
    for (int r = 0; r < H.Count(); ++r)
        lessonRows.emplace(H.Int(r, hLesson), r);

    std::unordered_set<int32_t> seen;
    std::vector<int32_t> teacherOrder, placeOrder, lessonOrder;
    std::map<int32_t, TTeacherWeeks> teacherLessons;
    std::map<int32_t, std::vector<int32_t>> placeLessons, lessonTeachers;
    for (int r = 0; r < L.Count(); ++r) {
        const int classId = L.Int(r, cClass), teacher = L.Int(r, cTeacher), course = L.Int(r, cCourse);
        const int lesson = L.Int(r, cLesson);
        // A line without a class, teacher, course or lesson contributes nothing. A lesson whose
        // lines are all incomplete is therefore not added here, and the timetable and place steps
        // below pass over it.
        if (classId <= 0 || teacher <= 0 || course <= 0 || lesson <= 0)
            continue;
        const int week = L.Int(r, cWeek);
        // Runs for every usable line, ahead of the first-seen test, because one lesson can have
        // several teachers or week numbers.
        store.AddTeacherCourseLesson(teacher, course, week, lesson);
        // Lesson-level data is added at the lesson's first usable line only; repeating it for a
        // second teacher would register the same hours again.
        if (seen.insert(lesson).second) {
            lessonOrder.push_back(lesson);
            // A lesson missing from the lesson rows (changed between the two
            // reads) reads as empty.
            const auto row = lessonRows.find(lesson);
            const int h = row == lessonRows.end() ? -1 : row->second;
            const auto text = [&H, h](int c) { return h < 0 ? std::string() : H.Str(h, c); };
            const auto num = [&H, h](int c) { return h < 0 ? 0 : H.Int(h, c); };
            store.AddLessonInfo(lesson, text(cClassName), text(cClassFull), text(cCourseAll),
                                text(cTeacherAll), text(cPlaceAll), num(cMulti) != 0);
            store.AddClassHours(classId, text(cGrade), text(cClassName), lesson, num(cHours), num(cMHours),
                                num(cEHours));
            const int cc = num(cCC), cq = num(cCQ), mcc = num(cMCC), mcq = num(cMCQ), ecc = num(cECC),
                      ecq = num(cECQ);
            // One kind of period with both a block count and a block length is enough; all six
            // numbers are then passed on, zeros included.
            if ((cc > 0 && cq > 0) || (mcc > 0 && mcq > 0) || (ecc > 0 && ecq > 0))
                store.AddConsecutiveReq(lesson, cc, cq, mcc, mcq, ecc, ecq);
        }
        // The map sorts by id, so this separate list keeps the order of first appearance for the
        // later loops. The test has to come before operator[], which creates the entry.
        if (!teacherLessons.count(teacher))
            teacherOrder.push_back(teacher);
        TTeacherWeeks &tw = teacherLessons[teacher];
        AddDistinct(tw.All, lesson);
        AddDistinct(week == 1 ? tw.Odd : week == 2 ? tw.Even : tw.Every, lesson);
        const int place = L.Int(r, cPlace);
        if (place > 0) {
            if (!placeLessons.count(place))
                placeOrder.push_back(place);
            AddDistinct(placeLessons[place], lesson);
        }
        // A lesson can be taught by several teachers; the list keeps each once, in line order.
        AddDistinct(lessonTeachers[lesson], teacher);
        // One lock on one line, whether of class, teacher or place, locks the whole lesson.
        if (L.Int(r, cClassLocked) == 1 || L.Int(r, cTeacherLocked) == 1 || L.Int(r, cPlaceLocked) == 1)
            store.MarkLessonLocked(lesson);
    }

    // Teacher self-exclusion; week kinds 0 odd, 1 even, 2 every week.
    auto unite = [](const std::vector<int32_t> &a, const std::vector<int32_t> &b) {
        std::vector<int32_t> u = a;
        for (int32_t x : b)
            AddDistinct(u, x);
        return u;
    };
    // With lessons 10 and 11 every week, 12 in odd weeks and 13 in even weeks, this adds {10, 11}
    // for kind 2, {10, 11, 12} for kinds 2 and 0, and {10, 11, 13} for kinds 2 and 1. No group
    // here pairs 12 with 13 on the strength of their weeks, since odd and even weeks do not meet.
    for (int32_t teacher : teacherOrder) {
        const TTeacherWeeks &tw = teacherLessons[teacher];
        if (!tw.Every.empty()) {
            if (tw.Every.size() >= 2) {
                const int32_t k[] = {2};
                store.AddMutexGroup(k, tw.Every);
            }
            if (!tw.Odd.empty()) {
                const std::vector<int32_t> u = unite(tw.Every, tw.Odd);
                const int32_t k[] = {2, 0};
                // The union can shrink to one lesson when the same lesson is in both lists, and a
                // lesson must not exclude itself.
                if (u.size() > 1)
                    store.AddMutexGroup(k, u);
            }
            if (!tw.Even.empty()) {
                const std::vector<int32_t> u = unite(tw.Every, tw.Even);
                const int32_t k[] = {2, 1};
                if (u.size() > 1)
                    store.AddMutexGroup(k, u);
            }
        }
    }
    // Also covers teachers without every-week lessons, whom the loop above passes over. Two
    // lessons of the same odd or even week are needed to form a group.
    for (int32_t teacher : teacherOrder)
        if (teacherLessons[teacher].Odd.size() >= 2) {
            const int32_t k[] = {0};
            store.AddMutexGroup(k, teacherLessons[teacher].Odd);
        }
    for (int32_t teacher : teacherOrder)
        if (teacherLessons[teacher].Even.size() >= 2) {
            const int32_t k[] = {1};
            store.AddMutexGroup(k, teacherLessons[teacher].Even);
        }

    for (int32_t lesson : lessonOrder)
        store.AddLessonTeachers(lesson, lessonTeachers[lesson]);
    for (int32_t teacher : teacherOrder)
        store.AddTeacherLessons(teacher, teacherLessons[teacher].All);

    TRows places(t.Places);
    const int pid = places.Col("id"), pname = places.Col("name"), pcap = places.Col("class_max_count");
    for (int r = 0; r < places.Count(); ++r) {
        const int place = places.Int(r, pid);
        if (place <= 0)
            continue;
        // The name and capacity are stored even for a place that no lesson uses; only the lesson
        // assignment below depends on placeLessons.
        store.SetPlaceName(place, places.Str(r, pname));
        // Classes the place holds at once; 0 sets no bound.
        if (const int capacity = pcap < 0 ? 0 : places.Int(r, pcap); capacity > 0)
            store.PlaceCapacities[place] = capacity;
        auto it = placeLessons.find(place);
        if (it == placeLessons.end())
            continue;
        // Only lessons known to the registry are assigned, and a place left with none is not
        // passed on.
        std::vector<int32_t> registered;
        for (int32_t lesson : it->second)
            if (store.Registry.HasEntry(lesson))
                registered.push_back(lesson);
        if (!registered.empty())
            store.SetLessonPlace(registered, place);
    }
}

// Reads the timetable in two passes: rows of schedule_type 1 become fixed placements, handed over
// in one batch, and rows of type 2 are then added one by one as placed slots. The registry and the
// time grid have to be filled first, as both are consulted here.
void LoadTimetableRows(TClassManager &store, TScheduleTables &t)
{
    TRows T(t.Timetable);
    const int cType = T.Col("schedule_type"), cLesson = T.Col("class_hours_id"), cWeek = T.Col("weekly_id"),
              cPeriod = T.Col("section_period_id");
    std::vector<engine::TIntArray> fixed;
    // Day 3, period 2 is stored as 3002, so cells stay distinct while period numbers are below
    // 1000. Repeated rows for the same lesson and cell yield one placement.
    QSet<QPair<int, int>> fixedSeen; // (lesson, day * 1000 + period)
    for (int r = 0; r < T.Count(); ++r) {
        if (T.Int(r, cType) != 1)
            continue;
        const int lesson = T.Int(r, cLesson);
        int day = 0, period = 0;
        if (lesson <= 0 || !store.Registry.HasEntry(lesson))
            continue;
        // A row on a weekday or period the week no longer has is named by
        // the job: no cell of the run can keep it.
        if (!store.IdsToDayPeriod(T.Int(r, cWeek), T.Int(r, cPeriod), day, period) ||
            !store.IsValidSlot(day, period)) {
            // Keeps the row's own weekday and period ids, since there are no valid grid numbers to
            // record.
            store.OffGridFixed.push_back({lesson, T.Int(r, cWeek), T.Int(r, cPeriod)});
            continue;
        }
        if (fixedSeen.contains(qMakePair(lesson, day * 1000 + period)))
            continue;
        fixedSeen.insert(qMakePair(lesson, day * 1000 + period));
        fixed.push_back({lesson, day, period});
    }
    if (!fixed.empty())
        store.AddFixedPlacements(fixed);
    // A type 2 row that does not fit the grid is simply left out, unlike a fixed one, which is
    // recorded in OffGridFixed.
    for (int r = 0; r < T.Count(); ++r) {
        if (T.Int(r, cType) != 2)
            continue;
        const int lesson = T.Int(r, cLesson);
        int day = 0, period = 0;
        if (lesson > 0 && store.IdsToDayPeriod(T.Int(r, cWeek), T.Int(r, cPeriod), day, period) &&
            store.IsValidSlot(day, period))
            store.AddPlacedSlot(lesson, day, period);
    }
}

// Collects lesson ids under their order_id in row order, without removing duplicates. An order
// whose rows hold no lesson id above 0 gets no entry, which is how LoadGroups recognises an empty
// group.
std::map<int, std::vector<int32_t>> MembersByOrder(TQMemTable &lines)
{
    TRows R(lines);
    const int order = R.Col("order_id"), lesson = R.Col("class_hours_id");
    std::map<int, std::vector<int32_t>> members;
    for (int r = 0; r < R.Count(); ++r)
        if (R.Int(r, lesson) > 0)
            members[R.Int(r, order)].push_back(R.Int(r, lesson));
    return members;
}

// Handles merged groups, then cross-class groups. In both cases a header row without member
// lessons is skipped, so the store receives no empty group.
void LoadGroups(TClassManager &store, TScheduleTables &t)
{
    {
        const auto members = MembersByOrder(t.MergeLines);
        TRows M(t.Merges);
        const int id = M.Col("id"), cc = M.Col("continuous_count"), cq = M.Col("continuous_qty"),
                  sq = M.Col("single_qty"), mcc = M.Col("morning_continuous_count"),
                  mcq = M.Col("morning_continuous_qty"), msq = M.Col("morning_single_qty"),
                  ecc = M.Col("evening_continuous_count"), ecq = M.Col("evening_continuous_qty"),
                  esq = M.Col("evening_single_qty");
        for (int r = 0; r < M.Count(); ++r) {
            auto it = members.find(M.Int(r, id));
            if (it == members.end() || it->second.empty())
                continue;
            // The numbers go in as singles, block count, block length for regular, morning and
            // evening periods in turn. All are plain integers, so a swapped pair would still
            // compile.
            store.AddMergedGroup(M.Int(r, id), M.Int(r, sq), M.Int(r, cc), M.Int(r, cq), M.Int(r, msq),
                                 M.Int(r, mcc), M.Int(r, mcq), M.Int(r, esq), M.Int(r, ecc), M.Int(r, ecq),
                                 it->second);
        }
    }
    {
        const auto members = MembersByOrder(t.CrossClassLines);
        TRows C(t.CrossClasses);
        const int id = C.Col("id"), cc = C.Col("continuous_count"), mcc = C.Col("morning_continuous_count"),
                  ecc = C.Col("evening_continuous_count");
        for (int r = 0; r < C.Count(); ++r) {
            auto it = members.find(C.Int(r, id));
            if (it == members.end() || it->second.empty())
                continue;
            store.AddCrossClassGroup(C.Int(r, id), C.Int(r, cc), C.Int(r, mcc), C.Int(r, ecc), it->second);
        }
    }
}

} // namespace

// The order matters: clearing comes first, the grid is needed to turn timetable ids into days and
// periods, and the lessons must be registered before timetable rows are tested against them. One
// lookup serves both rule loaders, so an index built for the first is reused by the second.
void LoadScheduleTables(TClassManager &store, TScheduleTables &tables, const TSessionSettings &sessions)
{
    store.Clear();
    LoadTimeGrid(store, tables, sessions);
    LoadSchool(store, tables);
    LoadTimetableRows(store, tables);
    LoadGroups(store, tables);
    TLessonLookup lessons(tables.ClassHoursLines);
    LoadForbiddenSlots(store, tables, lessons);
    LoadMutexRules(store, tables, lessons);
    LoadLimits(store, tables);
}

bool LoadScheduleData(TClassManager &store, const QString &disableFilter, const QString &mutexFilter,
                      const QString &limitFilter, const QString &timetableFilter)
{
    // The settings first: the weekday query reads the week type.
    const TSessionSettings sessions = TSessionSettings::Load();
    TRemoteApi api;
    TScheduleTables tables;
    // The filters go in here in the reverse of this function's parameter order, and as all four
    // are strings the compiler cannot catch a mix-up. A failed fetch returns before the store is
    // cleared, so its earlier contents remain.
    if (!FetchScheduleTables(api, tables, timetableFilter, limitFilter, mutexFilter, disableFilter))
        return false;
    LoadScheduleTables(store, tables, sessions);
    return true;
}

// Returns false for an empty or inactive table and leaves the store alone. The partner step has to
// follow the loop: it can tell which partners are outside the run only once all run classes are
// known.
bool LoadRunClasses(TClassManager &store, TQMemTable &table)
{
    TRows R(table);
    if (R.Count() == 0)
        return false;
    const int c = R.Col("class_id");
    for (int r = 0; r < R.Count(); ++r)
        store.AddRunClass(R.Int(r, c));
    // A merged lesson whose partner the run leaves as it stands goes where
    // the partner is, not on its own.
    engine::TieMergedPartnersOutsideRun(store);
    return true;
}

// False means there were no rows to apply, not necessarily an error. Rows are applied in table
// order, and a missing priority column reads as 0.
bool LoadLessonPriorities(TClassManager &store, TQMemTable &table)
{
    TRows R(table);
    if (R.Count() == 0)
        return false;
    const int l = R.Col("class_hours_id"), p = R.Col("priority");
    for (int r = 0; r < R.Count(); ++r)
        store.SetLessonPriority(R.Int(r, l), R.Int(r, p));
    return true;
}
