/*
 * Shows the fields of one catalogue model at a time, with a tree and a picker of models on the
 * left and the current field's domain text under the grid. LoadModelTree fills dsModel, which
 * feeds both the tree and cbbModel, and BuildQuery filters the grid by the id of its current row.
 * A pick in cbbModel moves the tree, so both ways of choosing a model end in TreeRowChanged and
 * Refresh. TreeHandling switches that chain off while the tree is refilled.
 */
#include "reports/meta/TfrmModelFields.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"
#include "reports/meta/ModelCatalogueRules.h"
#include "reports/meta/TfrmModelFieldsInfo.h"
#include "reports/meta/TfrmModelInfo.h"
#include "reports/meta/TfrmSQLTools.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
// Takes UTF-8 because the captions are Chinese literals, and that Chinese text is what GetLangText
// is asked for.
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TfrmModelFields::TfrmModelFields(QWidget *parent)
    : Tfrmbasepview(parent), dsModel(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmmodelfields"));
    setWindowTitle(S("模型字段"));
    // The entry picked here reaches ModelFieldsWhere as a bare index, with 按字段名称 as 0 and 按模型 as
    // 1, so the order of these captions has to agree with that function.
    Search = BuildMetaSearchBar(pnlmaintop,
                                {S("按字段名称"), S("按模型"), S("关联模型"), S("关联字段"), S("显示名称"),
                                 S("显示别名"), S("控件名称"), S("界面显示"), S("模糊查询")},
                                [this] { Refresh(); });

    pnlleft = new QWidget(pnlmainmid);
    pnlleft->setObjectName(QStringLiteral("pnllft"));
    auto *left = new QVBoxLayout(pnlleft);
    left->setContentsMargins(4, 4, 0, 4);
    auto *locate = new QHBoxLayout;
    locate->addWidget(new QLabel(S("定位"), pnlleft));
    cbbModel = new TGridComboBox(pnlleft);
    cbbModel->setObjectName(QStringLiteral("cbbModel"));
    cbbModel->setAccessibleName(S("定位"));
    locate->addWidget(cbbModel, 1);
    left->addLayout(locate);
    DBTree = new QTreeView(pnlleft);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    DBTree->setAccessibleName(S("系统模型"));
    DBTree->setHeaderHidden(true);
    TreeModel = new TMemTreeModel(this);
    TreeModel->SetDefaultImages(true);
    DBTree->setModel(TreeModel);
    left->addWidget(DBTree, 1);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    // Places a button in three columns by its running number: btnInitTable has 4, which gives row
    // 4 / 3 = 1 and column 4 % 3 = 1. The hint is also the accessible name, since a caption such
    // as 初 says little alone.
    auto button = [&](const char *name, const char *text, const char *hint, int at) {
        auto *b = new QPushButton(S(text), pnlleft);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(S(hint));
        b->setAccessibleName(S(hint));
        b->setAutoDefault(false);
        buttons->addWidget(b, at / 3, at % 3);
        return b;
    };
    btnnewmodel = button("btnnewmodel", "新建", "新建", 0);
    btneditmodel = button("btneditmodel", "编辑", "编辑", 1);
    btndelmodel = button("btndelmodel", "删除", "删除", 2);
    btnSQL = button("btnSQL", "SQL", "SQL", 3);
    btnInitTable = button("btnInitTable", "初", "重置视图", 4);
    btnUpdate = button("btnUpdate", "查", "重置视图", 5);
    left->addLayout(buttons);

    auto *right = new QWidget(pnlmainmid);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // MainGrid leaves the base form's layout before the splitter takes it over; the finished outer
    // splitter then goes into that layout at index 0.
    MidLayout->removeWidget(MainGrid);
    auto *vsplit = new QSplitter(Qt::Vertical, right);
    vsplit->addWidget(MainGrid);
    pcBottom = new QTabWidget(vsplit);
    pcBottom->setObjectName(QStringLiteral("pcBottom"));
    mmoDomain = new QPlainTextEdit(pcBottom);
    mmoDomain->setObjectName(QStringLiteral("mmoDomain"));
    mmoDomain->setAccessibleName(S("扩展字段"));
    mmoDomain->setReadOnly(true);
    pcBottom->addTab(mmoDomain, S("扩展字段"));
    vsplit->addWidget(pcBottom);
    vsplit->setStretchFactor(0, 1);
    vsplit->setSizes({500, 120});
    rightLayout->addWidget(vsplit);
    auto *split = new QSplitter(Qt::Horizontal, pnlmainmid);
    split->setObjectName(QStringLiteral("SplitLft"));
    split->addWidget(pnlleft);
    split->addWidget(right);
    // Extra width goes to the right side, so the tree stays near its starting 250 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({250, 900});
    MidLayout->insertWidget(0, split, 1);

    connect(btnnewmodel, &QPushButton::clicked, this, [this] { btnnewmodelClick(); });
    connect(btneditmodel, &QPushButton::clicked, this, [this] { btneditmodelClick(); });
    connect(btndelmodel, &QPushButton::clicked, this, [this] { btndelmodelClick(); });
    connect(btnSQL, &QPushButton::clicked, this, [this] { btnSQLClick(); });
    connect(btnInitTable, &QPushButton::clicked, this, [this] { btnInitTableClick(); });
    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connect(cbbModel, &TGridComboBox::ResultClick, this, [this] { cbbModelResultClick(); });
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(DBTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                // Runs even while TreeHandling is off, and before TreeRowChanged, which reads the
                // row dsModel stands on.
                TreeModel->SetCurrent(index);
                if (TreeHandling)
                    TreeRowChanged();
            });
}

