/*
 * Edits one template category in a dialog. FormCreate builds the inputs, loads the report forms
 * into the dropdown and leaves everything set for a new category; LoadCategory then switches to
 * editing and fills the inputs from a stored record. Validate and DoSave both read the inputs
 * through Record, so the values checked are gathered the same way as the values stored. OrderId is
 * kept apart from the dropdown's text and is changed by its signals, which makes the order of
 * assignments matter when a record is loaded.
 */
#include "reports/manage/Tfrmprinttemplatecateg.h"

#include "controls/GridComboBox.h"
#include "core/client/PrintClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

Tfrmprinttemplatecateg::Tfrmprinttemplatecateg(QWidget *parent)
    : TfrmBaseInfoV(parent), dsOrder(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("模板类别"));
}

Tfrmprinttemplatecateg::~Tfrmprinttemplatecateg() = default;

QString Tfrmprinttemplatecateg::CodeChangeText()
{
    return S("唯一编码已修改，该分类的模板和打印设置将随之移到新编码下，是否继续?");
}

void Tfrmprinttemplatecateg::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    auto *form = new QFormLayout;
    ClientLayout->addLayout(form);
    edtName = new QLineEdit(pnlclient);
    edtName->setAccessibleName(S("名称"));
    form->addRow(S("名称"), edtName);
    edtCode = new QLineEdit(pnlclient);
    edtCode->setAccessibleName(S("唯一编码"));
    form->addRow(S("唯一编码(*)"), edtCode);
    cbbOrder = new TGridComboBox(pnlclient);
    cbbOrder->setAccessibleName(S("对应单据"));
    form->addRow(S("对应单据"), cbbOrder);
    edtsequence = new QSpinBox(pnlclient);
    edtsequence->setRange(0, 999999);
    edtsequence->setAccessibleName(S("排序"));
    form->addRow(S("排序"), edtsequence);
    cbbprint = new QComboBox(pnlclient);
    cbbprint->setEditable(true);
    cbbprint->setAccessibleName(S("指定打印机"));
    // A null list adds no entries; the box is editable, so a printer name can still be typed.
    if (const QStringList *printers = PrintApiGetPrinters())
        cbbprint->addItems(*printers);
    form->addRow(S("指定打印机"), cbbprint);
    chkisdirect = new QCheckBox(S("直接打印"), pnlclient);
    chkis_setprinter = new QCheckBox(S("弹出打印设置"), pnlclient);
    chkseltemplate = new QCheckBox(S("打印时始终选择报表管理器"), pnlclient);
    form->addRow(chkisdirect);
    form->addRow(chkis_setprinter);
    form->addRow(chkseltemplate);
    resize(420, 340);

    EditContext->ClearQuery();
    EditContext->AddQueryWhere(QStringLiteral("1=1"));
    EditContext->AddQueryModel(QStringLiteral("ir.report.form"));
    EditContext->AddQueryFields(QStringLiteral("id,name,code"));
    QString msg;
    // dsOrder is a member because it outlives this call: it stays the dropdown's list source, and
    // cbbOrderResultClick reads the chosen id from it.
    if (EditContext->Query({dsOrder.get()}, msg, true)) {
        cbbOrder->SetupFields(QStringLiteral("name"), QStringLiteral("name"), 180, 300, QStringLiteral("id"));
        cbbOrder->AddColumn(QStringLiteral("name"), S("名称"), QStringLiteral("name"), 200);
        cbbOrder->SetListSource(dsOrder.get());
        cbbOrder->BindListSource();
    }
    connect(cbbOrder, &QLineEdit::textChanged, this, [this] { cbbOrderChange(); });
    connect(cbbOrder, &TGridComboBox::ResultClick, this, [this] { cbbOrderResultClick(); });
    WireEnterKey(edtName);
    // Runs last because it writes to every input created above.
    ResetForNew();
}

// Emptied text means no report form, held as 0. Other text leaves OrderId alone; picking a row
// sets it in cbbOrderResultClick.
void Tfrmprinttemplatecateg::cbbOrderChange()
{
    if (cbbOrder->text().trimmed().isEmpty())
        OrderId = 0;
}

void Tfrmprinttemplatecateg::cbbOrderResultClick()
{
    if (!HasRecords(dsOrder.get()))
        return;
    // Moves dsOrder to the picked row first, since the id is read from the dataset's current
    // record.
    cbbOrder->SyncListRecord();
    OrderId = dsOrder->FieldByName(QStringLiteral("id"))->AsInteger();
}

