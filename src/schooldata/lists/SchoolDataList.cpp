/*
 * Shows one model's records in a grid whose columns, texts, order and extra buttons come from a
 * TSchoolListSpec. BuildQuery joins the search text and the category condition into the query, and
 * successful saves, imports and deletes end in a reload, so the grid follows the stored rows.
 * Moving a row is the exception: the new order waits in MainData until SaveSequence writes it.
 * Lists with a CategoryPanel load tree and grid together, with the panel's Reloading flag set
 * meanwhile, and m_shownOnce and m_stale put that work off until the list is visible.
 */
#include "schooldata/lists/SchoolDataList.h"

#include "controls/LocatorEnter.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "core/util/StrUtils.h"
#include "coursedata/OrphanCleanup.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/SchoolListSpec.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The widest a name column grows to fit its names.
constexpr int kNameColumnMax = 200;

// Runs a handler when Enter is released in the edit.
class TEnterFilter : public QObject
{
public:
    // The edit is given as parent, so Qt deletes the filter together with the box it watches.
    TEnterFilter(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_run();
        }
        // QObject's version answers false, so the key release still reaches the edit after the
        // handler has run.
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_run;
};
} // namespace

// The spec is held by reference and read throughout the list's life, so it must outlive the list.
// The search bar is built here because BuildQuery reads edttext.
TfrmSchoolDataList::TfrmSchoolDataList(const TSchoolListSpec &spec, QWidget *parent)
    : Tfrmbasesview(parent), m_spec(spec)
{
    setWindowTitle(GetLangText(S(spec.Caption)));
    BuildSearchBar();
}

TfrmSchoolDataList::~TfrmSchoolDataList() = default;

void TfrmSchoolDataList::BuildSearchBar()
{
    auto *row = new QHBoxLayout(pnlmaintop);
    row->setContentsMargins(8, 4, 8, 4);
    edttext = new QLineEdit(pnlmaintop);
    edttext->setObjectName(QStringLiteral("edttext"));
    edttext->setPlaceholderText(S("请输入名称/编码"));
    edttext->setToolTip(S("请输入名称/编码"));
    edttext->setAccessibleName(S("请输入名称/编码"));
    edttext->setMaximumWidth(260);
    row->addWidget(edttext);
    auto button = [this, row](const char *name, const char *text, const char *hint) {
        auto *b = new QPushButton(S(text), pnlmaintop);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(S(hint));
        b->setAccessibleName(S(hint));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    btnquery = button("btnquery", "查询", "查询");
    btnMoveUp = button("btnMoveUp", "向上", "向上");
    btnMoveDown = button("btnMoveDown", "向下", "向下");
    btnsavesequence = button("btnsavesequence", "保存排序", "保存排序");
    row->addStretch(1);
    connect(btnquery, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveCurrent(false); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveCurrent(true); });
    connect(btnsavesequence, &QPushButton::clicked, this, [this] { SaveSequence(); });
    edttext->installEventFilter(new TEnterFilter(edttext, [this] { Refresh(); }));
    KeepEnterInBox(edttext);
}

