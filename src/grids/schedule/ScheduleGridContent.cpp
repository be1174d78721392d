/*
 * Turns the working timetable into what the grid shows for one class or one teacher. A load
 * records the shown kind and id, marks the forbidden cells, fills the cells that hold lessons and
 * refreshes. Marking candidates then runs over those filled cells and sets, for one chosen lesson,
 * the rule or refused exchange each cell shows. The status functions count hours, adding rows the
 * load left out, and pass a kind, text and hint to one shared writer. That writer counts split
 * blocks for the object last loaded, so a load has to come before the status of the same object.
 */
#include "grids/schedule/ScheduleGridContent.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"

#include <map>
#include <set>
#include <tuple>

namespace
{

const QString kLead = QStringLiteral("       ");
// Used both for the picture's size and for the room the summary text leaves beside it (24 + 4 =
// 28), so the two change together.
constexpr int kStatusPictureSide = 24;

// A count of zero or below adds nothing, so the summary has no "待排" part once the hours are all
// placed or more than that are placed.
void appendCount(QString &text, const QString &format, int n)
{
    if (n > 0)
        text += format.arg(n);
}

} // namespace

// The order of the tests matters: hours left are looked at before space, so a full class passes
// even with few usable cells. With total 30, usable 28 and placed 25, 5 are left and 28 < 30 gives
// Exception; with usable 32 the same class gets PartAssign. A total of 0 with nothing placed also
// ends as Pass.
TScheduleStatus ClassStatus(int total, int usable, int placed)
{
    TScheduleStatus s;
    s.Text = kLead;
    appendCount(s.Text, QStringLiteral(" 总课时：%1 "), total);
    appendCount(s.Text, QStringLiteral(" 总可用排课位：%1 "), usable);
    appendCount(s.Text, QStringLiteral(" 已排：%1 "), placed);
    appendCount(s.Text, QStringLiteral(" 待排：%1 "), total - placed);
    const int left = total - placed;
    // Spare cells of a class whose lessons are all placed ask for nothing.
    if (left <= 0) {
        s.Kind = SchedulePicture::Pass;
        s.Hint = QStringLiteral("全部课时已排完");
    } else if (usable < total) {
        s.Kind = SchedulePicture::Exception;
        s.Hint = QStringLiteral("还有 %1 节课待排，可用排课位 %2 个少于总课时 %3 节")
                     .arg(left)
                     .arg(usable)
                     .arg(total);
    } else {
        s.Kind = SchedulePicture::PartAssign;
        s.Hint = QStringLiteral("还有 %1 节课待排").arg(left);
    }
    return s;
}

// `homeless` is the number of hours left that find no free cell; zero or a negative number means
// there is room. Total 16, placed 12 and homeless 1 gives Exception, and homeless 0 gives
// PartAssign. Placed 18 of 16 is still Pass, with a hint naming both numbers. Empty remains for a
// teacher with no planned hours and none placed.
TScheduleStatus TeacherStatus(int total, int placed, int occupied, int homeless)
{
    TScheduleStatus s;
    s.Text = kLead;
    appendCount(s.Text, QStringLiteral(" 总课时：%1 "), total);
    appendCount(s.Text, QStringLiteral(" 已排：%1 "), placed);
    appendCount(s.Text, QStringLiteral(" 待排：%1 "), total - placed);
    appendCount(s.Text, QStringLiteral(" 占用排课位：%1 "), occupied);
    const int left = total - placed;
    // The same marker as a class in the same state: hours left are orange
    // whether or not any is placed yet, red when her free cells cannot
    // take them all.
    if (total > 0 && left == 0) {
        s.Kind = SchedulePicture::Pass;
        s.Hint = QStringLiteral("全部课时已排完");
    } else if (left > 0 && homeless > 0) {
        s.Kind = SchedulePicture::Exception;
        s.Hint = QStringLiteral("还有 %1 节课待排，其中 %2 节在空闲排课位排不下").arg(left).arg(homeless);
    } else if (left > 0) {
        s.Kind = SchedulePicture::PartAssign;
        s.Hint = QStringLiteral("还有 %1 节课待排").arg(left);
    } else if (left < 0) {
        s.Kind = SchedulePicture::Pass;
        s.Hint = QStringLiteral("已排 %1 节，多于总课时 %2 节").arg(placed).arg(total);
    } else {
        s.Kind = SchedulePicture::Empty;
    }
    return s;
}