TfrmModelFields::~TfrmModelFields()
{
    // dsModel is freed with this class's members, before the base destructor deletes the child
    // view and tree model. Detaching the view first keeps it from asking for rows of a table that
    // is gone.
    DBTree->setModel(nullptr);
}

void TfrmModelFields::InitView()
{
    Tfrmbasepview::InitView();
    ModelName = QStringLiteral("ir.model.fields");
    TBaseDBGridEh &g = *MainGridHelper;
    const QString left = QStringLiteral("align_left");
    auto col = [&](const char *field, const char *title, int width, const QString &align) {
        g.AddColumn(QString::fromLatin1(field), S(title), width, 1, false, false, false, clNone, clNone,
                    align);
    };
    col("name", "字段名", 150, left);
    col("model", "模型", 150, left);
    col("ttype", "类型", 120, left);
    col("size", "长度", 80, QStringLiteral("align_right"));
    col("relation", "关联模型", 120, left);
    col("relation_field", "关联字段", 90, left);
    col("display_name", "显示名称", 90, left);
    col("display_alias", "显示别名", 80, left);
    col("component_name", "控件名称", 90, left);
    col("complete_name", "界面显示", 90, left);
    g.AddCheckColumn(QStringLiteral("stop"), S("激活扩展"), 70, 1);
    g.AddCheckColumn(QStringLiteral("ispk"), S("主键"), 70, 1);
    g.ModuleNo = QStringLiteral("modelfields");
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    // The memo follows the current row however it moves (keys, clicks, a reload).
    if (auto *m = qobject_cast<TMemTableModel *>(MainGrid->model()))
        connect(m, &TMemTableModel::currentRowChanged, this, [this] { RowChanged(); });
    g.SetCheckColumnVisible(true);
    g.SetTitleSort(true);

    AddToolButton(S("新建"), QStringLiteral("asnew"), false, S("新建"), 1);
    AddToolButton(S("复制新增"), QStringLiteral("ascopy"), false, S("复制新增"), 48);
    AddToolButton(S("编辑"), QStringLiteral("asedit"), false, S("编辑"), 2);
    AddToolButton(S("删除"), QStringLiteral("asdelete"), true, S("删除"), 3);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭窗口"), 10);

    // The picker's columns are set up once here; LoadModelTree only binds the list again, so it
    // can be repeated.
    cbbModel->SetupFields(QStringLiteral("model"), QStringLiteral("name"), 320, 300, QStringLiteral("id"));
    cbbModel->AddColumn(QStringLiteral("name"), S("名称"), QStringLiteral("name"), 120);
    cbbModel->AddColumn(QStringLiteral("model"), S("模型"), QStringLiteral("model"), 180);
    LoadModelTree();
    // Needed although the tree has just been filled: LoadModelTree selects the first model with
    // TreeHandling off, so no refresh came from it.
    Refresh();
}

