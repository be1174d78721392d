// A merged class whose partner class is locked: the run over the other
// classes puts the merged lesson where the locked class has it, or leaves a
// period out and names why; never elsewhere, read back from the rows.
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "support/written/WrittenExpect.h"

#include <set>

namespace
{

using TCells = std::set<std::pair<int, int>>; // weekly id, period id

// SetUp stores a complete timetable, locks one of two merged classes and keeps a snapshot of its
// rows. Each test then reruns the scheduler without that class and compares what the database
// holds with the snapshot, so the expected cells come from the first run and not from constants.
class LockedMergePartner : public SchoolFixture
{
protected:
    // The demo school, scheduled once over every class; then the first
    // merged group's first member's class is locked.
    void SetUp() override
    {
        SchoolFixture::SetUp();
        engine::TClassManager school;
        // The same parameters go to the generator and to the writer, so both work from one
        // description of the school.
        const schoolgen::TSchoolParams params = schoolgen::SmallSchool();
        schoolgen::GenerateSchool(params, school);
        QString msg;
        ASSERT_TRUE(WriteSampleSchool(params, school, msg)) << msg.toStdString();
        // Nothing is left out here, so the class locked below already has a timetable by the time
        // it is locked.
        run({}, 0);
        // Takes the merge group with the lowest order_id, its members in line id order, so which
        // class becomes the locked one is settled by the stored data.
        const QList<QVariantList> members =
            rows(QStringLiteral("select l.class_hours_id, h.class_id from course_class_merge_line l join "
                                "course_class_hours h on h.id=l.class_hours_id where l.order_id=(select "
                                "min(order_id) from course_class_merge_line) order by l.id"));
        // The indexes 0 and 1 below rely on this count, and with two members the free lesson has
        // exactly one partner to follow.
        ASSERT_EQ(members.size(), 2);
        lockedLesson = members[0].value(0).toInt();
        lockedClass = members[0].value(1).toInt();
        freeLesson = members[1].value(0).toInt();
        freeClass = members[1].value(1).toInt();
        // If both lessons belonged to one class, leaving out the locked class would take the free
        // lesson out of the run too.
        ASSERT_NE(lockedClass, freeClass);
        exec(QStringLiteral("update school_class set is_locked=1 where id=%1").arg(lockedClass));
        lockedRows = rowsText(lockedClass);
        lockedCells = cells(lockedLesson);
        // With no cells, the comparisons in the tests could pass on two empty sets, and
        // dereferencing begin() on the set would be undefined.
        ASSERT_FALSE(lockedCells.empty());
    }

    // A run over every class but the locked one.
    void run(const QList<int> &leaveOut, unsigned seed)
    {
        // The memo is shared by successive runs; clearing it keeps the counts of log lines, and
        // the log printed on failure, to the latest run.
        memo.Clear();
        TAutoScheduler job;
        TScheduleRequest request;
        request.Options.SetAllRuleSwitches(true);
        request.Options.UsePrefixed = true;
        request.Options.MorningSelfStudyEnabled = request.Options.RegularEnabled =
            request.Options.EveningSelfStudyEnabled = true;
        for (const QVariantList &r : rows(QStringLiteral("select id from school_class order by sequence,id")))
            if (!leaveOut.contains(r.value(0).toInt()))
                request.AddClass(r.value(0).toInt());
        request.FixedTake = true;
        // Seed 0 means that no seed is handed to the driver; the tests pass nonzero seeds to fix
        // it.
        job.Driver.HasSeed = seed != 0;
        job.Driver.Seed = seed;
        job.SetRequest(request);
        job.SetLogMemo(&memo);
        job.Execute();
        // An empty save message is what counts as success here.
        ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    }
    TCells cells(int lesson)
    {
        // A set makes the comparison independent of row order. Only rows of schedule_type 2 are
        // read, whereas rowsText takes every type.
        TCells out;
        for (const QVariantList &r : rows(QStringLiteral("select weekly_id, section_period_id from "
                                                         "course_timetable where schedule_type=2 and "
                                                         "class_hours_id=%1")
                                              .arg(lesson)))
            out.insert({r.value(0).toInt(), r.value(1).toInt()});
        return out;
    }
    QString rowsText(int classId)
    {
        // Sorting on all four selected columns makes equal timetables give equal text. The row id
        // is not selected, so rows rewritten under new ids still compare equal.
        QStringList out;
        for (const QVariantList &r :
             rows(QStringLiteral("select schedule_type,weekly_id,section_period_id,class_hours_id from "
                                 "course_timetable where class_id=%1 order by 1,2,3,4")
                      .arg(classId)))
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(r.value(0).toInt())
                       .arg(r.value(1).toInt())
                       .arg(r.value(2).toInt())
                       .arg(r.value(3).toInt());
        return out.join(QLatin1Char('\n'));
    }
    QString log() const { return memo.Lines().join(QLatin1Char('\n')); }
    QString className(int classId)
    {
        return value(QStringLiteral("select complete_name from school_class where id=%1").arg(classId))
            .toString();
    }

