/*
 * Holds one timetable in memory: it fills a rule store, starts a candidate timetable over it, lets
 * single cells be changed there and writes the whole back. A load runs in a fixed order: store,
 * fresh timetable, forbidden marks, then the stored lessons, so the marks are in place before the
 * first lesson goes in. Rows refused on the way end in one of two lists: clashes, which stand in
 * the timetable all the same, and dropped rows, which do not; the hour counts and the clash lookup
 * read them. The two clears delete database rows directly and leave the memory as it is until the
 * next load.
 */
#include "grids/schedule/ScheduleCore.h"

#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/job/TimetableWriter.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"

#include <algorithm>
#include <vector>

using engine::TClassManager;
using engine::TIndividual;

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// A lesson the rule store cannot name cannot be placed either.
const char *const kUnknownLesson = "获得课时信息错误";

// Deletes the rows of course.timetable of the schedule type matching the
// condition in one batch; the data layer shows its message on failure.
// Orders of days to come stay as they are: the week gate names those whose
// lessons go, and a "no" deletes nothing.
bool DeleteTimetableRows(TRemoteApi &api, int scheduleType, const QString &condition)
{
    // The condition is glued on after "and", so it must be a complete, non-empty SQL condition.
    // Type 2 with " class_id =7" gives " schedule_type =2 and  class_id =7".
    const QString where = S(" schedule_type =%1 and ").arg(scheduleType) + condition;
    api.ResetRequest();
    api.AddGroup(S("course.timetable"));
    api.AddDelete(where, false, S("id"));
    QString msg;
    // A result of zero counts as failure just like a negative one, and the text in msg is not
    // handed on to the caller.
    return api.Execute(msg) > 0;
}

} // namespace

TScheduleCore::TScheduleCore()
    : m_api(std::make_unique<TRemoteApi>()), m_store(std::make_unique<TClassManager>()),
      m_individual(std::make_unique<TIndividual>())
{
}

TScheduleCore::~TScheduleCore()
{
    // The timetable refers to the rule store: it goes first.
    m_individual.reset();
    m_store.reset();
    m_api.reset();
}

// The three conditions that match everything leave the school data unfiltered; the caller's filter
// narrows the timetable rows alone. On a failed fetch the method leaves before the two lists and
// the timetable are touched, so they still describe the previous load.
bool TScheduleCore::LoadData(const QString &timetableFilter)
{
    const QString all = S(" 1=1 ");
    if (!LoadScheduleData(*m_store, all, all, all, timetableFilter))
        return false;
    m_dropped.clear();
    m_clashes.clear();
    m_individual->Initialize(m_store.get());
    MarkForbiddenGenes();
    return true;
}

// Writes -1 where the school forbids the slot and -2 where the class does. Where both apply, -2 is
// the later write. Neither mark is 0, so Drop never takes such a cell for a free one.
void TScheduleCore::MarkForbiddenGenes()
{
    TClassManager &store = *m_store;
    for (int i = 0; i < store.GetClassCount(); ++i) {
        int32_t classId = 0;
        if (!store.GetClassIdByIndex(i, classId))
            continue;
        for (int day = 1; day <= store.DayCount; ++day)
            for (int period = 1; period <= store.PeriodsPerDay; ++period) {
                if (store.IsSchoolForbidden(day, period))
                    m_individual->SetGeneAt(classId, day, period, -1, false);
                if (store.IsClassForbidden(classId, day, period))
                    m_individual->SetGeneAt(classId, day, period, -2, false);
            }
    }
}

bool TScheduleCore::LoadFixedTimetable()
{
    if (!LoadData(S(" schedule_type in (%1) ").arg(1)))
        return false;
    // The number picks the store that is read: 1 takes the fixed slots, any other value the placed
    // slots.
    PlaceStoredLessons(1);
    return true;
}

bool TScheduleCore::LoadTimetable()
{
    // The filter becomes " schedule_type in (1,2) ": both kinds of row reach the rule store, but
    // the call below puts in the scheduled ones alone.
    if (!LoadData(S(" schedule_type in (%1,%2) ").arg(1).arg(2)))
        return false;
    PlaceStoredLessons(2);
    return true;
}

