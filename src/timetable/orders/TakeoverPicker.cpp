/*
 * Runs the dialog in which one substitute teacher is chosen: a tree of groups and a search box
 * narrow a teacher list. The first show loads the groups, and that load ends by querying the
 * teachers. BuildQuery turns the tree table's current record and the search text into the
 * condition, and AfterQuery then has FillLoads overwrite three placeholder columns with loads,
 * classes and a busy mark. SelectCurrent reads that mark back from the row to decide on a refusal.
 * The caller's slot, day, listed covers and replaced teacher have to be set before showing,
 * because the first load already uses them.
 */
#include "timetable/orders/TakeoverPicker.h"

#include "controls/LocatorEnter.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"
#include "timetable/orders/DatedTimetable.h"
#include "timetable/orders/TakeoverList.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Stands in the select list for the three columns FillLoads writes, so the result set already has
// text fields of those names. A row that FillLoads has not reached still holds these blanks.
const QString kBlanks = QString(32, QLatin1Char(' '));
// A teacher's classes grow their column up to this width.
constexpr int kClassesWidthMax = 640;

} // namespace

Tfrmseltakeoverteacher::Tfrmseltakeoverteacher(QWidget *parent)
    : Tfrmbasesview(parent), dscategory(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("选择代课教师"));
    btnok->setText(S("选择返回"));
    btnok->setObjectName(QStringLiteral("btnok"));

    auto *top = new QVBoxLayout(pnlmaintop);
    top->setContentsMargins(8, 4, 8, 4);
    lblErrorInfo = new QLabel(pnlmaintop);
    lblErrorInfo->setWordWrap(true);
    top->addWidget(lblErrorInfo);
    auto *row = new QHBoxLayout;
    edttext = new QLineEdit(pnlmaintop);
    edttext->setPlaceholderText(S("请输入名称/编码"));
    edttext->setAccessibleName(S("请输入名称/编码"));
    edttext->setMaximumWidth(260);
    btnquery = new QPushButton(S("查询"), pnlmaintop);
    btnquery->setAutoDefault(false);
    row->addWidget(edttext);
    row->addWidget(btnquery);
    row->addStretch(1);
    top->addLayout(row);
    // Two rows, the question above the search: the strip takes the height
    // they need instead of the one row's height of a plain list.
    pnlmaintop->setMinimumHeight(0);
    pnlmaintop->setMaximumHeight(QWIDGETSIZE_MAX);
    // The fixed vertical policy keeps the strip at its size hint, so lifting the maximum height
    // does not let it take room from the list.
    pnlmaintop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pnlmaintop->setVisible(true);

    // The group tree goes left of the teacher list.
    auto *split = new QSplitter(Qt::Horizontal, pnlmainmid);
    auto *groups = new QTabWidget(split);
    auto *groupPage = new QWidget(groups);
    auto *groupLayout = new QVBoxLayout(groupPage);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    btnquerycategory = new QPushButton(S("刷新"), groupPage);
    btnquerycategory->setAutoDefault(false);
    groupLayout->addWidget(btnquerycategory);
    DBTree = new QTreeView(groupPage);
    DBTree->setHeaderHidden(true);
    DBTree->setAccessibleName(S("教研组"));
    groupLayout->addWidget(DBTree, 1);
    groups->addTab(groupPage, S("教研组"));
    // The grid leaves the base layout before the splitter adopts it. The splitter then goes in at
    // index 0 with stretch 1, ahead of anything else in that layout.
    MidLayout->removeWidget(MainGrid);
    split->addWidget(groups);
    split->addWidget(MainGrid);
    // Pane 1 is the teacher list; the tree has no stretch of its own, so extra width goes to the
    // list.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    MidLayout->insertWidget(0, split, 1);

    FTreeModel = new TMemTreeModel(this);
    // The model is bound once, to a table that is still closed. LoadGroups reopens this same table
    // object instead of replacing it, so the pointer stays valid.
    FTreeModel->SetTable(dscategory.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                         QStringLiteral("id"), QStringLiteral("parent_id"));
    FTreeModel->SetDefaultImages(true);
    DBTree->setModel(FTreeModel);
    // SetCurrent moves the table's record to the chosen node and has to come before Refresh,
    // because CurrentGroupId reads that record. FTreeEvents starts false, so selection changes
    // before the first load query nothing.
    connect(DBTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                FTreeModel->SetCurrent(index);
                if (FTreeEvents && dscategory->Active())
                    Refresh();
            });
    connect(btnquery, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(edttext, &QLineEdit::returnPressed, this, [this] { Refresh(); });
    KeepEnterInBox(edttext);
    connect(btnquerycategory, &QPushButton::clicked, this, [this] { LoadGroups(); });
}