// Mode, CategoryId and Level stay as they are, so with continued adding the next category goes
// under the same parent.
void Tfrmprinttemplatecateg::ResetForNew()
{
    edtName->clear();
    edtCode->clear();
    cbbOrder->clear();
    OrderId = 0;
    edtsequence->setValue(0);
    chkisdirect->setChecked(false);
    chkseltemplate->setChecked(true);
    chkis_setprinter->setChecked(false);
    cbbprint->setCurrentIndex(-1);
    cbbprint->setCurrentText(QString());
}

// A name that is not in the list is shown as free text, so a stored printer unknown to this
// machine survives a save.
void Tfrmprinttemplatecateg::SetPrinterText(const QString &name)
{
    const int index = cbbprint->findText(name);
    if (index >= 0)
        cbbprint->setCurrentIndex(index);
    else
        cbbprint->setCurrentText(name);
}

void Tfrmprinttemplatecateg::LoadCategory(const TCategoryRecord &record)
{
    // The inputs are null until FormCreate has built them, so this must come before the first
    // setText.
    EnsureCreated();
    Mode = 2;
    CategoryId = record.Id;
    Level = record.Level;
    edtName->setText(record.Name);
    edtCode->setText(record.Code);
    // Trimmed because Validate compares it with the trimmed input; stray spaces alone then do not
    // count as a changed code.
    m_oldCode = record.Code.trimmed();
    OrderId = record.OrderId;
    cbbOrder->SetCaption(cbbOrder->LookupText(QString::number(record.OrderId)));
    // Set again because SetCaption can fire textChanged: an id without a caption gives empty text,
    // and cbbOrderChange would leave OrderId at 0.
    OrderId = record.OrderId;
    edtsequence->setValue(record.Sequence);
    SetPrinterText(record.Setting.PrinterName);
    chkisdirect->setChecked(record.Setting.Direct);
    chkis_setprinter->setChecked(record.Setting.SetPrinter);
    chkseltemplate->setChecked(record.Setting.SelTemplate);
}

TCategoryRecord Tfrmprinttemplatecateg::Record() const
{
    TCategoryRecord r;
    // CategoryId changes meaning with Mode. With CategoryId 7, editing gives Id 7 and ParentId 0,
    // while a new category gives Id 0 and ParentId 7.
    r.Id = Mode == 2 ? CategoryId : 0;
    r.ParentId = Mode == 1 ? CategoryId : 0;
    r.Level = Level;
    r.Name = edtName->text().trimmed();
    r.Code = edtCode->text().trimmed();
    r.OrderId = OrderId;
    r.Sequence = edtsequence->value();
    r.Setting.PrinterName = cbbprint->currentText().trimmed();
    r.Setting.Direct = chkisdirect->isChecked();
    r.Setting.SetPrinter = chkis_setprinter->isChecked();
    r.Setting.SelTemplate = chkseltemplate->isChecked();
    return r;
}

// Returns true when the save must not go on: the checks found something, or the user declined the
// code change. The reasons are shown here and message is left untouched.
bool Tfrmprinttemplatecateg::Validate(QString &message)
{
    const QString lines = CheckCategory(Record());
    if (!lines.isEmpty()) {
        ShowTextWindow(lines);
        return true;
    }
    // Asks only when a stored, non-empty code differs: A1 to A2 asks, A1 to "A1 " does not.
    if (Mode == 2 && !m_oldCode.isEmpty() && m_oldCode != edtCode->text().trimmed() &&
        ShowMessageBox(CodeChangeText(), S("提示"), MB::OKCANCEL) != ID::OK)
        return true;
    return false;
}

void Tfrmprinttemplatecateg::DoSave()
{
    QString msg;
    int id = 0;
    // The old code goes along only when editing; a new category passes an empty one. On failure
    // the dialog stays open with its inputs intact.
    if (!SaveCategory(Record(), Mode == 2 ? m_oldCode : QString(), id, msg)) {
        ShowMessageBox(msg);
        return;
    }
    SavedId = id;
    if (Mode == 1) {
        Saved = true;
        if (chkContinue->isChecked()) {
            ResetForNew();
            edtName->setFocus();
            return;
        }
    }
    AcceptAndClose();
}
