// What TXLShelper writes reads back with the same values, formats, merges,
// sheet names and widths.
#include "XlsTestUtil.h"

#include "core/xls/XLShelper.h"
#include "core/xls/XlsxWriter.h"
#include "core/xls/ZipArchive.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds workbooks in memory, writes them to a temporary folder and checks the result in two ways:
// through a second TXLShelper that loads the file, and by searching the raw XML inside the
// package. The fixture's tests take the first way, passing an output and an input helper through
// SaveAndLoad; the page setup and notes tests call WriteXlsx and open the parts with TZipArchive.
// Writing calls count rows and columns from 0, while SelectSheet, GetCell and GetCellText count
// from 1, so a value set at (2, 3) is checked at (3, 4).
class RoundTrip : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    // Saves `out` in fixed-file mode and loads it into `in`.
    void SaveAndLoad(TXLShelper &out, TXLShelper &in)
    {
        // Fixed-file mode takes the path from FixedFileName, so no save dialog is needed and the
        // tests run unattended.
        out.FixedFileMode = true;
        out.FixedFileName = dir.filePath(QStringLiteral("rt.xlsx"));
        ASSERT_TRUE(out.SaveToFile());
        // The path comes from SavedFileName, the name the file really got, rather than from the
        // one asked for.
        ASSERT_TRUE(in.LoadFromFile(out.SavedFileName())) << in.LastError().toStdString();
    }
};

