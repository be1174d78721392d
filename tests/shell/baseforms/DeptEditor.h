/*
 * Lets the user type a department's name and short name and stores them with one insert or update.
 * InitControls builds the two inputs, LoadRecord fills them from EditContext, and DoSave checks
 * the name, sends the request and then either closes the dialog or clears it for the next record.
 * EditContext holds the mode, the current id and the result values, so a caller sets it before
 * opening and reads it afterwards.
 */
#pragma once
// A small record editor of departments (school.department), built on the
// edit dialog base the way the school-data editors are.
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

class TfrmDeptEdit : public TfrmBaseInfoV
{
public:
    explicit TfrmDeptEdit(QWidget *parent = nullptr) : TfrmBaseInfoV(parent) {}

    QLineEdit *edtname = nullptr;
    QLineEdit *edtshortname = nullptr;
    int Saves = 0;

protected:
    void InitControls() override
    {
        TfrmBaseInfoV::InitControls();
        ModelName = QStringLiteral("school.department");
        setWindowTitle(QStringLiteral("学部/院系/专业"));
        auto *form = new QFormLayout;
        edtname = new QLineEdit(pnlclient);
        edtname->setObjectName(QStringLiteral("edtname"));
        edtname->setAccessibleName(QStringLiteral("名称"));
        edtshortname = new QLineEdit(pnlclient);
        edtshortname->setObjectName(QStringLiteral("edtshortname"));
        edtshortname->setAccessibleName(QStringLiteral("简称"));
        form->addRow(QStringLiteral("名称"), edtname);
        form->addRow(QStringLiteral("简称"), edtshortname);
        ClientLayout->addLayout(form);
        WireEnterKey(edtname);
        resize(420, 200);
    }
    void LoadRecord() override
    {
        TfrmBaseInfoV::LoadRecord();
        // A new record skips this and keeps the inputs as they are; edit and copy both start from
        // the values the caller put in the context.
        if (EditContext->EditMode || EditContext->CopyMode) {
            edtname->setText(EditContext->GetValueString(QStringLiteral("name")));
            edtshortname->setText(EditContext->GetValueString(QStringLiteral("short_name")));
        }
        chkContinue->setVisible(!EditContext->EditMode);
        edtname->setFocus();
    }
    void ResetForNew() override
    {
        TfrmBaseInfoV::ResetForNew();
        edtname->clear();
        edtshortname->clear();
    }
    void DoSave() override
    {
        TfrmBaseInfoV::DoSave();
        const QString name = edtname->text().trimmed();
        if (name.isEmpty()) {
            ShowMessageBox(QStringLiteral("请输入名称"));
            return;
        }
        QString msg;
        const QString old =
            EditContext->EditMode ? EditContext->GetValueString(QStringLiteral("name")) : QString();
        // In edit mode the stored name goes along as the old value, so an unchanged name is not
        // reported as a duplicate. In copy mode it is empty, so a copy has to be renamed before it
        // is stored.
        if (EditContext->ValueExists(ModelName, QStringLiteral("name"), name, msg, old)) {
            ShowMessageBox(QStringLiteral("名称[%1]已存在，请重新输入").arg(name));
            return;
        }
        TRemoteApi &api = *EditContext;
        api.ResetRequest();
        api.AddGroup(ModelName);
        if (api.EditMode)
            api.AddUpdate(QStringLiteral("id=%1").arg(api.CurrentId), api.CurrentId);
        else
            api.AddInsert();
        api.SetDataString(QStringLiteral("name"), name);
        api.SetDataString(QStringLiteral("short_name"), edtshortname->text().trimmed());
        const qint64 id = api.Execute(msg, true, true, false);
        // A failed write leaves the dialog open with the inputs as typed.
        if (id <= 0)
            return;
        ++Saves;
        // An edit returns before Saved is set and before chkContinue is read: Saved stands for an
        // added record, and a tick in the hidden box has no effect.
        if (api.EditMode) {
            api.SetResultString(QStringLiteral("name"), name);
            AcceptAndClose();
            return;
        }
        // Keep the new id in the context even when the dialog continues, so that the caller can
        // move to the last stored record after closing.
        api.CurrentId = int(id);
        Saved = true;
        if (chkContinue->isChecked()) {
            ResetForNew();
            return;
        }
        api.SetResultString(QStringLiteral("name"), name);
        AcceptAndClose();
    }
};
