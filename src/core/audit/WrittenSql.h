#pragma once
// The checker's one way to read: a fixed statement stepped on the
// connection's own handle, each column taken as the number or text it needs
// rather than a list of variants a row.
#include "core/db/UniConnection.h"

#include <QVariant>

#include <sqlite3.h>

namespace written
{

// The columns of the row a statement stands on. Numbers convert as a
// variant of the stored value would: integers as they are, anything else
// through QVariant. A column's value is read once, through one call that
// takes the database's lock; the connection stays held meanwhile (Each), so
// no other thread's statement touches it.
class TColumns
{
public:
    explicit TColumns(sqlite3_stmt *st) : m_st(st) {}

    int Int(int i) const
    {
        sqlite3_value *v = sqlite3_column_value(m_st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return int(sqlite3_value_int64(v));
        case SQLITE_NULL:
            return 0;
        default:
            return Variant(v).toInt();
        }
    }
    qint64 Int64(int i) const
    {
        sqlite3_value *v = sqlite3_column_value(m_st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return sqlite3_value_int64(v);
        case SQLITE_NULL:
            return 0;
        default:
            return Variant(v).toLongLong();
        }
    }
    double Real(int i) const
    {
        sqlite3_value *v = sqlite3_column_value(m_st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_NULL:
            return 0;
        default:
            return Variant(v).toDouble();
        }
    }
    QString Text(int i) const
    {
        sqlite3_value *v = sqlite3_column_value(m_st, i);
        if (sqlite3_value_type(v) == SQLITE_NULL)
            return QString();
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(text, sqlite3_value_bytes(v));
    }

private:
    static QVariant Variant(sqlite3_value *v)
    {
        if (sqlite3_value_type(v) == SQLITE_FLOAT)
            return QVariant(sqlite3_value_double(v));
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QVariant(QString::fromUtf8(text, sqlite3_value_bytes(v)));
    }

    sqlite3_stmt *m_st;
};

// Runs sql and hands each row to onRow; false with the database's text and
// the statement when it fails. The connection stays held for the whole
// statement, so no other thread's statement comes between its rows.
template <class F> bool Each(TUniConnection &con, const char *sql, QString &msg, F &&onRow)
{
    TUniConnection::Guard hold(con);
    sqlite3 *db = con.Handle();
    auto failed = [&](const QString &why) {
        msg = QStringLiteral("%1 in %2").arg(why, QString::fromUtf8(sql));
        return false;
    };
    if (!db)
        return failed(TUniConnection::ClosedText());
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return failed(QString::fromUtf8(sqlite3_errmsg(db)));
    const TColumns row(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        onRow(row);
    if (rc == SQLITE_DONE) {
        sqlite3_finalize(st);
        return true;
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return failed(why);
}

} // namespace written
