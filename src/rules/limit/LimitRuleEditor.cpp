/*
 * Edits one limit rule: objects ticked in a tree, weekday and period pickers, two counts, a day
 * part and an active flag. The ticks are the master data: a tick queues a rebuild, RebuildChosen
 * refills dsmain, the chosen list, from the tree, and removing a row writes the remaining keys
 * back as ticks. InitControls has to fill the pickers and the tree before LoadRecord can tick
 * stored choices in them. DoSave runs a pending rebuild, copies the tables and hands everything to
 * SaveCourseLimit, after setting CurrentId to 0 for a new rule or a copy.
 */
#include "rules/limit/LimitRuleEditor.h"

#include "controls/CheckComBo.h"
#include "controls/LocatorEnter.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/util/StrUtils.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/rules/LimitRules.h"
#include "rules/limit/LimitKinds.h"
#include "schooldata/lists/EditorSave.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "schooldata/pickers/TickPickerSpec.h"
#include "schooldata/pickers/TickTreeSetup.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseDBTreeFun.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kModel = QStringLiteral("course.limit");
// The widest a name column of the chosen list grows to fit its names.
constexpr int kNameColumnMax = 240;

// Deletes the chosen row under the cursor on Delete.
class TDeleteKeyFilter : public QObject
{
public:
    // The parent owns the filter, so it goes away with the watched grid and needs no delete of its
    // own.
    TDeleteKeyFilter(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Returning true stops the key press here, so the watched grid does not handle Delete a
        // second time; every other event takes the normal path.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
            m_run();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_run;
};

// Weekdays (or periods) as items after "全部".
void fillPicker(TCheckComBo &picker, const TQMemTable &rows, bool ticked)
{
    // Clearing first lets the same picker be filled again without doubled items. A table that is
    // not open leaves "全部", with id 0, as the only item.
    picker.ClearItems();
    picker.AddItem(S("全部"), QStringLiteral("0"));
    if (rows.Active()) {
        const int id = rows.FieldIndex(QStringLiteral("id"));
        const int name = rows.FieldIndex(QStringLiteral("name"));
        for (int r = 0; r < rows.RecordCount(); ++r)
            picker.AddItem(rows.RowValue(r, name).toString(), rows.RowValue(r, id).toString());
    }
    picker.SetAllChecked(ticked);
}
} // namespace

// The kind is kept by reference and must outlive the editor. The tables exist from here on, before
// InitControls binds the tree and the grid to them.
TLimitRuleEditor::TLimitRuleEditor(const TLimitKind &kind, QWidget *parent)
    : TfrmBaseInfoV(parent), dscategory(std::make_unique<TQMemTable>()),
      dsmain(std::make_unique<TQMemTable>()), dsweekly(std::make_unique<TQMemTable>()),
      dssection(std::make_unique<TQMemTable>()), m_kind(kind)
{
    setObjectName(QString::fromLatin1(kind.EditorClass));
    setWindowTitle(GetLangText(S(kind.EditorCaption)));
    resize(920, 620);
}

// Child widgets are normally deleted by the QWidget destructor, which runs after this class's
// members, dscategory among them, are gone; hence the explicit delete. The tick callback captures
// this editor, so it is cut off first and cannot queue a rebuild during the teardown.
TLimitRuleEditor::~TLimitRuleEditor()
{
    // The tree's model reads dscategory: the view goes first.
    if (TMemTreeModel *m = TreeModel())
        m->OnChecking = nullptr;
    delete DBTree;
    DBTree = nullptr;
}

// Null as long as there is no TreeHelper. RebuildChosen checks for that, while the search and tick
// handlers dereference the result and so rely on InitControls having bound the tree.
TMemTreeModel *TLimitRuleEditor::TreeModel() const
{
    return TreeHelper ? TreeHelper->CheckTreeModel() : nullptr;
}

