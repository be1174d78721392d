// The slot-rule grid's layout object on a real grid and cell store: the
// applied layout, cell texts, summary, hint, focus and the painting choices.
#include "grids/course/CourseGridUI.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "grids/base/HintPopup.h"
#include "grids/base/MCStringGrid.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridData.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace
{

// The first two tests feed plain values to the colour and summary functions. The others share a
// fixture that joins a TCourseGridUI to a real grid and cell store: the period and weekday tables
// are filled first, BuildLayout then sizes the grid and creates the stored cells, and only after
// that can marks be stored, texts refreshed, the footer written or cells painted. Loops over
// across repeat a check with weekdays as columns and as rows. TSettings is shared beyond the
// fixture, so values set in it are put back at the end.
const QColor kBtnFace(240, 240, 240);
const QColor kWhite(255, 255, 255);
const QColor kGray(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Fills the four fields that describe a mark and leaves the rest of the record at its defaults.
// Without the last two arguments there is no exclusion.
TCourseGridData mark(int disableType, int isSchedule, int mutexType = 0, int isMutex = 0)
{
    TCourseGridData r;
    r.disable_type = disableType;
    r.is_schedule = isSchedule;
    r.mutex_type = mutexType;
    r.is_mutex = isMutex;
    return r;
}

} // namespace

TEST(CourseGridPainting, RuleCellColoursByMark)
{
    // hasRecord keeps two cases apart that rec alone cannot: no record at all, passed as a null
    // pointer, and a record without a mark.
    struct Case {
        const char *name;
        bool hasRecord;
        TCourseGridData rec;
        int periodIndex;
        bool lesson;
        bool hasText;
        TRuleCellColors expected;
    };
    // The rows pin the order of the choices. A forbidding mark goes before an exclusion: 1001
    // together with exclusion 100 is grey, although 100 alone gives the button face. Mark 99 with
    // is_schedule 0 counts as no mark and stays white. With period index 0 even mark 1001 is
    // ignored, and the text colour falls back to red for a lesson period.
    const Case cases[] = {
        {"no record", false, {}, 3, true, false, {kBtnFace, kBlack}},
        {"empty record", true, {}, 3, true, false, {kWhite, kBlack}},
        {"text in a lesson period", true, {}, 3, true, true, {kWhite, kRed}},
        {"text in a public period", true, {}, 3, false, true, {kWhite, kBlack}},
        {"own forbidden", true, mark(99, 1), 3, true, true, {kBtnFace, kRed}},
        {"own fixed course", true, mark(99, 1001), 3, true, true, {kBtnFace, kRed}},
        {"school mark", true, mark(1001, 1), 3, true, true, {kGray, kWhite}},
        {"another rule's mark", true, mark(1004, 1), 3, true, true, {kGray, kWhite}},
        {"own exclusion", true, mark(0, 0, 100, 1), 3, true, true, {kBtnFace, kRed}},
        {"another exclusion", true, mark(0, 0, 2001, 1), 3, true, true, {kGray, kWhite}},
        {"school mark beats exclusion", true, mark(1001, 1, 100, 1), 3, true, true, {kGray, kWhite}},
        {"removed mark (value 0)", true, mark(99, 0), 3, true, false, {kWhite, kBlack}},
        {"no period index", true, mark(1001, 1), 0, true, true, {kWhite, kRed}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            RuleCellColors(c.hasRecord ? &c.rec : nullptr, c.periodIndex, c.lesson, c.hasText, kBtnFace),
            c.expected)
            << c.name;
}

TEST(CourseGridSummary, FreeSlotTexts)
{
    struct Case {
        const char *name;
        TFreeSlotCounts counts;
        int objectCode;
        const char *text;
    };
    // In the counts, the sixth number is the days and the last three are the marks on reading,
    // regular and evening study periods. For the case with all three parts: reading 1 x 5 = 5,
    // regular (4 + 4) x 5 = 40 and evening 2 x 5 = 10 make 55, and 2 + 3 + 1 marks leave 49. A
    // part without periods is left out, and so is a mark count of 0. The comparison is exact, down
    // to the double spaces.
    const Case cases[] = {
        {"regular lessons only",
         {0, 4, 3, 0, 0, 5, 0, 0, 0},
         1002,
         " 班级排位：总计 35 ,实际可用 35 节, 其中  【正课】 35  , 可用 35 ."},
        {"regular with marks",
         {0, 4, 3, 0, 0, 5, 0, 6, 0},
         1006,
         " 教师排位：总计 35 ,实际可用 29 节, 其中  【正课】 35   ,【禁固】 6 , 可用 29 ."},
        {"all three parts",
         {1, 4, 4, 0, 2, 5, 2, 3, 1},
         1002,
         " 班级排位：总计 55 ,实际可用 49 节, 其中  【早读】 5 ,【禁固】 2 , 可用 3 ; 【正课】 40   "
         ",【禁固】 3 , "
         "可用 37 ; 【晚修】 10  ,【禁固】 1 , 可用 9 ."},
        {"reading and study, no regular",
         {1, 0, 0, 0, 1, 5, 0, 0, 0},
         0,
         " 排位：总计 10 ,实际可用 10 节, 其中  【早读】 5 , 可用 5 ; 【晚修】 5 , 可用 5 ."},
        {"reading alone",
         {2, 0, 0, 0, 0, 6, 0, 0, 0},
         1002,
         " 班级排位：总计 12 ,实际可用 12 节, 其中  【早读】 12 , 可用 12 ."},
        {"nothing set", {}, 1002, " 班级排位：总计 0 ,实际可用 0 节, 其中 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FreeSlotSummaryText(c.counts, c.objectCode).toStdString(), std::string(c.text)) << c.name;
}

namespace
{

// Ten periods, seven of them lessons. The layout counts periods in record order from 1, so id 23,
// the fifth record, is period index 5 in the tests below. Moving a record shifts the rows, merges
// and indexes they expect.
void fillPeriods(TQMemTable &t)
{
    // The table belongs to the cell store, so old columns are dropped before the fields are
    // declared anew.
    t.Close();
    t.ClearFields();
    t.AddField(QStringLiteral("id"), ftInteger);
    t.AddField(QStringLiteral("name"), ftString, 32);
    t.AddField(QStringLiteral("time_type"), ftInteger);
    t.AddField(QStringLiteral("section_index"), ftInteger);
    t.AddField(QStringLiteral("is_course"), ftInteger);
    t.AddField(QStringLiteral("from_time"), ftString, 16);
    t.AddField(QStringLiteral("to_time"), ftString, 16);
    t.AddField(QStringLiteral("from_time_bak"), ftString, 16);
    t.AddField(QStringLiteral("to_time_bak"), ftString, 16);
    t.AddField(QStringLiteral("active"), ftInteger);
    t.Open();
    // id, name, type, section, course, spring, autumn
    t.AppendRecord({20, QStringLiteral("早餐"), 2, 0, 0, "", "", "", "", 1});
    t.AppendRecord({21, QStringLiteral("第1节"), 2, 1, 1, "08:00", "08:45", "08:10", "08:55", 1});
    t.AppendRecord({22, QStringLiteral("第2节"), 2, 2, 1, "08:55", "09:40", "", "", 1});
    t.AppendRecord({29, QStringLiteral("课间操"), 2, 2, 0, "", "", "", "", 1});
    t.AppendRecord({23, QStringLiteral("第3节"), 2, 3, 1, "", "", "", "", 1});
    t.AppendRecord({24, QStringLiteral("第4节"), 2, 4, 1, "", "", "", "", 1});
    t.AppendRecord({30, QStringLiteral("午休"), 3, 0, 0, "", "", "", "", 1});
    t.AppendRecord({31, QStringLiteral("第1节"), 3, 1, 1, "", "", "", "", 1});
    t.AppendRecord({32, QStringLiteral("第2节"), 3, 2, 1, "", "", "", "", 1});
    t.AppendRecord({33, QStringLiteral("第3节"), 3, 3, 1, "", "", "", "", 1});
}

// Ids 1 to 7 with the last two days inactive. On the weekday axis a day sits one above its record
// number, as in Tuesday, record 2 and index 3.
void fillWeekdays(TQMemTable &t)
{
    t.Close();
    t.ClearFields();
    t.AddField(QStringLiteral("id"), ftInteger);
    t.AddField(QStringLiteral("name"), ftString, 16);
    t.AddField(QStringLiteral("short_name"), ftString, 16);
    t.AddField(QStringLiteral("active"), ftInteger);
    t.Open();
    static const char *const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i)
        t.AppendRecord({i + 1, QString::fromUtf8(names[i]), QString(), i < 5 ? 1 : 0});
}

class CourseGridUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The term picks the times in the captions: spr takes from_time and to_time, which gives
        // the 08:00~08:45 expected below.
        TSettings::SetStr(QStringLiteral("asterm"), QStringLiteral("spr"));
        fillPeriods(cells.Periods());
        fillWeekdays(cells.Weekdays());
        cells.SetKindCode(CourseGridKind::DisableFixed);
        // The object code chooses the opening word of the footer; 1002 gives 班级.
        cells.SetObjectCode(1002);
        grid.resize(800, 600);
        ui.SetGrid(&grid);
        ui.SetCellData(&cells);
        ui.SetShowTotals(true);
    }
    // The setting would otherwise outlast this fixture and change the captions of later tests.
    void TearDown() override { TSettings::SetStr(QStringLiteral("asterm"), QString()); }

    void build(bool across) { ui.BuildLayout(across, cells.Periods(), cells.Weekdays()); }

    // Puts a mark into the stored cell of the slot.
    void store(int periodId, int weekdayId, const TCourseGridData &m)
    {
        TCourseGridData rec;
        // Cells exist for active lesson slots after a build, so a wrong id or a missing build
        // fails here. ASSERT leaves just this helper: the calling test goes on with its failure
        // recorded.
        ASSERT_TRUE(cells.GetCellByKey(periodId, weekdayId, rec));
        rec.disable_type = m.disable_type;
        rec.is_schedule = m.is_schedule;
        rec.mutex_type = m.mutex_type;
        rec.is_mutex = m.is_mutex;
        // The stored record is read, changed in four fields and written back, so whatever else the
        // build put into it survives.
        cells.StoreCell(periodId, weekdayId, rec);
    }

    // Members are destroyed in reverse order, so ui goes first, while the grid and the cell store
    // whose addresses it was given still exist. Keep it last.
    TMCStringGrid grid;
    TCourseCellData cells;
    TCourseGridUI ui;
};

} // namespace

TEST_F(CourseGridUITest, AppliesTheLayoutToGridAndCellStore)
{
    build(true);
    // Two caption columns and seven weekdays, the hidden weekend included. The 12 rows are the
    // header, ten periods and the total row.
    EXPECT_EQ(grid.ColCount(), 9);
    EXPECT_EQ(grid.RowCount(), 12);
    EXPECT_EQ(grid.FixedCols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("星期\r\n节次"));
    EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("星期一"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("第1节\r\n08:00~08:45"));
    EXPECT_EQ(grid.Cells(0, 11), QStringLiteral("合计"));
    EXPECT_TRUE(grid.ColHidden(7));
    EXPECT_TRUE(grid.ColHidden(8));
    EXPECT_FALSE(grid.ColHidden(6));
    // The part of the day reads across when its rows are too low for it
    // downwards: the column holds "晚修" on one line.
    EXPECT_EQ(grid.ColWidths(0), qMax(30, grid.fontMetrics().horizontalAdvance(QStringLiteral("晚修")) + 10));
    EXPECT_EQ(grid.ColWidths(1), 100);
    // Row heights depend on the kind of period: the break before the morning lessons shrinks to 6,
    // the public period between two lessons gets 32 and the total row 48.
    EXPECT_EQ(grid.RowHeights(1), 6);
    EXPECT_EQ(grid.RowHeights(4), 32);
    EXPECT_EQ(grid.RowHeights(11), 48);
    EXPECT_EQ(ui.ActiveWeekdayCount(), 5);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(grid.IsMerged(0, 3, l, t, r, b));
    // The morning caption runs from its first lesson in row 2 to its last in row 6, across the
    // public period in row 4. The break in row 1 stays outside.
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(QPoint(0, 2), QPoint(0, 6)));
    ASSERT_TRUE(grid.IsMerged(5, 4, l, t, r, b)); // the public period inside the morning
    // Starts at column 1 because column 0 belongs to the morning caption, and ends at column 8, so
    // the hidden weekend columns are part of the range.
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(QPoint(1, 4), QPoint(8, 4)));
    ASSERT_TRUE(grid.IsMerged(4, 11, l, t, r, b));
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(QPoint(2, 11), QPoint(8, 11)));
    EXPECT_FALSE(grid.IsMerged(3, 3));
    // Seven lesson periods on five working days.
    EXPECT_EQ(cells.CellCount(), 35);
    EXPECT_EQ(cells.WeekdaysAsColumns(), true);
    EXPECT_EQ(cells.FixedCols(), 2);

    // A second build in the other orientation replaces everything.
    build(false);
    // One caption column and ten periods; the 10 rows are two header rows, seven weekdays and the
    // total row.
    EXPECT_EQ(grid.ColCount(), 11);
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("节次\r\n星期"));
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("星期一"));
    // Weekday rows begin at 2, which puts Saturday in row 7.
    EXPECT_TRUE(grid.RowHidden(7));
    EXPECT_EQ(grid.ColWidths(1), 6);
    // Still 35 and not 70: the build replaces the stored cells instead of adding to them.
    EXPECT_EQ(cells.CellCount(), 35);
    EXPECT_FALSE(cells.WeekdaysAsColumns());
}

