#pragma once
// The forbidden-slot view of one kind (class, class course, course, teacher
// group, teacher, class teacher, place): the groups of the kind, the
// current group's objects and its marks on a TDisableFixedGrid, the slot
// commands and the kind's information buttons. The class view adds the
// mark list ("禁排" and the public courses) from which a toggle takes its
// mark, and the total row.
#include "rules/common/RuleGroupView.h"

class QPushButton;
class QTabWidget;
class TDataGrid;
class TDisableFixedGrid;
class TBaseDBGridEh;
struct TDisableKind;

class TDisableRuleView : public TRuleGroupView
{
    Q_OBJECT
public:
    explicit TDisableRuleView(const TDisableKind &kind, QWidget *parent = nullptr);
    ~TDisableRuleView() override;

    const TDisableKind &Kind() const { return FKind; }
    TDisableFixedGrid *Grid() const { return FGrid; }

    QPushButton *btnClear = nullptr;
    QPushButton *btnClearAll = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnUndo = nullptr;
    QPushButton *btnRedo = nullptr;
    QPushButton *btnBatchAdd = nullptr;
    // Class view only.
    QWidget *pnlLftMain = nullptr;
    QWidget *tsCourse = nullptr;
    QPushButton *btnPublicCourse = nullptr;
    QPushButton *btnqueryPublicCourse = nullptr;
    TDataGrid *dbgrdhcourse = nullptr;
    // The mark list (course_id, course_name); empty in the other views.
    std::unique_ptr<TQMemTable> dscourse;

    // The mark a toggle places: the mark list's current row.
    void GetCurrentMark(int &value, QString &name) const;
    // After a click on a cell: the mark list follows the cell's mark.
    void LocateCellMark();
    void LoadMarkList();

    void btndeleteClick() override;
    void btnClearClick();
    void btnClearAllClick();
    void btnCopyClick();
    void btnBatchAddClick();
    void btnUndoClick();
    void btnRedoClick();
    void btnPublicCourseClick();
    void btnqueryPublicCourseClick();

protected:
    void InitView() override;
    bool LoadGroupList() override;
    void ShowGroup(int groupId, bool sameGroup) override;
    int ShownGroupId() const override;
    bool RunEditor(int mode) override;
    void UpdateButtons() override;
    void showEvent(QShowEvent *e) override;

private:
    void SetUpGroupGrids();
    void SetUpSlotBar();
    void SetUpMarkList();
    void UpdateUndoRedoButtons();

    const TDisableKind &FKind;
    TDisableFixedGrid *FGrid = nullptr;
    std::unique_ptr<TBaseDBGridEh> FCourseGridHelper;
};
