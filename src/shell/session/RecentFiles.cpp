/*
 * Keeps the list of recently used project files in a local configuration table and serves it as
 * menu items, as a path to start with and through a management window. Reads go through
 * LoadRecentFiles into an in-memory table. Changes are gathered as SQL statements and handed to
 * runList, which tells the main form once they succeed. Menu items carry their meaning in the
 * action's data, and the two readers further down tell a file from the management item by the type
 * of that data.
 */
#include "shell/session/RecentFiles.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/frmRecentFile.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <memory>

namespace
{
const QString kConfig = QStringLiteral("asConfig");
// Marks the items built here by object name, so a popup rebuild removes its own and leaves the
// menu's other actions alone.
const QString kPrefix = QStringLiteral("MRecent_");

bool runList(const QStringList &list)
{
    // An empty list answers false and posts no notice: a delete that finds no matching row looks
    // the same to the caller as a failed one.
    if (list.isEmpty())
        return false;
    QString msg;
    if (!LocalExecSQLList(list, msg, kConfig)) {
        if (!msg.isEmpty())
            ShowMessageBox(msg);
        return false;
    }
    PostToView(MainForm(), MainNotice::ProjectChanged);
    return true;
}
} // namespace

QString DisplayProjectPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    // Works on the text alone, so a missing file still gets a stable form: "/a/b/../c.qvx" becomes
    // "/a/c.qvx". Links are not resolved, so one file reached by two paths keeps two rows.
    return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}

// The condition goes into the SQL as it stands: values in it must already be quoted with
// SqlQuoted, and "1=1" selects all rows.
void LoadRecentFiles(TQMemTable &dataset, const QString &condition)
{
    QString msg;
    // The result and msg are not passed on; callers here test Active() before they walk the rows.
    LocalOpenSQL(
        dataset,
        QStringLiteral("select id,filename,lasttime,source_type,sequence,0 as checked from recentfiles "
                       "where %1 order by sequence")
            .arg(condition),
        msg, kConfig);
}

bool AddRecentFile(const QString &path)
{
    const QString stored = DisplayProjectPath(path);
    if (stored.isEmpty())
        return false;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString same = QStringLiteral(" filename = %1 ").arg(SqlQuoted(stored));
    QString msg;
    int id = 0;
    QStringList list;
    // The cleaned path is the key: a known file has its row updated, a new one is inserted, both
    // with sequence 1.
    if (LocalGetFirstRow(QStringLiteral("recentfiles"), same, msg, id, kConfig))
        list << QStringLiteral("update recentfiles set lasttime=%1,sequence=1,source_type=0 where %2;")
                    .arg(SqlQuoted(now), same);
    else
        list << QStringLiteral(
                    "insert into recentfiles(filename,lasttime,sequence,source_type) values(%1,%2,1,0);")
                    .arg(SqlQuoted(stored), SqlQuoted(now));
    // Read before the statements run, so the others still stand in their old order. With A, B, C
    // at 1, 2, 3, opening C gives C 1, A 0 + 2 = 2 and B 1 + 2 = 3.
    TQMemTable others;
    LoadRecentFiles(others, QStringLiteral(" filename <> %1 ").arg(SqlQuoted(stored)));
    if (others.Active()) {
        int n = 0;
        for (others.First(); !others.Eof(); others.Next(), ++n)
            list << QStringLiteral("update recentfiles set sequence=%1 where id=%2;")
                        .arg(n + 2)
                        .arg(others.FieldByName(QStringLiteral("id"))->AsInteger());
    }
    return runList(list);
}

// The query returns checked as 0 for each row, so a 1 exists only in the dataset passed in;
// loading it again before this call would lose the ticks.
bool DeleteCheckedRecentFiles(TQMemTable &dataset)
{
    QStringList list;
    if (dataset.Active())
        for (dataset.First(); !dataset.Eof(); dataset.Next())
            if (dataset.FieldByName(QStringLiteral("checked"))->AsInteger() == 1)
                list << QStringLiteral("delete from recentfiles where id=%1;")
                            .arg(dataset.FieldByName(QStringLiteral("id"))->AsInteger());
    return runList(list);
}

bool DeleteMissingRecentFiles(TQMemTable &dataset)
{
    QStringList list;
    if (dataset.Active())
        for (dataset.First(); !dataset.Eof(); dataset.Next()) {
            const QString name = dataset.FieldByName(QStringLiteral("filename"))->AsString().trimmed();
            // A folder at that path counts as missing too, and so does a file on a drive that is
            // not mounted at the moment.
            if (!QFileInfo(name).isFile())
                list << QStringLiteral("delete from recentfiles where filename=%1;").arg(SqlQuoted(name));
        }
    return runList(list);
}

