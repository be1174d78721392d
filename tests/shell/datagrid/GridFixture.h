/*
 * Gives grid tests a fresh data centre and table for each test, with messages gathered in a list.
 * SetUp points the application root and the message handlers, which are shared by the whole
 * process, at this fixture, and TearDown puts them back. Tests change gridset through execPublic
 * and read it back as joined text through rows.
 */
#pragma once
// A data centre with its side databases in a temporary folder (so gridset
// of a real public.db), the message boxes collected instead of shown, and a
// small list table with the fields the grid tests declare.
#include "controls/grid/DataGrid.h"
#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/db/DbNotice.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "support/test_env.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The root and the handlers come before the data centre, so that it finds its files in the
        // temporary folder and anything it reports while starting is collected.
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([this](const QString &t) { messages << t; });
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            messages << text;
            // Every box is answered with 1, so code under test that asks a question goes on
            // without waiting.
            return 1;
        };
        w.TextWindow = [this](const QString &text, const QString &) { messages << text; };
        SetMessageWindows(w);
        dc = std::make_unique<TDBControl>();
        makeTable(table);
    }
    void TearDown() override
    {
        // The data centre goes first, while its folder and handlers are still in place. The
        // handlers capture this fixture, so they must be cleared before it is destroyed.
        dc.reset();
        SetMessageWindows({});
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }

    static void makeTable(TQMemTable &t)
    {
        t.AddField(QStringLiteral("id"), ftInteger);
        t.AddField(QStringLiteral("code"), ftWideString, 32);
        t.AddField(QStringLiteral("name"), ftWideString, 32);
        t.AddField(QStringLiteral("hours"), ftFloat);
        t.AddField(QStringLiteral("note"), ftWideString, 64);
        t.AddField(QStringLiteral("checked"), ftInteger);
        t.Open();
        // The hours cover a fraction, a zero and a value above one thousand.
        t.AppendRecord({1, QStringLiteral("A01"), QStringLiteral("语文"), 12.5, QStringLiteral("甲"), 0});
        t.AppendRecord({2, QStringLiteral("A02"), QStringLiteral("数学"), 0.0, QStringLiteral("乙"), 0});
        t.AppendRecord({3, QStringLiteral("A03"), QStringLiteral("英语"), 1000.25, QStringLiteral("丙"), 0});
    }

    // Rows of gridset for a module: field_name|display_name|width|is_show|sequence|fix_sequence, by
    // fix_sequence.
    QStringList rows(const QString &module)
    {
        TSqlRows r;
        QString msg;
        // A failed query marks the test as failed but does not stop it; the caller then gets
        // whatever rows were read.
        EXPECT_TRUE(dc->PublicConnection()->QueryRows(
            QStringLiteral("select field_name,display_name,width,is_show,sequence,fix_sequence from gridset "
                           "where moduleno='%1' order by fix_sequence, id")
                .arg(module),
            r, &msg))
            << msg.toStdString();
        QStringList out;
        for (const auto &row : r.Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    void execPublic(const QString &sql)
    {
        QString msg;
        // ASSERT leaves just this helper, so the calling test continues after a failed script.
        ASSERT_TRUE(dc->PublicConnection()->ExecScript(sql, &msg)) << msg.toStdString();
    }

    // Declared before dc, so it is destroyed after it and the folder outlives the data centre even
    // if TearDown did not run.
    QTemporaryDir dir;
    QStringList messages;
    std::unique_ptr<TDBControl> dc;
    TQMemTable table;
};
