// The automatic-scheduling window driven as a user drives it, on a small
// school in a fresh project.
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/settings/Settings.h"
#include "core/ui/TaskDialog.h"
#include "engine/job/AutoScheduler.h"
#include "engine/ui/ScheduleTask.h"
#include "enginejob/SchoolFixture.h"
#include "rules/prefix/ClearTimetableDialogs.h"
#include "rules/prefix/DialogDriver.h"
#include "rules/prefix/PrefixToolViews.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"
#include "support/WeekAnswers.h"
#include "support/written/WrittenExpect.h"
#include "timetable/frmAutoCourseSchedule.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include <memory>

namespace
{

class AutoScheduleWindow : public SchoolFixture
{
protected:
    // The school is written before the settings are loaded and any window is opened. Unlike a
    // handler that looks at the kind of box, this one gives the same answer to every message box.
    void SetUp() override
    {
        SchoolFixture::SetUp();
        addSmallSchool();
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            shown << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { shown << text; };
        SetMessageWindows(windows);
        TSettings::Load();
    }
    // The window is destroyed while the handlers and the project are still there. The handlers go
    // next, since they write to this fixture's members.
    void TearDown() override
    {
        window.reset();
        SetMessageWindows({});
        SchoolFixture::TearDown();
    }
    // A window left from an earlier call is replaced, which makes every reference returned before
    // invalid. The new window is built before the assignment destroys the old one, so a test that
    // must not have both alive resets window first.
    Tfrmautocourseschedule &open()
    {
        window = std::make_unique<Tfrmautocourseschedule>();
        window->resize(1200, 760);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Counts only rows of type 2 that carry a lesson; a row whose class_hours_id is 0 or null is
    // left out, as are classes other than 2001 and 2002.
    int scheduledPeriods()
    {
        return count(QStringLiteral("course_timetable"),
                     QStringLiteral("schedule_type=2 and class_hours_id>0 and class_id in (2001,2002)"));
    }
    int plannedPeriods()
    {
        return value(QStringLiteral("select sum(weekly_class_hours) from course_class_hours")).toInt();
    }
    // The tree node whose caption is text ("全部", "初一", "1班").
    QString keyOf(const QString &caption)
    {
        // MatchRecursive without another match flag compares the whole caption, so "1班" does not
        // hit a longer text that contains it. The search stops at the first hit.
        const QModelIndexList hits = window->DBTree->model()->match(
            window->DBTree->model()->index(0, 0), Qt::DisplayRole, caption, 1, Qt::MatchRecursive);
        // An empty key means that no node has this caption; the rename test relies on that to show
        // that the old name is gone.
        return hits.isEmpty() ? QString() : hits.first().data(TMemTreeModel::KeyRole).toString();
    }

    // Puts every column of every row into one text in id order. Two equal texts therefore mean
    // that no row was added, removed or changed.
    QString timetableText()
    {
        QStringList out;
        for (const QVariantList &r : rows(QStringLiteral("select * from course_timetable order by id"))) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }

    std::unique_ptr<Tfrmautocourseschedule> window;
    QStringList shown;
    int answer = ID::OK; // to every question
    // Must stay below shown and answer: members are initialised in the order of their declaration,
    // and this one is built from both.
    const TWeekAnswers weekAnswers{shown, answer};
};

TEST_F(AutoScheduleWindow, CancelAtOnceLeavesTheTimetableAsItWas)
{
    // Two rows of different types on different classes stand in the table beforehand, so that a
    // cancelled run can be caught both deleting and rewriting.
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values(900,2,2001,201,1,5003),(901,1,2002,202,2,5008);"));
    const QString before = timetableText();
    Tfrmautocourseschedule &w = open();
    TAutoScheduler &job = *w.Job;
    // The search waits in its first generation until the cancel arrives.
    job.Driver.OnGeneration = [&job](int, double) {
        // The wait ends after 500 steps of 10 ms, about five seconds, so a cancel that never comes
        // leads to a failed test and not to one that hangs.
        for (int i = 0; i < 500 && !job.RuleStore.IsCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    w.SetTicked(keyOf(QStringLiteral("全部")), true);
    // StartSchedule returns only when the run is over, so the click on Cancel has to come from a
    // timer that fires while the call is still going on.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        // The timer can fire before the dialog exists or while its button is still disabled. Such
        // rounds do nothing, and the next one comes 5 ms later.
        TfrmTaskDialog *d = w.Task->Dialog();
        if (d && d->isVisible() && d->btnCancel->isEnabled())
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    clicker.start(5);
    // A cancelled run reports Rejected, and the comparison below shows that it has written
    // nothing.
    EXPECT_EQ(w.StartSchedule(), int(QDialog::Rejected));
    clicker.stop();
    EXPECT_EQ(timetableText(), before);
}

TEST_F(AutoScheduleWindow, CheckUsesTheBoxesOnScreen)
{
    // One morning session and a stored "1" make the morning box both visible and ticked, so the
    // first check starts with the option on.
    exec(QStringLiteral(
        "delete from res_config where keyname in ('asmorningsessioncountselfstudy',"
        "'asmorningselfstudy');"
        "insert into res_config(keyname,keyvalue) values('asmorningsessioncountselfstudy','1'),"
        "('asmorningselfstudy','1');"
        "update school_section_period set active=1 where id=101;"
        "update course_class_hours set morning_weekly_class_hours=9 where id=5001;"));
    TSettings::Load();
    Tfrmautocourseschedule &w = open();
    ASSERT_TRUE(w.OptionBox("chkmorningselfstudy")->isChecked());
    ASSERT_TRUE(w.OptionBox("chkmorningselfstudy")->isVisible());
    QTest::mouseClick(w.btnScheduleCheck, Qt::LeftButton);
    QCoreApplication::processEvents(); // the memo's lines arrive queued
    EXPECT_TRUE(w.mmolog->toPlainText().contains(QStringLiteral("检查开始时间")));
    // The options are read from the job itself, which shows that the check has handed it the state
    // of the boxes.
    EXPECT_TRUE(w.Job->Options().MorningSelfStudyEnabled);

    w.mmolog->clear();
    // Only the box on screen changes here while the stored value stays "1". The second check must
    // follow the box, not the settings.
    w.OptionBox("chkmorningselfstudy")->setChecked(false);
    QTest::mouseClick(w.btnScheduleCheck, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Job->Options().MorningSelfStudyEnabled);
    // The check saves nothing.
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='asmorningselfstudy'"))
                  .toString(),
              QStringLiteral("1"));
}

TEST_F(AutoScheduleWindow, StartPlacesEveryPlannedPeriod)
{
    Tfrmautocourseschedule &w = open();
    // No self-study sessions: the period group is hidden and 正课 ticked at once.
    EXPECT_TRUE(w.OptionBox("chkregular")->isChecked());
    EXPECT_FALSE(w.OptionBox("chkmorningselfstudy")->isVisible());

    w.SetTicked(keyOf(QStringLiteral("全部")), true);
    ASSERT_EQ(w.TickedKeys().size(), 5); // root, department, grade and the two classes
    QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);

    // Compared with the sum of the plan first, then the sum is pinned to 60, so a plan that came
    // out empty could not pass as 0 equal to 0.
    EXPECT_EQ(scheduledPeriods(), plannedPeriods());
    EXPECT_EQ(plannedPeriods(), 60);
    // The right number of periods alone does not show that the week is a valid one, so the saved
    // rows are checked as well.
    ExpectCleanWeek(con());
    EXPECT_FALSE(w.mmolog->toPlainText().isEmpty());
    // Nobody clicked 正课 in this test; the start has saved the box as the window had ticked it.
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='asregular'")).toString(),
              QStringLiteral("1"));
    const QImage shot = Screenshot::save(&w, QStringLiteral("autocourseschedule_after_run"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

// The check ends with its red first line under the cursor; the run after it
// writes its log in the memo's plain format all the same.
TEST_F(AutoScheduleWindow, TheRunAfterTheCheckWritesItsLogPlain)
{
    Tfrmautocourseschedule &w = open();
    QTest::mouseClick(w.btnScheduleCheck, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Without the check's first line in the memo the rest would prove nothing, so the test stops
    // here if it is not there.
    ASSERT_TRUE(w.mmolog->toPlainText().startsWith(QStringLiteral("● [正课]基础数据")));
    w.SetTicked(keyOf(QStringLiteral("全部")), true);
    QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The first block now holds the opening line of the run, so the check's text has been removed
    // and not written after.
    const QTextBlock first = w.mmolog->document()->firstBlock();
    ASSERT_TRUE(first.text().startsWith(QStringLiteral("排课开始时间"))) << first.text().toStdString();
    // A block is split into fragments of uniform format. Each is looked at, so that a red or bold
    // piece further along the line is found too.
    for (QTextBlock::iterator it = first.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        EXPECT_NE(f.foreground().color(), QColor(0xFF, 0, 0)) << it.fragment().text().toStdString();
        EXPECT_NE(f.fontWeight(), int(QFont::Bold)) << it.fragment().text().toStdString();
    }
    const QImage shot = Screenshot::save(&w, QStringLiteral("autocourseschedule_run_after_check"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

TEST_F(AutoScheduleWindow, TheRequestCarriesTheTickedClassesOptionsAndPriorities)
{
    // Locking 2班 separates the classes ticked in the tree from those the request may hold, and the
    // alternate-week line gives 英语 one lesson that its priority can apply to.
    exec(QStringLiteral("update school_class set is_locked=1 where id=2002;"
                        // 英语 (4003) of 2班 (lesson 5009) is taught in alternate weeks.
                        "update course_class_hours_line set week_num=1 where order_id=5009;"));
    Tfrmautocourseschedule &w = open();
    w.SetTicked(keyOf(QStringLiteral("初一")), true); // the grade: its two classes, one locked
    w.OptionBox("chkprefixed")->setChecked(true);     // a cancel box: the rule is left out
    // Left unticked on purpose: a cancel box that is off must arrive in the request as a rule in
    // use.
    w.OptionBox("chkteachermutex")->setChecked(false);
    w.OptionBox("chkretrynuschedule")->setChecked(true);
    w.OptionBox("chkmorningselfstudy")->setChecked(true); // hidden: no morning session
    w.rbRand->setChecked(true);
    // 数学 (4002: lessons 5002, 5008) put first for every line, 英语 for its
    // alternate-week lines only.
    const int fid = w.dscourse->FieldIndex(QStringLiteral("id"));
    // Edits the rows as the grid would: go to the record, Edit, set the fields, Post. Rows are
    // numbered from 0 in RowValue but from 1 in SetRecNo, hence r + 1.
    for (int r = 0; r < w.dscourse->RecordCount(); ++r) {
        const int course = w.dscourse->RowValue(r, fid).toInt();
        if (course != 4002 && course != 4003)
            continue;
        w.dscourse->SetRecNo(r + 1);
        w.dscourse->Edit();
        w.dscourse->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        // With 1 the priority is limited to alternate-week lines, so 4003 can reach lesson 5009
        // but none of its weekly lessons.
        w.dscourse->FieldByName(QStringLiteral("is_week"))->SetAsInteger(course == 4003 ? 1 : 0);
        w.dscourse->Post();
    }
    // The places are read from the grid after the edits and not written down as numbers, so the
    // test does not depend on the order of the courses. The first row has place 1.
    std::map<int, int> rank; // course id -> place in the list
    for (int r = 0; r < w.dscourse->RecordCount(); ++r)
        rank[w.dscourse->RowValue(r, fid).toInt()] = r + 1;

    // Builds the request without starting a run, so the state of the window can be compared field
    // by field.
    const TScheduleRequest request = w.BuildRequest();
    // The grade was ticked with both classes, but the locked 2002 is left out.
    EXPECT_EQ(request.Classes, std::vector<int>{2001});
    // Collected into a map because the order of the priorities in the request is of no interest
    // here.
    std::map<int, int> priorities;
    for (const TLessonPriority &p : request.LessonPriorities)
        priorities[p.LessonId] = p.Priority;
    // Both lessons of 4002 carry that course's place in the grid, and 5009 that of 4003. Lessons
    // 5008 and 5009 belong to the locked 2班 and are listed all the same: the priorities go by
    // course, not by the classes to be scheduled.
    EXPECT_EQ(priorities, (std::map<int, int>{{5002, rank[4002]}, {5008, rank[4002]}, {5009, rank[4003]}}));
    EXPECT_FALSE(request.Options.UsePrefixed);
    EXPECT_TRUE(request.Options.UseTeacherMutex);
    EXPECT_TRUE(request.Options.RetryUnscheduled);
    EXPECT_TRUE(request.Options.RegularEnabled);
    EXPECT_FALSE(request.Options.MorningSelfStudyEnabled);
    // rbRand was chosen above, which leaves FixedTake false; the second half switches to rbFixed
    // and expects true.
    EXPECT_FALSE(request.FixedTake);

    // The run hands that request to the job whole; nothing is left over
    // from an earlier one.
    w.rbFixed->setChecked(true);
    // Unticking the grade takes its classes along, so that 1班 is the only class ticked afterwards.
    w.SetTicked(keyOf(QStringLiteral("初一")), false);
    w.SetTicked(keyOf(QStringLiteral("1班")), true);
    EXPECT_EQ(w.StartSchedule(), int(QDialog::Accepted));
    EXPECT_EQ(w.Job->Request().Classes, std::vector<int>{2001});
    EXPECT_TRUE(w.Job->Request().FixedTake);
    EXPECT_TRUE(w.Job->Options().RetryUnscheduled);
    // The course ticks were not touched in between, so the same three priorities are expected
    // again, not six added up over two requests.
    EXPECT_EQ(w.Job->Request().LessonPriorities.size(), 3u);
}

TEST_F(AutoScheduleWindow, RefusedStartWritesNothing)
{
    // An incomplete plan row and an option value of 2 stay as they are.
    exec(QStringLiteral("insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,"
                        "weekly_class_hours) values(5999,'5999',2001,'','',1);"
                        "delete from res_config where keyname='asprefixed';"
                        "insert into res_config(keyname,keyvalue) values('asprefixed','2');"));
    TSettings::Load();
    Tfrmautocourseschedule &w = open();
    QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton); // nothing ticked
    // last() must not be called on an empty list, so the test ends here if no message came.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("请勾选要排课的班级")));
    // Only the class is missing. A time range is there, since without self-study sessions 正课 is
    // ticked by the window itself.
    EXPECT_FALSE(shown.last().contains(QStringLiteral("至少选择一个排课时段范围")));
    EXPECT_EQ(count(QStringLiteral("course_class_hours"), QStringLiteral("id=5999")), 1);
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='asprefixed'")).toString(),
              QStringLiteral("2"));
    // The refusal comes before anything is written: the incomplete row, the odd option value and
    // the empty timetable are all as before.
    EXPECT_EQ(scheduledPeriods(), 0);

    // A start that passes its checks removes it and saves the 2 as 0.
    w.SetTicked(keyOf(QStringLiteral("1班")), true);
    QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);
    // Row 5999 has neither course nor teacher name and goes once a start gets past its checks.
    EXPECT_EQ(count(QStringLiteral("course_class_hours"), QStringLiteral("id=5999")), 0);
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='asprefixed'")).toString(),
              QStringLiteral("0"));
    // 1班 gets its 30 periods, half of the 60 planned for both classes; the removed row 5999 adds
    // none.
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and class_hours_id>0 and class_id=2001")),
              30);
    // 2班 was not ticked, so the run may not leave rows of any type for it.
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("class_id=2002")), 0);
}

TEST_F(AutoScheduleWindow, AStartHealsPlanRowsThatStillNameRecordsByTheirOldNames)
{
    // A file written while renames left the plan rows' copies behind.
    exec(QStringLiteral("update course_course set name=name||'课';"
                        "update course_teacher set name=name||'老师';"));
    // Matches a row as soon as one of its two copied names lacks the new ending, so a row only
    // half brought up to date still counts as stale.
    const QString stale =
        QStringLiteral("course_all_name not like '%课' or teacher_all_name not like '%老师'");
    // The twelve stale rows must be there before the start, or the 0 afterwards would say nothing.
    ASSERT_EQ(count(QStringLiteral("course_class_hours"), stale), 12);
    Tfrmautocourseschedule &w = open();
    w.SetTicked(keyOf(QStringLiteral("全部")), true);
    QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("course_class_hours"), stale), 0);
    // The row's own name is rebuilt along with the two copies: it puts the class 初一1班 before the
    // new course name.
    EXPECT_EQ(value(QStringLiteral("select course_all_name||'|'||teacher_all_name||'|'||name "
                                   "from course_class_hours where id=5001"))
                  .toString(),
              QStringLiteral("语文课|教师1老师|初一1班 语文课"));
    EXPECT_EQ(scheduledPeriods(), plannedPeriods());
}