void TfrmSchoolDataList::InitView()
{
    Tfrmbasesview::InitView();
    RegisterAction(QStringLiteral("assavesequence"), [this] { SaveSequence(); });
    // The action and its tool button below hang on the same spec flag, so the button does not
    // appear without a handler behind it.
    if (m_spec.BatchAdd)
        RegisterAction(QStringLiteral("asbatchaddinfo"), [this] { BatchAdd(); });
    RegisterViewActions();
    pnlmaintop->setVisible(true);
    ModelName = QString::fromLatin1(m_spec.Model);

    TBaseDBGridEh &g = *MainGridHelper;
    for (const TListColumn &c : m_spec.Columns)
        g.AddColumn(QString::fromLatin1(c.Field), GetLangText(S(c.Caption)), c.Width, 1, false, false, false,
                    clNone, clNone, QStringLiteral("align_left"));
    // LoadLayout takes no layout key as an argument, so ModuleNo is set ahead of it.
    g.ModuleNo = QString::fromLatin1(m_spec.LayoutKey);
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    // A short list of columns leaves no half-empty page: the last one takes the rest.
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    g.SetCheckColumnVisible(true);
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));

    AddToolButton(S("新建"), QStringLiteral("asnew"), false, S("新建"), 1);
    AddToolButton(S("复制新增"), QStringLiteral("ascopy"), false, S("复制新增"), 48);
    AddToolButton(S("编辑"), QStringLiteral("asedit"), false, S("编辑"), 2);
    AddToolButton(S("删除"), QStringLiteral("asdelete"), true, S("删除"), 3);
    if (m_spec.BatchAdd)
        AddToolButton(S("批量新增"), QStringLiteral("asbatchaddinfo"), true, S("批量新增"), 95);
    AddToolButton(S("导入"), QStringLiteral("asimport"), false, S("导入"), 4);
    AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    for (const TListButton &b : m_spec.ExtraButtons)
        AddToolButton(S(b.Caption), QString::fromLatin1(b.Action), b.SeparatorAfter, S(b.Caption), b.Image);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclosewin"), false, S("关闭"), 10);
}

void TfrmSchoolDataList::BuildQuery()
{
    Tfrmbasesview::BuildQuery();
    ModelName = QString::fromLatin1(m_spec.Model);
    const QString search = TrimControl(edttext->text());
    // Starting from 1=1 lets each further condition begin with "and", whether or not another one
    // precedes it. No blank is added after the category condition, so one that is not empty must
    // end with a blank itself to stay apart from the "and" that follows.
    QString where = QStringLiteral(" 1=1 ") + CategoryCondition();
    if (!search.isEmpty())
        where +=
            QStringLiteral("and ((") + LikeContains(QStringLiteral("name"), search) + QStringLiteral(") ) ");
    // The order clause travels at the end of QueryWhere, so conditions have to be joined before
    // this line. The constant column gives each freshly read row a checked value of 0.
    QueryWhere = where + QString::fromLatin1(m_spec.OrderBy);
    QueryFields = QString::fromLatin1(m_spec.Fields) + QStringLiteral(",0 as checked");
}

void TfrmSchoolDataList::AfterBind()
{
    QStringList names;
    // The test is on the end of the field name, so "name" and "complete_name" both match while
    // "name_id" would not.
    for (const TListColumn &c : m_spec.Columns)
        if (QByteArray(c.Field).endsWith("name"))
            names << QString::fromLatin1(c.Field);
    MainGridHelper->RefreshColumns(names, kNameColumnMax);
}

// Mode 0 opens an empty editor, 1 edits the current row and 2 copies it; the last two need a row
// and do nothing on an empty list. The editor from CreateEditor is owned here and freed on return,
// and a list that has none answers null.
void TfrmSchoolDataList::OpenEditor(int mode)
{
    if (mode != 0 && !HasRecords(MainData.get()))
        return;
    std::unique_ptr<TfrmBaseInfoV> dlg(CreateEditor());
    if (!dlg)
        return;
    dlg->EnsureCreated();
    // The mode, id and row values go into EditContext before exec, since the editor's LoadRecord
    // takes its choice and its texts from there.
    if (mode != 0) {
        dlg->EditContext->SetEditMode(mode == 2);
        dlg->EditContext->CurrentId = int(CurrentId());
        dlg->EditContext->LoadValuesFromDataset(MainData.get(), false);
    }
    // Records saved before "关闭" (continued entry) count too.
    const bool ok = dlg->exec() == QDialog::Accepted;
    if (ok || dlg->RecordAdded) {
        Refresh();
        LocateId(dlg->EditContext->CurrentId);
    }
}

