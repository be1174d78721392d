// The batch export without its dialog: names, the three save modes read
// back from the written workbooks, both block geometries and the refusals.
#include "BatchExportFixture.h"

#include "core/data/QMemTable.h"
#include "timetable/PrintedPages.h"
#include "timetable/export/BatchExportNames.h"

#include <QFile>
#include <QFileInfo>

// Runs a table through SafeExportName, then checks how TExportNameSet keeps names apart. Each
// unsafe character becomes one underscore, so the seven after q give seven; leading dots go, and a
// name with nothing left becomes 未命名. Square brackets are replaced just where the name is for a
// sheet.
TEST(BatchExportNames, UnsafeCharactersAndRepeats)
{
    const struct {
        const char *in;
        const char *out;
        bool sheet;
    } cases[] = {
        {"a/b", "a_b", false},
        {"..", "未命名", false},
        {"c:d", "c_d", false},
        {"..x", "x", false},
        {"  ", "未命名", false},
        {"a\nb\tc", "a_b_c", false},
        {"q\"<>|*?\\", "q_______", false},
        {"[x]", "[x]", false},
        {"[x]", "_x_", true},
        {"初一(1)班", "初一(1)班", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeExportName(S(c.in), 100, c.sheet), S(c.out)) << c.in;
    EXPECT_EQ(SafeExportName(QString(150, QLatin1Char('x'))).size(), 100);

    // With a limit of 10, the longer name is cut to 0123456789. Its repeat needs three characters
    // for (2), so seven of the name are kept: 7 + 3 = 10.
    TExportNameSet names(10);
    EXPECT_EQ(names.Claim(S("a")), S("a"));
    EXPECT_EQ(names.Claim(S("a")), S("a(2)"));
    EXPECT_EQ(names.Claim(S("A")), S("A(3)")); // workbooks and some disks ignore case
    EXPECT_EQ(names.Claim(S("0123456789xyz")), S("0123456789"));
    EXPECT_EQ(names.Claim(S("0123456789")), S("0123456(2)")); // the number fits the limit
}

// CheckBatchExportStart gives the text of the refusal, or an empty string when the run may start.
// The folder is looked at before the ticks: a blank folder with nothing ticked is refused for the
// folder. Spaces alone count as no folder.
TEST_F(BatchExportFixture, StartRefusals)
{
    const QString missing = dir.filePath(QStringLiteral("gone"));
    const struct {
        QString folder;
        int ticked;
        QString text;
    } cases[] = {
        {QString(), 1, S("请选择要导出的目录路径目录不存在,请重新选择要导出目录")},
        {QStringLiteral("   "), 0, S("请选择要导出的目录路径目录不存在,请重新选择要导出目录")},
        {missing, 1, S("目录不存在,请重新选择要导出目录")},
        {out, 0, S("请至少勾选一个导出对象")},
        {out, 2, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckBatchExportStart(c.folder, c.ticked), c.text) << c.folder.toStdString();
}

// Exports both classes, then reads the first workbook back from disk and checks its block. Merges,
// heights and widths use the sheet's own numbers, while GetCellText and GetCell take one more, so
// the lesson in row 6, column 3 is read at (7, 4).
TEST_F(BatchExportFixture, OneFilePerClassInColumnLayout)
{
    TBatchExportData data;
    load(data, "class_id");
    TXLShelper book;
    TBatchExporter exporter(data, book);
    // This mode opens the folder once instead of each workbook. The hook belongs to the exporter
    // and not to the fixture, so a test that uses this mode sets it itself.
    exporter.OpenFolder = [this](const QString &f) { openedFolders << f; };
    ASSERT_TRUE(exporter.Run(TBatchExportMode::MultiFile, out, allItems(data)))
        << exporter.Error.toStdString();
    EXPECT_EQ(outFiles(), (QStringList{S("初一(1)班.xlsx"), S("初一(2)班.xlsx")}));
    EXPECT_EQ(openedFolders, QStringList{QDir::cleanPath(out)});
    EXPECT_TRUE(opened.isEmpty()); // files are not opened one by one

    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(QDir(out).filePath(S("初一(1)班.xlsx"))));
    back.SelectSheet(1);
    const TXLSheet *ws = back.CurrentSheet();
    EXPECT_EQ(ws->Name, S("初一(1)班"));
    // reading counts from 1: sheet row r is read at r + 1
    EXPECT_EQ(back.GetCellText(2, 2), S("初一(1)班 课程表"));
    EXPECT_EQ(back.GetCellText(3, 2), S("第一学期"));
    EXPECT_EQ(back.GetCellText(5, 2), S("节次\\星期"));
    EXPECT_EQ(back.GetCellText(5, 4), S("星期一"));
    EXPECT_EQ(back.GetCellText(7, 4), S("语文\n张老师"));
    EXPECT_EQ(back.GetCellText(14, 8), QDate::currentDate().toString(QStringLiteral("yyyy.MM")));
    EXPECT_TRUE(hasMerge(ws, 1, 1, 1, 7));   // title over W + 2 columns
    EXPECT_TRUE(hasMerge(ws, 4, 1, 4, 2));   // "节次\星期"
    EXPECT_TRUE(hasMerge(ws, 7, 2, 7, 7));   // break inside 上午: from column 2
    EXPECT_TRUE(hasMerge(ws, 12, 1, 12, 7)); // break after 下午: from column 1
    // Rows 6 to 9 are the morning with its break in row 7. That break starts in column 2 because
    // this merge takes column 1; the break in row 12 lies outside the afternoon's rows 10 and 11
    // and can start in column 1.
    EXPECT_TRUE(hasMerge(ws, 6, 1, 9, 1));   // 上午's lessons share column 1
    EXPECT_TRUE(hasMerge(ws, 10, 1, 11, 1));
    const TXLStyle &title = back.Workbook().Style(back.GetCell(2, 2)->style);
    EXPECT_DOUBLE_EQ(title.fontSize, 18);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.borders, 0);
    EXPECT_DOUBLE_EQ(back.Workbook().Style(back.GetCell(7, 4)->style).fontSize, 11);
    EXPECT_DOUBLE_EQ(back.Workbook().Style(back.GetCell(7, 3)->style).fontSize, 12);
    EXPECT_EQ(back.Workbook().Style(back.GetCell(7, 4)->style).borders, TXLStyle::bAll);
    const struct {
        int row;
        double points;
    } heights[] = {{1, 36}, {2, 20}, {4, 40}, {6, 40}, {7, 30}, {12, 30}, {13, 14.4}};
    // Sizes are in points and have been through the file, so they are compared within 0.3 and not
    // exactly.
    for (const auto &h : heights)
        EXPECT_NEAR(ws->RowHeights.value(h.row), h.points, 0.3) << h.row;
    // the break after the last lesson spans from column 1 and leaves it 80 wide
    for (int c = 1; c <= 7; ++c)
        EXPECT_NEAR(ws->ColWidths.value(c), 80, 0.3) << c;
}

