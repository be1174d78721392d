#include "core/db/TemplateMigration.h"

#include "core/db/UniConnection.h"

#include <QStringList>

#include <iterator>

namespace
{

bool hasTable(TUniConnection &con, const QString &name, QString &msg)
{
    TSqlRows rows;
    if (!con.QueryRows(QStringLiteral("select count(*) from sqlite_master where type='table' and name=:n"),
                       rows, &msg, TSqlParams{{QStringLiteral("n"), name}}))
        return false;
    return !rows.Rows.isEmpty() && rows.Rows.first().value(0).toInt() > 0;
}

// Version 1: the timetable forms name their tables as the timetable
// templates bind them ("课程表" and its detail "课程表明细").
bool renameTimetableTables(TUniConnection &con, QString &msg)
{
    return con.Exec(QStringLiteral("update ir_report_form set master=:master, slave=:slave"
                                   " where id in (1,2,3) and master='master' and slave='detail'"
                                   " and code in ('classtimetable','teachertimetable','placetimetable');"),
                    &msg,
                    TSqlParams{{QStringLiteral("master"), QStringLiteral("课程表")},
                               {QStringLiteral("slave"), QStringLiteral("课程表明细")}});
}

struct TMigrationStep {
    int Version; // the version the file has after the step
    bool (*Run)(TUniConnection &, QString &);
};

const TMigrationStep kSteps[] = {
    {1, renameTimetableTables},
};

} // namespace

int CurrentTemplateVersion()
{
    return kSteps[std::size(kSteps) - 1].Version;
}

int ProjectTemplateVersion(TUniConnection &con, QString *msg)
{
    TSqlRows rows;
    if (!con.QueryRows(QStringLiteral("PRAGMA main.user_version;"), rows, msg) || rows.Rows.isEmpty())
        return -1;
    return rows.Rows.first().value(0).toInt();
}

bool MigrateProjectTemplate(TUniConnection &con, QString &msg)
{
    msg.clear();
    const int version = ProjectTemplateVersion(con, &msg);
    if (version < 0)
        return false;
    if (version >= CurrentTemplateVersion())
        return true;
    // A file without the template's tables was not made from it: there is
    // nothing to bring up to date, and it is not written to.
    if (!hasTable(con, QStringLiteral("ir_report_form"), msg))
        return msg.isEmpty();
    if (!con.StartTransaction(&msg))
        return false;
    for (const TMigrationStep &step : kSteps) {
        if (step.Version <= version)
            continue;
        if (!step.Run(con, msg)) {
            QString ignored;
            con.Rollback(&ignored);
            return false;
        }
    }
    // The version lives in the file's header and is written with the
    // transaction, so a failed step leaves the old number too.
    if (!con.Exec(QStringLiteral("PRAGMA main.user_version = %1;").arg(CurrentTemplateVersion()), &msg)) {
        QString ignored;
        con.Rollback(&ignored);
        return false;
    }
    if (!con.Commit(&msg)) {
        QString ignored;
        con.Rollback(&ignored);
        return false;
    }
    return true;
}
