// Placing, taking out and swapping lessons by hand: the checks in their
// fixed order with their refusals, and the changes they guard.
#include "grids/schedule/ScheduleChecks.h"

#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"

#include <algorithm>
#include <initializer_list>

using engine::TClassManager;
using engine::TIndividual;

namespace
{

QString U(const std::string &text)
{
    return QString::fromStdString(text);
}

// The pattern with each "%s" or "%d" replaced by the next value, in one pass
// (a value holding "%" stays as it is).
QString Fmt(const char *pattern, std::initializer_list<QString> values)
{
    // "%d" is filled just like "%s", so numbers must come as text. "%s[%d]" with "A" and "12"
    // gives "A[12]". A placeholder left without a value stays in the text as written.
    const QString p = QString::fromUtf8(pattern);
    QString out;
    out.reserve(p.size() + 64);
    auto next = values.begin();
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == QLatin1Char('%') && i + 1 < p.size() &&
            (p[i + 1] == QLatin1Char('s') || p[i + 1] == QLatin1Char('d')) && next != values.end()) {
            out += *next++;
            // Steps over the letter after "%"; the loop itself steps over the "%".
            ++i;
        } else {
            out += p[i];
        }
    }
    return out;
}

QString KindLabel(int code)
{
    std::string label;
    engine::GetExclusionKindLabel(code, false, label);
    return U(label);
}

// Splits the longer refusals so that the source of the rule stands on a line of its own.
const QString kBreak = QStringLiteral("\r\n");

bool HoldsLesson(const TScheduleGridData &cell, int lessonId)
{
    // An empty cell carries lesson 0, so without this test an id of 0 would count as held by it.
    if (lessonId <= 0)
        return false;
    if (cell.ClassHoursId == lessonId)
        return true;
    // A teacher's cell can hold several lessons, and ClassHoursId names just one of them.
    return std::any_of(cell.Lessons.begin(), cell.Lessons.end(),
                       [lessonId](const auto &entry) { return entry.second == lessonId; });
}

} // namespace

// ---- placing ----------------------------------------------------------------------------------