TEST_F(BatchExportFixture, RowLayoutGeometry)
{
    // The setting is made before the data is loaded. Days now run down and periods across: the
    // five days take rows 6 to 10, and the width is one day column plus eight period columns, 9 in
    // all.
    setSetting("ascoursegrid", S("daterow"));
    TBatchExportData data;
    load(data, "class_id");
    TXLShelper book;
    TBatchExporter exporter(data, book);
    exporter.OpenFolder = [](const QString &) {};
    ASSERT_TRUE(exporter.Run(TBatchExportMode::MultiFile, out, allItems(data).mid(0, 1)));
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(QDir(out).filePath(S("初一(1)班.xlsx"))));
    back.SelectSheet(1);
    const TXLSheet *ws = back.CurrentSheet();
    EXPECT_EQ(back.GetCellText(2, 2), S("初一(1)班 课程表"));
    EXPECT_EQ(back.GetCellText(5, 2), S("星期\\节次"));
    EXPECT_EQ(back.GetCellText(7, 2), S("星期一"));
    EXPECT_EQ(back.GetCellText(7, 4), S("语文\n张老师")); // period 201 is column 3
    EXPECT_EQ(back.GetCellText(12, 10), QDate::currentDate().toString(QStringLiteral("yyyy.MM")));
    EXPECT_TRUE(hasMerge(ws, 1, 1, 1, 9));
    EXPECT_TRUE(hasMerge(ws, 4, 1, 5, 1));
    EXPECT_TRUE(hasMerge(ws, 4, 3, 4, 6));  // 上午 over its four periods
    EXPECT_TRUE(hasMerge(ws, 4, 7, 4, 8));  // 下午
    EXPECT_TRUE(hasMerge(ws, 5, 4, 10, 4)); // the break inside 上午, under its header
    EXPECT_TRUE(hasMerge(ws, 4, 9, 10, 9)); // the break after 下午, from the header row
    const TXLStyle &corner = back.Workbook().Style(back.GetCell(5, 2)->style);
    EXPECT_DOUBLE_EQ(corner.fontSize, 14);
    EXPECT_FALSE(corner.bold);
    const struct {
        int col;
        double points;
    } widths[] = {{1, 20}, {2, 80}, {3, 80}, {4, 32}, {8, 80}, {9, 32}};
    for (const auto &w : widths)
        EXPECT_NEAR(ws->ColWidths.value(w.col), w.points, 0.3) << w.col;
    // Rows of 40 and 14.4 points, grown where a text needs more lines:
    // "星期一" in its 20-point column takes a character a line, the date in
    // the 32-point break column more than one line.
    EXPECT_GT(ws->RowHeights.value(6), 40);
    EXPECT_GT(ws->RowHeights.value(11), 14.4);
}

