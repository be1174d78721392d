// The workbook export of a sheet, read back.
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "timetable/PrintedPages.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TimetableExport : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        TWorkbookDialogs d;
        d.OpenFile = [this](const QString &f) {
            opened << f;
            return true;
        };
        d.HasSpreadsheetProgram = [] { return true; };
        SetWorkbookDialogs(d);
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return ID::OK;
                           },
                           {}});
    }
    void TearDown() override
    {
        SetWorkbookDialogs({});
        SetMessageWindows({});
        TimetableFixture::TearDown();
    }
    QStringList opened, messages;
};

TEST(TimetableExportCells, BorderFlagsAndSizes)
{
    TTimetableSheet sheet;
    sheet.SetSize(4, 4);
    sheet.SetColWidth(1, 96);
    sheet.SetRowHeight(2, 48);
    TSheetCell &a = sheet.EditCell(2, 1);
    a.Text = QStringLiteral("a\r\nb");
    a.HAlign = 3;
    a.VAlign = 2;
    a.Bold = true;
    a.BorderRight = true;
    sheet.EditCell(2, 2).BorderBottom = true; // gives (3,2) its top
    sheet.EditCell(1, 1).BorderBottom = true; // row 2 takes no top from above
    sheet.EditCell(2, 0).BorderRight = true;  // column 1 takes no left from the left
    TXLShelper book;
    WriteTimetableSheet(QStringLiteral("班级课程表"), sheet, book);
    const TXLSheet *ws = book.CurrentSheet();
    ASSERT_NE(ws, nullptr);
    const TXLCell *c = book.GetCell(3, 2); // 1-based reading of (2,1)
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(book.GetCellText(3, 2), QStringLiteral("a\nb"));
    EXPECT_EQ(book.GetCellText(2, 2), QString());
    // right from its own, left: none (column 1), top: none (row 2)
    const TXLStyle &st = book.Workbook().Style(c->style);
    EXPECT_TRUE(st.borders & TXLStyle::bRight);
    EXPECT_FALSE(st.borders & TXLStyle::bLeft);
    EXPECT_FALSE(st.borders & TXLStyle::bTop);
    EXPECT_TRUE(st.bold);
    EXPECT_TRUE(book.Workbook().Style(book.GetCell(3, 3)->style).borders &
                TXLStyle::bLeft); // from (2,1)'s right border
    EXPECT_TRUE(book.Workbook().Style(book.GetCell(4, 3)->style).borders & TXLStyle::bTop);
    EXPECT_DOUBLE_EQ(ws->RowHeights.value(2), 36);
    EXPECT_DOUBLE_EQ(ws->ColWidths.value(1), 77);
}

TEST_F(TimetableExport, SheetSavedAndReadBack)
{
    TTimetableSheet sheet;
    TQMemTable weekdays, periods, cellData;
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("place_id");
    o.Show = {true, true, true, false};
    o.AllLessonsInSlot = true;
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    TXLShelper book;
    book.Folder = dir.path();
    ASSERT_TRUE(ExportTimetableGrid(S("场地课程表"), sheet, book));
    const QString file =
        dir.filePath(S("场地课程表") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                     QStringLiteral(".xlsx"));
    EXPECT_EQ(book.SavedFileName(), file);
    EXPECT_EQ(opened, QStringList{file});

    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(file)) << back.LastError().toStdString();
    back.SelectSheet(1);
    EXPECT_EQ(back.CurrentSheet()->Name, S("场地课程表"));
    EXPECT_EQ(back.GetCellText(2, 2), S("实验室\"A\"/1%课程表"));
    EXPECT_EQ(back.GetCellText(10, 7), S("初一(1)班\n数学\n李老师"));
    EXPECT_EQ(back.GetCellText(5, 4), S("星期一"));
    bool titleMerged = false;
    for (const TXLRange &m : back.CurrentSheet()->Merges)
        titleMerged |= m.row1 == 1 && m.col1 == 1 && m.row2 == 1 && m.col2 == 7;
    EXPECT_TRUE(titleMerged);

    // The timetable prints on one landscape page.
    const TPrintedPages pages = ReadPrintedPages(file);
    ASSERT_TRUE(pages.Read);
    EXPECT_TRUE(pages.Landscape);
    EXPECT_TRUE(pages.FitToPage);
    EXPECT_EQ(pages.Wide, 1);
    EXPECT_EQ(pages.Tall, 1);
    EXPECT_TRUE(pages.BreaksAbove.isEmpty());
}

// A sheet of several timetables prints each on a landscape page of its own,
// in either layout: one page wide, a page break above every timetable's
// title but the first.
TEST_F(TimetableExport, EveryTimetableOfTheSheetPrintsOnItsOwnPage)
{
    const struct {
        const char *layout;
        int blockRows; // from one title to the next
    } cases[] = {{"datecol", 8 + 8}, {"daterow", 5 + 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        setSetting("ascoursegrid", QString::fromLatin1(c.layout));
        TTimetableSheet sheet;
        TQMemTable weekdays, periods, cellData;
        TTimetableGridOptions o;
        o.KeyField = QStringLiteral("class_id");
        o.Show.Course = true;
        ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
        ASSERT_EQ(sheet.Text(1 + c.blockRows, 1), S("初中部初一2班课程表"));
        TXLShelper book;
        book.Folder = dir.path();
        ASSERT_TRUE(ExportTimetableGrid(S("班级课程表"), sheet, book));
        const TPrintedPages pages = ReadPrintedPages(book.SavedFileName());
        ASSERT_TRUE(pages.Read);
        EXPECT_TRUE(pages.Landscape);
        EXPECT_TRUE(pages.FitToPage);
        EXPECT_EQ(pages.Wide, 1);
        EXPECT_EQ(pages.Tall, 0); // as many pages down as the breaks make
        EXPECT_EQ(pages.BreaksAbove, QList<int>{1 + c.blockRows});
        QFile::remove(book.SavedFileName());
    }
}

TEST_F(TimetableExport, OpenWorkbookIsRefused)
{
    TTimetableSheet sheet;
    sheet.EditCell(1, 1).Text = QStringLiteral("x");
    const QString name =
        S("班级课程表") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
    QFile old(dir.filePath(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile lock(dir.filePath(QStringLiteral(".~lock.") + name + QLatin1Char('#')));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    TXLShelper book;
    book.Folder = dir.path();
    EXPECT_FALSE(ExportTimetableGrid(S("班级课程表"), sheet, book));
    EXPECT_EQ(QFileInfo(dir.filePath(name)).size(), 3); // left as it was
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(S("操作被取消")));
    EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("x"));
}
