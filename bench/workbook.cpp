// Workbooks of a large school's teaching plan: a 3,000-row x 20-column list
// written by TXLShelper, read back cell by cell, and read as a plan table.
// Targets: write under 1 s, read under 0.5 s (the "min" rows).
// The longest list the workbook limits let in (80,000 rows of up to six
// columns) read whole, as xlsx and as csv: time and peak memory against the
// unpacked size of the file (target: peak growth under 4 x). Tiny files that
// claim the whole sheet, through the plan reader: each under 1 s. The zip
// bombs of the fuzz corpus and a part of four million cells just inside the
// byte limit: each refused under 1 s and 200 MB of peak memory. Workbooks of
// 1,000, 4,000 and 10,000 small sheets, read whole and their first sheet
// alone: the time per sheet stays flat (target: under 0.2 ms).
#include "core/data/QMemTable.h"
#include "core/xls/XLShelper.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>

namespace
{

// Data rows only. WritePlan adds a header above them, so the sheet has 3,001 rows, while
// BM_ReadPlanTable expects exactly this many records.
constexpr int kRows = 3000;
constexpr int kCols = 20;

// The directory is made on the first call and removed with its contents when the process exits.
// Every benchmark shares it, so a file built by one run can be read by a later one.
QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString PlanFile()
{
    return Dir().filePath(QStringLiteral("plan.xlsx"));
}

// Fills the sheet by zero-based rows and columns: the header goes to row 0 and the data to rows 1
// to 3,000. BM_ReadList counts from 1 instead. The values depend on the row number alone, so each
// run writes the same list.
void WritePlan(const QString &fileName)
{
    static const QStringList courses = {QStringLiteral("语文"), QStringLiteral("数学"),
                                        QStringLiteral("英语"), QStringLiteral("物理"),
                                        QStringLiteral("化学"), QStringLiteral("体育")};
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("教学计划"));
    // Column 4 alone gets a real heading, because the course names go there; the others are
    // numbered from 1, so c = 5 becomes 列6.
    for (int c = 0; c < kCols; ++c)
        xls.WriteHeaderCell(c == 4 ? QStringLiteral("课程名称") : QStringLiteral("列%1").arg(c + 1), 0, c, 60,
                            true);
    // The remainders make values repeat at different rates. Row 1 gets 高2, 2班, 班主任1, 数学 and 教师1,
    // while the last column holds the row number and never repeats.
    for (int r = 1; r <= kRows; ++r) {
        xls.SetCellValue(r, 0, QStringLiteral("高中部"), 2);
        xls.SetCellValue(r, 1, QStringLiteral("高%1").arg(r % 3 + 1), 2);
        xls.SetCellValue(r, 2, QStringLiteral("%1班").arg(r % 40 + 1), 2);
        xls.SetCellValue(r, 3, QStringLiteral("班主任%1").arg(r % 40), 2);
        xls.SetCellValue(r, 4, courses[r % courses.size()], 2);
        xls.SetCellValue(r, 5, QStringLiteral("教师%1").arg(r % 200), 2);
        xls.SetCellValue(r, 6, QStringLiteral("教研组%1").arg(r % 12), 2);
        // Nine number cells per row, each from 0 to 5: row 1, column 7 gives 8 % 6 = 2.
        for (int c = 7; c < 16; ++c)
            xls.SetCellValue(r, c, (r + c) % 6, 2);
        xls.SetCellValue(r, 16, r % 7 == 0 ? QStringLiteral("是") : QString(), 2);
        xls.SetCellValue(r, 17, QStringLiteral("教室%1").arg(r % 60), 2);
        xls.SetCellValue(r, 18, 1, 2);
        xls.SetCellValue(r, 19, r, 2);
    }
    // SaveToFile takes no path, so both fields must be set before the call for the list to land
    // where the read benchmarks look for it.
    xls.FixedFileMode = true;
    xls.FixedFileName = fileName;
    if (!xls.SaveToFile())
        std::abort();
}

// Times the whole of WritePlan: building the texts, setting 60,000 data cells and saving. Each
// pass writes to the same path.
void BM_WriteList(benchmark::State &state)
{
    for (auto _ : state)
        WritePlan(PlanFile());
}