QWidget *TLimitRuleEditor::buildTreeSide(QWidget *host)
{
    pcTree = new QTabWidget(host);
    pcTree->setObjectName(QStringLiteral("pcTree"));
    auto *tsgroup = new QWidget(pcTree);
    tsgroup->setObjectName(QStringLiteral("tsgroup"));
    auto *layout = new QVBoxLayout(tsgroup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(4, 4, 4, 4);
    lblsearch = new QLabel(S(m_kind.SearchLabel), tsgroup);
    edttext = new QLineEdit(tsgroup);
    edttext->setObjectName(QStringLiteral("edttext"));
    edttext->setPlaceholderText(S(m_kind.SearchHint));
    edttext->setToolTip(S(m_kind.SearchHint));
    edttext->setAccessibleName(S(m_kind.SearchHint));
    lblsearch->setBuddy(edttext);
    strip->addWidget(lblsearch);
    strip->addWidget(edttext, 1);
    if (m_kind.TickByNames) {
        btnSelcheck = new QPushButton(S("勾选"), tsgroup);
        btnSelcheck->setObjectName(QStringLiteral("btnSelcheck"));
        btnSelcheck->setToolTip(S("勾选班级课程"));
        // Qt makes push buttons in a dialog auto-default, so Enter in the search box could
        // otherwise press this one in place of starting the search.
        btnSelcheck->setAutoDefault(false);
        strip->addWidget(btnSelcheck);
        connect(btnSelcheck, &QPushButton::clicked, this, [this] { TickByNames(); });
    }
    layout->addLayout(strip);
    DBTree = new QTreeView(tsgroup);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    // The class-course caption begins with a space, which is trimmed for the accessible name only;
    // the tab keeps the text as given.
    DBTree->setAccessibleName(S(m_kind.TreePageCaption).trimmed());
    layout->addWidget(DBTree, 1);
    pcTree->addTab(tsgroup, S(m_kind.TreePageCaption));
    connect(edttext, &QLineEdit::returnPressed, this, [this] { SearchTree(); });
    KeepEnterInBox(edttext);
    return pcTree;
}

QGroupBox *TLimitRuleEditor::buildSettings(QWidget *host)
{
    auto *box = new QGroupBox(S("工作日节次设置"), host);
    box->setObjectName(QStringLiteral("gbSetting"));
    auto *row = new QHBoxLayout(box);
    auto picker = [box](const char *name, const char *empty, const char *key) {
        auto *p = new TCheckComBo(box);
        p->setObjectName(QString::fromLatin1(name));
        p->SetEmptyValue(S(empty));
        p->setAccessibleName(S(empty));
        p->SetFieldName(QString::fromLatin1(key));
        p->setMinimumWidth(160);
        return p;
    };
    auto count = [box](const char *name, const char *caption) {
        auto *s = new QSpinBox(box);
        s->setObjectName(QString::fromLatin1(name));
        // A spin box clamps whatever it is given, values set by LoadRecord included, so a saved
        // count always lies between 0 and 6.
        s->setRange(0, 6);
        s->setAccessibleName(S(caption));
        return s;
    };
    cbbWeekly = picker("cbbWeekly", "选择工作日", "weekly_id");
    edtweeklyMaxCount = count("edtweeklyMaxCount", "工作日最多节数");
    cbbSection = picker("cbbSection", "选择节次", "section_period_id");
    edtsectionmaxcount = count("edtsectionmaxcount", "节次最多节数");
    row->addWidget(new QLabel(S("工作日"), box));
    row->addWidget(cbbWeekly, 1);
    row->addWidget(edtweeklyMaxCount);
    row->addWidget(new QLabel(S("or"), box));
    row->addWidget(new QLabel(S("节次"), box));
    row->addWidget(cbbSection, 1);
    row->addWidget(edtsectionmaxcount);
    row->addSpacing(12);
    row->addWidget(new QLabel(S("正课排课"), box));
    // The four buttons share the box as parent, which makes Qt treat them as one exclusive group:
    // checking one clears the others. DayPart and LoadRecord depend on this.
    auto radio = [box, row](const char *name, const char *dayPart) {
        auto *r = new QRadioButton(DayPartWord(QLatin1String(dayPart)), box);
        r->setObjectName(QString::fromLatin1(name));
        row->addWidget(r);
        return r;
    };
    rbNone = radio("rbNone", "anyperiod");
    rbMorning = radio("rbMorning", "morning");
    rbAfternoon = radio("rbAfternoon", "afternoon");
    rbEvening = radio("rbEvening", "evening");
    rbNone->setChecked(true);
    return box;
}

// The order matters: the base comes first, the tree is bound before TreeModel is used, the chosen
// fields are defined before their grid is set up, and the tree rows are loaded last, when the view
// is ready to expand them.
void TLimitRuleEditor::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = kModel;
    EditContext->DefaultModel = kModel;

    auto *split = new QSplitter(Qt::Horizontal, pnlclient);
    split->setObjectName(QStringLiteral("pnlmain"));
    split->setChildrenCollapsible(false);
    split->addWidget(buildTreeSide(split));
    pcMain = new QTabWidget(split);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *page = new QWidget(pcMain);
    page->setObjectName(QString::fromLatin1(m_kind.ChosenPageName));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    dbgrdhmain = new TDataGrid(page);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(S(m_kind.ChosenPageCaption));
    pageLayout->addWidget(dbgrdhmain);
    pcMain->addTab(page, S(m_kind.ChosenPageCaption));
    split->addWidget(pcMain);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    ClientLayout->addWidget(split, 1);
    gbSetting = buildSettings(pnlclient);
    ClientLayout->addWidget(gbSetting);
    chkactive = new QCheckBox(S("启用"), pnlclient);
    chkactive->setObjectName(QStringLiteral("chkactive"));
    chkactive->setChecked(true);
    ClientLayout->addWidget(chkactive);

    TreeHelper->SetCheckTree(DBTree);
    TreeHelper->BindCheckTreeData(dscategory.get(), QStringLiteral("name"), QStringLiteral("checked"),
                                  QStringLiteral("img_state"), QStringLiteral("id"),
                                  QStringLiteral("parent_id"), QString());
    // Only queues the rebuild, so the chosen list is not rebuilt inside the tick itself. Code that
    // needs an up-to-date list has to check Pending first, as RemoveCurrentChosen and DoSave do.
    TreeModel()->OnChecking = [this](const QModelIndex &, Qt::CheckState) {
        m_rebuild.Queue();
        return true;
    };
    DefineChosenFields(m_kind.Tree, *dsmain);

    updateEveningChoice();
    loadPickers();

    TBaseDBGridEh &g = *MainGridHelper;
    SetUpChosenGrid(g, dbgrdhmain, m_kind.Tree, dsmain.get());
    // A double click (not a single one: that only focuses the grid) or
    // Delete takes the row out.
    g.OnCellDblClick = [this] { RemoveCurrentChosen(); };
    dbgrdhmain->installEventFilter(new TDeleteKeyFilter(dbgrdhmain, [this] { RemoveCurrentChosen(); }));

    loadTree();
}

