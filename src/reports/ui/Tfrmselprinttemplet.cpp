/*
 * Lists the report templates of one category and lets the user add, copy, edit, delete, replace,
 * export, design, preview and print them. LoadCategory fills the list and the printer settings
 * from the database, and the changes that succeed in the editor or by delete end in a new load.
 * Ticks and printer settings stay in the window until SaveSettings writes them; closing compares
 * them with the stored state and asks. m_ticking marks the times when the code itself changes the
 * list, so that DefaultTicked reacts to the user alone. Toolbar buttons and the grid menu reach
 * the methods through named actions.
 */
#include "reports/ui/Tfrmselprinttemplet.h"

#include "controls/grid/DataGrid.h"
#include "core/api/QMsgPack.h"
#include "core/client/PrintClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/ReportSource.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/ui/FileDialogs.h"
#include "reports/manage/TemplateCategoryStore.h"
#include "reports/service/ReportUi.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Names the connection used by the queries, the delete and the connection test below.
const QString kReport = QStringLiteral("asReport");

} // namespace

Tfrmselprinttemplet::Tfrmselprinttemplet(QWidget *parent)
    : Tfrmbasetview(parent), dsTemplet(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("报表选择器"));
    resize(640, 460);
}

Tfrmselprinttemplet::~Tfrmselprinttemplet() = default;

void Tfrmselprinttemplet::InitToolBar()
{
    struct TButton {
        const char *caption, *action, *hint;
        int image;
        bool separator;
    };
    // The action names here must match those registered below, as the name is what links a button
    // to its method.
    static const TButton buttons[] = {
        {"新建", "asloadtemplate", "新建模板", 1, false},
        {"复制新增", "ascopytemplet", "复制新增", 48, false},
        {"编辑", "asedittemplet", "编辑模板", 2, false},
        {"删除", "asdeletetemplate", "删除模板", 3, true},
        {"替换", "asreplacetemplate", "替换模板", 4, false},
        {"导出", "asexporttemplate", "导出模板", 5, true},
        {"设计模板", "asdesignreport", "设计模板", 2, false},
        {"预览", "asprintpreview", "预览报表", 7, false},
        {"打印", "asprintreport", "打印报表", 7, true},
        {"保存配置", "assavesettings", "保存当前配置", 6, false},
        {"关闭", "asclosewin", "关闭窗口", 10, false},
    };
    for (const TButton &b : buttons)
        AddToolButton(S(b.caption), QString::fromLatin1(b.action), b.separator, S(b.hint), b.image);
    // The number is the editor's mode: 0 new, 1 copy, 2 edit.
    RegisterAction(QStringLiteral("asloadtemplate"), [this] { OpenEditor(0); });
    RegisterAction(QStringLiteral("ascopytemplet"), [this] { OpenEditor(1); });
    RegisterAction(QStringLiteral("asedittemplet"), [this] { OpenEditor(2); });
    RegisterAction(QStringLiteral("asdeletetemplate"), [this] { DeleteTemplate(); });
    RegisterAction(QStringLiteral("asreplacetemplate"), [this] { ReplaceTemplate(); });
    RegisterAction(QStringLiteral("asexporttemplate"), [this] { ExportTemplate(); });
    RegisterAction(QStringLiteral("asdesignreport"), [this] { Preview(true); });
    RegisterAction(QStringLiteral("asprintpreview"), [this] { Preview(false); });
    RegisterAction(QStringLiteral("asprintreport"), [this] { PrintChosen(); });
    RegisterAction(QStringLiteral("assavesettings"), [this] { SaveSettings(); });
    // Has no toolbar button; the grid's popup menu calls it to read the category again.
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadCategory(m_code); });
}

