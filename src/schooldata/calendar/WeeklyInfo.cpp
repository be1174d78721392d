/*
 * Builds a one-field dialog and sends the typed name as an update of one weekday. The record id in
 * EditContext ties the steps together: InitControls clears it, so it has to be set after the
 * controls are built and before a save. The dialog closes only when the save reports a positive
 * result.
 */
#include "schooldata/calendar/WeeklyInfo.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/RuleNameCopies.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

Tfrmweeklyinfo::Tfrmweeklyinfo(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setWindowTitle(GetLangText(QStringLiteral("工作日信息")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void Tfrmweeklyinfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = QStringLiteral("school.section.weekly");
    // With 0 here SaveWeekday refuses to run, so a forgotten id cannot rename some other weekday.
    EditContext->CurrentId = 0;
    chkContinue->setVisible(false);
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    const QString label = GetLangText(QStringLiteral("工作日名称"));
    edtname = new QLineEdit(pnlclient);
    edtname->setObjectName(QStringLiteral("edtname"));
    edtname->setAccessibleName(label);
    form->addRow(label, edtname);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    WireEnterKey(edtname);
    setFixedSize(380, 150);
}

void Tfrmweeklyinfo::SaveWeekday()
{
    if (edtname->text().trimmed().isEmpty()) {
        ShowMessageBox(GetLangText(QStringLiteral("工作日名称不能为空，操作被取消")));
        return;
    }
    const int id = EditContext->CurrentId;
    if (id <= 0) {
        ShowMessageBox(GetLangText(QStringLiteral("工作日ID无效，操作被取消")));
        return;
    }
    TRemoteApi &api = *EditContext;
    api.ResetRequest();
    api.DefaultModel = ModelName;
    api.AddGroup(ModelName);
    api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
    api.SetDataString(QStringLiteral("name"), edtname->text());
    // Limits and weekday exclusions list their weekdays by name.
    QString msg;
    int copies = 0;
    // On zero or less the dialog stays open and keeps the typed name.
    if (ExecuteWithNameCopies(api, msg, true, copies) <= 0)
        return;
    // Set once more after the request, so that CurrentId names the renamed weekday when the dialog
    // closes.
    api.CurrentId = id;
    AcceptAndClose();
}
