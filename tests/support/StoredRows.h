#pragma once
// What a test reads back of a project through its connection: one number,
// or a digest of rows to compare before and after a write.
#include "core/db/UniConnection.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

// The first value of what `sql` reads, as a number (0 when it reads none).
inline int StoredNumber(TUniConnection &con, const QString &sql)
{
    TSqlRows r;
    QString msg;
    EXPECT_TRUE(con.QueryRows(sql, r, &msg)) << msg.toStdString();
    return r.Rows.value(0).value(0).toInt();
}

// A digest of every value `sql` reads, in its order: the same rows give the
// same digest.
inline QByteArray StoredRowsDigest(TUniConnection &con, const QString &sql)
{
    TSqlRows r;
    QString msg;
    EXPECT_TRUE(con.QueryRows(sql, r, &msg)) << msg.toStdString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QVariantList &row : r.Rows)
        for (const QVariant &v : row)
            h.addData(v.toString().toUtf8() + '\x1f');
    return h.result();
}
