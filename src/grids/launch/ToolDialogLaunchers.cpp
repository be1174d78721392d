/*
 * Opens dialogs known only by class name. CreateLaunchDialog checks and builds the form,
 * RunToolDialog adds setup, caption and the modal run, and the Show functions supply the class
 * name and the setup calls. In those that list rows, the rule id and kind are set before LoadRows.
 */
#include "grids/launch/ToolDialogLaunchers.h"

#include "core/notice/Messages.h"
#include "grids/launch/LaunchSetup.h"
#include "shell/baseforms/BaseForm.h"
#include "shell/registry/ViewRegistry.h"

#include <QDialog>

#include <functional>
#include <memory>

// hasSetup is a plain function pointer, so only lambdas without captures can be passed. It is
// called only with a non-null dialog.
std::unique_ptr<QDialog> CreateLaunchDialog(const char *formClass, bool (*hasSetup)(QWidget *))
{
    const QString name = QString::fromLatin1(formClass);
    if (!HasViewClass(name)) {
        ShowMessageBox(QStringLiteral("该功能尚未完成"));
        return nullptr;
    }
    std::unique_ptr<QWidget> form(CreateViewForm(name, 0));
    auto *dialog = qobject_cast<QDialog *>(form.get());
    // A form that cannot be set up is not the dialog yet.
    if (!dialog || !hasSetup(dialog)) {
        // On this path form still owns the widget and frees it on return.
        ShowMessageBox(QStringLiteral("该功能尚未完成"));
        return nullptr;
    }
    // Ownership moves from the QWidget pointer to the QDialog one; both refer to the same object,
    // so the first must let go before the second takes it, or it would be deleted twice.
    form.release();
    std::unique_ptr<QDialog> owned(dialog);
    if (auto *base = qobject_cast<TBaseForm *>(dialog))
        base->EnsureCreated();
    return owned;
}

// Create, set up, run modally, free; true on OK.
bool RunToolDialog(const char *formClass, const std::function<void(TToolDialogSetup &)> &setup,
                   const QString &caption)
{
    std::unique_ptr<QDialog> dialog = CreateLaunchDialog(
        formClass, [](QWidget *w) { return dynamic_cast<TToolDialogSetup *>(w) != nullptr; });
    if (!dialog)
        return false;
    // The dereference depends on the hasSetup check above, which tests the same cast.
    setup(*dynamic_cast<TToolDialogSetup *>(dialog.get()));
    // Set after setup, so a given caption replaces a title that setup may have chosen.
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);
    return dialog->exec() == QDialog::Accepted;
}

bool ShowClearDisableDialog(int disableType)
{
    return RunToolDialog("Tfrmcleardisableobject", [&](TToolDialogSetup &d) {
        d.SetRuleKind(disableType);
        d.LoadRows();
    });
}

bool ShowClearMutexDialog(int mutexType)
{
    return RunToolDialog("Tfrmclearmutexobject", [&](TToolDialogSetup &d) {
        d.SetRuleKind(mutexType);
        d.LoadRows();
    });
}

bool ShowBatchAddSectionDialog(int ruleId)
{
    // Only the rule id is passed; LoadRows is not called for this dialog.
    return RunToolDialog("Tfrmbatchaddsection", [&](TToolDialogSetup &d) { d.SetRuleId(ruleId); });
}

bool ShowCopyDisableGroupDialog(int ruleId, int disableType, const QString &groupName)
{
    return RunToolDialog(
        "Tfrmcopydisableobject",
        [&](TToolDialogSetup &d) {
            d.SetRuleId(ruleId);
            d.SetRuleKind(disableType);
            d.LoadRows();
        },
        QStringLiteral("复制对象组[%1]的禁排到其它对象组").arg(groupName));
}

bool ShowCopyMutexGroupDialog(int ruleId, int mutexType, const QString &groupName)
{
    return RunToolDialog(
        "Tfrmcopymutexobject",
        [&](TToolDialogSetup &d) {
            d.SetRuleId(ruleId);
            d.SetRuleKind(mutexType);
            d.LoadRows();
        },
        QStringLiteral("复制对象组[%1]的互斥到其它对象组").arg(groupName));
}
