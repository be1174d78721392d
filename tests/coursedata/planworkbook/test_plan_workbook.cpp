// The teaching-plan workbook reader: layout recognition, the table it fills
// and every refusal with its message.
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "coursedata/TeachingPlanWorkbook.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds small workbooks or takes stored ones, reads them as teaching plans and checks the layout
// found, the table filled and the message of a refusal. The title in column 5 decides the layout:
// 课程名称 means a list with 20 fixed fields, another title a cross-tab with four fixed fields and two
// for each course. Write saves rows to a temporary folder and Read passes that file to the reader,
// which fills the fixture's table, kind and msg. The last test goes through the file dialog and
// message hooks, which it has to reset.
QString Fixture(const QString &name)
{
    return QStringLiteral(CS_TESTS_DIR "/core/xls/fixtures/") + name;
}

using TRows = QList<QVariantList>;

// Table, kind and msg describe the latest read, so a test checks one read before it starts the
// next. The framework builds a new fixture, with its own folder, for each test.
class PlanWorkbook : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TQMemTable table;
    int kind = 0;
    QString msg;

    // Writes the rows (row 1 first) as sheet 1 of a workbook.
    QString Write(const TRows &rows, const QString &name = QStringLiteral("plan"))
    {
        TXLShelper xls;
        xls.AddSheet(QStringLiteral("计划"));
        // Rows and columns count from 0 here but from 1 in the reader's messages: rows[0][4] is
        // row 1, column 5.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                xls.SetCellValue(r, c, rows[r][c], 2);
        xls.FixedFileMode = true;
        xls.FixedFileName = dir.filePath(name + QStringLiteral(".xlsx"));
        EXPECT_TRUE(xls.SaveToFile());
        return xls.SavedFileName();
    }
    bool Read(const TRows &rows) { return ReadTeachingPlanFile(Write(rows), table, kind, msg); }
    // Twenty titles, as many as the list layout has fields. Those other than column 5 are fillers
    // such as 标题1, so the tests using this header show that the list is recognised by that one
    // title.
    static QVariantList ListHeader(const QString &course = QStringLiteral("课程名称"))
    {
        QVariantList h;
        for (int c = 1; c <= 20; ++c)
            h << QStringLiteral("标题%1").arg(c);
        h[4] = course;
        return h;
    }
    // Reads the current record, so callers step with table.Next() between rows.
    QString Text(const char *field) const
    {
        return table.FieldByName(QString::fromLatin1(field))->AsString();
    }
    bool IsNull(const char *field) const { return table.FieldByName(QString::fromLatin1(field))->IsNull(); }
};

TEST_F(PlanWorkbook, ListTableFieldsAndTypes)
{
    CreateTeachingPlanTable(table, TeachingPlanKind::List);
    const QStringList names = {"dept_name",
                               "grade_name",
                               "class_name",
                               "class_teacher_name",
                               "course_name",
                               "teacher_name",
                               "teacher_group_name",
                               "weekly_class_hours",
                               "continuous_count",
                               "continuous_qty",
                               "morning_weekly_class_hours",
                               "morning_continuous_count",
                               "morning_continuous_qty",
                               "evening_weekly_class_hours",
                               "evening_continuous_count",
                               "evening_continuous_qty",
                               "is_multiple_weeks",
                               "place_name",
                               "class_max_count",
                               "sequence"};
    EXPECT_EQ(table.FieldNames(), names);
    // Hours and counts are text fields too, because a cell may hold 2.5, 三 or 4+1 and is kept as
    // written. Field 16, is_multiple_weeks, is the one boolean.
    for (int i = 0; i < table.FieldCount(); ++i)
        EXPECT_EQ(table.Field(i)->DataType(), i == 16 ? ftBoolean : ftWideString) << i;
    // Two course pairs give 4 + 2 * 2 = 8 fields. Creating the table again drops the 20 list
    // fields it had.
    CreateTeachingPlanTable(table, TeachingPlanKind::CrossTab, 2);
    EXPECT_EQ(table.FieldNames(),
              QStringList({"dept_name", "grade_name", "class_name", "class_teacher_name", "course_name_1",
                           "course_num_1", "course_name_2", "course_num_2"}));
    EXPECT_TRUE(table.Active());
}

