/*
 * Stores and loads report templates in the reportsource table of the "asReport" connection.
 * Insert, update and design saving each pack their columns into a request, which
 * ReportSourceExecute turns into one transaction; "optype" chooses between insert (1) and update
 * (2), and "wheresql" names the row to update. Loading reads one row back and puts its body into
 * the caller's stream, decompressed on demand. Setting the default bypasses the request and runs a
 * short statement list instead.
 */
#include "core/db/ReportSource.h"

#include "core/api/QMsgPack.h"
#include "core/db/LocalSQL.h"
#include "core/db/UniConnection.h"
#include "core/util/Zstd.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>

namespace
{

const QString kReport = QStringLiteral("asReport");

QString k(const char *s)
{
    return QString::fromLatin1(s);
}

// The body of a template file: only an existing ".rdb" file has one.
bool readTemplateFile(const QString &fileName, QByteArray &body)
{
    if (fileName.isEmpty() || !fileName.contains(QLatin1String(".rdb")))
        return false;
    QFile f(fileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    body = f.readAll();
    return true;
}

// Packs the columns that insert and update share. The caller still has to add "optype", for an
// update "wheresql", and "res" when there is a body to store.
void fillColumns(TQMsgPack &rq, const QString &category, int bDefault, int isDirect, int isSetPrinter,
                 double downOffset, double rightOffset, const QString &style, const QString &remark,
                 const QString &printerName)
{
    rq.SetBoolean(k("asLocal"), true);
    rq.SetString(k("category"), category);
    rq.SetInteger(k("bdefault"), bDefault);
    rq.SetInteger(k("is_direct"), isDirect);
    rq.SetInteger(k("is_setprinter"), isSetPrinter);
    rq.SetFloat(k("down_offset"), downOffset);
    rq.SetFloat(k("right_offset"), rightOffset);
    rq.SetString(k("style"), style);
    rq.SetString(k("remark"), remark);
    rq.SetString(k("printername"), printerName);
}

// Carries a request to the report connection and reduces the response to a result and a message.
// Without a connection it answers false and leaves msg alone.
bool execute(TQMsgPack &rq, QString &msg)
{
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con)
        return false;
    TQMsgPack rs;
    ReportSourceExecute(con, rq, rs);
    msg = rs.ResultMsg();
    return rs.ResultOk();
}

// Inserts the row (optype 1) or rewrites the first row matching the
// condition (optype 2) with the given columns.
bool writeRow(TUniConnection &connection, int optype, const QString &condition, const TSqlParams &values,
              QString &msg)
{
    // An insert ignores the condition.
    if (optype == 1)
        return connection.Exec(SqlInsertOf(QStringLiteral("reportsource"), values), &msg, values);
    if (optype == 2) {
        int changes = 0;
        // The inner select narrows the condition to a single rowid, so a condition that matches
        // several rows still changes just one.
        if (!connection.Exec(QStringLiteral("update reportsource set %1 where rowid = "
                                            "(select rowid from reportsource where %2 limit 1)")
                                 .arg(SqlAssignmentsOf(values), condition),
                             &msg, values, &changes))
            return false;
        // An update that matches no row is no error to SQL; only the change count shows that
        // nothing was written.
        if (changes == 0) {
            msg = QStringLiteral("未找到要修改的报表模板");
            return false;
        }
        return true;
    }
    msg = QStringLiteral("未知的操作类型：%1").arg(optype);
    return false;
}

} // namespace

