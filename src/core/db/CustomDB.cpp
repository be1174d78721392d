/*
 * Runs SQL through a connection owned elsewhere and turns failures into a false or zero answer
 * plus a text for the caller. Most calls pass ready() first, which connects on demand, then hand
 * one statement to the connection and send a failure's text through fail(), which also keeps it
 * for LastError. Reads either stop at the first row or gather the whole result before building a
 * table or image from it. The batch calls share allOrNothing, which wraps their work in an
 * optional transaction. The stored last error has its own mutex, separate from the connection's
 * lock.
 */
#include "core/db/CustomDB.h"

#include "core/data/QMemTable.h"
#include "core/db/DbNotice.h"
#include "core/db/SqlRowsToTable.h"
#include "core/db/SqliteFailure.h"
#include "core/util/Zstd.h"

#include <QRegularExpression>

#include <functional>

namespace
{

// One function shared by every wrapper in the process. Being a local static, it is built on first
// use, so registering it does not depend on the initialisation order of other globals.
std::function<QString(const QString &)> &translator()
{
    static std::function<QString(const QString &)> fn;
    return fn;
}

QString translated(const QString &text)
{
    // Calling an empty std::function throws, so the text goes through unchanged until a translator
    // is registered.
    return translator() ? translator()(text) : text;
}

// The model named by a view alias in a SELECT ("v_course_class_hours" gives
// "course.class.hours"); empty when the text has no such alias.
QString modelOfViewAlias(const QString &sql)
{
    // The alias must start the text or follow a space, an opening bracket or a comma, so "v_"
    // inside a longer word such as "inv_x" does not match. The capture runs to the next white
    // space and may take in column names and punctuation, which the steps below cut off.
    static const QRegularExpression re(QStringLiteral("(?:^|[\\s(,])v_(\\S+)"));
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    // For "from v_course_class_hours);" the capture is "course_class_hours);", the loop drops ";"
    // and then ")", and the result is "course.class.hours". For "v_course.id," the cut at the dot
    // leaves "course". The cut has to come before underscores become dots, or it would shorten the
    // name itself.
    QString name = m.captured(1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    while (!name.isEmpty() && (name.endsWith(QLatin1Char(',')) || name.endsWith(QLatin1Char(')')) ||
                               name.endsWith(QLatin1Char(';'))))
        name.chop(1);
    return name.replace(QLatin1Char('_'), QLatin1Char('.'));
}

} // namespace

void TCustomDB::SetConnection(TUniConnection *connection)
{
    m_connection = connection;
    // Lower case here matches the spelling of the dialect names that GetFirstRowValues compares
    // against.
    Dialect = connection ? connection->ProviderName().toLower() : QString();
}

// The text is taken by reference, so a caller may pass the same string that the call in the first
// argument fills: it is read only after that call has returned. Success leaves both msg and the
// last error as they were.
bool TCustomDB::done(bool ok, const QString &text, QString &msg)
{
    return ok || fail(text, msg);
}

// Returns false in every case so that callers can write "return fail(...)". The lock covers only
// the shared last error; msg belongs to the caller.
bool TCustomDB::fail(const QString &text, QString &msg)
{
    {
        std::lock_guard lock(m_errorLock);
        m_lastError = text;
    }
    msg = text;
    return false;
}

bool TCustomDB::ready(QString &msg)
{
    // With no connection set, the answer is false and msg is not written. Methods that want a text
    // for this case test m_connection themselves before calling here.
    if (!m_connection)
        return false;
    QString m;
    return done(m_connection->EnsureConnected(&m), m, msg);
}

int TCustomDB::GetCount(const QString &table, const QString &condition, QString &msg)
{
    if (!ready(msg))
        return 0;
    // Both values go in through a single arg call, so a "%1" inside the condition, as in a LIKE
    // pattern, is not taken for a placeholder.
    const QString sql = QStringLiteral("select count(*) as countnum from %1 where %2;").arg(table, condition);
    int count = 0;
    QString m;
    const bool ok = m_connection->Query(
        sql,
        [&](const QStringList &cols, const QVariantList &vals) {
            // The index is negative when the column is missing, and at() must not be given that.
            // Returning false ends the read after this row.
            const int i = SqlColumnIndex(cols, QStringLiteral("countnum"));
            count = i >= 0 ? vals.at(i).toInt() : 0;
            return false;
        },
        &m);
    if (!ok) {
        fail(m, msg);
        return 0;
    }
    return count;
}

// A matching row without the integer column counts as not found. In that case, and when no row
// matches, the answer is false while msg, intValue and textValue keep their old contents.
bool TCustomDB::GetFirstRowValues(const QString &table, const QString &condition, QString &msg, int &intValue,
                                  QString &textValue, const QString &intColumn, const QString &textColumn)
{
    if (!m_connection)
        return false;
    if (condition.trimmed().isEmpty())
        return fail(QStringLiteral("WhereSQL为空：%1").arg(table), msg);
    if (!ready(msg))
        return false;
    // A local copy: the wrapper is shared by threads, and this read must not
    // write the shared Dialect outside the connection's lock.
    const QString dialect = m_connection->ProviderName().toLower();

    QString sql;
    // Each dialect limits the result to one row in its own place: table "t" with condition "id=5"
    // becomes "SELECT * FROM t where id=5 limit 1;" on sqlite, but "SELECT top 1 * from t where
    // id=5;" on sql server. An unlisted provider is refused before anything runs.
    if (dialect == QLatin1String("sqlite") || dialect == QLatin1String("postgresql") ||
        dialect == QLatin1String("mysql"))
        sql = QStringLiteral("SELECT * FROM %1 where %2 limit 1;").arg(table, condition);
    else if (dialect == QLatin1String("interbase"))
        sql = QStringLiteral("SELECT first 1 * from %1 where %2;").arg(table, condition);
    else if (dialect == QLatin1String("sql server"))
        sql = QStringLiteral("SELECT top 1 * from %1 where %2;").arg(table, condition);
    else if (dialect == QLatin1String("oracle"))
        sql = QStringLiteral("SELECT * FROM %1 where %2 and ROWNUM<=1;").arg(table, condition);
    else
        return fail(QStringLiteral("不支持的数据库类型：%1").arg(dialect), msg);

    bool found = false;
    QString m;
    const bool ok = m_connection->Query(
        sql,
        [&](const QStringList &cols, const QVariantList &vals) {
            const int ii = SqlColumnIndex(cols, intColumn);
            if (ii >= 0) {
                found = true;
                intValue = vals.at(ii).toInt();
                const int ti = textColumn.isEmpty() ? -1 : SqlColumnIndex(cols, textColumn);
                textValue = ti >= 0 ? vals.at(ti).toString() : QString();
            }
            return false;
        },
        &m);
    if (!ok)
        return fail(m, msg);
    return found;
}

bool TCustomDB::GetFirstRowInt(const QString &table, const QString &condition, const QString &intColumn,
                               int &value, QString &msg)
{
    QString text;
    // An empty text column name skips the text lookup, so the local string is only a placeholder
    // for the unused output.
    return GetFirstRowValues(table, condition, msg, value, text, intColumn, QString());
}

bool TCustomDB::OpenSQL(TQMemTable &table, const QString &sql, QString &msg, const TSqlParams &params)
{
    if (!ready(msg))
        return false;
    // The result is collected in full before the table is handed over, so a failed query leaves
    // the table's present contents alone.
    TSqlRows rows;
    QString m;
    if (!m_connection->QueryRows(sql, rows, &m, params))
        return fail(m, msg);
    if (!SqlRowsToTable(rows, table, &m))
        return fail(m, msg);
    return true;
}

bool TCustomDB::OpenSQLToStream(const QString &sql, QByteArray &stream, QString &msg)
{
    if (!m_connection || sql.trimmed().isEmpty())
        return false;
    if (!ready(msg))
        return false;
    TSqlCells cells;
    QString m;
    if (!m_connection->QueryCells(sql, cells, &m)) {
        // A query that names a view alias gets its model put before the database's text, as in
        // "[course.class.hours]:" followed by the error.
        const QString model = modelOfViewAlias(sql);
        return fail(model.isEmpty() ? m : QStringLiteral("[%1]:%2").arg(model, m), msg);
    }
    if (!SqlCellsToImage(cells, stream, &m))
        return fail(m, msg);
    return !stream.isEmpty();
}

bool TCustomDB::GetFieldValue(const QString &sql, QString &msg, const QString &column, QVariant &value)
{
    if (!ready(msg))
        return false;
    bool found = false;
    QString m;
    const bool ok = m_connection->Query(
        sql,
        [&](const QStringList &cols, const QVariantList &vals) {
            // Set for any row, even one lacking the column: the answer is then true with an
            // invalid QVariant. With no row, value keeps what it held.
            found = true;
            const int i = SqlColumnIndex(cols, column);
            value = i >= 0 ? vals.at(i) : QVariant();
            return false;
        },
        &m);
    if (!ok)
        return fail(m, msg);
    return found;
}

bool TCustomDB::ExecSQL(const QString &sql, QString &msg, const TSqlParams &params)
{
    if (!m_connection)
        return fail(QStringLiteral("数据库未连接[%1]").arg(sql), msg);
    if (!ready(msg))
        return false;
    int changes = 0;
    QString m;
    if (!m_connection->Exec(sql, &m, params, &changes))
        return fail(m, msg);
    // False without a new message means that the statement ran but changed no row. Exec below
    // reports such a statement as a success.
    return changes > 0;
}

// Callers must have passed ready(), since the connection is used unchecked. Without a transaction,
// whatever body did before failing stays in place.
bool TCustomDB::allOrNothing(bool transaction, QString &msg, const std::function<bool(QString &)> &body)
{
    QString m;
    if (transaction && !m_connection->StartTransaction(&m))
        return fail(m, msg);
    if (!body(m)) {
        // Rollback is called without the message string, so body's own failure text in m survives
        // to be reported.
        if (transaction)
            m_connection->Rollback();
        return fail(m, msg);
    }
    if (transaction && !m_connection->Commit(&m)) {
        // A failed commit may leave the transaction open, so it is rolled back here, again keeping
        // the commit's text.
        m_connection->Rollback();
        return fail(m, msg);
    }
    return true;
}

bool TCustomDB::ExecSQLList(const QStringList &list, QString &msg, bool inTransaction)
{
    if (!ready(msg))
        return false;
    // Inside a transaction the caller already holds, the list runs under a
    // savepoint of its own, so a failure undoes the list and nothing else.
    TUniConnection::Guard hold(*m_connection);
    // The first failing statement ends the list; blank entries are skipped, and an empty list
    // succeeds.
    return allOrNothing(inTransaction, msg, [&](QString &m) {
        for (const QString &line : list) {
            if (line.trimmed().isEmpty())
                continue;
            if (!m_connection->Exec(line, &m)) {
                // The failure details are read inside the body, before allOrNothing rolls back,
                // and under the guard, so they still describe this statement and not another
                // thread's.
                m = StatementFailureText(m_connection->LastDbCode(), m_connection->LastSysErrno(),
                                         translated(m_connection->LastDbText()), line);
                return false;
            }
        }
        return true;
    });
}

bool TCustomDB::ExecRows(const QString &sql, int columns, const QByteArray &values, QString &msg,
                         bool inTransaction)
{
    if (!ready(msg))
        return false;
    TUniConnection::Guard hold(*m_connection);
    return allOrNothing(inTransaction, msg, [&](QString &m) {
        if (m_connection->ExecRows(sql, columns, values, &m))
            return true;
        // The text quotes the statement once and does not tell which row of values failed.
        m = StatementFailureText(m_connection->LastDbCode(), m_connection->LastSysErrno(),
                                 translated(m_connection->LastDbText()), sql);
        return false;
    });
}

bool TCustomDB::ExecScript(const QString &script, QString &msg, bool inTransaction)
{
    if (!m_connection)
        return fail(QStringLiteral("数据库未连接"), msg);
    if (!ready(msg))
        return false;
    return allOrNothing(inTransaction, msg, [&](QString &m) { return m_connection->ExecScript(script, &m); });
}

bool TCustomDB::SaveBlobFromStream(int id, const QByteArray &stream, const QString &table,
                                   const QString &column)
{
    QString m;
    if (!ready(m))
        return false;
    QByteArray packed;
    try {
        // Compression can throw; the catch turns that into a false answer like any other failure.
        // This method has no message parameter, so its texts reach callers only through LastError.
        packed = ZSTDCompressBytes(stream, 6);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), m);
    }
    // No row with the id: nothing changes and the answer is false.
    int changes = 0;
    if (!m_connection->Exec(QStringLiteral("update %1 set %2 = :blob where id = :id").arg(table, column), &m,
                            {{QStringLiteral("blob"), packed}, {QStringLiteral("id"), id}}, &changes))
        return fail(m, m);
    return changes > 0;
}

