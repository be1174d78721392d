// The course batch add and the course and place imports: one command each,
// public courses never matched or changed, existing records keep what a row
// does not carry, twice changes nothing, and a failure writes nothing.
#include "CourseFixture.h"

#include "core/util/Pinyin.h"
#include "schooldata/lists/CourseAndPlaceImports.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace
{
// The literals are UTF-8 bytes; decoding them here lets the Chinese texts compare as characters
// with what the forms and the database give back.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Both imports are called directly on a table, without the lists' own confirmations and messages.
// The lists are there for their import descriptors, so a test row is laid out by the same fields a
// user's file would be.
class CourseImports : public CourseFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first: the project has to exist and the forms have to be
        // registered before a list can be created.
        CourseFixture::SetUp();
        courseList.reset(CreateForm<Tfrmselcourse>());
        placeList.reset(CreateForm<Tfrmselcourseplace>());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the lists are destroyed while the project they were opened on
        // still exists.
        courseList.reset();
        placeList.reset();
        CourseFixture::TearDown();
    }
    // The descriptor d has to live until ImportCourses returns, because the table is reached
    // through it. The outcome comes back by value and can be checked after d is gone.
    TImportOutcome importCourses(const QList<TRow> &rows)
    {
        auto d = importOf(*courseList, rows);
        return ImportCourses(api, *d->DataTable);
    }
    TImportOutcome importPlaces(const QList<TRow> &rows)
    {
        auto d = importOf(*placeList, rows);
        return ImportPlaces(api, *d->DataTable);
    }
    TRemoteApi api;
    std::unique_ptr<Tfrmselcourse> courseList;
    std::unique_ptr<Tfrmselcourseplace> placeList;
};

// The keys are field names of the import table, which fillImport looks up one by one. A sequence
// left out becomes an invalid QVariant, which stands for an empty cell and not for the number 0.
SchoolListFixture::TRow courseRow(const QString &name, const QString &full, const QString &shortName,
                                  const QVariant &sequence = QVariant())
{
    return {{"name", name}, {"complete_name", full}, {"short_name", shortName}, {"sequence", sequence}};
}

// Capacity is a QVariant and not an int, so that a row can leave the cell empty as well as carry a
// number that is out of range.
SchoolListFixture::TRow placeRow(const QString &name, const QVariant &capacity, const QVariant &sequence = {})
{
    return {{"name", name}, {"class_max_count", capacity}, {"sequence", sequence}};
}
} // namespace

TEST_F(CourseImports, CourseImportUpdatesRegularCoursesOnlyAndTwiceChangesNothing)
{
    const QStringList publics = publicCourses();
    const QList<TRow> rows{
        courseRow(S(" 语文 "), S(""), S("语文简"), 7), // regular 501: short name and order
        courseRow(S("班会"), S("班会课"), S("班"), 4), // public only: a new regular course
        courseRow(S("班会"), S("第二行"), S("二"), 8), // repeated: left out
        courseRow(S(""), S("无名"), S("无"), 1),       // no name: listed
        courseRow(S("物理"), S("物理课"), S(""), QVariant()),
    };
    TImportOutcome out = importCourses(rows);
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    // Rows are numbered from 1 in the order of the table, so the nameless one is row 4. The
    // repeated 班会 in row 3 is dropped without a line of its own.
    EXPECT_EQ(out.Skipped, QStringList{S("第4行：课程名称为空，已跳过")});
    // Added counts 班会 and 物理, Updated counts 语文. The public 班会 is no match, so the name is new
    // among the regular courses.
    EXPECT_EQ(out.Added, 2);
    EXPECT_EQ(out.Updated, 1);
    // 语文 keeps alias, code and pycode, which the rows do not carry. New courses get their pycode
    // from the pinyin initials of the name, and a missing order is stored as 0, as 物理 shows.
    // column() joins the cells with "|", so nothing between two bars is an empty or null cell.
    EXPECT_EQ(
        column(S("select name,complete_name,short_name,alias,code,pycode,sequence,is_public_course,active "
                 "from course_course where is_public_course=0 order by id")),
        QStringList({S("语文|语文课|语文简|别名|C1|YW|7|0|1"), S("数学|数学课|数|||SX|5|0|1"),
                     S("班会|班会课|班|||%1|4|0|1").arg(GetPinyinInitials(S("班会"))),
                     S("物理|物理课||||%1|0|0|1").arg(GetPinyinInitials(S("物理")))}));
    EXPECT_EQ(publicCourses(), publics);

    const QStringList first = courses();
    // Now every named row finds its course. The second 班会 row, with other texts and order 8, must
    // lose to the first one again, or this run would report a change.
    out = importCourses(rows);
    ASSERT_TRUE(out.Ok);
    EXPECT_FALSE(out.Changed());
    EXPECT_EQ(courses(), first);
}

