/*
 * Runs the SQL text of a request on the open connection and turns the runner's result into
 * response fields. Writes take two calls: when the text holds writes and cmd.allowwrite is false,
 * nothing is executed and the response carries needconsent with the write statements; the caller
 * repeats the request with cmd.allowwrite set. Rows travel as one binary image, and the remaining
 * fields describe how the run went.
 */
#include "core/api/QMsgPack.h"
#include "core/db/SqlRowsToTable.h"
#include "core/parser/MainClientParser.h"
#include "core/parser/SqlToolRunner.h"

void TMainClientParser::SQLTool(TQMsgPack &request, TQMsgPack &response)
{
    TUniConnection *connection = DB.GetConnection();
    if (!connection) {
        response.SetResult(false, QStringLiteral("数据库未连接"));
        return;
    }
    TSqlToolRunner runner(*connection);
    TSqlToolResult r = runner.Run(request.AsString(QStringLiteral("cmd.SQL")),
                                  request.AsBoolean(QStringLiteral("cmd.allowwrite")));
    if (r.Ok && r.HasRows) {
        // Written straight from the rows: a large result is not copied twice.
        QByteArray image;
        QString msg;
        if (!SqlRowsToImage(r.Rows, image, &msg)) {
            response.SetResult(false, msg);
            return;
        }
        // The rows are dropped once encoded, so they do not stay in memory beside the image while
        // the response is filled.
        r.Rows = TSqlRows();
        response.SetBytes(QStringLiteral("__result.data"), image);
    }
    response.SetBoolean(QStringLiteral("__result.needconsent"), r.NeedsConsent);
    response.SetInteger(QStringLiteral("__result.writecount"), r.Writes.size());
    // Numbered from 1: two writes arrive as __result.write1 and __result.write2, with writecount
    // 2.
    for (int i = 0; i < r.Writes.size(); ++i)
        response.SetString(QStringLiteral("__result.write%1").arg(i + 1), r.Writes.at(i));
    response.SetBoolean(QStringLiteral("__result.hasrows"), r.HasRows);
    response.SetBoolean(QStringLiteral("__result.truncated"), r.Truncated);
    response.SetBoolean(QStringLiteral("__result.cancelled"), r.Cancelled);
    response.SetInteger(QStringLiteral("__result.changes"), r.Changes);
    response.SetBoolean(QStringLiteral("__result.wrote"), r.Wrote);
    response.SetResult(r.Ok, r.Message);
}
