/*
 * Sets up the three adjustment views and registers them by class name. Each InitView follows the
 * same path: describe the looks, let BuildSides make the sides, then fill them with buttons whose
 * actions come from the base classes or open another tool. The views differ in which sides they
 * have and which buttons those carry. Nothing is built in the constructors beyond the window
 * title, so a view has its sides only after InitView has run.
 */
#include "timetable/adjust/AdjustViews.h"
#include "timetable/adjust/Snapshot.h"

#include "grids/launch/TimetableToolLaunchers.h"
#include "grids/schedule/ScheduleCellData.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"

#include <QPushButton>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

TSideLook look(int kind, QList<int> widths, const char *key, const char *page)
{
    TSideLook l;
    l.Kind = kind;
    l.Mode = ScheduleMode::Scheduled;
    l.ColumnWidths = std::move(widths);
    l.LayoutKey = QString::fromLatin1(key);
    // The page caption is Chinese and has to be read as UTF-8; the layout key is plain ASCII, for
    // which Latin-1 is enough.
    l.PageCaption = S(page);
    return l;
}

} // namespace

// ---- 班级单表调课 ---------------------------------------------------------------------------

Tfrmclassschedule::Tfrmclassschedule(QWidget *parent) : TAdjustView(parent)
{
    setWindowTitle(S("班级单表调课"));
}

void Tfrmclassschedule::InitView()
{
    const TSideLook cls = look(ScheduleObject::Class, {37, 43, 41, 41, 41}, "asclassscheduleline", "课程表");
    // The sides come first, because the lines below fetch ClassSide and put their buttons into it.
    // The null stands for the teacher side, which this view does without.
    BuildSides(ScheduleMode::Scheduled, &cls, nullptr);
    TTimetableSide *side = ClassSide;
    AddLockButtons(side);
    // Buttons are appended, so the order of these calls is the order in the row. The lambdas copy
    // the side pointer, since the local variable is gone when a click arrives.
    AddButton(side, "清空所选", [this, side] { ClearSelected(side); });
    AddButton(side, "清除当前", [this, side] { ClearCurrent(side); });
    AddButton(side, "打印", [this, side] { Print(side); });
    AddButton(side, "重排", [this] { Reschedule(); });
    // The two radio buttons go into the same row as the buttons, so calling this here puts them
    // right behind "重排", whose run they steer.
    AddEngineChoice(side);
    AddButton(side, "授课计划", [] { ShowTeachingPlan(); });
    AddButton(side, "合班设置", [] { ShowClassMergeList(); });
    AddButton(side, "跨班连堂", [] { ShowCrossClassConsecutiveList(); });
    AddButton(side, "保存快照", [this] { TakeSnapshot(); });
    AddButton(side, "快照管理", [] { ShowSnapshots(); });
    AddButton(side, "生成固排", [] { ShowMakeClassFixedDialog(); });
    AddButton(side, "手动保存", [this] { ManualSave(); });
}

// ---- 教师单表调课 ---------------------------------------------------------------------------

Tfrmteacherschedule::Tfrmteacherschedule(QWidget *parent) : TAdjustView(parent)
{
    setWindowTitle(S("教师单表调课"));
}

void Tfrmteacherschedule::InitView()
{
    const TSideLook teacher =
        look(ScheduleObject::Teacher, {70, 43, 41, 41, 41}, "asteacherhoursline", "课程表");
    // Without a class look there is no class side to work on, and Reschedule works on the class
    // side only; hence no "重排" and no engine choice here.
    BuildSides(ScheduleMode::Scheduled, nullptr, &teacher);
    TTimetableSide *side = TeacherSide;
    AddLockButtons(side);
    AddButton(side, "清空所选", [this, side] { ClearSelected(side); });
    AddButton(side, "清除当前", [this, side] { ClearCurrent(side); });
    AddButton(side, "打印", [this, side] { Print(side); });
    AddButton(side, "授课计划", [] { ShowTeachingPlan(); });
    AddButton(side, "合班设置", [] { ShowClassMergeList(); });
    AddButton(side, "跨班连堂", [] { ShowCrossClassConsecutiveList(); });
    AddButton(side, "保存快照", [this] { TakeSnapshot(); });
    AddButton(side, "快照管理", [] { ShowSnapshots(); });
}

// ---- 班级教师双表调课 -----------------------------------------------------------------------

Tfrmclassteacherschedule::Tfrmclassteacherschedule(QWidget *parent) : TAdjustView(parent)
{
    setWindowTitle(S("班级教师双表调课"));
}

void Tfrmclassteacherschedule::InitView()
{
    const TSideLook cls = look(ScheduleObject::Class, {29, 37, 29, 34, 29}, "asclasshoursline", "班级课程表");
    // The teacher look shares its layout key with the single teacher view, while the class look
    // above has a key of its own. The columns are narrower than there: 57 + 29 + 29 + 34 + 29 =
    // 178 against 236.
    const TSideLook teacher =
        look(ScheduleObject::Teacher, {57, 29, 29, 34, 29}, "asteacherhoursline", "教师课程表");
    BuildSides(ScheduleMode::Scheduled, &cls, &teacher);
    TTimetableSide *c = ClassSide;
    AddLockButtons(c);
    AddButton(c, "清空所选", [this, c] { ClearSelected(c); });
    AddButton(c, "清除当前", [this, c] { ClearCurrent(c); });
    AddButton(c, "打印", [this, c] { Print(c); });
    AddButton(c, "重排", [this] { Reschedule(); });
    AddEngineChoice(c);
    TTimetableSide *t = TeacherSide;
    AddLockButtons(t);
    AddButton(t, "清空所选", [this, t] { ClearSelected(t); });
    AddButton(t, "清除当前", [this, t] { ClearCurrent(t); });
    AddButton(t, "打印", [this, t] { Print(t); });
    // The teaching plan and the snapshot actions do not depend on a side, so they appear once, in
    // the teacher side's row.
    AddButton(t, "授课计划", [] { ShowTeachingPlan(); });
    AddButton(t, "保存快照", [this] { TakeSnapshot(); });
    AddButton(t, "快照管理", [] { ShowSnapshots(); });
}

void RegisterAdjustViews()
{
    // The string is the key the registry knows the view by, so it has to stay in step with whoever
    // asks for it. The factory makes a new view at each call.
    RegisterViewClass(QStringLiteral("Tfrmclassschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmclassschedule(parent); });
    RegisterViewClass(QStringLiteral("Tfrmteacherschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmteacherschedule(parent); });
    RegisterViewClass(QStringLiteral("Tfrmclassteacherschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmclassteacherschedule(parent); });
    // The snapshot list is registered along with these views, so one call covers all four.
    RegisterSnapshotView();
}
