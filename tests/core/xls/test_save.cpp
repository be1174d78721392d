// SaveToFile in its three modes through the dialog and opener hooks, the
// in-use refusal, ExportDataset's naming and contents.
#include "XlsTestUtil.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/util/FileUtils.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

// Drives TXLShelper's saving through hooks that stand in for the windows a user would see. SetUp
// installs lambdas that record messages, proposed names and opened files in the fixture's lists,
// and answer from its fields, so a test sets a field, saves, and then checks the lists. The
// helper's settings pick the path: a fixed file, a folder joined with a name, or the save dialog
// when neither is set. ReadBack loads a written file in a separate helper, so contents are checked
// from disk and not from memory.
class SaveModes : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QStringList messages;
    QStringList opened;
    QStringList proposals;
    QString answer; // what the save dialog answers
    // Read by the hook at the moment it is called, so a test can change it between two saves.
    bool hasProgram = true;

    void SetUp() override
    {
        // Answering OK at once keeps a message from waiting for a user; only its text is kept.
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return ID::OK;
                           },
                           {}});
        TWorkbookDialogs d;
        d.SaveFileName = [this](const QString &, const QString &proposed, const QString &) {
            proposals << proposed;
            return answer;
        };
        d.OpenFile = [this](const QString &f) {
            opened << f;
            return true;
        };
        d.HasSpreadsheetProgram = [this] { return hasProgram; };
        SetWorkbookDialogs(d);
    }
    // The hooks are set through free functions and outlive the fixture, while their lambdas hold
    // its address. They must be cleared before the fixture goes, or a later call would reach a
    // destroyed object.
    void TearDown() override
    {
        SetWorkbookDialogs({});
        SetMessageWindows({});
    }
    static void Fill(TXLShelper &xls)
    {
        xls.AddSheet(QStringLiteral("S"));
        xls.SetCellValue(0, 0, QStringLiteral("内容"), 2);
    }
    // Returns a marker on failure, since a fatal assertion cannot be used in a function with a
    // return value; the caller's comparison then fails showing the marker.
    QString ReadBack(const QString &file)
    {
        TXLShelper in;
        if (!in.LoadFromFile(file))
            return QStringLiteral("<unreadable>");
        in.SelectSheet(1);
        return in.GetCellText(1, 1);
    }
};

TEST_F(SaveModes, FileNamesBecomeXlsx)
{
    // Only .xls is replaced. Another extension counts as part of the name, so a.csv becomes
    // a.csv.xlsx, and a name already ending in .XLSX keeps its case.
    struct {
        const char *given, *written;
    } cases[] = {{"a.xlsx", "a.xlsx"},
                 {"a.XLSX", "a.XLSX"},
                 {"a.xls", "a.xlsx"},
                 {"a.csv", "a.csv.xlsx"},
                 {"课表", "课表.xlsx"}};
    for (const auto &c : cases)
        EXPECT_EQ(TXLShelper::XlsxFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.written));
}

TEST_F(SaveModes, FixedFile)
{
    TXLShelper xls;
    Fill(xls);
    xls.FixedFileMode = true;
    xls.OpenAfterSaving = true; // not in fixed-file mode
    xls.Folder = dir.path();
    xls.BaseName = QStringLiteral("固定");
    // With FixedFileName still empty the path is built from Folder and BaseName, and the name
    // passed in has no effect.
    ASSERT_TRUE(xls.SaveToFile(QStringLiteral("ignored")));
    EXPECT_EQ(xls.SavedFileName(), dir.filePath(QStringLiteral("固定.xlsx")));
    EXPECT_EQ(ReadBack(xls.SavedFileName()), QStringLiteral("内容"));
    // A name ending in .xls is written as xlsx under the corrected name.
    xls.FixedFileName = dir.filePath(QStringLiteral("旧.xls"));
    ASSERT_TRUE(xls.SaveToFile());
    EXPECT_EQ(xls.SavedFileName(), dir.filePath(QStringLiteral("旧.xlsx")));
    EXPECT_EQ(ReadBack(xls.SavedFileName()), QStringLiteral("内容"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("旧.xls"))));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SaveModes, FolderOpensAfterSaving)
{
    TXLShelper xls;
    Fill(xls);
    xls.Folder = dir.path();
    xls.BaseName = QStringLiteral("基础");
    xls.OpenAfterSaving = true;
    // In folder mode the name passed in wins over BaseName.
    ASSERT_TRUE(xls.SaveToFile(QStringLiteral("导出")));
    const QString expected = dir.filePath(QStringLiteral("导出.xlsx"));
    EXPECT_EQ(xls.SavedFileName(), expected);
    EXPECT_EQ(opened, QStringList{expected});
    // Without a program for xlsx files nothing is opened and nothing is said.
    hasProgram = false;
    ASSERT_TRUE(xls.SaveToFile(QStringLiteral("再次")));
    // Still the one file opened by the first save.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(messages.isEmpty());
    // Called directly with true, the same lack of a program is reported to the user, where the
    // save above stayed silent.
    EXPECT_FALSE(OpenInExcel(expected, true));
    EXPECT_EQ(messages, QStringList{QStringLiteral("未找到可打开表格文件的程序")});
}

