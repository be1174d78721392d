#pragma once
// The pre-scheduling views: lessons fixed by hand before an automatic run
// (schedule_type 1 rows) on a class grid, a teacher grid, or both side by
// side following each other. Fixed lessons only: scheduled rows stay.
#include "rules/side/HandScheduleView.h"

class QPushButton;
class QTreeView;
class TDataGrid;

// The buttons a side of a pre-scheduling view adds to its grid row.
struct TPreScheduleButtons {
    QPushButton *btnMakeTimeTable = nullptr; // "生成课表"
    QPushButton *btnClearSel = nullptr;      // "清空所选"
    QPushButton *btnClearCur = nullptr;      // "清除当前"
};

class TPreScheduleView : public THandScheduleView
{
    Q_OBJECT
public:
    explicit TPreScheduleView(QWidget *parent = nullptr);

    TPreScheduleButtons ClassButtons, TeacherButtons;

protected:
    void AddSideButtons(TTimetableSide *side, TPreScheduleButtons &buttons);
};

// 班级教师双表固排: a class grid and a teacher grid.
class Tfrmclassteacherpreschedule : public TPreScheduleView
{
    Q_OBJECT
public:
    explicit Tfrmclassteacherpreschedule(QWidget *parent = nullptr);

protected:
    void InitView() override;
};

// 班级单表固排: a class grid with the plan, merge and batch tools.
class Tfrmclasspreschedule : public TPreScheduleView
{
    Q_OBJECT
public:
    explicit Tfrmclasspreschedule(QWidget *parent = nullptr);

    QPushButton *btnClassHours = nullptr; // "授课计划"
    QPushButton *btnMergeClass = nullptr; // "合班设置"
    QPushButton *btnBatchAdd = nullptr;   // "批量添加"

protected:
    void InitView() override;
};

// 教师单表固排: a teacher grid.
class Tfrmteacherpreschedule : public TPreScheduleView
{
    Q_OBJECT
public:
    explicit Tfrmteacherpreschedule(QWidget *parent = nullptr);

protected:
    void InitView() override;
};

// 班级教师总表预排: the layout of classes and teachers with their lesson
// grids; it loads nothing.
class Tfrmclassteacherglobalpre : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit Tfrmclassteacherglobalpre(QWidget *parent = nullptr);

    QTreeView *DBTreeClass = nullptr;
    QTreeView *DBTreeTeacher = nullptr;
    TDataGrid *dbgrdhclasshours = nullptr;
    TDataGrid *dbgrdhteacherhours = nullptr;

protected:
    void InitView() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *FClassHalf = nullptr;
};

void RegisterPreScheduleViews();
