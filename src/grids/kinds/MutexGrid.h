#pragma once
// The slot grid of the mutual-exclusion views: for the rule chosen in the
// view's list it shows the school-wide forbidden and fixed slots (which
// cannot be marked) and one group of the rule's "互斥" marks, toggles and
// moves marks, undoes and redoes, and writes every change at once as
// course.mutex.line rows. The slot views use one grid (group 0), the
// period views two (period groups 1 and 2).
#include "grids/course/CourseGrid.h"

#include <functional>
#include <memory>

class TCourseMutexData;
class TQMemTable;

class TMutexGrid : public TCourseGrid
{
    Q_OBJECT
public:
    using TChangeEvent = std::function<void(TMutexGrid *sender)>;

    explicit TMutexGrid(QWidget *parent = nullptr);
    ~TMutexGrid() override;

    // After every change, undo, redo and reload.
    TChangeEvent OnChange;

    // Binds the grid to a line model and rule kind once; shows the
    // school-wide marks while no rule is chosen.
    void SetRuleSource(const QString &lineModel, int mutexType);
    // Makes a rule current (0: none) and reloads its marks; a group index
    // of 1 or more is kept and named in the title. The history is emptied.
    void SelectGroup(int ruleId, const QString &caption, int isGlobal, int groupIndex);
    // The bound rule again, as stored, under its current caption and global
    // flag, keeping the history: its commands check the stored rows
    // themselves when they run.
    void ReloadKeepingHistory(const QString &caption, int isGlobal);

    int RuleId() const { return FRuleId; }
    int MutexType() const { return FMutexType; }
    int GroupIndex() const { return FGroupIndex; }
    bool IsGlobal() const { return FIsGlobal != 0; }
    TCourseMutexData &Data() const { return *FData; }

    bool Undo() { return UndoRedo(true); }
    bool Redo() { return UndoRedo(false); }
    void ReloadAndLayout();
    // The marks of the current rule as stored.
    void Reload();
    // Every change is stored as it happens: when the stored lines still
    // match the cells nothing is written; when they differ, or the rule was
    // deleted meanwhile, the grid shows what is stored. True when they
    // matched.
    bool SaveAllMarks();
    // Asks, then deletes the group's lines of the current rule and reloads.
    void ClearAllRules();
    bool DeleteGroupLines(const QString &lineModel, int ruleId, int groupIndex);
    bool DeleteRules(TQMemTable &ruleList);
    // The clear dialog of the rule kind; reloads after its OK.
    void ShowClearRulesDialog();
    // Copies the current rule's marks to other rules through the copy
    // dialog, after a question.
    void CopyRulesToGroups();

protected:
    void AfterChange() override;
    bool AfterCellChange(const QList<TCourseGridData> &cells, int reason, int clickMoveType,
                         QString &message) override;
    bool CellClick(int weekdayIndex, int periodIndex, int action) override;
    bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering) override;

private:
    void SetCaption(const QString &caption, int isGlobal, int groupIndex);
    void LoadMarks();
    bool HasMarks();

    QString FLineModel;
    int FMutexType = 0;
    int FRuleId = 0;
    int FIsGlobal = 0;
    int FGroupIndex = 0;
    QString FCaption;
    std::unique_ptr<TCourseMutexData> FData;
};