void TfrmSchoolDataList::DeleteCheckedWithLines(const QString &lineModel)
{
    if (!HasRecords(MainData.get()))
        return;
    if (ConfirmDeclined(DeleteQuestion(MainData.get(), {{S("complete_name")}, {S("name")}}), 0))
        return;
    QString idWhere, orderWhere;
    // One pass over the checked rows yields two conditions, on id for the records and on order_id
    // for their lines. Without an id condition the method stops, so no delete is sent that names
    // no records.
    if (!GetCheckedIds(idWhere, orderWhere, QStringLiteral("order_id")) || idWhere.isEmpty())
        return;
    if (DeleteWithLines(*DataApi, ModelName, lineModel, idWhere, orderWhere))
        Refresh();
}

void TfrmSchoolDataList::DoDelete()
{
    // An empty list returns before the cleanup, so pressing delete there writes nothing.
    if (!HasRecords(MainData.get()))
        return;
    // Rows left without their owners would keep a class from going.
    if (m_spec.CleanUpBeforeDelete)
        DeleteOrphanedRows(*DataApi);
    DeleteChecked();
}

void TfrmSchoolDataList::MoveCurrent(bool down)
{
    // Only the rows in MainData change places here; a Refresh before SaveSequence reads the stored
    // order again.
    if (HasRecords(MainData.get()))
        MoveRecord(MainData.get(), down);
}

void TfrmSchoolDataList::SaveSequence()
{
    if (ConfirmDeclined(GetLangText(S(m_spec.OrderQuestion)), 0))
        return;
    // The ids are collected in row order first, and an inactive dataset gives none.
    QList<int> ids;
    if (MainData->Active()) {
        const int col = MainData->FieldIndex(QStringLiteral("id"));
        for (int r = 0; r < MainData->RecordCount(); ++r)
            ids << MainData->RowValue(r, col).toInt();
    }
    DataApi->ResetRequest();
    // Each row becomes an update group of its own in one request, numbered from 1: rows with the
    // ids 7, 3, 9 get the sequences 1, 2, 3.
    for (int i = 0; i < ids.size(); ++i) {
        DataApi->AddGroup(ModelName);
        DataApi->AddUpdate(QStringLiteral(" id = %1 ").arg(ids[i]), ids[i]);
        DataApi->SetDataInt(QStringLiteral("sequence"), i + 1);
    }
    QString msg;
    if (DataApi->Execute(msg, true, true) <= 0)
        return;
    ShowMessageBox(GetLangText(S("保存排序成功")));
    // The id is taken before Refresh replaces the rows, so that the same record can be made
    // current again afterwards.
    const qint64 current = CurrentId();
    Refresh();
    LocateId(current);
}