bool TCustomDB::SaveAttachment(int mode, int id, int orderId, const QString &table, const QString &name,
                               const QString &ext, const QByteArray &stream, QString &msg,
                               const QString &formType)
{
    if (!ready(msg))
        return false;
    TSqlParams params{{QStringLiteral("id"), id}, {QStringLiteral("order_id"), orderId}};
    // Without a form type the column is left out of both the insert and the update, so an update
    // keeps the stored value.
    if (!formType.isEmpty())
        params << TSqlParam{QStringLiteral("form_type"), formType};
    params << TSqlParam{QStringLiteral("attachment_name"), name}
           << TSqlParam{QStringLiteral("attachment_ext"), ext}
           << TSqlParam{QStringLiteral("attachment_data"), stream};
    const QString insert = SqlInsertOf(table, params);
    QString m;
    bool ok = false;
    if (mode == 1) {
        ok = m_connection->Exec(insert, &m, params);
    } else if (mode == 2) {
        // Holds the connection across both statements, so no other thread using it can add the row
        // between an update that found nothing and the insert.
        TUniConnection::Guard hold(*m_connection);
        int changes = 0;
        ok = m_connection->Exec(
            QStringLiteral("update %1 set %2 where id = %3").arg(table, SqlAssignmentsOf(params)).arg(id), &m,
            params, &changes);
        // Editing a row that is not there writes a new one, as the editor of
        // an empty result does.
        if (ok && changes == 0)
            ok = m_connection->Exec(insert, &m, params);
    } else {
        // ok is still false here, so an unknown mode is reported through the same path as a
        // database failure, including the on-screen notice.
        m = QStringLiteral("未知的附件写入方式：%1").arg(mode);
    }
    if (!ok) {
        fail(m, msg);
        DbNotice::Show(m);
        return false;
    }
    return true;
}