void Tfrmselprinttemplet::InitView()
{
    dbgrdhMain = new TDataGrid(pnlclient);
    dbgrdhMain->setAccessibleName(S("报表模板"));
    MainGridHelper = std::make_unique<TBaseDBGridEh>();
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhMain);
    g.ModuleNo = QStringLiteral("asselprinttemplet");
    g.AddColumn(QStringLiteral("style"), S("模板名称"), 300, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    g.AddCheckColumn(QStringLiteral("bdefault"), S("默认"), 70, 1, true);
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    // Only the refresh entry is passed on to the actions; other commands are left alone here.
    g.OnPopupCommand = [this](const QString &name) {
        if (name == QLatin1String("asrefresh"))
            Actions.Call(name);
    };
    g.OnCellDblClick = [this] {
        // A double click in the tick column is most likely two quick ticks, so it does not open
        // the preview.
        if (MainGridHelper->GetCurrentFieldName() != QLatin1String("bdefault"))
            Preview(false);
    };
    g.SetDataSet(dsTemplet.get());
    g.LoadLayout(24);
    g.SetCheckColumnVisible(false);
    // The signal comes without a row, so DefaultTicked takes the current record as the one just
    // ticked.
    if (g.Model())
        connect(g.Model(), &TMemTableModel::checksChanged, this, [this] { DefaultTicked(); });
    ClientLayout->addWidget(dbgrdhMain, 1);

    grpSetting = new QGroupBox(S("报表选择器设置"), pnlclient);
    auto *box = new QVBoxLayout(grpSetting);
    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(S("指定打印机名称："), grpSetting));
    cbbprint = new QComboBox(grpSetting);
    // Being editable, the box can show a stored printer name that is not in the list of installed
    // printers.
    cbbprint->setEditable(true);
    cbbprint->setAccessibleName(S("指定打印机名称"));
    printerRow->addWidget(cbbprint, 1);
    btnSetPrint = new QToolButton(grpSetting);
    btnSetPrint->setText(S("..."));
    btnSetPrint->setToolTip(S("查看打印机设置"));
    btnSetPrint->setAccessibleName(S("查看打印机设置"));
    printerRow->addWidget(btnSetPrint);
    box->addLayout(printerRow);
    auto *flags = new QHBoxLayout;
    chkis_setprinter = new QCheckBox(S("打印时弹出打印设置"), grpSetting);
    chkisdirect = new QCheckBox(S("直接打印"), grpSetting);
    chkseltemplate = new QCheckBox(S("打印时始终弹出报表选择器"), grpSetting);
    flags->addWidget(chkis_setprinter);
    flags->addWidget(chkisdirect);
    flags->addWidget(chkseltemplate);
    flags->addStretch(1);
    btnSaveSetting = new QToolButton(grpSetting);
    btnSaveSetting->setText(S("保存当前设置"));
    flags->addWidget(btnSaveSetting);
    box->addLayout(flags);
    box->addWidget(new QLabel(S("（优先顺序：模板>>报表选择器>>默认打印机）"), grpSetting));
    ClientLayout->addWidget(grpSetting);
    connect(btnSetPrint, &QToolButton::clicked, this, [this] { SetPrinterClick(); });

    // Preview and exports need no printer: a missing one is reported when
    // the print is sent to it.
    const QStringList *printers = PrintApiGetPrinters();
    // This return has to stay behind the building of all controls: without printers the window is
    // complete and only the name list is empty.
    if (!printers || printers->isEmpty())
        return;
    cbbprint->addItems(*printers);
    cbbprint->setCurrentIndex(-1); // no printer named until the setting names one
}

