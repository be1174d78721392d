#pragma once
#include "core/db/UniConnection.h"

#include <QString>
#include <QStringList>

class TQMemTable;

// Direct SQL on the named side connections ("asConfig", "asPublic",
// "asReport", "asTempCon"; "asTemplate" is never open). Each routine fetches
// the connection for the name through "asLocalAPI"; without one it does
// nothing and answers false with an empty message. Statement lists and
// scripts run in one transaction.

// The named connection, connected; nullptr when the data centre answers none
// or its database file does not exist.
TUniConnection *GetLocalConnection(const QString &conName);

bool LocalOpenSQL(TQMemTable &table, const QString &sql, QString &msg, const QString &conName,
                  const TSqlParams &params = {});
// "SELECT * FROM <table> where <condition> limit 1;"; id: the row's "id" when it has one.
bool LocalGetFirstRow(const QString &table, const QString &condition, QString &msg, int &id,
                      const QString &conName);
// "insert into <table> (<names>) Values (:<names>)" with the bound values;
// newId: the new row id. No parameter list (nullptr) answers false.
bool LocalInsert(const TSqlParams *params, const QString &table, int &newId, const QString &conName);
// "update <table> set a=:a,b=:b where <condition>"; no parameter list: false
// with "sParams can not be nil".
bool LocalUpdate(const TSqlParams *params, const QString &table, const QString &condition, QString &msg,
                 const QString &conName);
bool LocalDelete(const QString &table, const QString &condition, QString &msg, const QString &conName);
bool LocalExecSQLList(const QStringList &list, QString &msg, const QString &conName);
bool LocalExecSQLText(const QString &text, QString &msg, const QString &conName);
bool LocalExecScript(const QString &script, QString &msg, const QString &conName);

// A text as an SQL literal: single quotes doubled, enclosed in quotes.
QString SqlQuoted(const QString &text);