// Hiding the button does not uncheck it: a rule stored with "evening" still loads and saves as
// such when the setting is 0. LoadRecord calls this again to pick up a changed setting.
void TLimitRuleEditor::updateEveningChoice()
{
    rbEvening->setVisible(TSettings::GetInt(QStringLiteral("aseveningsessioncount")) > 0);
}

void TLimitRuleEditor::loadPickers()
{
    // If the load fails, both tables are closed, so that neither picker is filled from half of the
    // data; each then offers only "全部".
    if (!OpenPeriodsAndWeekdays(*EditContext, *dssection, *dsweekly)) {
        dssection->Close();
        dsweekly->Close();
    }
    // A new rule starts with all weekdays ticked and no period ticked.
    fillPicker(*cbbWeekly, *dsweekly, true);
    fillPicker(*cbbSection, *dssection, false);
}

void TLimitRuleEditor::loadTree()
{
    // The rows go into a local table first, so a failed load returns before dscategory is touched.
    TQMemTable rows;
    if (!m_kind.Tree.LoadTree(*EditContext, rows))
        return;
    // Bound views are held still while the rows are filled in and the cursor moves, and follow
    // again once the table is complete.
    dscategory->DisableControls();
    FillTickTree(*dscategory, rows);
    dscategory->First();
    dscategory->EnableControls();
    DBTree->expandAll();
}

