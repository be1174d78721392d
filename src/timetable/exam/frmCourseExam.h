/*
 * Declares a view whose control pointers stay null until InitView has made the widgets, which
 * belong to their Qt parents; dsmain is owned by the view itself from construction on. Editing and
 * copying share OpenEditor, and LoadSchedules is the single place where the list is read.
 */
#pragma once
// 考试日程管理: the list of exam schedules with add, edit, copy and delete,
// and the empty day-by-session table of the current schedule.
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QPushButton;
class QTabWidget;
class TDataGrid;
class TExamGrid;
class TQMemTable;

class Tfrmcourseexam : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit Tfrmcourseexam(QWidget *parent = nullptr);
    ~Tfrmcourseexam() override;

    QTabWidget *pcMain = nullptr;
    QPushButton *btnadd = nullptr;
    QPushButton *btndelete = nullptr;
    QPushButton *btnedit = nullptr;
    QPushButton *btnquery = nullptr;
    QPushButton *btnCopy = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    QWidget *tsMain = nullptr;
    TExamGrid *ExamGrid = nullptr;
    std::unique_ptr<TQMemTable> dsmain;

    void LoadSchedules();
    void ShowSessionTable();
    void btnaddClick();
    void btneditClick() { OpenEditor(false); }
    void btnCopyClick() { OpenEditor(true); }
    void btndeleteClick();
    void btnqueryClick() { LoadSchedules(); }

protected:
    void InitView() override;
    // Both arguments are ignored: a refresh reloads the whole list.
    void RefreshView(int code, int param) override { LoadSchedules(); }

private:
    void OpenEditor(bool copy);
    bool m_loading = false;
};