TEST_F(CourseGridUITest, CellTextsLandOnTheMappedCellsInBothOrientations)
{
    for (bool across : {true, false}) {
        build(across);
        // Stored again on each pass, since a build starts with unmarked cells.
        store(23, 2, mark(CourseMark::Own, 1));
        ui.RefreshCellTexts();
        // Tuesday is weekday index 3, the third morning period index 5.
        int col = 0, row = 0;
        // MapToGrid takes the weekday index first and the period index second. With weekdays as
        // columns it gives column 3, row 5; in the other orientation column 5, row 3.
        ui.MapToGrid(3, 5, col, row);
        EXPECT_EQ(grid.Cells(col, row), QStringLiteral("禁排")) << across;
        // Monday in the same period carries no mark and has to stay empty.
        ui.MapToGrid(2, 5, col, row);
        EXPECT_TRUE(grid.Cells(col, row).isEmpty()) << across;
    }
}

TEST_F(CourseGridUITest, FreeSlotSummaryGoesIntoTheTotalRow)
{
    const char *const keys[] = {"asmorningsessioncountselfstudy", "asmorningsessioncount",
                                "asafternoonsessioncount",        "aseveningsessioncount",
                                "aseveningsessioncountselfstudy", "asdaysperweekselfstudy"};
    // In the order of keys: no reading, four morning and three afternoon periods, no evening, five
    // days. That makes 7 x 5 = 35 slots, the same number the grid holds.
    const int values[] = {0, 4, 3, 0, 0, 5};
    for (int i = 0; i < 6; ++i)
        TSettings::SetInt(QString::fromLatin1(keys[i]), values[i]);
    for (bool across : {true, false}) {
        build(across);
        ui.ShowFreeSlotSummary();
        // The footer text goes into the first column behind the captions, and there are two
        // caption columns when weekdays run across, otherwise one.
        const int col = across ? 2 : 1;
        const int row = grid.RowCount() - 1;
        EXPECT_EQ(grid.Cells(col, row).toStdString(),
                  std::string(" 班级排位：总计 35 ,实际可用 35 节, 其中  【正课】 35  , 可用 35 ."));
        // Marks Monday's first afternoon lesson, so 34 of the 35 slots remain. On the second pass
        // the footer starts from 35 again, because the rebuild dropped this mark.
        store(31, 1, mark(CourseMark::Own, 1));
        ui.ShowFreeSlotSummary();
        EXPECT_EQ(
            grid.Cells(col, row).toStdString(),
            std::string(" 班级排位：总计 35 ,实际可用 34 节, 其中  【正课】 35   ,【禁固】 1 , 可用 34 ."));
    }
    // Without a total row there is nowhere to write it.
    ui.SetShowTotals(false);
    build(true);
    ui.ShowFreeSlotSummary();
    // The last row is now an ordinary period row. Every column is searched, since text written by
    // mistake could land in another one.
    for (int c = 0; c < grid.ColCount(); ++c)
        EXPECT_FALSE(grid.Cells(c, grid.RowCount() - 1).contains(QStringLiteral("排位")));
    for (const char *k : keys)
        TSettings::SetInt(QString::fromLatin1(k), 0);
}

