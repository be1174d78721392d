// A rename through a school-data list's editor, on the scheduled demo school:
// every stored copy of the name (plan rows' texts and display names, class
// full names) and the timetable cells that sheets, prints and exports share
// name the record by its new name at once; a rename that is refused or fails
// leaves every copy as it was.
#include "rules/prefix/ScheduledDemoFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/StoredNames.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/calendar/SectionInfo.h"
#include "schooldata/calendar/WeeklyInfo.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Courses.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/Places.h"
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolImports.h"
#include "schooldata/lists/TeacherGroups.h"
#include "schooldata/lists/Teachers.h"
#include "shell/baseforms/BaseForm.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "shell/exchange/ImportExport.h"
#include "timetable/TimetableData.h"
#include "timetable/stats/TeacherWorkViews.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One kind of record whose name other rows copy.
struct TRenameCase {
    // Goes into the trace and into failure messages, so a failing check says which row of the
    // table it came from.
    const char *Kind;
    // Builds a new list form on each call. The caller owns the result; renameThroughList puts it
    // in a unique_ptr.
    std::function<TfrmSchoolDataList *()> List;
    // This is a query, not a fixed id. Its first value is read when a test runs, so the row has to
    // exist in the demo school; the loop test stops if the id comes out as 0.
    const char *Pick;    // the id of the record renamed
    const char *NewName; // typed into the editor
    // The stored copies that must name it (%1: the record's id), one text a row.
    const char *Copies;
    // The plan rows whose lessons a class sheet shows with the name, or
    // nullptr when a sheet does not show it.
    const char *Plans;
};

// Returns a function instead of a form because kCases is filled during static initialisation,
// before main, when no QApplication exists and a widget cannot be built. The form is made when a
// test calls List.
template <class T> std::function<TfrmSchoolDataList *()> listOf()
{
    return [] { return static_cast<TfrmSchoolDataList *>(CreateForm<T>()); };
}

// Tests also pick rows by position: 0 is the course, 1 the teacher, 4 the class. Add new kinds at
// the end or adjust those indexes. Where a query holds %1 more than once, as for classes and
// grades, a single arg(id) fills every occurrence. The queries find rows by record id, not by
// name, so the same text works before and after the rename.
const TRenameCase kCases[] = {
    {"课程", listOf<Tfrmselcourse>(), "select id from course_course where name='政治'", "道德与法治",
     "select course_all_name from course_class_hours where id in "
     "(select order_id from course_class_hours_line where course_id=%1)",
     "select order_id from course_class_hours_line where course_id=%1"},
    {"教师", listOf<Tfrmselcourseteacher>(),
     "select teacher_id from course_class_hours_line group by teacher_id order by count(*) desc,teacher_id "
     "limit 1",
     "新任教师",
     "select teacher_all_name from course_class_hours where id in "
     "(select order_id from course_class_hours_line where teacher_id=%1)",
     "select order_id from course_class_hours_line where teacher_id=%1"},
    {"教研组", listOf<Tfrmselcourseteachergroup>(),
     "select t.teacher_group_id from course_class_hours_line l join course_teacher t on t.id=l.teacher_id "
     "where t.teacher_group_id>0 order by l.id limit 1",
     "新教研组",
     "select teacher_group_all_name from course_class_hours where id in "
     "(select l.order_id from course_class_hours_line l join course_teacher t on t.id=l.teacher_id "
     "where t.teacher_group_id=%1)",
     nullptr},
    {"场地", listOf<Tfrmselcourseplace>(),
     "select place_id from course_class_hours_line where place_id>0 order by id limit 1", "新实验楼101",
     "select place_all_name from course_class_hours where id in "
     "(select order_id from course_class_hours_line where place_id=%1)",
     "select order_id from course_class_hours_line where place_id=%1"},
    {"班级", listOf<Tfrmselschoolclass>(), "select id from school_class order by sequence,id limit 1",
     "(10)班实验班",
     "select complete_name from school_class where id=%1 "
     "union all select name from course_class_hours where class_id=%1",
     "select id from course_class_hours where class_id=%1"},
    {"年级", listOf<Tfrmselschoolgrade>(), "select grade_id from school_class order by sequence,id limit 1",
     "七年级",
     "select complete_name from school_class where grade_id=%1 "
     "union all select h.name from course_class_hours h join school_class c on c.id=h.class_id "
     "where c.grade_id=%1",
     "select h.id from course_class_hours h join school_class c on c.id=h.class_id where c.grade_id=%1"},
};

