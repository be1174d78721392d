/*
 * Keeps the swaps being composed as rows of an in-memory table, one row per swap with both
 * lessons, their slots and their display texts. Describe fills a line from the rule store,
 * ChainRefusal tells whether it would move an already listed lesson again, and Append stores it
 * without checking, so callers ask first. Reapply plays the rows onto a working timetable and
 * drops those that no longer fit. The table is open only while it holds rows, so the reading
 * methods take a closed table as an empty list.
 */
#include "timetable/orders/SwapList.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "engine/base/EngineSets.h"
#include "engine/rules/ClassInfo.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"

#include <array>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// These fields come first in the table, followed by kTextFields. Append fills a record by
// position, so a change of order or a new field here must be made there as well.
const std::array<const char *, 11> kIntFields{"checked",
                                              "src_class_id",
                                              "src_teacher_id",
                                              "src_section_period_id",
                                              "src_weekly_id",
                                              "src_class_hours_id",
                                              "dest_class_id",
                                              "dest_teacher_id",
                                              "dest_section_period_id",
                                              "dest_weekly_id",
                                              "dest_class_hours_id"};
const std::array<const char *, 9> kTextFields{
    "src_course_name",  "src_teacher_name",  "src_class_name",  "src_section_weekly", "swap_name",
    "dest_course_name", "dest_teacher_name", "dest_class_name", "dest_section_weekly"};

// The working timetable's lesson of the class at the slot; -1 when unknown.
int ValueAt(TScheduleCore &core, int classId, int periodId, int weeklyId)
{
    int32_t day = 0, period = 0;
    // The -1 equals no lesson id accepted by Describe, as those are above 0, so Reapply treats an
    // unknown slot as a changed one.
    if (!core.RuleStore().IdsToDayPeriod(weeklyId, periodId, day, period))
        return -1;
    return core.Individual().GetGene(classId, day, period);
}

} // namespace

bool TSwapLine::SameSwap(const TSwapLine &o) const
{
    // Sides count: the same exchange with source and destination reversed is a different swap.
    // Teachers and texts are left out, so a changed name does not hide a row.
    return SrcLesson == o.SrcLesson && SrcPeriodId == o.SrcPeriodId && SrcWeeklyId == o.SrcWeeklyId &&
           DestLesson == o.DestLesson && DestPeriodId == o.DestPeriodId && DestWeeklyId == o.DestWeeklyId;
}

QString TSwapLine::Label() const
{
    return S("【%1】%2 %3<==>%4 %5").arg(SrcClassName, SrcCourseName, SrcSlot, DestCourseName, DestSlot);
}

TSwapList::TSwapList() : FTable(std::make_unique<TQMemTable>())
{
    Define();
}

TSwapList::~TSwapList() = default;

void TSwapList::Define()
{
    for (const char *f : kIntFields)
        FTable->AddField(QString::fromLatin1(f), ftInteger);
    for (const char *f : kTextFields)
        FTable->AddField(QString::fromLatin1(f), ftWideString, 32);
}

int TSwapList::Count() const
{
    return FTable->Active() ? FTable->RecordCount() : 0;
}

TSwapLine TSwapList::LineAt(int row) const
{
    auto i = [&](const char *f) { return IntAt(*FTable, row, f); };
    auto t = [&](const char *f) { return TextAt(*FTable, row, f); };
    TSwapLine l;
    l.SrcClassId = i("src_class_id");
    l.SrcTeacherId = i("src_teacher_id");
    l.SrcPeriodId = i("src_section_period_id");
    l.SrcWeeklyId = i("src_weekly_id");
    l.SrcLesson = i("src_class_hours_id");
    l.DestClassId = i("dest_class_id");
    l.DestTeacherId = i("dest_teacher_id");
    l.DestPeriodId = i("dest_section_period_id");
    l.DestWeeklyId = i("dest_weekly_id");
    l.DestLesson = i("dest_class_hours_id");
    l.SrcCourseName = t("src_course_name");
    l.SrcTeacherName = t("src_teacher_name");
    l.SrcClassName = t("src_class_name");
    l.SrcSlot = t("src_section_weekly");
    l.DestCourseName = t("dest_course_name");
    l.DestTeacherName = t("dest_teacher_name");
    l.DestClassName = t("dest_class_name");
    l.DestSlot = t("dest_section_weekly");
    return l;
}

QList<TSwapLine> TSwapList::Lines() const
{
    QList<TSwapLine> out;
    for (int r = 0; r < Count(); ++r)
        out << LineAt(r);
    return out;
}

