/*
 * Supplies file choosers and a document opener, built on Qt widgets, to the workbook code through
 * a table of hooks. Both choosers follow one path: work out the starting folder, run the dialog
 * modally, remember the choice for the next dialog, and answer its path. An empty string means the
 * user cancelled.
 */
#include "core/ui/WorkbookDialogs.h"

#include "core/ui/FileDialogs.h"
#include "core/xls/WorkbookHooks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace
{

QWidget *DialogParent()
{
    // Null when none of the program's windows is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

QString AskOpenFile(const QString &caption, const QString &folder, const QString &filter)
{
    // A folder given by the caller wins over the remembered one.
    QFileDialog dialog(DialogParent(), caption, folder.isEmpty() ? FileDialogFolder() : folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    RememberFileDialogChoice(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString AskSaveFile(const QString &caption, const QString &proposed, const QString &filter)
{
    const QString path = FileDialogPath(proposed);
    // The proposed path is split: its folder is where the dialog opens, its file name is
    // preselected below.
    QFileDialog dialog(DialogParent(), caption, QFileInfo(path).absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(QFileInfo(path).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    RememberFileDialogChoice(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

bool OpenWithDesktop(const QString &fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

} // namespace

void InstallWorkbookDialogs()
{
    // Starts from the hooks already set, so entries not replaced here keep their values.
    TWorkbookDialogs dialogs = WorkbookDialogs();
    dialogs.OpenFileName = AskOpenFile;
    dialogs.SaveFileName = AskSaveFile;
    dialogs.OpenFile = OpenWithDesktop;
    SetWorkbookDialogs(std::move(dialogs));
}
