#pragma once
// A fresh encrypted project file from the template in a temporary folder,
// opened on slot 1 by a data centre whose "asDBCommonAPI" reaches the real
// command processors.
#include "core/AppPaths.h"
#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/data/QMemTable.h"
#include "core/db/DbNotice.h"
#include "core/db/TemplateProject.h"
#include "core/model/ModelTables.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "support/NoWeekGate.h"
#include "support/test_env.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([this](const QString &t) { notices << t; });
        SequenceCache().Clear(); // counters are per process; each test has its own file
        path = dir.filePath(QStringLiteral("课表.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(path, msg)) << msg.toStdString();
        dc = std::make_unique<TDBControl>();
        InstallMainClientParsers(*dc);
        ASSERT_TRUE(dc->OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
    }
    void TearDown() override
    {
        dc.reset();
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }

    TUniConnection &con() { return *dc->ProjectConnection(1); }
    // Writes the school a test starts from, as into a file opened by hand
    // (see NoWeekGate.h).
    void exec(const QString &sql)
    {
        QString msg;
        const TNoWeekGate byHand(con());
        ASSERT_TRUE(con().ExecScript(sql, &msg)) << msg.toStdString();
    }
    QVariant value(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        return r.Rows.isEmpty() ? QVariant() : r.Rows.first().value(0);
    }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }
    // Every course_timetable row as text, in id order: what a refused or
    // failed run must leave as it found.
    QStringList timetableText()
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(
            QStringLiteral("select id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id "
                           "from course_timetable order by id"),
            r, &msg))
            << msg.toStdString();
        QStringList out;
        for (const QVariantList &row : r.Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << QString::number(v.toInt());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // A processor request on slot 1 with the routing keys of a state.
    static TQMsgPack request(const QString &state)
    {
        TQMsgPack rq;
        rq.SetString(QStringLiteral("exetype"), QStringLiteral("asExecute"));
        rq.SetInteger(QStringLiteral("connectapi"), 1);
        rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asCQRSResult"));
        rq.SetString(QStringLiteral("CQRSQueryState"), state);
        return rq;
    }
    // An empty "cmd.Command" request on slot 1.
    static TQMsgPack command() { return request(QStringLiteral("cmd.Command")); }
    static TQMsgPack call(TQMsgPack &rq)
    {
        TQMsgPack rs;
        CallApi(QStringLiteral("asDBCommonAPI"), rq, rs);
        return rs;
    }
    static void load(const TQMsgPack &node, TQMemTable &t)
    {
        t.LoadFromBytes(node.AsBytes(QStringLiteral("__result.data")));
    }

    // n classes of grade 1001 (department 1001), ids from 2001.
    void addClasses(int n)
    {
        exec(QStringLiteral("insert into school_department(id,name) values(1001,'初中部');"
                            "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"));
        QString sql;
        for (int i = 0; i < n; ++i)
            sql += QStringLiteral(
                       "insert into school_class(id,name,grade_id,sequence) values(%1,'%2班',1001,%3);")
                       .arg(2001 + i)
                       .arg(i + 1)
                       .arg(i);
        exec(sql);
    }
    // One class (2001) of grade 1001, two courses and two teachers.
    void addSchool()
    {
        addClasses(1);
        exec(QStringLiteral("insert into course_course(id,name) values(3001,'语文'),(3002,'数学');"
                            "insert into course_teacher(id,name) values(4001,'张老师'),(4002,'李老师');"));
    }

    QTemporaryDir dir;
    QString path;
    QStringList notices;
    std::unique_ptr<TDBControl> dc;
};