bool TScheduleChecks::CheckPlace(const TScheduleGridData &cell, QString &message) const
{
    // True means refused, sometimes without a text. The order matters: each step relies on what
    // earlier ones established, first the lesson and its class, then day and period, then the
    // period type. The first reason found is the one the user reads.
    const int lesson = m_data.ChosenLesson();
    const int mode = m_data.ScheduleMode;
    engine::TCourseInfo info;
    if (lesson <= 0 || !m_store.TryGetLessonInfo(lesson, info)) {
        message = QStringLiteral("获得课时信息错误，操作被取消");
        return true;
    }
    const QString label = Label(lesson);
    int32_t classId = 0;
    if (!m_store.TryGetLessonClass(lesson, classId)) {
        message = Fmt("【%s】获得班级不存在，操作被取消", {label});
        return true;
    }
    engine::TClassInfo *classInfo = nullptr;
    // The class record is also needed for the class name in later refusals, so a null pointer has
    // to stop here.
    if (!m_store.TryGetClassInfo(classId, classInfo) || !classInfo) {
        message = Fmt("【%s】获得班级信息不存在，操作被取消", {label});
        return true;
    }
    const QString caption = Caption(cell);
    int timeType = 0;
    // Found out early but judged later: a break that does have a valid slot first goes through the
    // tests of the slot and the class.
    const bool teaching = m_data.GetPeriodInfo(cell.SectionPeriodId, timeType);
    int day = 0, period = 0;
    if (!DayPeriod(cell, day, period)) {
        // A break or a slot the working timetable does not know.
        if (!teaching)
            message = Fmt("【%s】获得【%s】时段无效，操作被取消", {label, caption});
        return true;
    }
    // In mode Fixed the fixed lessons are themselves what is edited, so being fixed here must not
    // stop the change.
    if (mode != ScheduleMode::Fixed && m_store.IsFixedAt(lesson, day, period)) {
        message = Fmt("【%s】课程【%s】设置固排，操作被取消", {caption, label});
        return true;
    }
    // The value of the lesson's class counts, not what the cell shows: in a teacher grid the cell
    // can be empty while the class has another teacher's lesson at this time.
    const int current = m_individual.GetGene(classId, day, period);
    if (current > 0 && current != lesson) {
        engine::TCourseInfo other;
        if (m_store.TryGetLessonInfo(current, other))
            message = Fmt("【%s】已排【%s】课程【%s】，操作被取消",
                          {caption, U(classInfo->ClassName), U(other.TeacherNames) + U(other.CourseName)});
        else
            message = QStringLiteral("获得当前课时信息错误，操作被取消");
        return true;
    }
    // Past the test above, current can only be the chosen lesson itself, which is why its label
    // fits the text. The lock therefore stops taking the lesson out of this slot.
    if (current > 0 && mode != ScheduleMode::Fixed && m_store.IsLessonLocked(current)) {
        message = Fmt("【%s】课程【%s】已锁定，操作被取消", {caption, label});
        return true;
    }
    // This and the class test below also apply when the lesson would be taken out, as the two
    // directions part only further down.
    if (m_store.IsSchoolForbidden(day, period)) {
        message = Fmt("【%s】全校设置禁排固排，操作被取消", {caption});
        return true;
    }
    if (m_store.IsClassForbidden(classId, day, period)) {
        message = Fmt("【%s】班级【%s】设置禁排固排，操作被取消", {caption, U(classInfo->ClassName)});
        return true;
    }
    if (!teaching) {
        message = Fmt("【%s】获得【%s】时段无效，操作被取消", {label, caption});
        return true;
    }
    const engine::TPeriodType type = engine::TimeTypeToPeriodType(timeType);
    const QString typeName = U(engine::GetPeriodTypeName(type));
    engine::TCourseEntry entry;
    if (!m_store.TryGetCourseEntry(lesson, entry)) {
        message = Fmt("【%s】时段【%s】获得课时不存在，操作被取消", {typeName, label});
        return true;
    }
    // Hours are kept per period type: a lesson with hours for regular periods is still refused in
    // a type where its entry has 0.
    if (engine::GetEntryHours(type, entry) == 0) {
        message = Fmt("【%s】时段【%s】无课时可排，操作被取消", {typeName, label});
        return true;
    }
    // The working timetable says whether the lesson stands here: taking it
    // out needs no free hour, putting it in does.
    const bool takingOut = current == lesson;
    // Rows the load left out stand in the week all the same.
    const int left = m_individual.GetUnplacedCount(lesson, type) -
                     (m_data.Core ? m_data.Core->LeftOutCount(lesson, type) : 0);
    // With 2 hours unplaced and 2 rows left out by the load, left is 0 and placing is refused;
    // with 1 row left out, one more lesson fits. A cell that already shows the lesson is let
    // through, as it needs no further hour.
    if (!takingOut && !HoldsLesson(cell, lesson) && left < 1) {
        message = Fmt("【%s】时段【%s】已排完，操作被取消", {typeName, label});
        return true;
    }
    int32_t ruleId = 0, kind = 0;
    // Fills ruleId and kind, from which the text names both the sort of ban and the rule it comes
    // from.
    if (m_store.GetForbiddenReason(lesson, day, period, ruleId, kind)) {
        message = Fmt("【%s】在【%s】设置【%s】,%s规则来源【%s】，操作被取消",
                      {label, caption, KindLabel(kind), kBreak, U(m_store.GetDisableRuleName(ruleId, kind))});
        return true;
    }
    // A lesson whose merged group already stands in the slot joins it, so it is not tested against
    // the lessons there. Taking out cannot create a conflict either.
    if (!takingOut && !m_individual.IsMergedGroupAt(lesson, day, period)) {
        int mutexKind = 0, mutexRule = 0;
        int other = 0;
        std::string conflict;
        // The empty lists say that nothing else moves, so the live timetable is asked without a
        // copy.
        if (MutexConflict(lesson, day, period, {}, {}, mutexKind, mutexRule, conflict, other)) {
            // The most telling text wins: the clashing lesson by name, else the rule that was
            // broken, else only the kind of conflict.
            if (other > 0)
                message = TeacherClash(label, caption, other);
            else if (mutexRule > 0)
                message = Fmt("【%s】在【%s】【%s】,%s规则来源【%s】%s%s，操作被取消",
                              {label, caption, KindLabel(mutexKind), kBreak,
                               U(m_store.GetMutexRuleName(mutexRule, mutexKind)), kBreak, U(conflict)});
            else
                message = Fmt("【%s】在【%s】【%s】%s%s，操作被取消",
                              {label, caption, KindLabel(mutexKind), kBreak, U(conflict)});
            return true;
        }
    }
    // Taking out ends here, because it needs no seat and adds to no limit.
    if (takingOut)
        return false;
    // No lesson is leaving: by now the class has nothing at this slot, since another lesson was
    // refused above and the chosen one was a taking out.
    if (PlaceFull(lesson, day, period, 0)) {
        message = Fmt("【%s】在【%s】【%s】，操作被取消",
                      {label, caption, KindLabel(engine::RuleKind::PlaceOverCapacity)});
        return true;
    }
    // The caps come last; an empty name from BrokenLimit lets the lesson in.
    const QString limit = BrokenLimit(lesson, 0, 0, day, period, 0);
    if (!limit.isEmpty()) {
        message = Fmt("【%s】在【%s】超出【%s】，操作被取消", {label, caption, limit});
        return true;
    }
    return false;
}

