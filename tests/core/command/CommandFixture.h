/*
 * Gives command tests a private project database and short helpers to fill it, send requests and
 * read the outcome. Setup points the application root at the temporary folder, creates the
 * project, installs the parsers and then opens the connection that the helpers use. A test builds
 * on command(), sends the request with call() and checks the database with value() or count().
 * Teardown restores the global state that setup changed.
 */
#pragma once
// A fresh encrypted project file from the template in a temporary folder,
// opened on slot 1 by a data centre whose "asDBCommonAPI" reaches the real
// command processors.
#include "core/AppPaths.h"
#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/db/DBControl.h"
#include "core/db/DbNotice.h"
#include "core/db/TemplateProject.h"
#include "core/model/ModelTables.h"
#include "core/parser/MainClientParser.h"
#include "support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class CommandFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([](const QString &) {});
        // The cache is shared by the whole process; entries from the previous test's database
        // would not match the new file.
        SequenceCache().Clear();
        const QString path = dir.filePath(QStringLiteral("课表.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(path, msg)) << msg.toStdString();
        dc = std::make_unique<TDBControl>();
        InstallMainClientParsers(*dc);
        ASSERT_TRUE(dc->OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
    }
    void TearDown() override
    {
        // The data centre goes first so that its connection no longer uses the file when the
        // temporary folder is deleted.
        dc.reset();
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }

    TUniConnection &con() { return *dc->ProjectConnection(1); }
    void exec(const QString &sql)
    {
        QString msg;
        // A failed ASSERT leaves only this helper, and the calling test continues. It also needs a
        // void function, which is why value() uses EXPECT.
        ASSERT_TRUE(con().ExecScript(sql, &msg)) << msg.toStdString();
    }
    QVariant value(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        // A query without rows gives an invalid QVariant, which count() turns into 0.
        return r.Rows.isEmpty() ? QVariant() : r.Rows.first().value(0);
    }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }
    // An empty "cmd.Command" request on slot 1.
    static TQMsgPack command()
    {
        TQMsgPack rq;
        rq.SetString(QStringLiteral("exetype"), QStringLiteral("asExecute"));
        rq.SetInteger(QStringLiteral("connectapi"), 1);
        rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asCQRSResult"));
        rq.SetString(QStringLiteral("CQRSQueryState"), QStringLiteral("cmd.Command"));
        return rq;
    }
    TQMsgPack call(TQMsgPack &rq)
    {
        TQMsgPack rs;
        // Goes through the global registry, as client code does, and not directly to dc.
        CallApi(QStringLiteral("asDBCommonAPI"), rq, rs);
        return rs;
    }
    // One class (2001) of grade 1001, two courses and two teachers.
    void addSchool()
    {
        exec(QStringLiteral("insert into school_department(id,name) values(1001,'初中部');"
                            "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"
                            "insert into school_class(id,name,grade_id) values(2001,'1班',1001);"
                            "insert into course_course(id,name) values(3001,'语文'),(3002,'数学');"
                            "insert into course_teacher(id,name) values(4001,'张老师'),(4002,'李老师');"));
    }

    // Declared before dc and therefore destroyed after it.
    QTemporaryDir dir;
    std::unique_ptr<TDBControl> dc;
};
