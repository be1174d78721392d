// Texts written to xlsx read back exactly as they were; a text an xlsx cell
// cannot hold is refused with the cell named, and nothing is written.
#include "core/xls/WorkbookLoader.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Writes awkward texts to an xlsx file in a temporary folder and compares what the loader reads
// back, then hands the writer texts it must refuse. Both tests build their cells with TextCell.
// The first keeps its cases in one workbook and matches them by row, so writing and reading must
// walk the same table in the same order. The second takes a new workbook and folder for each case,
// because one bad cell refuses the whole file.
TXLCell TextCell(const QString &text)
{
    TXLCell c;
    c.kind = TXLCell::Text;
    c.text = text;
    return c;
}

TEST(TextRoundTrip, TextsReadBackUnchanged)
{
    // Exactly at the limit of 32,767: 32,766 Chinese characters and one x. The differing last
    // character shows up a text cut by one, and a limit counted in UTF-8 bytes would refuse it.
    const QString longest = QString(32766, QChar(0x8BFE)) + QLatin1Char('x'); // 32,767 characters
    // In xlsx, _x0041_ spells the character A, so a text that really holds those seven characters
    // comes back as A unless its first underscore is itself escaped as _x005F_.
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"escape sequence", QStringLiteral("_x0041_")},
        {"escaped underscore", QStringLiteral("_x005F_")},
        {"lower-case hex", QStringLiteral("a_x00e9_b")},
        {"two in a row", QStringLiteral("_x0041__x0042_")},
        {"inside underscores", QStringLiteral("__x0041__")},
        {"upper-case X is no escape", QStringLiteral("_X0041_")},
        {"three digits", QStringLiteral("_x041_")},
        {"not hex", QStringLiteral("_x00G1_")},
        {"unfinished", QStringLiteral("_x0041")},
        {"carriage return", QStringLiteral("a\rb")},
        {"CR LF", QStringLiteral("a\r\nb")},
        {"tab and line feed", QStringLiteral("a\tb\nc")},
        {"control characters", QStringLiteral("\x01x\x1f")},
        {"XML specials", QStringLiteral("<a href=\"x\">&amp;</a> 'q'")},
        {"spaces kept", QStringLiteral("  两端空格  ")},
        {"percent signs", QStringLiteral("第%1列 %8")},
        {"outside the BMP", QStringLiteral("😀𠀀")},
        {"32,767 characters", longest},
        {"long with escapes", QString(4000, QLatin1Char('y')) + QStringLiteral("_x0041_")},
    };
    TXLWorkbook book;
    TXLSheet *sheet = book.AddSheet(QStringLiteral("文字"));
    int row = 0;
    for (const auto &c : cases)
        sheet->SetCell(row++, 1, TextCell(c.text));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xlsx"));
    QString msg;
    ASSERT_TRUE(WriteXlsx(book, file, msg)) << msg.toStdString();
    TXLWorkbook in;
    ASSERT_TRUE(LoadWorkbookFromFile(file, in, msg)) << msg.toStdString();
    ASSERT_EQ(in.SheetCount(), 1);
    row = 0;
    for (const auto &c : cases) {
        const TXLCell *cell = in.Sheet(0)->Cell(row++, 1);
        ASSERT_NE(cell, nullptr) << c.what;
        EXPECT_EQ(cell->kind, TXLCell::Text) << c.what;
        // Compared with == inside EXPECT_TRUE so that a failure prints at most 60 characters, not
        // two texts of up to 32,767.
        EXPECT_TRUE(cell->text == c.text) << c.what << ": " << cell->text.left(60).toStdString();
    }
}

TEST(TextRoundTrip, UnwritableTextsAreRefusedNamingTheCell)
{
    // The last case is 4681 x 7 = 32,767 characters, which fits as it stands. Escaping turns each
    // leading underscore into seven characters, so every group grows to 13 and the total to 4681 x
    // 13 = 60,853.
    const struct {
        const char *what;
        QString text;
        const char *message;
    } cases[] = {
        {"32,768 characters", QString(32768, QLatin1Char('a')),
         "工作表[名单]第3行第2列的文字有32768个字符，超过xlsx单元格的上限32767个字符，文件未写入"},
        {"NUL inside", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"),
         "工作表[名单]第3行第2列的文字含有空字符(NUL)，xlsx文件无法保存，文件未写入"},
        {"NUL alone", QString(QChar(0)),
         "工作表[名单]第3行第2列的文字含有空字符(NUL)，xlsx文件无法保存，文件未写入"},
        {"escapes past the limit",
         QString(4681, QLatin1Char('_')).replace(QLatin1Char('_'), QStringLiteral("_x0041_")),
         "工作表[名单]第3行第2列的文字含有的“_"
         "x”序列和控制字符须转义保存，保存后有60853个字符，超过xlsx单元格的上限"
         "32767个字符，文件未写入"},
    };
    for (const auto &c : cases) {
        TXLWorkbook book;
        TXLSheet *sheet = book.AddSheet(QStringLiteral("名单"));
        sheet->SetCell(0, 0, TextCell(QStringLiteral("姓名")));
        // Indexes count from 0 and messages from 1, so (2, 1) is reported as row 3, column 2.
        sheet->SetCell(2, 1, TextCell(c.text));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.xlsx"));
        {
            // The block closes the file, and so flushes it, before WriteXlsx runs.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QString msg;
        EXPECT_FALSE(WriteXlsx(book, file, msg)) << c.what;
        EXPECT_EQ(msg, QString::fromUtf8(c.message)) << c.what;
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old")) << c.what; // the old file stays
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.what; // no temp left
    }
}

} // namespace
