/*
 * Shows the report forms as a tree beside a grid of fields, and lets the user edit, delete, import
 * and export both. BuildQuery turns the chosen node and the search bar into the grid's query, so a
 * change of node needs only a Refresh. The tree is a local copy of the forms with an added root of
 * id 0, and the handlers that change forms rebuild it through LoadFormTree. Loading, deleting and
 * importing share DataApi, so a step clears the query or resets the request before it adds its own
 * parts. Loaded holds back the refreshes of node events until InitView has been through its first
 * tree load.
 */
#include "reports/meta/TfrmReportFields.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"
#include "reports/meta/ReportFieldRules.h"
#include "reports/meta/TfrmReportCategory.h"
#include "reports/meta/TfrmReportFieldsInfo.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}

// These become the columns of the local tree table. The form editor takes its values from that
// table and the form export copies from it by name, so a column either of them needs must be
// listed here.
const char *const kFormFields = "id,name,code,parent_id,master,slave,relation1,relation2,relation3,tablenum,"
                                "sequence,comment,0 as img_state";

// The two flags stand side by side and are both bool, so a swapped pair still compiles. Integer
// columns get the size 32 as well.
void addExchangeField(TImportExport &d, const char *caption, const char *field, bool integer, bool required)
{
    d.AddField(S(caption), QString::fromLatin1(field),
               integer ? QStringLiteral("ftInteger") : QStringLiteral("ftWideString"), 32, required, false,
               false, false, false, 0);
}

// The spreadsheet descriptor of the fields (import: with "不指定" and the
// form code as "category").
std::unique_ptr<TImportExport> fieldExchange(bool exportMode, QWidget *parent)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("报表字段");
    d->FilePrefix = S("报表字段-");
    d->FormatType = QStringLiteral("asReportFields");
    d->ParentWidget = parent;
    if (!exportMode)
        d->AddField(S("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false, false, false,
                    false, 0);
    addExchangeField(*d, "字段名称", "fieldname", false, true);
    addExchangeField(*d, "显示名称", "displayname", false, true);
    // An export uses order_code because that is the name BuildQuery requests for the form's code.
    addExchangeField(*d, "所属单据", exportMode ? "order_code" : "category", false, true);
    addExchangeField(*d, "字段类型", "fieldtype", false, true);
    addExchangeField(*d, "字段长度", "fieldsize", true, true);
    addExchangeField(*d, "表单索引", "table_index", true, true);
    addExchangeField(*d, "是否显示", "isshow", true, true);
    addExchangeField(*d, "是否翻译", "translate", true, true);
    addExchangeField(*d, "顺序", "sequence", true, true);
    return d;
}

std::unique_ptr<TImportExport> formExchange(bool exportMode, QWidget *parent)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("报表信息");
    d->FilePrefix = S("报表信息") + QLatin1Char('-');
    d->FormatType = QStringLiteral("asReportInfo");
    d->ParentWidget = parent;
    if (!exportMode)
        d->AddField(S("不指定"), QString(), QStringLiteral("ftWideString"), 32, false, false, false, false,
                    false, 0);
    // An import shows "*名称", an export plain "名称". The star marks what an import must supply:
    // name, code and master. The six columns after them pass exportMode as their required flag and
    // so are optional in an import.
    const QString star = exportMode ? QString() : QStringLiteral("*");
    d->AddField(star + S("名称"), QStringLiteral("name"), QStringLiteral("ftWideString"), 32, true, false,
                false, false, false, 0);
    d->AddField(star + S("标识码"), QStringLiteral("code"), QStringLiteral("ftWideString"), 32, true, false,
                false, false, false, 0);
    d->AddField(star + S("主表"), QStringLiteral("master"), QStringLiteral("ftWideString"), 32, true, false,
                false, false, false, 0);
    addExchangeField(*d, "从表", "slave", false, exportMode);
    addExchangeField(*d, "关联表1", "relation1", false, exportMode);
    addExchangeField(*d, "关联表2", "relation2", false, exportMode);
    addExchangeField(*d, "关联表3", "relation3", false, exportMode);
    addExchangeField(*d, "表单数量", "tablenum", true, exportMode);
    addExchangeField(*d, "排序", "sequence", true, exportMode);
    return d;
}

