/*
 * Exports the sample report in each format to a temporary directory and reads the result back with
 * independent means: poppler tools, a small CSV parser, an XML reader, the zip and spreadsheet
 * classes and QImage. The sheet, CSV and Word checks lean on one grid of five rows and four
 * columns per page, which the first test pins down, so a change to the sample or the grid shows
 * there first. The later tests are about files: refused targets, disks that fail while writing,
 * leftovers of interrupted exports and two exports of the same name. They compare the complete
 * directory listing, hidden files included, so a forgotten temporary file fails them.
 */
#include "SampleReport.h"

#include "reports/output/ReportCellGrid.h"
#include "reports/output/ReportExport.h"

#include "core/util/ReplacingFile.h"
#include "core/xls/XLShelper.h"
#include "core/xls/ZipArchive.h"
#include "support/FullDisk.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace
{
// Every test gets its own directory and its own document, so a test may change doc or leave files
// behind without touching the others.
class ReportExports : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TReportDocument doc = SampleReport();
    // The PDF test finds these again: the first text as Title, admin as Creator and in the
    // embedded metadata, and the last as Producer.
    TReportExportInfo info{QStringLiteral("班级课程表"), QStringLiteral("admin"), QStringLiteral("admin"),
                           QStringLiteral("ascompany")};

    QString Path(const QString &name) const { return dir.filePath(name); }
    // A file that can't be opened gives an empty array, so a missing export fails the content
    // comparisons instead of needing its own check.
    QByteArray Read(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TReportExportResult Export(TReportExportFormat format, const QString &name)
    {
        return ExportReport(doc, format, Path(name), info);
    }
};

// Gives the standard output, or an empty string on a timeout, a failed start or a non-zero exit
// code.
QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// RFC 4180 records of a CSV text.
QVector<QStringList> ParseCsv(const QString &text)
{
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one character, and the second is skipped:
            // "a ""b""" is read as a "b". This has to be tested before the closing quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            // A carriage return counts as the end of a record only with a line feed after it and
            // outside quotes; otherwise it is kept as text.
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}
} // namespace

TEST_F(ReportExports, TheCellGridKeepsJoinsAndPutsTheDiagonalOverTheCorner)
{
    ASSERT_EQ(doc.Pages.size(), kSampleClasses);
    // Takes the second page, so that texts wrongly taken from the first class would show.
    const TReportCellGrid grid = BuildReportCellGrid(doc.Pages[1]);
    // Title row, the gap under it, the header row and two periods.
    ASSERT_EQ(grid.RowCount(), 5);
    ASSERT_EQ(grid.ColumnCount(), 4);
    // Positions count from 0. The diagonal at row 2 spans two columns, the caption at row 3 two
    // rows, and the lesson at (4, 3) is period 1 on weekday 1: three rows lie above the periods
    // and two columns before the weekdays.
    struct Expect {
        int row, col, rowSpan, colSpan;
        QString text;
    } cells[] = {
        {0, 0, 1, 4, QStringLiteral("演示中学, \"实验\"校区 初一(2)班")},
        {2, 0, 1, 2, QStringLiteral("节次\\星期")},
        {2, 2, 1, 1, QStringLiteral("星期一")},
        {3, 0, 2, 1, QStringLiteral("上\r\n午")},
        {3, 1, 1, 1, QStringLiteral("第1节")},
        {4, 3, 1, 1, SampleLesson(1, 1, 1)},
    };
    for (const Expect &e : cells) {
        const TReportGridCell *cell = grid.At(e.row, e.col);
        ASSERT_NE(cell, nullptr) << e.row << "," << e.col;
        EXPECT_EQ(cell->Text, e.text) << e.row << "," << e.col;
        EXPECT_EQ(cell->RowSpan, e.rowSpan) << e.row << "," << e.col;
        EXPECT_EQ(cell->ColSpan, e.colSpan) << e.row << "," << e.col;
    }
    // Places covered by a joined cell hold null, here under the diagonal and under the caption, so
    // users of the grid must expect null inside it.
    EXPECT_EQ(grid.At(2, 1), nullptr);
    EXPECT_EQ(grid.At(4, 0), nullptr);
}

