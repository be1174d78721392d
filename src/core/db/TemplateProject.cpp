#include "core/db/TemplateProject.h"

#include "TemplateDatabase.h"
#include "core/db/DbConnections.h"
#include "core/db/SqlIdent.h"
#include "core/db/UniConnection.h"
#include "core/util/ReplaceHold.h"
#include "core/util/ReplacingFile.h"
#include "core/util/WholeFile.h"
#include "core/util/Zstd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace
{

// The template becomes an in-memory database attached to the new
// project connection, and its schema and rows are copied over by SQL: the
// backup API refuses to copy between a plain and an encrypted database.
bool attachTemplate(TUniConnection &con, const QByteArray &image, QString &msg)
{
    if (!con.Exec(QStringLiteral("ATTACH DATABASE ':memory:' AS tpl KEY '';"), &msg))
        return false;
    TUniConnection::Guard guard(con);
    auto *buf = static_cast<unsigned char *>(sqlite3_malloc64(static_cast<sqlite3_uint64>(image.size())));
    if (!buf) {
        msg = QStringLiteral("out of memory");
        return false;
    }
    std::memcpy(buf, image.constData(), static_cast<size_t>(image.size()));
    // FREEONCLOSE hands the buffer to SQLite, also when the call fails.
    if (sqlite3_deserialize(con.Handle(), "tpl", buf, image.size(), image.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE) != SQLITE_OK) {
        msg = QString::fromUtf8(sqlite3_errmsg(con.Handle()));
        return false;
    }
    return true;
}

// Tables (with their rows) first, then the indexes, in one transaction.
bool copyTemplate(TUniConnection &con, QString &msg)
{
    TSqlRows schema;
    if (!con.QueryRows(QStringLiteral("SELECT type, name, sql FROM tpl.sqlite_master WHERE sql IS NOT NULL"
                                      " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                                      " ORDER BY CASE type WHEN 'table' THEN 0 ELSE 1 END, rowid;"),
                       schema, &msg))
        return false;
    if (schema.Rows.isEmpty()) {
        msg = QStringLiteral("模板数据库为空");
        return false;
    }
    if (!con.StartTransaction(&msg))
        return false;
    for (const QVariantList &row : schema.Rows) {
        bool ok = con.Exec(row.value(2).toString(), &msg);
        if (ok && row.value(0).toString() == QLatin1String("table")) {
            const QString table = SqlIdent(row.value(1).toString());
            ok = con.Exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM tpl.%1;").arg(table), &msg);
        }
        if (!ok) {
            QString ignored;
            con.Rollback(&ignored);
            return false;
        }
    }
    // The template's version goes with it: the file needs none of the
    // upgrades of older files.
    TSqlRows version;
    if (!con.QueryRows(QStringLiteral("PRAGMA tpl.user_version;"), version, &msg) || version.Rows.isEmpty() ||
        !con.Exec(QStringLiteral("PRAGMA main.user_version = %1;").arg(version.Rows.first().value(0).toInt()),
                  &msg)) {
        QString ignored;
        con.Rollback(&ignored);
        return false;
    }
    return con.Commit(&msg);
}

bool integrityOk(TUniConnection &con, QString &msg)
{
    TSqlRows rows;
    if (!con.QueryRows(QStringLiteral("PRAGMA main.integrity_check;"), rows, &msg))
        return false;
    if (rows.Rows.size() == 1 && rows.Rows.first().value(0).toString() == QLatin1String("ok"))
        return true;
    msg = rows.Rows.isEmpty() ? QStringLiteral("integrity_check") : rows.Rows.first().value(0).toString();
    return false;
}

} // namespace

bool CreateProjectFromTemplate(const QString &path, QString &msg)
{
    msg.clear();
    const QString failed = QStringLiteral("创建课表文件失败：%1");
    if (path.trimmed().isEmpty()) {
        msg = failed.arg(QStringLiteral("文件名为空"));
        return false;
    }

    QByteArray image;
    try {
        if (!ZSTDDecompressIfFramed(TemplateDatabaseZst(), image) || image.isEmpty()) {
            msg = failed.arg(QStringLiteral("模板数据库缺失"));
            return false;
        }
    } catch (const EZSTDError &e) {
        msg = failed.arg(e.Message());
        return false;
    }

    QString why;
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        msg = failed.arg(
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(target.absolutePath())));
        return false;
    }
    // Built beside the target under a hidden name of its own, locked while
    // it is written (a second write of the same path leaves it alone, and
    // the next one removes it when a kill left it), and renamed at the end.
    TReplacingFile file(path);
    if (!file.Open(why)) {
        msg = failed.arg(why);
        return false;
    }
    const QString part = file.TempName();

    bool ok = false;
    bool diskFull = false;
    {
        // The same cipher, key and salt as every project open.
        TUniConnection con(QStringLiteral("asNewProject"));
        TDbConnections::ConfigureProjectConnection(con, part);
        ok = con.Connect(&why) && attachTemplate(con, image, why) && copyTemplate(con, why) &&
             con.Exec(QStringLiteral("DETACH DATABASE tpl;"), &why) && integrityOk(con, why);
        diskFull = !ok && con.LastDbText() == QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
        con.Disconnect();
    }
    // SQLite's journal of the hidden file, kept while its connection was
    // open, goes with it.
    QFile::remove(part + QStringLiteral("-journal"));
    if (!ok) {
        msg = diskFull ? ProjectDiskFullText(path) : failed.arg(why);
        return false;
    }

    // The rename replaces an existing file in one step, so the old project
    // stays whole until the new one is complete; one a running copy of the
    // program has open is never replaced.
    if (!file.Commit(why)) {
        if (file.TargetInUse())
            msg = ProjectInUseText(path);
        else
            msg = failed.arg(QStringLiteral("无法写入文件[%1]：%2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    return true;
}