// Replaces the list with the templates of the category, goes to the row named by SelectId, and
// then puts the category's stored printer settings into the controls.
void Tfrmselprinttemplet::LoadCategory(const QString &code)
{
    EnsureCreated();
    m_code = code;
    QString msg;
    TQMemTable rows;
    // The code is bound as a parameter, so quotes in it cannot break the statement. Ordering by id
    // gives the same row order on every load, which the searches for the first default rely on.
    LocalOpenSQL(rows,
                 QStringLiteral("select id,style,right_offset,down_offset,bdefault,bdefault as bolddefault"
                                ",is_direct,is_setprinter,printername,remark,0 as checked "
                                " from reportsource where category=:c order by id"),
                 msg, kReport, TSqlParams{{QStringLiteral("c"), code}});
    // Held until the row is selected again, so that change signals raised while the list is filled
    // do not clear any default mark.
    m_ticking = true;
    if (rows.Active())
        dsTemplet->Assign(rows);
    else
        ResetMemTable(dsTemplet.get());
    MainGridHelper->SetDataSet(dsTemplet.get());
    if (HasRecords(dsTemplet.get()) && SelectId > 0)
        LocateById(dsTemplet.get(), SelectId);
    m_ticking = false;

    QString error;
    bool found = false;
    const TCategorySetting s = ReadCategorySetting(code, &found, &error);
    if (!error.isEmpty())
        ShowMessageBox(error);
    // Without a stored setting the controls keep what they show.
    if (found) {
        cbbprint->setCurrentText(s.PrinterName);
        chkisdirect->setChecked(s.Direct);
        chkseltemplate->setChecked(s.SelTemplate);
        chkis_setprinter->setChecked(s.SetPrinter);
    }
}

// Answers 0 when there is no row or no id field, which callers take as nothing to work on.
int Tfrmselprinttemplet::CurrentId() const
{
    if (!HasRecords(dsTemplet.get()))
        return 0;
    const TField *f = dsTemplet->FindField(QStringLiteral("id"));
    return f ? f->AsInteger() : 0;
}

