#pragma once
// The checker's one way to read: a fixed statement, its rows in full.
#include "core/db/UniConnection.h"

namespace written
{

inline bool Rows(TUniConnection &con, const char *sql, QList<QVariantList> &rows, QString &msg)
{
    TSqlRows r;
    if (!con.QueryRows(QString::fromUtf8(sql), r, &msg)) {
        msg = QStringLiteral("%1 in %2").arg(msg, QString::fromUtf8(sql));
        return false;
    }
    rows = std::move(r.Rows);
    return true;
}

} // namespace written
