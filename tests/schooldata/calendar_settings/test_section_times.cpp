// The period time dialog: listed periods, one save batch, import by name,
// clearing, and its picture.
#include "CalendarFixture.h"

#include "grids/timegrid/TimeGrid.h"
#include "schooldata/calendar/SectionTimeSetting.h"
#include "shell/exchange/ImportExport.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{
using TRow = QList<const char *>;
}

// Each test opens the dialog on the fixture's project, drives its grid, buttons or import table,
// and then reads the database back through times(), setting() or dump(). Database changes a test
// needs come before open(), so that the dialog loads them. rowOf() finds a period by id, which
// keeps the cell checks independent of list positions.
class SectionTimes : public CalendarFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the update below addresses period 201, which is not
        // inserted here, and an update that matches no row passes silently.
        CalendarFixture::SetUp();
        // A public period after 上午第2节 and its times.
        exec(S("insert into school_section_period(id,name,time_type,section_index,is_course,active)"
               " values(1001,'课间操',2,2,0,1);"
               "update school_section_period set from_time='08:00',to_time='08:45' where id=201;"));
    }
    std::unique_ptr<Tfrmsectiontimesetting> open()
    {
        // Shown with show() rather than run modally, so the test keeps control and can drive the
        // widgets. The pointer owns the dialog, which therefore can still be asked for result() or
        // cell texts after OK.
        std::unique_ptr<Tfrmsectiontimesetting> d(CreateForm<Tfrmsectiontimesetting>());
        d->show();
        return d;
    }
    // Grid row of a listed period.
    int rowOf(const Tfrmsectiontimesetting &d, int id)
    {
        const TQMemTable &t = d.dsSection();
        // Records count from 0 while grid row 0 holds the headings, so record i sits in row i + 1:
        // the third record gives row 3. A period that is not listed gives -1.
        for (int i = 0; i < t.RecordCount(); ++i)
            if (t.RowValue(i, t.FieldIndex(S("id"))).toInt() == id)
                return i + 1;
        return -1;
    }
    QString times(int id)
    {
        // Spring pair, bar, autumn pair in one string, so a single comparison covers all four
        // columns. In SQL a null in one of them makes the whole result null.
        return text(S("select from_time||'-'||to_time||'|'||from_time_bak||'-'||to_time_bak"
                      " from school_section_period where id=%1")
                        .arg(id));
    }
    // An import table of the dialog's descriptor holding rows (cells in
    // field order: name, spring pair, autumn pair).
    void import(Tfrmsectiontimesetting &d, const QList<TRow> &rows)
    {
        auto x = d.MakeExchange(true);
        // A failed ASSERT leaves this helper but not the calling test, which would carry on with
        // nothing imported.
        ASSERT_TRUE(x->BuildImportTable());
        TQMemTable &t = *x->DataTable;
        for (const TRow &r : rows) {
            t.Append();
            // Stops at the shorter of row and table: surplus cells are dropped, and missing ones
            // leave their fields unset.
            for (int i = 0; i < r.size() && i < t.FieldCount(); ++i)
                t.Field(i)->SetValue(S(r.at(i)));
            t.Post();
        }
        d.ImportTable(t);
    }
};

TEST_F(SectionTimes, ListsLessonsAndPublicPeriodsButNoBreaks)
{
    auto d = open();
    // 4 morning lessons, the public period, 3 afternoon lessons.
    ASSERT_EQ(d->dsSection().RecordCount(), 8);
    // Eight records plus the heading row.
    EXPECT_EQ(d->TimeGrid->rowCount(), 9);
    const int pub = rowOf(*d, 1001);
    EXPECT_EQ(pub, 3);
    EXPECT_EQ(d->TimeGrid->Cells(0, pub), S("课间操"));
    EXPECT_EQ(d->TimeGrid->Cells(1, rowOf(*d, 201)), S("08:00"));
    EXPECT_EQ(rowOf(*d, 300), -1);
    // Column 3 is the first autumn column, hidden while the seasons share their times.
    EXPECT_TRUE(d->TimeGrid->isColumnHidden(3));
}

TEST_F(SectionTimes, SaveWithOneSeasonCopiesSpringToAutumnAndWritesTheKeys)
{
    // A differing autumn pair is planted so that copying can be told from leaving the columns
    // alone: 07:00-07:40 must give way to the spring times.
    exec(S("update school_section_period set from_time_bak='07:00',to_time_bak='07:40' where id=202;"));
    auto d = open();
    d->TimeGrid->SetCells(1, rowOf(*d, 202), S("08:55"));
    d->TimeGrid->SetCells(2, rowOf(*d, 202), S("09:40"));
    d->chkprintshowtime->setChecked(true);
    d->btnok->click();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(times(202), S("08:55-09:40|08:55-09:40"));
    // Period 201 was not touched in the grid, yet its autumn pair is filled too, so the copy is
    // not limited to edited rows.
    EXPECT_EQ(times(201), S("08:00-08:45|08:00-08:45"));
    EXPECT_EQ(setting("asactivedifftime"), S("0"));
    EXPECT_EQ(setting("asprintshowtime"), S("1"));
    // Switched on later, the autumn pair shows the same times.
    exec(S("update res_config set keyvalue='1' where keyname='asactivedifftime';"));
    // The setting was changed by plain SQL, so the settings are loaded again before the next
    // dialog reads them.
    TSettings::Load();
    auto again = open();
    EXPECT_TRUE(again->chkactivedifftime->isChecked());
    EXPECT_FALSE(again->TimeGrid->isColumnHidden(3));
    EXPECT_EQ(again->TimeGrid->Cells(3, rowOf(*again, 202)), S("08:55"));
    // Two seasons keep their own pairs.
    again->TimeGrid->SetCells(3, rowOf(*again, 202), S("09:00"));
    again->btnok->click();
    // The autumn end was not edited and keeps the 09:40 copied by the first save.
    EXPECT_EQ(times(202), S("08:55-09:40|09:00-09:40"));
    EXPECT_EQ(setting("asactivedifftime"), S("1"));
}

