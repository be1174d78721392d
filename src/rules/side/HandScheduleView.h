#pragma once
// Base of the views in which timetables are made by hand: one working
// timetable shared by one or two sides (a class side, a teacher side, or
// both following each other). Every change on a grid is written at once and
// told to the other views (code 98); a view told so reloads its working
// timetable, lists and grids when it is shown again (code 99), keeping the
// object and the lesson, so no view works on a timetable another changed.
#include "rules/side/TimetableSide.h"
#include "shell/baseforms/frmbaseeview.h"

#include <memory>

class QSplitter;
class TScheduleCore;

class THandScheduleView : public Tfrmbaseeview
{
    Q_OBJECT
public:
    explicit THandScheduleView(QWidget *parent = nullptr);
    ~THandScheduleView() override;

    TScheduleCore &Core() const { return *FCore; }
    // Mode of the grids: 1 fixed lessons, 2 the timetable.
    int Mode() const { return FMode; }
    TTimetableSide *ClassSide = nullptr;
    TTimetableSide *TeacherSide = nullptr;
    std::unique_ptr<TSideFollow> Follow;
    QSplitter *Halves = nullptr;

    // Working timetable once, then each side's layout, tree and list keeping
    // object and lesson; with two sides the teacher side follows the class.
    void ReloadAll();
    // One side again (its "刷新"): the working timetable, then the side.
    void ReloadSide(TTimetableSide *side);
    // Working timetable again, then every side's list and grid.
    void RefreshBothGrids();
    bool Loaded() const { return FLoaded; }

    // "清除当前": the side's object's rows of the view's schedule type
    // (the timetable checks the lock; fixed lessons do not).
    bool ClearCurrent(TTimetableSide *side);
    // "清空所选": the clearing dialog of the side's kind and the view's type.
    bool ClearSelected(TTimetableSide *side);
    // "锁定" / "解锁": every object under the current node.
    bool SetLock(TTimetableSide *side, int state);

    // Double-click on a lesson row: the teaching-plan editor on that lesson;
    // after a save the side reloads and returns to it.
    bool EditLesson(TTimetableSide *side);
    // Tells the other views that the timetable changed.
    static void TellOtherViews();

protected:
    // Creates the core and the sides (kinds 1 and/or 2) in the view's mode.
    void BuildSides(int mode, const TSideLook *classLook, const TSideLook *teacherLook);
    void RefreshView(int code, int param) override;
    void DataChanged() override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The teacher's scheduled lessons, but not those of locked classes.
    bool ClearTeacherTimetable(TTimetableSide *side);

    std::unique_ptr<TScheduleCore> FCore;
    int FMode = 2;
    bool FLoaded = false;
};