// Sends an import's groups; answers whether it was written.
bool sendImport(TRemoteApi &api, const TMetaImportBatch &batch)
{
    // The request must already be filled: the caller resets it and builds the batch on the same
    // api before this function runs.
    QString skipped;
    for (const QString &s : batch.Skipped)
        skipped += BulletLine(s);
    // With no group nothing is sent. The skipped entries are listed under the notice, and the
    // answer false keeps the callers from reloading.
    if (batch.Groups == 0) {
        ShowTextWindow(BulletLine(S("没有添加数据")) + skipped);
        return false;
    }
    QString msg;
    // A result of 0 or less counts as a failure, and the skipped entries are not listed then.
    if (api.Execute(msg, true, true) <= 0)
        return false;
    // Skipped entries do not turn a success into a failure: with ten groups written and two
    // entries skipped, the success message comes first, then a window with the two lines.
    ShowMessageBox(S("导入成功！"));
    if (!skipped.isEmpty())
        ShowTextWindow(skipped);
    return true;
}
} // namespace

TfrmReportFields::TfrmReportFields(QWidget *parent) : Tfrmbaseview(parent)
{
    setObjectName(QStringLiteral("frmreportfields"));
    setWindowTitle(S("报表字段"));
    pnllft = new TSchoolTreePanel(S("报表分类"), pnlmainmid);
    pnllft->btnquerycategory->setVisible(false);
    auto *split = new QSplitter(Qt::Horizontal, pnlmainmid);
    split->setObjectName(QStringLiteral("SplitLft"));
    // The grid leaves the base layout before the splitter takes it over as its child. The splitter
    // then goes into the same layout at index 0.
    MidLayout->removeWidget(MainGrid);
    split->addWidget(pnllft);
    split->addWidget(MainGrid);
    // Only the grid has a stretch factor, so extra window width goes to it and the tree stays near
    // its 240 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 900});
    MidLayout->insertWidget(0, split, 1);
    Search = BuildMetaSearchBar(pnlmaintop, {S("按字段名称"), S("按显示名称"), S("模糊查询")},
                                [this] { Refresh(); });
    // A node event raised while LoadFormTree first selects the root is ignored here, since
    // InitView does its own Refresh right after.
    pnllft->OnNodeChanged = [this] {
        if (Loaded)
            Refresh();
    };
    pnllft->OnNew = [this] { btnnewcategoryClick(); };
    pnllft->OnEdit = [this] { btneditcategoryClick(); };
    pnllft->OnDelete = [this] { btndelcategoryClick(); };
    pnllft->OnImport = [this] { btnimportcategoryClick(); };
    pnllft->OnExport = [this] { btnexportcategoryClick(); };
    // Goes through the same handler as the edit command, so a double click on the root opens
    // nothing.
    connect(pnllft->DBTree, &QTreeView::doubleClicked, this, [this] { btneditcategoryClick(); });
}

TfrmReportFields::~TfrmReportFields() = default;