TEST_F(PlanWorkbook, ListOnePlanRowIsEnough)
{
    // Ten cells under twenty titles: columns 11 to 20 do not exist in this row and must still
    // become fields without a value.
    QVariantList row = {"高中部", "高一", "1班", "王老师", "语文", "李明", "语文组", 5.0, 1, 2};
    ASSERT_TRUE(Read({ListHeader(), row})) << msg.toStdString();
    EXPECT_EQ(kind, TeachingPlanKind::List);
    ASSERT_EQ(table.RecordCount(), 1);
    // The reader leaves the table on its first record, which the field checks below rely on.
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(Text("class_name"), QStringLiteral("1班"));
    // The number 5.0 becomes the text 5, without decimals.
    EXPECT_EQ(Text("weekly_class_hours"), QStringLiteral("5"));
    EXPECT_EQ(Text("continuous_qty"), QStringLiteral("2"));
    // Columns beyond the last used one read empty.
    EXPECT_TRUE(IsNull("morning_weekly_class_hours"));
    EXPECT_TRUE(IsNull("sequence"));
    EXPECT_FALSE(table.FieldByName(QStringLiteral("is_multiple_weeks"))->AsBoolean());
}

TEST_F(PlanWorkbook, ListCellValues)
{
    // Column 8 is the hours, column 17 the weeks mark, column 18 the place with blanks around it
    // and column 20 the sequence.
    auto row = [](const QVariant &hours, const QString &weeks, const QVariant &extra = QVariant()) {
        QVariantList r = {"部", "年", "班", "师", "课", "教", "组",  hours,     "", "",
                          "",   "",   "",   "",   "",   "",   weeks, " 操场\t", 2,  9};
        r << extra; // column 21: ignored
        return r;
    };
    // Both 是 and 单双周(是) mean multiple weeks, so the mark need not fill the cell; 否 and an empty
    // cell mean no.
    ASSERT_TRUE(Read({ListHeader(), row(QStringLiteral("2.5"), QStringLiteral("是"), QStringLiteral("多余")),
                      row(QStringLiteral("三"), QStringLiteral("单双周(是)")),
                      row(QVariant(), QStringLiteral("否")), QVariantList(), row(4, QString())}))
        << msg.toStdString();
    ASSERT_EQ(table.RecordCount(), 4); // the empty row is skipped
    struct {
        const char *hours; // nullptr: empty
        bool weeks;
    } expected[] = {{"2.5", true}, {"三", true}, {nullptr, false}, {"4", false}};
    for (const auto &e : expected) {
        if (e.hours)
            EXPECT_EQ(Text("weekly_class_hours"), QString::fromUtf8(e.hours));
        else
            EXPECT_TRUE(IsNull("weekly_class_hours"));
        // The boolean is worked out from the cell's text, while the hours above keep theirs: 三 is
        // not turned into a number or refused.
        EXPECT_EQ(table.FieldByName(QStringLiteral("is_multiple_weeks"))->AsBoolean(), e.weeks);
        // The blank before and the tab after the name are trimmed.
        EXPECT_EQ(Text("place_name"), QStringLiteral("操场"));
        EXPECT_EQ(Text("sequence"), QStringLiteral("9"));
        table.Next();
    }
    // The text in column 21 adds no field.
    EXPECT_EQ(table.FieldCount(), 20);
}

TEST_F(PlanWorkbook, HeaderRecognition)
{
    // Blanks, tabs and line breaks around the title are ignored, but the rest must match exactly:
    // a trailing colon is enough to make the sheet a cross-tab.
    struct {
        const char *title;
        int kind;
    } cases[] = {{"课程名称", TeachingPlanKind::List},
                 {" 课程名称\t", TeachingPlanKind::List},
                 {"\n课程名称 ", TeachingPlanKind::List},
                 {"课程", TeachingPlanKind::CrossTab},
                 {"课程名称：", TeachingPlanKind::CrossTab}};
    for (const auto &c : cases) {
        QVariantList header = ListHeader(QString::fromUtf8(c.title));
        // Twenty filled cells suit both layouts: 20 list fields, or four fixed columns and (20 -
        // 4) / 2 = 8 full course pairs. The title alone therefore decides the result.
        QVariantList row = {"部", "年", "班", "师", "李明", "5", "张华", "4", "吴刚", "2",
                            "x",  "1",  "y",  "1",  "z",    "1", "w",    "1", "v",    "1"};
        ASSERT_TRUE(Read({header, row})) << c.title << msg.toStdString();
        EXPECT_EQ(kind, c.kind) << c.title;
    }
}