void TLimitRuleEditor::RebuildChosen()
{
    // Clears the pending mark first, so a direct call also settles a rebuild that was queued
    // earlier.
    m_rebuild.Done();
    TMemTreeModel *model = TreeModel();
    if (!model)
        return;
    RebuildChosenList(m_kind.Tree, *model, *dsmain, false);
    // The class-course spec gives "name" no source field, so it is composed here after every
    // rebuild. The teacher kind takes its name from the tree and skips this.
    if (m_kind.Code == ClassHoursLimitKind().Code) {
        // A class course is named by its class, course and teacher.
        const int name = dsmain->FieldIndex(QStringLiteral("name"));
        const int cls = dsmain->FieldIndex(QStringLiteral("class_complete_name"));
        const int course = dsmain->FieldIndex(QStringLiteral("course_name"));
        const int teacher = dsmain->FieldIndex(QStringLiteral("teacher_name"));
        dsmain->DisableControls();
        for (dsmain->First(); !dsmain->Eof(); dsmain->Next()) {
            dsmain->Edit();
            // Class A, course B and teacher C give "A-B:C". The three texts go into one arg call,
            // which replaces them in a single pass, so a "%2" inside a class name is not taken for
            // a placeholder.
            dsmain->Field(name)->SetAsString(S("%1-%2:%3")
                                                 .arg(dsmain->CurrentValue(cls).toString(),
                                                      dsmain->CurrentValue(course).toString(),
                                                      dsmain->CurrentValue(teacher).toString()));
            dsmain->Post();
        }
        dsmain->First();
        dsmain->EnableControls();
    }
    MainGridHelper->BindDataSet(dsmain.get(), true);
    // The name columns widen to the longest name chosen.
    QStringList names;
    for (const TPickerColumn &c : m_kind.Tree.Columns)
        names << QString::fromLatin1(c.Field);
    MainGridHelper->RefreshColumns(names, kNameColumnMax);
}

// The row cannot simply be deleted, because the next rebuild from the ticks would bring it back.
// With rows 4, 7 and 9 and the cursor on 7, the delete leaves 4 and 9, these become the tree's
// ticks, and the list is built again from them.
void TLimitRuleEditor::RemoveCurrentChosen()
{
    // A stale list must not be written back: ticks that have not reached dsmain yet would be lost
    // when its keys replace the tree's ticks.
    if (m_rebuild.Pending())
        RebuildChosen();
    if (!dsmain->Active() || dsmain->RecordCount() == 0 || dsmain->RecNo() < 1)
        return;
    dsmain->Delete();
    TreeModel()->SetTickedKeys(KeysInField(*dsmain, QStringLiteral("id")));
    RebuildChosen();
}

void TLimitRuleEditor::SearchTree()
{
    // The focus moves to the tree only on a match; otherwise it stays in the box, ready for
    // another text.
    if (ShowNodeContaining(*DBTree, *TreeModel(), *dscategory, edttext->text()))
        DBTree->setFocus();
}

void TLimitRuleEditor::TickByNames()
{
    // Rebuilds at once and does not wait for the queue, so the list shows the result of the button
    // directly.
    if (TickNodesNamed(*TreeModel(), *dscategory, edttext->text()))
        RebuildChosen();
}

QString TLimitRuleEditor::DayPart() const
{
    if (rbMorning->isChecked())
        return QStringLiteral("morning");
    if (rbAfternoon->isChecked())
        return QStringLiteral("afternoon");
    if (rbEvening->isChecked())
        return QStringLiteral("evening");
    return QStringLiteral("anyperiod");
}

