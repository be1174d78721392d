// Text files that cannot be read as a table are refused with what is wrong
// with them, and a file that changes while it is read is refused whole
// rather than kept as far as it got.
#include "core/xls/CsvReader.h"
#include "core/xls/XLShelper.h"
#include "core/xls/XLWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace
{

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that runs `change` once, after the reader's first read from it.
class TChangingFile : public QFile
{
public:
    TChangingFile(const QString &name, std::function<void()> change)
        : QFile(name), m_change(std::move(change))
    {
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = QFile::readData(data, max);
        if (n > 0 && m_change) {
            m_change();
            m_change = nullptr;
        }
        return n;
    }

private:
    std::function<void()> m_change;
};

} // namespace

TEST(TextFiles, AFileChangedWhileReadIsRefusedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    // Three pieces of the reader's reading, in few cells.
    const QByteArray note = QByteArray("甲乙丙丁").repeated(20);
    QByteArray text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += QByteArray::number(i) + ',' + note + '\n';
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"cut short", [&] { ASSERT_TRUE(QFile::resize(path, text.size() / 3)); }},
        {"written on",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("9,乙,3\n");
         }},
        // Bytes of the rest written over while the first piece is read:
        // the half-written text must not be taken for a wrong encoding.
        {"written over",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(2 * 1024 * 1024));
             f.write(QByteArray(4096, '\xff'));
         }},
        {"touched",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(
                 f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
         }},
        {"left alone", nullptr},
    };
    for (const auto &c : cases) {
        WriteFile(path, text);
        TChangingFile file(path, c.change);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TXLWorkbook book;
        QString msg;
        const bool read = ReadCsv(file, QStringLiteral("plan"), book, msg);
        if (!c.change) {
            EXPECT_TRUE(read) << msg.toStdString();
            EXPECT_EQ(book.SheetCount(), 1);
            continue;
        }
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(msg, QStringLiteral("文件被其他程序修改，未导入：%1").arg(path)) << c.what;
        EXPECT_EQ(book.SheetCount(), 0) << c.what;
    }
}

TEST(TextFiles, WhatIsWrongWithAFileIsSaid)
{
    QTemporaryDir dir;
    const auto lines = [](const QByteArray &line, int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += line;
        return text;
    };
    // UTF-8 whose 12th and 15th lines hold bytes that are no UTF-8.
    QByteArray utf8 = lines("甲,课程,1\n", 20);
    utf8.replace(11 * 13, 3, "\xE7\x94,");
    utf8.replace(14 * 13, 1, "\xFF");
    // GB18030 (课程) with a byte that is none on its 7th line.
    QByteArray gb = lines("\xBF\xCE\xB3\xCC,1\n", 10);
    gb.replace(6 * 7 + 4, 1, "\xFF");
    const auto file = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        WriteFile(path, bytes);
        return path;
    };
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Sparse: no disk is used.
    const QString huge = file("huge.csv", QByteArray());
    ASSERT_TRUE(QFile::resize(huge, 5LL * 1024 * 1024 * 1024));

    const struct {
        QString path;
        QString message;
    } cases[] = {
        {file("nul.csv", QByteArray("a,b\n1,\0\n", 8)),
         QStringLiteral("文件含有二进制内容（空字节），不是文本表格，无法读取")},
        {file("utf8.csv", utf8), QStringLiteral("文件不是有效的UTF-8或GB18030文本（第12行），无法读取")},
        {file("gb.csv", gb), QStringLiteral("文件不是有效的UTF-8或GB18030文本（第7行），无法读取")},
        {file("marked.csv", "\xEF\xBB\xBF"
                            "a\r\nb\r\n\xC0\xAF\r\n"),
         QStringLiteral("文件第3行不是有效的UTF-8文本，无法读取")},
        {folder, QStringLiteral("[%1]是文件夹，不是文件，无法读取").arg(folder)},
        {fifo, QStringLiteral("文件[%1]不是普通文件（管道或设备），无法读取").arg(fifo)},
        {huge, CsvTooLargeMessage()},
        {dir.filePath(QStringLiteral("missing.csv")),
         QStringLiteral("文件[%1]不存在").arg(dir.filePath(QStringLiteral("missing.csv")))},
    };
    for (const auto &c : cases) {
        TXLShelper xls;
        EXPECT_FALSE(xls.LoadFromFile(c.path)) << c.path.toStdString();
        EXPECT_EQ(xls.LastError(), c.message) << c.path.toStdString();
        EXPECT_EQ(xls.SheetCount(), 0) << c.path.toStdString();
    }
    // Valid GB18030 is still read as such.
    TXLShelper xls;
    ASSERT_TRUE(xls.LoadFromFile(file("good_gb.csv", lines("\xBF\xCE\xB3\xCC,1\n", 3))))
        << xls.LastError().toStdString();
    xls.SelectSheet(1);
    EXPECT_EQ(xls.GetCellText(3, 1), QStringLiteral("课程"));
}
