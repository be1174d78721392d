#pragma once
// A shared sample school run as a school runs it: the project copied into
// a test folder (the run writes its week into the file) and opened, then
// the whole job over every active class that is not locked, every rule
// switch on; seed 0 is the fixed take.
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The shared sample projects beside the source tree.
inline QString SampleSchoolDir()
{
    return QDir(QStringLiteral(CS_TESTS_DIR "/../../shared/sample-schools")).absolutePath();
}

// `source` copied to `copy` and opened in slot 1 of `dc`.
inline void OpenSampleCopy(TDBControl &dc, const QString &source, const QString &copy)
{
    ASSERT_TRUE(QFile::copy(source, copy)) << copy.toStdString();
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    InstallMainClientParsers(dc);
    QString msg;
    ASSERT_TRUE(dc.OpenProjectDatabase(copy, 1, msg)) << msg.toStdString();
}

inline void RunWholeSchool(TAutoScheduler &job, TUniConnection &con, unsigned seed, TStringLogMemo &memo)
{
    TScheduleRequest request;
    job.SetLogMemo(&memo);
    request.Options.SetAllRuleSwitches(true);
    request.Options.MorningSelfStudyEnabled = request.Options.RegularEnabled =
        request.Options.EveningSelfStudyEnabled = true;
    TSqlRows classes;
    QString msg;
    ASSERT_TRUE(con.QueryRows(
        QStringLiteral("select id from school_class where active=1 and is_locked=0 order by sequence,id"),
        classes, &msg))
        << msg.toStdString();
    for (const QVariantList &r : classes.Rows)
        request.AddClass(r.value(0).toInt());
    job.Driver.HasSeed = seed != 0;
    job.Driver.Seed = seed;
    request.FixedTake = true;
    job.SetRequest(request);
    job.Execute();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
}
