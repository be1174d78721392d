// The teacher, group-list and group-tree imports: one command each, only
// missing groups written, teachers known by name and group, what rows do
// not carry kept, and a failure anywhere writing nothing.
#include "TeacherFixture.h"

#include "core/remote/RemoteApi.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "schooldata/lists/TeacherGroups.h"
#include "schooldata/lists/TeacherImports.h"
#include "schooldata/lists/Teachers.h"

namespace
{
// Feeds small in-memory tables to the teacher and group imports and compares the counters, the
// messages and the tables. Some tests call the import functions directly to read the
// TImportOutcome; others go through ImportTable or ImportCategoryTable of the forms, where success
// or failure shows in messages. The rules behind the expected values are that names are trimmed
// before they are matched, that a blank cell leaves the stored value alone, and that a repeated
// import changes nothing. teacherTables() serves as the snapshot to compare before and after.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class TeacherImportsTest : public TeacherFixture
{
protected:
    // The forms are created after the base SetUp and released before the base TearDown, so they
    // live only while the fixture is in place.
    void SetUp() override
    {
        TeacherFixture::SetUp();
        teachers.reset(CreateForm<Tfrmselcourseteacher>());
        groups.reset(CreateForm<Tfrmselcourseteachergroup>());
    }
    void TearDown() override
    {
        teachers.reset();
        groups.reset();
        TeacherFixture::TearDown();
    }
    // Calls ImportTeachers on the table itself instead of going through the form's ImportTable, so
    // the test gets the outcome and its counters back.
    TImportOutcome importTeachers(const QList<TRow> &rows)
    {
        auto d = importOf(*teachers, rows);
        return ImportTeachers(api, *d->DataTable);
    }
    // Without a sequence the cell holds an invalid QVariant, which the import takes as "not
    // carried" and not as an order of 0.
    static TRow teacher(const QString &name, const QString &group, const QVariant &sequence = QVariant())
    {
        return {{"name", name}, {"teacher_group_name", group}, {"sequence", sequence}};
    }
    TRemoteApi api;
    std::unique_ptr<Tfrmselcourseteacher> teachers;
    std::unique_ptr<Tfrmselcourseteachergroup> groups;
};
} // namespace

TEST_F(TeacherImportsTest, NewGroupsAreCreatedThenTheirTeachersAndExistingGroupsStayAsTheyAre)
{
    const TImportOutcome out = importTeachers({
        teacher(S(" 钱老师 "), S(" 英语组 "), 7),
        teacher(S("孙老师"), S("英语组"), 8),
        teacher(S("周老师"), S("语文组"), 9),
        teacher(S("吴老师"), S(""), 10), // no group
        teacher(S("   "), S("英语组"), 11),
    });
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    // Three rows name 英语组, yet it is written once; 语文组 exists already and does not count.
    EXPECT_EQ(out.Added, 5); // one group, four teachers
    EXPECT_EQ(out.Skipped, QStringList{S("第5行：教师姓名为空，已跳过")});
    // The stored groups keep alias and display order; only 英语组 is new.
    EXPECT_EQ(
        column(S(
            "select name,alias,sequence from course_teacher_group order by id not in (1501,1502,1503), id")),
        QStringList({S("语文组|语|2"), S("数学组||1"), S("空组||0"), S("英语组||0")}));
    // The left join keeps 吴老师, who has no group, and coalesce turns the missing group name into an
    // empty field.
    EXPECT_EQ(
        column(S("select t.name,coalesce(g.name,''),t.sequence,t.pycode,t.active from course_teacher t "
                 "left join course_teacher_group g on g.id=t.teacher_group_id where t.id>704 order by t.id")),
        QStringList({S("钱老师|英语组|7|QLS|1"), S("孙老师|英语组|8|SLS|1"), S("周老师|语文组|9|ZLS|1"),
                     S("吴老师||10|WLS|1")}));
}