// A 7-day week whose stored settings still say 5 days and no afternoon:
// the footer counts the days and periods the grid holds.
TEST_F(CourseGridUITest, TheFooterCountsEveryDayOfASevenDayWeek)
{
    TQMemTable &days = cells.Weekdays();
    for (int r = 0; r < days.RecordCount(); ++r) {
        // Record numbers count from 1, the loop from 0.
        days.SetRecNo(r + 1);
        days.Edit();
        days.FieldByName(QStringLiteral("active"))->SetAsInteger(1);
        days.Post();
    }
    const char *const keys[] = {"asmorningsessioncount", "asafternoonsessioncount", "asdaysperweekselfstudy"};
    // These settings alone would give (4 + 0) x 5 = 20 slots. The grid holds seven lessons on
    // seven days, and the footer has to say 49.
    const int values[] = {4, 0, 5};
    for (int i = 0; i < 3; ++i)
        TSettings::SetInt(QString::fromLatin1(keys[i]), values[i]);
    for (bool across : {true, false}) {
        build(across);
        ASSERT_EQ(cells.CellCount(), 49);
        // Sunday is inactive in the fixture's table, so this also shows that a day switched on
        // above gets cells that can be marked and counted.
        store(31, 7, mark(CourseMark::Own, 1));
        ui.ShowFreeSlotSummary();
        const int col = across ? 2 : 1;
        EXPECT_EQ(
            grid.Cells(col, grid.RowCount() - 1).toStdString(),
            std::string(" 班级排位：总计 49 ,实际可用 48 节, 其中  【正课】 49   ,【禁固】 1 , 可用 48 ."))
            << across;
    }
    for (const char *k : keys)
        TSettings::SetInt(QString::fromLatin1(k), 0);
}