// Takes a slot as day and period and notes it by its database ids, the form in which ClashAt and
// LeftOutCount later look it up.
void TScheduleCore::Drop(int scheduleType, int classId, int lessonId, int day, int period,
                         const std::string &reason)
{
    TDroppedRow row;
    row.ScheduleType = scheduleType;
    row.ClassId = classId;
    row.ClassHoursId = lessonId;
    int32_t weeklyId = 0, periodId = 0;
    m_store->DayPeriodToIds(day, period, weeklyId, periodId);
    row.WeeklyId = weeklyId;
    row.SectionPeriodId = periodId;
    row.Reason = QString::fromStdString(reason);
    // A free cell of a kind of period the lesson has hours in takes the row
    // all the same: hiding a stored lesson would count it as not placed and
    // offer it a second time.
    engine::TPeriodType type{};
    int32_t hours = 0;
    // The tests run from cheap to lasting: a class id of 0 (unknown lesson) fails at once, a cell
    // holding another lesson or a forbidden mark is not overwritten, and PlaceLesson stands last
    // because it changes the timetable. If any of them fails, the row goes to m_dropped.
    if (classId > 0 && m_individual->GetGene(classId, day, period) == 0 &&
        m_store->GetPeriodTypeOfIndex(period, type) && m_store->GetLessonTypeHours(lessonId, type, hours) &&
        hours > 0 && m_individual->PlaceLesson(lessonId, day, period, false)) {
        m_clashes << row;
        return;
    }
    m_dropped << row;
}

// Does not test whether the lesson really stands at the slot, so callers must ask about a lesson
// that is there. The first matching row in list order gives the reason.
QString TScheduleCore::ClashAt(int lessonId, int sectionPeriodId, int weeklyId) const
{
    int32_t day = 0, period = 0;
    if (lessonId <= 0 || !m_store->IdsToDayPeriod(weeklyId, sectionPeriodId, day, period))
        return QString();
    // The lesson put in although refused, or one sharing a teacher with a
    // lesson put in there: both sides of a teacher clash are drawn.
    const engine::TIntSet *teachers = m_store->FindLessonTeachers(lessonId);
    for (const TDroppedRow &r : m_clashes) {
        // A clash row stays in the list until the next load even when its lesson is moved by hand.
        // Comparing with the cell's present value keeps such a row from reporting a clash that is
        // gone.
        if (r.SectionPeriodId != sectionPeriodId || r.WeeklyId != weeklyId ||
            m_individual->GetGene(r.ClassId, day, period) != r.ClassHoursId)
            continue;
        if (r.ClassHoursId == lessonId)
            return r.Reason;
        const engine::TIntSet *other = m_store->FindLessonTeachers(r.ClassHoursId);
        // If lesson 5 of teacher 3 was put in here although refused, asking about lesson 9 of the
        // same teacher at this slot returns the reason noted for lesson 5.
        if (teachers && other)
            for (int32_t t : *other)
                if (teachers->Contains(t))
                    return r.Reason;
    }
    return QString();
}