TEST_F(ReportExports, PdfHasAPagePerClassTitleCreatorAndTheTexts)
{
    const TReportExportResult result = Export(TReportExportFormat::Pdf, QStringLiteral("课程表.pdf"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Files, QStringList{Path(QStringLiteral("课程表.pdf"))});
    // An empty answer means that pdfinfo failed or isn't installed; unlike the order print test,
    // this one then fails instead of being skipped.
    const QString meta = RunTool(QStringLiteral("pdfinfo"), {Path(QStringLiteral("课程表.pdf"))});
    ASSERT_FALSE(meta.isEmpty()) << "pdfinfo failed";
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+班级课程表\\n"))))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Creator:\\s+admin\\n"))))
        << meta.toStdString();
    const QByteArray bytes = Read(Path(QStringLiteral("课程表.pdf")));
    // Looks in the raw bytes, so the metadata packet has to be stored uncompressed.
    EXPECT_TRUE(bytes.contains("<pdf:Producer>ascompany</pdf:Producer>"));
    EXPECT_TRUE(bytes.contains("<rdf:li>admin</rdf:li>"));
    for (int i = 0; i < kSampleClasses; ++i) {
        // First and last page are the same number, so each class must be found on its own page and
        // not just somewhere in the document.
        const QString page = RunTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(i + 1),
                                      QStringLiteral("-l"), QString::number(i + 1),
                                      Path(QStringLiteral("课程表.pdf")), QStringLiteral("-")});
        EXPECT_TRUE(page.contains(SampleClassName(i))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("第1节"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("星期二"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("张%1").arg(i))) << page.toStdString();
        // Compares the subject alone, the part before the line break, since the extracted layout
        // puts the teacher on another line.
        EXPECT_TRUE(page.contains(SampleLesson(i, 1, 1).section(QLatin1Char('\r'), 0, 0)))
            << page.toStdString();
    }
}

