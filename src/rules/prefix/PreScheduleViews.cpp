/*
 * Puts together the views for fixing lessons by hand, plus one plain layout of trees and grids.
 * Three views derive from TPreScheduleView: each InitView describes its sides with look(), has
 * BuildSides create them, then calls AddSideButtons, which works on the side pointers and so has
 * to come last. The fourth view makes two halves of a tree and a rowless grid, and keeps the class
 * half at half the width as the window resizes. RegisterPreScheduleViews ties every class to its
 * name through a factory.
 */
#include "rules/prefix/PreScheduleViews.h"

#include "controls/FlowLayout.h"
#include "controls/grid/DataGrid.h"
#include "core/data/GridSetInfo.h"
#include "core/gridmodel/MemTableModel.h"
#include "grids/launch/TimetableToolLaunchers.h"
#include "grids/schedule/ScheduleCellData.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// Captions here are Chinese literals and have to be decoded as UTF-8; fromLatin1 would turn each
// byte into a character of its own. ASCII keys and field names go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Describes one side for BuildSides. The mode is set to Fixed here, so no view can ask for
// scheduled rows by mistake; kind tells a class side from a teacher side. The page caption goes
// through S because it is Chinese, the layout key does not because it is ASCII.
TSideLook look(int kind, QList<int> widths, const char *key, const char *page)
{
    TSideLook l;
    l.Kind = kind;
    l.Mode = ScheduleMode::Fixed;
    l.ColumnWidths = std::move(widths);
    l.LayoutKey = QString::fromLatin1(key);
    l.PageCaption = S(page);
    return l;
}

} // namespace

// ---- the family ---------------------------------------------------------------------

TPreScheduleView::TPreScheduleView(QWidget *parent) : THandScheduleView(parent) {}

// The buttons are children of the side and go with it, so the struct only points at them. They
// join the side's button row in the order added, and whatever InitView adds later comes after
// them.
void TPreScheduleView::AddSideButtons(TTimetableSide *side, TPreScheduleButtons &buttons)
{
    // Without a side the struct keeps its null pointers, so code that uses a button has to allow
    // for that.
    if (!side)
        return;
    buttons.btnMakeTimeTable = new QPushButton(S("生成课表"), side);
    buttons.btnClearSel = new QPushButton(S("清空所选"), side);
    buttons.btnClearCur = new QPushButton(S("清除当前"), side);
    side->GridButtons->addWidget(buttons.btnMakeTimeTable);
    side->GridButtons->addWidget(buttons.btnClearSel);
    side->GridButtons->addWidget(buttons.btnClearCur);
    // Read once and captured by value, so the click picks the class or teacher dialog without
    // going back to the side.
    const bool cls = side->IsClassSide();
    // The dialog writes timetable rows only: the fixed lessons shown stay.
    connect(buttons.btnMakeTimeTable, &QPushButton::clicked, this,
            [cls] { cls ? ShowMakeClassFixedTimetableDialog() : ShowMakeTeacherFixedTimetableDialog(); });
    // Passing the side along keeps the two sets of buttons apart in the two-grid view: each clears
    // in its own grid.
    connect(buttons.btnClearSel, &QPushButton::clicked, this, [this, side] { ClearSelected(side); });
    connect(buttons.btnClearCur, &QPushButton::clicked, this, [this, side] { ClearCurrent(side); });
}

// ---- 班级教师双表固排 ---------------------------------------------------------------------

Tfrmclassteacherpreschedule::Tfrmclassteacherpreschedule(QWidget *parent) : TPreScheduleView(parent)
{
    setWindowTitle(S("班级教师双表固排"));
}

void Tfrmclassteacherpreschedule::InitView()
{
    const TSideLook cls =
        look(ScheduleObject::Class, {29, 43, 29, 34, 29}, "aspreclasshoursline", "班级课程表");
    const TSideLook teacher =
        look(ScheduleObject::Teacher, {57, 29, 29, 34, 29}, "aspreteacherhoursline", "教师课程表");
    // ClassSide and TeacherSide are read right after this call; a side still null then would get
    // no buttons, without any message.
    BuildSides(ScheduleMode::Fixed, &cls, &teacher);
    AddSideButtons(ClassSide, ClassButtons);
    AddSideButtons(TeacherSide, TeacherButtons);
}

// ---- 班级单表固排 -------------------------------------------------------------------------

Tfrmclasspreschedule::Tfrmclasspreschedule(QWidget *parent) : TPreScheduleView(parent)
{
    setWindowTitle(S("班级单表固排"));
}

