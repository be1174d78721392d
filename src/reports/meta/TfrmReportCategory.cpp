/*
 * Lets the user edit one report form in a dialog. InitControls builds the inputs, LoadRecord fills
 * them from the values held in EditContext, and DoSave checks them and hands them back through the
 * same context. EditMode and CurrentId in that context must be set before the dialog runs, because
 * they decide whether a record is loaded and whether its own code is left out of the duplicate
 * check. ResetForNew is handed to the save helper as a callback and prepares the dialog for
 * another new form.
 */
#include "reports/meta/TfrmReportCategory.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "reports/meta/MetaRecordEditing.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TfrmReportCategory::TfrmReportCategory(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setObjectName(QStringLiteral("frmreportcategory"));
    setWindowTitle(S("报表分类"));
}

void TfrmReportCategory::InitControls()
{
    TfrmBaseInfoV::InitControls();
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setVerticalSpacing(8);
    auto edit = [&](const char *name, const char *label) {
        return AddFormLineEdit(form, pnlclient, name, S(label));
    };
    edtName = edit("edtName", "名称");
    edtCode = edit("edtCode", "标识码");
    edtmaster = edit("edtmaster", "主表");
    edtslave = edit("edtslave", "从表");
    edtrelation1 = edit("edtrelation1", "关联表1");
    edtrelation2 = edit("edtrelation2", "关联表2");
    edtrelation3 = edit("edtrelation3", "关联表3");
    edttablenum = new QSpinBox(pnlclient);
    edttablenum->setObjectName(QStringLiteral("edttablenum"));
    // The spin box clamps what it is given: a stored 7 would show as 5, and 5 would be written by
    // the next save.
    edttablenum->setRange(0, 5);
    edttablenum->setAccessibleName(S("表单数量"));
    form->addRow(S("表单数量"), edttablenum);
    edtSequence = edit("edtSequence", "排序");
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    WireEnterKey(edtName);
    resize(460, 460);
}

void TfrmReportCategory::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    // Cleared first, so it stays empty unless a record is loaded for editing.
    OldCode.clear();
    // With CurrentId 0, as for a new form, the inputs are left as they are.
    if (api.CurrentId > 0) {
        edtName->setText(api.GetValueString(QStringLiteral("name")));
        edtCode->setText(api.GetValueString(QStringLiteral("code")));
        edtmaster->setText(api.GetValueString(QStringLiteral("master")));
        edtslave->setText(api.GetValueString(QStringLiteral("slave")));
        edtrelation1->setText(api.GetValueString(QStringLiteral("relation1")));
        edtrelation2->setText(api.GetValueString(QStringLiteral("relation2")));
        edtrelation3->setText(api.GetValueString(QStringLiteral("relation3")));
        edttablenum->setValue(api.GetValueInt(QStringLiteral("tablenum")));
        // The order is an integer in the record but is edited as text, so it is converted here and
        // back in DoSave.
        edtSequence->setText(QString::number(api.GetValueInt(QStringLiteral("sequence"))));
        if (api.EditMode)
            OldCode = edtCode->text().trimmed();
    }
    edtName->setFocus();
}

// Of this dialog's own inputs only name and code are emptied. The tables, their number and the
// order stay, so a similar form can follow without retyping them.
void TfrmReportCategory::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    edtName->clear();
    edtCode->clear();
    EditContext->EditMode = false;
    EditContext->CopyMode = false;
    EditContext->CurrentId = 0;
    OldCode.clear();
}

void TfrmReportCategory::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    // The checks use trimmed copies, so blanks alone count as empty. The code is also stored
    // trimmed, which matches the way LoadRecord keeps OldCode.
    const QString name = edtName->text().trimmed();
    const QString code = edtCode->text().trimmed();
    QString message, msg;
    if (name.isEmpty())
        message += BulletLine(S("请输入名称"));
    // The field import and the report service find a form by its code.
    if (code.isEmpty())
        message += BulletLine(S("请输入标识码"));
    else if (api.ValueExists(ModelName, QStringLiteral("code"), code, msg,
                             api.EditMode ? OldCode : QString()))
        message += BulletLine(S("唯一编码[%1]已存在").arg(code));
    // The findings are collected first, so the user sees them together, and nothing is written
    // while there is one.
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }
    BeginRecordWrite(api, ModelName);
    api.SetDataString(QStringLiteral("name"), edtName->text());
    api.SetDataString(QStringLiteral("code"), code);
    api.SetDataString(QStringLiteral("master"), edtmaster->text());
    api.SetDataString(QStringLiteral("slave"), edtslave->text());
    api.SetDataString(QStringLiteral("relation1"), edtrelation1->text());
    api.SetDataString(QStringLiteral("relation2"), edtrelation2->text());
    api.SetDataString(QStringLiteral("relation3"), edtrelation3->text());
    api.SetDataString(QStringLiteral("comment"), QString());
    api.SetDataInt(QStringLiteral("tablenum"), edttablenum->value());
    // toInt gives 0 for text that is no whole number: an empty order is stored as 0, " 12 " as 12.
    api.SetDataInt(QStringLiteral("sequence"), edtSequence->text().trimmed().toInt());
    api.SetDataInt(QStringLiteral("parent_id"), 0);
    ExecuteRecordSave(*this, [this] { ResetForNew(); });
}