void TfrmReportFields::InitView()
{
    Tfrmbaseview::InitView();
    ModelName = QStringLiteral("ir.report.fields");
    TBaseDBGridEh &g = *MainGridHelper;
    const QString left = QStringLiteral("align_left");
    // The column names must match those requested in BuildQuery; a name changed in one place has
    // to be changed in the other.
    g.AddColumn(QStringLiteral("fieldname"), S("字段名称"), 200, 1, false, false, false, clNone, clNone,
                left);
    g.AddColumn(QStringLiteral("displayname"), S("显示名称"), 180, 1, false, false, false, clNone, clNone,
                left);
    g.AddColumn(QStringLiteral("order_name"), S("所属类别"), 150, 1, false, false, false, clNone, clNone,
                left);
    g.AddColumn(QStringLiteral("fieldtype"), S("字段类型"), 120, 1, false, false, false, clNone, clNone,
                left);
    g.AddColumn(QStringLiteral("fieldsize"), S("字段长度"), 120, 1, false, false, false, clNone, clNone,
                left);
    g.AddColumn(QStringLiteral("table_index"), S("表单顺序"), 90, 1, false, false, false, clNone, clNone,
                left);
    g.AddCheckColumn(QStringLiteral("isshow"), S("是否显示"), 70, 1);
    g.AddCheckColumn(QStringLiteral("translate"), S("是否翻译"), 70, 1);
    g.AddColumn(QStringLiteral("sequence"), S("排序"), 70, 1, false, false, false, clNone, clNone, left);
    g.ModuleNo = QStringLiteral("asirreportfields");
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    g.SetCheckColumnVisible(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));

    AddToolButton(S("新建"), QStringLiteral("asnew"), false, S("新建"), 1);
    AddToolButton(S("复制新增"), QStringLiteral("ascopy"), false, S("复制新增"), 48);
    AddToolButton(S("编辑"), QStringLiteral("asedit"), false, S("编辑"), 2);
    AddToolButton(S("删除"), QStringLiteral("asdelete"), true, S("删除"), 3);
    AddToolButton(S("导入"), QStringLiteral("asimport"), false, S("导入"), 4);
    AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭窗口"), 10);

    // A repeated InitView leaves the tree and its selection alone. Loaded is set even if the forms
    // could not be read.
    if (!Loaded)
        LoadFormTree();
    Loaded = true;
    Refresh();
}

void TfrmReportFields::LoadFormTree()
{
    // The answer goes into a local table first, so the tree on screen is replaced only after the
    // query has succeeded.
    TQMemTable forms;
    DataApi->ClearQuery();
    // The sort order travels at the end of the where text, so a condition that is always true has
    // to stand before it.
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 order by parent_id,sequence "));
    DataApi->AddQueryModel(QStringLiteral("ir.report.form"));
    DataApi->AddQueryFields(QString::fromLatin1(kFormFields));
    QString msg;
    if (!DataApi->Query({&forms}, msg, true))
        return;
    TQMemTable &tree = *pnllft->dscategory;
    ResetMemTable(&tree);
    tree.ClearFields();
    // The structure is taken from the answer, so a column added to kFormFields reaches the tree
    // without a change here.
    for (int i = 0; i < forms.FieldCount(); ++i)
        tree.AddField(forms.Field(i)->FieldName(), forms.Field(i)->DataType(), forms.Field(i)->Size());
    tree.Open();
    // The root is built by column type, so its length fits whatever columns came back: for id,
    // name and code the row is 0, "全部" and an empty text. Forms saved by the form editor carry
    // parent_id 0, which is the id of this root.
    QVariantList root;
    for (int i = 0; i < tree.FieldCount(); ++i) {
        const QString f = tree.Field(i)->FieldName();
        root << (f == QLatin1String("name")                   ? QVariant(S("全部"))
                 : IsTextFieldType(tree.Field(i)->DataType()) ? QVariant(QString())
                                                              : QVariant(0));
    }
    tree.AppendRecord(root);
    for (forms.First(); !forms.Eof(); forms.Next()) {
        QVariantList row;
        for (int i = 0; i < forms.FieldCount(); ++i)
            row << forms.Field(i)->Value();
        tree.AppendRecord(row);
    }
    // The panel is bound again only when the rows are complete. The root is selected afterwards,
    // so a caller that wants another node must select it after this method.
    pnllft->Rebind();
    pnllft->SelectKey(0);
}

