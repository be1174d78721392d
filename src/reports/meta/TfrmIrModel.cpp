/*
 * Lists the models with a search strip, an editor and an export. The strip calls Refresh, and
 * BuildQuery turns its inputs into the query's condition and columns. The loaded rows in MainData
 * then serve the grid and the editor alike, so a column missing from the query is missing there
 * too. After an editor has stored something, the list is refreshed and the record is located
 * again.
 */
#include "reports/meta/TfrmIrModel.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"
#include "reports/meta/ModelCatalogueRules.h"
#include "reports/meta/TfrmModelInfo.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"

#include <QComboBox>
#include <QLineEdit>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TfrmIrModel::TfrmIrModel(QWidget *parent) : Tfrmbaseview(parent)
{
    setObjectName(QStringLiteral("frmirmodel"));
    setWindowTitle(S("模型列表"));
    // The order of the kinds must match IrModelWhere: 0 compares the name, 1 the model, and 2,
    // preselected as the last one, searches both.
    Search = BuildMetaSearchBar(pnlmaintop, {S("名称"), S("模型"), S("模糊查询")}, [this] { Refresh(); });
}

void TfrmIrModel::InitView()
{
    Tfrmbaseview::InitView();
    ModelName = QStringLiteral("ir.model");
    TBaseDBGridEh &g = *MainGridHelper;
    const QString left = QStringLiteral("align_left");
    g.AddColumn(QStringLiteral("name"), S("名称"), 200, 1, false, false, false, clNone, clNone, left);
    g.AddColumn(QStringLiteral("model"), S("模型"), 200, 1, false, false, false, clNone, clNone, left);
    g.AddColumn(QStringLiteral("pkname"), S("主键"), 120, 1, false, false, false, clNone, clNone, left);
    g.AddColumn(QStringLiteral("lastid"), S("最后ID"), 120, 1, false, false, false, clNone, clNone, left);
    g.AddColumn(QStringLiteral("comment"), S("备注"), 200, 1, false, false, false, clNone, clNone, left);
    g.ModuleNo = QStringLiteral("asirmodel");
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    g.SetCheckColumnVisible(true);
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    // Uses the same command name as the refresh button below.
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));

    AddToolButton(S("新建"), QStringLiteral("asnew"), false, S("新建"), 1);
    AddToolButton(S("复制新增"), QStringLiteral("ascopy"), false, S("复制新增"), 48);
    AddToolButton(S("编辑"), QStringLiteral("asedit"), false, S("编辑"), 2);
    AddToolButton(S("删除"), QStringLiteral("asdelete"), true, S("删除"), 3);
    AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭窗口"), 10);
    // Comes last, when the columns and the dataset are in place to take the rows.
    Refresh();
}

void TfrmIrModel::BuildQuery()
{
    QueryWhere = IrModelWhere(Search.cbbtype->currentIndex(), Search.edtText->text());
    // Holds more than the grid shows: the editor loads its values from these rows, and each field
    // listed in ExportModels is named here as well.
    QueryFields = QStringLiteral("id,model,pkname,name,state,except_model,fields,joins,comment,custom_sql1,"
                                 "custom_sql2,custom_sql3,lastid");
}

void TfrmIrModel::OpenEditor(int mode)
{
    // Only a new record (mode 0) can start from an empty list; editing and copying need a current
    // row.
    if (mode != 0 && !HasRecords(MainData.get()))
        return;
    std::unique_ptr<TfrmModelInfo> dlg(CreateForm<TfrmModelInfo>(this));
    dlg->ModelName = ModelName;
    if (RunRecordEditor(*dlg, mode, int(CurrentId()), MainData.get())) {
        Refresh();
        // Done after Refresh, since the rows are loaded anew, and while dlg still exists, since
        // its context holds the id.
        LocateId(dlg->EditContext->CurrentId);
    }
}

void TfrmIrModel::ExportModels()
{
    TImportExport d(true);
    d.Title = S("模型列表");
    d.FilePrefix = S("模型列表-");
    d.FormatType = QStringLiteral("irmodel");
    d.ParentWidget = this;
    struct Field {
        const char *caption, *field;
        int size;
        bool integer;
    };
    // Captions are stored untranslated because the array is set up only once; S translates them on
    // each export.
    static const Field fields[] = {
        {"名称", "name", 64, false},
        {"模型", "model", 64, false},
        {"主键", "pkname", 32, false},
        {"状态", "state", 32, false},
        {"最后ID", "lastid", 32, true},
        {"备注", "comment", 32, false},
        {"外接字段列表", "fields", 8192, false},
        {"外接joins列表", "joins", 8192, false},
        {"排除删除检查模型", "except_model", 8192, false},
        {"自定义视图1", "custom_sql1", 8192, false},
        {"自定义视图2", "custom_sql2", 8192, false},
        {"自定义视图3", "custom_sql3", 8192, false},
    };
    // The order of the table is the order in which the fields are added. Only lastid is declared
    // as an integer; the rest are wide strings.
    for (const Field &f : fields)
        d.AddField(S(f.caption), QString::fromLatin1(f.field),
                   f.integer ? QStringLiteral("ftInteger") : QStringLiteral("ftWideString"), f.size, true,
                   false, false, false, false, 0);
    // The fields must be added before this, as the table is built from them.
    if (!d.BuildImportTable()) {
        ShowMessageBox(S("生成导出头出错，请检查"));
        return;
    }
    // Fills the export table with the ticked rows; if it is still empty, the user is told to
    // select some and no dialog opens.
    CopyCheckedRows(d.DataTable.get());
    if (!d.DataTable->Active() || d.DataTable->IsEmpty()) {
        ShowMessageBox(S("选择先导出数据"));
        return;
    }
    d.ShowExportDialog();
}