// Adds three helpers to the demo school: one reads stored texts, one renames through the real list
// and editor, and one reads what the class sheets draw. The tests combine them to compare the
// database and the sheets around a rename.
class StoredNameRenames : public ScheduledDemo
{
protected:
    void SetUp() override
    {
        ScheduledDemo::SetUp();
        // SetUp runs before each test, but a function-local static is initialised once per
        // process, so the views are registered a single time however many tests run.
        static const bool registered = [] {
            RegisterSchoolDataViews();
            return true;
        }();
        (void)registered;
        // The list renames on its own page; the probe stands for the open timetables.
        pages->AddPage(-1, new QWidget, S("列表"), true);
    }

    // Takes the first column of each row. An empty result makes a loop of checks over it pass
    // without testing anything, which is why callers assert that the list is not empty before they
    // loop.
    QStringList storedTexts(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &r : rows(sql))
            out << r.value(0).toString();
        return out;
    }

    // Opens the record's editor from its list, types the name and presses
    // OK; then does what `after` says with the editor (still open when the
    // save was refused) and closes it.
    void renameThroughList(const TRenameCase &c, int id, const QString &name,
                           const std::function<void(TfrmSchoolDataInfo *)> &after = {})
    {
        // The list form lives as long as this call, so each rename starts from a freshly opened
        // list and no earlier selection carries over.
        std::unique_ptr<TfrmSchoolDataList> list(c.List());
        list->show();
        list->LocateId(id);
        // A failed ASSERT leaves this helper but not the test that called it. It stops the editor
        // from being opened on some other record when the id was not found in the list.
        ASSERT_EQ(list->CurrentId(), id) << c.Kind;
        // Set as the last step of the handler. An ASSERT that fails inside the lambda returns from
        // the lambda alone, so a flag still false afterwards shows that no editor came up or that
        // it was of the wrong type.
        bool answered = false;
        // The answer has to be in place before the action is called, because the call opens a
        // modal editor and does not come back until that closes. Capturing locals by reference
        // works for the same reason: the handler runs while this function is still on the stack.
        AnswerNextModal([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmSchoolDataInfo *>(w);
            ASSERT_NE(dlg, nullptr) << c.Kind;
            dlg->edtname->setText(name);
            QTest::mouseClick(dlg->btnok, Qt::LeftButton);
            if (after)
                after(dlg);
            // A successful save has already closed the editor. After a refusal it is still open,
            // and without this click the modal loop would go on and the action would not return.
            if (dlg->isVisible())
                QTest::mouseClick(dlg->btncancel, Qt::LeftButton);
            answered = true;
        });
        list->Actions.Call(S("asedit"));
        EXPECT_TRUE(answered) << c.Kind;
    }

    // The texts of the class-sheet cells that show the given plan rows'
    // lessons (the cells the sheets, prints and exports all draw).
    QStringList sheetTexts(const QString &plans)
    {
        TRemoteApi api;
        TQMemTable weekdays, periods, objects, schoolMarks, classMarks, lessons;
        // EXPECT instead of ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns a QStringList.
        EXPECT_TRUE(LoadTimetableData(api, weekdays, periods, objects, schoolMarks, classMarks, lessons,
                                      QString(), S("class_id")));
        const TTimetableCells cells(schoolMarks, classMarks, lessons, S("class_id"));
        // With all the switches on, one helper serves courses, teachers, places, classes and
        // grades, with no need to match the shown parts to the kind renamed.
        const TCellShow all{true, true, true, true};
        QStringList out;
        for (const QVariantList &r :
             rows(S("select class_id,section_period_id,weekly_id from course_timetable "
                    "where schedule_type=2 and class_hours_id in (%1) order by id limit 3")
                      .arg(plans)))
            out << cells.CellContent(r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), all, true)
                       .Text;
        return out;
    }
};

