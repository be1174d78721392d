// Batch add and the department, grade and class imports: one command each,
// existing records keep what a row does not carry, nothing is cut, and a
// failure anywhere writes nothing.
#include "ListFixture.h"

#include "core/remote/RemoteApi.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/SchoolImports.h"

#include <QPlainTextEdit>

namespace
{
// Decodes the literal as UTF-8, so the Chinese names, and control characters such as "\r" inside
// them, reach the imports as written.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class SchoolImports : public SchoolListFixture
{
protected:
    // The base fixture is set up before the list forms are created. TearDown runs the other way
    // round and destroys the forms before the fixture is taken down.
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        deptList.reset(CreateForm<Tfrmselschooldept>());
        gradeList.reset(CreateForm<Tfrmselschoolgrade>());
        classList.reset(CreateForm<Tfrmselschoolclass>());
    }
    void TearDown() override
    {
        deptList.reset();
        gradeList.reset();
        classList.reset();
        SchoolListFixture::TearDown();
    }
    // Calls ImportClasses directly instead of going through the list's ImportTable, so a test can
    // inspect the outcome itself. The object from importOf has to stay in a local, because the
    // import reads the DataTable through it until the call returns.
    TImportOutcome importClasses(const QList<TRow> &rows)
    {
        auto d = importOf(*classList, rows);
        return ImportClasses(api, *d->DataTable);
    }
    // One instance serves the direct import calls of a test, so a repeated import also runs on an
    // api that has been used before.
    TRemoteApi api;
    std::unique_ptr<Tfrmselschooldept> deptList;
    std::unique_ptr<Tfrmselschoolgrade> gradeList;
    std::unique_ptr<Tfrmselschoolclass> classList;
};

// The default sequence is an invalid QVariant: the key is present but carries no display order.
// The room is the same for each row, and no test here inserts a room of that name, so a new class
// is expected with class_room_id 0 and a stored room id is expected to stay.
SchoolListFixture::TRow classRow(const QString &dept, const QString &grade, const QString &name,
                                 const QVariant &sequence = QVariant(), const QString &teacher = QString())
{
    return {{"dept_name", dept},    {"grade_name", grade},           {"name", name},
            {"sequence", sequence}, {"class_teacher_name", teacher}, {"class_room_name", S("101室")}};
}
} // namespace

TEST_F(SchoolImports, BatchAddSkipsBlankAndRepeatedLinesAndLeavesExistingDepartments)
{
    exec(S("insert into school_department(id,name,short_name,alias,sequence) "
           "values(501,'初中部','初','别名',7);"));
    // Of seven lines, two are new. "  小学部\r" is trimmed and added, the null and the blank line are
    // dropped, and the second "小学部" is a repeat. "高\r中部" loses the carriage return in its middle
    // and becomes 高中部, while "初中部\n" is trimmed and then matches the stored department.
    const TImportOutcome out = BatchAddDepartments(
        api, {S("  小学部\r"), QString(), S("   "), S("初中部"), S("小学部"), S("高\r中部"), S("初中部\n")});
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    EXPECT_EQ(out.Added, 2);
    // The stored row keeps its short name, alias and sequence 7, though its name was given twice.
    // The new rows get an empty short name and alias, sequence 0 and active 1.
    EXPECT_EQ(column(S("select name,short_name,alias,sequence,active from school_department order by id")),
              QStringList({S("初中部|初|别名|7|1"), S("小学部|||0|1"), S("高中部|||0|1")}));

    // Only existing names: nothing to write is no failure.
    const TImportOutcome again = BatchAddDepartments(api, {S("初中部")});
    EXPECT_TRUE(again.Ok);
    EXPECT_FALSE(again.Changed());
}

TEST_F(SchoolImports, BatchAddDialogRefusesAnEmptyMemoAndWritesOnYes)
{
    std::unique_ptr<Tfrmbatchadddeptinfo> dlg(CreateForm<Tfrmbatchadddeptinfo>());
    dlg->btnokClick();
    EXPECT_EQ(messages.Boxes, QStringList{S("请先添加学部/院系/专业，操作被取消")});
    EXPECT_EQ(count(S("school_department")), 0);

    dlg->mmotitle->setPlainText(S("小学部\n初中部"));
    // Answering the question with cancel writes nothing and leaves the memo as it was, so the same
    // dialog can be confirmed with the next click.
    messages.Answer = ID::CANCEL;
    dlg->btnokClick();
    EXPECT_EQ(count(S("school_department")), 0);
    messages.Answer = ID::OK;
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(count(S("school_department")), 2);
    // Boxes still holds the refusal of the empty memo and the question already cancelled, hence a
    // check with contains instead of equality.
    EXPECT_TRUE(messages.Boxes.contains(S("确认要批量添加以上学部/院系/专业吗？")));
}

