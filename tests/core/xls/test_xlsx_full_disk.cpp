// An xlsx written where the disk is full: refused in the program's words
// (never the zip writer's own), the earlier file byte-identical, no file
// left beside it.
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsxWriter.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// Fills a small mounted disk almost completely, exports a workbook too big for the rest, and
// checks the message, the old file's bytes and the folder's listing. The old file must be written
// before the disk is filled.
TEST(XlsxFullDisk, AWorkbookThatDoesNotFitIsRefusedInChineseAndTheOldFileStays)
{
    TSmallDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.FilePath(QStringLiteral("课表.xlsx"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the export before");
    }
    TXLWorkbook book;
    TXLSheet *sheet = book.AddSheet(QStringLiteral("课表"));
    // 24,000 cells, each with a different text, so sharing equal strings cannot shrink the export
    // into the space left.
    for (int r = 0; r < 3000; ++r)
        for (int c = 0; c < 8; ++c) {
            TXLCell cell;
            cell.kind = TXLCell::Text;
            cell.text = QStringLiteral("第%1行第%2列的课").arg(r).arg(c);
            sheet->SetCell(r, c, cell);
        }
    disk.FillLeaving(16 * 1024);
    QString msg;
    EXPECT_FALSE(WriteXlsx(book, file, msg));
    EXPECT_EQ(msg, QStringLiteral("无法写入文件[%1]：磁盘空间不足").arg(file));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the export before"));
    // Listing hidden files too exposes a leftover temporary file under any name.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("filler"), QStringLiteral("课表.xlsx")}));
}
