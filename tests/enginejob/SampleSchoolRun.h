#pragma once
// A shared sample school as a school runs it: the project copied into a
// test folder (the run writes its week into the file) and opened; the job
// itself is RunWholeSchool.
#include "core/AppPaths.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "support/WholeSchoolJob.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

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

// A test on copies of one shared sample school, made in a folder of its own
// that is the program's root while the test runs; skipped where the sample
// is not.
class SampleSchoolTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        close();
        AppPaths::setRoot(TestEnv::root());
    }
    // `school`.qvx copied (as `copy`, or under its own name) and opened in
    // slot 1 of a data centre of its own, the one before closed; the test
    // goes on only while opened() says so.
    void openSample(const char *school, const QString &copy = QString())
    {
        close();
        const QString name = QLatin1String(school) + QStringLiteral(".qvx");
        const QString source = SampleSchoolDir() + QLatin1Char('/') + name;
        if (!QFileInfo::exists(source))
            GTEST_SKIP() << "no sample schools at " << SampleSchoolDir().toStdString();
        ASSERT_TRUE(dir.isValid());
        AppPaths::setRoot(dir.path());
        dc = std::make_unique<TDBControl>();
        OpenSampleCopy(*dc, source, dir.filePath(copy.isEmpty() ? name : copy));
    }
    static bool opened() { return !IsSkipped() && !HasFatalFailure(); }
    TUniConnection &con() { return *dc->ProjectConnection(1); }

    QTemporaryDir dir;
    std::unique_ptr<TDBControl> dc;

private:
    void close()
    {
        if (dc)
            dc->CloseProjectDatabase(1);
        dc.reset();
    }
};
