/*
 * Runs the class-hours editor modally on the current row of a dataset, handing the row over
 * through the editor's EditContext and reading the saved id back from the same object.
 */
#include "grids/launch/ClassHoursLaunchers.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/launch/ToolDialogLaunchers.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <QDialog>

#include <memory>

bool EditClassHoursRecord(TQMemTable *rows, int &recordId, bool copyMode)
{
    if (!HasRecords(rows) || !rows->FindField(QStringLiteral("id")))
        return false;
    std::unique_ptr<QDialog> dialog = CreateLaunchDialog(
        "Tfrmcourseclasshoursinfo", [](QWidget *w) { return qobject_cast<TfrmBaseInfoV *>(w) != nullptr; });
    if (!dialog)
        return false;
    // The static_cast relies on the qobject_cast check passed to CreateLaunchDialog; the two types
    // must change together.
    auto *editor = static_cast<TfrmBaseInfoV *>(dialog.get());
    TRemoteApi &context = *editor->EditContext;
    context.SetEditMode(copyMode);
    context.DefaultModel = QStringLiteral("course.class.hours");
    context.CurrentId = rows->FieldByName(QStringLiteral("id"))->AsInteger();
    context.LoadValuesFromDataset(rows, true);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The context belongs to the dialog, so the id is copied out before the dialog is freed on
    // return.
    recordId = context.CurrentId;
    return true;
}
