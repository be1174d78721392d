#pragma once
// A shared sample school as a school runs it: the project copied into a
// test folder (the run writes its week into the file) and opened; the job
// itself is RunWholeSchool.
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "support/WholeSchoolJob.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The shared sample projects beside the source tree, or where
// CS_SAMPLE_SCHOOLS says (a worktree further down).
inline QString SampleSchoolDir()
{
    const QString given = qEnvironmentVariable("CS_SAMPLE_SCHOOLS");
    return QDir(given.isEmpty() ? QStringLiteral(CS_TESTS_DIR "/../../shared/sample-schools") : given)
        .absolutePath();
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