void Tfrmclasspreschedule::InitView()
{
    const TSideLook cls =
        look(ScheduleObject::Class, {37, 43, 41, 41, 41}, "asclassprescheduleline", "课程表");
    // The null teacher look leaves this view with a class side alone, so TeacherButtons stays
    // empty.
    BuildSides(ScheduleMode::Fixed, &cls, nullptr);
    AddSideButtons(ClassSide, ClassButtons);
    // From here on ClassSide is used directly, without the null test of AddSideButtons, so
    // BuildSides must have set it.
    btnClassHours = new QPushButton(S("授课计划"), ClassSide);
    btnMergeClass = new QPushButton(S("合班设置"), ClassSide);
    btnBatchAdd = new QPushButton(S("批量添加"), ClassSide);
    ClassSide->GridButtons->addWidget(btnClassHours);
    ClassSide->GridButtons->addWidget(btnMergeClass);
    ClassSide->GridButtons->addWidget(btnBatchAdd);
    connect(btnClassHours, &QPushButton::clicked, this, [] { ShowTeachingPlan(); });
    connect(btnMergeClass, &QPushButton::clicked, this, [] { ShowClassMergeList(); });
    // Placed lessons are fixed rows: the working timetable is read again.
    connect(btnBatchAdd, &QPushButton::clicked, this, [this] {
        // Only a true result reloads; otherwise the grid keeps what it shows and no read is spent.
        if (ShowBatchAddCourseHoursDialog())
            ReloadAll();
    });
}

// ---- 教师单表固排 -------------------------------------------------------------------------

Tfrmteacherpreschedule::Tfrmteacherpreschedule(QWidget *parent) : TPreScheduleView(parent)
{
    setWindowTitle(S("教师单表固排"));
}

void Tfrmteacherpreschedule::InitView()
{
    const TSideLook teacher =
        look(ScheduleObject::Teacher, {70, 43, 41, 41, 41}, "asteacherhoursline", "课程表");
    BuildSides(ScheduleMode::Fixed, nullptr, &teacher);
    AddSideButtons(TeacherSide, TeacherButtons);
}

// ---- 班级教师总表预排 -----------------------------------------------------------------------

Tfrmclassteacherglobalpre::Tfrmclassteacherglobalpre(QWidget *parent) : Tfrmbaseeview(parent)
{
    setWindowTitle(S("班级教师总表预排"));
}

void Tfrmclassteacherglobalpre::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Builds one half and stores its tree and grid in the caller's members through the reference
    // parameters. Both halves get the same three columns, and only captions and accessible names
    // differ.
    auto makeHalf = [this](const QString &treeCaption, QTreeView *&tree, TDataGrid *&grid,
                           const QString &gridName) {
        auto *half = new QWidget(this);
        auto *l = new QVBoxLayout(half);
        l->setContentsMargins(0, 0, 0, 0);
        auto *pages = new QTabWidget(half);
        tree = new QTreeView(pages);
        tree->setHeaderHidden(true);
        tree->setAccessibleName(treeCaption);
        pages->addTab(tree, treeCaption);
        l->addWidget(pages, 1);
        grid = new TDataGrid(half);
        grid->setAccessibleName(gridName);
        // Owned by the grid, so the model goes when the grid does. It gets columns but no rows.
        auto *model = new TMemTableModel(grid);
        QList<GridSetInfo> cols;
        const struct {
            const char *field, *title;
            int width;
        } defs[] = {
            {"course_all_name", "课程", 47}, {"teacher_all_name", "教师", 43}, {"course_hours", "课时", 43}};
        for (const auto &d : defs) {
            GridSetInfo g;
            g.field_name = QString::fromLatin1(d.field);
            g.name = g.display_name = S(d.title);
            g.width = d.width;
            g.moduleno = QStringLiteral("ascourseclasshoursLine");
            cols << g;
        }
        model->SetColumns(cols);
        grid->SetModel(model);
        l->addWidget(grid, 1);
        return half;
    };
    // The members DBTreeClass and dbgrdhclasshours are set inside this call and are null before
    // it.
    FClassHalf = makeHalf(S("学部/院系/专业>年级>班级"), DBTreeClass, dbgrdhclasshours, S("班级课时"));
    QWidget *teacherHalf = makeHalf(S("教研组>教师"), DBTreeTeacher, dbgrdhteacherhours, S("教师课时"));
    layout->addWidget(FClassHalf);
    // Stretch 1 gives the teacher half what the fixed class half leaves; margins and spacing are
    // therefore taken from the teacher half.
    layout->addWidget(teacherHalf, 1);
    // Integer half, but at least 1: a width of 801 gives 400, while a width of 0 or 1 would give 0
    // and is raised to 1.
    FClassHalf->setFixedWidth(qMax(1, width() / 2));
}

void Tfrmclassteacherglobalpre::resizeEvent(QResizeEvent *e)
{
    Tfrmbaseeview::resizeEvent(e);
    // A resize can arrive before InitView has built the halves, when FClassHalf is still null.
    // Later ones repeat the sum from InitView; the two must stay the same or the split jumps on
    // the first resize.
    if (FClassHalf)
        FClassHalf->setFixedWidth(qMax(1, width() / 2));
}

// The string is the key a view is found by, so renaming a class means changing its string too.
// Each factory hands the new widget to the given parent, and the explicit QWidget return type
// gives all four lambdas the same signature.
void RegisterPreScheduleViews()
{
    RegisterViewClass(QStringLiteral("Tfrmclassteacherpreschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmclassteacherpreschedule(parent); });
    RegisterViewClass(QStringLiteral("Tfrmclasspreschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmclasspreschedule(parent); });
    RegisterViewClass(QStringLiteral("Tfrmteacherpreschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmteacherpreschedule(parent); });
    RegisterViewClass(QStringLiteral("Tfrmclassteacherglobalpre"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmclassteacherglobalpre(parent); });
}