TEST_F(AutoScheduleWindow, TicksSurviveReloadAndLockedClassesStayOut)
{
    Tfrmautocourseschedule &w = open();
    // The key is fetched once and used after the tree has been reloaded, which works only if a
    // reload leaves the keys as they are.
    const QString grade = keyOf(QStringLiteral("初一"));
    w.SetTicked(grade, true);
    const QStringList before = w.TickedKeys();
    EXPECT_EQ(before.size(), 3); // the grade and its two classes
    // This button reloads the tree; the ticks have to be put back in the same order for the lists
    // to be equal.
    QTest::mouseClick(w.btnquerycategory, Qt::LeftButton);
    EXPECT_EQ(w.TickedKeys(), before);

    // Lock by the grade node: exactly its classes.
    QTest::mouseClick(w.btnlock, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("school_class"), QStringLiteral("is_locked=1")), 2);
    EXPECT_TRUE(shown.contains(QStringLiteral("设置成功")));
    // Locking does not untick anything. A class that is ticked and locked is sorted out only when
    // a run is started.
    EXPECT_EQ(w.TickedKeys(), before);

    // Only locked classes ticked: the run starts with no class and writes nothing.
    QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);
    // The ticks are there, so the start is not refused for want of them; the log says instead that
    // no class is left to schedule.
    EXPECT_EQ(scheduledPeriods(), 0);
    EXPECT_TRUE(w.mmolog->toPlainText().contains(QStringLiteral("无班级可分配")));
}

