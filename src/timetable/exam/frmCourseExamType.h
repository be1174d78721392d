#pragma once
// 日程项目设置: each active exam schedule with the departments and grades
// below it; a grade shows its exam items on the day-by-session table, and a
// double click on a session cell edits that cell's item.
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QPushButton;
class QTreeView;
class TExamGrid;
class TMemTreeModel;
class TQMemTable;

class Tfrmcourseexamtype : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit Tfrmcourseexamtype(QWidget *parent = nullptr);
    ~Tfrmcourseexamtype() override;

    QPushButton *btnquery = nullptr;
    QTreeView *DBTree = nullptr;
    QWidget *tsMain = nullptr;
    TExamGrid *ExamGrid = nullptr;
    std::unique_ptr<TQMemTable> dscategory;
    std::unique_ptr<TQMemTable> dsschedule;

    void LoadTree();
    void ShowGradeSchedule();
    void FillCells(int scheduleId, int gradeId);
    void EditCell();
    void btnqueryClick() { LoadTree(); }
    // Moves the tree to its table row (0-based).
    void SelectTreeRow(int row);

protected:
    void InitView() override;
    void RefreshView(int code, int param) override { LoadTree(); }

private:
    TMemTreeModel *m_treeModel = nullptr;
    bool m_loading = false;
};
