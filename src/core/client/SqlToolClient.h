#pragma once
// The client side of "cmd.SQLTool": the administrator's SQL sent to the
// project's command processor, and what came back.
#include <QString>
#include <QStringList>

class TQMemTable;

struct TSqlToolAnswer {
    bool Ok = false;
    QString Message;
    bool NeedsConsent = false; // the writing statements are in Writes, nothing ran
    QStringList Writes;
    bool HasRows = false; // rows (maybe none) of the last statement with columns are in the table
    bool Truncated = false;
    bool Cancelled = false; // stopped on request; nothing was kept
    qint64 Changes = 0;
    bool Wrote = false;
};

// Rows replace the table's content only when HasRows.
TSqlToolAnswer DBRunSqlTool(const QString &sql, bool allowWrites, TQMemTable &rows, int connectApi = 1);