TEST_F(StoredNameRenames, EveryStoredCopyAndSheetTakesTheNewNameAtOnce)
{
    // The cases run one after another on the same database, so each works on a school that already
    // carries the earlier renames. The course is picked by its old name 政治, which its own rename
    // removes.
    for (const TRenameCase &c : kCases) {
        SCOPED_TRACE(c.Kind);
        const int id = value(S(c.Pick)).toInt();
        ASSERT_GT(id, 0);
        const QString copies = S(c.Copies).arg(id);
        // Proves there are copies to rewrite before the rename; otherwise the case would say
        // nothing about them.
        ASSERT_FALSE(storedTexts(copies).isEmpty());
        const QString name = S(c.NewName);

        // Counts are compared as before and after, not with a fixed number, because earlier cases
        // in the loop have already raised notices.
        const int notices = changedNotices();
        renameThroughList(c, id, name);
        // Open timetables are told to read the names again.
        EXPECT_GT(changedNotices(), notices);
        // A save that keeps the name tells them nothing.
        const int renamedNotices = changedNotices();
        // Types the same name again, so the editor goes through a full save without a change of
        // name. The count must then stay exactly where the first rename left it.
        renameThroughList(c, id, name);
        EXPECT_EQ(changedNotices(), renamedNotices);

        const QStringList stored = storedTexts(copies);
        ASSERT_FALSE(stored.isEmpty());
        for (const QString &t : stored)
            EXPECT_TRUE(t.contains(name)) << t.toStdString();
        // The teacher group case has no Plans, as a class sheet does not show the group; its
        // stored copies are still checked above.
        if (c.Plans) {
            const QStringList cells = sheetTexts(S(c.Plans).arg(id));
            ASSERT_FALSE(cells.isEmpty());
            for (const QString &t : cells)
                EXPECT_TRUE(t.contains(name)) << t.toStdString();
        }
        // Nothing else went stale: every plan row names what its lines name.
        TRemoteApi api;
        // Checked inside the loop, while the trace still names the case, so a leftover stale row
        // is reported against the rename that caused it.
        QString msg;
        EXPECT_EQ(AddClassHoursNameUpdates(api, msg), 0) << msg.toStdString();
    }
}

TEST_F(StoredNameRenames, AFullNameTheUserTypedStays)
{
    const int cls = classIdAt(0);
    // Written straight to the table, past the editor, so this statement leaves the plan rows'
    // names alone. They have to pick up 实验一班 from the rename that follows.
    exec(S("update school_class set complete_name='实验一班' where id=%1").arg(cls));
    // Changes the class's short name. The typed full name must survive it, and the plan rows must
    // be built from that full name, not from the grade and the new short name.
    renameThroughList(kCases[4], cls, S("(10)班实验班"));
    EXPECT_EQ(className(cls), S("实验一班"));
    for (const QString &t : storedTexts(S("select name from course_class_hours where class_id=%1").arg(cls)))
        EXPECT_TRUE(t.startsWith(S("实验一班 "))) << t.toStdString();
}

TEST_F(StoredNameRenames, ATeacherMovedToAnotherGroupTakesTheGroupAlong)
{
    const TRenameCase &teacher = kCases[1];
    const int id = value(S(teacher.Pick)).toInt();
    // Finds a named group other than the teacher's own. When there is none, value(0) on the empty
    // result gives an empty row, and the size check below stops the test before other is read.
    const QVariantList other =
        rows(S("select id,name from course_teacher_group where id <> "
               "(select teacher_group_id from course_teacher where id=%1) and name <> '' order by id limit 1")
                 .arg(id))
            .value(0);
    ASSERT_EQ(other.size(), 2);
    std::unique_ptr<TfrmSchoolDataList> list(teacher.List());
    list->show();
    list->LocateId(id);
    // renameThroughList is not used here because it always types a name. This handler leaves the
    // name box alone, so the group is the one thing that changes in the save.
    AnswerNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<Tfrmcourseteacherinfo *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->GroupId = other.value(0).toInt();
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    list->Actions.Call(S("asedit"));
    const QStringList groups =
        storedTexts(S("select teacher_group_all_name from course_class_hours where id in "
                      "(select order_id from course_class_hours_line where teacher_id=%1)")
                        .arg(id));
    ASSERT_FALSE(groups.isEmpty());
    // Uses contains, not equality, because a plan row can have several lines with different
    // teachers, and its text may then name more than one group.
    for (const QString &t : groups)
        EXPECT_TRUE(t.contains(other.value(1).toString())) << t.toStdString();
    TRemoteApi api;
    QString msg;
    EXPECT_EQ(AddClassHoursNameUpdates(api, msg), 0) << msg.toStdString();
}

