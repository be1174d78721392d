// School and course trees and the period loader.
#include "CourseDataFixture.h"
#include "coursedata/SchoolTrees.h"

namespace
{

// Loads the school, teacher, place, course and plan trees from small hand-made tables and checks
// their nodes, then filters the period list. The class and teacher trees number their nodes from
// 1001 on, while the place and course trees keep the record ids; the root is 0 with parent -1. A
// loader replaces what the table held, so a test can load several trees into one table. Fields are
// read from the current row, so Locate or First comes before FieldByName.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

class TreesTest : public CourseDataFixture
{
protected:
    // Two departments, three grades, five classes (the second locked, the
    // first with class teacher 张三), and a class without its grade.
    void addSchoolTree()
    {
        // The grade and class ids lie apart from the node numbers (grade 1101 becomes node 1003),
        // so a mix-up of the two shows. Class 1206 has grade 0 and teacher 1402 a group that does
        // not exist, for the cases of a missing parent.
        exec(Q("insert into school_department(id,name,sequence) values(1001,'初中部',1),(1002,'高中部',2);"
               "insert into school_grade(id,name,dept_id,sequence) "
               "values(1101,'初一',1001,1),(1102,'初二',1001,2),"
               "(1103,'高一',1002,3);"
               "insert into course_teacher_group(id,name,sequence) values(1301,'语文组',1);"
               "insert into course_teacher(id,name,teacher_group_id,is_locked) values(1401,'张三',1301,1),"
               "(1402,'李四',9999,0),(1403,'王五',1301,0);"
               "insert into school_class(id,name,grade_id,sequence,is_locked,class_teacher_id) values"
               "(1201,'一班',1101,1,0,1401),(1202,'二班',1101,2,1,0),(1203,'三班',1102,3,0,0),"
               "(1204,'四班',1103,4,0,0),(1205,'五班',1103,5,0,0),(1206,'无年级',0,6,0,0);"));
    }
    // "id,name,parent_id,img_state" of every row in order, ";"-joined.
    static QString nodes(TQMemTable &t)
    {
        // The walk leaves the table at its end, so a caller has to position it again before
        // reading a field.
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << QStringLiteral("%1,%2,%3,%4")
                       .arg(t.FieldByName(Q("id"))->AsInteger())
                       .arg(t.FieldByName(Q("name"))->AsString())
                       .arg(t.FieldByName(Q("parent_id"))->AsInteger())
                       .arg(t.FieldByName(Q("img_state"))->AsInteger());
        return out.join(QLatin1Char(';'));
    }
};

TEST_F(TreesTest, ClassTreeNumbersItsNodesLevelByLevel)
{
    addSchoolTree();
    TQMemTable tree;
    int first = 0;
    ASSERT_TRUE(LoadClassTree(*api, tree, first));
    // The first class node: departments take 1001 and 1002 and grades 1003 to 1005, so the classes
    // begin at 1006.
    EXPECT_EQ(first, 1006);
    // Image state is 0 for the upper levels, 1 for a class and 3 for a locked one. Class 1206 has
    // no node because it has no grade to hang under.
    EXPECT_EQ(nodes(tree),
              Q("0,全部,-1,0;1001,初中部,0,0;1002,高中部,0,0;1003,初一,1001,0;1004,初二,1001,0;"
                "1005,高一,1002,0;1006,一班,1003,1;1007,二班,1003,3;1008,三班,1004,1;1009,四班,1005,1;"
                "1010,五班,1005,1"));
    // Node 1007 stands for class record 1202, and its row also carries the names of the grade and
    // department above it.
    ASSERT_TRUE(tree.Locate(Q("id"), 1007));
    EXPECT_EQ(tree.FieldByName(Q("class_is_locked"))->AsInteger(), 1);
    EXPECT_EQ(tree.FieldByName(Q("class_id"))->AsInteger(), 1202);
    EXPECT_EQ(tree.FieldByName(Q("grade_name"))->AsString(), Q("初一"));
    EXPECT_EQ(tree.FieldByName(Q("dept_name"))->AsString(), Q("初中部"));
    ASSERT_TRUE(tree.Locate(Q("id"), 1003));
    EXPECT_EQ(tree.FieldByName(Q("grade_id"))->AsInteger(), 1101);
    // A grade node fills in its own grade_id but leaves dept_id at 0; its department is found
    // through parent_id.
    EXPECT_EQ(tree.FieldByName(Q("dept_id"))->AsInteger(), 0);
}

TEST_F(TreesTest, ClassTreeVariants)
{
    addSchoolTree();
    TQMemTable tree;
    ASSERT_TRUE(LoadClassTreeWithClassTeacher(*api, tree, 0));
    EXPECT_TRUE(tree.Locate(Q("name"), Q("一班-张三")));
    // Class 1202 has no class teacher and is left out of this variant, while 1201 shows its
    // teacher behind its name.
    EXPECT_FALSE(tree.Locate(Q("class_id"), 1202));
    ASSERT_TRUE(LoadClassTreeExcept(*api, tree, 1203));
    EXPECT_FALSE(tree.Locate(Q("class_id"), 1203));
    EXPECT_TRUE(tree.Locate(Q("class_id"), 1204));
    ASSERT_TRUE(LoadClassTreeExcept(*api, tree, 0));
    // Excluding id 0 excludes nothing: one root, two departments, three grades and five classes
    // make 11.
    EXPECT_EQ(tree.RecordCount(), 11);
}

TEST_F(TreesTest, TeacherTreeKeepsTeachersWithoutTheirGroupUnderANodeOfTheirOwn)
{
    addSchoolTree();
    TQMemTable tree;
    int first = 0;
    ASSERT_TRUE(LoadTeacherTree(*api, tree, first));
    // 李四's group 9999 does not exist.
    EXPECT_EQ(nodes(tree),
              Q("0,全部,-1,0;1001,语文组,0,0;1002,未分组教师,0,0;1003,张三,1001,3;1004,李四,1002,1;"
                "1005,王五,1001,1"));
    EXPECT_EQ(first, 1003);
    ASSERT_TRUE(tree.Locate(Q("teacher_id"), 1402));
    // The row gives 0 for the group, not the dangling 9999 of the record.
    EXPECT_EQ(tree.FieldByName(Q("teacher_group_id"))->AsInteger(), 0);
    EXPECT_EQ(tree.FieldByName(Q("teacher_group_name"))->AsString(), Q("未分组教师"));

    // No group at all, as in a school that keeps none: every teacher under the one node.
    exec(Q("delete from course_teacher_group;"));
    ASSERT_TRUE(LoadTeacherTree(*api, tree, first));
    // Numbers are given out anew on each load: the node for the ungrouped moves up to 1001 and the
    // teachers start at 1002. A node id kept from an earlier load may therefore mean another row.
    EXPECT_EQ(nodes(tree),
              Q("0,全部,-1,0;1001,未分组教师,0,0;1002,张三,1001,3;1003,李四,1001,1;1004,王五,1001,1"));
    // Every teacher grouped: no such node.
    exec(Q("insert into course_teacher_group(id,name,sequence) values(1301,'语文组',1);"
           "update course_teacher set teacher_group_id=1301;"));
    ASSERT_TRUE(LoadTeacherTree(*api, tree, first));
    EXPECT_FALSE(tree.Locate(Q("name"), Q("未分组教师")));
    // One root, one group and three teachers.
    EXPECT_EQ(tree.RecordCount(), 5);
}

TEST_F(TreesTest, OneLevelTreesUseTheRecordIds)
{
    // 操场 is inserted first but has the higher sequence, so the expected order shows that the
    // places follow sequence.
    exec(Q("insert into course_place(id,name,sequence) values(1502,'操场',2),(1501,'实验室',1);"
           "insert into course_course(id,name,is_public_course) values(1601,'语文',0),(1602,'班会',1);"));
    TQMemTable tree;
    int first = 0;
    ASSERT_TRUE(LoadPlaceTree(*api, tree, first));
    EXPECT_EQ(first, 1501);
    EXPECT_EQ(nodes(tree), Q("0,全部,-1,0;1501,实验室,0,0;1502,操场,0,0"));
    ASSERT_TRUE(LoadPlaceTreeExcept(*api, tree, 1501));
    EXPECT_EQ(nodes(tree), Q("0,全部,-1,0;1502,操场,0,0"));
    ASSERT_TRUE(LoadCourseTreeExcept(*api, tree, 0));
    // Nothing is excluded by id here, yet 1602 is missing because it is a public course.
    EXPECT_EQ(nodes(tree), Q("0,全部,-1,0;1601,语文,0,0"));
}

TEST_F(TreesTest, DeptGradeTreeAddsItsRootLast)
{
    addSchoolTree();
    TQMemTable tree;
    int first = 0;
    ASSERT_TRUE(LoadDeptGradeTree(*api, tree, first));
    // The first grade node, after the two departments at 1001 and 1002.
    EXPECT_EQ(first, 1003);
    // The root is the last row here, unlike in the class tree, so code that takes the first row
    // for the root would pick another node.
    tree.Last();
    EXPECT_EQ(tree.FieldByName(Q("id"))->AsInteger(), 0);
    EXPECT_EQ(tree.FieldByName(Q("parent_id"))->AsInteger(), -1);
    EXPECT_EQ(tree.RecordCount(), 6);
}

TEST_F(TreesTest, ClassHoursAndGradeTeacherTrees)
{
    addSchoolTree();
    // The plan row's name, course and teacher texts differ from one another, so the checks below
    // tell which column feeds which tree field.
    exec(Q("insert into course_course(id,name) values(1601,'语文');"
           "insert into course_class_hours(id,class_id,name,course_all_name,teacher_all_name) values"
           "(1701,1201,'初一一班 语文','语文','张三');"
           "insert into course_class_hours_line(id,order_id,course_id,teacher_id) "
           "values(1801,1701,1601,1401);"));
    TQMemTable tree;
    int first = 0;
    // The condition lets every plan row through.
    ASSERT_TRUE(LoadClassHoursTree(*api, tree, first, Q(" 1=1 ")));
    ASSERT_TRUE(tree.Locate(Q("id"), first));
    EXPECT_EQ(tree.FieldByName(Q("name"))->AsString(), Q("语文"));
    EXPECT_EQ(tree.FieldByName(Q("class_hours_id"))->AsInteger(), 1701);
    EXPECT_EQ(tree.FieldByName(Q("class_hours_name"))->AsString(), Q("初一一班 语文"));
    EXPECT_EQ(tree.FieldByName(Q("teacher_name"))->AsString(), Q("张三"));
    // The parent id has to be taken before the next Locate moves off the plan node.
    const int parent = tree.FieldByName(Q("parent_id"))->AsInteger();
    ASSERT_TRUE(tree.Locate(Q("id"), parent));
    EXPECT_EQ(tree.FieldByName(Q("class_id"))->AsInteger(), 1201);
    ASSERT_TRUE(LoadClassHoursTreeExcept(*api, tree, 1701));
    EXPECT_FALSE(tree.Locate(Q("class_hours_id"), 1701));

    // The record of teacher 1401 names no grade. Grade 1101 is that of class 1201, which the
    // teacher has both by plan 1701 and as class teacher.
    ASSERT_TRUE(LoadGradeTeacherTree(*api, tree, first));
    ASSERT_TRUE(tree.Locate(Q("id"), first));
    EXPECT_EQ(tree.FieldByName(Q("name"))->AsString(), Q("张三"));
    EXPECT_EQ(tree.FieldByName(Q("grade_id"))->AsInteger(), 1101);
    EXPECT_EQ(tree.FieldByName(Q("teacher_id"))->AsInteger(), 1401);
}

TEST_F(TreesTest, PeriodsFilteredByType)
{
    TQMemTable periods;
    ASSERT_TRUE(LoadSectionPeriods(*api, periods));
    ASSERT_GT(periods.RecordCount(), 0);
    // Collects the distinct time types of the rows the current filter lets through. QSet has no
    // fixed order, so the list is sorted before it is compared.
    auto types = [&]() {
        QSet<int> seen;
        for (periods.First(); !periods.Eof(); periods.Next())
            seen.insert(periods.FieldByName(Q("time_type"))->AsInteger());
        QList<int> list = seen.values();
        std::sort(list.begin(), list.end());
        return list;
    };
    const QList<int> all = types();
    struct Case {
        bool morning, regular, evening;
        const char *filter;
    };
    // The cases run one after another on the same table, and each expected text begins again at
    // 1=1: a call replaces the condition of the one before. Choosing nothing gives 1=0, which no
    // row meets.
    const Case cases[] = {
        {true, false, true, "1=1 and ( time_type =1  or time_type =5 )"},
        {false, true, false, "1=1 and ((time_type > 1 and  time_type <5) )"},
        {false, false, false, "1=1 and (1=0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        FilterPeriodsByTimeType(periods, c.morning, c.regular, c.evening);
        EXPECT_EQ(periods.Filter(), Q(c.filter));
        for (int t : types()) {
            // Type 1 is morning, 2 to 4 regular and 5 evening. The check finds rows that should be
            // hidden; it does not ask for a row of each wanted type.
            const bool wanted =
                (t == 1 && c.morning) || (t > 1 && t < 5 && c.regular) || (t == 5 && c.evening);
            EXPECT_TRUE(wanted) << t;
        }
    }
    // The last case left 1=0 in force, and RecordCount counts the filtered rows.
    EXPECT_EQ(periods.RecordCount(), 0);
    // All three chosen keep the filter as it was.
    FilterPeriodsByTimeType(periods, true, true, true);
    EXPECT_EQ(periods.Filter(), Q("1=1 and (1=0)"));
    // The condition 1=0 is still set, so the full list comes back by switching filtering off.
    periods.SetFiltered(false);
    EXPECT_EQ(types(), all);
}

} // namespace