Tfrmseltakeoverteacher::~Tfrmseltakeoverteacher()
{
    // A selection change raised while the model is being detached must not start a query on a
    // dialog that is going away.
    FTreeEvents = false;
    // The model is a child object, deleted in the QObject base destructor after the dscategory
    // member is already destroyed. It has to let go of the table before that.
    if (FTreeModel)
        FTreeModel->SetTable(nullptr, QString(), QString(), QString(), QString());
}

void Tfrmseltakeoverteacher::InitView()
{
    Tfrmbasesview::InitView();
    SetPickMode(2);
    ModelName = QStringLiteral("course.teacher");
    // The tree is read again once the group list call returns, which also queries the teachers
    // again.
    RegisterAction(QStringLiteral("asteachergroup"), [this] {
        ShowTeacherGroupList();
        LoadGroups();
    });
    RegisterAction(QStringLiteral("asschoolclass"), [] { ShowClassList(); });
    RegisterAction(QStringLiteral("asclasshours"), [] { ShowTeachingPlan(); });

    MainGrid->setAccessibleName(S("教师列表"));
    TBaseDBGridEh &g = *MainGridHelper;
    g.AddColumn(QStringLiteral("name"), S("教师姓名"), 150, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("class_hours_info"), S("当天课时数"), 150, 1, false, false, false, clNone,
                clNone, QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("slot_info"), S("该节"), 80, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumn(QStringLiteral("class_info"), S("任教班级"), 200, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("asseltakeoverteacher");
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    g.SetCheckColumnVisible(true);
    // The classes, the last column, take the list's room beside the loads.
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));

    AddToolButton(S("教研组"), QStringLiteral("asteachergroup"), true, S("教研组"),
                  ToolImageNo::TeacherGroup);
    AddToolButton(S("班级"), QStringLiteral("asschoolclass"), false, S("班级"), ToolImageNo::SchoolClass);
    AddToolButton(S("授课计划"), QStringLiteral("asclasshours"), true, S("授课计划"),
                  ToolImageNo::TeachingPlan);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclosewin"), false, S("关闭"), 10);
}

void Tfrmseltakeoverteacher::showEvent(QShowEvent *e)
{
    Tfrmbasesview::showEvent(e);
    // Show events can arrive more than once in a dialog's life; the flag limits this load to the
    // first. Loading here instead of in the constructor gives the caller time to set the public
    // fields.
    if (!FShown) {
        FShown = true;
        LoadGroups();
    }
}