TEST_F(PlanWorkbook, CrossTab)
{
    const QVariantList header = {"部门", "年级",      "班级", "班主任", "语文",
                                 "课时", "数学&物理", "课时", "体育",   "课时"};
    // The last pair is empty in this row but has titles, so it still counts as a course and its
    // fields are null.
    const QVariantList row = {"高中部", "高一",          "1班", "王老师",   "李明",
                              5,        "张华&赵强(双)", "4+1", QVariant(), QVariant()};
    ASSERT_TRUE(Read({header, row})) << msg.toStdString();
    EXPECT_EQ(kind, TeachingPlanKind::CrossTab);
    EXPECT_EQ(table.FieldCount(), 10); // 3 pairs: columns 5/6, 7/8, 9/10
    // Field 8 comes after the four fixed fields and two pairs: 4 + 2 * 2.
    EXPECT_EQ(table.Field(8)->FieldName(), QStringLiteral("course_name_3"));
    // The header is kept as a record because it holds the course names. Plan rows begin at the
    // second record, and a count of them is one less than RecordCount.
    ASSERT_EQ(table.RecordCount(), 2); // the header row is the first
    EXPECT_EQ(Text("course_name_2"), QStringLiteral("数学&物理"));
    table.Next();
    EXPECT_EQ(Text("course_num_1"), QStringLiteral("5"));
    // Joined teachers, the week mark and hours such as 4+1 come through in one piece; the reader
    // does not split them.
    EXPECT_EQ(Text("course_name_2"), QStringLiteral("张华&赵强(双)"));
    EXPECT_EQ(Text("course_num_2"), QStringLiteral("4+1"));
    EXPECT_TRUE(IsNull("course_name_3"));
}

TEST_F(PlanWorkbook, Refusals)
{
    // Blank rows under a list header pass the check for two rows and fail later, once they are
    // skipped, so that message lacks the bracketed hint. Four columns count as no plan data at
    // all. With five columns no course pair is complete; with seven, columns 5 and 6 form a pair
    // and column 7 is left without its hours.
    struct {
        const char *what;
        TRows rows;
        const char *message;
    } cases[] = {
        {"list header only", {ListHeader()}, "第1个工作表中没有教学计划数据（至少需要标题行和一行数据）"},
        {"list header and empty rows",
         {ListHeader(), {"", " "}, {QVariant(), "\t"}},
         "第1个工作表中没有教学计划数据"},
        {"narrow sheet",
         {{"a", "b", "c", "d"}, {"1", "2", "3", "4"}},
         "第1个工作表中没有教学计划数据（至少需要标题行和一行数据）"},
        {"cross-tab without a course pair",
         {{"a", "b", "c", "d", "语文"}, {"1", "2", "3", "4", "李明"}},
         "交叉表格式的教学计划从第5列起每门课程占两列（课程列和课时列），工作表中没有课程列"},
        {"cross-tab odd last column",
         {{"a", "b", "c", "d", "语文", "课时", "数学"}, {"1", "2", "3", "4", "李明", "5", "张华"}},
         "交叉表格式的教学计划每门课程占两列，第7列课程没有对应的课时列"},
    };
    for (const auto &c : cases) {
        // Cleared so that the message of the previous case cannot pass for this one.
        msg.clear();
        EXPECT_FALSE(Read(c.rows)) << c.what;
        EXPECT_EQ(msg, QString::fromUtf8(c.message)) << c.what;
    }
    EXPECT_FALSE(ReadTeachingPlanFile(dir.filePath(QStringLiteral("无此文件.xlsx")), table, kind, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("不存在")));
}

TEST_F(PlanWorkbook, MergedDepartmentAppliesToEachRow)
{
    ASSERT_TRUE(ReadTeachingPlanFile(Fixture(QStringLiteral("plan_merged.xlsx")), table, kind, msg))
        << msg.toStdString();
    // In the xlsx file the merged department cell gives its value to each row it covers, so the
    // three records can be used on their own.
    ASSERT_EQ(table.RecordCount(), 3);
    for (table.First(); !table.Eof(); table.Next())
        EXPECT_EQ(Text("dept_name"), QStringLiteral("高中部"));
    // The xls reader sees no merges: the covered rows stay empty there.
    ASSERT_TRUE(ReadTeachingPlanFile(Fixture(QStringLiteral("plan_merged.xls")), table, kind, msg))
        << msg.toStdString();
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(Text("dept_name"), QStringLiteral("高中部"));
    table.Next();
    EXPECT_TRUE(IsNull("dept_name"));
}