TEST_F(StoredNameRenames, AClassImportThatRewritesAFullNameReachesThePlanRows)
{
    const int cls = classIdAt(0);
    exec(S("update school_class set complete_name='实验一班' where id=%1").arg(cls));
    TRemoteApi api;
    // Brings the plan rows to 实验一班 first. A count above 0 shows that rows really changed, so the
    // check at the end cannot pass on names that had been the grade and class all along.
    ASSERT_GT(RebuildClassHoursNames(api), 0);
    // Reads the class's own department, grade, name and sequence, in the order of the fields array
    // below. The imported row therefore describes the existing class, and the import is expected
    // to update it, not add another.
    const QVariantList row = rows(S("select d.name,g.name,c.name,c.sequence from school_class c "
                                    "join school_grade g on g.id=c.grade_id join school_department d on "
                                    "d.id=g.dept_id where c.id=%1")
                                      .arg(cls))
                                 .value(0);
    ASSERT_EQ(row.size(), 4);

    // The list's import gives the class the full name made of its grade and name.
    std::unique_ptr<Tfrmselschoolclass> list(CreateForm<Tfrmselschoolclass>());
    auto d = list->MakeExchange(true);
    // Builds the table that DataTable points to, so it has to come before the table is used. The
    // reference taken next stays valid as long as d does.
    ASSERT_TRUE(d->BuildImportTable());
    TQMemTable &t = *d->DataTable;
    t.Append();
    const char *fields[] = {"dept_name", "grade_name", "name", "sequence"};
    for (int i = 0; i < 4; ++i)
        t.FieldByName(QLatin1String(fields[i]))->SetValue(row.value(i));
    t.Post();
    // The import is run on the filled table directly, so no file or dialog takes part.
    const TImportOutcome out = ImportClasses(api, t);
    ASSERT_TRUE(out.Ok) << out.Message.toStdString();

    // The grade and class names are joined with nothing between them: grade 七年级 and class (1)班
    // give 七年级(1)班. Plan row names go on with a space after that, which the last check includes so
    // that a longer class name does not match.
    const QString full = row.value(1).toString() + row.value(2).toString();
    EXPECT_EQ(className(cls), full);
    const QStringList names =
        storedTexts(S("select name from course_class_hours where class_id=%1").arg(cls));
    ASSERT_FALSE(names.isEmpty());
    for (const QString &n : names)
        EXPECT_TRUE(n.startsWith(full + QLatin1Char(' '))) << n.toStdString();
}

TEST_F(StoredNameRenames, ARefusedOrFailedRenameLeavesEveryCopyOld)
{
    const TRenameCase &course = kCases[0];
    const int id = value(S(course.Pick)).toInt();
    const QString copies = S(course.Copies).arg(id);
    // One string holds both the stored copies and the timetable's text, so a single comparison
    // after the failure covers them together.
    const QString before = storedTexts(copies).join(QLatin1Char('\n')) + timetableText();

    // A duplicate name is refused before anything is written.
    renameThroughList(course, id, S("语文"), [](TfrmSchoolDataInfo *dlg) { EXPECT_TRUE(dlg->isVisible()); });
    EXPECT_EQ(value(S("select name from course_course where id=%1").arg(id)).toString(), S("政治"));

    // A write of the copies that fails takes the rename back with it.
    exec(S("create trigger plan_frozen before update on course_class_hours "
           "begin select raise(abort, '授课计划已锁定'); end;"));
    // Drops the messages of the refused duplicate, so what is searched below comes from the failed
    // write.
    texts.clear();
    boxes.clear();
    // The editor must still be open with result 0, the value of a dialog that has not been
    // accepted, so the user keeps the typed name and can try again.
    renameThroughList(course, id, S("道德与法治"), [](TfrmSchoolDataInfo *dlg) {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), 0);
    });
    EXPECT_EQ(value(S("select name from course_course where id=%1").arg(id)).toString(), S("政治"));
    EXPECT_EQ(storedTexts(copies).join(QLatin1Char('\n')) + timetableText(), before);
    // The message may reach the user as a text or as a box; joining both lists accepts either way.
    const QString shown = (texts + boxes).join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(S("授课计划已锁定"))) << shown.toStdString();
}