int TfrmReportFields::SelectedFormId() const
{
    return pnllft->CurrentInt("id");
}

void TfrmReportFields::BuildQuery()
{
    QueryWhere = ReportFieldsWhere(SelectedFormId(), Search.cbbtype->currentIndex(), Search.edtText->text());
    // order_id is not a grid column, but the field editor reads a value of that name, and the
    // export reads order_code. Neither may be dropped because the grid does not show it.
    QueryFields = QStringLiteral("id,fieldname,displayname,fieldtype,fieldsize,order_id,order_name,order_code"
                                 ",table_index,sequence,isshow,translate");
}

void TfrmReportFields::DoNew()
{
    OpenFieldEditor(0);
}

// mode is 0 for new, 1 for edit and 2 for copy. Edit and copy need a record in the list, while new
// also works on an empty one.
void TfrmReportFields::OpenFieldEditor(int mode)
{
    if (mode != 0 && !HasRecords(MainData.get()))
        return;
    std::unique_ptr<TfrmReportFieldsInfo> dlg(CreateForm<TfrmReportFieldsInfo>(this));
    dlg->ModelName = ModelName;
    if (RunRecordEditor(*dlg, mode, int(CurrentId()), MainData.get())) {
        // The list is read again first, because a new record must be in it before LocateId can
        // find it. The dialog is still alive here, so its context can supply the id.
        Refresh();
        LocateId(dlg->EditContext->CurrentId);
    }
}

void TfrmReportFields::OpenFormEditor(bool edit)
{
    if (edit && !pnllft->HasRows())
        return;
    std::unique_ptr<TfrmReportCategory> dlg(CreateForm<TfrmReportCategory>(this));
    dlg->ModelName = QStringLiteral("ir.report.form");
    if (edit) {
        // The context must be complete before exec, because LoadRecord reads it. A CurrentId above
        // 0 is what makes it fill the inputs, here with values from the tree's table and not from
        // another query.
        dlg->EditContext->SetEditMode(false);
        dlg->EditContext->CurrentId = SelectedFormId();
        dlg->EditContext->LoadValuesFromDataset(pnllft->dscategory.get(), false);
    }
    const bool accepted = dlg->exec() == QDialog::Accepted;
    // Saved is tested as well, so a dialog that stored something and was then closed without being
    // accepted still leads to a reload.
    if (accepted || dlg->Saved) {
        const int id = dlg->EditContext->CurrentId;
        LoadFormTree();
        // LoadFormTree ends on the root, so the id was read before it and is selected again here.
        // Refresh comes last, to list the fields of that form.
        pnllft->SelectKey(id);
        Refresh();
    }
}

void TfrmReportFields::btnnewcategoryClick()
{
    OpenFormEditor(false);
}

void TfrmReportFields::btneditcategoryClick()
{
    // The root is no form.
    if (SelectedFormId() > 0)
        OpenFormEditor(true);
}

void TfrmReportFields::btndelcategoryClick()
{
    if (!pnllft->HasRows())
        return;
    const int id = SelectedFormId();
    // Ids up to 999 are refused, which covers the root with its 0: 999 is turned down, 1000 goes
    // on.
    if (id <= 999) {
        ShowMessageBox(S("此分类不能删除"));
        return;
    }
    // Tested before the fields are counted, so the user is not asked about a deletion that would
    // be refused.
    if (FormInUse(*DataApi, id)) {
        ShowMessageBox(S("该分类已被报表类别使用，操作被取消"));
        return;
    }
    TQMemTable fields;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" order_id = %1 ").arg(id));
    DataApi->AddQueryModel(QStringLiteral("ir.report.fields"));
    DataApi->AddQueryFields(QStringLiteral("id"));
    QString msg;
    if (!DataApi->Query({&fields}, msg, true))
        return;
    // The count serves only the question to the user; a table that was not opened counts as 0.
    const int count = fields.Active() ? fields.RecordCount() : 0;
    if (ShowMessageBox(FormDeleteQuestion(count), S("提示"), MB::OKCANCEL | MB::ICONQUESTION) != ID::OK)
        return;
    // DataApi has just been used for a query, so the request is reset before the deletion is put
    // into it. Nothing is deleted until Execute.
    DataApi->ResetRequest();
    AddFormDelete(*DataApi, id);
    if (DataApi->Execute(msg, true, true) <= 0)
        return;
    // The reload selects the root, so Refresh then lists the fields of all forms and not those of
    // the deleted one.
    LoadFormTree();
    Refresh();
}