// Writes one template row from the request and reports through the response. Only columns present
// in the request enter the statement, so an update leaves the others as they are: a request with
// just "res" changes the body and edit_time and keeps the printer and offsets.
void ReportSourceExecute(TUniConnection *connection, TQMsgPack &request, TQMsgPack &response)
{
    if (!connection) {
        response.SetResult(false, QStringLiteral("数据库未连接"));
        return;
    }
    TSqlParams params;
    auto put = [&](const char *name, const QVariant &v) { params << TSqlParam{k(name), v}; };
    if (request.Exists(k("res")))
        put("res", request.AsBytes(k("res")));
    for (const char *text : {"category", "style", "remark", "printername"})
        if (request.Exists(k(text)))
            put(text, request.AsString(k(text)));
    for (const char *real : {"down_offset", "right_offset"})
        if (request.Exists(k(real)))
            put(real, request.AsFloat(k(real)));
    for (const char *integer : {"is_direct", "is_setprinter", "bdefault"})
        if (request.Exists(k(integer)))
            put(integer, request.AsInteger(k(integer)));
    // Added to every write, so the column list is never empty, even when the request names no
    // column.
    put("edit_time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    // Clearing the category's old default and writing the row are one change:
    // a failed write keeps the old default.
    QString msg;
    if (!connection->StartTransaction(&msg)) {
        response.SetResult(false, msg);
        return;
    }
    bool ok = true;
    // Has to run before the row is written: afterwards it would also clear the flag just set on
    // that row.
    if (request.Exists(k("bdefault")) && request.AsInteger(k("bdefault")) == 1)
        ok = connection->Exec(QStringLiteral("update reportsource set bdefault=0 where category=:category"),
                              &msg, {{k("category"), request.AsString(k("category"))}});
    if (ok)
        ok = writeRow(*connection, request.AsInteger(k("optype")), request.AsString(k("wheresql")), params,
                      msg);
    // A failed commit takes the same way out as a failed write. Rollback gets no message argument,
    // so msg still holds the first error for the response.
    if (ok)
        ok = connection->Commit(&msg);
    if (!ok) {
        connection->Rollback();
        response.SetResult(false, msg);
        return;
    }
    response.SetResult(true, QString());
}

// Adds a template row. The body comes from fileName when one is given, otherwise from row sourceId
// when copy is set; a file name therefore wins over copy. If neither yields a body, the row is
// inserted without the "res" column.
bool ReportSourceInsert(const QString &category, int bDefault, int isDirect, int isSetPrinter,
                        double downOffset, double rightOffset, const QString &style, const QString &remark,
                        const QString &printerName, const QString &fileName, bool copy, int sourceId,
                        QString &msg)
{
    TQMsgPack rq;
    fillColumns(rq, category, bDefault, isDirect, isSetPrinter, downOffset, rightOffset, style, remark,
                printerName);
    rq.SetInteger(k("optype"), 1);
    QByteArray body;
    if (!fileName.isEmpty()) {
        if (readTemplateFile(fileName, body))
            rq.SetBytes(k("res"), body);
    } else if (copy) {
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        QString printer, m;
        double d = 0, r = 0;
        int direct = 0, setPrinter = 0;
        // Loaded without unpacking, so the copy gets the stored bytes unchanged, compressed or
        // not. The printer and offsets read along with them are dropped, because the new row takes
        // those from the arguments.
        if (ReportSourceLoad(QStringLiteral(" id = %1 ").arg(sourceId), false, m, printer, &buf, d, r, direct,
                             setPrinter))
            rq.SetBytes(k("res"), buf.data());
    }
    return execute(rq, msg);
}

// Rewrites the columns of the first row matching the condition. The body is replaced only when
// fileName gives one; otherwise "res" stays out of the request and the stored template is kept.
bool ReportSourceUpdate(const QString &category, int bDefault, int isDirect, int isSetPrinter,
                        double downOffset, double rightOffset, const QString &style, const QString &remark,
                        const QString &printerName, const QString &fileName, const QString &condition,
                        QString &msg)
{
    TQMsgPack rq;
    fillColumns(rq, category, bDefault, isDirect, isSetPrinter, downOffset, rightOffset, style, remark,
                printerName);
    rq.SetInteger(k("optype"), 2);
    rq.SetString(k("wheresql"), condition);
    QByteArray body;
    if (readTemplateFile(fileName, body))
        rq.SetBytes(k("res"), body);
    return execute(rq, msg);
}

// Replaces only the body of the matching row. The stream is rewound first, since a stream just
// written to stands at its end and would give no bytes. It is left at its end afterwards.
bool ReportSourceSaveDesign(QIODevice *stream, const QString &condition, QString &msg)
{
    if (!stream) {
        msg = QStringLiteral("流未创建");
        return false;
    }
    stream->seek(0);
    TQMsgPack rq;
    rq.SetBoolean(k("asLocal"), true);
    rq.SetInteger(k("optype"), 2);
    rq.SetString(k("wheresql"), condition);
    rq.SetBytes(k("res"), stream->readAll());
    return execute(rq, msg);
}

// Reads the first matching row. The stream is filled before the offsets, flags and printer name
// are set, and a failure returns before any of these is touched. When no row matches, the answer
// is false and no message is set here.
bool ReportSourceLoad(const QString &condition, bool unpack, QString &msg, QString &printerName,
                      QIODevice *stream, double &downOffset, double &rightOffset, int &isDirect,
                      int &isSetPrinter)
{
    msg.clear();
    if (!stream) {
        msg = QStringLiteral("流未创建");
        return false;
    }
    TUniConnection *con = GetLocalConnection(kReport);
    if (!con)
        return false;
    TSqlRows rows;
    if (!con->QueryRows(QStringLiteral("select * from  reportsource where %1 Limit 1").arg(condition), rows,
                        &msg))
        return false;
    if (rows.Rows.isEmpty())
        return false;
    // A column missing from the table gives a null value, which the conversions below turn into 0
    // or an empty text.
    auto col = [&](const char *name) {
        const int i = SqlColumnIndex(rows.Columns, k(name));
        return i < 0 ? QVariant() : rows.Rows.first().value(i);
    };
    const QByteArray stored = col("res").toByteArray();
    QByteArray body;
    if (unpack) {
        // Decompression reports bad data by an exception; it ends here as false with the
        // exception's text in msg.
        try {
            ZSTDDecompressIfFramed(stored, body);
        } catch (const std::exception &e) {
            msg = QString::fromUtf8(e.what());
            return false;
        }
    } else {
        body = stored;
    }
    // Replacing the buffer's whole array also drops older content longer than the new body. Either
    // way the stream ends up at position 0, ready to be read.
    if (auto *buffer = qobject_cast<QBuffer *>(stream)) {
        buffer->buffer() = body;
        buffer->seek(0);
    } else {
        stream->seek(0);
        stream->write(body);
        stream->seek(0);
    }
    downOffset = col("down_offset").toDouble();
    rightOffset = col("right_offset").toDouble();
    isDirect = col("is_direct").toInt();
    isSetPrinter = col("is_setprinter").toInt();
    printerName = col("printername").toString();
    return true;
}

// Clears the default of the whole category, then sets the flag on the one row; the list order
// matters. With id 5 and isDefault true, row 5 ends with 1 and the category's other rows with 0.
// With isDefault false, or an id of 0 or less, the category is left without a default.
bool ReportSourceSetDefault(int id, bool isDefault, const QString &category, QString &msg,
                            const QString &printerName)
{
    QStringList list{
        QStringLiteral("update reportsource set bdefault=0 where category=%1 ").arg(SqlQuoted(category))};
    if (id > 0)
        list << QStringLiteral("update reportsource set bdefault = %1  where  id=%2 ")
                    .arg(isDefault ? 1 : 0)
                    .arg(id);
    // An empty printer name means "leave it", so this routine can't clear a stored one.
    if (!printerName.isEmpty())
        list << QStringLiteral("update reportsource set printername=%1  where  id=%2 ")
                    .arg(SqlQuoted(printerName))
                    .arg(id);
    msg.clear();
    return LocalExecSQLList(list, msg, kReport);
}