// Merges, cross-class consecutive rules and other rules keep texts built
// from their members' names: a rename rewrites each of them with the new
// name, in its own transaction.
TEST_F(StoredNameRenames, MergeAndRuleTextsTakeTheNewNames)
{
    const TRenameCase &course = kCases[0], &teacher = kCases[1], &cls = kCases[4];
    const int courseId = value(S(course.Pick)).toInt();
    const int teacherId = value(S(teacher.Pick)).toInt();
    const QVariantList other =
        rows(S("select id,name from course_teacher where id<>%1 order by id limit 1").arg(teacherId))
            .value(0);
    const QString oldTeacher =
        value(S("select name from course_teacher where id=%1").arg(teacherId)).toString();
    // Two plan rows of the course, the first in the class renamed below.
    const QList<QVariantList> plans =
        rows(S("select h.id,h.class_id,g.name,c.name from course_class_hours h "
               "join course_class_hours_line l on l.order_id=h.id join school_class c on c.id=h.class_id "
               "join school_grade g on g.id=c.grade_id where l.course_id=%1 and h.course_all_name='政治' "
               "order by c.sequence,c.id limit 2")
                 .arg(courseId));
    ASSERT_EQ(plans.size(), 2);
    ASSERT_EQ(other.size(), 2);
    const QString grade1 = plans[0][2].toString(), class1 = plans[0][3].toString(),
                  grade2 = plans[1][2].toString(), class2 = plans[1][3].toString();
    // Each member is course, grade and class separated by commas, and members are separated by a
    // bar: two classes of 七年级 would give 政治,七年级,(1)班|政治,七年级,(2)班.
    const QString oldMembers = S("政治,%1,%2|政治,%3,%4").arg(grade1, class1, grade2, class2);
    const QString oldObjects = S("<%1>|<%2>").arg(oldTeacher, other[1].toString());
    // Each arg call fills the lowest placeholder left, everywhere it occurs, so the calls must
    // keep the order %1 to %9; the last call fills %7, %8 and %9 together. The consecutive rule
    // gives the first plan row sequence 2 and the second sequence 1, so its text starts with the
    // second class, unlike the merge. The limit likewise names the other teacher first.
    exec(S("insert into course_class_merge(id,name,merge_class_line,active) values(9101,'政治,政治','%1',1);"
           "insert into course_class_merge_line(id,order_id,class_hours_id) "
           "values(9111,9101,%2),(9112,9101,%3);"
           "insert into course_mutex(id,name,mutex_object_list,mutex_type,is_group,active) "
           "values(9201,'%4','%4',2301,0,1);"
           "insert into course_mutex_object(id,order_id,group_index,teacher_id) values(9211,9201,0,%5),"
           "(9212,9201,0,%6);"
           "insert into course_disable(id,name,disable_object_list,disable_type,active) "
           "values(9301,'%7','%7',1006,1);"
           "insert into course_disable_object(id,order_id,teacher_id) values(9311,9301,%5);"
           "insert into course_limit(id,name,limit_type,weekly_list,section_list,schedule_period,active) "
           "values(9401,'%8 | %7','3001','任意','任意','anyperiod',1);"
           "insert into course_limit_object(id,order_id,teacher_id) values(9411,9401,%6),(9412,9401,%5);"
           "insert into course_cross_class_consecutive(id,name,cross_class_consecutive_line,continuous_count,"
           "active) values(9501,'政治,政治','%9',1,1);"
           "insert into course_cross_class_consecutive_line(id,order_id,class_hours_id,sequence) "
           "values(9511,9501,%2,2),(9512,9501,%3,1);")
             .arg(oldMembers)
             .arg(plans[0][0].toInt())
             .arg(plans[1][0].toInt())
             .arg(oldObjects)
             .arg(teacherId)
             .arg(other[0].toInt())
             .arg(oldTeacher, other[1].toString(),
                  S("政治,%1,%2|政治,%3,%4").arg(grade2, class2, grade1, class1)));
    // Returns one row with one value per rule, in the order merge, mutex, disable, limit,
    // consecutive; the expected list at the end follows the same order. Name and list are joined
    // with # so both are compared at once.
    auto ruleTexts = [this] {
        return rows(S("select (select name||'#'||merge_class_line from course_class_merge where id=9101),"
                      "(select name||'#'||mutex_object_list from course_mutex where id=9201),"
                      "(select name||'#'||disable_object_list from course_disable where id=9301),"
                      "(select name from course_limit where id=9401),"
                      "(select name||'#'||cross_class_consecutive_line from course_cross_class_consecutive "
                      "where id=9501)"))
            .value(0);
    };

    // A failing write of a rule text takes the rename back with it.
    exec(S("create trigger mutex_frozen before update on course_mutex "
           "begin select raise(abort, '互斥已锁定'); end;"));
    const QVariantList untouched = ruleTexts();
    renameThroughList(teacher, teacherId, S("语文老师甲"));
    EXPECT_EQ(value(S("select name from course_teacher where id=%1").arg(teacherId)).toString(), oldTeacher);
    EXPECT_EQ(ruleTexts(), untouched);
    // The same rename is repeated next and has to succeed, so the block must go first.
    exec(S("drop trigger mutex_frozen"));

    renameThroughList(teacher, teacherId, S("语文老师甲"));
    renameThroughList(course, courseId, S("道德与法治"));
    // Renames the class of the first plan row found above, not the one cls.Pick would choose. Just
    // the table entry's list form is needed from cls.
    renameThroughList(cls, plans[0][1].toInt(), S("(2)班实验班"));
    const QString members = S("道德与法治,%1,(2)班实验班|道德与法治,%2,%3").arg(grade1, grade2, class2);
    const QString objects = S("<语文老师甲>|<%1>").arg(other[1].toString());
    // All three renames show together: a later one must keep the names the earlier ones wrote. In
    // the merge the renamed class comes first, in the consecutive rule it comes last.
    EXPECT_EQ(ruleTexts(),
              (QVariantList{S("道德与法治,道德与法治#") + members, objects + S("#") + objects,
                            S("语文老师甲#语文老师甲"), S("%1 | 语文老师甲").arg(other[1].toString()),
                            // a cross-class rule's lines in their order
                            S("道德与法治,道德与法治#道德与法治,%1,%2|道德与法治,%3,(2)班实验班")
                                .arg(grade2, class2, grade1)}));
}