TEST_F(BatchExportFixture, OneFileOneSheetPerTeacher)
{
    TBatchExportData data;
    load(data, "teacher_id");
    TXLShelper book;
    TBatchExporter exporter(data, book);
    // This mode writes one workbook, named after the kind of object and the day, and opens the
    // file itself through the fixture's OpenFile hook, so no folder hook is set.
    ASSERT_TRUE(exporter.Run(TBatchExportMode::SingleFileSheets, out, allItems(data)));
    const QString file =
        QDir(QDir::cleanPath(out)).filePath(S("教师课程表") + today() + QStringLiteral(".xlsx"));
    EXPECT_EQ(outFiles(), QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(opened, QStringList{file});
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(file));
    ASSERT_EQ(back.SheetCount(), 2);
    back.SelectSheet(1);
    EXPECT_EQ(back.CurrentSheet()->Name, S("张老师"));
    EXPECT_EQ(back.GetCellText(2, 2), S("张老师 课程表"));
    back.SelectSheet(2);
    EXPECT_EQ(back.CurrentSheet()->Name, S("李老师"));
}

TEST_F(BatchExportFixture, MergedSheetLeavesUntickedBlocksEmpty)
{
    TBatchExportData data;
    load(data, "class_id");
    TXLShelper book;
    TBatchExporter exporter(data, book);
    // only the second of two classes: its block starts after an empty one
    ASSERT_TRUE(exporter.Run(TBatchExportMode::MergedSheet, out, allItems(data).mid(1)));
    const QString file = QDir(out).filePath(S("班级课程表") + today() + QStringLiteral(".xlsx"));
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(file));
    back.SelectSheet(1);
    EXPECT_EQ(back.CurrentSheet()->Name, S("班级课程表"));
    // A block's place comes from the item's number in the full list, which mid(1) leaves at 2, and
    // not from its place among the ticked ones. With P = 8 a block is 16 rows, so the second title
    // is in sheet row 17 and is read at 18.
    const int height = 8 + 8; // P + 8
    EXPECT_EQ(back.GetCellText(2, 2), QString());
    EXPECT_EQ(back.GetCellText(height + 2, 2), S("初一(2)班 课程表"));
    EXPECT_TRUE(hasMerge(back.CurrentSheet(), height + 1, 1, height + 1, 7));
}