TEST_F(CourseImports, CourseBatchAddAddsNewRegularCoursesAndLeavesTheRest)
{
    const QStringList before = courses();
    // Eight lines give three courses. "  物理\r" is trimmed, "化\r学" loses the carriage return inside
    // it and becomes 化学, and 班会 is new because only a public course has that name. Blank lines,
    // the second 物理 and the existing 语文 and 数学 add nothing.
    const TImportOutcome out = BatchAddCourses(
        api, {S("  物理\r"), QString(), S("   "), S("语文"), S("物理"), S("化\r学"), S("班会\n"), S("数学")});
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    EXPECT_EQ(out.Added, 3);
    // New courses come after the existing ones in courses(), so the first before.size() entries
    // have to be the old list, entry for entry.
    EXPECT_EQ(courses().mid(0, before.size()), before); // regular and public ones unchanged
    // A batch line carries a name only: the texts stay empty, the order is 0, and pycode is still
    // worked out from the cleaned name, for 化学 without its carriage return.
    EXPECT_EQ(
        column(S("select name,complete_name,short_name,alias,code,pycode,sequence,is_public_course,active "
                 "from course_course where is_public_course=0 and id not in (501,502) order by id")),
        QStringList({S("物理|||||%1|0|0|1").arg(GetPinyinInitials(S("物理"))),
                     S("化学|||||%1|0|0|1").arg(GetPinyinInitials(S("化学"))),
                     S("班会|||||%1|0|0|1").arg(GetPinyinInitials(S("班会")))}));

    // Only existing names: nothing to write is no failure; only blanks: the
    // data layer's "nothing added".
    const QStringList after = courses();
    EXPECT_TRUE(BatchAddCourses(api, {S("语文"), S("物理")}).Ok);
    const TImportOutcome blank = BatchAddCourses(api, {S("  "), S("\r")});
    EXPECT_FALSE(blank.Ok);
    EXPECT_TRUE(blank.Message.contains(S("没有添加数据")));
    EXPECT_EQ(courses(), after);
}

TEST_F(CourseImports, CourseBatchAddDialogAsksAndTheListTellsSuccess)
{
    std::unique_ptr<Tfrmbatchaddcourseinfo> dlg(CreateForm<Tfrmbatchaddcourseinfo>());
    EXPECT_EQ(dlg->windowTitle(), S("批量新增课程"));
    EXPECT_EQ(dlg->lbltitlelist->text(), S("课程列表(一行一个课程，可从 Excel档复制)"));
    // The text box is still empty, so the click ends at this message and never reaches the
    // confirmation; Boxes holds exactly one entry.
    dlg->btnokClick();
    EXPECT_EQ(messages.Boxes, QStringList{S("请先添加课程，操作被取消")});
    dlg->mmotitle->setPlainText(S("物理\n化学"));
    // Refusing the confirmation must write nothing and leave the two typed lines in place. The
    // next click, answered with OK, saves those same lines and takes the table from 4 courses to
    // 6.
    messages.Answer = ID::CANCEL;
    dlg->btnokClick();
    EXPECT_EQ(count(S("course_course")), 4);
    messages.Answer = ID::OK;
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Boxes.contains(S("确认要批量添加以上课程吗？")));
    EXPECT_EQ(count(S("course_course")), 6);

    // From the list's tool bar: the dialog, then the success text and the new rows.
    messages.Boxes.clear();
    courseList->show();
    // The handler has to be set before the action is called, since the call opens a modal dialog
    // and returns only once that is closed. messages.Answer is still OK from above, so the
    // confirmation inside is accepted.
    AnswerNextModal([](QWidget *w) {
        auto *batch = dynamic_cast<Tfrmbatchaddcourseinfo *>(w);
        ASSERT_TRUE(batch);
        batch->mmotitle->setPlainText(S("生物"));
        batch->btnokClick();
    });
    courseList->Actions.Call(S("asbatchaddinfo"));
    EXPECT_TRUE(messages.Boxes.contains(S("批量添加成功！")));
    // The row is looked for in the list's own data and not in the database, which shows that the
    // list has loaded itself again.
    EXPECT_TRUE(courseList->MainData->Locate(S("name"), S("生物")));
}

