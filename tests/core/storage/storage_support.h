#pragma once
// Small helpers of the storage tests: a program root of its own per test,
// project files written with the program's own project cipher; file bytes
// (FileContents.h).
#include "core/AppPaths.h"
#include "core/db/DbNotice.h"
#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"
#include "support/FileContents.h"
#include "support/test_env.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace storage
{

// Points the program's folders at a fresh temporary folder and collects the
// plain messages the data layer shows.
class RootFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([this](const QString &t) { notices << t; });
    }
    void TearDown() override
    {
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    QStringList notices;
};

// A project file with the catalogue tables the open needs, plus table t.
inline bool makeProject(const QString &file, const QByteArray &key = QByteArray(),
                        const QByteArray &salt = QByteArray("7c1e5a93d0b84f26a9e3175bc4d2086f"))
{
    TUniConnection c;
    TDBControl::ConfigureProjectConnection(c, file);
    c.SetCreateMissing(true);
    if (!key.isEmpty())
        c.SetCipher(TCipher::ProjectAes256, key, salt);
    QString msg;
    const bool ok =
        c.Connect(&msg) &&
        c.ExecScript(
            QStringLiteral(
                "create table ir_model(id integer primary key, model text, pkname text, name text, fields "
                "text,"
                " joins text, custom_sql1 text, custom_sql2 text, custom_sql3 text, lastid int);"
                "create table ir_model_fields(id integer primary key, model text, name text, model_id int,"
                " relation text, relation_field text, domain text, display_name text, display_alias text, "
                "stop int);"
                "create table t(id integer primary key, name text);"
                "insert into t values(1, '课表');"),
            &msg);
    if (!ok)
        ADD_FAILURE() << msg.toStdString();
    c.Disconnect();
    return ok;
}

} // namespace storage