TEST_F(TeacherImportsTest, ATeacherIsKnownByNameAndGroup)
{
    struct TCase {
        const char *Label;
        TRow Row;
        int Teachers;     // rows of that name afterwards
        const char *Kept; // 张老师 of 语文组 afterwards
    };
    const TCase cases[] = {
        // The same name in another group is a further teacher; 张老师 is not moved.
        {"other group", teacher(S("张老师"), S("数学组"), 3), 2, "1501|3|小张|T1"},
        // Same name and group: only what the row carries changes.
        {"same group", teacher(S("张老师"), S("语文组"), 12), 2, "1501|12|小张|T1"},
        {"blank order", teacher(S("张老师"), S("语文组")), 2, "1501|12|小张|T1"},
    };
    // The cases build on each other: the first adds a second 张老师, so the count stays at 2 from
    // then on, and the blank order of the third keeps the 12 written by the second.
    for (const TCase &c : cases) {
        const TImportOutcome out = importTeachers({c.Row});
        ASSERT_TRUE(out.Ok) << c.Label << out.Message.toStdString();
        EXPECT_EQ(count(S("course_teacher"), S("name='张老师'")), c.Teachers) << c.Label;
        EXPECT_EQ(column(S("select teacher_group_id,sequence,alias,code from course_teacher where id=701")),
                  QStringList{S(c.Kept)})
            << c.Label;
    }
}

TEST_F(TeacherImportsTest, ImportTwiceChangesNothingTheSecondTime)
{
    const QList<TRow> rows{teacher(S("钱老师"), S("英语组"), 7), teacher(S("钱老师"), S("英语组"), 8),
                           teacher(S("李老师"), S("数学组"), 1)};
    const TImportOutcome first = importTeachers(rows);
    ASSERT_TRUE(first.Ok) << first.Message.toStdString();
    EXPECT_EQ(first.Added, 2); // the repeated row is left out
    const QStringList after = teacherTables();
    // The two 钱老师 rows carry orders 7 and 8, so applying both in turn would write again on every
    // run; an unchanged second run rules that out.
    const TImportOutcome again = importTeachers(rows);
    ASSERT_TRUE(again.Ok);
    EXPECT_FALSE(again.Changed());
    EXPECT_EQ(teacherTables(), after);
}

TEST_F(TeacherImportsTest, NothingToImportAndAFailureWriteNothing)
{
    // One snapshot serves all the failures below, so it also shows that 英语组 was not created for
    // the row whose teacher name is blank.
    const QStringList before = teacherTables();
    // An empty table and one whose only row is skipped end alike: Ok is false and the message says
    // that nothing was added.
    for (const QList<TRow> &rows : {QList<TRow>{}, QList<TRow>{teacher(S(" "), S("英语组"))}}) {
        const TImportOutcome out = importTeachers(rows);
        EXPECT_FALSE(out.Ok);
        EXPECT_TRUE(out.Message.contains(S("没有添加数据"))) << out.Message.toStdString();
    }
    // The last teacher is refused: the new group and the first teacher go too.
    exec(S("create trigger refuse_boom before insert on course_teacher when new.name='boom' "
           "begin select raise(abort,'boom refused'); end;"));
    // The trigger refuses only boom, the last row, so whatever was written for the row before it
    // has to be undone with it.
    const TImportOutcome out =
        importTeachers({teacher(S("钱老师"), S("英语组")), teacher(S("boom"), S("物理组"))});
    EXPECT_FALSE(out.Ok);
    EXPECT_FALSE(out.Message.isEmpty());
    EXPECT_EQ(teacherTables(), before);

    // Through the list: the data layer's text, no success message.
    auto d = importOf(*teachers, {teacher(S("boom"), S("物理组"))});
    teachers->ImportTable(*d->DataTable);
    EXPECT_FALSE(messages.Boxes.contains(S("导入成功！")));
    EXPECT_FALSE(messages.Texts.isEmpty() && messages.Boxes.isEmpty());
    EXPECT_EQ(teacherTables(), before);
}

