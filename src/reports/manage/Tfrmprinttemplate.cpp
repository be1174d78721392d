/*
 * Runs a window with a category tree on the left and a grid of templates on the right. The node
 * chosen in the tree decides which templates are queried, and the row under the cursor of dsMain
 * decides which one the toolbar actions work on. Most commands take the same path: check the
 * selection, ask or open an editor, call the store, then reload the tree or the grid from it. The
 * form owns both tables, while the tree model and the grid only show them. The flag m_loaded keeps
 * selection changes from querying templates while the tree is being filled.
 */
#include "reports/manage/Tfrmprinttemplate.h"

#include "controls/GridComboBox.h"
#include "controls/SizePanel.h"
#include "controls/grid/DataGrid.h"
#include "core/client/PrintClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/ReportSource.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/ui/FileDialogs.h"
#include "reports/manage/TemplateCategoryStore.h"
#include "reports/manage/Tfrmprinttemplatecateg.h"
#include "reports/ui/TemplateFileTransfer.h"
#include "reports/ui/Tfrmprinttempletinfo.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/registry/ViewRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
// Captions and messages are Chinese literals, so they must be read as UTF-8. Plain ASCII names,
// such as the action keys, go through fromLatin1 instead.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kReport = QStringLiteral("asReport");
// Used by both the replace and the export dialog. It only filters what the dialog lists, so
// ExportTemplate still sees to the extension itself.
const QString kFilter = QStringLiteral("报表文件(*.rdb)");
} // namespace

// Both tables exist from here on, so the methods may dereference them at any time. The widgets
// stay null until InitView has run.
Tfrmprinttemplate::Tfrmprinttemplate(QWidget *parent)
    : Tfrmbasetview(parent), dscategory(std::make_unique<TQMemTable>()),
      dsMain(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmprinttemplate"));
    setWindowTitle(S("报表管理器"));
}

Tfrmprinttemplate::~Tfrmprinttemplate()
{
    // The members, dscategory among them, are destroyed before the base class deletes the child
    // widgets. Detaching the model first keeps the tree from asking it for rows of a table that is
    // gone. DBTree is still null when InitView never ran.
    if (DBTree)
        DBTree->setModel(nullptr);
}

// The action string is the only link between a button and its handler, so a renamed action must
// change both in the table and in its RegisterAction call. asrefresh is also called by name from
// the grid's popup menu.
void Tfrmprinttemplate::InitToolBar()
{
    struct TButton {
        const char *caption, *action, *hint;
        int image;
        bool separator;
    };
    static const TButton buttons[] = {
        {"新建", "asloadtemplate", "新建模板", 1, false},
        {"复制新增", "ascopytemplet", "复制新增", 48, false},
        {"编辑", "asedittemplet", "编辑模板", 2, false},
        {"删除", "asdeletetemplate", "删除模板", 3, true},
        {"设计模板", "asdesigntemplate", "设计模板", 2, false},
        {"替换模板", "asimporttemplate", "替换模板", 4, false},
        {"导出模板", "asexporttemplate", "导出模板", 5, true},
        {"置空打印机名", "asclearprintername", "置空打印机名", 6, false},
        {"刷新", "asrefresh", "刷新", 8, true},
        {"关闭", "asclose", "关闭窗口", 10, false},
    };
    // The arguments are not in the order of the struct's fields: the separator flag goes before
    // the hint and the image.
    for (const TButton &b : buttons)
        AddToolButton(S(b.caption), QString::fromLatin1(b.action), b.separator, S(b.hint), b.image);
    RegisterAction(QStringLiteral("asloadtemplate"), [this] { NewTemplate(); });
    RegisterAction(QStringLiteral("ascopytemplet"), [this] { OpenEditor(1); });
    RegisterAction(QStringLiteral("asedittemplet"), [this] { OpenEditor(2); });
    RegisterAction(QStringLiteral("asdeletetemplate"), [this] { DeleteTemplate(); });
    RegisterAction(QStringLiteral("asdesigntemplate"), [this] { DesignTemplate(); });
    RegisterAction(QStringLiteral("asimporttemplate"), [this] { ReplaceTemplate(); });
    RegisterAction(QStringLiteral("asexporttemplate"), [this] { ExportTemplate(); });
    RegisterAction(QStringLiteral("asclearprintername"), [this] { ClearTemplatePrinters(); });
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadTemplates(); });
}