bool TSwapList::Describe(const TScheduleCore &core, const TScheduleCellData &cells, int srcPeriodId,
                         int srcWeeklyId, int srcLesson, int destPeriodId, int destWeeklyId, int destLesson,
                         TSwapLine &line)
{
    const engine::TClassManager &store = core.RuleStore();
    int32_t classA = 0, classB = 0;
    engine::TClassInfo *infoA = nullptr, *infoB = nullptr;
    engine::TCourseInfo lessonA, lessonB;
    const engine::TIntSet *teachersA = nullptr, *teachersB = nullptr;
    // The tests run left to right and stop at the first failure, so the class ids are known before
    // their info is looked up. On false, `line` keeps what it held.
    if (srcLesson <= 0 || destLesson <= 0 || !store.TryGetLessonClass(srcLesson, classA) ||
        !store.TryGetLessonClass(destLesson, classB) || !store.TryGetClassInfo(classA, infoA) ||
        !store.TryGetClassInfo(classB, infoB) || !store.TryGetLessonInfo(srcLesson, lessonA) ||
        !store.TryGetLessonInfo(destLesson, lessonB) || !store.TryGetLessonTeachers(srcLesson, teachersA) ||
        !store.TryGetLessonTeachers(destLesson, teachersB) || !infoA || !infoB)
        return false;
    line = TSwapLine();
    line.SrcClassId = classA;
    line.DestClassId = classB;
    // Only the first teacher of the set is stored as id, 0 when the lesson has none; the name text
    // below still comes from the whole lesson.
    line.SrcTeacherId = teachersA && teachersA->Count() > 0 ? *teachersA->begin() : 0;
    line.DestTeacherId = teachersB && teachersB->Count() > 0 ? *teachersB->begin() : 0;
    line.SrcPeriodId = srcPeriodId;
    line.SrcWeeklyId = srcWeeklyId;
    line.SrcLesson = srcLesson;
    line.DestPeriodId = destPeriodId;
    line.DestWeeklyId = destWeeklyId;
    line.DestLesson = destLesson;
    line.SrcSlot = cells.GetSlotCaption(srcPeriodId, srcWeeklyId);
    line.DestSlot = cells.GetSlotCaption(destPeriodId, destWeeklyId);
    line.SrcCourseName = QString::fromStdString(lessonA.CourseName);
    line.DestCourseName = QString::fromStdString(lessonB.CourseName);
    line.SrcTeacherName = QString::fromStdString(lessonA.TeacherNames);
    line.DestTeacherName = QString::fromStdString(lessonB.TeacherNames);
    line.SrcClassName = QString::fromStdString(infoA->ClassName);
    line.DestClassName = QString::fromStdString(infoB->ClassName);
    return true;
}

// A lesson is blocked only when one row both touches a slot of the new swap and holds that lesson.
// Say a row swapped lesson 10 in slot A with 20 in slot B: moving 20 on from A to C is refused,
// while another hour of lesson 10, swapped between C and D, is not.
QString TSwapList::ChainRefusal(const TSwapLine &line) const
{
    // A lesson is listed when it stands in a row, as either lesson, at
    // either of the two slots of the new swap.
    auto listed = [this, &line](int lesson) {
        for (const TSwapLine &l : Lines()) {
            const bool atSlot = [&] {
                for (const auto &[p, w] :
                     {std::pair{l.SrcPeriodId, l.SrcWeeklyId}, {l.DestPeriodId, l.DestWeeklyId}})
                    if ((p == line.SrcPeriodId && w == line.SrcWeeklyId) ||
                        (p == line.DestPeriodId && w == line.DestWeeklyId))
                        return true;
                return false;
            }();
            if (atSlot && (l.SrcLesson == lesson || l.DestLesson == lesson))
                return true;
        }
        return false;
    };
    // The source lesson is tested first, so when both are listed only its message is returned.
    if (listed(line.SrcLesson))
        return S("【%1】【%2】【%3】已调课列表中，不能再连续调课，操作被取消")
            .arg(line.SrcCourseName, line.SrcTeacherName, line.SrcSlot);
    if (listed(line.DestLesson))
        return S("【%1】【%2】【%3】调课列表已存在，不能再连续调课，操作被取消")
            .arg(line.DestCourseName, line.DestTeacherName, line.DestSlot);
    return QString();
}

