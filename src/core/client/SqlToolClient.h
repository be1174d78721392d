#pragma once
// The client side of "cmd.SQLTool": the administrator's SQL sent to the
// project's command processor, and what came back.
#include "core/audit/WeekAudit.h"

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
    TWeekFindings WeekFindings; // the week gate turned the writes back for these
};

// Rows replace the table's content only when HasRows. weekApproved: the
// findings of the week the user approved for the writes.
TSqlToolAnswer DBRunSqlTool(const QString &sql, bool allowWrites, TQMemTable &rows, int connectApi = 1,
                            const QStringList &weekApproved = {});