// The list is written before the loop and so stays out of the time. The load and the visit to each
// used cell are both timed.
void BM_ReadList(benchmark::State &state)
{
    WritePlan(PlanFile());
    for (auto _ : state) {
        TXLShelper xls;
        if (!xls.LoadFromFile(PlanFile()))
            std::abort();
        xls.SelectSheet(1);
        qsizetype chars = 0;
        const int rows = xls.UsedRowCount(), cols = xls.UsedColCount();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                chars += xls.GetCellText(r, c).size();
        // Uses the sum of the text lengths, so the compiler can't drop the reads that made it.
        benchmark::DoNotOptimize(chars);
    }
}

// Table, kind and message start fresh on each pass. A result that is not exactly kRows records
// stops the program, so a fast but incomplete read can't pass for a good time.
void BM_ReadPlanTable(benchmark::State &state)
{
    WritePlan(PlanFile());
    for (auto _ : state) {
        TQMemTable table;
        int kind = 0;
        QString msg;
        if (!ReadTeachingPlanFile(PlanFile(), table, kind, msg) || table.RecordCount() != kRows)
            std::abort();
    }
}

// ---- a zip written part by part, never held whole

class TZipOut
{
public:
    // The encoded path is a temporary that lives until the call ends, which is long enough for
    // zipOpen64. The 0 asks for a new archive instead of adding to an existing one.
    explicit TZipOut(const QString &path) : m_zip(zipOpen64(QFile::encodeName(path).constData(), 0)) {}
    // Closing writes the zip's central directory, so the file can't be read until this object is
    // gone. The functions that build a file rely on this: they return, and only then does the
    // caller open it.
    ~TZipOut() { zipClose(m_zip, nullptr); }
    // Opens one part; its Write calls and End must follow before the next Begin. Method 0 stores
    // the bytes as they are, otherwise they are deflated. The last argument turns on zip64 for the
    // part, whose size is not known yet at this point.
    void Begin(const char *name, bool stored = false)
    {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1);
    }
    void Write(const QByteArray &data)
    {
        zipWriteInFileInZip(m_zip, data.constData(), unsigned(data.size()));
        // Counts bytes before compression, for stored and deflated parts alike.
        m_unpacked += data.size();
    }
    void End() { zipCloseFileInZip(m_zip); }
    void Part(const char *name, const QByteArray &data, bool stored = false)
    {
        Begin(name, stored);
        Write(data);
        End();
    }
    qint64 Unpacked() const { return m_unpacked; }

private:
    zipFile m_zip;
    // Runs over all parts of the archive and is not reset by Begin, so the small frame parts count
    // too.
    qint64 m_unpacked = 0;
};