TEST_F(CourseImports, PlaceImportMatchesNamesAndSkipsCapacitiesOutOfRange)
{
    const QList<TRow> rows{
        placeRow(S(" 101室 "), 5),          // existing: capacity, order kept
        placeRow(S("操场"), QVariant(), 9), // existing: order, capacity kept
        placeRow(S("机房"), 101),           // out of range: listed
        placeRow(S("礼堂"), -1),            // below: listed
        placeRow(S("机房"), 30, 6),         // the first good row of that name
        placeRow(S("机房"), 40, 7),         // repeated: left out
        placeRow(S(""), 1),                 // no name: listed
    };
    TImportOutcome out = importPlaces(rows);
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();
    // Capacities from 0 to 100 are accepted, so 101 and -1 are both refused. The refused row 3
    // does not use up the name 机房: row 5 with capacity 30 is taken as the first good one, and row
    // 6 is then a silent repeat.
    EXPECT_EQ(out.Skipped, QStringList({S("第3行：场地[机房]的班级容量[101]不是0到100之间的整数，已跳过"),
                                        S("第4行：场地[礼堂]的班级容量[-1]不是0到100之间的整数，已跳过"),
                                        S("第7行：场地名称为空，已跳过")}));
    // Each existing place changes only in the cell its row carries: 101室 takes capacity 5 and
    // keeps order 1, 操场 takes order 9 and keeps capacity 10.
    EXPECT_EQ(
        column(S("select name,alias,code,class_max_count,sequence,active from course_place order by id")),
        QStringList({S("101室|一楼|P1|5|1|1"), S("操场|||10|9|1"), S("机房|||30|6|1")}));
    const QStringList first = places();
    out = importPlaces(rows);
    ASSERT_TRUE(out.Ok);
    EXPECT_FALSE(out.Changed());
    EXPECT_EQ(places(), first);

    // No row to write: the data layer's text, nothing written.
    out = importPlaces({placeRow(S(" "), 3)});
    EXPECT_FALSE(out.Ok);
    EXPECT_TRUE(out.Message.contains(S("没有添加数据")));
    EXPECT_EQ(places(), first);
}

TEST_F(CourseImports, AFailureInTheLastRowWritesNothing)
{
    // The triggers make the database itself refuse one particular write, so the failure comes
    // after earlier rows of the same command have been accepted. Only a rollback of the whole
    // command can then leave the tables as they were.
    exec(S("create trigger refuse_boom before insert on course_course when new.name='boom' "
           "begin select raise(abort,'boom refused'); end;"
           "create trigger refuse_place before update on course_place when new.class_max_count=99 "
           "begin select raise(abort,'place refused'); end;"));
    const QStringList before = courses() + places();
    // An update, a good insert and the refused insert, in that order: neither the new texts of 语文
    // nor the course 物理 may remain.
    TImportOutcome out = importCourses({courseRow(S("语文"), S("改"), S("改"), 1),
                                        courseRow(S("物理"), {}, S("物")), courseRow(S("boom"), {}, S("b"))});
    EXPECT_FALSE(out.Ok);
    EXPECT_FALSE(out.Message.isEmpty());
    EXPECT_FALSE(BatchAddCourses(api, {S("化学"), S("boom")}).Ok);
    // 99 lies within the allowed 0 to 100, so the row passes the import's own check and reaches
    // the trigger, after 机房 has been sent as a new place.
    out = importPlaces({placeRow(S("机房"), 30), placeRow(S("操场"), 99)});
    EXPECT_FALSE(out.Ok);
    EXPECT_EQ(courses() + places(), before);

    // Through the list: the data layer's text, no success message.
    auto d = importOf(*placeList, {placeRow(S("操场"), 99)});
    placeList->ImportTable(*d->DataTable);
    EXPECT_FALSE(messages.Boxes.contains(S("导入成功！")));
    EXPECT_FALSE(messages.Texts.isEmpty());
    EXPECT_EQ(courses() + places(), before);
}

TEST_F(CourseImports, HostileAndLongNamesAreStoredAndMatchedVerbatim)
{
    const QStringList publics = publicCourses();
    QStringList all = HostileNames();
    all << S("很长的名字").repeated(10); // 50 characters: nothing is cut
    // Public courses of the same names stay apart.
    for (const QString &n : all)
        addPublicCourse(n, 1);
    const QStringList allPublic = publicCourses();
    QList<TRow> courseRows, placeRows;
    for (const QString &n : all) {
        courseRows << courseRow(n, n, n, 1);
        placeRows << placeRow(n, 2, 1);
    }
    // The first round stores the six names and the second has to find every one again. A name
    // altered on its way in or misread when matched would be added twice. The batch add follows
    // the import in both rounds, so it never has anything to add.
    for (int round = 0; round < 2; ++round) {
        TImportOutcome out = importCourses(courseRows);
        ASSERT_TRUE(out.Ok) << out.Message.toStdString();
        EXPECT_EQ(out.Added, round == 0 ? all.size() : 0);
        out = importPlaces(placeRows);
        ASSERT_TRUE(out.Ok) << out.Message.toStdString();
        EXPECT_EQ(out.Added, round == 0 ? all.size() : 0);
        out = BatchAddCourses(api, all);
        ASSERT_TRUE(out.Ok) << out.Message.toStdString();
        EXPECT_EQ(out.Added, 0);
    }
    // New ids follow the order of the rows, so sorting by id gives the names back in input order
    // and the whole list can be compared at once.
    EXPECT_EQ(
        column(
            S("select name from course_course where is_public_course=0 and id not in (501,502) order by id")),
        all);
    EXPECT_EQ(column(S("select complete_name from course_course where is_public_course=0 and id not in "
                       "(501,502) order by id")),
              all);
    EXPECT_EQ(column(S("select name from course_place where id not in (501,502) order by id")), all);
    EXPECT_EQ(publicCourses(), allPublic);
    EXPECT_EQ(allPublic.mid(0, publics.size()), publics);
}
