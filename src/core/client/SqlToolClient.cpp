/*
 * Sends SQL text to the command processor as one request and unpacks the answer into a
 * TSqlToolAnswer. The flags are copied on failure too, because they tell the caller whether
 * consent or approval of week findings is wanted; the caller then calls again with allowWrites or
 * weekApproved set. The row table is touched last, and only after a successful answer with rows.
 */
#include "core/client/SqlToolClient.h"

#include "core/api/QMsgPack.h"
#include "core/audit/WeekGateDocument.h"
#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"

TSqlToolAnswer DBRunSqlTool(const QString &sql, bool allowWrites, TQMemTable &rows, int connectApi,
                            const QStringList &weekApproved)
{
    TSqlToolAnswer a;
    TQMsgPack rq, rs;
    rq.SetInteger(QStringLiteral("connectapi"), connectApi);
    rq.SetString(QStringLiteral("exetype"), QStringLiteral("asExecute"));
    rq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("CommonApi"));
    rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asCQRSResult"));
    rq.SetString(QStringLiteral("CQRSQueryState"), QStringLiteral("cmd.SQLTool"));
    rq.SetString(QStringLiteral("cmd.SQL"), sql);
    rq.SetBoolean(QStringLiteral("cmd.allowwrite"), allowWrites);
    if (!weekApproved.isEmpty())
        SetWeekApproved(rq, weekApproved);
    CallDBCommonAPI(rq, rs);
    if (!rs.Exists(QStringLiteral("__result.result"))) {
        a.Message = QStringLiteral("数据库未连接");
        return a;
    }
    a.Ok = rs.AsBoolean(QStringLiteral("__result.result"));
    a.Message = rs.AsString(QStringLiteral("__result.msg"));
    a.NeedsConsent = rs.AsBoolean(QStringLiteral("__result.needconsent"));
    const int writes = rs.AsInteger(QStringLiteral("__result.writecount"));
    // The statements are numbered from 1: a count of 2 reads write1 and write2, a count of 0
    // leaves the list empty.
    for (int i = 1; i <= writes; ++i)
        a.Writes << rs.AsString(QStringLiteral("__result.write%1").arg(i));
    a.HasRows = rs.AsBoolean(QStringLiteral("__result.hasrows"));
    a.Truncated = rs.AsBoolean(QStringLiteral("__result.truncated"));
    a.Cancelled = rs.AsBoolean(QStringLiteral("__result.cancelled"));
    a.Changes = rs.AsInt64(QStringLiteral("__result.changes"));
    a.Wrote = rs.AsBoolean(QStringLiteral("__result.wrote"));
    a.WeekFindings = WeekFindingsOf(rs);
    if (a.Ok && a.HasRows) {
        const QByteArray bytes = rs.AsBytes(QStringLiteral("__result.data"));
        // An image that cannot be loaded turns the answer into a failure. Changes and Wrote keep
        // what was reported, so Ok being False does not prove that nothing was written.
        try {
            rows.LoadFromBytes(bytes);
            rows.Open();
        } catch (const std::exception &e) {
            a.Ok = false;
            a.HasRows = false;
            a.Message = QString::fromUtf8(e.what());
        }
    }
    return a;
}