void Tfrmselprinttemplet::SetDefaultTick(int row, bool on)
{
    TMemTableModel *model = MainGridHelper->Model();
    const int column = MainGridHelper->FindColumn(QStringLiteral("bdefault"));
    // Without a model or a default column there is nothing to tick, and the call does nothing.
    if (!model || column < 0)
        return;
    // Goes through the model's check state, as a click on the box does, instead of writing the
    // field directly.
    model->setData(model->index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// One default per category: a new tick clears the others in the list; the
// database changes with "保存配置".
void Tfrmselprinttemplet::DefaultTicked()
{
    // The edits below can raise the same signal again; the flag stops that second entry, and also
    // those during a load.
    if (m_ticking || !HasRecords(dsTemplet.get()))
        return;
    const int current = dsTemplet->RecNo();
    // Taking a tick away clears nothing else, so a category may end up with no default.
    if (dsTemplet->FieldByName(QStringLiteral("bdefault"))->AsInteger() != 1)
        return;
    m_ticking = true;
    dsTemplet->DisableControls();
    // Walks all rows but the ticked one. With row 1 as the default and row 3 just ticked, current
    // is 3, row 1 is set to 0 and the cursor returns to row 3.
    for (dsTemplet->First(); !dsTemplet->Eof(); dsTemplet->Next())
        if (dsTemplet->RecNo() != current &&
            dsTemplet->FieldByName(QStringLiteral("bdefault"))->AsInteger() != 0) {
            dsTemplet->Edit();
            dsTemplet->FieldByName(QStringLiteral("bdefault"))->SetAsInteger(0);
            dsTemplet->Post();
        }
    // The cursor goes back before the controls are enabled, so the grid does not show the row the
    // walk ended on.
    dsTemplet->SetRecNo(current);
    dsTemplet->EnableControls();
    m_ticking = false;
}

// Preview and design share one call and differ in the design flag; the printer setup request is
// passed on for a preview only.
void Tfrmselprinttemplet::Preview(bool design)
{
    if (!HasRecords(dsTemplet.get()))
        return;
    PrintApiShowOrDesignReport(CurrentId(), CategoryName, false, design, design ? false : SetPrinter,
                               cbbprint->currentText(), QString());
}

void Tfrmselprinttemplet::PrintChosen()
{
    if (!HasRecords(dsTemplet.get())) {
        ShowMessageBox(S("请选择打印模板"));
        return;
    }
    ChosenId = CurrentId();
    PrintApiShowOrDesignReport(ChosenId, CategoryName, true, false, SetPrinter, cbbprint->currentText(),
                               QString());
    // Goes through the done override below, so unsaved settings are asked about after printing
    // too.
    done(QDialog::Rejected);
}

// Opens the template editor, then inserts or updates the row once the user accepts. A new template
// can be made from an empty list, while copy and edit need a current row to start from.
void Tfrmselprinttemplet::OpenEditor(int mode)
{
    if (mode != 0 && !dsTemplet->Active())
        return;
    if (mode != 0 && !HasRecords(dsTemplet.get()))
        return;
    // The form also has this window as its parent, but the pointer deletes it when the method
    // ends; until then its controls can be read after the dialog has closed.
    std::unique_ptr<Tfrmprinttempletinfo> editor(CreateForm<Tfrmprinttempletinfo>(this));
    static const char *const captions[] = {"新增", "复制新增", "修改"};
    editor->setWindowTitle(GetLangText(S(captions[mode])) + GetLangText(S("模板信息")));
    editor->SetCategory(m_code, CategoryName);
    // Taken before the dialog runs, so the write goes to the row whose values were put into the
    // editor.
    const int id = CurrentId();
    if (mode != 0) {
        editor->edtSytle->setText(dsTemplet->FieldByName(QStringLiteral("style"))->AsString());
        editor->edtRemark->setText(dsTemplet->FieldByName(QStringLiteral("remark"))->AsString());
        editor->SetPrinterName(dsTemplet->FieldByName(QStringLiteral("printername"))->AsString());
        editor->chkDefault->setChecked(dsTemplet->FieldByName(QStringLiteral("bdefault"))->AsInteger() == 1);
    }
    // Must follow the block above, which may have ticked the default box from the source row.
    if (mode == 1)
        editor->SetCopyMode();
    // Offsets and print flags are carried over for an edit only; a copy opens with zero offsets
    // and both boxes off.
    if (mode == 2) {
        editor->SpinOffsetLeft->setValue(dsTemplet->FieldByName(QStringLiteral("right_offset"))->AsFloat());
        editor->SpinOffsetTop->setValue(dsTemplet->FieldByName(QStringLiteral("down_offset"))->AsFloat());
        editor->chkisdirect->setChecked(dsTemplet->FieldByName(QStringLiteral("is_direct"))->AsInteger() ==
                                        1);
        editor->chkis_setprinter->setChecked(
            dsTemplet->FieldByName(QStringLiteral("is_setprinter"))->AsInteger() == 1);
    }
    const int result = RunEditor ? RunEditor(*editor) : editor->exec();
    if (result != QDialog::Accepted)
        return;
    // A copy is stored as not default whatever the box says, so the category's present default
    // keeps its mark.
    const int isDefault = mode == 1 ? 0 : (editor->chkDefault->isChecked() ? 1 : 0);
    const QString file = editor->btnBrowser->text().trimmed();
    QString msg;
    bool ok;
    if (mode == 2)
        ok = ReportSourceUpdate(m_code, isDefault, editor->chkisdirect->isChecked() ? 1 : 0,
                                editor->chkis_setprinter->isChecked() ? 1 : 0, editor->SpinOffsetTop->value(),
                                editor->SpinOffsetLeft->value(), editor->edtSytle->text().trimmed(),
                                editor->edtRemark->text(), editor->PrinterName(), file,
                                QStringLiteral("id=%1").arg(id), msg);
    else
        ok = ReportSourceInsert(m_code, isDefault, editor->chkisdirect->isChecked() ? 1 : 0,
                                editor->chkis_setprinter->isChecked() ? 1 : 0, editor->SpinOffsetTop->value(),
                                editor->SpinOffsetLeft->value(), editor->edtSytle->text().trimmed(),
                                editor->edtRemark->text(), editor->PrinterName(), file, mode == 1,
                                mode == 1 ? id : 0, msg);
    if (!ok) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        // The list is not loaded again after a failed write, since nothing shown has changed.
        return;
    }
    // After an edit the reload returns to the edited row; after an insert it looks for the row
    // asked for earlier.
    SelectId = mode == 2 ? id : SelectId;
    LoadCategory(m_code);
}

// Deletes the current row by its id once the user agrees, then loads the list again.
void Tfrmselprinttemplet::DeleteTemplate()
{
    if (ShowMessageBox(S("是否删除该记录?"), S("提示"), MB::OKCANCEL) != ID::OK)
        return;
    // An id of 0 means no current row, and no delete is sent for it.
    if (!dsTemplet->Active() || CurrentId() <= 0)
        return;
    QString msg;
    if (LocalDelete(QStringLiteral("reportsource"), QStringLiteral("id=%1").arg(CurrentId()), msg, kReport))
        LoadCategory(m_code);
    else if (!msg.isEmpty())
        ShowMessageBox(msg);
}

// Asks where to write the current template's design, makes sure the name ends in .rdb and leaves
// the writing and its messages to ExportTemplateDesign.
void Tfrmselprinttemplet::ExportTemplate()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    const QString style = dsTemplet->FieldByName(QStringLiteral("style"))->AsString().trimmed();
    // A template without a name gives an empty suggestion, not a bare ".rdb".
    const QString suggested = style.isEmpty() ? QString() : QStringLiteral("%1.rdb").arg(style);
    QString file = AskSaveFile ? AskSaveFile(suggested)
                               : AskSavePath(this, S("导出模板"), suggested, S("自定义报表文件(*.rdb)"));
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Only the last suffix is exchanged: "bill.v2.txt" becomes "bill.v2.rdb" in the same folder,
    // "bill" becomes "bill.rdb", and "BILL.RDB" stays as it is because the test ignores case.
    if (info.suffix().compare(QLatin1String("rdb"), Qt::CaseInsensitive) != 0)
        file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".rdb");
    ExportTemplateDesign(id, file);
}

