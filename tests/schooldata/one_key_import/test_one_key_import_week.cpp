// A plan workbook (XLSX, and the same rows as CSV) giving two lessons that
// stand at one period a teacher the file does not have yet, or a place it
// does not have that holds one class: the import asks once with the week
// gate's list; 否 writes nothing, 是 writes the workbook with exactly that
// list approved.
#include "ImportFixture.h"
#include "support/WeekQuestionDriver.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// 初一1班 物理 (张) and 初一2班 物理 (李) both at 星期三 上午第3节; 语文 (王) of
// 初一1班 beside it.
const char *const kWeek =
    "insert into school_department(id,name) values(1001,'初中部');"
    "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"
    "insert into school_class(id,name,complete_name,grade_id,sequence) values"
    "(2001,'1班','初一1班',1001,1),(2002,'2班','初一2班',1001,2);"
    "insert into course_course(id,name) values(4001,'物理'),(4002,'语文');"
    "insert into course_teacher(id,name) values(3001,'张'),(3002,'李'),(3003,'王');"
    "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,weekly_class_hours) "
    "values"
    "(5001,'初一1班物理',2001,'物理','张',2),(5002,'初一2班物理',2002,'物理','李',2),"
    "(5003,'初一1班语文',2001,'语文','王',1);"
    "insert into course_class_hours_line(id,order_id,course_id,teacher_id) values"
    "(6001,5001,4001,3001),(6002,5002,4001,3002),(6003,5003,4002,3003);"
    "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
    "values"
    "(9001,2,2001,3,203,5001),(9002,2,2002,3,203,5002),(9003,2,2001,1,201,5001),(9004,2,2002,2,201,5002),"
    "(9005,2,2001,4,201,5003);";

// The list layout's 19 first columns: the plan, then 场地名称 and its 容量.
const QStringList kHeader{S("学部"),     S("年级"),   S("班级"),     S("班主任"),  S("课程名称"),
                          S("任课教师"), S("教研组"), S("周课时"),   S(""),        S(""),
                          S(""),         S(""),       S(""),         S(""),        S(""),
                          S(""),         S(""),       S("场地名称"), S("场地容量")};

// What a case gives both 物理 lessons: a teacher the file lacks, or a place
// it lacks that holds one class.
struct TCase {
    const char *Name;
    const char *Ext;
    const char *Teacher, *Group, *Place, *Capacity;
    TWeekFindingKind Kind;
    const char *Named;
};
const TCase kCases[] = {
    {"NewTeacherXlsx", "xlsx", "物理新", "理科组", "", "", TWeekFindingKind::Clash, "物理新"},
    {"NewTeacherCsv", "csv", "物理新", "理科组", "", "", TWeekFindingKind::Clash, "物理新"},
    {"NewPlaceXlsx", "xlsx", "", "", "新实验室", "1", TWeekFindingKind::Place, "新实验室"},
    {"NewPlaceCsv", "csv", "", "", "新实验室", "1", TWeekFindingKind::Place, "新实验室"},
};

QList<QStringList> Rows(const TCase &c)
{
    QList<QStringList> rows;
    for (const char *cls : {"1班", "2班"}) {
        const QString teacher = *c.Teacher ? S(c.Teacher) : S(QByteArray(cls) == "1班" ? "张" : "李");
        QStringList row{S("初中部"), S("初一"), S(cls), S(""), S("物理"), teacher, S(c.Group), S("2")};
        while (row.size() < 17)
            row << QString();
        row << S(c.Place) << S(c.Capacity);
        rows << row;
    }
    return rows;
}

bool WriteCsv(const QString &file, const QList<QStringList> &rows)
{
    QByteArray text = kHeader.join(QLatin1Char(',')).toUtf8() + '\n';
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char(',')).toUtf8() + '\n';
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

class ImportWeek : public ImportFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        exec(S(kWeek));
        file = dir.filePath(S("计划.") + QLatin1String(c().Ext));
        ASSERT_TRUE(QLatin1String(c().Ext) == QLatin1String("csv") ? WriteCsv(file, Rows(c()))
                                                                   : writePlanXlsx(file, kHeader, Rows(c())));
        chooseWorkbook(file);
    }
    static const TCase &c() { return kCases[GetParam()]; }
    // The plan, the teachers, the places, the week and both order tables, as text.
    QStringList stored()
    {
        QStringList out = timetableText();
        for (const char *sql : {"select id||':'||name from course_teacher order by id",
                                "select id||':'||order_id||':'||course_id||':'||teacher_id from "
                                "course_class_hours_line order by id",
                                "select count(*) from course_timetable_adjust_line",
                                "select count(*) from course_timetable_takeover_line"}) {
            TSqlRows r;
            QString msg;
            EXPECT_TRUE(con().QueryRows(QLatin1String(sql), r, &msg)) << msg.toStdString();
            for (const QVariantList &row : r.Rows)
                out << row.value(0).toString();
        }
        return out;
    }

    QTemporaryDir dir;
    QString file;
};

TEST_P(ImportWeek, ANewRecordInTwoClassesAtOnePeriodIsAskedOnce)
{
    const QStringList before = stored();
    const QStringList week = timetableText();
    const QSet<QString> keysBefore = TWeekQuestionDriver::WeekKeys(con());
    {
        TWeekQuestionDriver no;
        EXPECT_EQ(importer.Run(), int(QDialog::Rejected));
        ASSERT_EQ(no.Asked.size(), 1) << "written with no question: " << shown.join(S("\n")).toStdString();
        EXPECT_TRUE(TWeekQuestionDriver::Holds(no.Asked.first(), c().Kind));
        ASSERT_EQ(no.Shown.size(), 1);
        EXPECT_TRUE(no.Shown.first().contains(S(c().Named))) << no.Shown.first().toStdString();
        EXPECT_EQ(shown, QStringList{S("导入已取消，未写入任何数据")});
        EXPECT_EQ(stored(), before);
    }
    shown.clear();
    TWeekQuestionDriver yes;
    yes.Yes = true;
    EXPECT_EQ(importer.Run(), int(QDialog::Accepted)) << shown.join(S("\n")).toStdString();
    ASSERT_EQ(yes.Asked.size(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(S("导入完成"))) << shown.first().toStdString();
    const QString column = *c().Teacher ? S("teacher_id") : S("place_id");
    const QString table = *c().Teacher ? S("course_teacher") : S("course_place");
    const int id = value(S("select id from %1 where name='%2'").arg(table, S(c().Named))).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(S("course_class_hours_line"), S("order_id in (5001,5002) and %1=%2").arg(column).arg(id)),
              2);
    EXPECT_EQ(timetableText(), week);
    EXPECT_EQ(TWeekQuestionDriver::WeekKeys(con()) - keysBefore,
              TWeekQuestionDriver::KeysOf(yes.Asked.first()));
}

// Where nobody can be asked, the refusal stands and its message names what
// the gate found.
TEST_P(ImportWeek, UnaskedTheRefusalNamesWhatTheGateFound)
{
    const QStringList before = stored();
    EXPECT_NE(importer.Run(), int(QDialog::Accepted));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(S("导入失败，数据未导入"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(S(c().Named))) << shown.first().toStdString();
    EXPECT_EQ(stored(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportWeek, ::testing::Range(0, int(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(kCases[info.param].Name);
                         });

} // namespace