TEST_F(CourseGridUITest, LocateAndHint)
{
    build(false);
    EXPECT_FALSE(ui.FocusFrameOn());
    // Weekday index 4 and period index 3. With weekdays as rows the focus lands in column 3, row
    // 4, and the call also switches the focus frame on.
    ui.Locate(4, 3); // Wednesday, second morning period
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_TRUE(ui.FocusFrameOn());

    grid.show();
    // The hint is placed in screen coordinates, which are settled once the window is really on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ui.ShowCellHint(3, 4, QStringLiteral("全校禁排，操作被取消"));
    ASSERT_NE(ui.Hint(), nullptr);
    EXPECT_TRUE(ui.Hint()->isVisible());
    EXPECT_EQ(ui.Hint()->text(), QStringLiteral("全校禁排，操作被取消"));
    // Bottom edge on the cell's top edge, left edges aligned.
    const QRect cell = grid.CellRect(3, 4);
    const QPoint cellTopLeft = grid.viewport()->mapToGlobal(cell.topLeft());
    EXPECT_EQ(ui.Hint()->geometry().left(), cellTopLeft.x());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
    // hint.
    EXPECT_EQ(ui.Hint()->geometry().bottom() + 1, cellTopLeft.y());
    ui.HideHint();
    EXPECT_FALSE(ui.Hint()->isVisible());
}