TEST_F(AutoScheduleWindow, SelectAllFollowsTheCancelBoxes)
{
    Tfrmautocourseschedule &w = open();
    // Setting the state in code emits the same toggled signal as a click, so the window's own
    // handling is what ticks the other boxes.
    w.chkallcancel->setChecked(true);
    for (const TAutoScheduleOption &o : AutoScheduleOptions())
        if (o.Negated) {
            EXPECT_TRUE(w.OptionBox(o.Control)->isChecked()) << o.Control;
        }
    // One box less clears 全选, and ticking that box again sets it. Neither step may spread to the
    // other boxes, or 全选 clearing itself would untick all eighteen.
    w.OptionBox("chkteachermutex")->setChecked(false);
    EXPECT_FALSE(w.chkallcancel->isChecked());
    // The others stay ticked when 全选 clears itself.
    EXPECT_TRUE(w.OptionBox("chkcoursemutex")->isChecked());
    w.OptionBox("chkteachermutex")->setChecked(true);
    EXPECT_TRUE(w.chkallcancel->isChecked());
}

// 预排固排 cancels like the other boxes of its group: it stands among them,
// last, and 全选 ticks it; the global group keeps the options that allow.
TEST_F(AutoScheduleWindow, PrefixedStandsAmongTheCancelBoxes)
{
    Tfrmautocourseschedule &w = open();
    // Collects the boxes that are direct children of the group with this title, so boxes of a
    // nested group are not counted. 全选 is left out, as it has no row in the option table.
    auto boxesOf = [&w](const QString &title) {
        QStringList names;
        for (QGroupBox *g : w.findChildren<QGroupBox *>())
            if (g->title() == title)
                for (QCheckBox *b : g->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
                    if (b != w.chkallcancel)
                        names << b->objectName();
        return names;
    };
    QStringList cancels;
    for (const TAutoScheduleOption &o : AutoScheduleOptions())
        if (o.Negated)
            cancels << QLatin1String(o.Control);
    ASSERT_EQ(cancels.size(), 18);
    EXPECT_EQ(cancels.last(), QStringLiteral("chkprefixed"));
    // findChildren gives no promise about the places on screen, so both lists are sorted and
    // compared as sets; the position is checked separately below.
    QStringList shownCancels = boxesOf(QStringLiteral("自动排课时，取消限制项目"));
    std::sort(shownCancels.begin(), shownCancels.end());
    QStringList sortedCancels = cancels;
    std::sort(sortedCancels.begin(), sortedCancels.end());
    EXPECT_EQ(shownCancels, sortedCancels);
    // The global group must hold exactly these three, so a cancel box put there by mistake fails
    // here as well as above.
    QStringList global = boxesOf(QStringLiteral("正课全局设置"));
    std::sort(global.begin(), global.end());
    EXPECT_EQ(global, (QStringList{QStringLiteral("chkDailyDuplicateCourse"),
                                   QStringLiteral("chkearlyFirstConsecutive"),
                                   QStringLiteral("chklastAMfirstPMConsecutive")}));
    // In the table's order: 预排固排 right after 班级课时特殊, 全选 last.
    const QPoint prefixed = w.OptionBox("chkprefixed")->geometry().topLeft();
    const QPoint before = w.OptionBox("chkclasshourslimitcondition")->geometry().topLeft();
    // Reading order: the box stands after the other if it is in a lower row, or in the same row
    // further to the right. The coordinates can be compared because both boxes lie in the same
    // group.
    EXPECT_TRUE(prefixed.y() > before.y() || (prefixed.y() == before.y() && prefixed.x() > before.x()));

    w.chkallcancel->setChecked(true);
    EXPECT_TRUE(w.OptionBox("chkprefixed")->isChecked());
    // 全选 has ticked the box, and since it cancels, the request must say that the rule is not used.
    EXPECT_FALSE(w.BuildRequest().Options.UsePrefixed);
    const QImage shot = Screenshot::save(&w, QStringLiteral("autocourseschedule_cancel_boxes"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

// A class renamed elsewhere: on the notice the tree shows the new name and
// keeps its ticks.
TEST_F(AutoScheduleWindow, TheClassTreeFollowsARenameAndKeepsItsTicks)
{
    Tfrmautocourseschedule &w = open();
    w.SetTicked(keyOf(QStringLiteral("2班")), true);
    // The statement goes past the window, which cannot know of the new name until the notice below
    // arrives.
    exec(QStringLiteral("update school_class set name='(2)班实验班' where id=2002"));
    PostToView(&w, ViewCode::RulesChanged);
    // The notice is posted and not handled at once, so the event queue has to run before the tree
    // is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(keyOf(QStringLiteral("2班")).isEmpty());
    const QString renamed = keyOf(QStringLiteral("(2)班实验班"));
    ASSERT_FALSE(renamed.isEmpty());
    // The tick has to be found under the key of the renamed node; a tree rebuilt without its ticks
    // would show the new name and fail here.
    EXPECT_TRUE(w.TickedKeys().contains(renamed));
}

TEST_F(AutoScheduleWindow, SavedPrioritiesFollowTheGridAndKeepTheCourseOrder)
{
    Tfrmautocourseschedule &w = open();
    // Remembers the sequence values of the course table, so the test can show later that saving
    // the grid's order leaves them alone.
    const QString sequences =
        value(QStringLiteral("select group_concat(sequence) from course_course order by id")).toString();
    w.dscourse->Last();
    // Moving the last course up makes the grid differ from the order it was loaded in; otherwise a
    // save that did nothing could pass.
    QTest::mouseClick(w.btnMoveUp, Qt::LeftButton); // last course one place up
    const QString firstBefore = w.dscourse->FieldByName(QStringLiteral("id"))->AsString();
    QStringList order;
    for (int r = 0; r < w.dscourse->RecordCount(); ++r)
        order << w.dscourse->RowValue(r, w.dscourse->FieldIndex(QStringLiteral("id"))).toString();
    QTest::mouseClick(w.btnsavesequence, Qt::LeftButton);
    EXPECT_TRUE(shown.contains(QStringLiteral("保存排序成功")));
    // The order is stored as course ids joined by commas under one key, from the first grid row to
    // the last.
    EXPECT_EQ(
        value(QStringLiteral("select keyvalue from res_config where keyname='ascoursepriority'")).toString(),
        order.join(QLatin1Char(',')));
    EXPECT_EQ(
        value(QStringLiteral("select group_concat(sequence) from course_course order by id")).toString(),
        sequences);
    EXPECT_FALSE(firstBefore.isEmpty());

    // A new window shows the saved order.
    window.reset();
    // The window behind w is gone by now, so only the new reference may be used from here on.
    Tfrmautocourseschedule &again = open();
    QStringList reloaded;
    for (int r = 0; r < again.dscourse->RecordCount(); ++r)
        reloaded << again.dscourse->RowValue(r, again.dscourse->FieldIndex(QStringLiteral("id"))).toString();
    // The new window can know the changed order only from the saved setting.
    EXPECT_EQ(reloaded, order);
}

} // namespace

namespace
{

TEST_F(AutoScheduleWindow, LocatorFindsTheFirstRowContainingTheText)
{
    Tfrmautocourseschedule &w = open();
    struct Case {
        const char *typed;
        const char *expected; // caption of the current node; "" for none
    };
    // A hit needs only part of a caption, unlike keyOf, which compares the whole text. For "初"
    // both 初中部 and 初一 would fit, and the one higher up in the tree is taken.
    const Case cases[] = {
        {"2班", "2班"},
        {"初", "初中部"}, // the first tree row that contains it
        {"   ", ""},      // blanks only: nothing moves
        {"高三", ""},     // no match: no message, nothing moves
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The current node is cleared before each case, so a node found by the case before cannot
        // pass for a result.
        w.DBTree->setCurrentIndex(QModelIndex());
        w.edttext->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(w.edttext, Qt::Key_Return);
        // Without a current node the index is invalid and its data gives an empty string, which is
        // just what the cases without a hit expect.
        EXPECT_EQ(w.DBTree->currentIndex().data().toString(), QString::fromUtf8(c.expected));
    }
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace

namespace
{

TEST_F(AutoScheduleWindow, ViewIdOpensTheWindow)
{
    // Both registrations come before the lookup, which would otherwise have no entry for 100691 to
    // find.
    RegisterViews();
    RegisterAutoCourseScheduleView();
    const TUIData *data = FindViewData(100691);
    ASSERT_NE(data, nullptr);
    // The registered caption and the title of the window differ: 全校自动排课 here, 自动排课 on the form
    // below.
    EXPECT_EQ(data->Caption, QStringLiteral("全校自动排课"));
    std::unique_ptr<QWidget> form(CreateViewForm(data->FormClass, 100691));
    // The factory returns a plain widget; the cast shows that the registered class name leads to
    // this very form. The unique_ptr above keeps the ownership.
    auto *view = qobject_cast<Tfrmautocourseschedule *>(form.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("自动排课"));
}

} // namespace

namespace
{

TEST_F(AutoScheduleWindow, AStartOverLessonsWithOrdersToComeNamesThemAndAsks)
{
    // 1班's 语文 (5001) and 数学 (5002) are swapped tomorrow and 语文 is covered;
    // a past order and one on 2班 (not ticked) are not named.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // %1 is tomorrow and %2 yesterday. Of the takeover lines, 9301 is the one that counts, 9302
    // hangs on the past order, and 9303 is for tomorrow but concerns lesson 5007 of 2班.
    exec(QStringLiteral(
             "insert into "
             "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
             "values(900,2,2001,201,1,5001),(901,2,2001,202,1,5002),(902,2,2002,201,1,5007);"
             "insert into course_timetable_adjust_order(id,name,from_time,to_time) values(9401,'','%1','%1');"
             "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_section_period_id,"
             "src_weekly_id,src_class_hours_id,dest_class_id,dest_section_period_id,dest_weekly_id,"
             "dest_class_hours_id) values(9501,9401,2001,201,1,5001,2001,202,1,5002);"
             "insert into course_timetable_takeover_order(id,name,takeover_time) "
             "values(9201,'','%1'),(9202,'','%2');"
             "insert into course_timetable_takeover_line(id,order_id,section_period_id,weekly_id,"
             "class_hours_id,src_teacher_id,dest_teacher_id) "
             "values(9301,9201,201,1,5001,3001,3006),(9302,9202,201,1,5001,3001,3006),"
             "(9303,9201,201,1,5007,3001,3006);")
             .arg(tomorrow, yesterday));
    // Reads both kinds of order lines in full, so a changed field shows as much as a missing row.
    auto orders = [this] {
        return rows(QStringLiteral("select * from course_timetable_takeover_line order by id")) +
               rows(QStringLiteral("select * from course_timetable_adjust_line order by id"));
    };
    // The steps build on each other: first a refusal that must leave everything alone, then a yes
    // that saves, then a start with no orders to come. The last one answers NO on purpose, since a
    // question asked by mistake would then keep the run from being saved.
    const struct {
        bool orders;
        int answer;
        bool runs;
    } steps[] = {{true, ID::NO, false}, {true, ID::YES, true}, {false, ID::NO, true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(std::to_string(step.orders) + "/" + std::to_string(step.answer));
        if (!step.orders)
            exec(QStringLiteral("delete from course_timetable_adjust_line;"
                                "delete from course_timetable_takeover_line where id<>9302;"));
        // Taken anew in each step, because the accepted run of the second step changes the
        // timetable.
        const QString before = timetableText();
        const QList<QVariantList> ordersBefore = orders();
        Tfrmautocourseschedule &w = open();
        w.SetTicked(keyOf(QStringLiteral("1班")), true);
        answer = step.answer;
        // Emptied so that only the messages of this start are counted; the list lives on over all
        // three steps.
        shown.clear();
        QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton);
        // Once, after the run, naming 1班's orders of tomorrow the week the
        // run made no longer matches.
        const QStringList asked = shown.filter(QStringLiteral("保存后课表会出现以下问题："));
        if (step.orders) {
            ASSERT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(asked.first().contains(QStringLiteral("临时调课 %1~%1 初一1班").arg(tomorrow)))
                << asked.first().toStdString();
            EXPECT_FALSE(asked.first().contains(yesterday));
            EXPECT_FALSE(asked.first().contains(QStringLiteral("初一2班")));
            EXPECT_TRUE(shown.filter(QStringLiteral("未保存")).isEmpty())
                << shown.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
        }
        // Whatever the answer, a run leaves the orders themselves as they are; it only names the
        // ones that no longer fit.
        EXPECT_EQ(orders(), ordersBefore);
        if (step.runs) {
            EXPECT_EQ(count(QStringLiteral("course_timetable"),
                            QStringLiteral("schedule_type=2 and class_hours_id>0 and class_id=2001")),
                      30);
            // Row 902 belongs to 2班, which is not ticked, so it must survive a run that writes 1班
            // anew.
            EXPECT_EQ(
                count(QStringLiteral("course_timetable"), QStringLiteral("id=902 and class_hours_id=5007")),
                1);
        } else {
            // The question comes after the search, so a NO throws away a finished result: the
            // table is unchanged and the log says that nothing was saved.
            EXPECT_EQ(timetableText().toStdString(), before.toStdString());
            EXPECT_TRUE(w.mmolog->toPlainText().contains(QStringLiteral("排课结果未保存")));
        }
    }
}

TEST_F(AutoScheduleWindow, OptionsThatFailToSaveStartNoRun)
{
    Tfrmautocourseschedule &w = open();
    w.SetTicked(keyOf(QStringLiteral("全部")), true);
    // Two triggers are needed because a save can reach the table by insert or by update; with both
    // in place it fails either way.
    exec(QStringLiteral("create trigger refuse_config before insert on res_config "
                        "begin select raise(abort,'磁盘已满'); end;"
                        "create trigger refuse_config_update before update on res_config "
                        "begin select raise(abort,'磁盘已满'); end;"));
    // -1 is neither Accepted (1) nor Rejected (0), which sets a start that never came about apart
    // from a run that was cancelled.
    EXPECT_EQ(w.StartSchedule(), -1);
    EXPECT_EQ(scheduledPeriods(), 0);
    // An empty log shows that the start ended before the run wrote its first line.
    EXPECT_TRUE(w.mmolog->toPlainText().isEmpty());
}

} // namespace

namespace
{

TEST_F(AutoScheduleWindow, ClearSelectedClearsTheTickedClassesThroughTheDialog)
{
    RegisterViews();
    RegisterAutoCourseScheduleView();
    RegisterPrefixToolViews();
    // Only row 900 is meant to go. Row 901 is of the same type but of another class, and 902 is of
    // the same class but of another type.
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values(900,2,2001,201,1,5003),(901,2,2002,201,1,5008),(902,1,2001,202,2,5003)"));
    const QString untouched = QStringLiteral("id in (901,902)");
    // Counted before the dialog opens, so the two other rows can be compared with their own
    // earlier number.
    const int kept = count(QStringLiteral("course_timetable"), untouched);
    Tfrmautocourseschedule &w = open();
    // The button is found by its caption; the assertion below stops the test before a null pointer
    // is clicked.
    QPushButton *clear = nullptr;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("清空所选"))
            clear = b;
    ASSERT_NE(clear, nullptr);
    // Becomes true only if the callback ran and the model accepted the tick, so a dialog that
    // never appeared is noticed after the click.
    bool ticked = false;
    // Set up before the click, because the click does not return until the dialog has been closed.
    WhenModalShows([&](QDialog *d) {
        auto *dialog = qobject_cast<Tfrmclearclasstimetable *>(d);
        ASSERT_NE(dialog, nullptr);
        const int col = dialog->dscategory->FieldIndex(QStringLiteral("class_id"));
        // Rows are searched by class_id, and the table row is then turned into a tree index, as
        // the two need not be in the same order.
        for (int r = 0; r < dialog->dscategory->RecordCount(); ++r)
            if (dialog->dscategory->RowValue(r, col).toInt() == 2001)
                ticked = dialog->TreeModel()->setData(dialog->TreeModel()->IndexOfTableRow(r), Qt::Checked,
                                                      Qt::CheckStateRole);
        QTest::mouseClick(dialog->btnok, Qt::LeftButton);
    });
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(shown, QStringList{QStringLiteral("删除成功")});
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2 and class_id=2001")),
              0);
    // The class was ticked in the dialog, not in the window, and the two rows outside that choice
    // are still there.
    EXPECT_EQ(count(QStringLiteral("course_timetable"), untouched), kept);
}

TEST_F(AutoScheduleWindow, ALockSetInTheClearDialogShowsInTheTreeAtOnce)
{
    RegisterViews();
    RegisterAutoCourseScheduleView();
    RegisterPrefixToolViews();
    Tfrmautocourseschedule &w = open();
    QPushButton *clear = nullptr;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("清空所选"))
            clear = b;
    ASSERT_NE(clear, nullptr);
    // This time the node is made current and not ticked: the lock button is to act on the class
    // under the cursor.
    WhenModalShows([&](QDialog *d) {
        auto *dialog = qobject_cast<Tfrmclearclasstimetable *>(d);
        ASSERT_NE(dialog, nullptr);
        const int col = dialog->dscategory->FieldIndex(QStringLiteral("class_id"));
        for (int r = 0; r < dialog->dscategory->RecordCount(); ++r)
            if (dialog->dscategory->RowValue(r, col).toInt() == 2001)
                dialog->DBTree->setCurrentIndex(dialog->TreeModel()->IndexOfTableRow(r));
        QTest::mouseClick(dialog->btnlock, Qt::LeftButton);
        // The dialog is left by reject(). The lock has been written already by its own button, so
        // closing without clearing does not take it back.
        dialog->reject();
    });
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2001")).toInt(), 1);
    const int col = w.dscategory->FieldIndex(QStringLiteral("class_id"));
    const int lock = w.dscategory->FieldIndex(QStringLiteral("class_is_locked"));
    // -1 is neither locked nor unlocked, so a class row that is not found fails the test and is
    // not taken for an unlocked one.
    int shownLock = -1;
    for (int r = 0; r < w.dscategory->RecordCount(); ++r)
        if (w.dscategory->RowValue(r, col).toInt() == 2001)
            shownLock = w.dscategory->RowValue(r, lock).toInt();
    // Read from the window's own table without reloading it here, so the window must have
    // refreshed itself after the change in the dialog.
    EXPECT_EQ(shownLock, 1);
}

} // namespace
