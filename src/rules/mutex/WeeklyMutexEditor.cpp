/*
 * Edits one weekday exclusion rule for teachers, courses or places, with the differences between
 * the kinds read from the member entry. InitControls builds the controls and loads the weekdays,
 * which must be there before LoadRecord can tick those of a rule. The objects live in dsmain1 and
 * dsmain2; picking, deleting and loading change these tables and then rebind the grid concerned.
 * DoSave gathers the refusals of the groups and the weekdays, and writes the rule only when there
 * are none.
 */
#include "rules/mutex/WeeklyMutexEditor.h"

#include "controls/CheckComBo.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexRules.h"
#include "rules/mutex/WeeklyMutexMembers.h"
#include "schooldata/lists/EditorSave.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kModel = QStringLiteral("course.mutex");
} // namespace

// The member is kept by reference and must outlive the editor. The entries of WeeklyMutexMembers
// do, since they sit in a static table.
TWeeklyMutexEditor::TWeeklyMutexEditor(const TWeeklyMutexMember &member, QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain1(std::make_unique<TQMemTable>()), dsmain2(std::make_unique<TQMemTable>()),
      dsWeekly(std::make_unique<TQMemTable>()), m_member(member)
{
    setObjectName(QString::fromLatin1(member.EditorClass));
    setWindowTitle(GetLangText(S(member.EditorCaption)));
    resize(900, 600);
}

TWeeklyMutexEditor::~TWeeklyMutexEditor() = default;

int TWeeklyMutexEditor::MutexType() const
{
    return m_member.MutexType;
}

void TWeeklyMutexEditor::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = kModel;
    EditContext->DefaultModel = kModel;

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *lblsequence = new QLabel(S("排序"), pnlclient);
    edtsequence = new QSpinBox(pnlclient);
    edtsequence->setObjectName(QStringLiteral("edtsequence"));
    edtsequence->setRange(0, 10000);
    edtsequence->setAccessibleName(S("排序"));
    lblsequence->setBuddy(edtsequence);
    chkactive = new QCheckBox(S("启用"), pnlclient);
    chkactive->setObjectName(QStringLiteral("chkactive"));
    chkactive->setChecked(true);
    chkgroups = new QCheckBox(S("组与组之间互斥"), pnlclient);
    chkgroups->setObjectName(QStringLiteral("chkgroups"));
    chkclass = new QCheckBox(S("班内范围"), pnlclient);
    chkclass->setObjectName(QStringLiteral("chkclass"));
    chkclass->setChecked(true);
    chkclass->setToolTip(S("勾选：互斥只在每个班级内生效；不勾选：互斥在全校范围内生效"));
    lblSelDate = new QLabel(S("互斥工作日"), pnlclient);
    lblSelDate->setObjectName(QStringLiteral("lblSelDate"));
    cbbWeekly = new TCheckComBo(pnlclient);
    cbbWeekly->setObjectName(QStringLiteral("cbbWeekly"));
    cbbWeekly->setAccessibleName(S("互斥工作日"));
    cbbWeekly->SetEmptyValue(S("选择工作日"));
    cbbWeekly->setMinimumWidth(220);
    lblSelDate->setBuddy(cbbWeekly);
    top->addWidget(lblsequence);
    top->addWidget(edtsequence);
    top->addWidget(chkactive);
    top->addWidget(chkgroups);
    top->addWidget(chkclass);
    top->addWidget(lblSelDate);
    top->addWidget(cbbWeekly, 1);
    ClientLayout->addLayout(top);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *page = new QWidget(pcMain);
    page->setObjectName(QStringLiteral("tsgroup"));
    auto *groups = new QHBoxLayout(page);
    groups->setContentsMargins(4, 4, 4, 4);
    pnlLeft1 = buildGroup(1, page);
    lblequ = new QLabel(S(">> <<"), page);
    lblequ->setObjectName(QStringLiteral("lblequ"));
    pnlLeft2 = buildGroup(2, page);
    groups->addWidget(pnlLeft1, 1);
    groups->addWidget(lblequ);
    groups->addWidget(pnlLeft2, 1);
    pcMain->addTab(page, GetLangText(S(m_member.PageCaption)));
    ClientLayout->addWidget(pcMain, 1);

    // The tables get their fields here, before setUpGrid attaches them to the grids.
    PrepareMutexObjectDataset(MutexType(), *dsmain1, *dsmain2);
    setUpGrid(1);
    setUpGrid(2);
    auto showSecond = [this](bool on) {
        pnlLeft2->setVisible(on);
        lblequ->setVisible(on);
    };
    connect(chkgroups, &QCheckBox::toggled, this, showSecond);
    // chkgroups starts unticked and toggled fires only on a change, so the second group has to be
    // hidden once by hand.
    showSecond(false);
    LoadWeekdays();
}

