// The school settings dialog on a template project: what it loads, the
// summary, the brush, the refusals, Cancel writing nothing, OK saving all,
// the menu command and the picture.
#include "CalendarFixture.h"

#include "grids/course/CourseCellData.h"
#include "grids/kinds/SectionGrid.h"
#include "grids/timegrid/TimeGrid.h"
#include "schooldata/calendar/SectionTimeSetting.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// The tests edit the dialog through its widgets and real mouse clicks on the section grid,
// addressing cells by period and weekday id. They then check either the dialog's own state,
// through mark() and SummaryText(), or the database, through setting(), value() and dump(). Order
// matters in many of them: changing a count or the layout rebuilds the grid and refills the
// weekday ticks from the stored days, so ticks that must last are set afterwards.
class SettingsDialog : public CalendarFixture
{
protected:
    std::unique_ptr<TfrmSetttingPlanTime> open()
    {
        std::unique_ptr<TfrmSetttingPlanTime> d(CreateForm<TfrmSetttingPlanTime>());
        d->show();
        return d;
    }
    QPoint centre(TfrmSetttingPlanTime &d, int period, int weekday)
    {
        TSectionGrid &g = *d.SectionGrid;
        int p = 0, w = 0, col = 0, row = 0;
        // IdsToIndexes() turns the ids into positions, MapCell() places those in the grid's
        // current layout, and CellRect() gives the pixels. The first takes the period before the
        // weekday, the second the weekday before the period. A failed lookup is reported but does
        // not stop the helper.
        EXPECT_TRUE(g.GetCellData().IdsToIndexes(period, weekday, p, w)) << period << "-" << weekday;
        g.MapCell(w, p, col, row);
        return g.CellRect(col, row).center();
    }
    void click(TfrmSetttingPlanTime &d, int period, int weekday)
    {
        QTest::mouseClick(d.SectionGrid->viewport(), Qt::LeftButton, {}, centre(d, period, weekday));
    }
    void doubleClick(TfrmSetttingPlanTime &d, int period, int weekday)
    {
        // The point is taken once, so both mouse events land on the same spot whatever the first
        // click changes.
        const QPoint at = centre(d, period, weekday);
        QTest::mouseClick(d.SectionGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.SectionGrid->viewport(), Qt::LeftButton, {}, at);
    }
    int mark(TfrmSetttingPlanTime &d, int period, int weekday)
    {
        TCourseGridData rec;
        // 0 is a cell without a mark, 1 a forbidden one, and a larger number the id of the course
        // set there. -1 means that the grid has no such cell, which keeps a missing day apart from
        // an unmarked one.
        return d.SectionGrid->GetCellData().GetCellByKey(period, weekday, rec) ? rec.is_schedule : -1;
    }
    // OK refuses an empty school name or short name, and a new project has neither. The term name
    // needs no filling, since the dialog makes one itself.
    void fillIdentity(TfrmSetttingPlanTime &d)
    {
        d.edtschoolname->setText(S("第一中学"));
        d.edtschoolshortname->setText(S("一中"));
    }
};

TEST_F(SettingsDialog, StoredTermKeepsItsYearAndName)
{
    exec(S("update res_config set keyvalue='spr' where keyname='asterm';"
           "update res_config set keyvalue='2025' where keyname='asyear';"
           "update res_config set keyvalue='春学期' where keyname='astermname';"));
    auto d = open();
    EXPECT_TRUE(d->rbspr->isChecked());
    EXPECT_EQ(d->edtyear->value(), 2025);
    // The stored name differs from the one the dialog would compose, so this shows that loading
    // the year and term does not rename the term.
    EXPECT_EQ(d->edttermname->text(), S("春学期"));
    // The user's change of year or term names the term anew.
    d->edtyear->setValue(2026);
    // The name spans the chosen year and the next, and spring is the second term: 2026 with spring
    // gives 2026~2027 and 第二学期.
    EXPECT_EQ(d->edttermname->text(), S("2026~2027学年第二学期"));
    d->rbfal->setChecked(true);
    EXPECT_EQ(d->edttermname->text(), S("2026~2027学年第一学期"));
}