TEST_F(SaveModes, DialogChosenOrCancelled)
{
    TXLShelper xls;
    Fill(xls);
    xls.BaseName = QStringLiteral("课表");
    // An empty answer means the user cancelled: the save returns false and no saved name is
    // recorded, though the proposal had already been made from BaseName.
    answer.clear(); // cancelled
    EXPECT_FALSE(xls.SaveToFile());
    EXPECT_EQ(proposals, QStringList{QStringLiteral("课表.xlsx")});
    EXPECT_EQ(xls.SavedFileName(), QString());
    answer = dir.filePath(QStringLiteral("选定.xls"));
    ASSERT_TRUE(xls.SaveToFile());
    EXPECT_EQ(xls.SavedFileName(), dir.filePath(QStringLiteral("选定.xlsx")));
    // BaseName takes over the whole chosen path, corrected extension included.
    EXPECT_EQ(xls.BaseName, xls.SavedFileName());
    EXPECT_EQ(ReadBack(xls.SavedFileName()), QStringLiteral("内容"));
    EXPECT_TRUE(opened.isEmpty());
    // The user is told where the file went, under the name it really got.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("已导出到文件：%1")
                              .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("选定.xlsx"))))});
}

TEST_F(SaveModes, FileInUseIsRefused)
{
    const QString target = dir.filePath(QStringLiteral("占用.xlsx"));
    {
        TXLShelper first;
        Fill(first);
        first.FixedFileMode = true;
        first.FixedFileName = target;
        ASSERT_TRUE(first.SaveToFile());
    }
    // The bytes are kept to prove later that the two refused saves did not touch the file.
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("S"));
    // Different text from the first file, so the last check can tell whose contents are on disk.
    xls.SetCellValue(0, 0, QStringLiteral("新"), 2);
    xls.FixedFileMode = true;
    xls.FixedFileName = target;

    // An office suite's lock file beside it.
    const QString lock = dir.filePath(QStringLiteral(".~lock.占用.xlsx#"));
    QFile lf(lock);
    ASSERT_TRUE(lf.open(QIODevice::WriteOnly));
    lf.close();
    EXPECT_TRUE(IsFileInUse(target));
    EXPECT_FALSE(xls.SaveToFile());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("请检查文件[%1]是否打开，操作被取消").arg(target));
    // Removed so that the next refusal can come only from the process lock.
    QFile::remove(lock);

    // Another process holding a lock on it.
    QProcess holder;
    // The shell becomes the sleep that holds the lock, so killing it frees the file.
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 9<\"$0\"; flock 9 && exec sleep 30"), target});
    ASSERT_TRUE(holder.waitForStarted());
    // A started shell does not yet hold the lock, so this polls for up to 200 × 10 ms, about two
    // seconds. The target reaches the script as $0, and descriptor 9 stays open across exec, which
    // keeps the lock with sleep.
    for (int i = 0; i < 200 && !IsFileInUse(target); ++i)
        QThread::msleep(10);
    EXPECT_FALSE(xls.SaveToFile());
    EXPECT_EQ(messages.size(), 2);
    holder.kill();
    holder.waitForFinished();
    // Killed while flock's own child still held the lock, the lock goes with
    // that child a moment later.
    for (int i = 0; i < 500 && IsFileInUse(target); ++i)
        QThread::msleep(10);

    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before); // untouched
    f.close();
    // The same helper saves now, so the refusals did not cost it its contents.
    ASSERT_TRUE(xls.SaveToFile());
    EXPECT_EQ(ReadBack(target), QStringLiteral("新"));
    // Hidden files are counted too, because a leftover lock or temporary file may begin with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary files left
}

TEST_F(SaveModes, UnwritableFolderReported)
{
    TXLShelper xls;
    Fill(xls);
    // The folder does not exist and saving is not expected to create it.
    xls.Folder = dir.filePath(QStringLiteral("没有这个目录"));
    EXPECT_FALSE(xls.SaveToFile(QStringLiteral("x")));
    EXPECT_EQ(messages.size(), 1);
    // value(0) yields an empty string when the list is empty, so a missing message fails the test
    // without an out-of-range access.
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("无法写入文件")));
}

