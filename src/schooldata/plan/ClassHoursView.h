#pragma once
// "教学授课计划": the teaching plan, one grid row per plan record, filtered
// by a node of the department > grade > class tree or of the teacher group >
// teacher tree and by a search text. Plan records are added, copied, edited
// and deleted here (through the class-hours editor), the plan is imported
// and exported, the school lists open from the tool bar, and one class's
// plan is copied to other classes. The side pages maintain grades and
// teachers.
#include "shell/baseforms/frmbasetview.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TPlanTreePage;
class TQMemTable;
struct TPlanNameColumns;

class Tfrmcourseclasshours : public Tfrmbasetview
{
    Q_OBJECT
public:
    explicit Tfrmcourseclasshours(QWidget *parent = nullptr);
    ~Tfrmcourseclasshours() override;

    // The model whose view serves the plan rows; also the editor's.
    QString ModelName;

    std::unique_ptr<TQMemTable> dsmain; // plan rows shown in dbgrdhMain
    TDataGrid *dbgrdhMain = nullptr;
    QLineEdit *edttext = nullptr;
    QPushButton *btnquery = nullptr;
    QPushButton *btnCopyToClassHours = nullptr;
    QPushButton *btnquerycategory = nullptr;
    QTabWidget *pcRgt = nullptr;
    TPlanTreePage *tsgroup = nullptr;   // 学部>年级>班级
    TPlanTreePage *tsteacher = nullptr; // 教研组>教师

    // The class the copy command copies from (0: none) and its name.
    int RememberedClass = 0;
    QString RememberedClassText;

    // Handlers and commands, public so that tests drive them as a user would.
    void RefreshPlanList();
    void ReloadClassTreeAndList();
    void ReloadTeacherTreeAndList();
    // Rebuilds the plan rows' name texts, then queries the grid again.
    void RefreshNames();
    void NewPlanRow();
    void EditPlanRow(bool copy);
    void DeletePlanRows();
    void ImportPlan();
    bool ExportPlan(bool listLayout);
    void ClearIncompleteRows();
    void UpdateCopyButton();
    void CopyToOtherClasses();
    bool TreesReady() const { return m_treesReady; }
    bool Stale() const { return m_stale; }

    // Side pages.
    void NewGrade();
    void EditGrade();
    void DeleteGrade();
    void ImportGrades();
    void ImportGradeTable(TQMemTable &rows);
    bool ExportGrades();
    void NewTeacher();
    void EditTeacher();
    void DeleteTeacher();
    void ImportTeachers();
    void ImportTeacherTable(TQMemTable &rows);
    bool ExportTeachers();

protected:
    void InitToolBar() override;
    void InitView() override;
    void RefreshView(int code, int param) override;
    void DataChanged() override;
    void showEvent(QShowEvent *e) override;

private:
    void buildControls();
    void buildGrid();
    void registerActions();
    void applyColumns(const TPlanNameColumns &columns);
    void afterEditor(bool accepted, int recordId);
    void pageChanged();
    void reloadClassTree();
    void reloadTeacherTree();

    bool m_treesReady = false;
    bool m_shownOnce = false;
    bool m_stale = false;
};
