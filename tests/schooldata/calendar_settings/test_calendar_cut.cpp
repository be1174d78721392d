// Cutting a period or a day in 学校基本信息 where lessons of the stored week
// stand: the program's question names them; 否 keeps the calendar and the
// week as they were, 是 saves the calendar and takes exactly those lessons
// out of the week in the same write, so that they wait to be placed again
// instead of hiding on a cell the grid no longer shows.
#include "CalendarFixture.h"

#include "core/client/WeekQuestion.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "support/WeekQuestionDriver.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace
{

// 初一1班: 语文 (plan 3) on 星期一 上午1, 星期五 上午1 and 星期二 下午3; 数学 (plan 2)
// on 星期一 上午2 and 星期五 下午3; rows 9001-9005.
const char *const kWeek =
    "insert into school_department(id,name) values(1001,'初中部');"
    "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"
    "insert into school_class(id,name,complete_name,grade_id) values(2001,'1班','初一1班',1001);"
    "insert into course_course(id,name) values(4001,'语文'),(4002,'数学');"
    "insert into course_teacher(id,name) values(3001,'张'),(3002,'李');"
    "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours) values"
    "(5001,2001,'语文','张',3),(5002,2001,'数学','李',2);"
    "insert into course_class_hours_line(id,order_id,course_id,teacher_id) values"
    "(6001,5001,4001,3001),(6002,5002,4002,3002);"
    "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
    "values"
    "(9001,2,2001,1,201,5001),(9002,2,2001,5,201,5001),(9003,2,2001,2,303,5001),(9004,2,2001,1,202,5002),"
    "(9005,2,2001,5,303,5002);";

struct TCut {
    const char *Name;
    std::function<void(TfrmSetttingPlanTime &)> Make;
    QSet<qint64> Named; // the rows standing on what is cut
};

const TCut &cut(int i)
{
    static const TCut cuts[] = {
        {"AfternoonPeriod",
         [](TfrmSetttingPlanTime &d) { d.edtAfternoonSessionCount->setValue(2); },
         {9003, 9005}},
        {"Friday",
         [](TfrmSetttingPlanTime &d) { d.clbWeekly->item(4)->setCheckState(Qt::Unchecked); },
         {9002, 9005}},
    };
    return cuts[i];
}

class CalendarCut : public CalendarFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        exec(S(kWeek));
    }
    std::unique_ptr<TfrmSetttingPlanTime> cutOpen()
    {
        std::unique_ptr<TfrmSetttingPlanTime> d(CreateForm<TfrmSetttingPlanTime>());
        d->show();
        d->edtschoolname->setText(S("第一中学"));
        d->edtschoolshortname->setText(S("一中"));
        cut(GetParam()).Make(*d);
        return d;
    }
    QStringList week()
    {
        QStringList out = timetableText();
        for (const char *table : {"course_timetable_adjust_order", "course_timetable_adjust_line",
                                  "course_timetable_takeover_order", "course_timetable_takeover_line"})
            out << QString::number(count(QLatin1String(table)));
        return out;
    }
    QSet<qint64> storedRows()
    {
        QSet<qint64> out;
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(S("select id from course_timetable"), r, &msg)) << msg.toStdString();
        for (const QVariantList &row : r.Rows)
            out.insert(row.value(0).toLongLong());
        return out;
    }
    static QSet<qint64> rowsOf(const TWeekFindings &findings)
    {
        QSet<qint64> out;
        for (const TWeekFinding &f : findings)
            out.insert(f.Row);
        return out;
    }
};

TEST_P(CalendarCut, NoKeepsTheCalendarYesTakesTheNamedLessonsOut)
{
    const QString calendar = dump();
    const QStringList before = week();
    const QSet<QString> keysBefore = TWeekQuestionDriver::WeekKeys(con());
    {
        TWeekQuestionDriver no;
        auto d = cutOpen();
        d->btnok->click();
        ASSERT_EQ(no.Asked.size(), 1) << "saved with no question";
        EXPECT_EQ(rowsOf(no.Asked.first()), cut(GetParam()).Named);
        ASSERT_EQ(no.Shown.size(), 1);
        EXPECT_TRUE(no.Shown.first().contains(S("初一1班"))) << no.Shown.first().toStdString();
        EXPECT_TRUE(no.Shown.first().contains(S("待排"))) << no.Shown.first().toStdString();
        EXPECT_TRUE(d->isVisible()) << "否 keeps the dialog open with what was typed";
        EXPECT_EQ(dump(), calendar);
        EXPECT_EQ(week(), before);
        EXPECT_EQ(TSettings::GetStr(QStringLiteral("asafternoonsessioncount")),
                  setting("asafternoonsessioncount"));
    }
    TWeekQuestionDriver yes;
    yes.Yes = true;
    yes.Picture = S("calendar_cut_question_") + QLatin1String(cut(GetParam()).Name);
    auto d = cutOpen();
    d->btnok->click();
    ASSERT_EQ(yes.Asked.size(), 1);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_NE(dump(), calendar);
    const QSet<qint64> all{9001, 9002, 9003, 9004, 9005};
    EXPECT_EQ(all - storedRows(), cut(GetParam()).Named) << "exactly the lessons named leave the week";
    EXPECT_EQ(count(S("course_timetable_adjust_line")) + count(S("course_timetable_takeover_line")), 0);
    // Nothing is left hidden on a cell the week no longer has.
    EXPECT_TRUE((TWeekQuestionDriver::WeekKeys(con()) - keysBefore).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cuts, CalendarCut, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(cut(info.param).Name);
                         });

} // namespace