// Rebuilds the tree's table and keeps the chosen group by id, then queries the teachers once. The
// flag is down during the rebuild, so the selection changes it causes do not each start a query of
// their own.
void Tfrmseltakeoverteacher::LoadGroups()
{
    EnsureCreated();
    FTreeEvents = false;
    TQMemTable rows;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 order by id "));
    DataApi->AddQueryModel(QStringLiteral("course.teacher.group"));
    DataApi->AddQueryFields(QStringLiteral("id,name,0 as parent_id,0 as img_state"));
    QString msg;
    if (!DataApi->Query({&rows}, msg, true))
        return;
    // Has to be read before Close drops the records. On the first load the table is inactive, so
    // this gives 0, the id of "全部".
    const int current = CurrentGroupId();
    dscategory->Close();
    dscategory->ClearFields();
    dscategory->AddField(QStringLiteral("id"), ftInteger);
    dscategory->AddField(QStringLiteral("name"), ftWideString, 64);
    dscategory->AddField(QStringLiteral("parent_id"), ftInteger);
    dscategory->AddField(QStringLiteral("img_state"), ftInteger);
    dscategory->Open();
    dscategory->AppendRecord({0, S("全部"), 0, 0});
    for (rows.First(); !rows.Eof(); rows.Next())
        dscategory->AppendRecord({rows.FieldByName(QStringLiteral("id"))->AsInteger(),
                                  rows.FieldByName(QStringLiteral("name"))->AsString(), 0, 0});
    // A group that has disappeared falls back to the first record. If group 5 was chosen and is no
    // longer returned, the current id becomes 0 and the teachers are listed without a group
    // condition.
    if (!dscategory->Locate(QStringLiteral("id"), current))
        dscategory->First();
    DBTree->expandAll();
    const QModelIndex index = FTreeModel->IndexOfKey(dscategory->FieldByName(QStringLiteral("id"))->Value());
    FTreeModel->SetCurrent(index);
    DBTree->setCurrentIndex(index);
    Refresh();
    FTreeEvents = true;
}

// Answers 0 for a closed or empty table, which BuildQuery treats as no group condition.
int Tfrmseltakeoverteacher::CurrentGroupId() const
{
    if (!dscategory->Active() || dscategory->IsEmpty())
        return 0;
    return dscategory->FieldByName(QStringLiteral("id"))->AsInteger();
}

void Tfrmseltakeoverteacher::BuildQuery()
{
    ModelName = QStringLiteral("course.teacher");
    QString where = QStringLiteral(" 1=1 ");
    const int group = CurrentGroupId();
    // "全部" is 0; id 1 would stand for teachers without a group.
    if (group == 1)
        where += QStringLiteral(" and teacher_group_id = 0 ");
    else if (group >= 2)
        where += QStringLiteral(" and teacher_group_id = %1 ").arg(group);
    // Blanks alone trim to nothing and add no condition. With group 3 and an empty box the
    // condition is " 1=1  and teacher_group_id = 3 "; the leading 1=1 lets each part start with
    // "and".
    const QString text = edttext->text().trimmed();
    if (!text.isEmpty())
        where += QStringLiteral("and ((%1) )").arg(LikeContains(QStringLiteral("name"), text));
    QueryWhere = where;
    QueryFields = QStringLiteral("id,name,alias,teacher_group_id,teacher_group_name") +
                  QStringLiteral(",'%1' as class_hours_info").arg(kBlanks) +
                  QStringLiteral(",'%1' as class_info").arg(kBlanks) +
                  QStringLiteral(",'%1' as slot_info").arg(kBlanks) +
                  QStringLiteral(",sequence,0 as checked");
}

// Runs after each teacher query, since a new result set arrives with the placeholders instead of
// the loads.
void Tfrmseltakeoverteacher::AfterQuery(TQMemTable *)
{
    FillLoads();
}

