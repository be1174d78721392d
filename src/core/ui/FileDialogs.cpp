/*
 * Starts each file dialog in the folder of the last choice, which g_last keeps in memory under
 * g_lock. AskOpenPath and AskSavePath take their starting place from it, run the dialog and hand
 * the answer to RememberFileDialogChoice, so that the next dialog follows.
 */
#include "core/ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace
{
QMutex g_lock;
QString g_last;
} // namespace

QString FileDialogFolder()
{
    {
        QMutexLocker hold(&g_lock);
        // The folder may have been removed since it was remembered, so it is checked at each use.
        if (!g_last.isEmpty() && QFileInfo(g_last).isDir())
            return g_last;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString FileDialogPath(const QString &proposedName)
{
    if (proposedName.isEmpty())
        return FileDialogFolder();
    if (proposedName.contains(QLatin1Char('/')))
        return proposedName;
    return QDir(FileDialogFolder()).filePath(proposedName);
}

void RememberFileDialogChoice(const QString &chosen)
{
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // A file about to be saved need not exist yet: isDir() is then false and the parent is taken,
    // so /a/b.txt gives /a.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QMutexLocker hold(&g_lock);
    g_last = folder;
}

QString AskOpenPath(QWidget *parent, const QString &caption, const QString &filter)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, FileDialogFolder(), filter);
    RememberFileDialogChoice(chosen);
    return chosen;
}

QString AskSavePath(QWidget *parent, const QString &caption, const QString &proposedName,
                    const QString &filter, bool confirmOverwrite)
{
    const QString chosen = QFileDialog::getSaveFileName(
        parent, caption, FileDialogPath(proposedName), filter, nullptr,
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    RememberFileDialogChoice(chosen);
    return chosen;
}