void TScheduleGrid::LoadClassTimetable(TQMemTable &dataset)
{
    LoadClassTimetable(CurrentIntOf(dataset, QStringLiteral("class_id")));
}

void TScheduleGrid::LoadTeacherTimetable(TQMemTable &dataset)
{
    LoadTeacherTimetable(CurrentIntOf(dataset, QStringLiteral("teacher_id")));
}

// One picture at most per cell, tested in the order fixed, merged, cross-class, so a fixed lesson
// of a merged group shows as fixed and its merged flag is not touched here. `setMergedFlag`
// governs the flag alone: a teacher grid passes false and still gets the merge picture.
void TScheduleGrid::MarkLessonPicture(TScheduleGridData &cell, int weekdayIndex, int periodIndex,
                                      bool setMergedFlag)
{
    const int lesson = cell.ClassHoursId;
    int day = 0, period = 0;
    if (lesson <= 0 || !FCore->RuleStore().IdsToDayPeriod(cell.WeeklyId, cell.SectionPeriodId, day, period))
        return;
    int kind = 0;
    // In Fixed mode the fixed test is skipped, so such a lesson can still show its merged or
    // cross-class picture.
    if (FCellData->ScheduleMode != ScheduleMode::Fixed && FCore->RuleStore().IsFixedAt(lesson, day, period)) {
        cell.IsFixed = true;
        kind = SchedulePicture::Fixed;
    } else if (FCore->Individual().IsMergedGroupAt(lesson, day, period)) {
        cell.IsMerged = setMergedFlag;
        kind = SchedulePicture::Merge;
    } else if (FCore->Individual().IsCrossClassGroupAt(lesson, day, period)) {
        cell.IsCross = true;
        kind = SchedulePicture::Cross;
    }
    if (kind > 0)
        FCellData->FireCellImage(weekdayIndex, periodIndex, kind, 2);
}

void TScheduleGrid::LoadClassTimetable(int classId)
{
    // An id below 1 or an absent core leaves the previous content, history and loaded id as they
    // were.
    if (classId < 1 || !FCore)
        return;
    // Lesson pictures carry tag 2; those of the previous content go before the loop below puts up
    // new ones.
    HideImagesByTag(2);
    // The history survives a reload of the same class.
    if (FLoadedKind != ScheduleObject::Class || FLoadedId != classId)
        ClearUndo();
    FLoadedKind = ScheduleObject::Class;
    FLoadedId = classId;
    // Runs with the new kind and id already set but before the cells are filled, so an override
    // must not read the new lessons from the cells here.
    AfterChange();
    engine::TClassManager &store = FCore->RuleStore();
    const std::vector<engine::TCourseTimeSlot> slotList = FCore->Individual().GetClassLessonSlots(classId);
    FCellData->MarkForbiddenCells(classId);
    for (const engine::TCourseTimeSlot &s : slotList) {
        int weeklyId = 0, periodId = 0;
        // Lessons on slots without grid ids, or on slots forbidden for the school or the class,
        // are not shown, so the cell keeps its forbidden mark.
        if (!store.DayPeriodToIds(s.Day, s.Period, weeklyId, periodId) || weeklyId < 1 || periodId < 1 ||
            store.IsSchoolForbidden(s.Day, s.Period) || store.IsClassForbidden(classId, s.Day, s.Period))
            continue;
        // Mind the argument order: ids go period first here, while the indexes FindCellIndexes
        // gives back below are weekday first.
        TScheduleGridData *cell = FCellData->FindCell(periodId, weeklyId);
        if (!cell)
            continue;
        cell->Clear();
        // The lesson is stored twice: ClassHoursId is the one the marking and the pictures go by,
        // and the list holds all lessons of the cell, here just one at position 0.
        cell->ClassHoursId = int(s.LessonId);
        cell->AddLesson(0, int(s.LessonId));
        int w = 0, p = 0;
        FCellData->FindCellIndexes(periodId, weeklyId, w, p);
        MarkLessonPicture(*cell, w, p, true);
    }
    // A class without notes gets an empty hash, which also removes the notes of the class shown
    // before.
    FCellData->SlotNotes = FClassNotes.value(classId);
    RefreshAfterChange(false);
}

