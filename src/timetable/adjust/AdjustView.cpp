/*
 * Carries out the actions shared by the adjustment views: locking, printing, re-scheduling one
 * class and taking a snapshot. The derived views choose which of them get a button, through the
 * Add helpers, and each action then works on the side it is handed or on the class side.
 * Re-scheduling goes through the one Job and Task pair that lives as long as the view. Refusals
 * and results are told in message boxes here, and the return values tell the caller whether
 * something was done.
 */
#include "timetable/adjust/AdjustView.h"

#include "controls/FlowLayout.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/ui/TaskDialog.h"
#include "coursedata/TimetableSnapshot.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/RunWeekCheck.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/ui/ScheduleTask.h"
#include "grids/schedule/ScheduleCellData.h"
#include "timetable/TimetablePrint.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Job is declared before Task in the class, so it already exists when the task takes its
// reference; swapping the two members would break this.
TAdjustView::TAdjustView(QWidget *parent)
    : THandScheduleView(parent), Job(std::make_unique<TAutoScheduler>()),
      Task(std::make_unique<TScheduleTask>(*Job, this))
{
}

TAdjustView::~TAdjustView()
{
    // The task stops and waits for the job before the job goes.
    Task.reset();
    Job.reset();
}

QPushButton *TAdjustView::AddButton(TTimetableSide *side, const char *caption,
                                    const std::function<void()> &action)
{
    // The side owns the button, while the view is the connection's context: the action is dropped
    // when either goes. The lambda keeps its own copy of the action, as the reference ends with
    // this call.
    auto *b = new QPushButton(S(caption), side);
    side->GridButtons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [action] { action(); });
    return b;
}

void TAdjustView::AddLockButtons(TTimetableSide *side)
{
    auto *lock = new QPushButton(S("锁定"), side);
    auto *unlock = new QPushButton(S("解锁"), side);
    // Positions 1 and 2 leave the layout's first item in front and put the unlock button right
    // after the lock button.
    side->TreeButtons->insertWidget(1, lock);
    side->TreeButtons->insertWidget(2, unlock);
    connect(lock, &QPushButton::clicked, this, [this, side] { SetLock(side, 1); });
    connect(unlock, &QPushButton::clicked, this, [this, side] { SetLock(side, 0); });
}

void TAdjustView::AddEngineChoice(TTimetableSide *side)
{
    // Radio buttons with the same parent exclude each other, so both need the side as parent. In a
    // view that never calls this the pointers stay null, and Reschedule then passes the same value
    // as for the fixed choice.
    rbRand = new QRadioButton(S("随机"), side);
    rbFixed = new QRadioButton(S("固定"), side);
    rbFixed->setChecked(true);
    side->GridButtons->addWidget(rbRand);
    side->GridButtons->addWidget(rbFixed);
}

bool TAdjustView::Print(TTimetableSide *side)
{
    if (!side || !side->TreeRows().Active() || side->TreeRows().IsEmpty())
        return false;
    TTimetablePrintOptions o;
    QString filter;
    if (side->IsClassSide()) {
        BuildClassNodeFilter(side->TreeRows(), filter);
        // The node filter is written on class_id, but the print options select by id, so the name
        // is replaced throughout the text. KeyField still takes the long name.
        o.Filter = filter.replace(QStringLiteral("class_id"), QStringLiteral("id"));
        o.KeyField = QStringLiteral("class_id");
        o.Category = QStringLiteral("classtimetable");
        o.Show.Course = o.Show.Teacher = o.Show.Place = true;
    } else {
        BuildTeacherNodeFilter(side->TreeRows(), filter);
        o.Filter = filter.replace(QStringLiteral("teacher_id"), QStringLiteral("id"));
        o.KeyField = QStringLiteral("teacher_id");
        o.Category = QStringLiteral("teachertimetable");
        o.Show.Class = o.Show.Course = o.Show.Place = true;
    }
    o.ChooseTemplate = true;
    o.ShowTimes = true;
    o.AllLessonsInSlot = false;
    QString refusal;
    // A false result with an empty refusal text ends without a box.
    if (PrintTimetables(*DataApi, o, &refusal))
        return true;
    if (!refusal.isEmpty())
        ShowMessageBox(refusal);
    return false;
}

int TAdjustView::Reschedule()
{
    TTimetableSide *side = ClassSide;
    if (!side || side->TreeRows().IsEmpty() || side->ObjectId() <= 0)
        return -1;
    TQMemTable &tree = side->TreeRows();
    if (tree.FieldByName(QStringLiteral("class_is_locked"))->AsInteger() == 1) {
        ShowMessageBox(S("当前班级[%1]班级课表已锁定，操作被取消").arg(side->ObjectName()));
        return -1;
    }
    // The job writes in one transaction: a cancel leaves the rows as they
    // were; a week the gate turns back is asked about after the run.
    const TWeekRunOutcome run = RunAskingWeek(
        *DataApi, *Job, ClassRescheduleRequest(side->ObjectId(), !rbRand || !rbRand->isChecked()),
        {side->ObjectId()}, [this] { return Task->Run(); });
    // The dialog's result counts only if the run stands. Otherwise it becomes Rejected, even after
    // an accepted dialog, and the other views are not told.
    int result = run.Result;
    if (!run.Stands) {
        result = QDialog::Rejected;
        if (!run.Error.isEmpty())
            ShowMessageBox(run.Error);
    }
    // Both grids are read again whatever the result was; only an accepted run is passed on to
    // other views.
    RefreshBothGrids();
    if (result == QDialog::Accepted)
        TellOtherViews();
    return result;
}

void TAdjustView::ManualSave()
{
    // Each move was written when it was made; writing the working timetable
    // again would undo what other views changed since it was read.
    ShowMessageBox(S("手动保存课表成功"));
    ReloadAll();
}

bool TAdjustView::TakeSnapshot()
{
    if (ConfirmDeclined(S("确认要对前课表做快照吗？"), 0))
        return false;
    QString msg;
    // A failure without a text of its own is reported as there being no scheduled timetable.
    if (!SaveTimetableSnapshot(*DataApi, nullptr, &msg)) {
        ShowMessageBox(msg.isEmpty() ? S("当前没有已排课表，无法保存快照") : msg);
        return false;
    }
    ShowMessageBox(S("快照成功"));
    return true;
}