// Every value of the table, row by row, for comparing two reads.
QStringList Dump(TQMemTable &t)
{
    // The field names come first, so a different set of columns shows as well. Null is written as
    // <null> to keep it apart from an empty text. The walk leaves the table at its end.
    QStringList out;
    out << t.FieldNames().join(QLatin1Char(','));
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList row;
        for (int i = 0; i < t.FieldCount(); ++i)
            row << (t.Field(i)->IsNull() ? QStringLiteral("<null>") : t.Field(i)->AsString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

TEST_F(PlanWorkbook, SamePlanAsXlsxAndXlsReadsTheSame)
{
    struct {
        const char *base;
        int kind;
        int rows;
    } cases[] = {{"plan_list", TeachingPlanKind::List, 4}, {"plan_cross", TeachingPlanKind::CrossTab, 3}};
    // Fresh tables for each pair keep both reads at hand for the comparison. The three cross-tab
    // records include the header row.
    for (const auto &c : cases) {
        TQMemTable xlsx, xls;
        int k1 = 0, k2 = 0;
        ASSERT_TRUE(ReadTeachingPlanFile(Fixture(QString::fromLatin1(c.base) + QStringLiteral(".xlsx")), xlsx,
                                         k1, msg))
            << msg.toStdString();
        ASSERT_TRUE(
            ReadTeachingPlanFile(Fixture(QString::fromLatin1(c.base) + QStringLiteral(".xls")), xls, k2, msg))
            << msg.toStdString();
        EXPECT_EQ(k1, c.kind);
        EXPECT_EQ(k2, c.kind);
        EXPECT_EQ(xlsx.RecordCount(), c.rows) << c.base;
        EXPECT_EQ(Dump(xlsx), Dump(xls)) << c.base;
    }
    // What the office suite stored as rich text and as "5.00".
    TQMemTable t;
    // Rich text comes out as its plain characters, and the hours lose the decimals that the cell
    // format shows.
    ASSERT_TRUE(ReadTeachingPlanFile(Fixture(QStringLiteral("plan_list.xlsx")), t, kind, msg));
    EXPECT_EQ(t.FieldByName(QStringLiteral("class_name"))->AsString(), QStringLiteral("1班"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("weekly_class_hours"))->AsString(), QStringLiteral("5"));
}

TEST_F(PlanWorkbook, DialogCancelledOrRefused)
{
    QStringList shown;
    // Message texts are collected instead of shown, and the answer is OK at once, so the test does
    // not wait for a user.
    SetMessageWindows({[&shown](const QString &t, const QString &, int) {
                           shown << t;
                           return ID::OK;
                       },
                       {}});
    QString answer;
    TWorkbookDialogs d;
    // The answer is captured by reference: setting it below decides what the next dialog returns.
    // While it is empty the dialog counts as cancelled.
    d.OpenFileName = [&answer](const QString &, const QString &, const QString &filter) {
        EXPECT_TRUE(filter.contains(QStringLiteral("*.xlsx")));
        return answer;
    };
    SetWorkbookDialogs(d);
    EXPECT_FALSE(ReadTeachingPlanWorkbook(table, kind)); // cancelled: nothing said
    EXPECT_TRUE(shown.isEmpty());
    // A header without data rows is refused, and through the dialog route that refusal is shown as
    // exactly one message.
    answer = Write({ListHeader()});
    EXPECT_FALSE(ReadTeachingPlanWorkbook(table, kind));
    EXPECT_EQ(shown.size(), 1);
    answer = Fixture(QStringLiteral("plan_cross.xls"));
    EXPECT_TRUE(ReadTeachingPlanWorkbook(table, kind));
    EXPECT_EQ(kind, TeachingPlanKind::CrossTab);
    // Both hooks refer to locals of this test. Left in place, they would be called after shown and
    // answer are gone.
    SetWorkbookDialogs({});
    SetMessageWindows({});
}

} // namespace
