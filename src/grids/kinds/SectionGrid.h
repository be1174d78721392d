#pragma once
// The school-wide day plan grid of the school settings dialog: the counts of
// lessons per part of the day and the weekday ticks become the grid's
// periods and weekdays, and slots are marked forbidden ("禁排") or fixed to
// a public course for the whole school. Nothing is written until SaveAll,
// the dialog's OK: marks live in the cells (and, for slots not shown at the
// moment, in the data object) and undo and redo act on the cells only.
#include "grids/course/CourseGrid.h"
#include "grids/kinds/CourseSchoolDisableFixedData.h"

#include <functional>
#include <memory>

class QListWidget;

class TSectionGrid : public TCourseGrid
{
    Q_OBJECT
public:
    // Value 1 marks forbidden; a course id marks that public course, Text
    // being its name.
    using TGetMarkTypeEvent = std::function<void(int &value, QString &text)>;

    explicit TSectionGrid(QWidget *parent = nullptr);
    ~TSectionGrid() override;

    // After every change of the marks (toggle, move, undo, redo, clear, load).
    TNotifyEvent OnChange;
    TGetMarkTypeEvent OnGetMarkType;

    TCourseSchoolDisableFixedData &GetData() const { return *FData; }

    // Reloads the calendar and fills the list with the weekdays of the set
    // (weekend: the "大周" days), ticked when active.
    void LoadWeekdayList(QListWidget *list, bool weekend);
    // Settings reloaded, weekdays (re)filled and their ticks stored, periods
    // rebuilt from the counts, layout built, marks put back by slot key.
    // False (grid unchanged) when the periods could not be rebuilt.
    bool ApplyPlanSettings(int morningReading, int nightStudy, int morning, int afternoon, int evening,
                           QListWidget *list, bool weekdaysAsColumns, bool reloadWeekdays, bool weekend);
    // Asks "是否确认所有设置?"; on OK every mark goes, as one undoable step.
    // False when declined.
    bool ClearAllRules();
    bool Undo() { return UndoRedo(true); }
    bool Redo() { return UndoRedo(false); }
    // Settings, weekdays, periods and marks in one transaction.
    bool SaveAll();
    // Weekdays and periods are saved first, with the settings that count
    // them: those dialogs edit stored rows.
    bool SaveAndEditSectionTimes(const TSettingValues &settings = {});
    bool SaveAndEditBreakTimes(const TSettingValues &settings = {});

protected:
    void AfterChange() override;
    bool CellClick(int weekdayIndex, int periodIndex, int action) override;

private:
    void FillWeekdayList(QListWidget *list, bool weekend);
    void StoreWeekdayChecks(QListWidget *list);
    bool Rebuild();
    bool LoadMarks();

    std::unique_ptr<TCourseSchoolDisableFixedData> FData;
    TPlanCounts FCounts;
    bool FWeekdaysAsColumns = true;
    bool FBuilt = false;
};
