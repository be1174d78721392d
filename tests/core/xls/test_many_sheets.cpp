// A workbook of thousands of sheets: read in one pass over its package (the
// time goes with what is read), the first sheet alone when asked, and a
// stop asked for while its sheets are read ends the read, though no sheet
// holds cells enough to be reported on its own.
#include "XlsTestUtil.h"
#include "core/xls/XLShelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

constexpr int kSheets = 5000;

class ManySheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QByteArray rows;
        for (int r = 1; r <= 3; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r * 10) +
                    "</v></c><c t=\"inlineStr\"><is><t>行" + QByteArray::number(r) + "</t></is></c></row>";
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(XlsTest::Zip(XlsTest::ManySheetParts(rows, kSheets, QByteArray(), false)));
    }
    QString path() const { return dir.filePath(QStringLiteral("many.xlsx")); }
    static void ExpectFirstSheetRows(TXLShelper &xls)
    {
        xls.SelectSheet(1);
        ASSERT_NE(xls.CurrentSheet(), nullptr);
        EXPECT_EQ(xls.CurrentSheet()->Name, QStringLiteral("S1"));
        ASSERT_EQ(xls.UsedRowCount(), 3);
        ASSERT_EQ(xls.UsedColCount(), 2);
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(xls.GetCellText(r, 1), QString::number(r * 10));
            EXPECT_EQ(xls.GetCellText(r, 2), QStringLiteral("行%1").arg(r));
        }
    }
    QTemporaryDir dir;
};

TEST_F(ManySheets, EverySheetOrTheFirstAloneIsRead)
{
    TXLShelper all;
    ASSERT_TRUE(all.LoadFromFile(path())) << all.LastError().toStdString();
    ASSERT_EQ(all.SheetCount(), kSheets);
    EXPECT_EQ(all.Workbook().Sheet(kSheets - 1)->Name, QStringLiteral("S%1").arg(kSheets));
    EXPECT_EQ(all.Workbook().Sheet(kSheets - 1)->CellCount(), 0);
    ExpectFirstSheetRows(all);

    TXLShelper first;
    first.SheetScope = TXLSheetScope::First;
    ASSERT_TRUE(first.LoadFromFile(path())) << first.LastError().toStdString();
    EXPECT_EQ(first.SheetCount(), 1);
    ExpectFirstSheetRows(first);
}

TEST_F(ManySheets, AStopDuringTheReadEndsIt)
{
    // The watch answers as the task runner's does once 取消 was pressed.
    int asked = 0;
    TXLShelper xls;
    xls.Workbook().SetReadWatch([&asked](qint64) {
        ++asked;
        return false;
    });
    EXPECT_FALSE(xls.LoadFromFile(path()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(xls.LastError(), TXLShelper::ReadStoppedText());
    EXPECT_EQ(xls.SheetCount(), 0);
}

} // namespace
