/*
 * Edits the school-wide day plan in memory: weekdays, periods per part of the day, and the marks
 * on their slots. Marks live in two places, in the cells for shown slots and in the data object's
 * held marks by slot key, so that they survive a layout that no longer shows their slot. Each
 * change of plan therefore keeps the shown marks first, then rebuilds periods and layout, empties
 * the history and applies the held marks again. SaveAll writes everything together; the two time
 * dialogs need weekdays and periods stored beforehand, so those commands save the calendar first.
 */
#include "grids/kinds/SectionGrid.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridUnRedo.h"
#include "shell/session/MenuCommands.h"

#include <QListWidget>
#include <QUndoStack>

namespace
{

// Every mark of the plan removed at once; undo brings back the shown cells
// and the marks held for slots not shown.
class TClearSchoolMarksCommand : public TCourseGridCommand
{
public:
    TClearSchoolMarksCommand(TCourseGrid &grid, TCourseSchoolDisableFixedData &data,
                             QList<TCourseGridData> before, QList<TCourseGridData> after,
                             TSchoolMarks heldBefore)
        : TCourseGridCommand(grid, std::move(before), std::move(after), QStringLiteral("清空")), FData(data),
          FHeldBefore(std::move(heldBefore))
    {
    }
    // The value of a change in place; the rule grids use 2 for a move between two cells.
    int ClickMoveType() const override { return 1; }

protected:
    void Restore(bool undo) override
    {
        TCourseCellData &cells = FGrid.GetCellData();
        for (const TCourseGridData &rec : undo ? FBefore : FAfter)
            cells.StoreCell(rec.section_period_id, rec.weekly_id, rec);
        // Held marks have to follow the cells in both directions. If redo left them, the next
        // rebuild would bring the cleared marks back; if undo left them empty, marks of slots not
        // shown would be lost.
        FData.SetHeldMarks(undo ? FHeldBefore : TSchoolMarks());
    }

private:
    TCourseSchoolDisableFixedData &FData;
    TSchoolMarks FHeldBefore;
};

} // namespace

TSectionGrid::TSectionGrid(QWidget *parent)
    : TCourseGrid(parent), FData(std::make_unique<TCourseSchoolDisableFixedData>())
{
    GetCellData().SetKindCode(CourseGridKind::SchoolPlan);
    GetCellData().LoadCourses();
    FData->SetCellData(&GetCellData());
    // The marks reach the database with the dialog's OK only.
    SetNotifyOnWrite(false);
    setAccessibleName(QStringLiteral("全校禁排与公共课程"));
}

TSectionGrid::~TSectionGrid() = default;

void TSectionGrid::LoadWeekdayList(QListWidget *list, bool weekend)
{
    FData->ReloadCalendar();
    FillWeekdayList(list, weekend);
}

