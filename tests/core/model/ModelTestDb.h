/*
 * Gives a test its own database file, opened in the constructor and removed with the object.
 * Scripts run through exec straight on the connection, while scalar reads through db, which
 * borrows that connection. Both report a failure to the running test together with the database's
 * message.
 */
#pragma once
#include "core/db/CustomDB.h"
#include "core/db/UniConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A small plain project database in a temporary folder with the two
// catalogue tables, for the catalogue and id allocator tests.
class ModelTestDb
{
public:
    ModelTestDb()
    {
        conn = std::make_unique<TUniConnection>(QStringLiteral("model-test"));
        conn->SetDatabase(dir.filePath(QStringLiteral("project.db")));
        QString msg;
        // A failed connect is recorded but does not stop the constructor, since the ASSERT_ macros
        // need a function that returns void.
        EXPECT_TRUE(conn->Connect(&msg)) << msg.toStdString();
        db.SetConnection(conn.get());
        exec("create table ir_model (id integer primary key, model text not null default '', "
             "pkname text not null default '', name text not null default '', fields text not null default "
             "'', "
             "joins text not null default '', custom_sql1 text not null default '', "
             "custom_sql2 text not null default '', custom_sql3 text not null default '', "
             "lastid integer not null default 0, except_model text not null default '')");
        exec("create table ir_model_fields (id integer primary key, model text not null default '', "
             "model_id integer not null default 0, name text not null default '', "
             "relation text not null default '', relation_field text not null default '', "
             "display_name text not null default '', display_alias text not null default '', "
             "domain text not null default '', stop integer not null default 0)");
    }

    void exec(const QString &sql)
    {
        QString msg;
        ASSERT_TRUE(conn->ExecScript(sql, &msg)) << msg.toStdString() << " " << sql.toStdString();
    }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }

    qint64 scalar(const QString &sql)
    {
        TSqlRows rows;
        QString msg;
        EXPECT_TRUE(db.QueryRows(sql, rows, msg)) << msg.toStdString();
        // No row gives -1; a null or non-numeric first column gives 0.
        return rows.Rows.isEmpty() ? -1 : rows.Rows.first().value(0).toLongLong();
    }

    // The order of declaration matters: members are destroyed from the bottom up, so db goes
    // before the connection it points to, and the connection goes before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<TUniConnection> conn;
    TCustomDB db;
};
