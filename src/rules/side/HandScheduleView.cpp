/*
 * Runs a page on which one or two timetable sides work over a single schedule core owned by the
 * view. BuildSides creates the sides and routes their refresh, lock and double-click events back
 * here; the first show then loads everything through ReloadAll. Actions that write (edit, clear,
 * lock) go to the core or the data layer first, then reload the sides from what was stored. Since
 * the core is shared, it is loaded through one side and the other side just redraws from it.
 */
#include "rules/side/HandScheduleView.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/launch/ClassHoursLaunchers.h"
#include "grids/launch/TimetableToolLaunchers.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/prefix/ClearTimetableWrites.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"

#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

THandScheduleView::THandScheduleView(QWidget *parent)
    : Tfrmbaseeview(parent), FCore(std::make_unique<TScheduleCore>())
{
}

THandScheduleView::~THandScheduleView()
{
    // The follower holds the sides; the sides hold the core.
    Follow.reset();
    // The sides are children of the splitter, so they die here while FCore, a member, still
    // exists. Left to QWidget's own child clean-up they would go after the core they refer to.
    delete Halves;
    Halves = nullptr;
}

void THandScheduleView::BuildSides(int mode, const TSideLook *classLook, const TSideLook *teacherLook)
{
    FMode = mode;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Halves = new QSplitter(Qt::Horizontal, this);
    Halves->setChildrenCollapsible(false);
    layout->addWidget(Halves, 1);
    auto make = [this, mode](const TSideLook &look) {
        // The look is copied so that the view's mode replaces whatever mode the caller's look
        // carries; the core and every side must work in the same mode.
        TSideLook l = look;
        l.Mode = mode;
        auto *side = new TTimetableSide(l, *FCore, *DataApi, Halves);
        Halves->addWidget(side);
        connect(side->btnRefresh, &QPushButton::clicked, this, [this, side] { ReloadSide(side); });
        side->OnLockToggled = [this, side](TTimetableSide *) { ReloadSide(side); };
        side->OnLessonDoubleClicked = [this](TTimetableSide *s) { EditLesson(s); };
        return side;
    };
    if (classLook)
        ClassSide = make(*classLook);
    if (teacherLook)
        TeacherSide = make(*teacherLook);
    // The follower needs both sides. With one side Follow stays null, and ReloadAll then lets a
    // lone teacher side load its own lessons.
    if (ClassSide && TeacherSide)
        Follow = std::make_unique<TSideFollow>(*ClassSide, *TeacherSide);
}

void THandScheduleView::ReloadAll()
{
    EnsureCreated();
    // While this is false RefreshView returns at once, so a notice arriving during the reload
    // cannot start a second one.
    FLoaded = false;
    // Both sides read the same core, so loading it through one of them serves both; the Reload
    // calls below therefore pass false for the core.
    if (ClassSide)
        ClassSide->ReloadCore();
    else if (TeacherSide)
        TeacherSide->ReloadCore();
    if (ClassSide)
        ClassSide->Reload(false);
    // A following teacher side loads its lessons once, for the teacher of
    // the class side's lesson; its own teacher's only when it follows none.
    if (TeacherSide)
        TeacherSide->Reload(false, !Follow);
    // TeacherFollowsClass loads the teacher's list itself when it succeeds. It returns false when
    // the class side has no lesson, or the lesson no teacher that can be shown, and the teacher
    // side then needs its own load.
    if (Follow && !Follow->TeacherFollowsClass())
        TeacherSide->LoadLessons();
    RulesChanged = false;
    FLoaded = true;
}

void THandScheduleView::ReloadSide(TTimetableSide *side)
{
    if (!side)
        return;
    side->Reload(true);
    // The other side shows the same working timetable again.
    TTimetableSide *other = side == ClassSide ? TeacherSide : ClassSide;
    // The core was reloaded by the first side, so the other one needs neither its layout nor its
    // tree again. In a view with one side this is null.
    if (other)
        other->LoadLessons();
}

bool THandScheduleView::EditLesson(TTimetableSide *side)
{
    const int lesson = side ? side->CurrentLesson() : 0;
    if (lesson <= 0)
        return false;
    TQMemTable row;
    if (!OpenClassHoursSummary(*DataApi, row, QStringLiteral(" id =%1 ").arg(lesson)))
        return false;
    int saved = 0;
    if (!EditClassHoursRecord(&row, saved, false))
        return false;
    ReloadSide(side);
    // A saved id of zero falls back to the edited lesson: editing 1200 with saved 0 returns to
    // 1200. SelectLesson moves the row without raising the lesson event, so the grid has to be
    // refreshed by hand for its candidate marks to match.
    side->SelectLesson(saved > 0 ? saved : lesson);
    side->RefreshGrid();
    TellOtherViews();
    return true;
}