// Puts the design from a chosen file in place of the current template's. The user confirms first,
// the file is then checked, and the stored design is touched only after the check has passed.
void Tfrmselprinttemplet::ReplaceTemplate()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    const QString file = AskOpenFile ? AskOpenFile() : AskOpenPath(this, S("替换模板"), S("报表文件(*.rdb)"));
    if (file.isEmpty() || ShowMessageBox(S("确定要导入吗?"), S("提示"), MB::YESNO) != ID::YES)
        return;
    if (!file.contains(QLatin1String(".rdb")))
        return;
    bool cancelled = false;
    if (!Tfrmprinttempletinfo::IsUsableTemplateFile(file, &cancelled)) {
        // A check the user stopped needs no message; only a refused file is reported.
        if (!cancelled)
            ShowMessageBox(Tfrmprinttempletinfo::UnusableFileText());
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // The check keeps no bytes, so the file is read here for storing. ImportTemplateDesign reports
    // success or failure itself, and the list needs no reload because it holds no design data.
    ImportTemplateDesign(id, in.readAll());
}

// Writes two things in turn, the category's printer setting and its default template. The second
// is tried even when the first failed, and true comes back only when both were stored.
bool Tfrmselprinttemplet::SaveSettings()
{
    if (!GetLocalConnection(kReport))
        return false;
    TCategorySetting setting;
    setting.PrinterName = cbbprint->currentText().trimmed();
    setting.SelTemplate = chkseltemplate->isChecked();
    setting.Direct = chkisdirect->isChecked();
    setting.SetPrinter = chkis_setprinter->isChecked();
    QString msg;
    const bool settingOk = WriteCategorySetting(m_code, setting, msg);
    if (!settingOk && !msg.isEmpty())
        ShowMessageBox(msg);

    // The first ticked row supplies the id and its printer name. When no row is ticked, 0 and
    // false are passed, telling the store that the category has no default.
    int defaultId = 0;
    QString printer;
    if (HasRecords(dsTemplet.get()))
        for (int r = 0; r < dsTemplet->RecordCount(); ++r)
            if (IntAt(*dsTemplet, r, "bdefault") == 1) {
                defaultId = IntAt(*dsTemplet, r, "id");
                printer = TextAt(*dsTemplet, r, "printername");
                break;
            }
    QString defaultMsg;
    const bool defaultOk = ReportSourceSetDefault(defaultId, defaultId > 0, m_code, defaultMsg, printer);
    if (!defaultOk && !defaultMsg.isEmpty())
        ShowMessageBox(defaultMsg);
    if (settingOk || defaultOk)
        ShowMessageBox(S("保存成功"));
    return settingOk && defaultOk;
}