void Tfrmseltakeoverteacher::FillLoads()
{
    // Without a weekday there is nothing to count, and the placeholder columns stay as queried.
    if (WeeklyId <= 0 || !MainData->Active())
        return;
    TQMemTable classes, loads;
    DataApi->ClearQuery();
    // Two queries go out in one batch, and their results land in `classes` and `loads` in the
    // order added. Grouping by teacher and class without a count gives one row per pair, however
    // many plan lines the pair has.
    DataApi->AddQueryWhere(QStringLiteral("1=1 group by teacher_id,class_complete_name "));
    DataApi->AddQueryModel(QStringLiteral("course.class.hours.line"));
    DataApi->AddQueryFields(QStringLiteral(" teacher_id,class_complete_name "));
    // These counts depend on the weekday alone, while the busy set below also takes Day and the
    // listed covers. A teacher's load and slot mark can therefore differ for the same period.
    DataApi->AddQueryWhere(QStringLiteral("  schedule_type =%1").arg(2) +
                           QStringLiteral(" and weekly_id = %1 ").arg(WeeklyId) +
                           QStringLiteral(" group by time_type,teacher_id "));
    DataApi->AddQueryModel(QStringLiteral("course.timetable.1"));
    DataApi->AddQueryFields(QStringLiteral(" time_type,teacher_id,COUNT(*) as count "));
    QString msg;
    if (!DataApi->Query({&classes, &loads}, msg, true))
        return;
    QSet<int> busy;
    // Taking the replaced teacher's other classes at the slot (a merged
    // lesson) does not make a teacher busy.
    if (!TeachersOnDay(*DataApi, Day, SectionPeriodId, WeeklyId, Listed, ReplacedTeacherId, busy))
        return;
    QHash<int, QStringList> classText;
    for (classes.First(); !classes.Eof(); classes.Next())
        classText[classes.FieldByName(QStringLiteral("teacher_id"))->AsInteger()]
            << classes.FieldByName(QStringLiteral("class_complete_name"))->AsString();
    // Rows (2, 3) and (4, 1) for one teacher become "上午3,晚上1" through TeacherLoadText, in the
    // order the rows came.
    QHash<int, QList<QPair<int, int>>> loadParts;
    for (loads.First(); !loads.Eof(); loads.Next())
        loadParts[loads.FieldByName(QStringLiteral("teacher_id"))->AsInteger()]
            << qMakePair(loads.FieldByName(QStringLiteral("time_type"))->AsInteger(),
                         loads.FieldByName(QStringLiteral("count"))->AsInteger());

    // The loop walks the table's own cursor, so the record is remembered and put back before the
    // controls are enabled; otherwise the current row would be lost.
    const int recNo = MainData->RecNo();
    MainData->DisableControls();
    for (MainData->First(); !MainData->Eof(); MainData->Next()) {
        const int teacher = MainData->FieldByName(QStringLiteral("id"))->AsInteger();
        MainData->Edit();
        // A teacher missing from either hash yields an empty list, so the placeholder blanks are
        // replaced by empty text.
        MainData->FieldByName(QStringLiteral("class_hours_info"))
            ->SetAsString(TeacherLoadText(loadParts.value(teacher)));
        MainData->FieldByName(QStringLiteral("class_info"))
            ->SetAsString(classText.value(teacher).join(QLatin1Char(',')));
        MainData->FieldByName(QStringLiteral("slot_info"))
            ->SetAsString(busy.contains(teacher) ? S("该节有课") : QString());
        MainData->Post();
    }
    if (recNo > 0)
        MainData->SetRecNo(recNo);
    MainData->EnableControls();
    MainGridHelper->RefreshColumns({QStringLiteral("class_hours_info"), QStringLiteral("class_info")},
                                   kClassesWidthMax);
}

// Reads the choice from the current record, not from the ticks, and leaves the dialog open when it
// is refused.
void Tfrmseltakeoverteacher::SelectCurrent()
{
    if (!MainData->Active() || MainData->IsEmpty())
        return;
    const int id = MainData->FieldByName(QStringLiteral("id"))->AsInteger();
    const QString name = MainData->FieldByName(QStringLiteral("name"))->AsString();
    // Trimming makes the placeholder blanks count as no mark; "该节有课" is what remains for a busy
    // teacher.
    const bool busy = !MainData->FieldByName(QStringLiteral("slot_info"))->AsString().trimmed().isEmpty();
    const QString refusal = SubstituteRefusal(id, name, ReplacedTeacherId, busy);
    if (!refusal.isEmpty()) {
        ShowTextWindow(refusal);
        return;
    }
    // The name has to be in the result before AcceptCurrent completes the choice.
    DataApi->SetResultString(QStringLiteral("name"), name);
    AcceptCurrent();
}