// Fills the controls from the record for an edit or a copy; a plain new rule returns early and
// keeps the defaults. The weekdays, periods and ticks come from the limit's own tables and are
// loaded only when there is an id to read them by.
void TLimitRuleEditor::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    updateEveningChoice();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId < 1 && !api.CopyMode)
        return;
    edtweeklyMaxCount->setValue(api.GetValueInt(QStringLiteral("weekly_max_count")));
    edtsectionmaxcount->setValue(api.GetValueInt(QStringLiteral("section_max_count")));
    chkactive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
    // Set before the comparisons, so an empty or unknown stored text ends up as "anyperiod" and
    // not as the choice left from an earlier record.
    rbNone->setChecked(true);
    const QString part = api.GetValueString(QStringLiteral("schedule_period"));
    if (part == QLatin1String("morning"))
        rbMorning->setChecked(true);
    else if (part == QLatin1String("afternoon"))
        rbAfternoon->setChecked(true);
    else if (part == QLatin1String("evening"))
        rbEvening->setChecked(true);
    if (api.CurrentId > 0) {
        TQMemTable weekdays, periods, nodes;
        if (LoadCourseLimit(api, *dscategory, weekdays, periods, nodes, api.CurrentId, m_kind.Code)) {
            TreeModel()->SetTickedKeys(KeysInField(nodes, QStringLiteral("id")));
            RebuildChosen();
            CheckPickerItemsFromDataset(weekdays, *dsweekly, *cbbWeekly);
            CheckPickerItemsFromDataset(periods, *dssection, *cbbSection);
            tellVanishedObjects(nodes.RecordCount());
        }
    }
    // Dropped only at the end, because the loads above need the id of the rule being copied. From
    // here on the copy counts as a new rule.
    if (api.CopyMode)
        api.CurrentId = 0;
}

// Compares the number of objects stored for the rule with the number found in the tree: 5 stored
// and 3 found reports 2. A failed query just means no message, as this is only a notice and does
// not hold up the loading.
void TLimitRuleEditor::tellVanishedObjects(int found)
{
    // Objects deleted elsewhere are not in the tree: the save drops them.
    TRemoteApi &api = *EditContext;
    TQMemTable stored;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" order_id = %1 ").arg(api.CurrentId));
    api.AddQueryModel(QStringLiteral("course.limit.object"));
    api.AddQueryFields(QStringLiteral("id"));
    QString msg;
    if (!api.Query({&stored}, msg) || !stored.Active() || stored.RecordCount() <= found)
        return;
    ShowTextWindow(BulletLine(S("限制规则【%1】中有%2个%3已被删除，保存后将从该规则中移除")
                                  .arg(api.GetValueString(QStringLiteral("name")))
                                  .arg(stored.RecordCount() - found)
                                  .arg(S(m_kind.ObjectWord))));
}

void TLimitRuleEditor::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    // Without this the next save in the same dialog would start from the id of the rule just
    // saved.
    EditContext->CurrentId = 0;
}

// Saves in a fixed order: settle the ticks, refuse an empty list, copy the tables, choose between
// update and insert, then save. When SaveCourseLimit fails, the method returns without closing, so
// the input stays on screen.
void TLimitRuleEditor::DoSave()
{
    TfrmBaseInfoV::DoSave();
    // A tick whose rebuild has not run yet still counts.
    if (m_rebuild.Pending())
        RebuildChosen();
    TRemoteApi &api = *EditContext;
    if (!dsmain->Active() || dsmain->RecordCount() == 0) {
        ShowTextWindow(BulletLine(GetLangText(S(m_kind.Refusal))));
        return;
    }
    TQMemTable objects, weekdays, periods;
    objects.Assign(*dsmain);
    CopyCheckedPickerItems(weekdays, *dsweekly, *cbbWeekly);
    CopyCheckedPickerItems(periods, *dssection, *cbbSection);
    // An update needs all three conditions: edit mode, no copy, and an id above 0. Everything else
    // is saved as a new rule.
    const bool edit = api.EditMode && !api.CopyMode && api.CurrentId > 0;
    if (!edit)
        api.CurrentId = 0; // a new rule or a copy: always an insert
    // An edited rule keeps its place in the order. A new one takes the next number, and the
    // condition "1=1" holds for every row, so the numbering is not split by kind.
    const int sequence = edit ? api.GetValueInt(QStringLiteral("sequence"))
                              : NextSequenceNumber(api, kModel, QStringLiteral("1=1"));
    if (!SaveCourseLimit(api, objects, weekdays, periods, m_kind.Code, edtweeklyMaxCount->value(),
                         edtsectionmaxcount->value(), DayPart(), chkactive->isChecked(), sequence))
        return;
    // ResetForNew is passed as a callback, so the editor can be made ready for another rule if it
    // stays open.
    CloseOrContinue(*this, edit, api.CurrentId, [this] { ResetForNew(); });
}