// As a QByteArray it lets the string literals around it be joined with +, which two plain literals
// can't do.
const QByteArray kMainNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Writes the parts that lead to a single sheet: the workbook names sheet S with rId1, and the
// relationships map rId1 to worksheets/sheet1.xml, relative to xl/. The caller must add that sheet
// part itself.
void XlsxFrame(TZipOut &z)
{
    z.Part("xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + kMainNs +
                                  " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                  "r:id=\"rId1\"/></sheets></workbook>");
    z.Part("xl/_rels/workbook.xml.rels",
           "<?xml version=\"1.0\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
           "Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
}

// A one-sheet xlsx of the given sheetData and what follows it.
void WriteSmallXlsx(const QString &path, const QByteArray &sheetData, const QByteArray &after = {})
{
    TZipOut z(path);
    XlsxFrame(z);
    // What follows goes after the closing sheetData tag, which is where the format places
    // mergeCells.
    z.Part("xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + kMainNs + "><sheetData>" +
                                           sheetData + "</sheetData>" + after + "</worksheet>");
}

void WriteSmallOds(const QString &path, const QByteArray &table)
{
    TZipOut z(path);
    // The OpenDocument package format wants this part first and uncompressed, so that the file
    // type can be told from the leading bytes.
    z.Part("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
    z.Part("content.xml",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
           "<office:body><office:spreadsheet><table:table table:name=\"S\">" +
               table + "</table:table></office:spreadsheet></office:body></office:document-content>");
}

// ---- a workbook of many small sheets: read whole, and its first sheet alone

QString ManySheetsFile(int sheets)
{
    // The sheet count is in the name, so the file is built once per size and serves both the whole
    // read and the first-sheet read.
    const QString file = Dir().filePath(QStringLiteral("sheets%1.xlsx").arg(sheets));
    if (QFileInfo::exists(file))
        return file;
    TZipOut z(file);
    QByteArray list, rels;
    // Both lists grow in the same pass, so that name, id and target agree: s = 7 gives sheet S7,
    // rId7 and worksheets/sheet7.xml.
    for (int s = 1; s <= sheets; ++s) {
        const QByteArray n = QByteArray::number(s);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"x\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    z.Part("xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + kMainNs +
                                  " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships\"><sheets>" +
                                  list + "</sheets></workbook>");
    z.Part("xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\"?><Relationships "
                                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                         "relationships\">" +
                                             rels + "</Relationships>");
    for (int s = 1; s <= sheets; ++s) {
        const QByteArray n = QByteArray::number(s);
        // Two rows with three cells in all; the first holds the sheet's number. The cells carry no
        // reference, so their order gives their place. BM_ManySheets checks for these two rows.
        z.Part(("xl/worksheets/sheet" + n + ".xml").constData(),
               "<?xml version=\"1.0\"?><worksheet " + kMainNs + "><sheetData><row r=\"1\"><c><v>" + n +
                   "</v></c><c><v>2</v></c></row><row r=\"2\"><c><v>3</v></c></row></sheetData></worksheet>");
    }
    return file;
}

// range(0) sheets; range(1) 0 every sheet read, 1 the first alone.
void BM_ManySheets(benchmark::State &state)
{
    const int sheets = int(state.range(0));
    const bool first = state.range(1) == 1;
    const QString file = ManySheetsFile(sheets);
    QElapsedTimer took;
    for (auto _ : state) {
        // Restarted on each pass, so the counter after the loop covers the last pass, including
        // the release of the workbook.
        took.start();
        TXLShelper xls;
        xls.SheetScope = first ? TXLSheetScope::First : TXLSheetScope::All;
        // With the scope set to First, SheetCount must be 1 even though the workbook lists
        // thousands. The scope has to be set before the load.
        if (!xls.LoadFromFile(file) || xls.SheetCount() != (first ? 1 : sheets))
            std::abort();
        xls.SelectSheet(1);
        if (xls.UsedRowCount() != 2)
            std::abort();
    }
    state.counters["sheets"] = sheets;
    // Divides by the sheets in the file, also when just the first is read. A read of 1,000 sheets
    // in 200 ms gives 200, which is the 0.2 ms target.
    state.counters["us_per_sheet"] = double(took.nsecsElapsed()) / 1000.0 / sheets;
}

// ---- a long list: number, unique name, sex, class, score, note

constexpr int kBigRows = 80000;

QString BigFile()
{
    return Dir().filePath(QStringLiteral("big.xlsx"));
}

// Writes it once; answers its unpacked size.
qint64 BigUnpacked()
{
    // -1 means not written yet. Later calls in the same process return the stored size without
    // touching the file.
    static qint64 unpacked = -1;
    if (unpacked >= 0)
        return unpacked;
    TZipOut z(BigFile());
    XlsxFrame(z);
    // Shared strings: 0-5 the header, 6-7 sexes, 8-67 classes, 68 a note, then the names.
    z.Begin("xl/sharedStrings.xml");
    QByteArray chunk = "<?xml version=\"1.0\"?><sst " + kMainNs + ">";
    // The order fixes the indexes that the sheet part uses below. A string added or moved here
    // shifts the 6, 8, 68 and 69 there.
    for (const char *h : {"序号", "姓名", "性别", "班级", "成绩", "备注", "男", "女"})
        chunk += "<si><t>" + QByteArray(h) + "</t></si>";
    // Three grades of 20 classes: c = 25 gives 高2(6)班 at index 8 + 25 = 33.
    for (int c = 0; c < 60; ++c)
        chunk +=
            "<si><t>" + QStringLiteral("高%1(%2)班").arg(c / 20 + 1).arg(c % 20 + 1).toUtf8() + "</t></si>";
    chunk += QStringLiteral("<si><t>转入</t></si>").toUtf8();
    for (int r = 0; r < kBigRows; ++r) {
        chunk += "<si><t>" + QStringLiteral("学生%1").arg(r, 7, 10, QLatin1Char('0')).toUtf8() + "</t></si>";
        // Hands the text on at about 1 MiB, so the whole part is never held in memory. The same is
        // done for the rows below.
        if (chunk.size() > (1 << 20)) {
            z.Write(chunk);
            chunk.clear();
        }
    }
    z.Write(chunk + "</sst>");
    z.End();

    z.Begin("xl/worksheets/sheet1.xml");
    // Plain assignment, not +=: the last piece of the strings part is still in chunk, though
    // already written.
    chunk = "<?xml version=\"1.0\"?><worksheet " + kMainNs + "><sheetData><row r=\"1\">";
    for (int c = 0; c < 6; ++c)
        chunk +=
            "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
    chunk += "</row>";
    // For r = 25 this writes sheet row 27: number 26, name string 94, sex string 7, class string
    // 33 and score 2.5. The row number is r + 2 because rows count from 1 and the header takes the
    // first.
    for (int r = 0; r < kBigRows; ++r) {
        const QByteArray n = QByteArray::number(r + 2);
        chunk += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + QByteArray::number(r + 1) +
                 "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + QByteArray::number(69 + r) + "</v></c><c r=\"C" +
                 n + "\" t=\"s\"><v>" + QByteArray::number(6 + r % 2) + "</v></c><c r=\"D" + n +
                 "\" t=\"s\"><v>" + QByteArray::number(8 + r % 60) + "</v></c><c r=\"E" + n + "\"><v>" +
                 QByteArray::number((r % 1000) / 10.0) + "</v></c>";
        // One row in ten has a sixth cell; the others leave it out altogether, so the rows differ
        // in length.
        if (r % 10 == 0)
            chunk += "<c r=\"F" + n + "\" t=\"s\"><v>68</v></c>";
        chunk += "</row>";
        if (chunk.size() > (1 << 20)) {
            z.Write(chunk);
            chunk.clear();
        }
    }
    z.Write(chunk + "</sheetData></worksheet>");
    z.End();
    // Read while the archive is still open; the destructor then finishes the file as the function
    // returns.
    unpacked = z.Unpacked();
    return unpacked;
}

// The resident peak counts again from what the process holds now.
void ResetPeak()
{
    // On Linux, writing 5 here sets VmHWM back to the current resident size. Where the file can't
    // be opened nothing is reset, and the peak still covers the life of the process so far.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The same list as comma-separated text; answers its size.
qint64 BigCsvSize()
{
    // Works like the static in BigUnpacked: -1 until the file has been written once.
    static qint64 size = -1;
    if (size >= 0)
        return size;
    QFile f(Dir().filePath(QStringLiteral("big.csv")));
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    QByteArray chunk = QStringLiteral("序号,姓名,性别,班级,成绩,备注\n").toUtf8();
    for (int r = 0; r < kBigRows; ++r) {
        // Gives the same values as the xlsx rows: r = 25 becomes 26,学生0000025,女,高2(6)班,2.5 and an
        // empty note. The comma before the note stays even when there is none. No inserted text
        // holds a percent sign, which a later arg could take for a place marker.
        chunk += QStringLiteral("%1,学生%2,%3,高%4(%5)班,%6,%7\n")
                     .arg(r + 1)
                     .arg(r, 7, 10, QLatin1Char('0'))
                     .arg(r % 2 ? QStringLiteral("女") : QStringLiteral("男"))
                     .arg(r % 60 / 20 + 1)
                     .arg(r % 20 + 1)
                     .arg((r % 1000) / 10.0)
                     .arg(r % 10 == 0 ? QStringLiteral("转入") : QString())
                     .toUtf8();
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    size = f.size();
    return size;
}

// Reads the file once: time, the peak resident memory over the read and
// what the workbook keeps, against the unpacked size.
void MeasureRead(benchmark::State &state, const QString &file, qint64 unpacked)
{
    // Declared outside the loop because the counters are set after it; they hold the values of the
    // last pass.
    double growth = 0, peak = 0, kept = 0;
    for (auto _ : state) {
        // Taken before the workbook exists, so all it allocates can count as growth. Memory still
        // resident from earlier benchmarks is part of this base.
        const qint64 base = StatusKb("VmRSS:");
        ResetPeak();
        TXLShelper xls;
        if (!xls.LoadFromFile(file))
            std::abort();
        xls.SelectSheet(1);
        // The header row counts as used, hence 80,001.
        if (xls.UsedRowCount() != kBigRows + 1)
            std::abort();
        // The status values are in kB, hence the 1024. They are read while xls is still alive, so
        // the kept figure includes the loaded workbook.
        peak = double(StatusKb("VmHWM:")) * 1024;
        growth = peak - double(base) * 1024;
        kept = double(StatusKb("VmRSS:") - base) * 1024;
    }
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["unpacked_MB"] = double(unpacked) / 1e6;
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["peak_growth_MB"] = growth / 1e6;
    state.counters["kept_MB"] = kept / 1e6;
    // The ratio the target of 4 applies to: a growth of 100 MB on 50 MB unpacked gives 2.
    state.counters["growth_per_unpacked"] = growth / double(unpacked);
}

void BM_ReadLongList(benchmark::State &state)
{
    // The first call builds the file, and does so before the timed loop.
    const qint64 unpacked = BigUnpacked();
    MeasureRead(state, BigFile(), unpacked);
}

void BM_ReadLongListCsv(benchmark::State &state)
{
    // Text has no packing, so the file's own size serves as the unpacked size.
    const qint64 size = BigCsvSize();
    MeasureRead(state, Dir().filePath(QStringLiteral("big.csv")), size);
}

// ---- tiny files that claim the whole sheet, read as a teaching plan

QByteArray ManyMerges(int count)
{
    // Each merge covers A and B of its own row, such as A3:B3 for i = 3, so no two overlap.
    QByteArray m = "<mergeCells count=\"" + QByteArray::number(count) + "\">";
    for (int i = 1; i <= count; ++i)
        m += "<mergeCell ref=\"A" + QByteArray::number(i) + ":B" + QByteArray::number(i) + "\"/>";
    return m + "</mergeCells>";
}

// XFD is column 16,384 and 1,048,576 the last row, the far corner of an xlsx sheet. The inline
// string saves a shared strings part.
const QByteArray kLastCell =
    "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
// Also in the last row, but in column T, the twentieth.
const QByteArray kLastRowT =
    "<row r=\"1048576\"><c r=\"T1048576\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
const QByteArray kOdsText =
    "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>";

void BM_TinyPlan(benchmark::State &state)
{
    const int which = int(state.range(0));
    // Cases 0 and 1 are xlsx and the rest ods. The switch below must write the matching format
    // under each name.
    const QString file =
        Dir().filePath(QStringLiteral("tiny%1.%2").arg(which).arg(which < 2 ? "xlsx" : "ods"));
    switch (which) {
    case 0: // one cell at XFD1048576
        WriteSmallXlsx(file, kLastCell);
        break;
    case 1: // 100,000 merges and a cell in the last row
        WriteSmallXlsx(file, kLastRowT, ManyMerges(100000));
        break;
    case 2: // the same cell in an .ods: empty rows and columns repeated up to it
        // 1,048,575 empty rows and then 16,383 empty columns put the text in the same corner as
        // kLastCell.
        WriteSmallOds(file, "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
                            "table:number-columns-repeated=\"16384\"/></table:table-row><table:table-row>"
                            "<table:table-cell table:number-columns-repeated=\"16383\"/>" +
                                kOdsText + "</table:table-row>");
        break;
    default: // 100,000 spans in an .ods and a cell in the last row
        // 100,000 + 948,575 = 1,048,575 rows come before the last one, where 19 empty cells put
        // the text in column T, as in kLastRowT.
        WriteSmallOds(file,
                      "<table:table-row table:number-rows-repeated=\"100000\"><table:table-cell "
                      "table:number-columns-spanned=\"2\"/><table:covered-table-cell/></table:table-row>"
                      "<table:table-row table:number-rows-repeated=\"948575\"><table:table-cell/>"
                      "</table:table-row><table:table-row><table:table-cell "
                      "table:number-columns-repeated=\"19\"/>" +
                          kOdsText + "</table:table-row>");
        break;
    }
    state.counters["file_bytes"] = double(QFileInfo(file).size());
    for (auto _ : state) {
        TQMemTable table;
        int kind = 0;
        QString msg;
        // Each is refused: no plan in it.
        if (ReadTeachingPlanFile(file, table, kind, msg) || msg.isEmpty())
            std::abort();
        // Puts the reader's message next to the time in the report, so the reason for each refusal
        // can be seen.
        state.SetLabel(msg.toStdString());
    }
}

// The worst a package can do inside the byte limit: one part just under
// it, of numbers only (four million cells), read until the cell limit.
QString DenseBombFile()
{
    const QString file = Dir().filePath(QStringLiteral("dense.xlsx"));
    if (QFileInfo::exists(file))
        return file;
    TZipOut z(file);
    XlsxFrame(z);
    z.Begin("xl/worksheets/sheet1.xml");
    z.Write("<?xml version=\"1.0\"?><worksheet " + kMainNs + "><sheetData>");
    // Each cell is 15 bytes, so a row takes 240,011 bytes. It stays below the sheet's 16,384
    // columns.
    const QByteArray row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(16000) + "</row>";
    // Unpacked includes the frame parts. The loop stops after 262 rows, which is 4,192,000 cells,
    // and leaves about 31 kB below 60 MiB for the closing tags.
    while (z.Unpacked() + row.size() < 60LL * 1024 * 1024)
        z.Write(row);
    z.Write("</sheetData></worksheet>");
    z.End();
    return file;
}

void BM_ZipBomb(benchmark::State &state)
{
    const QString corpus = QStringLiteral(CS_SOURCE_DIR "/fuzz/corpus/workbook/");
    // The first two files come from the source tree, whose path the build supplies as a string
    // literal. The third is built here, and only when argument 2 asks for it.
    const QString file = state.range(0) == 0   ? corpus + QStringLiteral("x01_bomb_one_part.xlsx")
                         : state.range(0) == 1 ? corpus + QStringLiteral("x02_bomb_40_sheets_one_part.xlsx")
                                               : DenseBombFile();
    double growth = 0;
    for (auto _ : state) {
        const qint64 base = StatusKb("VmRSS:");
        ResetPeak();
        TXLShelper xls;
        // Each is refused.
        if (xls.LoadFromFile(file))
            std::abort();
        // The peak is read before xls goes away and covers just the refused load, since the reset
        // came right before it.
        growth = double(StatusKb("VmHWM:") - base) * 1024;
        state.SetLabel(xls.LastError().toStdString());
    }
    state.counters["peak_growth_MB"] = growth / 1e6;
}

// Has the form ComputeStatistics expects: it gets one value per repetition and must not get an
// empty list.
double Min(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Each repetition calls the function anew with a single pass, and the min row then reports the
// best of the three.
BENCHMARK(BM_WriteList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ReadList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_ReadPlanTable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min);

// One pass, because the memory counters keep only the last one; time and memory then describe the
// same read.
BENCHMARK(BM_ReadLongList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_ReadLongListCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_ZipBomb)
    ->ArgName("file")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);
// Six runs: each of the three sizes read whole and then by its first sheet. Real time is used, in
// line with the wall clock behind us_per_sheet.
BENCHMARK(BM_ManySheets)
    ->ArgNames({"sheets", "first"})
    ->ArgsProduct({{1000, 4000, 10000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);
// The range must match the switch in BM_TinyPlan, whose default branch takes 3 and anything above.
BENCHMARK(BM_TinyPlan)
    ->ArgName("case")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

} // namespace

// The BENCHMARK lines register themselves before main starts, so none is named here. Initialize
// takes the library's own flags, such as a filter, out of the arguments before the run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