// Limits list their weekdays and periods by name, weekday exclusions their
// weekdays: renaming a weekday or a period through its editor rewrites every
// list that holds it, in the rename's transaction ("任意" stays); a failing
// write of a list takes the rename back.
TEST_F(StoredNameRenames, WeekdayAndPeriodRenamesReachTheRuleLists)
{
    const QList<QVariantList> days = rows(S("select id,name from school_section_weekly order by id limit 3"));
    const QList<QVariantList> periods =
        rows(S("select id,name from school_section_period where is_course=1 order by id limit 2"));
    ASSERT_EQ(days.size(), 3);
    ASSERT_EQ(periods.size(), 2);
    // Joins the names at the given positions in the given order, so {2, 1} gives the third
    // weekday, then the second.
    auto names = [](const QList<QVariantList> &list, const QList<int> &at) {
        QStringList out;
        for (int i : at)
            out << list[i][1].toString();
        return out.join(QLatin1Char(','));
    };
    // Limit 9601 holds all three weekdays and both periods; in its lines a weekday has period 0
    // and a period has weekday 0, and each kind counts its sequence from 1. Limit 9602 has 任意 and
    // no lines. Mutex 9701 lists the third weekday before the second, so a rewrite that sorted by
    // id instead of sequence would show.
    exec(
        S("insert into course_limit(id,name,weekly_list,section_list,active) values"
          "(9601,'甲','%1','%2',1),(9602,'乙','任意','任意',1);"
          "insert into course_limit_line(order_id,weekly_id,section_period_id,is_limit,sequence) values"
          "(9601,%3,0,1,1),(9601,%4,0,1,2),(9601,%5,0,1,3),(9601,0,%6,1,1),(9601,0,%7,1,2);"
          "insert into course_mutex(id,name,mutex_object_list,mutex_type,weekly_list,active) values"
          "(9701,'丙','丙',2301,'%8',1);"
          "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex,sequence) "
          "values(9701,0,0,%5,1,1),(9701,0,0,%4,1,2);")
            .arg(names(days, {0, 1, 2}), names(periods, {0, 1}))
            .arg(days[0][0].toInt())
            .arg(days[1][0].toInt())
            .arg(days[2][0].toInt())
            .arg(periods[0][0].toInt())
            .arg(periods[1][0].toInt())
            .arg(names(days, {2, 1})));
    auto lists = [this] {
        QStringList out;
        for (const QVariant &v :
             rows(S("select (select weekly_list||'#'||section_list from course_limit where id=9601),"
                    "(select weekly_list||'#'||section_list from course_limit where id=9602),"
                    "(select weekly_list from course_mutex where id=9701)"))
                 .value(0))
            out << v.toString();
        return out;
    };
    // Opens the editor directly, without a list. The record id is set before show, and because
    // show does not block, the name can be typed and OK pressed in plain sequence. The editor is
    // destroyed on return, whether or not the save went through.
    auto renameDay = [](int id, const QString &name) {
        std::unique_ptr<Tfrmweeklyinfo> dlg(CreateForm<Tfrmweeklyinfo>());
        dlg->EditContext->CurrentId = id;
        dlg->show();
        dlg->edtname->setText(name);
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    };
    const QStringList before = lists();

    // A failing write of a list takes the rename back with it.
    exec(S("create trigger limit_frozen before update on course_limit "
           "begin select raise(abort, '限制已锁定'); end;"));
    renameDay(days[1][0].toInt(), S("周二"));
    EXPECT_EQ(
        value(S("select name from school_section_weekly where id=%1").arg(days[1][0].toInt())).toString(),
        days[1][1].toString());
    EXPECT_EQ(lists(), before);
    EXPECT_TRUE((texts + boxes).join(QLatin1Char('|')).contains(S("限制已锁定")));
    exec(S("drop trigger limit_frozen"));

    // Counted after the failed attempt, so the increase checked below belongs to the successful
    // rename.
    const int notices = changedNotices();
    renameDay(days[1][0].toInt(), S("周二"));
    EXPECT_GT(changedNotices(), notices); // open views read the names again
    std::unique_ptr<Tfrmsectioninfo> period(CreateForm<Tfrmsectioninfo>());
    period->EditContext->CurrentId = periods[1][0].toInt();
    period->show();
    period->edtname->setText(S("第二节课"));
    QTest::mouseClick(period->btnok, Qt::LeftButton);
    // Renamed entries keep their places: the second weekday stays in the middle of the limit's
    // list and at the end of the mutex's. Limit 9602 must still read 任意 in both lists.
    EXPECT_EQ(lists(),
              (QStringList{S("%1,周二,%2#%3,第二节课")
                               .arg(days[0][1].toString(), days[2][1].toString(), periods[0][1].toString()),
                           S("任意#任意"), S("%1,周二").arg(days[2][1].toString())}));
}

