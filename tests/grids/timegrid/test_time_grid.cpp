// The period time table: labels, seasonal columns and the masked time editor.
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "grids/timegrid/TimeGrid.h"
#include "grids/timegrid/TimeText.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// time_type, section_index, is_course, name, from, to, autumn from, autumn to
void addPeriod(TQMemTable &t, int type, int index, int course, const QString &name, const QString &from = {},
               const QString &to = {}, const QString &fromBak = {}, const QString &toBak = {})
{
    // The values are positional, so their order must match the field list in fillDay. Times left
    // out are stored as empty strings.
    t.AppendRecord({type, index, course, name, from, to, fromBak, toBak});
}

// 8 periods: 4 morning lessons, a public period, the afternoon break and 2 lessons.
void fillDay(TQMemTable &t)
{
    // The fields are defined while the table is closed, and records are appended only once it is
    // open again.
    t.Close();
    t.SetFieldDefs({{QStringLiteral("time_type"), ftInteger, 0, false},
                    {QStringLiteral("section_index"), ftInteger, 0, false},
                    {QStringLiteral("is_course"), ftInteger, 0, false},
                    {QStringLiteral("name"), ftWideString, 32, false},
                    {QStringLiteral("from_time"), ftWideString, 8, false},
                    {QStringLiteral("to_time"), ftWideString, 8, false},
                    {QStringLiteral("from_time_bak"), ftWideString, 8, false},
                    {QStringLiteral("to_time_bak"), ftWideString, 8, false}});
    t.Open();
    addPeriod(t, 2, 1, 1, QStringLiteral("上午第1节"), QStringLiteral("08:00"), QStringLiteral("08:45"),
              QStringLiteral("08:10"), QStringLiteral("08:55"));
    addPeriod(t, 2, 2, 1, QStringLiteral("上午第2节"), QStringLiteral("08:55"), QStringLiteral("09:40"));
    // Shares section_index 2 with the lesson before it and differs by is_course 0, so the index
    // alone does not identify a row.
    addPeriod(t, 2, 2, 0, QStringLiteral("课间操"), QStringLiteral("09:40"), QStringLiteral("10:00"));
    addPeriod(t, 2, 3, 1, QStringLiteral("上午第3节"));
    addPeriod(t, 2, 4, 1, QStringLiteral("上午第4节"));
    // The break has times of its own, so a test can tell "not shown" from "not there".
    addPeriod(t, 3, 0, 0, QString(), QStringLiteral("12:00"), QStringLiteral("14:00"));
    addPeriod(t, 3, 1, 1, QStringLiteral("下午第1节"));
    // With the title in row 0, the n-th record stands in row n. This one is the eighth, so its
    // four times are in row 8, columns 1 to 4.
    addPeriod(t, 3, 2, 1, QStringLiteral("下午第2节"), QStringLiteral("14:55"), QStringLiteral("15:40"),
              QStringLiteral("15:05"), QStringLiteral("15:50"));
}

// Each test gets its own grid, already loaded from the sample day and shown, while message boxes
// are caught in a list instead of opening. Cells are addressed by column and row in the helpers,
// as in Cells, but Qt's own calls take the row first.
class TimeGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMessageWindows windows;
        // The handler holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture goes. Returning OK at once keeps a refusal from waiting for a user.
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        SetMessageWindows(windows);
        grid = std::make_unique<TTimeGrid>();
        grid->resize(520, 320);
        grid->ResetSize();
        // The day must be filled before the grid loads it.
        fillDay(day);
        grid->LoadPeriods(day);
        grid->show();
    }
    void TearDown() override
    {
        // The grid goes first, while the handler is still in place. Only then is the handler
        // replaced by an empty one.
        grid.reset();
        SetMessageWindows({});
    }
    // The masked editor of cell (col, row), opened.
    QLineEdit *openEditor(int col, int row)
    {
        // Editors closed before go now, so that this edit finds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->setFocus();
        // Row before column here, the reverse of this helper's own parameters.
        grid->setCurrentCell(row, col);
        grid->editItem(grid->item(row, col));
        // Null when no editor opened, so callers check the result before they use it.
        auto *edit = grid->findChild<QLineEdit *>();
        if (edit) {
            // Each 9 stands for a digit, the colon is fixed and an underscore marks a place not
            // yet filled.
            EXPECT_EQ(edit->inputMask(), QStringLiteral("99:99;_"));
        }
        return edit;
    }
    // Types text over the cell's time and ends the edit with Enter.
    void type(int col, int row, const QString &text)
    {
        // The assertion below leaves only this helper when it fails. The calling test runs on.
        QLineEdit *edit = openEditor(col, row);
        ASSERT_NE(edit, nullptr);
        // With everything selected, the first key replaces the old time and typing starts at the
        // first digit.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // A refusal's message comes after the editor has closed.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    std::unique_ptr<TTimeGrid> grid;
    TQMemTable day;
    // Message texts in the order they came. They add up over a test, so the expected sizes are
    // running totals.
    QStringList boxes;
};

} // namespace