// Reads the models into a local table and touches dsModel only once the query has succeeded, so a
// failed load leaves the tree, the picker and the current model as they were.
void TfrmModelFields::LoadModelTree()
{
    TQMemTable rows;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 order by parent_id "));
    DataApi->AddQueryModel(QStringLiteral("ir.model"));
    // The two constants supply the parent and image columns that SetTable is given; with parent 0
    // on each row the models come out as siblings.
    DataApi->AddQueryFields(QStringLiteral(
        "id,name,model,pkname,fields,joins,state,except_model,comment,0 as parent_id,0 as img_state"));
    QString msg;
    if (!DataApi->Query({&rows}, msg, true))
        return;
    // Refilling the table and selecting a row would otherwise run TreeRowChanged on half-built
    // data and query the grid. The early return comes before this line, so it can't leave the flag
    // off.
    TreeHandling = false;
    ResetMemTable(dsModel.get());
    CopyDataSet(&rows, dsModel.get());
    TreeModel->SetTable(dsModel.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                        QStringLiteral("id"), QStringLiteral("parent_id"));
    cbbModel->SetListSource(dsModel.get());
    cbbModel->BindListSource();
    if (HasRecords(dsModel.get())) {
        // View, tree model and table are each put on the first row, so CurrentModelId answers with
        // that model whatever the view has signalled.
        const QModelIndex first = TreeModel->IndexOfTableRow(0);
        DBTree->setCurrentIndex(first);
        TreeModel->SetCurrent(first);
        dsModel->First();
        cbbModel->SetCaption(dsModel->FieldByName(QStringLiteral("model"))->AsString());
    } else {
        cbbModel->SetCaption(QString());
    }
    TreeHandling = true;
}

int TfrmModelFields::CurrentModelId() const
{
    if (!HasRecords(dsModel.get()))
        return 0;
    return dsModel->FieldByName(QStringLiteral("id"))->AsInteger();
}

// The caption follows the tree on each move, but the grid is queried only for an id above 0.
void TfrmModelFields::TreeRowChanged()
{
    if (!HasRecords(dsModel.get()))
        return;
    cbbModel->SetCaption(dsModel->FieldByName(QStringLiteral("model"))->AsString());
    if (CurrentModelId() > 0)
        Refresh();
}

// Moves the tree rather than querying: setCurrentIndex fires currentChanged, which leads to
// TreeRowChanged and its Refresh. Picking the model that is already current fires nothing, so the
// grid isn't queried again.
void TfrmModelFields::cbbModelResultClick()
{
    if (!HasRecords(dsModel.get()))
        return;
    // Puts dsModel on the picked row; the id below is read from there.
    cbbModel->SyncListRecord();
    const QModelIndex index = TreeModel->IndexOfKey(dsModel->FieldByName(QStringLiteral("id"))->AsInteger());
    if (index.isValid())
        DBTree->setCurrentIndex(index);
}

// With no model the id passed is 0. The fields cover more than the grid shows: domain feeds the
// memo, and the row is also what the field editor is filled from.
void TfrmModelFields::BuildQuery()
{
    QueryWhere = ModelFieldsWhere(CurrentModelId(), Search.cbbtype->currentIndex(), Search.edtText->text());
    QueryFields = QStringLiteral("id,name,model,model_id,ttype,relation,relation_field") +
                  QStringLiteral(",complete_name,size,display_name,display_alias") +
                  QStringLiteral(",ispk,stop,display_alias,domain,component_name");
}

// Clears first, so an empty grid or a row without a domain field leaves no text from the former
// row.
void TfrmModelFields::RowChanged()
{
    mmoDomain->clear();
    if (HasRecords(MainData.get()))
        if (const TField *f = MainData->FindField(QStringLiteral("domain")))
            mmoDomain->setPlainText(f->AsString());
}