TEST_F(CourseGridUITest, PaintsRuleCellsFramesAndTotals)
{
    build(true);
    // Period 21 is the second record and 22 the third, so on Monday, column 2, the school mark is
    // in row 2 and the own mark in row 3.
    store(21, 1, mark(CourseMark::School, 1));
    store(22, 1, mark(CourseMark::Own, 1));
    // Asked from the object under test, because the real colour need not equal the constant handed
    // to the colour function above.
    const QColor btnFace = ui.ButtonFace();
    QImage img(100, 60, QImage::Format_RGB32);
    const QRect rect(0, 0, 100, 60);
    // Each drawing starts on black, so a pixel left alone reads as black. The painter ends with
    // the lambda, before the pixels are examined.
    auto paint = [&](auto draw) {
        img.fill(Qt::black);
        QPainter p(&img);
        draw(p);
    };
    // A school mark on grey, the own mark on the button face, a cell the
    // store does not know on the button face.
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 2, 2, false, QString(), rect, -1, -1); });
    EXPECT_EQ(img.pixelColor(50, 30), kGray);
    // The grid lines on the right and bottom edges are left to the grid.
    EXPECT_EQ(img.pixelColor(99, 30), kBlack);
    EXPECT_EQ(img.pixelColor(50, 59), kBlack);
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 2, 3, false, QString(), rect, -1, -1); });
    EXPECT_EQ(img.pixelColor(50, 30), btnFace);
    // Column 7 is Saturday, which is inactive and has no stored cell. Column 3 further down is a
    // stored cell without a mark and comes out white.
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 7, 3, false, QString(), rect, -1, -1); });
    EXPECT_EQ(img.pixelColor(50, 30), btnFace);
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 3, 3, false, QString(), rect, -1, -1); });
    EXPECT_EQ(img.pixelColor(50, 30), kWhite);
    // The drop frame only on the hovered cell while the move is allowed.
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 3, 3, true, QString(), rect, 3, 3); });
    EXPECT_EQ(img.pixelColor(50, 0), kRed);
    EXPECT_EQ(img.pixelColor(0, 30), kRed);
    // The frame stops at 97 and 57, clear of the last pixel column and row of the 100 x 60 cell,
    // where the grid lines run.
    EXPECT_EQ(img.pixelColor(97, 30), kRed);
    EXPECT_EQ(img.pixelColor(50, 57), kRed);
    EXPECT_EQ(img.pixelColor(50, 30), kWhite);
    // The frame needs both conditions: here the cell is hovered but the move is not allowed, and
    // next the move is allowed but column 4 is hovered.
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 3, 3, false, QString(), rect, 3, 3); });
    EXPECT_EQ(img.pixelColor(50, 0), kWhite);
    paint([&](QPainter &p) { ui.DrawRuleCell(p, 3, 3, true, QString(), rect, 4, 3); });
    EXPECT_EQ(img.pixelColor(50, 0), kWhite);

    // The focus frame: only while switched on, only on lesson periods.
    paint([&](QPainter &p) { ui.DrawFocusFrame(p, 3, 3, rect); });
    // Black means nothing was drawn: the frame starts switched off, and DrawFocusFrame paints no
    // background of its own.
    EXPECT_EQ(img.pixelColor(1, 30), kBlack);
    ui.SetFocusFrameOn(true);
    paint([&](QPainter &p) { ui.DrawFocusFrame(p, 3, 3, rect); });
    EXPECT_EQ(img.pixelColor(1, 30), QColor(0, 0, 255));
    paint([&](QPainter &p) { ui.DrawFocusFrame(p, 3, 4, rect); }); // the public period
    EXPECT_EQ(img.pixelColor(1, 30), kBlack);

    // The total row from column 1 on, never column 0 or another row.
    bool drawn = false;
    paint([&](QPainter &p) { drawn = ui.DrawTotalRowText(p, 2, 11, rect, QStringLiteral("x")); });
    EXPECT_TRUE(drawn);
    EXPECT_EQ(img.pixelColor(50, 1), kWhite);
    paint([&](QPainter &p) { drawn = ui.DrawTotalRowText(p, 0, 11, rect, QStringLiteral("x")); });
    EXPECT_FALSE(drawn);
    paint([&](QPainter &p) { drawn = ui.DrawTotalRowText(p, 2, 10, rect, QStringLiteral("x")); });
    EXPECT_FALSE(drawn);
}

