// Small workbooks that claim the whole sheet or carry many merged ranges:
// the plan reader walks the stored cells only, so each is answered at once,
// and merged ranges still fill the rows that hold a plan. Sheets after the
// first are not read.
#include "../../core/xls/XlsTestUtil.h"
#include "core/data/QMemTable.h"
#include "coursedata/TeachingPlanWorkbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QByteArray Text(const char *ref, const QString &text)
{
    return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

QByteArray Row(int r, const QByteArray &cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

// mergeCells of A1:B1 .. A<count>:B<count> plus `more`.
QByteArray Merges(int count, const QByteArray &more = {})
{
    QByteArray m = "<mergeCells>";
    for (int i = 1; i <= count; ++i)
        m += "<mergeCell ref=\"A" + QByteArray::number(i) + ":B" + QByteArray::number(i) + "\"/>";
    return m + more + "</mergeCells>";
}

QByteArray Xlsx(const QByteArray &sheetData, const QByteArray &after = {})
{
    XlsTest::TParts parts = XlsTest::MinimalParts(sheetData);
    for (auto &p : parts)
        if (p.first == QStringLiteral("xl/worksheets/sheet1.xml"))
            p.second = XlsTest::SheetXml(sheetData, after);
    return XlsTest::Zip(parts);
}

QByteArray Ods(const QByteArray &rows)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"S\">" +
        rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
    return XlsTest::Zip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                         {QStringLiteral("content.xml"), content}});
}

const QByteArray kOdsX =
    "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>";

// A list header (column 5 "课程名称") and plan rows of columns B..G.
QByteArray ListRows(int firstRow, int count)
{
    QByteArray h;
    for (int c = 0; c < 7; ++c) {
        const char ref[3] = {char('A' + c), '1', 0};
        h += Text(ref, c == 4 ? QStringLiteral("课程名称") : QStringLiteral("标题%1").arg(c + 1));
    }
    QByteArray out = Row(1, h);
    for (int i = 0; i < count; ++i) {
        const int r = firstRow + i;
        QByteArray cells;
        for (int c = 1; c < 7; ++c) {
            const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(r);
            cells += Text(ref.constData(), QStringLiteral("v%1_%2").arg(r).arg(c + 1));
        }
        out += Row(r, cells);
    }
    return out;
}

const char *const kNoClasses = "第1个工作表中没有班级的教学计划（至少需要标题行和一行班级）";