void TScheduleGrid::SetClassSlotNotes(const QHash<int, QHash<QString, QString>> &notes)
{
    // The notes of all classes are kept, so a later load of another class finds its own; a class
    // already shown gets the new ones at once.
    FClassNotes = notes;
    if (FLoadedKind == ScheduleObject::Class)
        FCellData->SlotNotes = FClassNotes.value(FLoadedId);
    viewport()->update();
}

void TScheduleGrid::LoadTeacherTimetable(int teacherId)
{
    if (teacherId <= 0 || !FCore)
        return;
    HideImagesByTag(2);
    if (FLoadedKind != ScheduleObject::Teacher || FLoadedId != teacherId)
        ClearUndo();
    FLoadedKind = ScheduleObject::Teacher;
    FLoadedId = teacherId;
    AfterChange();
    engine::TClassManager &store = FCore->RuleStore();
    const auto slotList = FCore->Individual().GetTeacherSlots(teacherId);
    // A teacher's week has no single class, so 0 is passed and each lesson's class is tested in
    // the loop below.
    FCellData->MarkForbiddenCells(0);
    FCellData->SlotNotes.clear();
    for (const auto &[slot, lessons] : slotList) {
        int weeklyId = 0, periodId = 0;
        if (store.IsSchoolForbidden(slot.Day, slot.Period) ||
            !store.DayPeriodToIds(slot.Day, slot.Period, weeklyId, periodId) || weeklyId < 1 || periodId < 1)
            continue;
        TScheduleGridData *cell = FCellData->FindCell(periodId, weeklyId);
        if (!cell)
            continue;
        cell->Clear();
        int position = 0;
        // One slot can hold lessons of several classes. Those whose class forbids the slot are
        // left out, and `position` advances only for the ones kept: with classes 3, 5 and 8 where
        // 3 is forbidden, the lesson of 5 gets position 0 and becomes ClassHoursId, and that of 8
        // gets position 1.
        for (const engine::TPair &pair : store.SortLessonsByClass(lessons)) {
            if (store.IsClassForbidden(pair.Key, slot.Day, slot.Period))
                continue;
            if (position == 0)
                cell->ClassHoursId = pair.Value;
            cell->AddLesson(position++, pair.Value);
        }
        int w = 0, p = 0;
        FCellData->FindCellIndexes(periodId, weeklyId, w, p);
        MarkLessonPicture(*cell, w, p, false);
    }
    RefreshAfterChange(false);
}