void BuildRecentMenu(QMenu *target, bool popup, const std::function<void(QAction *)> &onClick)
{
    if (!target)
        return;
    TQMemTable rows;
    LoadRecentFiles(rows, QStringLiteral("1=1"));
    if (popup) {
        // A copy of the list, because the loop removes actions from the menu while walking it.
        const QList<QAction *> actions = target->actions();
        for (QAction *a : actions)
            if (a->objectName().contains(kPrefix)) {
                target->removeAction(a);
                delete a;
            }
    } else {
        target->clear();
    }
    auto add = [&](const QString &caption, const QString &name, const QVariant &data, bool enabled,
                   bool clickable) {
        QAction *a = target->addAction(caption);
        a->setObjectName(name);
        a->setData(data);
        a->setEnabled(enabled);
        // The handler holds its own copy of onClick, so it outlives the caller's argument; the
        // connection ends when the action or the menu is destroyed.
        if (clickable && onClick)
            QObject::connect(a, &QAction::triggered, target, [a, onClick] { onClick(a); });
        return a;
    };
    // A submenu shows a placeholder without data, which both readers reject; a popup gets nothing,
    // not even the separator.
    if (!rows.Active() || rows.IsEmpty()) {
        if (!popup)
            add(QStringLiteral("空"), kPrefix + QLatin1Char('0'), QVariant(), true, false);
        return;
    }
    // Named like the items so that the next popup rebuild removes it as well.
    if (popup)
        target->addSeparator()->setObjectName(kPrefix + QStringLiteral("line"));
    add(QStringLiteral("最近打开文件管理"), kPrefix + QLatin1Char('0'), -1, true, true);
    int n = 0;
    // With 25 rows the menu ends at #20; the rest stay in the table.
    for (rows.First(); !rows.Eof() && n < MaxRecentMenuEntries; rows.Next()) {
        ++n;
        const QString raw = rows.FieldByName(QStringLiteral("filename"))->AsString();
        const QString lasttime = rows.FieldByName(QStringLiteral("lasttime"))->AsString();
        const QFileInfo info(raw);
        const bool exists = info.isFile();
        QString caption =
            QStringLiteral("#%1 %2 ->> 最后一次【%3】打开").arg(n).arg(DisplayProjectPath(raw), lasttime);
        // A missing file stays listed but disabled, and its caption tells whether only the file or
        // its folder too is gone.
        if (!exists)
            caption += info.absoluteDir().exists() ? QStringLiteral(",文件不存在")
                                                   : QStringLiteral(",文件与目录不存在");
        add(caption, kPrefix + QString::number(n), DisplayProjectPath(raw), exists, true);
    }
}

QString RecentMenuPath(const QAction *action)
{
    // The type is tested rather than converted: the management item's -1 would otherwise come back
    // as the path "-1".
    if (!action || action->data().typeId() != QMetaType::QString)
        return QString();
    return action->data().toString();
}

bool IsRecentManagementItem(const QAction *action)
{
    return action && action->data().typeId() == QMetaType::Int && action->data().toInt() == -1;
}

QString LastRecentFile()
{
    TQMemTable rows;
    LoadRecentFiles(rows, QStringLiteral("1=1"));
    if (!rows.Active() || rows.IsEmpty())
        return QString();
    rows.First();
    const QString path = rows.FieldByName(QStringLiteral("filename"))->AsString().trimmed();
    // Only the first row is considered; when its file is gone the answer is empty, not the next
    // entry.
    return QFileInfo(path).isFile() ? path : QString();
}

bool RecentFilesEmpty()
{
    TQMemTable rows;
    LoadRecentFiles(rows, QStringLiteral("1=1"));
    // A list that could not be loaded counts as empty.
    return !rows.Active() || rows.IsEmpty();
}

bool ShowRecentFiles(QString *chosen)
{
    std::unique_ptr<TfrmRecentFile> form(CreateForm<TfrmRecentFile>());
    const bool ok = form->exec() == QDialog::Accepted;
    const QString file = form->ChosenFile;
    // The choice was copied out above, so the window can be destroyed before the login starts.
    form.reset();
    if (chosen)
        *chosen = ok ? file : QString();
    else if (ok && QFileInfo(file).isFile())
        LogOffAndLogin(file);
    return ok;
}
