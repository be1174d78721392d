// The workbook export of a sheet, read back.
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "support/WorkbookLines.h"
#include "timetable/PrintedPages.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"

#include <QDate>
#include <QDir>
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
    EXPECT_EQ(back.GetCellText(2, 2), S("实验室\"A\"/1% 课程表"));
    EXPECT_EQ(back.GetCellText(10, 7), S("初一(1)班\n数学\n李老师"));
    EXPECT_EQ(back.GetCellText(5, 4), S("星期一"));
    bool titleMerged = false;
    for (const TXLRange &m : back.CurrentSheet()->Merges)
        titleMerged |= m.row1 == 1 && m.col1 == 1 && m.row2 == 1 && m.col2 == 7;
    EXPECT_TRUE(titleMerged);

    // The timetable prints on one landscape page, at the scale that fits it
    // there.
    EXPECT_TRUE(ReadPrintedPages(file).BreaksAbove.isEmpty());
    ExpectPrintedReadably(file, 1, true);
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
        ASSERT_EQ(sheet.Text(1 + c.blockRows, 1), S("初中部 初一(2)班 课程表"));
        TXLShelper book;
        book.Folder = dir.path();
        ASSERT_TRUE(ExportTimetableGrid(S("班级课程表"), sheet, book));
        const TPrintedPages pages = ReadPrintedPages(book.SavedFileName());
        ASSERT_TRUE(pages.Read);
        EXPECT_TRUE(pages.Landscape);
        EXPECT_EQ(pages.BreaksAbove, QList<int>{1 + c.blockRows});
        ExpectPrintedReadably(book.SavedFileName(), 1, true);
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