// Fixed rows (type 1) come from the fixed-slot store, scheduled rows (type 2)
// from the placed-slot store. Lessons go in by period type, then by id, so
// of two rows for one class and slot the same one wins on every load.
void TScheduleCore::PlaceStoredLessons(int scheduleType)
{
    TClassManager &store = *m_store;
    std::vector<int32_t> lessons;
    if (scheduleType == 1) {
        for (const auto &entry : store.FixedSlots)
            lessons.push_back(entry.first);
    } else {
        for (const auto &entry : store.PlacedSlots)
            lessons.push_back(entry.first);
    }
    std::sort(lessons.begin(), lessons.end());
    const engine::TPeriodTypeSet active = store.GetActivePeriodTypes();
    std::string reason;
    for (engine::TPeriodType type : engine::kScheduledTypes) {
        if (!active.Contains(type))
            continue;
        for (int32_t lesson : lessons) {
            engine::TSlotSet wanted;
            if (scheduleType == 1) {
                if (!store.GetFixedSlots(lesson, type, wanted))
                    continue;
            } else {
                const engine::TSlotSet *placed = nullptr;
                if (!store.TryGetPlacedSlots(lesson, type, placed) || !placed)
                    continue;
                // A copy, so that the loop below does not run over the store's own set while
                // lessons are being placed.
                wanted = *placed;
            }
            int32_t classId = 0;
            const bool known = store.TryGetLessonClass(lesson, classId);
            for (const engine::TTimeSlot &slot : wanted) {
                // A lesson without a class is noted once for each of its slots; the class id 0
                // keeps Drop from trying to place it.
                if (!known) {
                    Drop(scheduleType, 0, lesson, slot.Day, slot.Period, kUnknownLesson);
                    continue;
                }
                // Each row is checked against the lessons already in, so an earlier row keeps a
                // contested slot and the later one is handed to Drop with the refusal.
                if (m_individual->CanPlace(lesson, slot.Day, slot.Period, reason, true, false))
                    m_individual->PlaceLesson(lesson, slot.Day, slot.Period, false);
                else
                    Drop(scheduleType, classId, lesson, slot.Day, slot.Period, reason);
            }
        }
    }
}

// Counts by the kind of period a row lies in. A row whose ids do not map to a day and period of
// the store is not counted. The type is a plain int because the header does not know the engine's
// enumeration.
int TScheduleCore::LeftOutCount(int lessonId, int type) const
{
    int n = 0;
    for (const TDroppedRow &r : m_dropped) {
        int32_t day = 0, period = 0;
        engine::TPeriodType t{};
        if (r.ClassHoursId == lessonId &&
            m_store->IdsToDayPeriod(r.WeeklyId, r.SectionPeriodId, day, period) &&
            m_store->GetPeriodTypeOfIndex(period, t) && int(t) == type)
            ++n;
    }
    return n;
}

bool TScheduleCore::SaveTimetable(QString *msg)
{
    std::vector<TTimetableRow> rows;
    const TIndividual &ind = *m_individual;
    rows.reserve(ind.Genes.size());
    for (int32_t i = 0; i < int32_t(ind.Genes.size()); ++i) {
        int32_t classId = 0, day = 0, period = 0, value = 0;
        // Positions that decode to no cell are passed over, as are slots without positive ids
        // below, since a row needs both ids to be stored.
        if (!ind.DecodeGeneIndex(i, classId, day, period, value))
            continue;
        int32_t weeklyId = 0, periodId = 0;
        if (!m_store->DayPeriodToIds(day, period, weeklyId, periodId) || weeklyId <= 0 || periodId <= 0)
            continue;
        // The value is not filtered here: a 0 or a forbidden mark that the index decodes to goes
        // into the row as it is.
        rows.push_back({classId, periodId, weeklyId, value});
    }
    // No row (no class): nothing is sent.
    return SaveTimetableRows(*m_api, rows, 2, ScheduledTimeTypes(*m_store), msg);
}

bool TScheduleCore::PlaceLesson(int lessonId, int sectionPeriodId, int weeklyId, QString &refusal)
{
    refusal.clear();
    int32_t classId = 0, day = 0, period = 0;
    if (!m_store->TryGetLessonClass(lessonId, classId) ||
        !m_store->IdsToDayPeriod(weeklyId, sectionPeriodId, day, period) ||
        !m_store->IsValidSlot(day, period))
        return false;
    std::string reason;
    // The same call with the same flags as in PlaceStoredLessons, so a lesson placed by hand is
    // judged as a stored row is during a load.
    if (!m_individual->CanPlace(lessonId, day, period, reason, true, false)) {
        refusal = QString::fromStdString(reason);
        return false;
    }
    return m_individual->PlaceLesson(lessonId, day, period, false);
}

