// .xls workbooks are read by a program of their own: what it answers is
// checked byte by byte, and whatever goes wrong there (a crash, a hang, an
// endless or garbled answer) is a refusal here with the test process alive.
#include "XlsTestUtil.h"

#include "core/xls/WorkbookLoader.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsChildStream.h"
#include "core/xls/XlsIsolated.h"
#include "core/xls/XlsReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace XlsTest;

namespace
{

// Every sheet name and cell value of a workbook, for comparing two reads.
QStringList Dump(const TXLWorkbook &book)
{
    QStringList out;
    out << QStringLiteral("1904=%1").arg(book.Date1904);
    for (int s = 0; s < book.SheetCount(); ++s) {
        out << QStringLiteral("sheet ") + book.Sheet(s)->Name;
        for (const auto &[key, cell] : book.Sheet(s)->Cells())
            out << QStringLiteral("%1,%2 %3 %4 %5")
                       .arg(TXLSheet::RowOf(key))
                       .arg(TXLSheet::ColOf(key))
                       .arg(int(cell.kind))
                       .arg(cell.number, 0, 'g', 17)
                       .arg(cell.text);
    }
    return out;
}

TEST(XlsIsolated, ReadsTheSameAsTheLibraryInProcess)
{
    for (const char *name : {"plan_list.xls", "plan_cross.xls", "plan_merged.xls"}) {
        TXLWorkbook direct, isolated;
        QString msg;
        ASSERT_TRUE(ReadXlsFile(Fixture(QString::fromLatin1(name)), direct, msg)) << name;
        ASSERT_TRUE(ReadXlsIsolated(Fixture(QString::fromLatin1(name)), isolated, msg))
            << name << ": " << msg.toStdString();
        EXPECT_GT(direct.SheetCount(), 0) << name;
        EXPECT_EQ(Dump(isolated), Dump(direct)) << name;
    }
}

TEST(XlsIsolated, HostileFileIsRefusedWithinASecond)
{
    // The library reads past a stack buffer on these files (the first from
    // outside, the others found by fuzzing); each must cost at most the
    // reading program, and within the second allowed here.
    for (const char *name :
         {"freexl_iconv_stack_overread.xls", "freexl_iconv_overread_b.xls", "freexl_iconv_overread_c.xls"}) {
        SCOPED_TRACE(name);
        const QString path = Fixture(QString::fromLatin1(name));
        TXlsReadLimits limits;
        limits.timeoutMs = 1000;
        TXLWorkbook book;
        QString msg;
        EXPECT_FALSE(ReadXlsIsolated(path, book, msg, limits));
        EXPECT_EQ(book.SheetCount(), 0);
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_FALSE(msg.contains(QStringLiteral("超过"))) << msg.toStdString(); // refused, not timed out

        // The same through the loader, from a file and from bytes.
        EXPECT_FALSE(LoadWorkbookFromFile(path, book, msg));
        EXPECT_FALSE(msg.isEmpty());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(LoadWorkbookFromBytes(f.readAll(), book, msg));
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_EQ(book.SheetCount(), 0);
    }
}

// Stands a shell script in for the reading program.
class MisbehavingReader : public ::testing::Test
{
protected:
    void TearDown() override { SetXlsReaderProgram(QString()); }