bool TScheduleCellData::CheckPlaceLesson(const TScheduleGridData &cell, QString &message)
{
    // Cleared first, so that a refusal without a reason leaves an empty message and not the text
    // of an earlier check.
    message.clear();
    // The left name is the member, the one before "::" the namespace: C++ skips variables when it
    // looks up a name in front of "::". Substitute mode and a missing Core are refused without a
    // text.
    if (ScheduleMode == ScheduleMode::Substitute || !Core)
        return true;
    return TScheduleChecks(*this).CheckPlace(cell, message);
}

// Applies no rules of its own; PlaceChosenLesson runs CheckPlaceLesson before it. On False the
// cell is left as it was.
bool TScheduleCellData::ToggleChosenLesson(TScheduleGridData &cell)
{
    const int lesson = m_chosenLesson;
    int classId = 0;
    if (lesson <= 0 || !Core || !LessonClass(lesson, classId))
        return false;
    const TClassManager &store = Core->RuleStore();
    int32_t day = 0, period = 0;
    if (!store.IdsToDayPeriod(cell.WeeklyId, cell.SectionPeriodId, day, period) ||
        !store.IsValidSlot(day, period))
        return false;
    // Out when the lesson stands here, in otherwise; the class's value in the
    // working timetable decides, so a teacher's other lessons of the slot
    // are never taken out instead.
    const bool takingOut = Core->Individual().GetGene(classId, day, period) == lesson;
    const int value = takingOut ? 0 : lesson;
    // The working timetable is written before the cell, so that a refused write cannot leave the
    // grid showing a lesson the timetable does not have.
    if (!Core->SetCellValue(classId, cell.SectionPeriodId, cell.WeeklyId, value))
        return false;
    if (ObjectKind == ScheduleObject::Teacher) {
        // The teacher's other lessons of the slot stay, in their order.
        std::vector<int> lessons;
        // Leaving the chosen lesson out here serves both directions and keeps it from appearing
        // twice. From 12 and 15, placing 20 gives 12, 15, 20; taking out 12 gives 15 alone.
        for (const auto &[position, id] : cell.Lessons)
            if (id > 0 && id != lesson)
                lessons.push_back(id);
        if (!takingOut)
            lessons.push_back(lesson);
        cell.Clear();
        // Positions are numbered anew from 0, which closes the gap of a lesson taken out.
        for (size_t i = 0; i < lessons.size(); ++i)
            cell.AddLesson(int(i), lessons[i]);
        // CheckSwap and SwapAt read the cell's lesson from this field, so it must name a lesson
        // still in the list, or 0 when none is left.
        cell.ClassHoursId = lessons.empty() ? 0 : lessons.front();
        return true;
    }
    // A class has one lesson per slot, so the cell is simply rebuilt; with the value 0 it stays
    // empty.
    cell.Clear();
    cell.ClassHoursId = value;
    if (value > 0)
        cell.AddLesson(0, value);
    return true;
}

