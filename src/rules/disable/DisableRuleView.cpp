/*
 * Drives one forbidden-slot view from a TDisableKind, which supplies the captions, columns,
 * information buttons and rule code. The constructor builds the widgets; InitView then binds the
 * tables and hooks the grid's callbacks. ShowGroup loads a group's objects and points FGrid at the
 * group, the slot buttons pass their commands to FGrid, and FGrid reports back through OnChange so
 * that undo and redo follow its history. In kinds with a mark list the current row of dscourse is
 * shared state: a toggle reads its mark there, and a click on a marked cell moves it.
 */
#include "rules/disable/DisableRuleView.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/DisableFixedGrid.h"
#include "grids/rules/DisableRules.h"
#include "rules/common/RuleGroupGrids.h"
#include "rules/disable/DisableKinds.h"
#include "rules/disable/DisableMarkList.h"
#include "rules/disable/DisableRuleEditor.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/MenuCommands.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// Captions are UTF-8 literals with Chinese text, so they are converted here; fromLatin1 is kept
// for the names of classes, objects and fields.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// FKind stays a reference to the caller's kind, so the kind has to outlive the view. Without
// HasMarkList the mark-list widgets keep their null pointers, and code that touches them has to
// depend on that flag or on rows in dscourse.
TDisableRuleView::TDisableRuleView(const TDisableKind &kind, QWidget *parent)
    : TRuleGroupView(parent), dscourse(std::make_unique<TQMemTable>()), FKind(kind)
{
    setObjectName(QString::fromLatin1(kind.ViewClass));
    setWindowTitle(S(kind.FormCaption));
    SetGroupCaption(S(kind.GroupTabCaption));
    FGrid = new TDisableFixedGrid(tsMain);
    FGrid->setObjectName(QStringLiteral("TimeGrid"));
    MainTabLayout->addWidget(FGrid);
    SetUpSlotBar();
    if (kind.HasMarkList)
        SetUpMarkList();
    connect(spLeft, &QSplitter::splitterMoved, this, [this] { FGrid->UpdateLayout(); });
}

// Defaulted here because the header only forward-declares TBaseDBGridEh, and the unique_ptr that
// owns one needs the full type to delete it.
TDisableRuleView::~TDisableRuleView() = default;