std::unique_ptr<TImportExport> TfrmSchoolDataList::MakeExchange(bool exportMode) const
{
    auto d = std::make_unique<TImportExport>(exportMode);
    const QString title = S(exportMode ? m_spec.ExportTitle : m_spec.ImportTitle);
    d->Title = title;
    // A file name cannot hold "/".
    d->FilePrefix = QString(title).replace(QLatin1Char('/'), QLatin1Char('_')) + QLatin1Char('-');
    d->FormatType = QString::fromLatin1(m_spec.LayoutKey);
    // The method is const but the dialog's parent must be a non-const widget, hence the cast.
    d->ParentWidget = const_cast<TfrmSchoolDataList *>(this);
    if (!exportMode)
        d->AddField(S("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false, false, false,
                    false, 0);
    // The flag after the width is set for each field of an export, but on import only for those
    // the spec marks as required.
    for (const TExchangeField &f : m_spec.Exchange)
        d->AddField(S(f.Caption), QString::fromLatin1(f.Field),
                    f.Integer ? QStringLiteral("ftInteger") : QStringLiteral("ftWideString"), 32,
                    exportMode || f.Required, false, false, false, false, 0);
    return d;
}

void TfrmSchoolDataList::DoExport()
{
    auto d = MakeExchange(true);
    // The table must be built from the descriptor's fields before rows can be copied into it, so a
    // failure ends the export here. An inactive list copies nothing and falls to the message at
    // the end.
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    if (MainData->Active())
        TRemoteApi::CopyDataset(d->DataTable.get(), MainData.get(), false);
    if (d->DataTable->Active() && !d->DataTable->IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

void TfrmSchoolDataList::DoImport()
{
    auto d = MakeExchange(false);
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active())
        return;
    // The rows belong to the descriptor d, which is destroyed on return, so ImportTable must be
    // done with them by then.
    ImportTable(*d->DataTable);
}

// The base version writes no rows; a list that takes imports overrides it, and ImportTable hands
// the outcome on to ReportImport.
TImportOutcome TfrmSchoolDataList::WriteImport(TQMemTable &rows)
{
    return TImportOutcome{};
}

void TfrmSchoolDataList::ImportTable(TQMemTable &rows)
{
    // A failed import skips the reload and leaves the tree and the list on screen as they were.
    if (ReportImport(WriteImport(rows)))
        ReloadTreeAndList();
}

bool TfrmSchoolDataList::ReportImport(const TImportOutcome &outcome)
{
    // A failure without a message is passed over silently, yet still answers false. Rows that were
    // skipped do not make an import fail: they are listed after the success message and the answer
    // is true.
    if (!outcome.Ok) {
        if (!outcome.Message.isEmpty())
            ShowDatabaseError(outcome.Message);
        return false;
    }
    ShowMessageBox(S("导入成功！"));
    if (!outcome.Skipped.isEmpty())
        ShowTextWindow(outcome.SkippedText());
    return true;
}

void TfrmSchoolDataList::SelectCurrent()
{
    if (!HasRecords(MainData.get()))
        return;
    // The fields named in the spec are looked up in MainData and used at once, so each must be
    // among the queried fields. The results are set before AcceptCurrent, so they are there when
    // the picker is accepted.
    for (const char *f : m_spec.TextResults)
        DataApi->SetResultString(QString::fromLatin1(f),
                                 MainData->FieldByName(QString::fromLatin1(f))->AsString());
    for (const char *f : m_spec.IntResults)
        DataApi->SetResultInt(QString::fromLatin1(f),
                              MainData->FieldByName(QString::fromLatin1(f))->AsInteger());
    AcceptCurrent();
}

TSchoolTreePanel *TfrmSchoolDataList::AddCategoryPanel(const QString &caption)
{
    CategoryPanel = new TSchoolTreePanel(GetLangText(caption), pnlmainmid);
    auto *split = new QSplitter(Qt::Horizontal, pnlmainmid);
    // The grid moves from the layout into the splitter, which then takes its place at index 0.
    // Only the grid has a stretch factor, so extra width goes to it and the tree keeps about its
    // 230 pixels.
    MidLayout->removeWidget(MainGrid);
    split->addWidget(CategoryPanel);
    split->addWidget(MainGrid);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 800});
    MidLayout->insertWidget(0, split, 1);
    // Setting CategoryPanel above already switches showEvent and both reload methods to their tree
    // branch; these handlers then tie the panel's signals to this list's methods.
    CategoryPanel->OnNodeChanged = [this] { Refresh(); };
    CategoryPanel->OnReload = [this] { ReloadTreeAndList(); };
    CategoryPanel->OnNew = [this] { NewCategory(); };
    CategoryPanel->OnEdit = [this] { EditCategory(); };
    CategoryPanel->OnDelete = [this] { DeleteCategory(); };
    CategoryPanel->OnImport = [this] {
        auto d = MakeCategoryExchange(false);
        // A null descriptor means that the list offers no category import, and the button does
        // nothing.
        if (d && d->ShowImportDialog() && d->DataTable && d->DataTable->Active())
            ImportCategoryTable(*d->DataTable);
    };
    CategoryPanel->OnExport = [this] { ExportCategories(); };
    return CategoryPanel;
}