TEST(PlanWorstCases, AnsweredFromTheStoredCellsAlone)
{
    struct {
        const char *what;
        QByteArray file;
        const char *suffix;
        bool ok;
        int records;
        const char *message; // refusals: the text starts with it
    } cases[] = {
        {"one cell at XFD1048576", Xlsx(Row(1048576, Text("XFD1048576", QStringLiteral("x")))), "xlsx", false,
         0, kNoClasses},
        {"100,000 merges and a cell in the last row",
         Xlsx(Row(1048576, Text("T1048576", QStringLiteral("x"))), Merges(100000)), "xlsx", false, 0,
         kNoClasses},
        {"ods: empty rows and columns repeated up to the last cell",
         Ods("<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
             "table:number-columns-repeated=\"16384\"/></table:table-row><table:table-row><table:table-cell "
             "table:number-columns-repeated=\"16383\"/>" +
             kOdsX + "</table:table-row>"),
         "ods", false, 0, kNoClasses},
        {"ods: spans in 100,000 rows and a cell in the last row",
         Ods("<table:table-row table:number-rows-repeated=\"100000\"><table:table-cell "
             "table:number-columns-spanned=\"2\"/><table:covered-table-cell/></table:table-row>"
             "<table:table-row table:number-rows-repeated=\"948575\"><table:table-cell/></table:table-row>"
             "<table:table-row><table:table-cell table:number-columns-repeated=\"19\"/>" +
             kOdsX + "</table:table-row>"),
         "ods", false, 0, kNoClasses},
        // A department merged down to the last row fills the plan rows only,
        // not a million rows holding nothing of their own.
        {"department merged down the whole sheet",
         Xlsx(ListRows(2, 3).replace("<row r=\"2\">", "<row r=\"2\">" + Text("A2", QStringLiteral("高中部"))),
              "<mergeCells><mergeCell ref=\"A2:A1048576\"/></mergeCells>"),
         "xlsx", true, 3, nullptr},
        // A cross-tab as wide as the sheet and a hundred rows long: more
        // cells than any plan, refused before the table grows.
        {"cross-tab as wide as the sheet", Xlsx([] {
             QByteArray rows = Row(1, Text("A1", QStringLiteral("学部")) + Text("XFD1", QStringLiteral("x")));
             for (int r = 2; r <= 101; ++r)
                 rows += Row(r, Text(("A" + QByteArray::number(r)).constData(), QStringLiteral("高中部")));
             return rows;
         }()),
         "xlsx", false, 0, "第1个工作表太大"},
        // Only the first sheet holds the plan, and only it is read: 200
        // sheets of 3,000 cells after it, past the cell limit together,
        // cost nothing.
        {"a plan before 200 large sheets",
         XlsTest::Zip(XlsTest::ManySheetParts(
             [] {
                 QByteArray rows = ListRows(2, 3);
                 for (int r = 2; r <= 4; ++r) {
                     const QByteArray n = QByteArray::number(r);
                     rows.replace("<row r=\"" + n + "\">",
                                  "<row r=\"" + n + "\">" +
                                      Text(("A" + n).constData(), QStringLiteral("高中部")));
                 }
                 return rows;
             }(),
             200, Row(1, QByteArray("<c><v>1</v></c>").repeated(3000)), true)),
         "xlsx", true, 3, nullptr},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("case%1.%2").arg(++n).arg(QLatin1String(c.suffix)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        f.close();
        TQMemTable table;
        int kind = 0;
        QString msg;
        EXPECT_EQ(ReadTeachingPlanFile(path, table, kind, msg), c.ok) << c.what << ": " << msg.toStdString();
        if (c.ok) {
            EXPECT_EQ(kind, TeachingPlanKind::List) << c.what;
            ASSERT_EQ(table.RecordCount(), c.records) << c.what;
            for (table.First(); !table.Eof(); table.Next())
                EXPECT_EQ(table.FieldByName(QStringLiteral("dept_name"))->AsString(),
                          QStringLiteral("高中部"))
                    << c.what;
        } else {
            EXPECT_TRUE(msg.startsWith(QString::fromUtf8(c.message))) << c.what << ": " << msg.toStdString();
        }
    }
}

TEST(PlanWorstCases, MergesFillOnlyTheCellsTheyCover)
{
    // Class teacher merged across C2:D3 (row 3 reads C2's value in D too),
    // department in A2:A3; B3 holds its own value; E/F a plain plan.
    QByteArray rows = ListRows(2, 2);
    rows.replace("<row r=\"2\">", "<row r=\"2\">" + Text("A2", QStringLiteral("初中部")));
    rows.replace(Text("C3", QStringLiteral("v3_3")), QByteArray());
    rows.replace(Text("D3", QStringLiteral("v3_4")), QByteArray());
    rows.replace(Text("D2", QStringLiteral("v2_4")), QByteArray());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Xlsx(rows, "<mergeCells><mergeCell ref=\"A2:A3\"/><mergeCell ref=\"C2:D3\"/></mergeCells>"));
    f.close();
    TQMemTable table;
    int kind = 0;
    QString msg;
    ASSERT_TRUE(ReadTeachingPlanFile(path, table, kind, msg)) << msg.toStdString();
    ASSERT_EQ(table.RecordCount(), 2);
    const char *expected[2][4] = {{"初中部", "v2_2", "v2_3", "v2_3"}, {"初中部", "v3_2", "v2_3", "v2_3"}};
    const char *fields[4] = {"dept_name", "grade_name", "class_name", "class_teacher_name"};
    table.First();
    for (const auto &row : expected) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(table.FieldByName(QString::fromLatin1(fields[i]))->AsString(),
                      QString::fromUtf8(row[i]))
                << fields[i];
        table.Next();
    }
}

} // namespace
