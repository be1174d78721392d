#pragma once
// A project with three classes, its SQL tool entry and the SQL window over
// it; message boxes are caught and answered with `answer`, the window's
// consent box is answered by answerConsent.
#include "controls/grid/DataGrid.h"
#include "core/notice/Messages.h"
#include "core/ui/ShowMsgBox.h"
#include "reports/meta/TfrmSQLTools.h"
#include "support/ProjectFixture.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

class SqlToolTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        addClasses(3);
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               boxes << t;
                               return answer;
                           },
                           [this](const QString &t, const QString &) { boxes << t; }});
    }
    void TearDown() override
    {
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }
    // The project file and its journal, as they lie on disk.
    QByteArray fileHash()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString &p : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-journal")}) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                h.addData(f.readAll());
        }
        return h.result();
    }
    QStringList classNames() { return names(QStringLiteral("select name from school_class order by id")); }
    QStringList names(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        QStringList out;
        for (const auto &row : r.Rows)
            out << row.value(0).toString();
        return out;
    }
    QStringList boxes;
    int answer = ID::OK;
};

// The window over the same project.
class SqlToolWindowTest : public SqlToolTest
{
protected:
    void SetUp() override
    {
        SqlToolTest::SetUp();
        w.reset(CreateForm<TfrmSQLTools>());
        w->syndtSQL->setText(QStringLiteral("select id, name from school_class order by id"));
        w->syndtSQL1->setText(QStringLiteral("select name from school_class where id = 2002"));
    }
    void TearDown() override
    {
        w.reset();
        SqlToolTest::TearDown();
    }
    // Answers the next consent box of the window (run or not), after `look`.
    void answerConsent(bool run, std::function<void(Tfrmshowmsgbox *)> look = {})
    {
        auto *poll = new QTimer(w.get());
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, run, look] {
            auto *box = qobject_cast<Tfrmshowmsgbox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            if (look)
                look(box);
            QTest::mouseClick(run ? box->btnok : box->btncancel, Qt::LeftButton);
        });
        poll->start();
    }
    QStringList columnTitles()
    {
        QStringList t;
        for (int c = 0; c < w->dbgrdhMain->model()->columnCount(); ++c)
            t << w->dbgrdhMain->model()->headerData(c, Qt::Horizontal).toString();
        return t;
    }
    std::unique_ptr<TfrmSQLTools> w;
};