// Lighter than ReloadAll: trees and grid layouts stay as they are. Each LoadLessons ends by
// redrawing its own grid.
void THandScheduleView::RefreshBothGrids()
{
    if (ClassSide)
        ClassSide->ReloadCore();
    else if (TeacherSide)
        TeacherSide->ReloadCore();
    if (ClassSide)
        ClassSide->LoadLessons();
    if (TeacherSide)
        TeacherSide->LoadLessons();
}

// Returns true only after something was cleared. Class rows, and a teacher's fixed lessons, go
// through the core; a teacher's scheduled lessons take the route below, which leaves lessons in
// locked classes alone. Both sides are redrawn because a lesson belongs to a class and a teacher
// at once.
bool THandScheduleView::ClearCurrent(TTimetableSide *side)
{
    if (!side || side->TreeRows().IsEmpty())
        return false;
    // The timetable refuses a locked class or teacher; fixed lessons do not ask.
    const bool checkLock = FMode == ScheduleMode::Scheduled;
    bool cleared = false;
    if (side->IsClassSide())
        cleared = FCore->ClearClassTimetable(side->TreeRows(), FMode, checkLock);
    else if (FMode == ScheduleMode::Scheduled)
        cleared = ClearTeacherTimetable(side);
    else
        cleared = FCore->ClearTeacherTimetable(side->TreeRows(), FMode, checkLock);
    if (!cleared)
        return false;
    RefreshBothGrids();
    TellOtherViews();
    return true;
}

bool THandScheduleView::ClearTeacherTimetable(TTimetableSide *side)
{
    TQMemTable &tree = side->TreeRows();
    // A group node has no teacher id, so nothing is cleared from there.
    const int teacherId = side->ObjectId();
    if (teacherId <= 0)
        return false;
    if (tree.FieldByName(QStringLiteral("teacher_is_locked"))->AsInteger() == 1) {
        ShowMessageBox(QStringLiteral("当前教师[%1]教师课表已锁定，操作被取消").arg(side->ObjectName()));
        return false;
    }
    if (ConfirmDeclined(QStringLiteral("是否确认清除当前教师[%1]排课?").arg(side->ObjectName()), 0))
        return false;
    // The teacher's lessons in locked classes stay, and their classes are named.
    const TToolOutcome outcome = ClearTeacherTimetableRows(*DataApi, {teacherId}, TPeriodKinds{});
    // Refusals mean that nothing was written, while notes accompany a batch that ran and name what
    // it left out, so one or the other is shown.
    if (!outcome.Refusals.isEmpty()) {
        QString text;
        for (const QString &line : outcome.Refusals)
            text += BulletLine(line);
        ShowTextWindow(text);
    } else if (!outcome.Notes.isEmpty()) {
        ShowMessageBox(outcome.Notes.join(QStringLiteral("\r\n")));
    }
    return outcome.Written;
}

bool THandScheduleView::ClearSelected(TTimetableSide *side)
{
    if (!side)
        return false;
    bool ok = false;
    if (FMode == ScheduleMode::Fixed)
        ok = side->IsClassSide() ? ShowClearClassFixedDialog(FMode) : ShowClearTeacherFixedDialog(FMode);
    else
        ok = side->IsClassSide() ? ShowClearClassTimetableDialog() : ShowClearTeacherTimetableDialog();
    if (ok)
        RefreshBothGrids();
    return ok;
}

bool THandScheduleView::SetLock(TTimetableSide *side, int state)
{
    if (!side || !side->TreeRows().Active() || side->TreeRows().IsEmpty())
        return false;
    if (!SetLockStateByTreeNode(*DataApi, side->TreeRows(), state, side->KeyField()))
        return false;
    // The lock shown on a side is read from its tree row, so the tree has to be loaded again
    // before the new state appears.
    ReloadSide(side);
    TellOtherViews();
    return true;
}

void THandScheduleView::TellOtherViews()
{
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, false);
}

void THandScheduleView::RefreshView(int code, int param)
{
    // Another view changed the timetable: this one shows what is stored now.
    if (!FLoaded || (!RulesChanged && param <= 0))
        return;
    ReloadAll();
}

void THandScheduleView::DataChanged()
{
    // Just a mark; the reload waits for RefreshView, and ReloadAll clears it.
    RulesChanged = true;
}

void THandScheduleView::showEvent(QShowEvent *e)
{
    Tfrmbaseeview::showEvent(e);
    // Only a click presses a button here. A view is a dialog, and Enter in
    // any of its fields (a locator, a date, a remark) would press its
    // default button: the first one, or on a page the last one clicked.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    if (!FLoaded)
        ReloadAll();
}

void THandScheduleView::resizeEvent(QResizeEvent *e)
{
    Tfrmbaseeview::resizeEvent(e);
    // Two sides share the width evenly.
    if (Halves && ClassSide && TeacherSide) {
        const int w = Halves->width();
        // The second half takes the odd pixel: 1001 splits into 500 and 501. This runs on every
        // resize, so a divider dragged by hand returns to the middle.
        Halves->setSizes({w / 2, w - w / 2});
    }
}