// Builds the box of one group and stores its buttons and grid in the members for that group. The
// object names carry the group number, so group 2 gives "pnlLeft2", "btnimport2", "btndelete2" and
// "dbgrdh2". The grid has no columns or data until setUpGrid runs.
QGroupBox *TWeeklyMutexEditor::buildGroup(int group, QWidget *host)
{
    const QString kind = S(m_member.KindLabel);
    auto *box = new QGroupBox(kind + S("组%1").arg(group), host);
    box->setObjectName(QStringLiteral("pnlLeft%1").arg(group));
    auto *layout = new QVBoxLayout(box);
    auto *bar = new QHBoxLayout;
    auto *import = new QPushButton(S("导入") + kind, box);
    import->setObjectName(QStringLiteral("btnimport%1").arg(group));
    auto *remove = new QPushButton(S("删除"), box);
    remove->setObjectName(QStringLiteral("btndelete%1").arg(group));
    remove->setAccessibleName(S("删除") + kind + S("组%1").arg(group));
    for (QPushButton *b : {import, remove}) {
        // In a QDialog an auto-default button can be pressed by Enter; switching this off keeps
        // Enter from opening the picker or deleting rows.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    auto *grid = new TDataGrid(box);
    grid->setObjectName(QStringLiteral("dbgrdh%1").arg(group));
    grid->setAccessibleName(kind + S("组%1").arg(group));
    layout->addWidget(grid, 1);
    (group == 1 ? btnimport1 : btnimport2) = import;
    (group == 1 ? btndelete1 : btndelete2) = remove;
    (group == 1 ? dbgrdh1 : dbgrdh2) = grid;
    // group is captured by value because the parameter is gone by the time a button is clicked.
    connect(import, &QPushButton::clicked, this, [this, group] { PickObjects(group); });
    connect(remove, &QPushButton::clicked, this, [this, group] { DeleteCheckedObjects(group); });
    return box;
}

void TWeeklyMutexEditor::setUpGrid(int group)
{
    // MainGridHelper serves group 1 and DetailGridHelper group 2; rebind relies on the same
    // pairing.
    TBaseDBGridEh &g = group == 1 ? *MainGridHelper : *DetailGridHelper;
    g.SetGrid(group == 1 ? dbgrdh1 : dbgrdh2);
    for (const TWeeklyMutexColumn &c : m_member.EditorColumns)
        g.AddColumn(QString::fromLatin1(c.Field), GetLangText(S(c.Caption)), c.Width, 1, false, false, false,
                    clNone, clNone, QStringLiteral("align_left"));
    // Each group has its own layout key, set after the columns are added and before LoadLayout is
    // called.
    g.ModuleNo = QString::fromLatin1(group == 1 ? m_member.EditorLayoutKey1 : m_member.EditorLayoutKey2);
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.SetDataSet(group == 1 ? dsmain1.get() : dsmain2.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
}

void TWeeklyMutexEditor::rebind(int group)
{
    if (group == 1)
        MainGridHelper->BindDataSet(dsmain1.get(), true);
    else
        DetailGridHelper->BindDataSet(dsmain2.get(), true);
}

void TWeeklyMutexEditor::LoadWeekdays()
{
    QString where, fields, msg;
    BuildWeekdayFilter(where, fields);
    TRemoteApi &api = *EditContext;
    // The context is shared by all requests of the editor, so conditions left from an earlier one
    // are cleared first.
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(QStringLiteral("school.section.weekly"));
    api.AddQueryFields(fields);
    dsWeekly->Close();
    // After a failed query the table is closed and the box offers only "全部". CollectWeekdays then
    // finds no weekday and DoSave refuses the rule.
    if (!api.Query({dsWeekly.get()}, msg))
        dsWeekly->Close();
    cbbWeekly->ClearItems();
    // Takes item 0, so the weekday in table row r is item r + 1. LoadGroupObjects and
    // CollectWeekdays both count on this shift.
    cbbWeekly->AddItem(S("全部"), QStringLiteral("0"));
    if (dsWeekly->Active()) {
        const int id = dsWeekly->FieldIndex(QStringLiteral("id"));
        const int name = dsWeekly->FieldIndex(QStringLiteral("name"));
        for (int r = 0; r < dsWeekly->RecordCount(); ++r)
            cbbWeekly->AddItem(dsWeekly->RowValue(r, name).toString(), dsWeekly->RowValue(r, id).toString());
    }
    // A new rule starts with every weekday ticked; an existing one replaces the ticks in
    // LoadGroupObjects.
    cbbWeekly->SetAllChecked(true);
}

void TWeeklyMutexEditor::LoadGroupObjects(int id)
{
    if (id <= 0) {
        PrepareMutexObjectDataset(MutexType(), *dsmain1, *dsmain2);
    } else {
        TQMemTable lines;
        // The state of chkgroups is read here, so the caller must set the box from the record
        // before it loads the objects.
        LoadWeeklyMutexObjects(*EditContext, *dsmain1, *dsmain2, lines, id, MutexType(),
                               chkgroups->isChecked());
        dropVanishedObjects();
        if (lines.Active() && lines.RecordCount() > 0) {
            QSet<int> chosen;
            const int col = lines.FieldIndex(QStringLiteral("weekly_id"));
            for (int r = 0; r < lines.RecordCount(); ++r)
                chosen.insert(lines.RowValue(r, col).toInt());
            // LoadWeekdays left everything ticked, so the ticks are cleared before those of the
            // rule are set. With weekday ids 11, 12, 13 and a rule line for 12, the match is row 1
            // and item 2 gets the tick.
            cbbWeekly->SetAllChecked(false);
            const int idCol = dsWeekly->Active() ? dsWeekly->FieldIndex(QStringLiteral("id")) : -1;
            for (int r = 0; idCol >= 0 && r < dsWeekly->RecordCount(); ++r)
                if (chosen.contains(dsWeekly->RowValue(r, idCol).toInt()))
                    cbbWeekly->SetChecked(r + 1, true);
        }
    }
    rebind(1);
    rebind(2);
}

void TWeeklyMutexEditor::dropVanishedObjects()
{
    // Rows of objects deleted elsewhere come without a name: they leave the
    // lists, and the save then drops them from the rule.
    QString field;
    GetMutexObjectField(MutexType(), field);
    const QString nameField = MutexObjectNameField(field);
    int dropped = 0;
    for (TQMemTable *list : {dsmain1.get(), dsmain2.get()}) {
        if (!list->Active())
            continue;
        const int col = list->FieldIndex(nameField);
        // Goes from the last row to the first, so a deletion does not shift rows still to be
        // checked. SetRecNo counts from 1, hence r + 1. If the name field is missing, col is -1
        // and no row is dropped.
        for (int r = list->RecordCount() - 1; r >= 0 && col >= 0; --r)
            if (list->RowValue(r, col).toString().trimmed().isEmpty()) {
                list->SetRecNo(r + 1);
                list->Delete();
                ++dropped;
            }
        // A list left without rows is closed, so the code here must allow for an inactive table:
        // PickObjects opens its copy, and DeleteCheckedObjects returns early.
        if (list->IsEmpty())
            list->Close();
    }
    if (dropped > 0)
        ShowTextWindow(BulletLine(S("互斥组【%1】中有%2个%3已被删除，保存后将从该组中移除")
                                      .arg(EditContext->GetValueString(QStringLiteral("name")))
                                      .arg(dropped)
                                      .arg(S(m_member.KindLabel))));
}

// The picker works on a copy of the group's list and returns its choice in a separate table. The
// group itself changes only in the merge, so a cancelled picker leaves it as it was.
void TWeeklyMutexEditor::PickObjects(int group)
{
    TQMemTable &list = group == 1 ? *dsmain1 : *dsmain2;
    TQMemTable current, result;
    PrepareMutexObjectDataset(MutexType(), current, result);
    if (list.Active())
        current.Assign(list);
    if (!current.Active())
        current.Open();
    if (!m_member.Pick(current, result))
        return;
    MergePickedMutexObjects(MutexType(), result, list);
    rebind(group);
}

void TWeeklyMutexEditor::DeleteCheckedObjects(int group)
{
    TQMemTable &list = group == 1 ? *dsmain1 : *dsmain2;
    if (!list.Active())
        return;
    DeleteCheckedMutexObjects(MutexType(), list);
    rebind(group);
}

// dest is opened before the check on dsWeekly, so the caller gets a valid table with no rows when
// no weekdays were loaded.
void TWeeklyMutexEditor::CollectWeekdays(TQMemTable &dest) const
{
    dest.Close();
    dest.SetFieldDefs(
        {{QStringLiteral("id"), ftInteger, 0, false}, {QStringLiteral("name"), ftWideString, 32, false}});
    dest.Open();
    if (!dsWeekly->Active())
        return;
    const int id = dsWeekly->FieldIndex(QStringLiteral("id"));
    const int name = dsWeekly->FieldIndex(QStringLiteral("name"));
    // Item 0 is "全部", not a weekday; item k is weekday row k.
    for (int r = 0; r < dsWeekly->RecordCount(); ++r)
        if (cbbWeekly->IsChecked(r + 1))
            dest.AppendRecord({dsWeekly->RowValue(r, id), dsWeekly->RowValue(r, name)});
}

int TWeeklyMutexEditor::nextSequence()
{
    // The condition "1=1" holds for every row, so the number is not limited to rules of this mutex
    // type.
    return NextSequenceNumber(*EditContext, kModel, QStringLiteral("1=1"));
}

void TWeeklyMutexEditor::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    const QString kind = S(m_member.KindLabel);
    setWindowTitle((api.EditMode ? S("编辑%1工作日互斥组") : S("新建%1工作日互斥组")).arg(kind));
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId < 1 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    chkactive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
    // Must come before LoadGroupObjects, which reads this box; ticking it also shows the second
    // group.
    chkgroups->setChecked(api.GetValueInt(QStringLiteral("is_group")) == 1);
    chkclass->setChecked(api.GetValueInt(QStringLiteral("is_class")) == 1);
    if (api.CurrentId > 0)
        LoadGroupObjects(api.CurrentId);
    // CurrentId still names the source rule while its objects load above. Only then is it set to
    // 0, which turns the copy into a new rule with a sequence of its own.
    if (api.CopyMode) {
        api.CurrentId = 0;
        edtsequence->setValue(nextSequence());
    } else {
        edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
    }
}

// Empties both groups and takes a fresh sequence number. The weekday ticks and the flags are not
// set here, so a user entering several rules in a row need not choose them again.
void TWeeklyMutexEditor::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    EditContext->CurrentId = 0;
    LoadGroupObjects(0);
    edtsequence->setValue(nextSequence());
}

void TWeeklyMutexEditor::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    const bool isGroup = chkgroups->isChecked();
    QString refusals;
    // Group and weekday refusals collect in one text, so the user sees all of them in a single
    // message.
    ValidateMutexGroups(MutexType(), *dsmain1, *dsmain2, isGroup, refusals);
    TQMemTable weekdays;
    CollectWeekdays(weekdays);
    if (weekdays.RecordCount() == 0)
        refusals += BulletLine(S("请选择互斥工作日"));
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return;
    }
    // Must be read before CurrentId is cleared below; CloseOrContinue still needs to know which
    // case it was.
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (!edit)
        api.CurrentId = 0; // a new rule or a copy: always an insert
    QString msg;
    if (!SaveWeeklyMutexRule(api, MutexType(), *dsmain1, *dsmain2, weekdays, edtsequence->value(),
                             chkclass->isChecked(), isGroup, chkactive->isChecked(), msg)) {
        if (!msg.isEmpty())
            ShowTextWindow(msg);
        return;
    }
    CloseOrContinue(*this, edit, api.CurrentId, [this] { ResetForNew(); });
}