TEST_F(BatchExportFixture, EveryModePrintsOneObjectPerLandscapePage)
{
    struct Case {
        TBatchExportMode mode;
        const char *keyField;
        int sheets;
        bool oneSheetPerObject;
    };
    const Case cases[] = {{TBatchExportMode::MultiFile, "class_id", 1, true},
                          {TBatchExportMode::SingleFileSheets, "teacher_id", 2, true},
                          {TBatchExportMode::MergedSheet, "class_id", 1, false}};
    for (const Case &c : cases) {
        // The folder is emptied for each case, as the loop below goes through every file in it and
        // would otherwise read the workbooks of the case before with the wrong sheet count.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        TBatchExportData data;
        load(data, c.keyField);
        TXLShelper book;
        TBatchExporter exporter(data, book);
        exporter.OpenFolder = [](const QString &) {};
        ASSERT_TRUE(exporter.Run(c.mode, out, allItems(data))) << exporter.Error.toStdString();
        const QStringList files = outFiles();
        ASSERT_FALSE(files.isEmpty());
        for (const QString &name : files)
            for (int sheet = 1; sheet <= c.sheets; ++sheet) {
                const TPrintedPages p = ReadPrintedPages(QDir(out).filePath(name), sheet);
                const std::string where = name.toStdString() + " sheet " + std::to_string(sheet);
                ASSERT_TRUE(p.Read) << where;
                EXPECT_TRUE(p.Landscape) << where;
                // A sheet of one object prints at its own scale; two classes
                // one below the other get a break between them and one
                // scale that keeps each on its page.
                const int height = 8 + 8; // P + 8
                // In the merged sheet the second class starts in row 17, so the one break is above
                // row 17; a sheet with a single object must have none.
                EXPECT_EQ(p.BreaksAbove, c.oneSheetPerObject ? QList<int>{} : QList<int>{height + 1})
                    << where;
                SCOPED_TRACE(where);
                ExpectPrintedReadably(QDir(out).filePath(name), sheet, true);
            }
    }
}

// One place is exported five times under different names, since only the names are under test. a/b
// comes twice and gives a_b and a_b(2), and .. has nothing left and becomes 未命名. The expected list
// is sorted by name, not by the order of export.
TEST_F(BatchExportFixture, NamesStayInsideTheFolder)
{
    TBatchExportData data;
    load(data, "place_id");
    const int place = data.ObjectId(0);
    TXLShelper book;
    TBatchExporter exporter(data, book);
    exporter.OpenFolder = [](const QString &) {};
    const QVector<TBatchExportItem> items{{place, data.ObjectName(0), 1},
                                          {place, S("a/b"), 1},
                                          {place, S(".."), 1},
                                          {place, S("c:d"), 1},
                                          {place, S("a/b"), 1}};
    ASSERT_TRUE(exporter.Run(TBatchExportMode::MultiFile, out, items));
    EXPECT_EQ(outFiles(), (QStringList{S("a_b(2).xlsx"), S("a_b.xlsx"), S("c_d.xlsx"), S("实验室_A__1%.xlsx"),
                                       S("未命名.xlsx")}));
    // A name taken as a path would leave its workbook one level up, next to out; nothing may be
    // there.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files), QStringList());
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(QDir(out).filePath(S("实验室_A__1%.xlsx"))));
    back.SelectSheet(1);
    EXPECT_EQ(back.GetCellText(2, 2), S("实验室\"A\"/1% 课程表")); // the title keeps the name
}

// Three refusals in a row: nothing ticked, a folder that does not exist, and no active day. Run
// returns false and leaves the reason in Error, and the last check makes sure that none of the
// three left a file behind.
TEST_F(BatchExportFixture, RefusalsWriteNothing)
{
    TBatchExportData data;
    load(data, "class_id");
    TXLShelper book;
    TBatchExporter exporter(data, book);
    exporter.OpenFolder = [](const QString &) {};
    EXPECT_FALSE(exporter.Run(TBatchExportMode::MergedSheet, out, {}));
    EXPECT_EQ(exporter.Error, S("请至少勾选一个导出对象"));
    EXPECT_FALSE(
        exporter.Run(TBatchExportMode::MultiFile, dir.filePath(QStringLiteral("gone")), allItems(data)));
    EXPECT_EQ(exporter.Error, S("目录不存在,请重新选择要导出目录"));

    // The days are switched off in the database, so the data is loaded anew and gets an exporter
    // of its own; the workbook object is shared.
    exec(QStringLiteral("update school_section_weekly set active=0"));
    TBatchExportData empty;
    load(empty, "class_id");
    TBatchExporter noDays(empty, book);
    EXPECT_FALSE(noDays.Run(TBatchExportMode::SingleFileSheets, out, allItems(empty)));
    EXPECT_EQ(noDays.Error, S("没有星期或节次数据"));
    EXPECT_TRUE(outFiles().isEmpty());
}