// Reads the default from the database, because the ticks in the list may hold changes not saved
// yet. It takes the first marked row by id, as the searches in the list do, so both sides pick the
// same row even if several are marked.
int Tfrmselprinttemplet::StoredDefaultId() const
{
    TQMemTable t;
    QString msg;
    if (!LocalOpenSQL(t, QStringLiteral("select id,bdefault from reportsource where category=:c order by id"),
                      msg, kReport, TSqlParams{{QStringLiteral("c"), m_code}}) ||
        !HasRecords(&t))
        return 0;
    for (int r = 0; r < t.RecordCount(); ++r)
        if (IntAt(t, r, "bdefault") == 1)
            return IntAt(t, r, "id");
    return 0;
}

bool Tfrmselprinttemplet::SettingsChanged() const
{
    // No category was loaded, so there is nothing to compare and closing asks no question.
    if (m_code.isEmpty())
        return false;
    int listed = 0;
    if (HasRecords(dsTemplet.get()))
        for (int r = 0; r < dsTemplet->RecordCount() && listed == 0; ++r)
            if (IntAt(*dsTemplet, r, "bdefault") == 1)
                listed = IntAt(*dsTemplet, r, "id");
    // Ids are compared, with 0 for no default: 7 stored and 9 ticked is a change, while no mark on
    // either side gives 0 and 0 and counts as equal.
    if (listed != StoredDefaultId())
        return true;
    bool found = false;
    TCategorySetting s = ReadCategorySetting(m_code, &found);
    if (!found)
        s.SelTemplate = false; // no row: every box counts as off
    // Both names are trimmed, as SaveSettings stores the trimmed text; otherwise a trailing blank
    // would bring the question up at every close.
    return cbbprint->currentText().trimmed() != s.PrinterName.trimmed() ||
           chkisdirect->isChecked() != s.Direct || chkis_setprinter->isChecked() != s.SetPrinter ||
           chkseltemplate->isChecked() != s.SelTemplate;
}

// QDialog sends accept, reject and the window's close button through done, so one question here
// covers every way out. The window closes with the given result whether or not the user chose to
// save.
void Tfrmselprinttemplet::done(int r)
{
    if (SettingsChanged() &&
        ShowMessageBox(S("是否要保存当前修改的配置，请确认?"), S("提示"), MB::OKCANCEL) == ID::OK)
        SaveSettings();
    Tfrmbasetview::done(r);
}

void Tfrmselprinttemplet::SetPrinterClick()
{
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("asSetPrinters"));
    // The index is -1 when no list entry is chosen.
    rq.SetInteger(QStringLiteral("PrinterIndex"), cbbprint->currentIndex());
    CallPrintAPI(rq, rs);
    // The request above is sent in either case, but the system dialog needs a printer name to open
    // for.
    if (cbbprint->currentText().isEmpty())
        return;
    // The printer object is local, so choices made in the dialog do not enter this window's
    // settings.
    QPrinter printer;
    printer.setPrinterName(cbbprint->currentText());
    QPrintDialog dialog(&printer, this);
    dialog.exec();
}

// Shows the chooser for one request and returns when it is closed.
void RunTemplateChooser(const TReportChooserRequest &request)
{
    std::unique_ptr<Tfrmselprinttemplet> chooser(CreateForm<Tfrmselprinttemplet>());
    chooser->CategoryName = request.CategoryName;
    chooser->SetPrinter = request.SetPrinter;
    chooser->SelectId = request.SelectId;
    // SelectId must be set before this call, as the load uses it to find the row to start on.
    chooser->LoadCategory(request.CategoryCode);
    chooser->exec();
}

// Makes both windows available by class name; each entry creates a new window under the parent it
// is given.
void RegisterReportTemplateViews()
{
    RegisterViewClass(QStringLiteral("Tfrmselprinttemplet"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmselprinttemplet(parent); });
    RegisterViewClass(QStringLiteral("Tfrmprinttempletinfo"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmprinttempletinfo(parent); });
}
