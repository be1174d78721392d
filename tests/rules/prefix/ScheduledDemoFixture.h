#pragma once
// The demo school (the generated small school) in a fresh project after one
// automatic run over every class. The run happens once per test program; each
// test gets its own copy of the scheduled project file. Message boxes and the
// text window are captured (boxes answer OK unless told otherwise), and a page
// host with one probe page records the view notices the tools post.
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "shell/baseforms/frmbaseeview.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/ProjectFixture.h"
#include "support/WholeSchoolJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A page that counts the notices it gets.
class TNoticeProbe : public Tfrmbaseeview
{
public:
    int Changed = 0;

protected:
    void DataChanged() override { ++Changed; }
};

class ScheduledDemo : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        static QTemporaryDir cacheDir;
        static QString cached;
        QString msg;
        if (cached.isEmpty()) {
            ASSERT_TRUE(cacheDir.isValid());
            engine::TClassManager school;
            const schoolgen::TSchoolParams params = schoolgen::SmallSchool();
            schoolgen::GenerateSchool(params, school);
            ASSERT_TRUE(WriteSampleSchool(params, school, msg)) << msg.toStdString();
            TSettings::Load();
            TAutoScheduler job;
            TStringLogMemo memo;
            job.SetLogMemo(&memo);
            RunWholeSchool(job, con(), 0);
            ASSERT_FALSE(HasFatalFailure());
            dc->CloseProjectDatabase(1);
            const QString copy = cacheDir.filePath(QStringLiteral("scheduled.qvx"));
            ASSERT_TRUE(QFile::copy(path, copy));
            cached = copy;
        } else {
            dc->CloseProjectDatabase(1);
        }
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(cached, path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(dc->OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
        TSettings::Load();

        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { texts << text; };
        SetMessageWindows(windows);

        pages = std::make_unique<TQPages>();
        SetViewPageHost(pages.get());
        pages->AddPage(-1, new QWidget, QStringLiteral("导航"), false); // the first page gets no notices
        probe = new TNoticeProbe;
        pages->AddPage(-1, probe, QStringLiteral("探针"), true);
        probe->EnsureCreated();
    }
    void TearDown() override
    {
        SetViewPageHost(nullptr);
        pages.reset();
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        return r.Rows;
    }
    // Every row of the timetable as text, for "nothing changed" checks.
    QString timetableText(const QString &where = QStringLiteral("1=1"))
    {
        QStringList out;
        for (const QVariantList &r :
             rows(QStringLiteral("select schedule_type,class_id,section_period_id,weekly_id,class_hours_id "
                                 "from course_timetable where %1 "
                                 "order by schedule_type,class_id,weekly_id,section_period_id")
                      .arg(where))) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
    // The notices posted so far that reached the probe page.
    int changedNotices()
    {
        QCoreApplication::sendPostedEvents();
        return probe->Changed;
    }
    int classIdAt(int index)
    {
        return value(QStringLiteral("select id from school_class order by sequence,id limit 1 offset %1")
                         .arg(index))
            .toInt();
    }
    QString className(int classId)
    {
        return value(QStringLiteral("select complete_name from school_class where id=%1").arg(classId))
            .toString();
    }

    std::unique_ptr<TQPages> pages;
    TNoticeProbe *probe = nullptr;
    QStringList boxes, texts;
    int answer = ID::OK;
};