TEST_F(RoundTrip, ValuesFormatsMergesNamesAndWidths)
{
    TXLShelper out;
    // Holds all seven characters that a sheet name may not contain, plus enough digits to overrun
    // the length limit, so cleaning and cutting are both exercised.
    out.AddSheet(QStringLiteral("课表/一:二[三]*?\\0123456789012345678901234567890"));
    // The 5 is the last column index, not a count: the title covers columns 0 to 5 and comes back
    // as the merge {0, 0, 0, 5}.
    out.WriteTitleRow(QStringLiteral("高一年级课表"), 5, true, 14);
    out.WriteHeaderCell(QStringLiteral("班级"), 1, 0, 75, true);
    out.WriteHeaderCell(QStringLiteral("课时"), 1, 1, 45, true);
    out.SetCellValue(2, 0, QStringLiteral("1班"), 2);
    out.SetCellValue(2, 1, 42, 2);
    // Zeros and the date 1900-01-01 are written on purpose: integer 0 here, 0.0 and the date in
    // the next row must all come back as blank text.
    out.SetCellValue(2, 2, 0, 2);
    out.SetCellValue(2, 3, 12.25, 2);
    out.SetCellValue(2, 4, QDate(2026, 9, 1), 2);
    out.SetCellValue(2, 5, QStringLiteral("it's \"quoted\"; select * from t"), 2);
    out.SetCellValue(3, 1, qint64(-7), 2);
    out.SetCellValue(3, 3, 0.0, 2);
    out.SetCellValue(3, 4, QDate(1900, 1, 1), 2);
    // Covers columns 1 to 3 of row 4 at height 30, giving the merge {4, 1, 4, 3}.
    out.WriteRowSpanCell(1, 3, 4, QStringLiteral("合并行"), 4, 0, 30, QString(), 11, 0, true, true);
    // Covers rows 4 to 6 of column 5 at width 60, giving the merge {4, 5, 6, 5}. The argument
    // order is column first, then the two rows, the reverse of the row span above.
    out.WriteColumnSpanCell(5, 4, 6, QStringLiteral("合并列"), 4, 60, 0, QStringLiteral("黑体"), 12, 3, false,
                            true);
    // A new sheet becomes the current one, so the next value lands at the top left of this sheet
    // and leaves the first sheet's title alone.
    out.AddSheet(QStringLiteral("第二页"));
    out.SetCellValue(0, 0, QStringLiteral("x"), 2);

    TXLShelper in;
    SaveAndLoad(out, in);
    // A fatal assertion inside SaveAndLoad returns from that helper only, so this check is what
    // ends the test before sheets and cells are dereferenced.
    ASSERT_EQ(in.SheetCount(), 2);
    in.SelectSheet(1);
    const TXLSheet *s = in.CurrentSheet();
    EXPECT_EQ(s->Name, QStringLiteral("课表_一_二_三____012345678901234567")); // 30 characters, cleaned
    EXPECT_EQ(s->Name.size(), 30);
    EXPECT_EQ(in.GetCellText(1, 1), QStringLiteral("高一年级课表"));
    EXPECT_EQ(in.GetCellText(2, 1), QStringLiteral("班级"));
    EXPECT_EQ(in.GetCellText(3, 1), QStringLiteral("1班"));
    EXPECT_EQ(in.GetCellText(3, 2), QStringLiteral("42"));
    EXPECT_EQ(in.GetCellText(3, 3), QString()); // integer 0 blank
    EXPECT_EQ(in.GetCellText(3, 4), QStringLiteral("12.25"));
    EXPECT_EQ(in.GetCellText(3, 5), QStringLiteral("2026-09-01"));
    EXPECT_EQ(in.GetCellText(3, 6), QStringLiteral("it's \"quoted\"; select * from t"));
    EXPECT_EQ(in.GetCellText(4, 2), QStringLiteral("-7"));
    EXPECT_EQ(in.GetCellText(4, 4), QString()); // float 0 blank
    EXPECT_EQ(in.GetCellText(4, 5), QString()); // 1900-01-01 blank
    EXPECT_EQ(in.GetCellText(5, 2), QStringLiteral("合并行"));
    EXPECT_EQ(in.GetCellText(5, 6), QStringLiteral("合并列"));

    const TXLWorkbook &book = in.Workbook();
    const TXLStyle &title = book.Style(in.GetCell(1, 1)->style);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontSize, 14);
    EXPECT_EQ(title.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(title.hAlign, TXLStyle::hCentre);
    EXPECT_EQ(title.vAlign, TXLStyle::vCentre);
    EXPECT_EQ(title.borders, TXLStyle::bAll);
    // This is the 12.25 written at (2, 3); a double given 2 as its last argument gets two decimals
    // in its format.
    const TXLStyle &money = book.Style(in.GetCell(3, 4)->style);
    EXPECT_EQ(money.numFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(money.hAlign, TXLStyle::hLeft);
    const TXLStyle &header = book.Style(in.GetCell(2, 2)->style);
    EXPECT_TRUE(header.bold);
    EXPECT_EQ(header.borders, TXLStyle::bAll);
    const TXLStyle &column = book.Style(in.GetCell(5, 6)->style);
    EXPECT_TRUE(column.bold && column.italic);
    EXPECT_EQ(column.fontName, QStringLiteral("黑体"));
    // Borders reach every cell of both spans.
    EXPECT_EQ(book.Style(in.GetCell(5, 4)->style).borders, TXLStyle::bAll);
    // Row 6, column 5 is the last cell the column span covers; it holds no text of its own, yet
    // needs its own style for the border to be drawn around the whole merge.
    EXPECT_EQ(book.Style(in.GetCell(7, 6)->style).borders, TXLStyle::bAll);

    // A sorted copy is compared, so the test does not depend on the order in which merges are
    // stored in the file. Sorting by top row and then left column puts the title first and the two
    // spans of row 4 in column order.
    auto merges = s->Merges;
    std::sort(merges.begin(), merges.end(), [](const TXLRange &a, const TXLRange &b) {
        return std::tie(a.row1, a.col1) < std::tie(b.row1, b.col1);
    });
    ASSERT_EQ(merges.size(), 3);
    EXPECT_EQ(QList<int>({merges[0].row1, merges[0].col1, merges[0].row2, merges[0].col2}),
              QList<int>({0, 0, 0, 5}));
    EXPECT_EQ(QList<int>({merges[1].row1, merges[1].col1, merges[1].row2, merges[1].col2}),
              QList<int>({4, 1, 4, 3}));
    EXPECT_EQ(QList<int>({merges[2].row1, merges[2].col1, merges[2].row2, merges[2].col2}),
              QList<int>({4, 5, 6, 5}));

    // Widths and heights are keyed by 0-based index, unlike the cell getters: 75 and 45 come from
    // the header cells, 60 from the column span.
    EXPECT_DOUBLE_EQ(s->ColWidths.value(0), 75);
    EXPECT_DOUBLE_EQ(s->ColWidths.value(1), 45);
    EXPECT_DOUBLE_EQ(s->ColWidths.value(5), 60);
    // The test passes no height for the title; 20 is what WriteTitleRow sets itself.
    EXPECT_DOUBLE_EQ(s->RowHeights.value(0), 20);
    EXPECT_DOUBLE_EQ(s->RowHeights.value(4), 30);

    in.SelectSheet(2);
    EXPECT_EQ(in.CurrentSheet()->Name, QStringLiteral("第二页"));
    EXPECT_EQ(in.GetCellText(1, 1), QStringLiteral("x"));
}

TEST_F(RoundTrip, DecimalsAndColours)
{
    TXLShelper out;
    out.AddSheet(QStringLiteral("S"));
    // The decimals shape only the number format: 3 gives three zeros after the point and 0 drops
    // the point. The text read back is the stored value, so 3.25 shown with one decimal still
    // reads "3.25", and 1234.5 has no thousands separator.
    struct {
        double value;
        int decimals;
        const char *format;
        const char *text;
    } cases[] = {{1234.5, 2, "#,##0.00", "1234.5"},
                 {3.25, 1, "#,##0.0", "3.25"},
                 {7.0, 0, "#,##0", "7"},
                 {-0.125, 3, "#,##0.000", "-0.125"}};
    int row = 0;
    for (const auto &c : cases)
        out.SetCellValue(row++, 0, c.value, c.decimals);
    // After the loop row is 4, so this cell sits below the four numbers. Alignment code 8 must
    // come back as right and bottom.
    out.WriteCell(row, 0, QStringLiteral("色"), 2, 8, QStringLiteral("楷体"), 9, 1, 0, 0, true, true, false,
                  true, false, QStringLiteral("#FF0000"), QStringLiteral("#0f0"));
    TXLShelper in;
    SaveAndLoad(out, in);
    in.SelectSheet(1);
    // Restarts at 1 for the 1-based getters; after four cases it is 5, which is the coloured cell
    // written at row 4.
    row = 1;
    for (const auto &c : cases) {
        EXPECT_EQ(in.GetCellText(row, 1), QString::fromLatin1(c.text));
        EXPECT_EQ(in.Workbook().Style(in.GetCell(row, 1)->style).numFormat, QString::fromLatin1(c.format));
        ++row;
    }
    const TXLStyle &s = in.Workbook().Style(in.GetCell(row, 1)->style);
    EXPECT_EQ(s.fontColor, 0xFF0000);
    // The short form #0f0 doubles each digit, giving 00FF00.
    EXPECT_EQ(s.bgColor, 0x00FF00);
    EXPECT_EQ(s.borders, TXLStyle::bLeft | TXLStyle::bTop);
    EXPECT_EQ(s.hAlign, TXLStyle::hRight);
    EXPECT_EQ(s.vAlign, TXLStyle::vBottom);
    EXPECT_TRUE(s.italic && s.wrap);
    EXPECT_EQ(s.fontSize, 9);
}

} // namespace