    QString Script(const QByteArray &body)
    {
        const QString path = dir.filePath(QStringLiteral("reader%1.sh").arg(++count));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString Answer(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("answer%1").arg(++count));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    int count = 0;
};

TEST_F(MisbehavingReader, EveryFaultIsARefusal)
{
    TXLWorkbook one;
    TXLCell cell;
    cell.kind = TXLCell::Text;
    cell.text = QStringLiteral("课程");
    one.AddSheet(QStringLiteral("S"), false)->SetCell(0, 0, cell);
    const QByteArray good = EncodeXlsAnswer(one);
    const QString garbled = QStringLiteral("读取工作簿时出错，不是可读的工作簿文件");

    const struct {
        const char *what;
        QByteArray script;
        int timeoutMs;
        qint64 answerBytes;
        QString message;
    } cases[] = {
        {"crash", "kill -SEGV $$", 20000, 1 << 20, garbled},
        {"abort after a whole answer", "cat '" + Answer(good).toUtf8() + "'; kill -ABRT $$", 20000, 1 << 20,
         garbled},
        {"exit code 3 after a whole answer", "cat '" + Answer(good).toUtf8() + "'; exit 3", 20000, 1 << 20,
         garbled},
        {"answer cut short", "cat '" + Answer(good.left(good.size() - 1)).toUtf8() + "'", 20000, 1 << 20,
         garbled},
        {"garbage", "echo 'Segmentation fault'", 20000, 1 << 20, garbled},
        {"no answer", "exit 0", 20000, 1 << 20, garbled},
        {"hang", "exec sleep 30", 300, 1 << 20,
         QStringLiteral("读取工作簿超过1秒仍未完成，已停止，不是可读的工作簿文件")},
        {"hang after closing its output", "exec >&-; exec sleep 30", 300, 1 << 20,
         QStringLiteral("读取工作簿超过1秒仍未完成，已停止，不是可读的工作簿文件")},
        {"endless answer", "exec yes", 20000, 1 << 20, QStringLiteral("工作簿内容超过1MB，无法读取")},
    };
    for (const auto &c : cases) {
        SetXlsReaderProgram(Script(c.script));
        TXlsReadLimits limits;
        limits.timeoutMs = c.timeoutMs;
        limits.answerBytes = c.answerBytes;
        TXLWorkbook book;
        QString msg;
        EXPECT_FALSE(ReadXlsIsolated(Fixture(QStringLiteral("plan_list.xls")), book, msg, limits)) << c.what;
        EXPECT_EQ(msg, c.message) << c.what;
        EXPECT_EQ(book.SheetCount(), 0) << c.what;
    }

    // The script that answers whole and exits 0 is taken: the cases above
    // failed for what they did, not for being scripts.
    SetXlsReaderProgram(Script("cat '" + Answer(good).toUtf8() + "'"));
    TXLWorkbook book;
    QString msg;
    ASSERT_TRUE(ReadXlsIsolated(Fixture(QStringLiteral("plan_list.xls")), book, msg)) << msg.toStdString();
    EXPECT_EQ(Dump(book), Dump(one));

    SetXlsReaderProgram(dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(ReadXlsIsolated(Fixture(QStringLiteral("plan_list.xls")), book, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("无法启动读取.xls工作簿的程序["))) << msg.toStdString();
}

TEST(XlsIsolated, MemoryLimitIsARefusal)
{
    // Too little memory to read anything: the reading program stops, not this one.
    TXlsReadLimits limits;
    limits.memoryBytes = 1;
    TXLWorkbook book;
    QString msg;
    EXPECT_FALSE(ReadXlsIsolated(Fixture(QStringLiteral("plan_list.xls")), book, msg, limits));
    // Either the claims check sees the file cannot fit, or the library runs
    // out of memory: both are the same refusal to the user.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("工作簿太大，"))) << msg.toStdString();
    EXPECT_EQ(book.SheetCount(), 0);
}

TEST(XlsChildStream, WellFormedAnswersDecode)
{
    TXLWorkbook book;
    book.Date1904 = true;
    TXLSheet *s = book.AddSheet(QStringLiteral("第一页"), false);
    TXLCell n;
    n.kind = TXLCell::Number;
    n.number = -2.5;
    s->SetCell(0, 0, n);
    TXLCell t;
    t.kind = TXLCell::Text;
    t.text = QStringLiteral("😀 课");
    s->SetCell(0, 3, t);
    s->SetCell(kXLMaxRows - 1, kXLMaxCols - 1, n);
    book.AddSheet(QString(), false);

    TXLWorkbook back;
    QString msg;
    ASSERT_EQ(DecodeXlsAnswer(EncodeXlsAnswer(book), back, msg), TXlsAnswer::Workbook);
    EXPECT_EQ(Dump(back), Dump(book));
    EXPECT_EQ(DecodeXlsAnswer(EncodeXlsRefusal(QStringLiteral("工作簿已加密，无法读取")), back, msg),
              TXlsAnswer::Refused);
    EXPECT_EQ(msg, QStringLiteral("工作簿已加密，无法读取"));
    EXPECT_EQ(back.SheetCount(), 0);
}

TEST(XlsChildStream, MalformedAnswersAreGarbled)
{
    TXLWorkbook book;
    TXLSheet *s = book.AddSheet(QStringLiteral("S"), false);
    TXLCell t;
    t.kind = TXLCell::Text;
    t.text = QStringLiteral("ab");
    s->SetCell(1, 2, t);
    const QByteArray good = EncodeXlsAnswer(book);
    // Offsets: head 5, what 1, date1904 1, sheets 4, name 4+2, cells 4, then
    // the cell: row 4, column 2, kind 1, text length 4, text 4, tail 4.
    const int cellAt = 5 + 1 + 1 + 4 + 6 + 4;
    auto with = [&](int at, const QByteArray &bytes) {
        return QByteArray(good).replace(at, bytes.size(), bytes);
    };
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"other head", with(0, "XXXX")},
        {"unknown answer kind", with(5, "\x07")},
        {"date flag 2", with(6, "\x02")},
        {"row past the last", with(cellAt, QByteArray::fromHex("00001000"))},
        {"column past the last", with(cellAt + 4, QByteArray::fromHex("0040"))},
        {"unknown cell kind", with(cellAt + 6, "\x09")},
        {"empty cell kind", with(cellAt + 6, QByteArray(1, '\0'))},
        {"text longer than the answer", with(cellAt + 7, QByteArray::fromHex("ffffff7f"))},
        {"lone surrogate", with(cellAt + 11, QByteArray::fromHex("00d8"))},
        {"more cells than sent", with(cellAt - 4, QByteArray::fromHex("02000000"))},
        {"trailing byte", good + "x"},
        {"no tail", good.left(good.size() - 4)},
        {"blank refusal", EncodeXlsRefusal(QStringLiteral("  "))},
    };
    for (const auto &c : cases) {
        TXLWorkbook back;
        QString msg;
        EXPECT_EQ(DecodeXlsAnswer(c.data, back, msg), TXlsAnswer::Garbled) << c.what;
        EXPECT_EQ(back.SheetCount(), 0) << c.what;
        EXPECT_TRUE(msg.isEmpty()) << c.what;
    }
    // Cut anywhere, an answer is never taken.
    for (qsizetype n = 0; n < good.size(); ++n) {
        TXLWorkbook back;
        QString msg;
        EXPECT_EQ(DecodeXlsAnswer(good.left(n), back, msg), TXlsAnswer::Garbled) << n;
    }
    // Cells out of order or twice.
    TXLWorkbook two;
    TXLSheet *s2 = two.AddSheet(QStringLiteral("S"), false);
    s2->SetCell(0, 0, t);
    s2->SetCell(0, 1, t);
    QByteArray swapped = EncodeXlsAnswer(two);
    const int second = cellAt + 7 + 4 + 4;
    swapped.replace(second + 4, 2, QByteArray::fromHex("0000")); // second cell at A1 again
    TXLWorkbook back;
    QString msg;
    EXPECT_EQ(DecodeXlsAnswer(swapped, back, msg), TXlsAnswer::Garbled);
}

} // namespace