TEST_F(TeacherImportsTest, HostileAndLongNamesAreStoredAndMatchedVerbatim)
{
    const QString longName = S("很长的名字").repeated(10); // 50 characters
    QStringList all = HostileNames();
    all << longName;
    QList<TRow> rows;
    for (const QString &n : all)
        rows << teacher(n, n, 1);
    // Round 0 creates a group and a teacher for each name. Round 1 has to find them all again, so
    // a name altered on its way in would be counted as Added.
    for (int round = 0; round < 2; ++round) {
        const TImportOutcome out = importTeachers(rows);
        ASSERT_TRUE(out.Ok) << out.Message.toStdString();
        EXPECT_EQ(out.Added, round == 0 ? 2 * all.size() : 0);
    }
    EXPECT_EQ(column(S("select name from course_teacher_group where id not in (1501,1502,1503) order by id")),
              all);
    EXPECT_EQ(column(S("select t.name from course_teacher t join course_teacher_group g "
                       "on g.id=t.teacher_group_id where t.name=g.name order by t.id")),
              all);

    // The group imports match them as well.
    auto d = importOf(*groups, {{{"name", all.first()}, {"sequence", 4}}});
    const TImportOutcome out = ImportTeacherGroups(api, *d->DataTable);
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    // Updated and not Added: the name was matched, and the order 0 that a teacher import gives a
    // new group becomes 4.
    EXPECT_EQ(out.Updated, 1);
    EXPECT_EQ(count(S("course_teacher_group"), S("name='O''Brien' and sequence=4")), 1);
}

TEST_F(TeacherImportsTest, GroupListImportAddsMissingGroupsAndChangesOnlyCarriedOrders)
{
    auto d = importOf(*groups, {{{"name", S(" 语文组 ")}, {"sequence", 6}},
                                {{"name", S("数学组")}, {"sequence", QVariant()}},
                                {{"name", S("英语组")}, {"sequence", 3}},
                                {{"name", S("英语组")}, {"sequence", 4}},
                                {{"name", S("")}, {"sequence", 5}}});
    // Row 1 moves 语文组 from 2 to 6, the blank order leaves 数学组 at 1, and the first 英语组 row wins, so
    // its order is 3 and not 4.
    groups->ImportTable(*d->DataTable);
    EXPECT_TRUE(messages.Boxes.contains(S("导入成功！")));
    EXPECT_TRUE(messages.Texts.contains(S("第5行：教研组名称为空，已跳过")));
    // The sort key "id not in (...)" is 0 for the three fixture groups and 1 for others, so new
    // groups come last whatever id they get.
    EXPECT_EQ(
        column(S(
            "select name,alias,sequence from course_teacher_group order by id not in (1501,1502,1503), id")),
        QStringList({S("语文组|语|6"), S("数学组||1"), S("空组||0"), S("英语组||3")}));
    // The form shows the new state without a further call, by display order: 0, 1, 3, 6.
    EXPECT_EQ(names(*groups->MainData), QStringList({S("空组"), S("数学组"), S("英语组"), S("语文组")}));
}

TEST_F(TeacherImportsTest, TreeImportAddsOnlyMissingGroupsAndReloadsTheTree)
{
    teachers->show();
    TImportExport probe(true);
    probe.Title = S("教研组");
    // This table has a name column alone, so the import has no order to pass on: 语文组 keeps its 2
    // and the new 化学组 gets 0.
    probe.AddField(S("教研组"), S("name"), S("ftWideString"), 32, true, false, false, false, false, 0);
    fillImport(probe, {{{"name", S("语文组")}}, {{"name", S("化学组")}}});
    const QStringList teacherRows = column(S("select * from course_teacher order by id"));
    teachers->ImportCategoryTable(*probe.DataTable);
    EXPECT_TRUE(messages.Boxes.contains(S("导入成功！")));
    EXPECT_EQ(
        column(S(
            "select name,alias,sequence from course_teacher_group order by id not in (1501,1502,1503), id")),
        QStringList({S("语文组|语|2"), S("数学组||1"), S("空组||0"), S("化学组||0")}));
    const QStringList tree = names(*teachers->CategoryPanel->dscategory);
    // The root and four groups, read without any refresh by the test.
    EXPECT_EQ(tree.size(), 5);
    EXPECT_TRUE(tree.contains(S("化学组")));
    EXPECT_EQ(column(S("select * from course_teacher order by id")), teacherRows);
}