// 教师上课查询 open on the page in front: a teacher renamed from a list over
// it shows under the new name without 查询, as on a page opened again.
TEST_F(StoredNameRenames, TheTeacherQueryInFrontShowsTheNewNameWithoutAQuery)
{
    const TRenameCase &teacher = kCases[1];
    const int id = value(S(teacher.Pick)).toInt();
    // Read before the rename, since afterwards the table no longer holds the old name to look for.
    const QString old = value(S("select name from course_teacher where id=%1").arg(id)).toString();
    auto *view = CreateForm<Tfrmteacherhourscount>();
    pages->AddPage(-1, view, S("教师上课查询"), true);
    pages->resize(1000, 600);
    pages->show();
    view->EnsureCreated();
    QCoreApplication::processEvents();
    // Reads the view's table anew on each call, so it can be used before and after the rename. A
    // table that is not active gives an empty list, which fails the first check below.
    auto shown = [view] {
        QStringList out;
        const TQMemTable &t = *view->MainData;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(S("teacher_name"))).toString();
        return out;
    };
    // The old name must be on show to begin with; without that, its absence at the end would prove
    // nothing.
    ASSERT_TRUE(shown().contains(old));

    renameThroughList(teacher, id, S("新任教师"));
    // Gives events queued by the rename a chance to run before the rows are read. No query button
    // is pressed in between.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown().contains(S("新任教师")));
    // The list's contains compares whole names, so this checks that no row still has the old name,
    // not merely that the new one was added beside it.
    EXPECT_FALSE(shown().contains(old));
}

} // namespace