bool TScheduleCellData::PlaceChosenLesson(int weekdayIndex, int periodIndex, int &sectionPeriodId,
                                          TScheduleGridData &before, TScheduleGridData &after,
                                          QString &message)
{
    message.clear();
    TScheduleGridData *cell = GetCellAt(weekdayIndex, periodIndex);
    // An absent cell also gives False, with an empty message, so the caller cannot tell it from a
    // silent refusal.
    if (!cell)
        return false;
    sectionPeriodId = cell->SectionPeriodId;
    if (CheckPlaceLesson(*cell, message))
        return false;
    // The snapshot has to come before the toggle, which changes the stored cell in place. Use both
    // snapshots only after True: when the toggle fails, before is filled and after is not.
    TScheduleGridData::Assign(*cell, before, true);
    if (!ToggleChosenLesson(*cell))
        return false;
    TScheduleGridData::Assign(*cell, after, true);
    return true;
}

// ---- swapping -----------------------------------------------------------------------------------

bool TScheduleChecks::CheckSwap(const TScheduleGridData &source, const TScheduleGridData &target,
                                QString &message) const
{
    const int mode = m_data.ScheduleMode;
    // A is the lesson dragged, B the one it would change places with. The first half below tests A
    // at the target, the second half tests B at the source. True means refused.
    const int a = source.ClassHoursId;
    int b = target.ClassHoursId;
    if (a <= 0)
        return true;
    const QString sourceCaption = Caption(source);
    const QString targetCaption = Caption(target);
    // Also catches a lesson dropped on its own cell.
    if (a == b) {
        message = Fmt("【%s】与【%s】相同无需对调，操作被取消", {sourceCaption, targetCaption});
        return true;
    }
    // The target must be a slot the grid holds, not just a cell object with ids.
    if (!m_data.FindCell(target.SectionPeriodId, target.WeeklyId))
        return true;
    int sourceTime = 0, targetTime = 0;
    // Both ends must be teaching periods; a break is refused by its period id.
    if (!m_data.GetPeriodInfo(source.SectionPeriodId, sourceTime)) {
        message = Fmt("【%s】获得时段[%d]无效，操作被取消",
                      {sourceCaption, QString::number(source.SectionPeriodId)});
        return true;
    }
    if (!m_data.GetPeriodInfo(target.SectionPeriodId, targetTime)) {
        message = Fmt("【%s】获得时段[%d]无效，操作被取消",
                      {targetCaption, QString::number(target.SectionPeriodId)});
        return true;
    }
    const engine::TPeriodType sourceType = engine::TimeTypeToPeriodType(sourceTime);
    const engine::TPeriodType targetType = engine::TimeTypeToPeriodType(targetTime);
    // Hours are counted per period type, so an exchange across types would move an hour from one
    // count to another.
    if (sourceType != targetType) {
        message = Fmt("【%s】与【%s】排位不能互换，操作被取消",
                      {U(engine::GetPeriodTypeName(sourceType)), U(engine::GetPeriodTypeName(targetType))});
        return true;
    }
    engine::TCourseInfo info;
    if (!m_store.TryGetLessonInfo(a, info)) {
        message = QStringLiteral("获得源课时信息错误，操作被取消");
        return true;
    }
    // Both pairs of indices are needed from here on, and the place and exclusion tests use them to
    // index the tables directly.
    int sd = 0, sp = 0, td = 0, tp = 0;
    if (!DayPeriod(source, sd, sp) || !DayPeriod(target, td, tp))
        return true; // a slot the working timetable does not know
    const QString labelA = Label(a);
    if (mode != ScheduleMode::Fixed && m_store.IsFixedAt(a, sd, sp)) {
        message = Fmt("【%s】课程【%s】设置固排，操作被取消", {sourceCaption, labelA});
        return true;
    }
    // A temporary swap writes no timetable, so a lock does not stop it.
    if (mode != ScheduleMode::Fixed && mode != ScheduleMode::TempSwap && m_store.IsLessonLocked(a)) {
        message = Fmt("【%s】课程【%s】已锁定，操作被取消", {sourceCaption, labelA});
        return true;
    }
    // This and the following tests ask whether A may arrive at the target.
    if (m_store.IsSchoolForbidden(td, tp)) {
        message = Fmt("【%s】全校设置禁排固排，操作被取消", {targetCaption});
        return true;
    }
    int32_t classA = 0;
    if (!m_store.TryGetLessonClass(a, classA)) {
        message = Fmt("【%s】获得班级不存在，操作被取消", {labelA});
        return true;
    }
    engine::TClassInfo *classInfo = nullptr;
    if (!m_store.TryGetClassInfo(classA, classInfo) || !classInfo) {
        message = Fmt("【%s】获得班级信息不存在，操作被取消", {labelA});
        return true;
    }
    if (m_store.IsClassForbidden(classA, td, tp)) {
        message = Fmt("【%s】班级【%s】设置禁排固排，操作被取消", {targetCaption, U(classInfo->ClassName)});
        return true;
    }
    int32_t ruleId = 0, kind = 0;
    // The ids and the kind are filled again for B further down, so they are valid only for the
    // text right below.
    if (m_store.GetForbiddenReason(a, td, tp, ruleId, kind)) {
        message = Fmt(
            "【%s】在【%s】设置【%s】,%s规则来源【%s】，操作被取消",
            {labelA, targetCaption, KindLabel(kind), kBreak, U(m_store.GetDisableRuleName(ruleId, kind))});
        return true;
    }
    // What leaves the target slot of A's class: the target's lesson, else
    // the class's own lesson there.
    if (b <= 0) {
        // In a teacher grid the target cell may be empty although the class has another teacher's
        // lesson then. That lesson would be pushed out, so it becomes B and has to pass the tests
        // for the source slot too.
        const int there = m_individual.GetGene(classA, td, tp);
        if (there > 0)
            b = there;
    }
    int32_t classB = 0;
    const bool bOfClassA = b > 0 && m_store.TryGetLessonClass(b, classB) && classB == classA;
    // A lesson of another class never changes places with A: that would move
    // lessons between classes, whatever else stands in the way.
    if (b > 0 && !bOfClassA) {
        engine::TCourseInfo other;
        // A B without a record is not refused here; if A passes its tests, the lookup of B below
        // refuses it.
        if (m_store.TryGetLessonInfo(b, other)) {
            message = Fmt("【%s】与【%s】不属于同一班级，不能对调，操作被取消", {labelA, Label(b)});
            return true;
        }
    }
    // Only a lesson of A's class gives way; another class's lesson stays.
    const int leavingTarget = bOfClassA ? b : 0;
    // When B uses the same place as A, its seat comes free, so a place that is just full does not
    // stop the exchange.
    if (PlaceFull(a, td, tp, leavingTarget)) {
        message = Fmt("【%s】在【%s】设置【%s】，操作被取消",
                      {labelA, targetCaption, KindLabel(engine::RuleKind::PlaceOverCapacity)});
        return true;
    }
    // The source slot is given so that an exchange within one day is not held against the day
    // limits, nor one within the same period against the period limits.
    QString limit = BrokenLimit(a, sd, sp, td, tp, leavingTarget);
    if (!limit.isEmpty()) {
        message = Fmt("【%s】在【%s】超出【%s】，操作被取消", {labelA, targetCaption, limit});
        return true;
    }
    const engine::TTimeTable &slotTable = m_individual.SlotLessons;
    // Both lessons are lifted out of their old slots, so that A is not found in conflict with B,
    // which is about to go, or with its own old position.
    std::vector<TMove> gone{{a, sd, sp}};
    if (leavingTarget > 0)
        gone.push_back({leavingTarget, td, tp});
    // If A's merged group already stands complete at the target, the exclusion test is skipped.
    if (!m_store.IsMergedGroupComplete(slotTable, a, td, tp, false)) {
        int mutexKind = 0, mutexRule = 0;
        int other = 0;
        std::string conflict;
        // Nothing is given as arrived: B's coming to the source is judged on its own further down.
        // This also lets MutexConflict use its shortcut on the live table.
        if (MutexConflict(a, td, tp, gone, {}, mutexKind, mutexRule, conflict, other)) {
            if (other > 0)
                message = TeacherClash(labelA, targetCaption, other);
            else if (mutexRule > 0)
                message = Fmt("【%s】在【%s】设置【%s】,%s规则来源【%s】，操作被取消",
                              {labelA, targetCaption, KindLabel(mutexKind), kBreak,
                               U(m_store.GetMutexRuleName(mutexRule, mutexKind))});
            else
                message = Fmt("【%s】在【%s】设置【%s】，操作被取消",
                              {labelA, targetCaption, KindLabel(mutexKind)});
            return true;
        }
    }
    // Nothing leaves the target, so there is no second lesson to test and A's tests decide alone.
    if (b <= 0)
        return false; // a move into a free slot
    // From here the same questions are asked of B on its way to the source. Once this lookup
    // succeeds, B is known to be of A's class, as another class's lesson with a record was refused
    // above.
    if (!m_store.TryGetLessonInfo(b, info)) {
        message = QStringLiteral("获得目的课时信息错误，操作被取消");
        return true;
    }
    const QString labelB = Label(b);
    if (mode != ScheduleMode::Fixed && m_store.IsFixedAt(b, td, tp)) {
        message = Fmt("【%s】课程【%s】设置固排，操作被取消", {targetCaption, labelB});
        return true;
    }
    // As for A, a temporary swap is not stopped by a lock.
    if (mode != ScheduleMode::Fixed && mode != ScheduleMode::TempSwap && m_store.IsLessonLocked(b)) {
        message = Fmt("【%s】课程【%s】已锁定，操作被取消", {targetCaption, labelB});
        return true;
    }
    if (m_store.GetForbiddenReason(b, sd, sp, ruleId, kind)) {
        message = Fmt(
            "【%s】在【%s】设置【%s】,%s规则来源【%s】，操作被取消",
            {labelB, sourceCaption, KindLabel(kind), kBreak, U(m_store.GetDisableRuleName(ruleId, kind))});
        return true;
    }
    if (!m_store.IsMergedGroupComplete(slotTable, b, sd, sp, false)) {
        int mutexKind = 0, mutexRule = 0;
        int other = 0;
        std::string conflict;
        // Now A counts as arrived, so B is judged with A in its new slot. With 12 at day 1 period
        // 2 and 15 at day 3 period 4, the table asked about 15 at day 1 period 2 has 12 at day 3
        // period 4, and 15 is gone from there.
        if (MutexConflict(b, sd, sp, gone, {{a, td, tp}}, mutexKind, mutexRule, conflict, other)) {
            if (other > 0)
                message = TeacherClash(labelB, sourceCaption, other);
            else if (mutexRule > 0)
                message = Fmt("【%s】在【%s】【%s】,%s规则来源【%s】，操作被取消",
                              {labelB, sourceCaption, KindLabel(mutexKind), kBreak,
                               U(m_store.GetMutexRuleName(mutexRule, mutexKind))});
            else
                message = Fmt("【%s】在【%s】设置【%s】，操作被取消",
                              {labelB, sourceCaption, KindLabel(mutexKind)});
            return true;
        }
    }
    // A is the lesson leaving here, so its seat can go to B.
    if (PlaceFull(b, sd, sp, a)) {
        message = Fmt("【%s】在【%s】设置【%s】，操作被取消",
                      {labelB, sourceCaption, KindLabel(engine::RuleKind::PlaceOverCapacity)});
        return true;
    }
    // The two slots change roles: B comes from the target, and A is the lesson that makes way.
    limit = BrokenLimit(b, td, tp, sd, sp, a);
    if (!limit.isEmpty()) {
        message = Fmt("【%s】在【%s】超出【%s】，操作被取消", {labelB, sourceCaption, limit});
        return true;
    }
    return false;
}