void TSwapList::Append(const TSwapLine &l)
{
    // Opens the table for the first row, and again after Remove, RemoveChecked or Clear has closed
    // it.
    if (!FTable->Active())
        FTable->Open();
    // The values follow kIntFields and then kTextFields. The leading 0 adds the row unchecked, and
    // the lone empty string fills "swap_name".
    FTable->AppendRecord({0,
                          l.SrcClassId,
                          l.SrcTeacherId,
                          l.SrcPeriodId,
                          l.SrcWeeklyId,
                          l.SrcLesson,
                          l.DestClassId,
                          l.DestTeacherId,
                          l.DestPeriodId,
                          l.DestWeeklyId,
                          l.DestLesson,
                          l.SrcCourseName,
                          l.SrcTeacherName,
                          l.SrcClassName,
                          l.SrcSlot,
                          QString(),
                          l.DestCourseName,
                          l.DestTeacherName,
                          l.DestClassName,
                          l.DestSlot});
}

bool TSwapList::Remove(const TSwapLine &line)
{
    for (int r = 0; r < Count(); ++r)
        if (LineAt(r).SameSwap(line)) {
            // Record numbers start at 1 and rows at 0, hence the + 1.
            FTable->SetRecNo(r + 1);
            FTable->Delete();
            // Closing the emptied table keeps the rule that an open table has rows.
            if (FTable->IsEmpty())
                FTable->Close();
            return true;
        }
    return false;
}

int TSwapList::RemoveChecked()
{
    if (!FTable->Active())
        return 0;
    const int checked = FTable->FieldIndex(S("checked"));
    int removed = 0;
    // Runs from the last row up, because a deletion shifts the rows after it. With rows 1 and 2
    // checked, a forward loop would delete row 1, find the old row 2 in its place and step past
    // it.
    for (int r = FTable->RecordCount() - 1; r >= 0; --r)
        if (FTable->RowValue(r, checked).toInt() == 1) {
            FTable->SetRecNo(r + 1);
            FTable->Delete();
            ++removed;
        }
    if (FTable->IsEmpty())
        FTable->Close();
    return removed;
}

void TSwapList::Clear()
{
    if (FTable->Active())
        FTable->EmptyDataSet();
    FTable->Close();
}

// Rows are replayed in list order, each on the timetable the earlier ones left. The labels
// returned name the swaps dropped from the list.
QStringList TSwapList::Reapply(TScheduleCore &core)
{
    QStringList gone;
    // A copy is walked because Remove changes the table inside the loop.
    const QList<TSwapLine> lines = Lines();
    for (const TSwapLine &l : lines) {
        const int classId = l.SrcClassId;
        // Both lessons must still stand where the row says and belong to one class; otherwise the
        // timetable is not touched for this row.
        bool ok = classId == l.DestClassId &&
                  ValueAt(core, classId, l.SrcPeriodId, l.SrcWeeklyId) == l.SrcLesson &&
                  ValueAt(core, classId, l.DestPeriodId, l.DestWeeklyId) == l.DestLesson;
        if (ok) {
            QString refusal;
            // Both slots are emptied before placing, since each lesson goes into the slot the
            // other one holds.
            core.SetCellValue(classId, l.SrcPeriodId, l.SrcWeeklyId, 0);
            core.SetCellValue(classId, l.DestPeriodId, l.DestWeeklyId, 0);
            // If the first placement is refused, the second is not tried. If only the second is
            // refused, the first lesson already stands in its new slot, which is why the undoing
            // below empties both slots again before it restores them.
            ok = core.PlaceLesson(l.SrcLesson, l.DestPeriodId, l.DestWeeklyId, refusal) &&
                 core.PlaceLesson(l.DestLesson, l.SrcPeriodId, l.SrcWeeklyId, refusal);
            if (!ok) {
                // Both lessons back where the stored timetable has them.
                core.SetCellValue(classId, l.SrcPeriodId, l.SrcWeeklyId, 0);
                core.SetCellValue(classId, l.DestPeriodId, l.DestWeeklyId, 0);
                core.SetCellValue(classId, l.SrcPeriodId, l.SrcWeeklyId, l.SrcLesson);
                core.SetCellValue(classId, l.DestPeriodId, l.DestWeeklyId, l.DestLesson);
            }
        }
        if (!ok) {
            // Removing the row keeps the list equal to what the working timetable shows, so a
            // refused swap is not saved with the rest.
            Remove(l);
            gone << l.Label();
        }
    }
    return gone;
}
