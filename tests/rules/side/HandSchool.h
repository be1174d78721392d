#pragma once
// The small school of the job tests with two teacher groups, lesson 5001
// (初一1班 语文) taught by 教师1 and 教师5 together, scheduled once by the
// job. Message boxes are answered OK (or by `answer`) and recorded; views
// open as pages of a page host.
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/settings/Settings.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "enginejob/SchoolFixture.h"
#include "grids/schedule/ScheduleGrid.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/WeekAnswers.h"

#include <QAbstractButton>
#include <QMap>
#include <QTest>
#include <QWidget>

#include <memory>

class HandSchool : public SchoolFixture
{
protected:
    void SetUp() override
    {
        SchoolFixture::SetUp();
        if (HasFatalFailure())
            return;
        addSchool();
        if (HasFatalFailure() || IsSkipped())
            return;
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            shown << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { shown << text; };
        SetMessageWindows(windows);
        TSettings::Load();
    }
    void TearDown() override
    {
        SetViewPageHost(nullptr);
        pages.reset();
        SetMessageWindows({});
        SchoolFixture::TearDown();
    }

    // The school the views work on.
    virtual void addSchool()
    {
        addSmallSchool();
        exec(QStringLiteral(
            "insert into course_teacher_group(id,name,sequence) values(7001,'文科组',1),(7002,'理科组',2);"
            "update course_teacher set teacher_group_id=7001 where id in (3001,3003,3005);"
            "update course_teacher set teacher_group_id=7002 where id in (3002,3004,3006);"
            "insert into course_class_hours_line(id,order_id,course_id,teacher_id) "
            "values(6100,5001,4001,3005);"));
    }

    // Runs the job over both classes (every rule, fixed lessons kept).
    virtual void schedule()
    {
        TAutoScheduler job;
        TScheduleRequest request;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        request.Options.SetAllRuleSwitches(true);
        request.Options.UsePrefixed = true;
        request.Options.RegularEnabled = true;
        request.AddClass(2001);
        request.AddClass(2002);
        request.FixedTake = true;
        job.SetRequest(request);
        job.Execute();
        ASSERT_GT(
            count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2 and class_hours_id>0")),
            50);
    }

    // A page host on which views open by id, as the main window has.
    void makePageHost()
    {
        pages = std::make_unique<TQPages>();
        pages->resize(1400, 800);
        SetViewPageHost(pages.get());
        // Page 0 is the navigation page, which notices pass by.
        pages->AddPage(-1, new QWidget, QStringLiteral("首页"), true);
        // As the main window does: the page shown gets "refresh".
        QObject::connect(pages.get(), &TQPages::changed, pages.get(),
                         [this] { PostToView(QPointer<QObject>(pages->ActiveForm()), ViewCode::Reload); });
        pages->show();
    }

    // Stored rows of a schedule type: (class, period, weekday) -> lesson.
    QMap<QString, int> stored(int scheduleType = 2)
    {
        QMap<QString, int> out;
        for (const QVariantList &r :
             rows(QStringLiteral(
                      "select class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
                      "where schedule_type=%1 and class_hours_id>0")
                      .arg(scheduleType)))
            out.insert(key(r[0].toInt(), r[1].toInt(), r[2].toInt()), r[3].toInt());
        return out;
    }
    static QString key(int classId, int period, int weekday)
    {
        return QStringLiteral("%1/%2/%3").arg(classId).arg(period).arg(weekday);
    }

    // A user's click (or double click) on a cell of the grid.
    static void click(TScheduleGrid *grid, const QPoint &cell, bool twice)
    {
        const QPoint at = grid->CellRect(cell.x(), cell.y()).center();
        // A user's double click presses first: the press moves the cursor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The first button under the widget showing the text.
    template <class W = QAbstractButton> static W *button(QWidget *in, const QString &text)
    {
        for (W *b : in->findChildren<W *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    QStringList shown;
    int answer = ID::OK;
    const TWeekAnswers weekAnswers{shown, answer};
    std::unique_ptr<TQPages> pages;
};
