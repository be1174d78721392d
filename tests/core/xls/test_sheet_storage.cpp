// The sheet's cell store: cells written in any order read back in row-major
// order, replaced in place, found from any key; a watched read reports its
// progress and stops when told, leaving the workbook empty.
#include "XlsTestUtil.h"
#include "core/xls/XLShelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TXLCell TextCell(const char *text)
{
    TXLCell c;
    c.kind = TXLCell::Text;
    c.text = QString::fromUtf8(text);
    return c;
}

QStringList Walk(const TXLSheet &sheet)
{
    QStringList out;
    for (const auto &[key, cell] : sheet.Cells())
        out << QStringLiteral("%1,%2=%3").arg(TXLSheet::RowOf(key)).arg(TXLSheet::ColOf(key)).arg(cell.text);
    return out;
}

TEST(SheetStorage, AnyWriteOrderReadsRowMajor)
{
    TXLSheet sheet(QStringLiteral("S"));
    // Appends, a row before the others, a cell inside a row, a replacement.
    const struct {
        int row, col;
        const char *text;
    } writes[] = {{2, 3, "c"}, {2, 7, "d"}, {5, 0, "e"},        {0, 4, "a"},
                  {2, 1, "b"}, {2, 7, "D"}, {16383, 16383, "z"}};
    for (const auto &w : writes)
        sheet.SetCell(w.row, w.col, TextCell(w.text));
    EXPECT_EQ(Walk(sheet), (QStringList{QStringLiteral("0,4=a"), QStringLiteral("2,1=b"),
                                        QStringLiteral("2,3=c"), QStringLiteral("2,7=D"),
                                        QStringLiteral("5,0=e"), QStringLiteral("16383,16383=z")}));
    EXPECT_EQ(sheet.CellCount(), 6);
    EXPECT_EQ(sheet.UsedRowCount(), 16384);
    EXPECT_EQ(sheet.UsedColCount(), 16384);
    ASSERT_NE(sheet.Cell(2, 7), nullptr);
    EXPECT_EQ(sheet.Cell(2, 7)->text, QStringLiteral("D"));
    EXPECT_EQ(sheet.Cell(2, 2), nullptr);
    EXPECT_EQ(sheet.Cell(3, 0), nullptr);
    EXPECT_EQ(sheet.Cell(-1, 0), nullptr);

    // lower_bound: on a cell, between cells of a row, past a row's last cell, past the end.
    const struct {
        int row, col;
        const char *first; // nullptr: the end
    } bounds[] = {{2, 3, "c"},        {2, 2, "c"}, {2, 8, "e"},
                  {1, 0, "b"},        {0, 0, "a"}, {16383, 16384 - 1, "z"},
                  {20000, 0, nullptr}};
    for (const auto &b : bounds) {
        const auto it = sheet.Cells().lower_bound(TXLSheet::Key(b.row, b.col));
        if (!b.first)
            EXPECT_TRUE(it == sheet.Cells().end()) << b.row << "," << b.col;
        else
            EXPECT_EQ(it->second.text, QString::fromUtf8(b.first)) << b.row << "," << b.col;
    }

    // An empty cell made by CellRef counts as stored but not as used.
    TXLSheet other(QStringLiteral("T"));
    other.CellRef(9, 9).style = 1;
    other.SetCell(1, 2, TextCell("x"));
    EXPECT_EQ(other.CellCount(), 2);
    EXPECT_EQ(other.UsedRowCount(), 2);
    EXPECT_EQ(other.UsedColCount(), 3);
}

TEST(SheetStorage, WatchedReadReportsAndStops)
{
    QByteArray rows;
    for (int r = 1; r <= 3000; ++r)
        rows +=
            "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(XlsTest::Zip(XlsTest::MinimalParts(rows)));
    f.close();

    // Told every kXLWatchEvery cells while it goes on.
    QList<qint64> told;
    TXLShelper xls;
    xls.Workbook().SetReadWatch([&told](qint64 cells) {
        told << cells;
        return true;
    });
    ASSERT_TRUE(xls.LoadFromFile(path)) << xls.LastError().toStdString();
    EXPECT_EQ(told, (QList<qint64>{kXLWatchEvery, 2 * kXLWatchEvery}));
    xls.SelectSheet(1);
    EXPECT_EQ(xls.UsedRowCount(), 3000);

    // Answering false stops the read: nothing is kept, and the text says why.
    xls.Workbook().SetReadWatch([](qint64) { return false; });
    EXPECT_FALSE(xls.LoadFromFile(path));
    EXPECT_EQ(xls.LastError(), TXLShelper::ReadStoppedText());
    EXPECT_EQ(xls.SheetCount(), 0);
    EXPECT_EQ(xls.CurrentSheet(), nullptr);
}

} // namespace