// Modes are 0 for new, 1 for edit and 2 for copy; only a new model can do without a current row.
// If the row can't be read, no editor opens and the unique_ptr frees the dialog.
void TfrmModelFields::OpenModelEditor(int mode)
{
    if (mode != 0 && !HasRecords(dsModel.get()))
        return;
    std::unique_ptr<TfrmModelInfo> dlg(CreateForm<TfrmModelInfo>(this));
    dlg->ModelName = QStringLiteral("ir.model");
    if (mode != 0) {
        dlg->EditContext->SetEditMode(mode == 2);
        dlg->EditContext->CurrentId = CurrentModelId();
        // The tree holds no custom views: the editor gets the whole row.
        TQMemTable row;
        DataApi->ClearQuery();
        DataApi->AddQueryWhere(QStringLiteral(" id = %1 ").arg(CurrentModelId()));
        DataApi->AddQueryModel(QStringLiteral("ir.model"));
        DataApi->AddQueryFields(QStringLiteral("id,model,pkname,name,state,except_model,fields,joins,comment,"
                                               "custom_sql1,custom_sql2,custom_sql3,lastid"));
        QString msg;
        if (!DataApi->Query({&row}, msg, true) || !HasRecords(&row))
            return;
        dlg->EditContext->LoadValuesFromDataset(&row, false);
    }
    const bool accepted = dlg->exec() == QDialog::Accepted;
    // Saved is asked as well, so a dialog that wasn't accepted can still cause the reload.
    if (accepted || dlg->Saved)
        LoadModelTree();
}

// Passes MainData straight on, unlike the model editor, since the grid query has already fetched
// the columns this editor shows.
void TfrmModelFields::OpenFieldEditor(int mode)
{
    if (mode != 0 && !HasRecords(MainData.get()))
        return;
    std::unique_ptr<TfrmModelFieldsInfo> dlg(CreateForm<TfrmModelFieldsInfo>(this));
    dlg->ModelName = ModelName;
    if (RunRecordEditor(*dlg, mode, int(CurrentId()), MainData.get())) {
        Refresh();
        // The id comes from the dialog's context, not from the grid, so a new or copied field can
        // be found after the reload; the dialog has to live until here.
        LocateId(dlg->EditContext->CurrentId);
    }
}

// Deletes the tree's current model, not the rows checked in the grid. The tree is reloaded only
// when Execute returns more than 0, so a declined or failed delete leaves it untouched.
void TfrmModelFields::btndelmodelClick()
{
    if (!HasRecords(dsModel.get()))
        return;
    if (ConfirmDeclined(S("确认要删除选定分类?"), 0))
        return;
    DataApi->ResetRequest();
    DataApi->AddGroup(QStringLiteral("ir.model"));
    DataApi->AddDelete(QStringLiteral("id=%1").arg(CurrentModelId()), true, QStringLiteral("id"));
    QString msg;
    if (DataApi->Execute(msg, true, true) > 0)
        LoadModelTree();
}

// Takes the name from the picker's text and prepares two statements: a plain one that
// ModelSelectText makes from the stored field names, and the view SQL that DataApi returns.
void TfrmModelFields::btnSQLClick()
{
    const QString model = cbbModel->text().trimmed();
    if (model.isEmpty())
        return;
    TQMemTable names;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" model=%1 ").arg(QuotedStr(model)));
    DataApi->AddQueryModel(QStringLiteral("ir.model.fields"));
    DataApi->AddQueryFields(QStringLiteral("name"));
    QString msg;
    QStringList fieldNames;
    // A failed or empty query doesn't end the method: the list stays empty and ModelSelectText is
    // called all the same.
    if (DataApi->Query({&names}, msg, true) && HasRecords(&names))
        for (names.First(); !names.Eof(); names.Next())
            fieldNames << names.FieldByName(QStringLiteral("name"))->AsString();
    const QString plain = ModelSelectText(fieldNames, model);
    QString viewSql;
    DataApi->GetModelViewSQL(model, viewSql);
    viewSql = viewSql.trimmed();
    // An empty view text stops everything, the plain statement included; the trim above makes
    // blanks count as empty.
    if (viewSql.isEmpty()) {
        ShowMessageBox(S("视图SQL为空,操作被取消"));
        return;
    }
    std::unique_ptr<TfrmSQLTools> tool(CreateForm<TfrmSQLTools>(this));
    tool->syndtSQL->setText(viewSql);
    tool->syndtSQL1->setText(plain);
    tool->exec();
}

void TfrmModelFields::btnInitTableClick()
{
    QString msg;
    if (DataApi->InitTablesByBookID(msg))
        ShowMessageBox(S("初始视图成功"));
    else if (!msg.isEmpty())
        ShowTextWindow(msg);
}