TEST_F(SettingsDialog, NewProjectStartsInThisYearsAutumn)
{
    auto d = open();
    // The expected year is held within 2020 to 2050, so a clock set to 2055 would still expect
    // 2050.
    const int year = qBound(2020, QDate::currentDate().year(), 2050);
    EXPECT_TRUE(d->rbfal->isChecked());
    EXPECT_EQ(d->edtyear->value(), year);
    EXPECT_EQ(d->edttermname->text(), S("%1~%2学年第一学期").arg(year).arg(year + 1));
    EXPECT_TRUE(d->rbdatecol->isChecked());
    EXPECT_TRUE(d->rbWeekly->isChecked());
    EXPECT_EQ(d->clbWeekly->count(), 7);
    EXPECT_EQ(d->CountCheckedWeekdays(), 5);
}

TEST_F(SettingsDialog, SummaryFollowsCountsTicksAndMarks)
{
    auto d = open();
    // Seven lessons, four in the morning and three in the afternoon, on five ticked days make 35.
    EXPECT_EQ(d->SummaryText(), S(" 学校排位：总计 35 节 , 其中  【正课】 35 节  , 实际可用 35 节."));
    d->clbWeekly->item(5)->setCheckState(Qt::Checked); // Saturday
    // Seven lessons on six days.
    EXPECT_EQ(d->SummaryText(), S(" 学校排位：总计 42 节 , 其中  【正课】 42 节  , 实际可用 42 节."));
    EXPECT_EQ(d->clbWeekly->count(), 7);
    EXPECT_EQ(mark(*d, 201, 6), 0); // the day has cells now
    // A new dialog's brush forbids cells, so the double click takes one of the 42 off the usable
    // count and leaves 41.
    doubleClick(*d, 201, 1);
    EXPECT_EQ(mark(*d, 201, 1), 1);
    EXPECT_TRUE(d->btnUndo->isEnabled());
    EXPECT_EQ(d->SummaryText(),
              S(" 学校排位：总计 42 节 , 其中  【正课】 42 节  ,【禁固】 1 节  , 实际可用 41 节."));
    // A count change refills the ticks from the stored weekdays and keeps the mark.
    d->edtMorningSessionCountSelfStudy->setValue(1);
    // The Saturday tick was never saved, so the refill drops it and leaves the five stored days.
    EXPECT_EQ(d->CountCheckedWeekdays(), 5);
    EXPECT_EQ(mark(*d, 201, 1), 1);
    // Eight periods on five days make 40: 5 for early reading and 35 lessons. The kept mark takes
    // one away, leaving 39.
    EXPECT_EQ(
        d->SummaryText(),
        S(" 学校排位：总计 40 节 , 其中  【早读】 5 节 ; 【正课】 35 节  ,【禁固】 1 节  , 实际可用 39 节."));
    d->btnUndo->click(); // the rebuild starts a new history
    EXPECT_EQ(mark(*d, 201, 1), 1);
    // Clearing is one step in the history, so a single undo brings the mark back and then offers
    // redo.
    d->btnClearAll->click();
    EXPECT_EQ(mark(*d, 201, 1), 0);
    EXPECT_TRUE(d->btnUndo->isEnabled());
    d->btnUndo->click();
    EXPECT_EQ(mark(*d, 201, 1), 1);
    EXPECT_TRUE(d->btnRedo->isEnabled());
}

TEST_F(SettingsDialog, ClickedCellChoosesTheBrush)
{
    // is_schedule holds either 1 for a forbidden cell or a course id. 3001 is a public course and
    // 3002 a regular one, which the picker does not offer.
    exec(S("insert into course_course(id,name,is_public_course) values(3001,'班会',1),(3002,'语文',0);"
           "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
           " values(1,201,1,1),(1,202,1,3001),(1,203,1,3002);"));
    auto d = open();
    ASSERT_EQ(d->cbbcourse->count(), 2); // the empty entry and the public course
    // The other brush is chosen first, so that the switch made by clicking the forbidden cell can
    // be seen.
    d->rbcourse->setChecked(true);
    click(*d, 201, 1);
    EXPECT_TRUE(d->rbdisable->isChecked());
    click(*d, 202, 1);
    EXPECT_TRUE(d->rbcourse->isChecked());
    EXPECT_EQ(d->cbbcourse->currentData().toInt(), 3001);
    // A name not in the picker shows its empty entry.
    click(*d, 203, 1);
    EXPECT_TRUE(d->rbcourse->isChecked());
    EXPECT_EQ(d->cbbcourse->currentIndex(), 0);
    // An empty cell changes nothing; the public-course brush marks it.
    d->cbbcourse->setCurrentIndex(1);
    // The double click starts with a plain click on the empty cell. Had that click reset the
    // brush, the mark would not be 3001.
    doubleClick(*d, 204, 2);
    EXPECT_EQ(mark(*d, 204, 2), 3001);
    EXPECT_TRUE(d->rbcourse->isChecked());
}