// Fills the list in the order of the weekday table, which StoreWeekdayChecks relies on to match
// rows to records. Without a list the weekdays are still loaded.
void TSectionGrid::FillWeekdayList(QListWidget *list, bool weekend)
{
    GetCellData().LoadWeekdays(weekend);
    if (!list)
        return;
    list->clear();
    const TQMemTable &days = GetCellData().Weekdays();
    const int fn = days.FieldIndex(QStringLiteral("name"));
    const int fa = days.FieldIndex(QStringLiteral("active"));
    for (int i = 0; i < days.RecordCount(); ++i) {
        auto *item = new QListWidgetItem(days.RowValue(i, fn).toString(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only an active value of 1 gives a tick; an empty field reads as 0 and stays unticked.
        item->setCheckState(days.RowValue(i, fa).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

// Rows and records are matched by position, up to the shorter of the two. Without a list the
// active flags stay as they are.
void TSectionGrid::StoreWeekdayChecks(QListWidget *list)
{
    if (!list)
        return;
    TQMemTable &days = GetCellData().Weekdays();
    for (int i = 0; i < list->count() && i < days.RecordCount(); ++i) {
        // Record numbers start at 1 and list rows at 0, so row 0 belongs to record 1.
        days.SetRecNo(i + 1);
        days.Edit();
        days.FieldByName(QStringLiteral("active"))
            ->SetAsInteger(list->item(i)->checkState() == Qt::Checked ? 1 : 0);
        days.Post();
    }
}

bool TSectionGrid::ApplyPlanSettings(int morningReading, int nightStudy, int morning, int afternoon,
                                     int evening, QListWidget *list, bool weekdaysAsColumns,
                                     bool reloadWeekdays, bool weekend)
{
    TSettings::Load();
    // The shown marks are held by slot key before the cells are rebuilt.
    if (FBuilt)
        FData->KeepShownMarks();
    if (reloadWeekdays)
        FillWeekdayList(list, weekend);
    // Runs after a possible refill, so freshly loaded ticks are written back unchanged; without a
    // refill the user's own ticks reach the table here, before the layout is built.
    StoreWeekdayChecks(list);
    // The parameters come in another order than the fields: a call with 1, 2, 4, 3, 0 means one
    // morning reading, two night study, four morning, three afternoon and no evening lessons, and
    // is stored as {1, 4, 3, 0, 2}.
    FCounts = TPlanCounts{morningReading, morning, afternoon, evening, nightStudy};
    FWeekdaysAsColumns = weekdaysAsColumns;
    return Rebuild();
}

// The caller must have kept the shown marks, because the cells are marked anew from the held ones.
// When the periods cannot be rebuilt, the old layout and history stay.
bool TSectionGrid::Rebuild()
{
    if (!FData->RebuildPeriods(FCounts))
        return false;
    BuildLayout(FWeekdaysAsColumns);
    FBuilt = true;
    // The history names slots of the former layout.
    ClearUndo();
    LoadMarks();
    UpdateLayout();
    return true;
}

bool TSectionGrid::LoadMarks()
{
    // The stored lines are read only until a load succeeds. Later rebuilds use the held marks,
    // since reading again would overwrite edits not yet saved.
    if (!FData->LinesLoaded() && !FData->LoadLines())
        return false;
    FData->ApplyMarks();
    RefreshAfterChange(true);
    AfterChange();
    return true;
}

// False means the user declined; having nothing to clear still counts as done.
bool TSectionGrid::ClearAllRules()
{
    if (ConfirmDeclined(QStringLiteral("是否确认所有设置?"), 0))
        return false;
    TCourseCellData &cells = GetCellData();
    QList<TCourseGridData> before, after;
    // Only collects here; the cells are written after the loop, so the list being walked does not
    // change under it.
    for (const TCourseGridData &rec : cells.Cells()) {
        if (rec.is_schedule <= 0)
            continue;
        TCourseGridData cleared = rec;
        cleared.disable_name.clear();
        cleared.disable_type = CourseMark::Own;
        cleared.is_schedule = 0;
        before << rec;
        after << cleared;
    }
    const TSchoolMarks held = FData->HeldMarks();
    // Both must be empty. With the evening lessons set to 0, for example, no shown cell may be
    // marked while evening marks are still held, and those have to be cleared too.
    if (before.isEmpty() && held.isEmpty())
        return true;
    // The command's first redo does nothing: the change is made here.
    for (const TCourseGridData &rec : std::as_const(after))
        cells.StoreCell(rec.section_period_id, rec.weekly_id, rec);
    FData->SetHeldMarks(TSchoolMarks());
    // The undo stack takes ownership of the command. It gets copies from before the change,
    // including the held marks just emptied.
    UndoStack().push(new TClearSchoolMarksCommand(*this, *FData, before, after, held));
    RefreshAfterChange(true);
    AfterChange();
    return true;
}

bool TSectionGrid::SaveAll()
{
    return FData->SaveAll();
}

// Returns true only when the dialog was accepted. After a cancel the calendar saved for it stays
// stored.
bool TSectionGrid::SaveAndEditSectionTimes(const TSettingValues &settings)
{
    // A refused save has said why; the dialog would write periods beside
    // counts that were not stored.
    if (!FData->SaveCalendar(settings))
        return false;
    const bool ok = ShowSectionTimeSetting();
    // The captions show the times just edited.
    if (ok && FBuilt) {
        // Must come before Rebuild, which clears every cell's marks and refills them from the held
        // ones.
        FData->KeepShownMarks();
        Rebuild();
    }
    return ok;
}

// Takes the same path as the section times. The full rebuild is needed because the period table
// itself may have changed, not just its captions.
bool TSectionGrid::SaveAndEditBreakTimes(const TSettingValues &settings)
{
    // A refused save has said why; the dialog would write periods beside
    // counts that were not stored.
    if (!FData->SaveCalendar(settings))
        return false;
    const bool ok = ShowClassBreakTime();
    // Public periods added or removed there join their lessons.
    if (ok && FBuilt) {
        FData->KeepShownMarks();
        Rebuild();
    }
    return ok;
}

void TSectionGrid::AfterChange()
{
    if (OnChange)
        OnChange(this);
}

// No rule has to be chosen here, so the result is always false. With a handler the old brush is
// cleared before the new name and type are set; without one it stays as it is.
bool TSectionGrid::CellClick(int, int, int)
{
    if (OnGetMarkType) {
        int value = 0;
        QString text;
        OnGetMarkType(value, text);
        GetCellData().ClearBrush();
        GetCellData().SetBrushString(QStringLiteral("course_name"), text);
        GetCellData().SetBrushInt(QStringLiteral("disable_fixed_type"), value);
    }
    return false;
}
