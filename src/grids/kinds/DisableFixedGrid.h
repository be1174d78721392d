#pragma once
// The forbidden and fixed slot grid of the rule views: for the rule object
// chosen in the view's list it shows the school-wide marks and the object's
// own marks, toggles a slot between free, "禁排" and a fixed course, moves
// marks by dragging, undoes and redoes, and writes every change at once as
// course.disable.line rows. It also runs the views' rule-wide commands:
// save, clear, the clear dialog, copy to other objects, batch add, delete.
#include "grids/course/CourseGrid.h"

#include <functional>
#include <memory>

class TCourseDisableFixedData;
class TQMemTable;

class TDisableFixedGrid : public TCourseGrid
{
    Q_OBJECT
public:
    // Only the class view answers it: the id and name of the course chosen
    // in its course list (1 "禁排" when that list is empty).
    using TGetDisableType = std::function<void(int &disableType, QString &courseName)>;
    using TChangeEvent = std::function<void(TDisableFixedGrid *sender)>;

    explicit TDisableFixedGrid(QWidget *parent = nullptr);
    ~TDisableFixedGrid() override;

    TGetDisableType OnGetDisableType;
    // After every change, undo, redo and reload (the views set their undo
    // and redo buttons from it).
    TChangeEvent OnChange;

    // Binds the grid to a rule model and kind once; shows the school-wide
    // marks while no rule is chosen.
    void SetRuleSource(const QString &lineModel, const QString &keyField, const QString &kindCaption,
                       int disableType);
    // Makes a rule current (0: none) and reloads its marks; the history is
    // emptied.
    void SelectObject(int ruleId, const QString &caption);
    // The marks of the current rule as stored, on the same object.
    void Reload();
    // The same, keeping the history: its commands check the stored rows
    // themselves when they run.
    void ReloadKeepingHistory();

    int RuleId() const { return FRuleId; }
    int DisableType() const;
    QString KindCaption() const { return FKindCaption; }
    TCourseDisableFixedData &Data() const { return *FData; }

    bool Undo() { return UndoRedo(true); }
    bool Redo() { return UndoRedo(false); }
    // Every change is stored as it happens: when the stored lines still
    // match the cells nothing is written; when they differ, or the rule was
    // deleted meanwhile, the grid shows what is stored. True when they
    // matched.
    bool SaveChanges();
    // Asks, then deletes every line of the current rule and reloads.
    void ClearObjectRules();
    // The clear dialog of the rule kind; reloads after its OK.
    void ShowClearRulesDialog();
    // Copies the stored marks of the current rule to other rules of its kind
    // through the copy dialog, after a question.
    void CopyRulesToObjects();
    // The batch-add dialog for the current rule; reloads after its OK.
    bool ShowBatchAddSections();
    bool DeleteRules(TQMemTable &ruleList);

protected:
    void AfterChange() override;
    bool AfterCellChange(const QList<TCourseGridData> &cells, int reason, int clickMoveType,
                         QString &message) override;
    bool CellClick(int weekdayIndex, int periodIndex, int action) override;
    bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering) override;

private:
    void LoadMarks(int ruleId);
    // Brings the grid in line with the stored lines; true when it already was.
    bool SyncWithStored();
    bool HasMarks();

    std::unique_ptr<TCourseDisableFixedData> FData;
    QString FKindCaption;
    QString FObjectCaption;
    int FRuleId = 0;
    QString FLineModel;
    QString FKeyField;
};