TEST_F(SchoolImports, DepartmentImportKeepsWhatRowsDoNotCarryAndTwiceChangesNothing)
{
    exec(S("insert into school_department(id,name,short_name,alias,sequence) "
           "values(501,'初中部','初','别名',7);"));
    // Row 1 matches department 501 despite the spaces, and its empty short name does not erase 初.
    // Row 3 repeats row 2's name, so the first short name, 小, wins over 第二行. Row 4 has no name and
    // is reported by its row number, counted from 1.
    auto d = importOf(*deptList, {{{"name", S(" 初中部 ")}, {"short_name", S("")}},
                                  {{"name", S("小学部")}, {"short_name", S("小")}},
                                  {{"name", S("小学部")}, {"short_name", S("第二行")}},
                                  {{"name", S("")}, {"short_name", S("无名")}}});
    TImportOutcome out = ImportDepartments(api, *d->DataTable);
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    EXPECT_EQ(out.Skipped, QStringList{S("第4行：学部/院系/专业名称为空，已跳过")});
    const QStringList first = snapshot();
    EXPECT_EQ(column(S("select name,short_name,alias,sequence from school_department order by id")),
              QStringList({S("初中部|初|别名|7"), S("小学部|小||0")}));

    // The table still holds the repeated row. An import that let row 3 update what row 2 had
    // stored would change 小 to 第二行 and fail the comparison of snapshots.
    out = ImportDepartments(api, *d->DataTable);
    ASSERT_TRUE(out.Ok);
    EXPECT_FALSE(out.Changed());
    EXPECT_EQ(snapshot(), first);
}

TEST_F(SchoolImports, GradeImportCreatesMissingDepartmentsAndMatchesOnNameAndDepartment)
{
    exec(S("insert into school_department(id,name) values(501,'初中部');"
           "insert into school_grade(id,name,short_name,dept_id,sequence,enrol_year) "
           "values(601,'一年级','初一',501,5,2024);"));
    // A grade is identified by its name together with its department. Row 1 finds grade 601,
    // raises its sequence from 5 to 9 and leaves 初一 and 2024 alone. Row 2 has the same name under
    // a department not yet stored, so both are created. Row 3 repeats that pair and is ignored,
    // and row 4 shows that a grade may have no department.
    auto d = importOf(
        *gradeList,
        {{{"name", S("一年级")}, {"short_name", S("")}, {"dept_name", S("初中部")}, {"sequence", 9}},
         {{"name", S("一年级")}, {"short_name", S("小一")}, {"dept_name", S("小学部")}, {"sequence", 1}},
         {{"name", S("一年级")}, {"short_name", S("重复")}, {"dept_name", S("小学部")}, {"sequence", 2}},
         {{"name", S("无学部")}, {"dept_name", S("")}}});
    const TImportOutcome out = ImportGrades(api, *d->DataTable, true);
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    // The left join and the coalesce keep the grade without a department in the result. An inner
    // join would drop 无学部 from it.
    EXPECT_EQ(
        column(S("select g.name,g.short_name,coalesce(d.name,''),g.sequence,g.enrol_year from school_grade g "
                 "left join school_department d on d.id=g.dept_id order by g.id")),
        QStringList({S("一年级|初一|初中部|9|2024"), S("一年级|小一|小学部|1|0"), S("无学部|||0|0")}));
    const QStringList first = snapshot();
    EXPECT_TRUE(ImportGrades(api, *d->DataTable, true).Ok);
    EXPECT_EQ(snapshot(), first);
}

TEST_F(SchoolImports, OneClassWorkbookCreatesDepartmentGradeAndClasses)
{
    exec(S("insert into course_teacher(id,name,active) values(701,'张老师',1);"));
    // Row 3 repeats the class of row 1, so sequence 2 stays and 5 is ignored. Row 4 names an
    // unknown teacher, which stores teacher id 0 and does not cost the row. Rows 5 and 6 lack a
    // part of the key and are skipped with their reasons, while out.Ok stays true.
    const TImportOutcome out = importClasses(
        {classRow(S("初中部"), S("七年级"), S("1班"), 2, S("张老师")),
         classRow(S("初中部"), S("七年级"), S("2班")), classRow(S("初中部"), S("七年级"), S("1班"), 5),
         classRow(S("初中部"), S("八年级"), S("1班"), 1, S("没有这人")),
         classRow(S(""), S("七年级"), S("3班")), classRow(S("初中部"), S("七年级"), S(""))});
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    EXPECT_EQ(out.Skipped, QStringList({S("第5行：班级[3班]的学部/院系/专业或年级名称为空，已跳过"),
                                        S("第6行：班级名称为空，已跳过")}));
    EXPECT_EQ(column(S("select name from school_department")), QStringList{S("初中部")});
    EXPECT_EQ(column(S("select g.name,d.name from school_grade g join school_department d on d.id=g.dept_id "
                       "order by g.id")),
              QStringList({S("七年级|初中部"), S("八年级|初中部")}));
    // The complete name is the grade name followed by the class name, which tells the two classes
    // called 1班 apart.
    EXPECT_EQ(
        column(
            S("select c.name,c.complete_name,g.name,c.sequence,c.class_teacher_id,c.class_room_id,c.active "
              "from school_class c join school_grade g on g.id=c.grade_id order by c.id")),
        QStringList({S("1班|七年级1班|七年级|2|701|0|1"), S("2班|七年级2班|七年级|0|0|0|1"),
                     S("1班|八年级1班|八年级|1|0|0|1")}));
    EXPECT_EQ(count(S("school_grade"), S("active=1")), 2);
}