TEST_F(BatchExportFixture, OpenWorkbookIsSkippedAndTheRunGoesOn)
{
    TBatchExportData data;
    load(data, "class_id");
    // an earlier export of class 1 is open in a spreadsheet program
    QFile old(QDir(out).filePath(S("初一(1)班.xlsx")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The empty lock file beside the workbook is what makes it count as open; no other program has
    // to run.
    QFile lock(QDir(out).filePath(S(".~lock.初一(1)班.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    TXLShelper book;
    TBatchExporter exporter(data, book);
    exporter.OpenFolder = [](const QString &) {};
    // A skipped file does not fail the run: Run still returns true, one message names the file,
    // and class 2 is written. The old file's size of 3, the length of "old", shows it was not
    // written over.
    EXPECT_TRUE(exporter.Run(TBatchExportMode::MultiFile, out, allItems(data)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(S("请检查文件[")));
    EXPECT_TRUE(messages.first().endsWith(S("]是否打开，操作被取消")));
    EXPECT_EQ(QFileInfo(QDir(out).filePath(S("初一(1)班.xlsx"))).size(), 3); // left as it was
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(S("初一(2)班.xlsx"))));
}

TEST_F(BatchExportFixture, FolderIsStoredPerKeyField)
{
    // The quotes, semicolon and space check that a folder goes into the database and comes back
    // unchanged. Storing twice for one key field must replace the value, so a single row remains
    // and holds the second path.
    const QString folder = S("/tmp/it's; \"here\"");
    ASSERT_TRUE(StoreBatchExportFolder(*api, QStringLiteral("class_id"), folder));
    ASSERT_TRUE(StoreBatchExportFolder(*api, QStringLiteral("class_id"), folder + QStringLiteral("2")));
    EXPECT_EQ(count(QStringLiteral("res_config"), QStringLiteral("keyname='asbatchexportclass_id'")), 1);
    // The settings are read again so that the answer comes from the stored row and not from values
    // loaded earlier.
    TSettings::Load();
    EXPECT_EQ(StoredBatchExportFolder(QStringLiteral("class_id")), folder + QStringLiteral("2"));
    EXPECT_EQ(StoredBatchExportFolder(QStringLiteral("teacher_id")), QString());
}

// One worksheet per object: each timetable prints at its own scale. A
// teacher whose lesson text is far too long for a row keeps the other's
// scale as it would be alone; the long text is cut, whole in its note.
TEST_F(BatchExportFixture, EachSheetOfOneTimetablePrintsAtItsOwnScale)
{
    // Three hundred numbered parts make the text too long for its row. The last part, 300, is
    // looked for in the note below, which shows that the end of the text was not lost.
    QStringList parts;
    for (int k = 1; k <= 300; ++k)
        parts << S("拓展阅读第%1篇").arg(k);
    exec(S("update course_class_hours set course_all_name='%1' where id=6002").arg(parts.join(S("、"))));
    TBatchExportData data;
    load(data, "teacher_id");
    TXLShelper book;
    TBatchExporter exporter(data, book);
    ASSERT_TRUE(exporter.Run(TBatchExportMode::SingleFileSheets, out, allItems(data)))
        << exporter.Error.toStdString();
    ASSERT_EQ(exporter.WrittenFiles.size(), 1);
    const QString file = exporter.WrittenFiles.first();
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(file));
    QHash<QString, int> sheetOf;
    // Workbook().Sheet counts from 0, while the page and note readers count from 1 like
    // SelectSheet, hence s + 1. The map finds each teacher's sheet by name, whatever the order.
    for (int s = 0; s < back.SheetCount(); ++s)
        sheetOf.insert(back.Workbook().Sheet(s)->Name, s + 1);
    // A missing name would give sheet 0 from value(), which is no sheet number, so the test stops
    // here.
    ASSERT_TRUE(sheetOf.contains(S("张老师")) && sheetOf.contains(S("李老师")));
    const int plain = sheetOf.value(S("张老师")), tall = sheetOf.value(S("李老师"));
    {
        SCOPED_TRACE("张老师");
        ExpectPrintedReadably(file, plain, true);
    }
    {
        SCOPED_TRACE("李老师");
        ExpectPrintedReadably(file, tall, false);
    }
    // The sheet with the long text prints smaller while the plain one has passed its own check
    // above: no common scale is forced on the two.
    EXPECT_LT(ReadPrintedPages(file, tall).Scale, ReadPrintedPages(file, plain).Scale);
    const QHash<QPair<int, int>, QString> notes = ReadNotes(file, tall);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.cbegin().value().contains(S("拓展阅读第300篇")));
    EXPECT_TRUE(ReadNotes(file, plain).isEmpty());
}