bool TCustomDB::Query(const QString &sql, const TSqlRowFn &onRow, QString &msg, const TSqlParams &params)
{
    if (!ready(msg))
        return false;
    QString m;
    return done(m_connection->Query(sql, onRow, &m, params), m, msg);
}

bool TCustomDB::QueryRows(const QString &sql, TSqlRows &rows, QString &msg, const TSqlParams &params)
{
    if (!ready(msg))
        return false;
    QString m;
    return done(m_connection->QueryRows(sql, rows, &m, params), m, msg);
}

// True whenever the statement ran, whatever number of rows it touched; pass changes to learn the
// count.
bool TCustomDB::Exec(const QString &sql, QString &msg, const TSqlParams &params, int *changes)
{
    if (!ready(msg))
        return false;
    QString m;
    return done(m_connection->Exec(sql, &m, params, changes), m, msg);
}

bool TCustomDB::StartTransaction(QString &msg)
{
    if (!ready(msg))
        return false;
    QString m;
    return done(m_connection->StartTransaction(&m), m, msg);
}

bool TCustomDB::Commit(QString &msg)
{
    // Only the pointer is checked, without ready(): a fresh connection would not carry the
    // transaction being ended. Unlike allOrNothing, a failed commit here is not followed by a
    // rollback, which is left to the caller.
    if (!m_connection)
        return false;
    QString m;
    return done(m_connection->Commit(&m), m, msg);
}

bool TCustomDB::Rollback(QString &msg)
{
    if (!m_connection)
        return false;
    QString m;
    return done(m_connection->Rollback(&m), m, msg);
}

bool TCustomDB::InTransaction() const
{
    return m_connection && m_connection->InTransaction();
}

void TCustomDB::SetMessageTranslator(std::function<QString(const QString &)> translate)
{
    // Replaces the function for all wrappers at once, and an empty one brings back plain text. No
    // lock guards it, so set it before other threads run statement lists.
    translator() = std::move(translate);
}