void TfrmReportFields::btnimportcategoryClick()
{
    auto d = formExchange(false, this);
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active())
        return;
    // The request is reset before AddReportFormImport fills it. That call is an argument of
    // sendImport and therefore has finished before sendImport executes the request.
    DataApi->ResetRequest();
    if (sendImport(*DataApi, AddReportFormImport(*DataApi, *d->DataTable)))
        LoadFormTree();
}

void TfrmReportFields::btnexportcategoryClick()
{
    auto d = formExchange(true, this);
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导出头出错，请检查"));
        return;
    }
    TQMemTable &tree = *pnllft->dscategory;
    if (tree.Active()) {
        // The loop moves the record position of the table the tree panel works on, so the position
        // is kept here and restored after the loop.
        const int at = tree.RecNo();
        for (tree.First(); !tree.Eof(); tree.Next()) {
            // The root "全部" is no form.
            if (tree.FieldByName(QStringLiteral("id"))->AsInteger() <= 0)
                continue;
            d->DataTable->Append();
            // Values are matched by field name, so the export descriptor decides which columns go
            // out. A column the tree lacks is left as Append made it.
            for (int i = 0; i < d->DataTable->FieldCount(); ++i) {
                TField *target = d->DataTable->Field(i);
                if (const TField *source = tree.FindField(target->FieldName()))
                    target->SetValue(source->Value());
            }
            d->DataTable->Post();
        }
        tree.SetRecNo(at);
    }
    if (d->DataTable->IsEmpty()) {
        ShowMessageBox(S("选择先导出数据"));
        return;
    }
    d->ShowExportDialog();
}

void TfrmReportFields::DoImport()
{
    auto d = fieldExchange(false, this);
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active())
        return;
    TQMemTable forms;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" 1=1  "));
    DataApi->AddQueryModel(QStringLiteral("ir.report.form"));
    DataApi->AddQueryFields(QStringLiteral("id,code"));
    QString msg;
    // Without forms there is no code to match, so the import ends before anything is put into a
    // request.
    if (!DataApi->Query({&forms}, msg, true) || !HasRecords(&forms))
        return;
    // The sheet names a form by its code, while a field record stores the form's id. Codes are
    // trimmed, so a stored " A01 " is found as "A01". If two forms share a code, the later row
    // replaces the earlier one.
    QHash<QString, int> byCode;
    for (forms.First(); !forms.Eof(); forms.Next())
        byCode.insert(forms.FieldByName(QStringLiteral("code"))->AsString().trimmed(),
                      forms.FieldByName(QStringLiteral("id"))->AsInteger());
    // Reset only after the forms query, which used the same DataApi.
    DataApi->ResetRequest();
    if (sendImport(*DataApi, AddReportFieldImport(*DataApi, *d->DataTable, byCode)))
        Refresh();
}

void TfrmReportFields::DoExport()
{
    auto d = fieldExchange(true, this);
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导出头出错，请检查"));
        return;
    }
    // The table may be closed or empty after this; in both cases the user gets a message and no
    // export dialog opens.
    CopyCheckedRows(d->DataTable.get());
    if (!d->DataTable->Active() || d->DataTable->IsEmpty()) {
        ShowMessageBox(S("选择先导出数据"));
        return;
    }
    d->ShowExportDialog();
}