TEST_F(SchoolImports, TheClassListImportNamesClassesAsThePlanImportDoes)
{
    // Department and grade starting alike gave "初初1班" before.
    auto d = importOf(*classList, {classRow(S("初中部"), S("初一"), S("1班")),
                                   classRow(S("初中部"), S("初一"), S("初一2班")),
                                   classRow(S("高中部"), S("高二"), S("3班"))});
    classList->ImportTable(*d->DataTable);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(S("\n")).toStdString();
    // The grade name is put in front only when the class name does not already start with it: 初一
    // and 1班 give 初一1班, but 初一2班 stays as it is.
    EXPECT_EQ(column(S("select name||'|'||complete_name from school_class order by id")),
              QStringList({S("1班|初一1班"), S("初一2班|初一2班"), S("3班|高二3班")}));
}

TEST_F(SchoolImports, ClassImportTwiceChangesNothingAndKeepsWhatRowsDoNotCarry)
{
    const QList<TRow> rows{classRow(S("初中部"), S("七年级"), S("1班"), 3)};
    ASSERT_TRUE(importClasses(rows).Ok);
    // Fills columns that the rows leave out on all three tables, as edits made between two imports
    // would. The room 77 must also survive, although the row carries a room name that matches no
    // stored room.
    exec(S("update school_class set class_room_id=77, student_count=45, code='C1', alias='甲';"
           "update school_department set short_name='初', sequence=4;"
           "update school_grade set short_name='初一', sequence=6;"));
    const QStringList first = snapshot();
    const TImportOutcome again = importClasses(rows);
    ASSERT_TRUE(again.Ok);
    EXPECT_FALSE(again.Changed());
    EXPECT_EQ(snapshot(), first);

    // A row without a display order keeps the stored one.
    ASSERT_TRUE(importClasses({classRow(S("初中部"), S("七年级"), S("1班"))}).Ok);
    EXPECT_EQ(snapshot(), first);
}

TEST_F(SchoolImports, AFailureInTheLastGroupLeavesEveryTableUnchanged)
{
    // The trigger makes SQLite reject just the class named boom. That row comes last, so
    // departments, grades and other classes of the same import are at stake when it fails.
    exec(S("insert into school_department(id,name,short_name) values(501,'初中部','初');"
           "create trigger refuse_boom before insert on school_class when new.name='boom' "
           "begin select raise(abort,'boom refused'); end;"));
    const QStringList before = snapshot();
    const TImportOutcome out =
        importClasses({classRow(S("高中部"), S("高一"), S("1班")), classRow(S("初中部"), S("初一"), S("2班")),
                       classRow(S("高中部"), S("高一"), S("boom"))});
    EXPECT_FALSE(out.Ok);
    EXPECT_FALSE(out.Message.isEmpty());
    // The new 高中部, its grade and the classes in front of boom must be gone as well. Equal
    // snapshots show that the import is all or nothing.
    EXPECT_EQ(snapshot(), before);

    // Through the list: the data layer's text, no success message.
    auto d = importOf(*classList, {classRow(S("高中部"), S("高一"), S("boom"))});
    classList->ImportTable(*d->DataTable);
    EXPECT_FALSE(messages.Boxes.contains(S("导入成功！")));
    EXPECT_FALSE(messages.Texts.isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SchoolImports, HostileAndLongNamesAreStoredAndMatchedVerbatim)
{
    const QString longName = S("很长的名字").repeated(10); // 50 characters
    QStringList all = HostileNames();
    all << longName;
    QList<TRow> rows;
    // The same text serves as department, grade and class name, so one row exercises the matching
    // in all three tables.
    for (const QString &n : all)
        rows << classRow(n, n, n, 1);
    for (int round = 0; round < 2; ++round) {
        const TImportOutcome out = importClasses(rows);
        ASSERT_TRUE(out.Ok) << out.Message.toStdString();
        // Added counts the three tables together, three records for each name. In the second round
        // each name has to match its stored record exactly, or something would be added again.
        EXPECT_EQ(out.Added, round == 0 ? 3 * all.size() : 0);
    }
    EXPECT_EQ(column(S("select name from school_class order by id")), all);
    EXPECT_EQ(column(S("select name from school_grade order by id")), all);
    EXPECT_EQ(column(S("select name from school_department order by id")), all);
    // Class and grade have the same name here, so the class name already starts with the grade
    // name and is not doubled. The two quotes in the SQL stand for one.
    EXPECT_EQ(column(S("select complete_name from school_class where name='O''Brien'")),
              QStringList{S("O'Brien")});

    // The names are already stored as departments, so the batch add must recognise them and leave
    // the number of rows unchanged.
    ASSERT_TRUE(BatchAddDepartments(api, all).Ok);
    EXPECT_EQ(count(S("school_department")), all.size());
}