TEST_F(SectionTimes, ImportReadsTimeCellsByPeriodName)
{
    auto d = open();
    import(*d, {{"上午第1节", "8:00", "08:45:00"},
                {"课间操", "09:40", "10:00"},
                { "午休",
                  "12:00",
                  "14:00" }});
    EXPECT_TRUE(messages.Boxes.contains(S("导入成功")));
    // The cells are normalised on the way in: "8:00" gains its leading zero and "08:45:00" loses
    // its seconds. The 午休 row matches no listed period and is skipped without stopping the other
    // two.
    EXPECT_EQ(times(201), S("08:00-08:45|08:00-08:45"));
    EXPECT_EQ(times(1001), S("09:40-10:00|09:40-10:00"));
    EXPECT_EQ(d->TimeGrid->Cells(1, rowOf(*d, 1001)), S("09:40")); // reloaded

    // Rows that all miss leave an empty batch, which the data layer refuses.
    messages.Boxes.clear();
    const QString before = dump();
    import(*d, {{ "午休", "12:00", "14:00" }});
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(messages.Boxes.contains(S("导入成功")));
    EXPECT_FALSE((messages.Boxes + messages.Texts).filter(S("没有添加数据")).isEmpty())
        << (messages.Boxes + messages.Texts).join(S(" / ")).toStdString();
}

TEST_F(SectionTimes, ImportWithABadCellWritesNothing)
{
    auto d = open();
    const QString before = dump();
    import(*d, {{"上午第1节", "7:30", "8:15"},
                {"上午第2节", "9点", "09:45"},
                { "上午第3节",
                  "10:00",
                  "25:00" }});
    // The first row is valid and still not written: one bad cell refuses the whole table.
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(messages.Texts.size(), 1);
    // Both bad cells arrive in a single message, with data rows counted from 1. "25:00" has the
    // form of a time, but its hour is out of range.
    EXPECT_TRUE(messages.Texts.first().contains(S("第2行：【9点】")));
    EXPECT_TRUE(messages.Texts.first().contains(S("第3行：【25:00】")));
    EXPECT_FALSE(messages.Boxes.contains(S("导入成功")));
}

TEST_F(SectionTimes, ImportWithTwoSeasonsReadsTheAutumnPairAndKeepsTheColumns)
{
    exec(S("update res_config set keyvalue='1' where keyname='asactivedifftime';"));
    TSettings::Load();
    auto d = open();
    // Without the tick the import table would have three fields, and import() would drop the two
    // autumn cells.
    ASSERT_TRUE(d->chkactivedifftime->isChecked());
    import(*d, {{ "上午第2节", "8:55", "9:40", "9:00", "9:45" }});
    EXPECT_EQ(times(202), S("08:55-09:40|09:00-09:45"));
    // The import reloads the grid, which must not hide the autumn columns or lose their headings.
    EXPECT_FALSE(d->TimeGrid->isColumnHidden(4));
    EXPECT_EQ(d->TimeGrid->Cells(3, 0), S("开始时间(秋)"));
}

TEST_F(SectionTimes, ClearEmptiesEveryRowAndAddsNone)
{
    // A clear limited to active periods would leave this 06:00 behind and fail the count below.
    exec(S("update school_section_period set from_time='06:00' where id=106;")); // inactive
    auto d = open();
    const int rows = count(S("school_section_period"));
    d->btnclearClick();
    EXPECT_TRUE(messages.Boxes.contains(S("清空成功")));
    EXPECT_EQ(count(S("school_section_period")), rows);
    EXPECT_EQ(count(S("school_section_period"), S("from_time<>'' or to_time<>'' or from_time_bak<>''")), 0);
    EXPECT_EQ(d->TimeGrid->Cells(1, rowOf(*d, 201)), QString());

    // With no periods left, clearing has nothing to update and must not insert rows of its own.
    exec(S("delete from school_section_period;"));
    auto empty = open();
    empty->btnclearClick();
    EXPECT_EQ(count(S("school_section_period")), 0);
}

TEST_F(SectionTimes, ExchangeEntriesFollowTheSeasons)
{
    auto d = open();
    auto x = d->MakeExchange(true);
    ASSERT_TRUE(x->BuildImportTable());
    EXPECT_EQ(x->DataTable->FieldNames(), QStringList({S("name"), S("from_time"), S("to_time")}));
    // Ticking the box is enough, without saving: the next exchange is built from the state the
    // dialog shows.
    d->chkactivedifftime->setChecked(true);
    EXPECT_EQ(d->MakeExchange(true)->FieldList->RecordCount(), 5);
    EXPECT_EQ(d->MakeExchange(false)->FieldList->RecordCount(), 6); // "不指定" first
}

TEST_F(SectionTimes, ShowsThePicture)
{
    exec(S("update res_config set keyvalue='1' where keyname='asactivedifftime';"));
    TSettings::Load();
    bool seen = false;
    // The handler has to be set before the dialog is run, because ShowSectionTimeSetting() returns
    // only once the dialog is closed.
    AnswerNextModal([&](QWidget *w) {
        auto *d = dynamic_cast<Tfrmsectiontimesetting *>(w);
        ASSERT_TRUE(d);
        seen = true;
        const QImage img = Screenshot::save(w, S("schooldata_period_times"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        d->btncancelClick();
    });
    EXPECT_FALSE(ShowSectionTimeSetting());
    // The checks inside the handler count for nothing if it never ran, so this makes sure it did.
    EXPECT_TRUE(seen);
}