TEST_F(ReportExports, XlsxHasASheetPerPageWithTheCellsAndJoins)
{
    const TReportExportResult result = Export(TReportExportFormat::Xlsx, QStringLiteral("课程表.xlsx"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    TXLShelper book;
    ASSERT_TRUE(book.LoadFromFile(Path(QStringLiteral("课程表.xlsx")))) << book.LastError().toStdString();
    ASSERT_EQ(book.SheetCount(), kSampleClasses);
    for (int i = 0; i < kSampleClasses; ++i) {
        // Sheets and cells count from 1 here, so GetCellText(3, 1) is the grid's (2, 0). The merge
        // ranges further down count from 0.
        book.SelectSheet(i + 1);
        EXPECT_EQ(book.CurrentSheet()->Name, SampleClassName(i)); // the record each page was started for
        EXPECT_EQ(book.GetCellText(1, 1), QStringLiteral("演示中学, \"实验\"校区 ") + SampleClassName(i));
        EXPECT_EQ(book.GetCellText(3, 1), QStringLiteral("节次\\星期"));
        EXPECT_EQ(book.GetCellText(3, 4), QStringLiteral("星期二"));
        // Both sides lose their carriage returns, so the test accepts a line break stored as a
        // line feed alone.
        EXPECT_EQ(book.GetCellText(5, 3).remove(QLatin1Char('\r')),
                  SampleLesson(i, 1, 0).remove(QLatin1Char('\r')));
        const QVector<TXLRange> &merges = book.CurrentSheet()->Merges;
        auto has = [&merges](int r1, int c1, int r2, int c2) {
            for (const TXLRange &m : merges)
                if (m.row1 == r1 && m.col1 == c1 && m.row2 == r2 && m.col2 == c2)
                    return true;
            return false;
        };
        // In order: the title over four columns, the diagonal over two, and the caption over two
        // rows. The size check then rules out further merges.
        EXPECT_TRUE(has(0, 0, 0, 3));
        EXPECT_TRUE(has(2, 0, 2, 1));
        EXPECT_TRUE(has(3, 0, 4, 0));
        EXPECT_EQ(merges.size(), 3);
    }
}

TEST_F(ReportExports, XlsxSheetsPrintAsOnePageEachTurnedAsTheirPage)
{
    // Changes just the page size, not the placed objects, because the test is about the sheet's
    // print settings.
    for (TReportPage &page : doc.Pages)
        std::swap(page.WidthMm, page.HeightMm); // turned: landscape
    const TReportExportResult result = Export(TReportExportFormat::Xlsx, QStringLiteral("课程表.xlsx"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const QByteArray bytes = Read(Path(QStringLiteral("课程表.xlsx")));
    TXLShelper book;
    ASSERT_TRUE(book.LoadFromFile(Path(QStringLiteral("课程表.xlsx")))) << book.LastError().toStdString();
    ASSERT_EQ(book.SheetCount(), kSampleClasses);
    TZipArchive zip(bytes);
    for (int i = 0; i < kSampleClasses; ++i) {
        book.SelectSheet(i + 1);
        EXPECT_EQ(book.CurrentSheet()->Name, SampleClassName(i));
        QByteArray xml;
        // The print settings are read from the sheet's XML itself, whose files are numbered from 1
        // like the sheets.
        ASSERT_TRUE(zip.Read("xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml", xml, 1 << 24));
        EXPECT_TRUE(xml.contains("<pageSetUpPr fitToPage=\"1\"/>")) << xml.left(600).toStdString();
        EXPECT_TRUE(xml.contains("orientation=\"landscape\"")) << i;
        // One page wide and one page tall: the writer leaves out the ones.
        EXPECT_FALSE(xml.contains("fitToWidth=")) << i;
        EXPECT_FALSE(xml.contains("fitToHeight=")) << i;
    }
}

TEST_F(ReportExports, SpreadsheetXmlUsesTheSameGridWithMerges)
{
    const TReportExportResult result = Export(TReportExportFormat::Xml, QStringLiteral("课程表.xml"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    QXmlStreamReader xml(Read(Path(QStringLiteral("课程表.xml"))));
    int sheets = 0, across = 0, down = 0;
    QStringList texts;
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    // Goes through the start tags and adds up the merge attributes, so the totals check every page
    // at once without depending on the position of a cell.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Worksheet"))
            ++sheets;
        if (xml.name() == QLatin1String("Cell")) {
            // The attribute holds the additional cells, 3 for a title over four columns. On a cell
            // without it the value is empty and counts as 0.
            across += xml.attributes().value(ss, QStringLiteral("MergeAcross")).toInt();
            down += xml.attributes().value(ss, QStringLiteral("MergeDown")).toInt();
        }
        // readElementText moves the reader on to the end tag, so it comes after the tests that
        // look at the current element.
        if (xml.name() == QLatin1String("Data"))
            texts << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(sheets, kSampleClasses);
    // For three classes that makes 3 * (3 + 1) = 12.
    EXPECT_EQ(across, kSampleClasses * (3 + 1)); // title over 4 columns, diagonal over 2
    EXPECT_EQ(down, kSampleClasses * 1);         // the caption over two periods
    for (int i = 0; i < kSampleClasses; ++i) {
        EXPECT_TRUE(texts.contains(QStringLiteral("演示中学, \"实验\"校区 ") + SampleClassName(i)));
        // The XML reader delivers the line break as a bare line feed, so the expected lesson is
        // converted before comparing.
        EXPECT_TRUE(
            texts.contains(SampleLesson(i, 0, 1).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    }
}

TEST_F(ReportExports, CsvIsUtf8WithBomAndQuotesWhatNeedsIt)
{
    const TReportExportResult result = Export(TReportExportFormat::Csv, QStringLiteral("课程表.csv"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const QByteArray bytes = Read(Path(QStringLiteral("课程表.csv")));
    // Asserted because mid(3) below cuts off exactly these three bytes; without the mark it would
    // eat the first characters of the title.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The title is quoted with its inner quotes doubled, and the three columns it covers follow as
    // empty fields.
    EXPECT_TRUE(bytes.contains("\"演示中学, \"\"实验\"\"校区 初一(1)班\",,,\r\n"));
    const QVector<QStringList> records = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    // Five grid rows per class, with the empty gap row written as a record as well. Class 2
    // therefore starts at record 5.
    ASSERT_EQ(records.size(), 5 * kSampleClasses);
    for (const QStringList &r : records)
        EXPECT_EQ(r.size(), 4);
    EXPECT_EQ(records[5][0], QStringLiteral("演示中学, \"实验\"校区 初一(2)班"));
    EXPECT_EQ(records[5 + 2][0], QStringLiteral("节次\\星期"));
    // The line break inside the quoted caption must not end the record.
    EXPECT_EQ(records[5 + 3][0], QStringLiteral("上\r\n午"));
    EXPECT_EQ(records[5 + 4][3], SampleLesson(1, 1, 1));
    // The place covered by the caption stays empty instead of repeating its text.
    EXPECT_EQ(records[5 + 4][0], QString());
}

TEST_F(ReportExports, DocxHoldsATablePerPageWithPageBreaks)
{
    const TReportExportResult result = Export(TReportExportFormat::Docx, QStringLiteral("课程表.docx"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    // No working file may be left next to the finished document.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("课程表.docx.part"))));
    const QByteArray bytes = Read(Path(QStringLiteral("课程表.docx")));
    TZipArchive zip(bytes);
    ASSERT_TRUE(zip.IsOpen());
    EXPECT_TRUE(zip.Has("[Content_Types].xml"));
    EXPECT_TRUE(zip.Has("_rels/.rels"));
    QByteArray body;
    ASSERT_TRUE(zip.Read("word/document.xml", body, 10 << 20));
    EXPECT_EQ(body.count("<w:tbl>"), kSampleClasses);
    // Breaks stand between the pages, so three pages have two and no blank page follows the last.
    EXPECT_EQ(body.count("<w:br w:type=\"page\"/>"), kSampleClasses - 1);
    // Only the title spans four columns, and only the caption starts a vertical merge, so each
    // count equals the number of pages.
    EXPECT_EQ(body.count("<w:gridSpan w:val=\"4\"/>"), kSampleClasses);
    EXPECT_EQ(body.count("<w:vMerge w:val=\"restart\"/>"), kSampleClasses);
    QXmlStreamReader xml(body);
    QString text;
    // The bar after each text element keeps neighbours apart. The caption's expected "上|午|" shows
    // that its line break splits it into two text elements.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t"))
            text += xml.readElementText() + QLatin1Char('|');
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    for (int i = 0; i < kSampleClasses; ++i) {
        EXPECT_TRUE(text.contains(SampleClassName(i)));
        EXPECT_TRUE(text.contains(QStringLiteral("张%1").arg(i)));
    }
    EXPECT_TRUE(text.contains(QStringLiteral("上|午|")));
}

// Several pages give numbered files, and a document of one page keeps the name it was given.
TEST_F(ReportExports, ImagesAreOnePerPageAt150Dpi)
{
    const struct {
        TReportExportFormat format;
        const char *suffix;
    } cases[] = {{TReportExportFormat::Jpeg, "jpg"},
                 {TReportExportFormat::Bmp, "bmp"},
                 {TReportExportFormat::Tiff, "tif"},
                 {TReportExportFormat::Png, "png"}};
    for (const auto &c : cases) {
        const QString suffix = QString::fromLatin1(c.suffix);
        const TReportExportResult result = Export(c.format, QStringLiteral("课程表.") + suffix);
        ASSERT_TRUE(result.Ok) << c.suffix << ": " << result.Error.toStdString();
        ASSERT_EQ(result.Files.size(), kSampleClasses) << c.suffix;
        for (int i = 0; i < kSampleClasses; ++i) {
            // The number goes between name and suffix and starts at 1: 课程表_1.jpg to 课程表_3.jpg.
            EXPECT_EQ(result.Files[i], Path(QStringLiteral("课程表_%1.%2").arg(i + 1).arg(suffix)));
            QImage img(result.Files[i]);
            ASSERT_FALSE(img.isNull()) << c.suffix;
            // A4 at 150 dpi: 210 / 25.4 * 150 is about 1240.2 wide and 297 / 25.4 * 150 about
            // 1753.9 high. The tolerance of 1 allows for rounding either way.
            EXPECT_NEAR(img.width(), 210 / 25.4 * 150, 1) << c.suffix;
            EXPECT_NEAR(img.height(), 297 / 25.4 * 150, 1) << c.suffix;
            EXPECT_TRUE(Screenshot::notBlank(img)) << c.suffix;
        }
    }
    // A copy of the first page alone, to reach the case without a number in the name.
    TReportDocument one;
    one.Pages.append(doc.Pages.first());
    const TReportExportResult single =
        ExportReport(one, TReportExportFormat::Png, Path(QStringLiteral("一页.png")));
    ASSERT_TRUE(single.Ok);
    EXPECT_EQ(single.Files, QStringList{Path(QStringLiteral("一页.png"))});
}

// Runs three refusals for each offered format, so a newly added one is covered without changing
// the test.
TEST_F(ReportExports, RefusesNothingToWriteAndUnwritablePlaces)
{
    for (TReportExportFormat format : ReportExportFormats()) {
        const QString caption = ReportExportCaption(format);
        const TReportExportResult empty = ExportReport(TReportDocument(), format, Path(QStringLiteral("x")));
        EXPECT_FALSE(empty.Ok) << caption.toStdString();
        EXPECT_EQ(empty.Error, QStringLiteral("报表没有可导出的页面，操作被取消"));
        // A name made of blanks counts as no name and is refused with its own message.
        const TReportExportResult noName = ExportReport(doc, format, QStringLiteral("  "));
        EXPECT_EQ(noName.Error, QStringLiteral("请指定导出的文件名，操作被取消"));
        // The directory doesn't exist, so opening the file fails whichever writer is used.
        const QString bad = Path(QStringLiteral("没有的目录/报表.") + ReportExportSuffix(format));
        const TReportExportResult failed = ExportReport(doc, format, bad);
        EXPECT_FALSE(failed.Ok) << caption.toStdString();
        EXPECT_TRUE(failed.Error.startsWith(QStringLiteral("无法写入文件["))) << failed.Error.toStdString();
        // said once, whichever writer refused
        EXPECT_EQ(failed.Error.count(QStringLiteral("无法写入文件[")), 1) << failed.Error.toStdString();
        EXPECT_TRUE(failed.Files.isEmpty());
    }
}

// No file may grow for the scope: every write fails as on a full disk.
class TNoFileGrowth
{
public:
    // The limit holds for the whole process, so an object should live just for the export under
    // test. The signal is ignored first, because by default SIGXFSZ ends the process; ignored, the
    // write fails with an error that the export can report.
    TNoFileGrowth()
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        // Lowers the soft limit and keeps the hard one, which lets the destructor raise it again
        // without special rights.
        small.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TNoFileGrowth()
    {
        // Undoes the steps in reverse: the limit is lifted before the signal gets its old handling
        // back.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

// A disk that refuses every write, and one that fills up in the middle of
// the file, where the write that crosses the end stores part of its bytes
// and answers no error.
TEST_F(ReportExports, AFailedExportLeavesTheEarlierFileAsItWas)
{
    // The lambdas keep the failing disk alive for one export; it is gone again before the results
    // are checked and files removed.
    const auto noGrowth = [this](TReportExportFormat format, const QString &name) {
        TNoFileGrowth full;
        return Export(format, name);
    };
    const auto cutShort = [this](TReportExportFormat format, const QString &name) {
        TFullDisk full(200, 150);
        return Export(format, name);
    };
    struct Disk {
        const char *name;
        std::function<TReportExportResult(TReportExportFormat, const QString &)> exportOn;
        // Each disk names its own formats, and the one that cuts a write short is run with three
        // of the five.
        QVector<TReportExportFormat> formats;
    };
    const Disk disks[] = {
        {"no file grows",
         noGrowth,
         {TReportExportFormat::Pdf, TReportExportFormat::Xlsx, TReportExportFormat::Xml,
          TReportExportFormat::Csv, TReportExportFormat::Docx}},
        {"cut short",
         cutShort,
         {TReportExportFormat::Pdf, TReportExportFormat::Xml, TReportExportFormat::Csv}},
    };
    for (const Disk &disk : disks) {
        for (TReportExportFormat format : disk.formats) {
            const QString caption = ReportExportCaption(format);
            SCOPED_TRACE(disk.name + (": " + caption.toStdString()));
            const QString name = QStringLiteral("课程表.") + ReportExportSuffix(format);
            {
                // The inner block closes the file, so the earlier content is on disk before the
                // export starts.
                QFile earlier(Path(name));
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("earlier");
            }
            const TReportExportResult result = disk.exportOn(format, name);
            EXPECT_FALSE(result.Ok);
            EXPECT_TRUE(result.Error.startsWith(QStringLiteral("无法写入文件[")))
                << result.Error.toStdString();
            // A write cut short sets no error, and the generic text for that is "Unknown error".
            // The export has to notice the missing bytes and give a reason itself.
            EXPECT_FALSE(result.Error.contains(QStringLiteral("Unknown error")))
                << result.Error.toStdString();
            EXPECT_EQ(Read(Path(name)), QByteArray("earlier"));
            // Hidden files are listed too, since the temporary names start with a dot. The earlier
            // file must be the only entry.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
            // Clears the directory, so that the next format's listing starts from nothing.
            QFile::remove(Path(name));
        }
    }
}

TEST_F(ReportExports, AFailedImageExportLeavesTheEarlierImagesAsTheyWere)
{
    for (TReportExportFormat format : {TReportExportFormat::Jpeg, TReportExportFormat::Bmp,
                                       TReportExportFormat::Tiff, TReportExportFormat::Png}) {
        const QString suffix = ReportExportSuffix(format);
        SCOPED_TRACE(suffix.toStdString());
        // Only the first page has an earlier image. That tests both sides: an existing file keeps
        // its content, and no new file appears for pages 2 and 3.
        const QString first = QStringLiteral("课程表_1.") + suffix;
        {
            QFile earlier(Path(first));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        TReportExportResult result;
        {
            // The limit covers the export alone, and result is declared outside the block to
            // outlive it.
            TNoFileGrowth full;
            result = Export(format, QStringLiteral("课程表.") + suffix);
        }
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Error.startsWith(QStringLiteral("无法写入文件["))) << result.Error.toStdString();
        EXPECT_EQ(Read(Path(first)), QByteArray("earlier"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{first});
        QFile::remove(Path(first));
    }
}

TEST_F(ReportExports, AnExportRemovesWhatInterruptedExportsOfItsFileLeft)
{
    for (TReportExportFormat format : {TReportExportFormat::Xlsx, TReportExportFormat::Docx}) {
        const QString name = QStringLiteral("课程表.") + ReportExportSuffix(format);
        SCOPED_TRACE(name.toStdString());
        // The leftover of an export with another name. It looks just like the ones to be removed,
        // so its survival shows that the clean-up goes by the target's name.
        const QString other =
            QStringLiteral(".其他.") + ReportExportSuffix(format) + QStringLiteral(".a1B2c3");
        // Three leftovers belong to this target: two hidden ones that differ in their random
        // ending, and one with the suffix .part.
        for (const QString &left :
             {QLatin1Char('.') + name + QStringLiteral(".a1B2c3"),
              QLatin1Char('.') + name + QStringLiteral(".Zz09Yy"), name + QStringLiteral(".part"), other}) {
            QFile f(Path(left));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("left");
        }
        const TReportExportResult result = Export(format, name);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Both lists are sorted, so the comparison doesn't depend on the order in which the
        // directory is listed.
        entries.sort();
        QStringList expected{other, name};
        expected.sort();
        EXPECT_EQ(entries, expected);
        QFile::remove(Path(name));
        QFile::remove(Path(other));
    }
}

TEST_F(ReportExports, AnExportLeavesTheHiddenFileOfARunningExportOfItsFileAlone)
{
    for (TReportExportFormat format : {TReportExportFormat::Xlsx, TReportExportFormat::Docx}) {
        const QString name = QStringLiteral("课程表.") + ReportExportSuffix(format);
        SCOPED_TRACE(name.toStdString());
        // The first export has reserved its hidden file and is writing it.
        TReplacingFile running(Path(name));
        // Open reserves the hidden temporary file, which is what tells a running export from the
        // abandoned files of the previous test.
        QString error;
        ASSERT_TRUE(running.Open(error)) << error.toStdString();
        {
            // Writes through a second handle, so that the content can be recognised after the
            // rename.
            QFile f(running.TempName());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("running");
        }
        // A complete export to the same name while the first is still open; it must succeed and
        // not take the first one's temporary file for a leftover.
        const TReportExportResult second = Export(format, name);
        ASSERT_TRUE(second.Ok) << second.Error.toStdString();
        EXPECT_GT(QFileInfo(Path(name)).size(), 0);
        // Its file was not cleared away as a leftover: what it wrote is renamed over.
        ASSERT_TRUE(running.Commit(error)) << error.toStdString();
        // The export that commits last wins, so the second export's document has been replaced,
        // and the listing shows that neither left a temporary file.
        EXPECT_EQ(Read(Path(name)), QByteArray("running"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QFile::remove(Path(name));
    }
}

TEST(ReportExportFormats, NineFormatsWithCaptionsFiltersAndSuffixes)
{
    const QVector<TReportExportFormat> formats = ReportExportFormats();
    ASSERT_EQ(formats.size(), 9);
    QStringList suffixes;
    for (TReportExportFormat f : formats)
        suffixes << ReportExportSuffix(f);
    // Pins the order as well as the suffixes, so a new format has to be entered here at its place
    // in the list.
    EXPECT_EQ(suffixes.join(QLatin1Char(',')), QStringLiteral("pdf,xlsx,xml,csv,docx,jpg,bmp,tif,png"));
    EXPECT_EQ(ReportExportFilter(TReportExportFormat::Pdf), QStringLiteral("PDF 文件(*.pdf)"));
}