TEST_F(SettingsDialog, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    const QString before = dump();
    auto d = open();
    // A name made of blanks and a tab counts as empty. The short name is never filled, so all
    // three required texts are missing at once.
    d->edtschoolname->setText(S(" \t "));
    d->edttermname->clear();
    doubleClick(*d, 201, 1);
    d->btnok->click();
    // The three complaints come in one message, one line each, and not as a box per field.
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts.first(), S("● 请输入学校名称\r\n● 请输入学校简称\r\n● 请输入学期名称\r\n"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(mark(*d, 201, 1), 1); // input kept
}

TEST_F(SettingsDialog, ClosingAfterChangesWritesNothing)
{
    // One mark is stored beforehand, so the double clicks below cover both a free cell and an
    // already marked one.
    exec(S("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
           " values(1,202,3,1);"));
    const QString before = dump();
    auto d = open();
    fillIdentity(*d);
    doubleClick(*d, 201, 1);
    doubleClick(*d, 202, 3);
    d->edtAfternoonSessionCount->setValue(4);
    d->edtEveningSessionCountSelfStudy->setValue(2);
    d->clbWeekly->item(4)->setCheckState(Qt::Unchecked);
    d->rbdaterow->setChecked(true);
    d->rbweekend->setChecked(true);
    // By now marks, counts, ticks, layout and week type have all been changed, so a write made
    // early by one of these edits would show up in the dump.
    d->btncancel->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(dump(), before);
}

TEST_F(SettingsDialog, OkSavesAllAndReopenShowsIt)
{
    auto d = open();
    fillIdentity(*d);
    d->edtyear->setValue(2027);
    d->rbspr->setChecked(true);
    d->edtAfternoonSessionCount->setValue(4);
    d->edtEveningSessionCountSelfStudy->setValue(1);
    d->rbdaterow->setChecked(true);
    d->clbWeekly->item(5)->setCheckState(Qt::Checked); // after the layout: that refills the ticks
    // Period 304 is the fourth afternoon lesson, so its Saturday cell can be clicked only after
    // the count is raised to 4 and the day is ticked.
    doubleClick(*d, 304, 6);
    d->btnok->click();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(setting("asschoolname"), S("第一中学"));
    // The test never types this name: it follows from year 2027 and the spring button.
    EXPECT_EQ(setting("astermname"), S("2027~2028学年第二学期"));
    EXPECT_EQ(setting("asterm"), S("spr"));
    EXPECT_EQ(setting("asyear"), S("2027"));
    EXPECT_EQ(setting("ascoursegrid"), S("daterow"));
    EXPECT_EQ(setting("asafternoonsessioncount"), S("4"));
    EXPECT_EQ(setting("aseveningsessioncountselfstudy"), S("1"));
    EXPECT_EQ(setting("asdaysperweekselfstudy"), S("6"));
    EXPECT_EQ(value(S("select is_schedule from course_disable_line where order_id=1 and section_period_id=304"
                      " and weekly_id=6"))
                  .toInt(),
              1);
    // Taken after the first save, so the second OK is measured against what the dialog itself
    // wrote.
    const QString saved = dump();

    auto again = open();
    EXPECT_EQ(again->edtschoolname->text(), S("第一中学"));
    EXPECT_EQ(again->edttermname->text(), S("2027~2028学年第二学期"));
    EXPECT_EQ(again->edtyear->value(), 2027);
    EXPECT_TRUE(again->rbspr->isChecked());
    EXPECT_TRUE(again->rbdaterow->isChecked());
    EXPECT_EQ(again->edtAfternoonSessionCount->value(), 4);
    EXPECT_EQ(again->CountCheckedWeekdays(), 6);
    EXPECT_EQ(mark(*again, 304, 6), 1);
    again->btnok->click(); // unchanged: the same rows
    EXPECT_EQ(dump(), saved);
}

TEST_F(SettingsDialog, MenuCommandShowsTheDialog)
{
    exec(S("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
           " values(1,202,3,1),(1,303,5,1);"));
    bool seen = false;
    // Set before the command runs, because the menu command does not return until the dialog is
    // closed.
    AnswerNextModal([&](QWidget *w) {
        auto *d = dynamic_cast<TfrmSetttingPlanTime *>(w);
        ASSERT_TRUE(d);
        seen = true;
        d->edtschoolname->setText(S("第一中学"));
        d->edtschoolshortname->setText(S("一中"));
        const QImage img = Screenshot::save(w, S("schooldata_settings"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        // Cancel ends the modal dialog. The names above were filled in for the picture.
        d->btncancelClick();
    });
    RunMenuCommand(100101);
    EXPECT_TRUE(seen);
    // This text would mean that the command number leads to a placeholder instead of the dialog.
    EXPECT_FALSE(messages.Boxes.contains(S("该功能尚未完成")));
}

TEST_F(SettingsDialog, PeriodTimeButtonSavesTheCalendarFirstAndItStays)
{
    auto d = open();
    d->edtAfternoonSessionCount->setValue(4);
    bool seen = false;
    AnswerNextModal([&](QWidget *w) {
        auto *times = dynamic_cast<Tfrmsectiontimesetting *>(w);
        ASSERT_TRUE(times);
        seen = true;
        // The new lesson was saved before the dialog read the periods.
        TQMemTable &t = times->dsSection();
        // Locate() also moves the table to the record. RecNo() counts from 1, which matches the
        // grid row because row 0 holds the headings.
        ASSERT_TRUE(t.Locate(S("id"), 304));
        const int row = t.RecNo();
        times->TimeGrid->SetCells(1, row, S("15:00"));
        times->TimeGrid->SetCells(2, row, S("15:45"));
        times->btnok->click();
    });
    // Returns after the handler has pressed OK in the inner dialog, so the outer one can be
    // checked straight away.
    d->btnSectionTimeSettingClick();
    EXPECT_TRUE(seen);
    EXPECT_EQ(d->edtAfternoonSessionCount->value(), 4); // the grid was rebuilt from the dialog's counts
    // Any value from 0 up will do: the point is that the new lesson still has a cell, where a
    // missing one would give -1.
    EXPECT_GE(mark(*d, 304, 1), 0);
    d->btncancel->click();
    // Cancel does not take back what the button saved: the fourth lesson stays active and keeps
    // its times.
    EXPECT_EQ(value(S("select active from school_section_period where id=304")).toInt(), 1);
    EXPECT_EQ(text(S("select from_time||'-'||to_time from school_section_period where id=304")),
              S("15:00-15:45"));
    // The counts went with the periods they count; the identity waits for OK.
    EXPECT_EQ(setting("asafternoonsessioncount"), S("4"));
}

TEST_F(SettingsDialog, MarksOfASwitchedOffDayOrPeriodAreKept)
{
    // Friday 上午第1节 and Monday 下午第3节 forbidden school-wide.
    exec(S("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
           " values(1,201,5,1),(1,303,1,1);"));
    // Rows with is_schedule 0 are left out, and the inner query sorts the rest, so the marks can
    // be compared as one text such as "201-5-1 202-2-1".
    const QString marks = S("select group_concat(m,' ') from (select section_period_id||'-'||weekly_id||'-'||"
                            "is_schedule as m from course_disable_line where order_id=1 and is_schedule>0 "
                            "order by section_period_id,weekly_id)");
    auto d = open();
    fillIdentity(*d);
    // Two afternoon lessons take period 303 out of the grid, and the unticked Friday takes out
    // weekday 5, so each stored mark loses its cell for a different reason.
    d->edtAfternoonSessionCount->setValue(2);
    d->clbWeekly->item(4)->setCheckState(Qt::Unchecked); // after the count: that refills the ticks
    doubleClick(*d, 202, 2);
    d->btnok->click();
    ASSERT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(value(S("select active from school_section_weekly where id=5")).toInt(), 0);
    // The two marks without a cell survive the save next to the new one on 202. A save that
    // rewrote the marks from the visible grid alone would lose them.
    EXPECT_EQ(text(marks), S("201-5-1 202-2-1 303-1-1"));

    // Back again: the marks show and stay.
    auto again = open();
    again->edtAfternoonSessionCount->setValue(3);
    again->clbWeekly->item(4)->setCheckState(Qt::Checked);
    EXPECT_EQ(mark(*again, 201, 5), 1);
    EXPECT_EQ(mark(*again, 303, 1), 1);
    again->btnok->click();
    ASSERT_EQ(again->result(), int(QDialog::Accepted));
    EXPECT_EQ(text(marks), S("201-5-1 202-2-1 303-1-1"));
}

TEST_F(SettingsDialog, ClosingAfterAPeriodButtonLeavesCountsAndPeriodsAgreeing)
{
    // Lessons of a part of the day that are active against the stored count.
    const auto agree = [this](int type, const char *key) {
        // Counts the active lessons of one time type: 2 for the morning, 3 for the afternoon and 5
        // for the evening. is_course=1 keeps out public periods such as the one the period time
        // tests insert. The number is compared as text, the way the setting is stored.
        return value(S("select count(*) from school_section_period where active=1 and is_course=1 and "
                       "time_type=%1")
                         .arg(type))
                   .toString() == setting(key);
    };
    // Both passes share one project, so the second starts from the counts the first one saved. The
    // morning count rises in each pass, while the evening count goes to 2 and then down to 1,
    // covering growth and shrinkage.
    for (const bool breaks : {false, true}) {
        SCOPED_TRACE(breaks ? "公共时段" : "节次时间");
        auto d = open();
        const int morning = d->edtMorningSessionCount->value();
        d->edtMorningSessionCount->setValue(morning + 1);
        d->edtEveningSessionCountSelfStudy->setValue(breaks ? 1 : 2);
        // The inner dialog is rejected, so whatever reaches the database was written by the button
        // before it opened the dialog.
        AnswerNextModal([](QWidget *w) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
        });
        if (breaks)
            d->btnbreaktime->click();
        else
            d->btnSectionTimeSetting->click();
        d->btncancel->click();
        EXPECT_EQ(setting("asmorningsessioncount"), QString::number(morning + 1));
        EXPECT_TRUE(agree(2, "asmorningsessioncount"));
        EXPECT_TRUE(agree(3, "asafternoonsessioncount"));
        EXPECT_TRUE(agree(5, "aseveningsessioncountselfstudy"));
        // Ids below 8 are the days of the ordinary week, and the stored number of days has to
        // match the active ones among them.
        EXPECT_EQ(setting("asdaysperweekselfstudy"),
                  value(S("select count(*) from school_section_weekly where active=1 and id<8")).toString());
        EXPECT_TRUE(setting("asschoolname").isEmpty()); // the identity waits for OK
    }
}

TEST_F(SettingsDialog, PeriodTimeButtonSavesTheShownWeekSet)
{
    // The seven active flags joined in one text, to show later that none of them moved.
    const QString week = text(S("select group_concat(active) from school_section_weekly where id<8"));
    auto d = open();
    d->rbweekend->setChecked(true);
    ASSERT_EQ(d->clbWeekly->count(), 14);
    // The fourteen-day set has ids of its own after the ordinary week's 1 to 7: the box at index
    // 12 is stored as id 20.
    d->clbWeekly->item(12)->setCheckState(Qt::Checked); // 第十三天
    AnswerNextModal([](QWidget *w) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
    });
    d->btnSectionTimeSettingClick();
    // The ordinary week is not the shown set: its days stay as stored.
    EXPECT_EQ(text(S("select group_concat(active) from school_section_weekly where id<8")), week);
    EXPECT_EQ(value(S("select active from school_section_weekly where id=20")).toInt(), 1);
    // The days of the shown set are saved by the button, but the choice between the two sets is
    // not.
    EXPECT_EQ(TSettings::GetStr(S("asweektype")), S("weekly"));
}