void TDisableRuleView::SetUpSlotBar()
{
    btnClear = AddSlotButton(QStringLiteral("btnClear"), S(FKind.ClearCaption));
    btnClearAll = AddSlotButton(QStringLiteral("btnClearAll"), S(FKind.ClearAllCaption));
    btnCopy = AddSlotButton(QStringLiteral("btnCopy"), S(FKind.CopyCaption));
    btnUndo = AddSlotButton(QStringLiteral("btnUndo"), S("撤销"), S("撤销到上一步"));
    btnRedo = AddSlotButton(QStringLiteral("btnRedo"), S("恢复"), S("恢复到上一步"));
    btnBatchAdd = AddSlotButton(QStringLiteral("btnBatchAdd"), S("批量添加"));
    // Undo and redo are left out of this group because UpdateUndoRedoButtons sets their state from
    // the grid's history.
    for (QWidget *w : {btnClear, btnClearAll, btnCopy, btnBatchAdd})
        AddGroupDependent(w);
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { btnClearAllClick(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnUndo, &QPushButton::clicked, this, [this] { btnUndoClick(); });
    connect(btnRedo, &QPushButton::clicked, this, [this] { btnRedoClick(); });
    connect(btnBatchAdd, &QPushButton::clicked, this, [this] { btnBatchAddClick(); });

    auto info = [this](const char *name, const char *caption, std::function<void()> run) {
        QPushButton *b = AddSlotButton(QString::fromLatin1(name), S(caption));
        connect(b, &QPushButton::clicked, this, std::move(run));
    };
    // The kind's list decides both which buttons appear and their order on the bar. A new
    // TDisableInfoButton value needs a case here, or it yields no button.
    for (TDisableInfoButton button : FKind.InfoButtons) {
        switch (button) {
        case TDisableInfoButton::ClassHours:
            info("btnClassHours", "授课计划", [] { ShowTeachingPlan(); });
            break;
        case TDisableInfoButton::ClassInfo:
            info("btnClassInfo", "班级信息", [] { ShowClassList(); });
            break;
        case TDisableInfoButton::CheckData:
            info("btnCheckData", "检查数据", [this] { CheckClassHoursData(*DataApi); });
            break;
        case TDisableInfoButton::CourseInfo:
            info("btnCourseInfo", "课程信息", [] { ShowCourseList(); });
            break;
        case TDisableInfoButton::Teacher:
            info("btnTeacher", "教师信息", [] { ShowTeacherList(); });
            break;
        case TDisableInfoButton::TeacherGroup:
            info("btnTeacherGroup", "教研组信息", [] { ShowTeacherGroupList(); });
            break;
        case TDisableInfoButton::Place:
            info("btnplace", "场地信息", [] { ShowPlaceList(); });
            break;
        }
    }
}

void TDisableRuleView::SetUpMarkList()
{
    pnlLftMain = new QWidget(spLeft);
    pnlLftMain->setObjectName(QStringLiteral("pnlLftMain"));
    auto *outer = new QVBoxLayout(pnlLftMain);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *tabs = new QTabWidget(pnlLftMain);
    tsCourse = new QWidget(tabs);
    tsCourse->setObjectName(QStringLiteral("tsCourse"));
    // A tab text treats a single "&" as a shortcut mark, so it is doubled here to show one; the
    // accessible name and the column caption below use it plainly.
    tabs->addTab(tsCourse, S("禁排&&公共课程"));
    outer->addWidget(tabs);
    auto *layout = new QVBoxLayout(tsCourse);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    btnPublicCourse = new QPushButton(S("公共课程"), tsCourse);
    btnPublicCourse->setObjectName(QStringLiteral("btnPublicCourse"));
    btnqueryPublicCourse = new QPushButton(S("刷新"), tsCourse);
    btnqueryPublicCourse->setObjectName(QStringLiteral("btnqueryPublicCourse"));
    for (QPushButton *b : {btnPublicCourse, btnqueryPublicCourse}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    dbgrdhcourse = new TDataGrid(tsCourse);
    dbgrdhcourse->setObjectName(QStringLiteral("dbgrdhcourse"));
    dbgrdhcourse->setAccessibleName(S("禁排&公共课程"));
    layout->addWidget(dbgrdhcourse, 1);
    // Between the groups and the slot grid.
    spLeft->insertWidget(1, pnlLftMain);
    // One size per pane, from left to right, so this has to follow the insertion that makes the
    // mark list the second pane. QSplitter scales the numbers to its real width.
    spLeft->setSizes({330, 160, 800});
    connect(btnPublicCourse, &QPushButton::clicked, this, [this] { btnPublicCourseClick(); });
    connect(btnqueryPublicCourse, &QPushButton::clicked, this, [this] { btnqueryPublicCourseClick(); });
}

void TDisableRuleView::InitView()
{
    TRuleGroupView::InitView();
    SetUpGroupGrids();
    if (FKind.HasMarkList) {
        FCourseGridHelper = std::make_unique<TBaseDBGridEh>();
        TBaseDBGridEh &g = *FCourseGridHelper;
        g.SetGrid(dbgrdhcourse);
        g.AddColumn(QStringLiteral("course_name"), S("禁排&公共课程"), 120, 1, false, false, false, clNone,
                    clNone, QStringLiteral("align_left"));
        g.ModuleNo = QStringLiteral("ascourseclassdisablefixedcourse");
        g.SetDataSet(dscourse.get());
        g.LoadLayout(24);
        g.SetCheckColumnVisible(false);
        g.SetEditMode(false);
        LoadMarkList();
    }
    FGrid->ResetSize();
    FGrid->SetRuleSource(QStringLiteral("course.disable.line"), QStringLiteral("order_id"),
                         S(FKind.KindCaption), FKind.Code);
    FGrid->OnChange = [this](TDisableFixedGrid *) { UpdateUndoRedoButtons(); };
    if (FKind.HasMarkList) {
        // The mark is fetched through this callback when the grid asks for it, so a toggle uses
        // the list row that is current at that moment.
        FGrid->OnGetDisableType = [this](int &value, QString &name) { GetCurrentMark(value, name); };
        FGrid->OnCellClick = [this](TCourseGrid *) { LocateCellMark(); };
        FGrid->SetShowTotals(true);
    }
    UpdateButtons();
}

void TDisableRuleView::SetUpGroupGrids()
{
    TBaseDBGridEh &g = *MainGridHelper;
    g.AddColumn(QStringLiteral("name"), S(FKind.GroupColumnCaption), FKind.GroupColumnWidth, 1, false, false,
                false, clNone, clNone, QStringLiteral("align_left"));
    g.AddCheckColumn(QStringLiteral("active"), S("启用"), 39, 1);
    FinishRuleGroupGrid(g, FKind.GroupLayoutKey, dsmain.get(), true);

    TBaseDBGridEh &l = *DetailGridHelper;
    for (const TDisableColumn &c : FKind.ObjectColumns)
        l.AddColumn(QString::fromLatin1(c.Field), S(c.Caption), c.Width, 1, false, false, false, clNone,
                    clNone, QStringLiteral("align_left"));
    FinishRuleGroupGrid(l, FKind.ObjectLayoutKey, dsline.get(), false);
}

void TDisableRuleView::showEvent(QShowEvent *e)
{
    // Read before the base call, because the base does its loading on the first show and the
    // answer can change there. The first show then skips the reload below, InitView having its own
    // LoadMarkList call, and later shows take it.
    const bool loaded = Loaded();
    TRuleGroupView::showEvent(e);
    // The base loaded the list on the first show; the marks follow every show.
    if (FKind.HasMarkList && loaded)
        LoadMarkList();
}

bool TDisableRuleView::LoadGroupList()
{
    return LoadDisableRuleList(*DataApi, *dsmain, FKind.Code);
}

// The object list is reloaded in both cases. Only the slot grid differs: a refresh of the same
// group keeps the undo history, while another group is selected afresh.
void TDisableRuleView::ShowGroup(int groupId, bool sameGroup)
{
    LoadDisableObjects(*DataApi, *dsline, groupId, FKind.Code);
    if (sameGroup)
        FGrid->ReloadKeepingHistory();
    else
        FGrid->SelectObject(groupId, S(FKind.GroupLabel));
}

// Answered by the grid itself, not from a copy kept here, so the view and the grid cannot disagree
// about the group.
int TDisableRuleView::ShownGroupId() const
{
    return FGrid->RuleId();
}

// Mode 0 opens the editor without values. Every other mode hands over the current group's id and
// the values of the current dsmain row, but only mode 2 turns edit mode on; mode 1, for example,
// starts from the group's values without editing it. Returns true only when the dialog was
// accepted.
bool TDisableRuleView::RunEditor(int mode)
{
    std::unique_ptr<TDisableRuleEditor> dlg(CreateForm<TDisableRuleEditor>(FKind, this));
    if (mode != 0) {
        dlg->EditContext->SetEditMode(mode == 2);
        dlg->EditContext->CurrentId = CurrentGroupId();
        dlg->EditContext->LoadValuesFromDataset(dsmain.get(), false);
    }
    return dlg->exec() == QDialog::Accepted;
}

void TDisableRuleView::UpdateButtons()
{
    TRuleGroupView::UpdateButtons();
    UpdateUndoRedoButtons();
}

// Kept apart from UpdateButtons so that a change in the grid can refresh these two buttons without
// running the base's update.
void TDisableRuleView::UpdateUndoRedoButtons()
{
    btnUndo->setEnabled(FGrid->CanUndo());
    btnRedo->setEnabled(FGrid->CanRedo());
}

void TDisableRuleView::btndeleteClick()
{
    if (!HasRecords(dsmain.get()))
        return;
    if (ConfirmDeclined(DeleteQuestion(dsmain.get()), 0))
        return;
    // The groups are read again only when the grid reports success; otherwise the list stays as it
    // is.
    if (FGrid->DeleteRules(*dsmain))
        RefreshGroups();
}

// This and the other slot commands only forward to the grid; none of them touches the undo and
// redo buttons, which is left to the OnChange hook.
void TDisableRuleView::btnClearClick()
{
    FGrid->ClearObjectRules();
}

void TDisableRuleView::btnClearAllClick()
{
    FGrid->ShowClearRulesDialog();
}

void TDisableRuleView::btnCopyClick()
{
    FGrid->CopyRulesToObjects();
}

void TDisableRuleView::btnBatchAddClick()
{
    FGrid->ShowBatchAddSections();
}

void TDisableRuleView::btnUndoClick()
{
    FGrid->Undo();
}

void TDisableRuleView::btnRedoClick()
{
    FGrid->Redo();
}

void TDisableRuleView::btnPublicCourseClick()
{
    ShowPublicCourseList();
    FGrid->GetCellData().LoadCourses();
    FGrid->RefreshAfterChange(false);
}

// Reloads the mark list and the grid's own courses together, so that both work from the same
// public courses. The courses have to be loaded before the refresh, which is meant to show them.
void TDisableRuleView::btnqueryPublicCourseClick()
{
    LoadMarkList();
    FGrid->GetCellData().LoadCourses();
    FGrid->RefreshAfterChange(false);
}

void TDisableRuleView::LoadMarkList()
{
    if (!FKind.HasMarkList)
        return;
    LoadDisableMarkList(*DataApi, *dscourse);
}

void TDisableRuleView::GetCurrentMark(int &value, QString &name) const
{
    CurrentDisableMark(*dscourse, value, name);
}

// Moving the list's current row also changes what the next toggle places: after a click on a cell
// with a listed mark, GetCurrentMark returns that same mark.
void TDisableRuleView::LocateCellMark()
{
    if (!HasRecords(dscourse.get()))
        return;
    TCourseGridData rec;
    // Cells without a positive mark and cells marked by the school leave the list where it is.
    // With is_schedule 12 the list is searched for mark 12; with 0 nothing moves.
    if (!FGrid->GetCurrentCell(rec) || rec.is_schedule <= 0 || TCourseCellData::IsSchoolMarked(rec))
        return;
    if (LocateDisableMark(*dscourse, rec.is_schedule))
        dbgrdhcourse->viewport()->update();
}