TEST_F(SaveModes, ExportDatasetNamesAndContents)
{
    TQMemTable data;
    data.AddField(QStringLiteral("class_name"), ftWideString);
    data.AddField(QStringLiteral("hours"), ftInteger);
    data.AddField(QStringLiteral("share"), ftFloat);
    // The alignment code sits above the low 16 bits of the tag.
    data.Field(0)->Tag = 5 << 16; // centre, right
    data.Open();
    data.AppendRecord({QStringLiteral("1班"), 5, 0.5});
    data.AppendRecord({QStringLiteral("2班"), 0, 0.0});
    // Makes the last record current, so the export has to go back to the first one for its rows
    // and then restore this position.
    data.SetRecNo(2);

    // Describes the columns, one record per data field in the same order: the heading and its
    // width. A width of 0 leaves the column without a stored width.
    TQMemTable columns;
    columns.AddField(QStringLiteral("displayname"), ftWideString);
    columns.AddField(QStringLiteral("Width"), ftInteger);
    columns.Open();
    columns.AppendRecord({QStringLiteral("班级"), 60});
    columns.AppendRecord({QStringLiteral("课时"), 0});
    columns.AppendRecord({QStringLiteral("比例"), 30});

    TXLShelper xls;
    xls.Folder = dir.path();
    xls.BaseName = QStringLiteral("班级课时");
    xls.SheetName = QStringLiteral("课时");
    ASSERT_TRUE(xls.ExportDataset(data, &columns, QStringLiteral("标题"), true, false, QString()));
    // Without a given name, BaseName is followed by the day's date, for example 班级课时20260901.xlsx
    // on 1 September 2026.
    const QString expected = dir.filePath(
        QStringLiteral("班级课时%1.xlsx").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(xls.SavedFileName(), expected);
    EXPECT_EQ(data.RecNo(), 2); // the caller's row stays current

    TXLShelper in;
    ASSERT_TRUE(in.LoadFromFile(expected));
    in.SelectSheet(1);
    EXPECT_EQ(in.CurrentSheet()->Name, QStringLiteral("课时"));
    // Title, headings, then one row per record; the zeros of 2班 come out blank.
    const QStringList rows[] = {{QStringLiteral("标题"), QString(), QString()},
                                {QStringLiteral("班级"), QStringLiteral("课时"), QStringLiteral("比例")},
                                {QStringLiteral("1班"), QStringLiteral("5"), QStringLiteral("0.5")},
                                {QStringLiteral("2班"), QString(), QString()}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(in.GetCellText(r + 1, c + 1), rows[r][c]) << r << "," << c;
    const TXLWorkbook &book = in.Workbook();
    EXPECT_EQ(book.Style(in.GetCell(3, 1)->style).hAlign, TXLStyle::hRight); // from the field's tag
    EXPECT_EQ(book.Style(in.GetCell(3, 2)->style).hAlign, TXLStyle::hRight); // numbers: code 5
    EXPECT_EQ(book.Style(in.GetCell(3, 3)->style).numFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(book.Style(in.GetCell(4, 1)->style).borders, TXLStyle::bAll);
    EXPECT_TRUE(book.Style(in.GetCell(2, 1)->style).bold);
    EXPECT_DOUBLE_EQ(in.CurrentSheet()->ColWidths.value(0), 60);
    // Asks with contains because value(1) would return 0 for a missing width as well as for a
    // stored 0.
    EXPECT_FALSE(in.CurrentSheet()->ColWidths.contains(1));
    EXPECT_EQ(in.CurrentSheet()->Merges.size(), 1);

    // The given name, without header table.
    ASSERT_TRUE(xls.ExportDataset(data, nullptr, QString(), false, true, QStringLiteral("给定")));
    // A name given by the caller is used without the date.
    EXPECT_EQ(xls.SavedFileName(), dir.filePath(QStringLiteral("给定.xlsx")));
    ASSERT_TRUE(in.LoadFromFile(xls.SavedFileName()));
    in.SelectSheet(1);
    EXPECT_EQ(in.GetCellText(1, 1), QString()); // row 0 stays empty without a column table
    EXPECT_EQ(in.GetCellText(2, 1), QStringLiteral("1班"));
}

TEST_F(SaveModes, Placeholders)
{
    TXLShelper xls;
    // A reference to the helper's own table, so changes made by SetPlaceholder show up through p.
    TQMemTable &p = xls.Placeholders();
    EXPECT_EQ(p.RecordCount(), 6);
    p.First();
    EXPECT_EQ(p.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("[编制单位]"));
    xls.SetPlaceholder(QStringLiteral("[币种]"), QStringLiteral("人民币"), 1);
    xls.SetPlaceholder(QStringLiteral("[新]"), QStringLiteral("v"), 0);
    // Two calls add one record: [币种] was among the first 6 and is updated in place, and only [新]
    // is appended.
    EXPECT_EQ(p.RecordCount(), 7);
    // Locate makes the matching record current, which is the one the two field reads below refer
    // to.
    ASSERT_TRUE(p.Locate(QStringLiteral("name"), QStringLiteral("[币种]")));
    EXPECT_EQ(p.FieldByName(QStringLiteral("value"))->AsString(), QStringLiteral("人民币"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("datastyle"))->AsInteger(), 1);
}

} // namespace
