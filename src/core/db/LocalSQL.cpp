/*
 * Runs SQL on a side database picked by connection name. Each Local routine first asks
 * GetLocalConnection for the connection and answers false without one, leaving msg as the caller
 * passed it. Queries, lists and scripts then go through a temporary TCustomDB, while insert,
 * update and delete run straight on the connection. Table names and conditions become part of the
 * SQL text; only parameter values are bound.
 */
#include "core/db/LocalSQL.h"

#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/db/CustomDB.h"

#include <QFileInfo>
#include <QRegularExpression>

// Sends the name to "asLocalAPI" and reads the connection back as an object from the response. The
// file is checked before connecting, so a connection whose database path is empty or names no
// existing file is refused without an attempt to open it.
TUniConnection *GetLocalConnection(const QString &conName)
{
    TQMsgPack request, response;
    request.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("asLocalAPI"));
    request.SetString(QStringLiteral("cmd.conname"), conName);
    response.SetInteger(QStringLiteral("__result.Connection"), 0);
    CallApi(QStringLiteral("asLocalAPI"), request, response);
    if (!response.ResultOk())
        return nullptr;
    auto *con = response.AsObject<TUniConnection>(QStringLiteral("__result.Connection"));
    if (!con)
        return nullptr;
    const QString file = con->Database();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return nullptr;
    if (!con->EnsureConnected())
        return nullptr;
    return con;
}

bool LocalOpenSQL(TQMemTable &table, const QString &sql, QString &msg, const QString &conName,
                  const TSqlParams &params)
{
    TUniConnection *con = GetLocalConnection(conName);
    if (!con)
        return false;
    TCustomDB db(con);
    return db.OpenSQL(table, sql, msg, params);
}

bool LocalGetFirstRow(const QString &table, const QString &condition, QString &msg, int &id,
                      const QString &conName)
{
    TUniConnection *con = GetLocalConnection(conName);
    if (!con)
        return false;
    TCustomDB db(con);
    return db.GetFirstRowInt(table, condition, QStringLiteral("id"), id, msg);
}

bool LocalInsert(const TSqlParams *params, const QString &table, int &newId, const QString &conName)
{
    // The insert needs both a connection and parameters; newId is written only after the insert
    // has succeeded.
    TUniConnection *con = GetLocalConnection(conName);
    if (!con || !params)
        return false;
    const QString sql = SqlInsertOf(table, *params);
    // Held across the insert and the id read, so no other thread's insert
    // lands in between. One statement is all or nothing by itself.
    TUniConnection::Guard hold(*con);
    if (!con->Exec(sql, nullptr, *params))
        return false;
    newId = int(con->LastInsertRowId());
    return true;
}

bool LocalUpdate(const TSqlParams *params, const QString &table, const QString &condition, QString &msg,
                 const QString &conName)
{
    TUniConnection *con = GetLocalConnection(conName);
    if (!con)
        return false;
    if (!params) {
        msg = QStringLiteral("sParams can not be nil");
        return false;
    }
    // The three-argument arg() fills all places in one pass, so a "%1" inside the condition stays
    // as it is. The condition must not be empty, or the statement ends after "where" and fails.
    const QString sql =
        QStringLiteral("update %1 set %2 where %3").arg(table, SqlAssignmentsOf(*params), condition);
    return con->Exec(sql, &msg, *params);
}

bool LocalDelete(const QString &table, const QString &condition, QString &msg, const QString &conName)
{
    TUniConnection *con = GetLocalConnection(conName);
    if (!con)
        return false;
    return con->Exec(QStringLiteral("delete from %1 where %2;").arg(table, condition), &msg);
}

bool LocalExecSQLList(const QStringList &list, QString &msg, const QString &conName)
{
    TUniConnection *con = GetLocalConnection(conName);
    if (!con)
        return false;
    TCustomDB db(con);
    return db.ExecSQLList(list, msg, true);
}

// Each line becomes one list entry, so a statement has to fit on one line. "\r\n" is tried first
// and counts as one break: "a;\r\nb;" gives "a;" and "b;" with no empty entry between.
bool LocalExecSQLText(const QString &text, QString &msg, const QString &conName)
{
    return LocalExecSQLList(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))), msg, conName);
}

bool LocalExecScript(const QString &script, QString &msg, const QString &conName)
{
    TUniConnection *con = GetLocalConnection(conName);
    if (!con)
        return false;
    TCustomDB db(con);
    return db.ExecScript(script, msg, true);
}

// Example: O'Neil becomes 'O''Neil', so the quote in the name doesn't end the literal.
QString SqlQuoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}
