/*
 * Carries a metadata record from opening its editor to the end of the save. RunRecordEditor sets
 * edit mode and the current id in the editor's EditContext, BeginRecordWrite turns these into an
 * update or an insert, and ExecuteRecordSave sends it and puts the new id back for the list.
 */
#include "reports/meta/MetaRecordEditing.h"

#include "core/remote/RemoteApi.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

QLineEdit *AddFormLineEdit(QFormLayout *form, QWidget *parent, const char *name, const QString &label)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(label);
    form->addRow(label, e);
    return e;
}

void BeginRecordWrite(TRemoteApi &api, const QString &group)
{
    api.ResetRequest();
    api.AddGroup(group);
    if (api.EditMode)
        api.AddUpdate(QStringLiteral("id=%1").arg(api.CurrentId), api.CurrentId);
    else
        api.AddInsert();
}

void ExecuteRecordSave(TfrmBaseInfoV &editor, const std::function<void()> &resetForNew)
{
    TRemoteApi &api = *editor.EditContext;
    QString msg;
    const qint64 id = api.Execute(msg, true, true, false);
    // Without a positive id nothing counts as stored, and the dialog stays open.
    if (id <= 0)
        return;
    if (api.EditMode) {
        editor.AcceptAndClose();
        return;
    }
    api.CurrentId = int(id);
    // Lets RunRecordEditor report a change even if the dialog is cancelled after one or more
    // records were added.
    editor.Saved = true;
    if (editor.chkContinue->isChecked()) {
        resetForNew();
        // The list locates the record saved last.
        api.CurrentId = int(id);
        return;
    }
    editor.AcceptAndClose();
}

bool RunRecordEditor(TfrmBaseInfoV &editor, int mode, int currentId, const TQMemTable *rows)
{
    if (mode != 0) {
        // Mode 2 edits the row itself. Mode 1 loads the same values with edit mode off, so the
        // save inserts a copy.
        editor.EditContext->SetEditMode(mode == 2);
        editor.EditContext->CurrentId = currentId;
        editor.EditContext->LoadValuesFromDataset(rows, false);
    }
    const bool accepted = editor.exec() == QDialog::Accepted;
    return accepted || editor.Saved;
}