TEST_F(TimeGridTest, RowsLabelsAndMasks)
{
    // Eight records and the title row. The five columns are the label, the two ordinary times and
    // the two autumn times.
    EXPECT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("节次"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("开始时间"));
    EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("结束时间"));
    // The label is shorter than the stored name, which is 上午第1节.
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("上午1"));
    EXPECT_EQ(grid->Cells(0, 3), QStringLiteral("课间操")); // a public period by its name
    EXPECT_EQ(grid->Cells(0, 6), QString());                // the break
    EXPECT_EQ(grid->Cells(1, 6), QString());                // its times are not shown
    EXPECT_EQ(grid->Cells(0, 8), QStringLiteral("下午2"));
    EXPECT_EQ(grid->Cells(1, 8), QStringLiteral("14:55"));
    EXPECT_TRUE(grid->isColumnHidden(3));
    EXPECT_TRUE(grid->isColumnHidden(4));
    // A mask is missing exactly in the title row and the label column. Every other cell has one,
    // hidden columns and the break included.
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int col = 0; col < grid->columnCount(); ++col)
            EXPECT_EQ(TTimeGrid::EditMask(col, row).isEmpty(), col == 0 || row == 0) << col << "," << row;
    // item takes the row first: these are the corner and the label of row 3.
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(3, 0)->flags() & Qt::ItemIsEditable);
}

TEST_F(TimeGridTest, AutumnColumnsKeepTheirTimesWhileHidden)
{
    grid->SetSeasonalTimes(true);
    EXPECT_FALSE(grid->isColumnHidden(3));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("开始时间(春)"));
    EXPECT_EQ(grid->Cells(4, 0), QStringLiteral("结束时间(秋)"));
    EXPECT_EQ(grid->Cells(3, 8), QStringLiteral("15:05"));
    // Loaded as 08:55. The new value lets the end of the test tell a kept edit from the loaded
    // time.
    grid->SetCells(4, 1, QStringLiteral("09:00"));
    grid->SetSeasonalTimes(false);
    EXPECT_TRUE(grid->isColumnHidden(4));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("开始时间"));
    grid->SetSeasonalTimes(true);
    // Both kinds of content must outlast the hiding: 08:10 as loaded and 09:00 as set above.
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("08:10"));
    EXPECT_EQ(grid->Cells(4, 1), QStringLiteral("09:00"));
    EXPECT_EQ(grid->Cells(4, 8), QStringLiteral("15:50"));
}

TEST_F(TimeGridTest, ClosedDatasetChangesOnlyColumnsAndTitles)
{
    // Shown first, so that the hiding done by the load below can be noticed.
    grid->SetSeasonalTimes(true);
    // Never opened. Loading it must still reset the columns and titles, but leave the rows and
    // their times as they were.
    TQMemTable closed;
    grid->LoadPeriods(closed);
    EXPECT_EQ(grid->rowCount(), 9);
    EXPECT_TRUE(grid->isColumnHidden(3));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("开始时间"));
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("上午1"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("08:00"));
}

TEST_F(TimeGridTest, AReloadLeavesNoFormerTimesOnTheBreak)
{
    // Puts text where the load shows none. A reload that merely skipped the break would leave it
    // standing.
    grid->SetCells(1, 6, QStringLiteral("12:00"));
    grid->LoadPeriods(day);
    EXPECT_EQ(grid->Cells(1, 6), QString());
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("08:00"));
}

TEST(TimeText, HoldsATimeOrNothing)
{
    const struct {
        // For a refused text, out is not used: the check expects the earlier value instead.
        const char *typed;
        bool ok;
        const char *out;
    } cases[] = {
        {"07:45", true, "07:45"}, {"23:59", true, "23:59"}, {"00:00", true, "00:00"}, {"__:__", true, ""},
        {":", true, ""},          {"", true, ""},           {"25:00", false, ""},     {"12:60", false, ""},
        {"7_:3_", false, ""},     {"7:30", false, ""},      {"1230", false, ""},
    };
    for (const auto &c : cases) {
        // A known start value shows both halves of the rule: a refusal leaves the output
        // untouched, and an accepted blank overwrites it with an empty string.
        QString out = QStringLiteral("old");
        EXPECT_EQ(NormalizeTimeText(QString::fromLatin1(c.typed), out), c.ok) << c.typed;
        EXPECT_EQ(out, c.ok ? QString::fromLatin1(c.out) : QStringLiteral("old")) << c.typed;
    }
}

TEST_F(TimeGridTest, TheEditorTakesValidTimesAndRefusesOthers)
{
    // Row 4 has no times yet. The mask sets the four digits around its colon, so 1005 becomes
    // 10:05.
    type(1, 4, QStringLiteral("1005"));
    EXPECT_EQ(grid->Cells(1, 4), QStringLiteral("10:05"));
    EXPECT_TRUE(boxes.isEmpty());

    // Hour 25 is out of range, so the cell keeps 08:00 and one message appears.
    type(1, 1, QStringLiteral("2500"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("08:00"));
    EXPECT_EQ(grid->LastRefusal(), QStringLiteral("25:00"));
    // Has to stop the test on failure, because first() needs a list that is not empty.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("25:00")));

    // Minute 61 is refused as well, which brings the second message.
    type(2, 2, QStringLiteral("0961"));
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("09:40"));

    // An editor emptied: the cell holds nothing.
    QLineEdit *edit = openEditor(1, 2);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 2), QString());
    // Still the two messages for 25:00 and 09:61, as clearing a time is no refusal.
    EXPECT_EQ(boxes.size(), 2);
    // A half-typed time is refused like an invalid one.
    type(2, 3, QStringLiteral("9"));
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("10:00"));
    // The refused text keeps the mask's blanks, so it shows how far the typing got.
    EXPECT_EQ(grid->LastRefusal(), QStringLiteral("9_:__"));
    EXPECT_EQ(boxes.size(), 3);
}

TEST_F(TimeGridTest, Screenshot)
{
    grid->SetSeasonalTimes(true);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage img = Screenshot::save(grid.get(), QStringLiteral("grids_time"));
    // Asks only that something was drawn. The picture is not compared with a stored one.
    EXPECT_TRUE(Screenshot::notBlank(img));
}