void TScheduleGrid::MarkCandidateCells(int lesson)
{
    int classId = 0;
    // A lesson without a known class changes nothing, so the marks of the lesson chosen before
    // stay.
    if (lesson <= 0 || !FCore || !FCore->RuleStore().TryGetLessonClass(lesson, classId))
        return;
    engine::TClassManager &store = FCore->RuleStore();
    engine::TIndividual &individual = FCore->Individual();
    // The widget's own setting: a frozen parent must not stick to it.
    const bool updates = !testAttribute(Qt::WA_ForceUpdatesDisabled);
    // Holds back painting while the cells are half marked. Nothing may return between here and the
    // restoring call below, or the grid would stay frozen.
    setUpdatesEnabled(false);
    int cw = 0, cp = 0;
    const TScheduleGridData *current = nullptr;
    if (Col() >= 0 && Row() >= 0) {
        MapCell(Col(), Row(), cw, cp);
        current = FCellData->GetCellAt(cw, cp);
    }
    const bool currentHolds = current && current->ClassHoursId == lesson;
    // A stand-alone copy of the cursor cell holding just the chosen lesson, so a teacher cell with
    // several lessons is tested for this one alone.
    TScheduleGridData source;
    if (currentHolds) {
        source.SectionPeriodId = current->SectionPeriodId;
        source.WeeklyId = current->WeeklyId;
        source.ClassHoursId = lesson;
        source.AddLesson(0, lesson);
    }
    const bool teacherGrid = FObjectKind == ScheduleObject::Teacher;
    const bool focus = FGridUI->FocusFrameOn();
    for (const auto &[key, cellPtr] : FCellData->Cells()) {
        TScheduleGridData &cell = *cellPtr;
        int day = 0, period = 0;
        if (!store.IdsToDayPeriod(cell.WeeklyId, cell.SectionPeriodId, day, period))
            continue;
        // Old marks are cleared before the tests because several branches below leave the loop
        // body early and would otherwise keep those of the previous lesson.
        cell.IsMarkedLesson = false;
        cell.IsSwapRefused = false;
        cell.RuleKind = 0;
        cell.RuleText.clear();
        // The school's mark goes before the class's, and a cell with either gets no further test,
        // not even for an exchange.
        if (store.IsSchoolForbidden(day, period)) {
            cell.RuleKind = 1001;
            cell.RuleText =
                QString::fromStdString(store.GetSchoolSlotLabel(cell.SectionPeriodId, cell.WeeklyId));
            continue;
        }
        if (store.IsClassForbidden(classId, day, period)) {
            cell.RuleKind = 1002;
            cell.RuleText =
                QString::fromStdString(store.GetClassSlotLabel(classId, cell.SectionPeriodId, cell.WeeklyId));
            continue;
        }
        // A cell holding a lesson shows the lesson, never a rule.
        if (cell.ClassHoursId <= 0) {
            // The tests overwrite one another, so the last that applies decides the label: a slot
            // with both a mutex conflict and a full place ends with code 999.
            int code = 0;
            int kind = 0, ruleId = 0;
            std::string conflict;
            // A merged group already at the slot stands there with the lesson.
            if (!individual.IsMergedGroupAt(lesson, day, period) &&
                store.CheckMutexAt(individual.SlotLessons, lesson, day, period, kind, ruleId, conflict))
                code = kind;
            if (store.GetForbiddenReason(lesson, day, period, ruleId, kind))
                code = kind;
            if (individual.IsPlaceFull(lesson, day, period))
                code = 999;
            if (code > 0) {
                std::string label;
                engine::GetExclusionKindLabel(code, true, label);
                cell.RuleKind = code;
                cell.RuleText = QString::fromStdString(label);
            }
        }
        // Cells already holding the chosen lesson are highlighted and skip the exchange test,
        // which also keeps the cursor cell from being tested against itself.
        cell.IsMarkedLesson = cell.ClassHoursId == lesson;
        if (cell.IsMarkedLesson)
            continue;
        QString message;
        // The answer of CheckSwap is taken as "refused"; its message is not used here.
        if (currentHolds)
            cell.IsSwapRefused = FCellData->CheckSwap(source, cell, message);
        // In a teacher grid the lesson's class may have another lesson at this slot that the cell
        // does not show. It is looked up in the timetable and put into a copy of the cell, and the
        // exchange is tested as if the chosen lesson stood at the cursor. The shown cell keeps its
        // own lessons.
        if (focus && !cell.IsSwapRefused && teacherGrid && current) {
            const int g = individual.GetGene(classId, day, period);
            if (g > 0) {
                TScheduleGridData target = cell;
                target.ClassHoursId = g;
                target.Lessons = {{0, g}};
                TScheduleGridData from;
                from.SectionPeriodId = current->SectionPeriodId;
                from.WeeklyId = current->WeeklyId;
                from.ClassHoursId = lesson;
                from.AddLesson(0, lesson);
                cell.IsSwapRefused = FCellData->CheckSwap(from, target, message);
            }
        }
    }
    setUpdatesEnabled(updates);
    RefreshAfterChange(true);
}