TEST_F(CourseGridUITest, Screenshot)
{
    build(true);
    store(21, 1, mark(CourseMark::School, 1));
    store(22, 2, mark(CourseMark::Own, 1));
    store(31, 3, mark(0, 0, CourseMark::OwnMutex, 1));
    ui.RefreshCellTexts();
    ui.SetFocusFrameOn(true);
    // The order of the branches matters. The total row is offered first because its text cell lies
    // beyond the fixed columns and would otherwise be painted as a rule cell. Its column 0 is
    // refused there and falls through to the fixed column text.
    grid.OnDrawCelLText = [this](TMCStringGrid *, QPainter &p, int col, int row, const QRect &rect,
                                 TGridDrawState state, const QString &text, bool &handled) {
        handled = true;
        if (ui.DrawTotalRowText(p, col, row, rect, text))
            return;
        if (state.testFlag(gdFixed) || col < grid.FixedCols() || row < grid.FixedRows()) {
            ui.DrawFixedColumnText(p, col, row, rect, text);
            return;
        }
        ui.DrawRuleCell(p, col, row, false, text, rect, -1, -1);
        if (state.testFlag(gdFocused))
            ui.DrawFocusFrame(p, col, row, rect);
    };
    ui.Locate(3, 3);
    TSettings::SetInt(QStringLiteral("asmorningsessioncount"), 4);
    TSettings::SetInt(QStringLiteral("asafternoonsessioncount"), 3);
    TSettings::SetInt(QStringLiteral("asdaysperweekselfstudy"), 5);
    ui.ShowFreeSlotSummary();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ui.UpdateLayout();
    const QImage shot = Screenshot::save(&grid, QStringLiteral("grids_layout"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
    // Zeroed again, because other tests of this program read the same settings.
    for (const char *k : {"asmorningsessioncount", "asafternoonsessioncount", "asdaysperweekselfstudy"})
        TSettings::SetInt(QString::fromLatin1(k), 0);
}

TEST_F(CourseGridUITest, HeaderEditorsOpenOnTheRowShown)
{
    // Stand-in dialogs that are no record editors: the editors move the
    // table to the record and answer false without showing anything.
    for (const char *cls : {"Tfrmsectioninfo", "Tfrmweeklyinfo"}) {
        // A registered form would open for real and wait for a user, so the test steps aside.
        // Otherwise a plain widget stands in under that name.
        if (HasViewClass(QString::fromLatin1(cls)))
            GTEST_SKIP() << cls << " is registered: it would open a real dialog";
        RegisterViewClass(QString::fromLatin1(cls), [](QWidget *parent) { return new QWidget(parent); });
    }
    for (bool across : {true, false}) {
        build(across);
        cells.Periods().SetRecNo(1);
        // The period index equals the record number. The weekday index is one above it, so index 4
        // below moves to record 3.
        EXPECT_FALSE(ui.EditPeriodAt(5));
        EXPECT_EQ(cells.Periods().RecNo(), 5) << across;
        EXPECT_EQ(cells.Periods().FieldByName(QStringLiteral("id"))->AsInteger(), 23);
        cells.Weekdays().SetRecNo(1);
        EXPECT_FALSE(ui.EditWeekdayAt(4));
        EXPECT_EQ(cells.Weekdays().RecNo(), 3) << across;
        // Indexes off the axes open nothing.
        cells.Periods().SetRecNo(2);
        cells.Weekdays().SetRecNo(2);
        EXPECT_FALSE(ui.EditPeriodAt(0));
        // Ten periods take the indexes 1 to 10 and seven weekdays 2 to 8. The four calls try the
        // nearest index beyond each end, and the record numbers must stay at 2.
        EXPECT_FALSE(ui.EditPeriodAt(11));
        EXPECT_FALSE(ui.EditWeekdayAt(1));
        EXPECT_FALSE(ui.EditWeekdayAt(9));
        EXPECT_EQ(cells.Periods().RecNo(), 2);
        EXPECT_EQ(cells.Weekdays().RecNo(), 2);
    }
}