    int lockedLesson = 0, lockedClass = 0, freeLesson = 0, freeClass = 0;
    QString lockedRows;
    TCells lockedCells;
    TStringLogMemo memo;
};

} // namespace

TEST_F(LockedMergePartner, TheMergedLessonStandsWhereTheLockedClassHasIt)
{
    // Each pass starts from the week the previous one wrote; the expectation stays the same
    // because the locked class's rows must not change.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        run({lockedClass}, seed);
        EXPECT_EQ(rowsText(lockedClass), lockedRows);
        EXPECT_EQ(cells(freeLesson), lockedCells) << log().toStdString();
        const written::TWrittenReport week = ExpectCleanWeek(con());
        // Matching cells alone would not show a period dropped from some other lesson, so the
        // totals are compared as well.
        EXPECT_EQ(week.Placed, week.Planned) << log().toStdString();
    }
}

// The free class may not have a lesson at one of the locked class's cells:
// that period is left out and named, the others stand beside the partner.
TEST_F(LockedMergePartner, ACellTheFreeClassMayNotTakeIsLeftOutAndNamed)
{
    // The set is ordered by weekly id, then period id, so this is the earliest of the locked
    // cells.
    const auto [weekly, period] = *lockedCells.begin();
    // The ban is on the free class only, so the locked lesson keeps its row there. The line's
    // columns run period then weekday, the reverse of the pair, hence the order of the arguments.
    // Inserted once, it holds for all three seeds.
    exec(
        QStringLiteral("insert into course_disable(id,name,disable_type) values(7902,'班级禁排',1002);"
                       "insert into course_disable_object(id,order_id,class_id) values(7912,7902,%1);"
                       "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                       "values(7922,7902,%2,%3,1);")
            .arg(freeClass)
            .arg(period)
            .arg(weekly));
    const QString day =
        value(QStringLiteral("select name from school_section_weekly where id=%1").arg(weekly)).toString();
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        run({lockedClass}, seed);
        // If the locked lesson stood at (1,201) and (3,202), the first would be the closed cell
        // and the free lesson must hold just (3,202): no substitute cell is accepted.
        TCells expected = lockedCells;
        expected.erase({weekly, period});
        EXPECT_EQ(cells(freeLesson), expected) << log().toStdString();
        // The report is read directly instead of through ExpectCleanWeek, since one violation is
        // expected here.
        const written::TWrittenReport week = written::CheckWrittenWeek(con());
        // The locked class's lesson alone at the closed cell, nothing else.
        EXPECT_EQ(week.Count(written::TRule::Merged), 1) << week.Text().toStdString();
        EXPECT_EQ(week.Violations.size(), 1u) << week.Text().toStdString();
        EXPECT_EQ(week.Planned - week.Placed, 1);
        const QStringList missing = memo.Lines().filter(QStringLiteral("未排课（"));
        ASSERT_EQ(missing.size(), 1) << log().toStdString();
        // The line must be headed by the free class, whose period is missing, while the locked
        // class appears only inside the reason.
        EXPECT_TRUE(missing[0].startsWith(QStringLiteral("    ● %1").arg(className(freeClass))))
            << missing[0].toStdString();
        EXPECT_TRUE(
            missing[0].contains(QStringLiteral("（合班的%1已锁定，%2").arg(className(lockedClass), day)))
            << missing[0].toStdString();
        EXPECT_TRUE(missing[0].endsWith(QStringLiteral("已禁排）."))) << missing[0].toStdString();
    }
}

// A class not chosen for the run is left as it stands as well.
TEST_F(LockedMergePartner, AClassLeftOutOfTheRunHoldsItsPartnerToo)
{
    // With the lock cleared, absence from the request is the only thing left that can hold the
    // class's rows in place.
    exec(QStringLiteral("update school_class set is_locked=0 where id=%1").arg(lockedClass));
    run({lockedClass}, 4);
    EXPECT_EQ(rowsText(lockedClass), lockedRows);
    EXPECT_EQ(cells(freeLesson), lockedCells) << log().toStdString();
    ExpectCleanWeek(con());
}