// A school with long names: a teacher of five classes at once (one cell of
// many lines), an assembly taught by forty teachers and one addressed by two
// hundred speakers. Exported, every row holds the lines of its cells and
// every text prints at 6 points or more: an assembly's text, too long for
// the tallest row a workbook takes, is set smaller, and cut where even that
// is too long, its whole text in the cell's note.
TEST_F(TimetableExport, EveryRowHoldsTheLinesOfItsCells)
{
    QString sql = S(
        "insert into course_teacher(id,name,teacher_group_id) values(4003,'Mr Bartholomew Fitzgerald',7001);"
        "insert into course_place(id,name) values(5002,'Motor Workshop Building B');");
    QStringList forty, speakers;
    for (int t = 1; t <= 40; ++t)
        forty << S("Teacher Number %1").arg(t, 2, 10, QLatin1Char('0'));
    for (int t = 1; t <= 200; ++t)
        speakers << S("Assembly Speaker %1").arg(t, 3, 10, QLatin1Char('0'));
    for (int k = 0; k < 5; ++k) {
        const int cls = 2101 + k, hours = 6101 + k;
        sql += S("insert into school_class(id,name,complete_name,grade_id,sequence) values"
                 "(%1,'SGr10 %2','SGr10 %2 / Motor Mechanics',1001,%3);"
                 "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
                 "weekly_class_hours) values(%4,%1,'Motor Mechanics Theory','Mr Bartholomew Fitzgerald',"
                 "'Motor Workshop Building B',1);"
                 "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
                 "values(%4,3002,4003,5002);"
                 "insert into "
                 "course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id)"
                 " values(2,%1,203,2,%4);")
                   .arg(cls)
                   .arg(QChar(u'A' + k))
                   .arg(10 + k)
                   .arg(hours);
    }
    sql +=
        S("insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
          "weekly_class_hours) values(6200,2101,'Assembly','%1','',1);"
          "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) values(6200,3009,0,0);"
          "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id)"
          " values(2,2101,204,3,6200);"
          "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
          "weekly_class_hours) values(6201,2102,'Assembly','%2','',1);"
          "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) values(6201,3009,0,0);"
          "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id)"
          " values(2,2102,204,3,6201);")
            .arg(forty.join(QLatin1Char(',')), speakers.join(QLatin1Char(',')));
    exec(sql);

    // grown: the sheet as the query views show it, each row as tall as its
    // lines on the screen (the assembly's row far above what a workbook takes).
    // Whole: as given; Smaller: set smaller, or cut where the font on this
    // computer takes more room; Cut: cut, the whole text in its note.
    enum { Whole, Smaller, Cut };
    const struct {
        const char *key, *layout, *sheet, *first, *last;
        int shown;
        bool grown;
    } cases[] = {
        {"teacher_id", "datecol", "教师课程表", "SGr10 A /", "SGr10 E /", Whole, false},
        {"teacher_id", "daterow", "教师课程表", "SGr10 A /", "SGr10 E /", Whole, false},
        {"class_id", "datecol", "班级课程表", "Teacher Number 01", "Teacher Number 40", Smaller, false},
        {"class_id", "datecol", "班级课程表", "Teacher Number 01", "Teacher Number 40", Smaller, true},
        {"class_id", "daterow", "班级课程表", "Teacher Number 01", "Teacher Number 40", Smaller, true},
        {"class_id", "datecol", "班级课程表", "Assembly Speaker 001", "Assembly Speaker 200", Cut, false},
        {"class_id", "daterow", "班级课程表", "Assembly Speaker 001", "Assembly Speaker 200", Cut, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.layout + (c.grown ? " grown" : ""));
        setSetting("ascoursegrid", QString::fromLatin1(c.layout));
        TTimetableSheet sheet;
        TQMemTable weekdays, periods, cellData;
        TTimetableGridOptions o;
        o.KeyField = QString::fromLatin1(c.key);
        o.Show = {true, true, true, true};
        o.AllLessonsInSlot = true;
        o.AutoRowHeight = c.grown;
        ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
        if (c.grown) {
            int tallest = 0;
            for (int r = 1; r < sheet.RowCount(); ++r)
                tallest = std::max(tallest, sheet.RowHeight(r));
            ASSERT_GT(tallest * 72 / 96, 409); // the fault's row: taller on the screen than a workbook's
        }
        TXLShelper book;
        book.Folder = dir.path();
        ASSERT_TRUE(ExportTimetableGrid(S(c.sheet), sheet, book));
        ExpectPrintedReadably(book.SavedFileName(), 1, false);
        const QHash<QPair<int, int>, QString> notes = ReadNotes(book.SavedFileName());
        TXLShelper back;
        ASSERT_TRUE(back.LoadFromFile(book.SavedFileName())) << back.LastError().toStdString();
        back.SelectSheet(1);
        const TXLSheet &ws = *back.CurrentSheet();
        int cells = 0;
        for (int r = 1; r <= back.UsedRowCount(); ++r)
            for (int col = 1; col <= back.UsedColCount(); ++col) {
                const QString text = back.GetCellText(r, col);
                if (!text.contains(S(c.first)))
                    continue;
                ++cells;
                // Nothing left out: the whole text shows, or its start and
                // the whole in the cell's note.
                const QString note = notes.value({r - 1, col - 1});
                const bool cut = !text.contains(S(c.last));
                if (c.shown != Smaller) {
                    EXPECT_EQ(cut, c.shown == Cut) << text.toStdString();
                }
                if (cut) {
                    EXPECT_TRUE(text.endsWith(S("…"))) << text.toStdString();
                    EXPECT_TRUE(note.startsWith(text.chopped(1))) << note.toStdString();
                    EXPECT_TRUE(note.contains(S(c.last))) << note.toStdString();
                } else {
                    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
                }
                const double size = back.Workbook().Style(back.GetCell(r, col)->style).fontSize;
                EXPECT_EQ(size < 11 || cut, c.shown != Whole) << size;
            }
        EXPECT_GE(cells, 1);
        for (auto it = ws.RowHeights.cbegin(); it != ws.RowHeights.cend(); ++it)
            EXPECT_LE(it.value(), 409) << it.key(); // the tallest row a workbook takes
        int checked = 0;
        const QStringList shortRows = RowsShortOfLines(back, checked);
        EXPECT_TRUE(shortRows.isEmpty()) << shortRows.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(checked, 20);
        QFile::remove(book.SavedFileName());
    }
}

// A school without places has no place timetable: the export says so and
// writes no file.
TEST_F(TimetableExport, NoPlaceNoFile)
{
    exec(S("delete from course_place;"));
    TTimetableSheet sheet;
    TQMemTable weekdays, periods, cellData;
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("place_id");
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    TXLShelper book;
    book.Folder = dir.path();
    EXPECT_FALSE(ExportTimetableGrid(S("场地课程表"), sheet, book));
    EXPECT_EQ(messages, QStringList{S("没有可导出的场地课程表，操作被取消")});
    EXPECT_TRUE(QDir(dir.path()).entryList({S("*.xlsx")}, QDir::Files).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}