// The grid uses this to put old values back after a failed write. That has to work without checks,
// since the earlier state may hold a clash the engine would refuse.
bool TScheduleCore::SetCellValue(int classId, int sectionPeriodId, int weeklyId, int value)
{
    int32_t day = 0, period = 0;
    if (!m_store->IdsToDayPeriod(weeklyId, sectionPeriodId, day, period) ||
        !m_store->IsValidSlot(day, period))
        return false;
    return m_individual->SetGeneAt(classId, day, period, value, false);
}

void TScheduleCore::UpdateRemainingHours(TQMemTable &dataset)
{
    if (dataset.IsEmpty())
        return;
    const int lesson = dataset.FieldByName(S("class_hours_id"))->AsInteger();
    // Left-out rows are not in the timetable, so it reports their hours as unplaced although they
    // stand in the stored week. With 2 regular hours reported and one regular row left out, 1 is
    // shown. Clash rows need no correction, because they were placed.
    auto left = [&](engine::TPeriodType type) {
        return m_individual->GetUnplacedCount(lesson, type) - LeftOutCount(lesson, type);
    };
    const int morning = left(engine::ptMorningReading);
    const int regular = left(engine::ptRegular);
    const int evening = left(engine::ptNightStudy);
    dataset.Edit();
    dataset.FieldByName(S("morning_weekly_class_hours"))->SetAsInteger(morning);
    dataset.FieldByName(S("weekly_class_hours"))->SetAsInteger(regular);
    dataset.FieldByName(S("evening_weekly_class_hours"))->SetAsInteger(evening);
    dataset.Post();
}

bool TScheduleCore::ClearClassTimetable(TQMemTable &dataset, int scheduleType, bool checkLock)
{
    if (dataset.IsEmpty())
        return false;
    const int classId = dataset.FieldByName(S("class_id"))->AsInteger();
    if (classId <= 0)
        return false;
    const QString name = dataset.FieldByName(S("class_complete_name"))->AsString();
    // The lock is tested before the question, so nobody is asked to confirm a clear that would be
    // refused anyway.
    if (checkLock && dataset.FieldByName(S("class_is_locked"))->AsInteger() == 1) {
        ShowMessageBox(S("当前班级[%1]班级课表已锁定，操作被取消").arg(name));
        return false;
    }
    if (ConfirmDeclined(S("是否确认清除当前班级[%1]排课?").arg(name), 0))
        return false;
    return DeleteTimetableRows(*m_api, scheduleType, S(" class_id =%1").arg(classId));
}

bool TScheduleCore::ClearTeacherTimetable(TQMemTable &dataset, int scheduleType, bool checkLock)
{
    if (dataset.IsEmpty())
        return false;
    const int teacherId = dataset.FieldByName(S("teacher_id"))->AsInteger();
    if (teacherId <= 0)
        return false;
    const QString name = dataset.FieldByName(S("name"))->AsString();
    if (checkLock && dataset.FieldByName(S("teacher_is_locked"))->AsInteger() == 1) {
        ShowMessageBox(S("当前教师[%1]教师课表已锁定，操作被取消").arg(name));
        return false;
    }
    if (ConfirmDeclined(S("是否确认清除当前教师[%1]排课?").arg(name), 0))
        return false;
    // The rows are deleted by lesson, not by teacher: the teacher's lesson ids are fetched first
    // and turned into an in-list. A lesson shared with another teacher therefore leaves that
    // teacher's timetable too.
    TQMemTable lessons;
    QString msg;
    DBGetData(lessons, S("course.timetable.1"),
              S(" class_hours_id > 0 and schedule_type =%1 ").arg(scheduleType) +
                  S(" and teacher_id=%1  ").arg(teacherId),
              S("class_hours_id"), msg);
    QString inList;
    // A failed fetch or a list that cannot be built ends the clear here, because the delete must
    // not run without a valid lesson condition.
    if (!msg.isEmpty() || !BuildInListSQL(&lessons, S("class_hours_id"), inList))
        return false;
    return DeleteTimetableRows(*m_api, scheduleType, inList);
}