// The order matters: the model is set on the tree before its selection is connected, the grid
// helper exists before the first load uses it, and m_loaded turns true only at the end.
void Tfrmprinttemplate::InitView()
{
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    SplitLft = new TSizePanel(pnlclient);
    SplitLft->setObjectName(QStringLiteral("SplitLft"));
    SplitLft->SetAlign(alLeft);
    SplitLft->SetPanelExtent(240);
    auto *left = new QVBoxLayout(SplitLft);
    // The right margin leaves the strip of the size bar free, so the tree and its buttons do not
    // cover the handle.
    left->setContentsMargins(0, 0, SplitLft->SizeBarWidth(), 0);
    pnllft = new QWidget(SplitLft);
    pnllft->setObjectName(QStringLiteral("pnllft"));
    auto *lft = new QVBoxLayout(pnllft);
    lft->setContentsMargins(2, 2, 2, 2);
    DBTree = new QTreeView(pnllft);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    DBTree->setAccessibleName(S("模板分类"));
    DBTree->setHeaderHidden(true);
    TreeModel = new TMemTreeModel(this);
    TreeModel->SetDefaultImages(true);
    DBTree->setModel(TreeModel);
    lft->addWidget(DBTree, 1);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    // Positions run row by row over two columns: 2 gives row 1, column 0, and 3 gives row 1,
    // column 1.
    auto button = [&](const char *name, const char *text, int at) {
        auto *b = new QPushButton(S(text), pnllft);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(S(text));
        b->setAutoDefault(false);
        buttons->addWidget(b, at / 2, at % 2);
        return b;
    };
    btnnewcategory = button("btnnewcategory", "新建", 0);
    btneditcategory = button("btneditcategory", "编辑", 1);
    btndelcategory = button("btndelcategory", "删除", 2);
    btnclearprintername = button("btnclearprintername", "置空打印机名", 3);
    lft->addLayout(buttons);
    left->addWidget(pnllft);
    body->addWidget(SplitLft);

    auto *pnlmain = new QWidget(pnlclient);
    pnlmain->setObjectName(QStringLiteral("pnlmain"));
    auto *mainLayout = new QVBoxLayout(pnlmain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    dbgrdhMain = new TDataGrid(pnlmain);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(S("报表模板"));
    dbgrdhMain->SetEditMode(false);
    mainLayout->addWidget(dbgrdhMain, 1);
    body->addWidget(pnlmain, 1);
    ClientLayout->addLayout(body, 1);

    MainGridHelper = std::make_unique<TBaseDBGridEh>();
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhMain);
    g.ModuleNo = QStringLiteral("asprinttemplate");
    g.AddColumn(QStringLiteral("style"), S("模板名称"), 200, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddCheckColumn(QStringLiteral("bdefault"), S("默认"), 70, 1);
    g.AddColumn(QStringLiteral("printername"), S("打印机名称"), 150, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddColumnEx(QStringLiteral("down_offset"), S("下偏量(CM)"), 120, 1, 2, 0, false, false, false, false,
                  false, clNone, clNone, QStringLiteral("align_right"));
    g.AddColumnEx(QStringLiteral("right_offset"), S("右偏量(CM)"), 120, 1, 2, 0, false, false, false, false,
                  false, clNone, clNone, QStringLiteral("align_right"));
    g.AddColumn(QStringLiteral("edit_time"), S("最后修改时间"), 90, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    // Only the refresh command is forwarded to the form's actions; other popup names are ignored
    // here.
    g.OnPopupCommand = [this](const QString &name) {
        if (name == QLatin1String("asrefresh"))
            Actions.Call(name);
    };
    g.OnCellDblClick = [this] { OpenEditor(2); };

    connect(btnnewcategory, &QPushButton::clicked, this, [this] { btnnewcategoryClick(); });
    connect(btneditcategory, &QPushButton::clicked, this, [this] { btneditcategoryClick(); });
    connect(btndelcategory, &QPushButton::clicked, this, [this] { btndelcategoryClick(); });
    connect(btnclearprintername, &QPushButton::clicked, this, [this] { btnclearprinternameClick(); });
    connect(DBTree, &QTreeView::doubleClicked, this, [this] { btneditcategoryClick(); });
    // The selection model belongs to the model set on the view, so calling setModel again would
    // replace it and lose this connection. The signal comes after the current index has moved,
    // which is why LoadTemplates already reads the new node.
    connect(DBTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                TreeModel->SetCurrent(index);
                if (m_loaded)
                    LoadTemplates();
            });

    // With m_loaded still false, LoadCategories selects the root without querying templates, so
    // the call after it is the single first load.
    LoadCategories();
    LoadTemplates();
    m_loaded = true;
}

// Rebuilds the tree with the selection handler muted, then loads the templates once for the node
// that ends up selected. The earlier value of m_loaded is restored rather than set to true,
// because the first call from InitView must leave it false.
void Tfrmprinttemplate::LoadCategories(int selectId)
{
    QString msg;
    const bool was = m_loaded;
    m_loaded = false;
    if (!LoadTemplateCategories(*dscategory, msg)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
    }
    // The model gets the table even when loading failed, so the tree shows what dscategory holds
    // now and not nodes of its former rows.
    TreeModel->SetTable(dscategory.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                        QStringLiteral("id"), QStringLiteral("parent_id"));
    DBTree->expandAll();
    SelectCategory(selectId);
    m_loaded = was;
    // The handler was muted during the selection, so the grid still shows the former node's
    // templates until this call.
    if (m_loaded)
        LoadTemplates();
}

void Tfrmprinttemplate::SelectCategory(int id)
{
    // An id that is no longer in the tree, such as a deleted category, falls back to table row 0,
    // the "全部" row that the store puts first.
    QModelIndex index = TreeModel->IndexOfKey(id);
    if (!index.isValid())
        index = TreeModel->IndexOfTableRow(0);
    DBTree->setCurrentIndex(index);
    // currentChanged is not emitted when the index stays the same, so the model is told directly
    // as well.
    TreeModel->SetCurrent(index);
}

// Queries the templates of the chosen node and puts the cursor back on the template it stood on
// before. The root has id 0, which leaves the code empty and so lists every template.
void Tfrmprinttemplate::LoadTemplates()
{
    const int keep = CurrentTemplateId();
    QString msg;
    const QString code = CurrentCategoryId() > 0 ? CurrentCategoryCode() : QString();
    // The rows are read into a separate table, and dsMain is replaced only on success. On failure
    // it is emptied, so templates of the former category do not remain under the newly chosen
    // node.
    TQMemTable rows;
    if (LoadCategoryTemplates(rows, code, msg))
        dsMain->Assign(rows);
    else {
        ResetMemTable(dsMain.get());
        if (!msg.isEmpty())
            ShowMessageBox(msg);
    }
    MainGridHelper->SetDataSet(dsMain.get());
    MainGridHelper->LoadLayout(24);
    MainGridHelper->SetCheckColumnVisible(false);
    // The kept template may not belong to the new category; SelectTemplate then returns false,
    // which is of no concern here.
    if (keep > 0)
        SelectTemplate(keep);
}

bool Tfrmprinttemplate::HasFocusedNode() const
{
    return DBTree && DBTree->currentIndex().isValid() && dscategory->Active();
}

// Counts the ancestors of the chosen node: the root gives 0, a node with two ancestors gives 2. It
// needs DBTree to exist, so callers test HasFocusedNode first.
int Tfrmprinttemplate::TreeLevel() const
{
    int level = 0;
    for (QModelIndex i = DBTree->currentIndex().parent(); i.isValid(); i = i.parent())
        ++level;
    return level;
}

// Returns 0 both for the root and when nothing is chosen. A caller that must tell the two apart,
// such as btndelcategoryClick, tests HasFocusedNode before it.
int Tfrmprinttemplate::CurrentCategoryId() const
{
    if (!HasFocusedNode() || !HasRecords(dscategory.get()))
        return 0;
    return DBTree->currentIndex().data(TMemTreeModel::KeyRole).toInt();
}

QString Tfrmprinttemplate::CurrentCategoryCode() const
{
    if (!HasFocusedNode())
        return QString();
    // A position in the tree is not a row number of the table, so the model translates it. The
    // value is read by row, without relying on the table's own cursor.
    const int row = TreeModel->TableRowOf(DBTree->currentIndex());
    const int field = dscategory->FieldIndex(QStringLiteral("code"));
    return row < 0 || field < 0 ? QString() : dscategory->RowValue(row, field).toString().trimmed();
}

// Reads the id at the cursor of dsMain; without rows or without an id field it gives 0, which the
// commands take as nothing to do.
int Tfrmprinttemplate::CurrentTemplateId() const
{
    if (!HasRecords(dsMain.get()))
        return 0;
    const TField *f = dsMain->FindField(QStringLiteral("id"));
    return f ? f->AsInteger() : 0;
}

bool Tfrmprinttemplate::SelectTemplate(int id)
{
    if (!HasRecords(dsMain.get()))
        return false;
    LocateById(dsMain.get(), id);
    // Reading the id again tells whether the row was found, so an id missing from the list gives
    // false.
    return CurrentTemplateId() == id;
}

QString Tfrmprinttemplate::TemplateText(const char *field) const
{
    return CurrentTextOf(*dsMain, field);
}

// ---- templates --------------------------------------------------------------

bool Tfrmprinttemplate::SaveEditor(Tfrmprinttempletinfo &editor, int mode, int id)
{
    // Mode 0 is new, 1 copy and 2 edit. The id is unused for a new template, names the source of a
    // copy and the row to change in an edit. A RunEditor hook must return QDialog::Accepted, or
    // nothing is stored.
    const int result = RunEditor ? RunEditor(editor) : editor.exec();
    if (result != QDialog::Accepted)
        return false;
    // A copy is stored as not default whatever the check box says. OpenEditor ticks the box from
    // the source, so copying a template with bdefault 1 still sends 0.
    const int isDefault = mode == 1 ? 0 : (editor.chkDefault->isChecked() ? 1 : 0);
    const QString file = editor.btnBrowser->text().trimmed();
    QString msg;
    bool ok;
    // An edit updates the row by a condition such as id=17. Both calls take the top offset before
    // the left one; swapping them would compile, as both are plain numbers.
    if (mode == 2)
        ok = ReportSourceUpdate(editor.CategoryCode(), isDefault, editor.chkisdirect->isChecked() ? 1 : 0,
                                editor.chkis_setprinter->isChecked() ? 1 : 0, editor.SpinOffsetTop->value(),
                                editor.SpinOffsetLeft->value(), editor.edtSytle->text().trimmed(),
                                editor.edtRemark->text(), editor.PrinterName(), file,
                                QStringLiteral("id=%1").arg(id), msg);
    else
        ok = ReportSourceInsert(editor.CategoryCode(), isDefault, editor.chkisdirect->isChecked() ? 1 : 0,
                                editor.chkis_setprinter->isChecked() ? 1 : 0, editor.SpinOffsetTop->value(),
                                editor.SpinOffsetLeft->value(), editor.edtSytle->text().trimmed(),
                                editor.edtRemark->text(), editor.PrinterName(), file, mode == 1,
                                mode == 1 ? id : 0, msg);
    if (!ok) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return false;
    }
    // The reload keeps the cursor on the former template. After an edit the edited one is selected
    // explicitly; after an insert no id comes back, so the cursor is not moved to the new row.
    LoadTemplates();
    if (mode == 2)
        SelectTemplate(id);
    return true;
}

namespace
{
// Shows a category in the editor's picker, which stays open for a change.
void preselect(Tfrmprinttempletinfo &editor, const QString &code)
{
    // findData gives -1 for a code the picker does not hold, and the picker then keeps the entry
    // it has.
    const int index = editor.sfcategory->findData(code);
    if (index >= 0)
        editor.sfcategory->setCurrentIndex(index);
}
} // namespace

void Tfrmprinttemplate::NewTemplate()
{
    // A new template needs a real category, so the root with id 0 is refused as well. The tests
    // exclude each other, so at most one line is shown.
    QString lines;
    if (!HasFocusedNode())
        lines += BulletLine(S("请选择节点"));
    else if (!HasRecords(dscategory.get()))
        lines += BulletLine(S("请选择节点"));
    else if (CurrentCategoryId() < 1)
        lines += BulletLine(S("请模板分类"));
    if (!lines.isEmpty()) {
        ShowTextWindow(lines);
        return;
    }
    std::unique_ptr<Tfrmprinttempletinfo> editor(CreateForm<Tfrmprinttempletinfo>(this));
    editor->setWindowTitle(GetLangText(S("新增")) + GetLangText(S("模板信息")));
    preselect(*editor, CurrentCategoryCode());
    SaveEditor(*editor, 0, 0);
}

void Tfrmprinttemplate::OpenEditor(int mode)
{
    if (!HasRecords(dscategory.get())) {
        ShowMessageBox(S("请选择模板分类"));
        return;
    }
    // An empty grid ends quietly, which also covers a double click where there is no template.
    if (!dsMain->Active() || !HasRecords(dsMain.get()))
        return;
    // The id is taken before the dialog opens, so the save goes to the same row the fields below
    // are filled from.
    const int id = CurrentTemplateId();
    std::unique_ptr<Tfrmprinttempletinfo> editor(CreateForm<Tfrmprinttempletinfo>(this));
    editor->setWindowTitle(GetLangText(S(mode == 1 ? "复制新增" : "修改")) + GetLangText(S("模板信息")));
    // The template's own category: under "全部" the tree names none.
    const QString code = TemplateText("category").trimmed();
    preselect(*editor, code.isEmpty() ? CurrentCategoryCode() : code);
    editor->edtSytle->setText(TemplateText("style"));
    editor->edtRemark->setText(TemplateText("remark"));
    editor->SetPrinterName(TemplateText("printername"));
    editor->chkDefault->setChecked(TemplateText("bdefault").toInt() == 1);
    // A copy does not take the offsets and the two print flags from the source row. SaveEditor
    // still sends whatever the editor shows for them.
    if (mode == 1) {
        editor->SetCopyMode();
    } else {
        // The fields and the spin boxes are named from opposite sides: right_offset belongs to the
        // left spin box and down_offset to the top one. SaveEditor relies on the same pairing when
        // it writes them back.
        editor->SpinOffsetLeft->setValue(dsMain->FieldByName(QStringLiteral("right_offset"))->AsFloat());
        editor->SpinOffsetTop->setValue(dsMain->FieldByName(QStringLiteral("down_offset"))->AsFloat());
        editor->chkisdirect->setChecked(TemplateText("is_direct").toInt() == 1);
        editor->chkis_setprinter->setChecked(TemplateText("is_setprinter").toInt() == 1);
    }
    SaveEditor(*editor, mode, id);
}

void Tfrmprinttemplate::DeleteTemplate()
{
    const int id = CurrentTemplateId();
    if (id <= 0)
        return;
    if (ShowMessageBox(S("是否删除该记录?"), S("提示"), MB::OKCANCEL) != ID::OK)
        return;
    QString msg;
    if (LocalDelete(QStringLiteral("reportsource"), QStringLiteral("id=%1").arg(id), msg, kReport))
        LoadTemplates();
    else if (!msg.isEmpty())
        ShowMessageBox(msg);
}

// The category comes from the template's own row, not from the tree, so designing also works while
// "全部" is chosen. The list is reloaded even after a refusal.
void Tfrmprinttemplate::DesignTemplate()
{
    const int id = CurrentTemplateId();
    if (id <= 0)
        return;
    QString refusal;
    if (!PrintApiDesignReport(TemplateText("category").trimmed(), id, &refusal) && !refusal.isEmpty())
        ShowMessageBox(refusal);
    LoadTemplates();
}

// Nothing is changed until the file is picked, confirmed, checked and read in full; each earlier
// exit leaves the stored design as it was.
void Tfrmprinttemplate::ReplaceTemplate()
{
    const int id = CurrentTemplateId();
    if (id <= 0)
        return;
    const QString file = AskOpenFile ? AskOpenFile() : AskOpenPath(this, S("替换模板"), kFilter);
    if (file.isEmpty() || ShowMessageBox(S("确定要导入吗?"), S("提示"), MB::OKCANCEL) != ID::OK)
        return;
    bool cancelled = false;
    // The check can also end because the user cancelled it. The flag tells this from an unusable
    // file, and a cancelled check shows no message.
    if (!Tfrmprinttempletinfo::IsUsableTemplateFile(file, &cancelled)) {
        if (!cancelled)
            ShowMessageBox(Tfrmprinttempletinfo::UnusableFileText());
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowMessageBox(S("模板文件读取失败：%1").arg(file));
        return;
    }
    if (ImportTemplateDesign(id, in.readAll()))
        LoadTemplates();
}

void Tfrmprinttemplate::ExportTemplate()
{
    const int id = CurrentTemplateId();
    if (id <= 0)
        return;
    const QString suggested = TemplateText("style").trimmed();
    QString file =
        AskSaveFile ? AskSaveFile(suggested) : AskSavePath(this, S("导出模板"), suggested, kFilter);
    if (file.isEmpty())
        return;
    // The file always carries the template's extension.
    const QFileInfo info(file);
    // suffix() is the part after the last dot, compared without case: "a.RDB" stays as it is,
    // while "invoice.v2" becomes "invoice.v2.rdb".
    if (info.suffix().compare(QLatin1String("rdb"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".rdb");
    ExportTemplateDesign(id, file);
}

// Works on every stored template, not just those listed. The reload is needed because the grid
// shows the printer name in a column.
void Tfrmprinttemplate::ClearTemplatePrinters()
{
    if (ShowMessageBox(S("是否置空所有模板打印机名称?"), S("提示"), MB::OKCANCEL) != ID::OK)
        return;
    QString msg;
    if (!ClearTemplatePrinterNames(msg)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return;
    }
    ShowMessageBox(S("模板打印机名称清空成功"));
    LoadTemplates();
}

// ---- categories -------------------------------------------------------------

void Tfrmprinttemplate::btnclearprinternameClick()
{
    // No reload follows, unlike for the templates: the tree does not show printer names, and
    // btneditcategoryClick reads the setting from the store each time it opens the editor.
    if (ShowMessageBox(S("是否置空所有分类打印机名称?"), S("提示"), MB::OKCANCEL) != ID::OK)
        return;
    QString msg;
    if (ClearCategoryPrinterNames(msg))
        ShowMessageBox(S("分类打印机名称清空成功"));
    else if (!msg.isEmpty())
        ShowMessageBox(msg);
}

void Tfrmprinttemplate::btnnewcategoryClick()
{
    if (!HasFocusedNode()) {
        ShowTextWindow(BulletLine(S("请选择节点")));
        return;
    }
    if (!dscategory->Active())
        return;
    std::unique_ptr<Tfrmprinttemplatecateg> editor(CreateForm<Tfrmprinttemplatecateg>(this));
    editor->Mode = 1;
    const int level = TreeLevel();
    // Below the root, the chosen node's id and depth are handed to the editor. On the root, level
    // 0, both keep the editor's own defaults.
    if (level > 0) {
        editor->CategoryId = CurrentCategoryId();
        editor->Level = level;
    }
    const int result = RunCategoryEditor ? RunCategoryEditor(*editor) : editor->exec();
    // Saved counts as well as the result, because the editor may have stored a category and then
    // been closed without being accepted. The tree would otherwise lack the new node.
    if (result == QDialog::Accepted || editor->Saved)
        LoadCategories(editor->SavedId);
}

void Tfrmprinttemplate::btneditcategoryClick()
{
    // The id is 0 for the root too, so a double click on "全部" ends in the same message as no
    // selection.
    const int id = CurrentCategoryId();
    if (!HasFocusedNode() || !HasRecords(dscategory.get()) || id <= 0) {
        ShowTextWindow(BulletLine(S("请选择节点")));
        return;
    }
    const int row = TreeModel->TableRowOf(DBTree->currentIndex());
    auto text = [&](const char *field) { return TextAt(*dscategory, row, field); };
    TCategoryRecord record;
    record.Id = id;
    record.Name = text("name");
    record.Code = text("code");
    record.OrderId = text("order_id").toInt();
    record.Sequence = text("sequence").toInt();
    record.Level = TreeLevel();
    // Settings are stored under the code and not the id, so the code must be filled in before this
    // read.
    record.Setting = ReadCategorySetting(record.Code);
    std::unique_ptr<Tfrmprinttemplatecateg> editor(CreateForm<Tfrmprinttemplatecateg>(this));
    editor->LoadCategory(record);
    // When the editor shows no text for the order after loading, the name held in the category row
    // is shown instead.
    if (editor->cbbOrder->text().isEmpty())
        editor->cbbOrder->SetCaption(text("order_name"));
    const int result = RunCategoryEditor ? RunCategoryEditor(*editor) : editor->exec();
    // The id stays the same even when the code was changed, so it finds the node again after the
    // reload.
    if (result == QDialog::Accepted)
        LoadCategories(id);
}

void Tfrmprinttemplate::btndelcategoryClick()
{
    if (!HasFocusedNode() || !HasRecords(dscategory.get())) {
        ShowTextWindow(BulletLine(S("请选择节点")));
        return;
    }
    const int id = CurrentCategoryId();
    // The selection was tested above, so 0 can only mean the root or a node whose key is 0.
    if (id == 0) {
        ShowTextWindow(BulletLine(S("该目录不能删除")));
        return;
    }
    // Refusals come before the question, so the user is not asked to confirm a delete that would
    // be turned down, such as that of category 999, the last built-in id.
    const QString refusal = CheckCategoryDelete(*dscategory, id);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal);
        return;
    }
    if (ShowMessageBox(S("确认要删除选定分类及子分类?"), S("提示"), MB::OKCANCEL) != ID::OK)
        return;
    QString msg;
    // Without an id the reload selects the root, as the deleted node no longer exists.
    if (DeleteCategory(*dscategory, id, msg))
        LoadCategories();
    else if (!msg.isEmpty())
        ShowMessageBox(msg);
}

// Ties each class name to a function that creates the view, so the names must match what callers
// ask the registry for. Each view is handed the parent it is given, which then owns it as usual in
// Qt.
void RegisterReportManageViews()
{
    RegisterViewClass(QStringLiteral("Tfrmprinttemplate"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmprinttemplate(parent); });
    RegisterViewClass(QStringLiteral("Tfrmprinttemplatecateg"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmprinttemplatecateg(parent); });
}