// How a sheet prints goes into its XML: A4 paper, orientation, scaling onto
// pages and the manual page breaks (in order, each once, none above the
// first row).
TEST(XlsxPageSetup, PrintSettingsAreWritten)
{
    struct Case {
        const char *what;
        bool landscape;
        int wide, tall;
        QVector<int> breaks;
        QStringList present, absent;
        // The defaults let the cases that do not care about scale or row height leave out the last
        // two values.
        int scale = 0;
        double rowPoints = 0; // the height given to row 40, 0 none
    };
    // Entries are plain substrings of the sheet XML, so an absent ht="1639 rules out both 1639 and
    // 1639.5. In the last case the breaks 17, 0, 33, 17, -4 shrink to 17 and 33: the repeat is
    // dropped, and so are 0 and -4. One page wide with 0 tall is written as fitToHeight="0", which
    // leaves the number of pages down open.
    const Case cases[] = {
        {"default", false, 0, 0, {}, {"paperSize=\"9\""}, {"landscape", "fitToPage", "rowBreaks", "scale="}},
        // A row taller than a spreadsheet program takes is written at its
        // tallest; a scale prints without fitting to pages.
        {"scaled, a tall row",
         true,
         0,
         0,
         {17},
         {"scale=\"28\"", "ht=\"409\"", "<brk id=\"17\""},
         {"fitToPage", "ht=\"1639"},
         28,
         1639.5},
        {"landscape, one page",
         true,
         1,
         1,
         {},
         {"orientation=\"landscape\"", "<pageSetUpPr fitToPage=\"1\"/>", "paperSize=\"9\""},
         {"fitToHeight=\"0\"", "rowBreaks"}},
        {"one page wide",
         true,
         1,
         0,
         {17, 0, 33, 17, -4},
         {"fitToHeight=\"0\"", "<rowBreaks count=\"2\" manualBreakCount=\"2\">", "<brk id=\"17\"",
          "<brk id=\"33\""},
         {"<brk id=\"0\"", "fitToWidth=\"0\""}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        TXLWorkbook book;
        TXLSheet *sheet = book.AddSheet(QStringLiteral("课表"));
        TXLCell cell;
        cell.kind = TXLCell::Text;
        cell.text = QStringLiteral("x");
        // The cell is put in row 40, the same row that a case may give a height.
        sheet->SetCell(40, 3, cell);
        sheet->Landscape = c.landscape;
        sheet->FitPagesWide = c.wide;
        sheet->FitPagesTall = c.tall;
        sheet->RowBreaks = c.breaks;
        sheet->PrintScale = c.scale;
        if (c.rowPoints > 0)
            sheet->RowHeights.insert(40, c.rowPoints);
        const QString file = dir.filePath(QStringLiteral("page.xlsx"));
        QString msg;
        ASSERT_TRUE(WriteXlsx(book, file, msg)) << msg.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray package = f.readAll(); // outlives the archive reading it
        TZipArchive zip(package);
        QByteArray xml;
        ASSERT_TRUE(zip.Read("xl/worksheets/sheet1.xml", xml, 1 << 20)) << c.what;
        for (const QString &s : c.present)
            EXPECT_TRUE(xml.contains(s.toUtf8())) << c.what << ": " << s.toStdString() << "\n"
                                                  << xml.toStdString();
        for (const QString &s : c.absent)
            EXPECT_FALSE(xml.contains(s.toUtf8())) << c.what << ": " << s.toStdString();
    }
}

// A note beside a cell goes into the sheet's comments whole, and a print
// area into the workbook's names; a note the file cannot hold is refused
// naming the cell, the file left as it was.
TEST(XlsxNotes, NotesAndThePrintAreaAreWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.xlsx"));
    // The note mixes a line break, characters XML must escape, and a literal _x0041_. Xlsx text
    // reads that pattern as an escape for the letter A, so its first underscore has to be written
    // as _x005F_ to survive.
    const QString note = QString::fromUtf8("全校集会\n初一(1)班、初一(2)班 & <Gr10 A> _x0041_");
    TXLShelper book;
    book.AddSheet(QStringLiteral("课表"));
    book.SetCellValue(12, 9, QString::fromUtf8("全校集会…"), 0);
    book.SetCellNote(12, 9, note);
    book.SetCellNote(1, 1, QStringLiteral("gone"));
    book.SetCellNote(1, 1, QString()); // an empty note removes it
    book.CurrentSheet()->PrintArea = TXLRange{0, 0, 40, 10};
    QString msg;
    ASSERT_TRUE(WriteXlsx(book.Workbook(), file, msg)) << msg.toStdString();
    // Opens the file afresh on each call. It uses EXPECT because a fatal assertion cannot be used
    // in a lambda that returns a value.
    auto part = [&file](const char *name) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray package = f.readAll(); // outlives the archive reading it
        TZipArchive zip(package);
        QByteArray xml;
        zip.Read(name, xml, 1 << 20);
        return xml;
    };
    const QByteArray comments = part("xl/comments1.xml");
    // Column 9 counted from A = 0 is J, and row 12 counted from 0 is 13.
    EXPECT_TRUE(comments.contains("ref=\"J13\"")) << comments.toStdString();
    EXPECT_FALSE(comments.contains("gone"));
    EXPECT_TRUE(comments.contains("初一(1)班、初一(2)班 &amp; &lt;Gr10 A&gt; _x005F_x0041_"))
        << comments.toStdString();
    // The print area is a name local to sheet index 0; its corners 0,0 and 40,10 become $A$1 and
    // $K$41.
    EXPECT_TRUE(part("xl/workbook.xml").contains("_xlnm.Print_Area\" localSheetId=\"0\">'课表'!$A$1:$K$41"))
        << part("xl/workbook.xml").toStdString();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed here so that the same QFile can be opened again after the refused write and read from
    // its start.
    f.close();
    // XML has no way to hold a NUL character, not even as an escape, so this note cannot be
    // written. Row 3, column 2 is named in the message as row 4, column 3.
    book.SetCellNote(3, 2, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_FALSE(WriteXlsx(book.Workbook(), file, msg));
    EXPECT_TRUE(msg.contains(QString::fromUtf8("第4行第3列的批注"))) << msg.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