void TScheduleGrid::ShowStatus(const TScheduleStatus &shown)
{
    // Works on a copy because split blocks can change the result: a class with all hours placed
    // but one block split goes from Pass to PartAssign.
    TScheduleStatus status = shown;
    NoteBrokenBlocks(status, ShownMissingBlocks());
    // Stored before the test for a visible totals row, so StatusKind and StatusText are right even
    // when nothing is drawn.
    FStatusKind = status.Kind;
    FStatusText = status.Text;
    FStatusHint = status.Hint;
    if (!ShowTotals() || ColCount() <= 0 || RowCount() <= 0)
        return;
    // Red only while hours are left; the text keeps clear of the picture.
    const bool attention =
        status.Kind == SchedulePicture::PartAssign || status.Kind == SchedulePicture::Exception;
    FGridUI->SetSummaryText(status.Text, attention, kStatusPictureSide + 4);
    // The last shown cell of the row: hidden weekdays end the row.
    int col = ColCount() - 1;
    // With 8 columns and the last two hidden, col goes from 7 to 5. It stops at 0 in any case, so
    // the index stays valid.
    while (col > 0 && ColHidden(col))
        --col;
    AddImageFromResource(SchedulePicture::Name(status.Kind), col, RowCount() - 1, 2, 2, 2, kStatusPictureSide,
                         1);
}

void TScheduleGrid::ShowClassStatus(int classId)
{
    if (!FCore)
        return;
    int usable = 0, placed = 0;
    FCore->Individual().CountClassSlots(classId, usable, placed);
    // Rows the load left out (on marked cells) stand in the week all the same.
    for (const TDroppedRow &r : FCore->DroppedRows())
        if (r.ClassId == classId)
            ++placed;
    ShowStatus(ClassStatus(FCore->RuleStore().GetClassWeeklyHours(classId), usable, placed));
}

void TScheduleGrid::ShowTeacherStatus(int teacherId)
{
    if (!FCore)
        return;
    int slotList = 0, lessons = 0, left = 0, room = 0;
    const engine::TIndividual &individual = FCore->Individual();
    const engine::TClassManager &store = FCore->RuleStore();
    individual.GetTeacherLoad(teacherId, slotList, lessons);
    individual.CountTeacherRoom(teacherId, left, room);
    // Rows the load left out (on marked cells) stand in the week all the
    // same: the teacher teaches there, and they are not left to place (a
    // merged group's members at one slot once, as the periods left count).
    const std::map<engine::TTimeSlot, engine::TIntSet> taught = individual.GetTeacherSlots(teacherId);
    // Slots met only in left-out rows, each counted once; slots the teacher already occupies in
    // the timetable are not added again.
    std::set<std::pair<int, int>> extraSlots;
    std::set<std::tuple<int, int, int>> leftOut;
    for (const TDroppedRow &r : FCore->DroppedRows()) {
        const engine::TIntSet *teachers = store.FindLessonTeachers(r.ClassHoursId);
        int32_t day = 0, period = 0;
        if (!teachers || !teachers->Contains(teacherId) ||
            !store.IdsToDayPeriod(r.WeeklyId, r.SectionPeriodId, day, period))
            continue;
        ++lessons;
        if (!taught.count(engine::TTimeSlot(day, period)) && extraSlots.insert({day, period}).second)
            ++slotList;
        int32_t group = 0;
        // Members of a merged group share the negated group id, which cannot collide with a
        // positive lesson id. Two classes of group 7 at one slot thus make a single entry with key
        // -7, where two separate lessons would make two.
        const int key =
            store.TryGetLessonMergedGroup(r.ClassHoursId, group) && group > 0 ? -group : r.ClassHoursId;
        leftOut.insert({key, day, period});
    }
    // The last argument is the hours that find no cell: with 6 periods left, 2 of them standing in
    // left-out rows and room for 3, 6 - 2 - 3 = 1 is homeless and the status turns to Exception.
    ShowStatus(TeacherStatus(individual.GetTeacherPlannedHours(teacherId), lessons, slotList,
                             left - int(leftOut.size()) - room));
}