// Null is the answer of lists without category exchange; the import handler and ExportCategories
// both test for it.
std::unique_ptr<TImportExport> TfrmSchoolDataList::MakeCategoryExchange(bool)
{
    return nullptr;
}

void TfrmSchoolDataList::ExportCategories()
{
    auto d = MakeCategoryExchange(true);
    if (!d)
        return;
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    // The tree's categories without its root.
    TQMemTable &tree = *CategoryPanel->dscategory;
    TQMemTable &out = *d->DataTable;
    // At least one output field is required because the name is written to column 0, whichever
    // field the descriptor put first.
    if (tree.Active() && out.FieldCount() > 0) {
        const int cId = tree.FieldIndex(QStringLiteral("id")),
                  cName = tree.FieldIndex(QStringLiteral("name"));
        // One record is reused for all rows: its columns start as empty strings and only the first
        // is overwritten, so the others stay empty.
        QVariantList record(out.FieldCount(), QString());
        for (int r = 0; r < tree.RecordCount(); ++r) {
            // The root "全部" has id 0 and is no stored category.
            if (tree.RowValue(r, cId).toInt() <= 0)
                continue;
            record[0] = tree.RowValue(r, cName);
            out.AppendRecord(record);
        }
    }
    if (out.Active() && !out.IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

void TfrmSchoolDataList::LoadFlatCategoryTree(const QString &model, const QString &where)
{
    TQMemTable rows;
    QString msg;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(where);
    DataApi->AddQueryModel(model);
    DataApi->AddQueryFields(QStringLiteral("id,name,0 as parent_id,0 as img_state"));
    // The rows are read before the tree is touched, so a failed query leaves the old tree
    // standing.
    if (!DataApi->Query({&rows}, msg, true))
        return;
    TQMemTable &tree = *CategoryPanel->dscategory;
    tree.Close();
    // The fields are declared anew on each load; clearing them first keeps a reload from adding
    // them a second time.
    tree.ClearFields();
    tree.AddField(QStringLiteral("id"), ftInteger);
    tree.AddField(QStringLiteral("name"), ftWideString, 32);
    tree.AddField(QStringLiteral("parent_id"), ftInteger);
    tree.AddField(QStringLiteral("img_state"), ftInteger);
    tree.Open();
    // The root's parent is -1 and each record's parent is 0: stored ids 4 and 9 give the rows 0
    // under -1, 4 under 0 and 9 under 0.
    tree.AppendRecord({0, S("全部"), -1, 0});
    const int cId = rows.FieldIndex(QStringLiteral("id")), cName = rows.FieldIndex(QStringLiteral("name"));
    for (int r = 0; r < rows.RecordCount(); ++r)
        tree.AppendRecord({rows.RowValue(r, cId), rows.RowValue(r, cName), 0, 0});
    tree.First();
    CategoryPanel->Rebind();
    CategoryPanel->SelectKey(0);
}

void TfrmSchoolDataList::NewFlatCategory(std::unique_ptr<TfrmSchoolDataInfo> editor)
{
    // Release hands the editor over to OpenCategoryEditor, which frees it. An answer of 0 means
    // nothing was saved, and the tree stays as it is.
    const int id = OpenCategoryEditor(editor.release(), 0, QString());
    if (id <= 0)
        return;
    ReloadTree();
    // The reload rebuilds the tree, and a flat one ends on its root, so the new node can only be
    // chosen afterwards. Reloading is back at its former value by then.
    CategoryPanel->SelectKey(id);
}

void TfrmSchoolDataList::EditFlatCategory(std::unique_ptr<TfrmSchoolDataInfo> editor, const QString &fields)
{
    const int node = CategoryPanel->CurrentInt("id");
    // The root "全部" has id 0 and cannot be edited; the editor is then freed unopened.
    if (node <= 0)
        return;
    if (OpenCategoryEditor(editor.release(), node, fields) <= 0)
        return;
    ReloadTree();
    CategoryPanel->SelectKey(node);
}

void TfrmSchoolDataList::DeleteFlatCategory(const QString &model)
{
    if (!CategoryPanel->HasRows())
        return;
    if (DeleteCategoryRecord(*DataApi, model, CategoryPanel->CurrentInt("id")))
        ReloadTree();
}

void TfrmSchoolDataList::showEvent(QShowEvent *e)
{
    Tfrmbasesview::showEvent(e);
    // A list with a tree loads at its first show. Any list also loads here if a change notice came
    // while it was hidden; otherwise showing it again runs no query.
    if ((CategoryPanel && !m_shownOnce) || m_stale)
        ReloadTreeAndList();
}

void TfrmSchoolDataList::WMViewCommand(int code, int param)
{
    if (code == ViewCode::Reload) {
        ReloadTreeAndList();
    } else if (code == ViewCode::RulesChanged) {
        // The mark is set before visibility is tested: a visible list reloads and clears it at
        // once, a hidden one keeps it for showEvent. Several notices to a hidden list thus cost
        // one reload.
        m_stale = true;
        if (isVisible())
            ReloadTreeAndList();
    }
}

void TfrmSchoolDataList::ReloadTree()
{
    if (!CategoryPanel)
        return;
    // The former value is restored rather than false, so a call made during a larger reload does
    // not end that reload's suppression early.
    const bool was = CategoryPanel->Reloading;
    CategoryPanel->Reloading = true;
    LoadCategoryTree();
    CategoryPanel->Reloading = was;
}

void TfrmSchoolDataList::ReloadTreeAndList()
{
    // A notice can ask for a reload before the list was ever shown, so its controls are made sure
    // of first.
    EnsureCreated();
    if (!CategoryPanel) {
        m_stale = false;
        Refresh();
        return;
    }
    // Both marks are settled before the queries run, so a change notice arriving during them marks
    // the list stale again instead of being wiped out afterwards.
    m_shownOnce = true;
    m_stale = false;
    // Reloading stays set through Refresh as well, so the tree's node changes do not add a query
    // to the one made here.
    CategoryPanel->Reloading = true;
    LoadCategoryTree();
    Refresh();
    CategoryPanel->Reloading = false;
}

// Takes ownership of the editor and frees it on every path. EnsureCreated comes first because the
// query below needs the ModelName that InitControls sets.
int TfrmSchoolDataList::OpenCategoryEditor(TfrmSchoolDataInfo *editor, int id, const QString &fields)
{
    std::unique_ptr<TfrmSchoolDataInfo> dlg(editor);
    dlg->EnsureCreated();
    if (id > 0) {
        // The tree holds names only: the editor shows and keeps the stored values.
        TQMemTable record;
        QString msg;
        DataApi->ClearQuery();
        DataApi->AddQueryWhere(QStringLiteral(" id = %1 ").arg(id));
        DataApi->AddQueryModel(dlg->ModelName);
        DataApi->AddQueryFields(fields);
        // A record that cannot be read, or is gone by now, answers 0 without opening the editor,
        // so callers treat it like a cancelled edit.
        if (!DataApi->Query({&record}, msg, true) || !HasRecords(&record))
            return 0;
        dlg->EditContext->SetEditMode(false);
        dlg->EditContext->CurrentId = id;
        dlg->EditContext->LoadValuesFromDataset(&record, false);
        return dlg->exec() == QDialog::Accepted ? id : 0;
    }
    // The dialog's result is not used for a new category: after a continued entry closed by "关闭"
    // it is not accepted, yet records were saved. RecordAdded covers both cases, and CurrentId
    // holds the last one.
    dlg->exec();
    return dlg->RecordAdded ? dlg->EditContext->CurrentId : 0;
}