bool TScheduleCellData::CheckSwap(const TScheduleGridData &source, const TScheduleGridData &target,
                                  QString &message)
{
    message.clear();
    // Without a working timetable no checker can be built, so the swap is refused without a text.
    if (!Core)
        return true;
    return TScheduleChecks(*this).CheckSwap(source, target, message);
}

bool TScheduleCellData::CanSwapAt(int sourceWeekdayIndex, int sourcePeriodIndex, int targetWeekdayIndex,
                                  int targetPeriodIndex, QString &message, bool &accept)
{
    message.clear();
    const TScheduleGridData *source = GetCellAt(sourceWeekdayIndex, sourcePeriodIndex);
    const TScheduleGridData *target = GetCellAt(targetWeekdayIndex, targetPeriodIndex);
    // False here does not mean that the drop is taken: accept keeps the value the caller gave it,
    // so set it before the call.
    if (!source || !target)
        return false;
    // Dragging an empty cell is not a refusal with a reason; it is simply not accepted.
    accept = source->ClassHoursId > 0;
    if (!accept)
        return false;
    const bool refused = CheckSwap(*source, *target, message);
    accept = !refused;
    return refused;
}

bool TScheduleCellData::SwapAt(int sourceWeekdayIndex, int sourcePeriodIndex, int targetWeekdayIndex,
                               int targetPeriodIndex, int &sourcePeriodId, int &targetPeriodId,
                               int &sourceWeeklyId, int &targetWeeklyId, int &sourceLesson, int &targetLesson,
                               TScheduleGridData &sourceBefore, TScheduleGridData &targetBefore)
{
    TScheduleGridData *source = GetCellAt(sourceWeekdayIndex, sourcePeriodIndex);
    TScheduleGridData *target = GetCellAt(targetWeekdayIndex, targetPeriodIndex);
    if (!source || !target || !Core)
        return false;
    QString refusal;
    // The full check runs again at the drop, so the exchange does not depend on an earlier hover
    // test. The refusal text stays in here; the caller only learns False.
    if (CheckSwap(*source, *target, refusal))
        return false;
    const int a = source->ClassHoursId;
    int classId = 0;
    if (!LessonClass(a, classId))
        return false;
    const TClassManager &store = Core->RuleStore();
    TIndividual &individual = Core->Individual();
    int32_t sd = 0, sp = 0, td = 0, tp = 0;
    if (!store.IdsToDayPeriod(source->WeeklyId, source->SectionPeriodId, sd, sp) ||
        !store.IdsToDayPeriod(target->WeeklyId, target->SectionPeriodId, td, tp))
        return false;
    // The ids and lessons are handed out before the writes, so they may be filled even when the
    // answer is False.
    sourcePeriodId = source->SectionPeriodId;
    sourceWeeklyId = source->WeeklyId;
    targetPeriodId = target->SectionPeriodId;
    targetWeeklyId = target->WeeklyId;
    // Both slots of A's class; the value written to the source is what the
    // class had at the target (the checks made sure B is of A's class).
    const int there = individual.GetGene(classId, td, tp);
    // A value of 0 or less is no lesson, so the source slot is then emptied and the exchange
    // becomes a plain move.
    const int toSource = there > 0 ? there : 0;
    // When the target cell shows nothing, the lesson of the class that gives way is reported, so
    // the caller still learns what was pushed out.
    const int b = target->ClassHoursId > 0 ? target->ClassHoursId : toSource;
    sourceLesson = a;
    targetLesson = b;
    struct TWrite {
        int PeriodId, WeeklyId, Value, Old;
    };
    // Old keeps what the class had in the slot before, for taking the write back.
    const TWrite toSourceWrite{sourcePeriodId, sourceWeeklyId, toSource, individual.GetGene(classId, sd, sp)};
    const TWrite toTargetWrite{targetPeriodId, targetWeeklyId, a, there};
    // A merged group is taken out of its slot before its member arrives
    // anywhere, so the group's quota is counted from the slots it keeps.
    const bool targetFirst =
        !individual.IsMergedGroupAt(a, sd, sp) && b > 0 && individual.IsMergedGroupAt(b, td, tp);
    // Normally the source goes first: with 12 at the source and 15 at the target, 15 replaces 12
    // and then 12 replaces 15. When only B stands in its slot as a merged group, 12 is written
    // over 15 first, so that 15 has left before it arrives.
    const TWrite &first = targetFirst ? toTargetWrite : toSourceWrite;
    const TWrite &second = targetFirst ? toSourceWrite : toTargetWrite;
    if (!Core->SetCellValue(classId, first.PeriodId, first.WeeklyId, first.Value))
        return false;
    // If the second write fails, the first slot gets its old value back, so that the class is not
    // left with one lesson twice and the other missing. The grid's cells have not been touched
    // yet.
    if (!Core->SetCellValue(classId, second.PeriodId, second.WeeklyId, second.Value)) {
        Core->SetCellValue(classId, first.PeriodId, first.WeeklyId, first.Old);
        return false;
    }
    // Both snapshots are taken before the cells exchange their contents, and only once the working
    // timetable has accepted both writes.
    TScheduleGridData::Assign(*source, sourceBefore, true);
    TScheduleGridData::Assign(*target, targetBefore, true);
    TScheduleGridData::Swap(*source, *target);
    return true;
}
