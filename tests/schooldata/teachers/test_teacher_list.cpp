// The teacher list as a user meets it: the group tree, the grade filter,
// the class-teacher radios, its order, refused deletes, the picker, and the
// list opened by its menu command; the group list beside it.
#include "TeacherFixture.h"

#include "controls/CheckComBo.h"
#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/ViewNotice.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "schooldata/lists/TeacherGroups.h"
#include "schooldata/lists/TeacherQuery.h"
#include "schooldata/lists/Teachers.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace
{
// Works the teacher list and the group list through their widgets and compares the rows shown with
// the rows stored. Three filters meet in the teacher list: the tree node and the class-teacher
// radios act at once, while grade ticks wait for the query button. chooseNode() and tickGrades()
// set the first and the last of these, and names() reads back what the list shows, in order. Modal
// windows block their caller, so tests that open one arm AnswerNextModal beforehand and do their
// checks inside its callback. The last test needs no window and checks the SQL conditions as text.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One text for every refused delete, so that a teacher, a tree node and a row of the group list
// are held to the same answer.
const QString kReferenced = S("仍有其它记录引用到它");

class TeacherList : public TeacherFixture
{
protected:
    // The fixed size gives the grid the same outer space in each test; the column-width test
    // compares against the viewport that results from it.
    std::unique_ptr<Tfrmselcourseteacher> open()
    {
        std::unique_ptr<Tfrmselcourseteacher> list(CreateForm<Tfrmselcourseteacher>());
        list->resize(1069, 649);
        list->show();
        return list;
    }
    // The key is the group's id, with 0 for the root. Making the node current is enough to reload
    // the list, so callers read MainData straight afterwards.
    static void chooseNode(TSchoolTreePanel &p, int key)
    {
        const QModelIndex found = p.TreeModel->IndexOfKey(key);
        ASSERT_TRUE(found.isValid()) << key;
        p.DBTree->setCurrentIndex(found);
    }
    // Replaces the ticks left by an earlier case and does not query; the caller has to click
    // btnquery for them to count.
    static void tickGrades(Tfrmselcourseteacher &list, const QStringList &grades)
    {
        list.cbbGrade->SetAllChecked(false);
        for (const QString &g : grades) {
            const int at = int(list.cbbGrade->Items().indexOf(g));
            // Entry 0 is 全部 and indexOf gives -1 for an unknown name, so an index above 0 means a
            // real grade.
            ASSERT_GT(at, 0) << g.toStdString();
            list.cbbGrade->SetChecked(at, true);
        }
    }
};
} // namespace

TEST_F(TeacherList, TheColumnsFillTheWholeWidthOfTheList)
{
    auto list = open();
    // Lets pending layout and resize events run, so that the widths are read after the grid has
    // settled.
    QCoreApplication::processEvents();
    TDataGrid *grid = list->MainGrid;
    int used = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            used += grid->columnWidth(c);
    // Two pixels of slack are allowed. Hidden columns were left out of the sum because they take
    // up no room.
    EXPECT_GE(used, grid->viewport()->width() - 2);
}

TEST_F(TeacherList, TreeRootListsEveryTeacherAndAGroupItsOwn)
{
    auto list = open();
    TSchoolTreePanel &panel = *list->CategoryPanel;
    EXPECT_EQ(names(*panel.dscategory), QStringList({S("全部"), S("语文组"), S("数学组"), S("空组")}));
    struct TCase {
        int Node;
        QStringList Teachers;
    };
    const TCase cases[] = {
        {1501, {S("张老师"), S("赵老师")}},
        {1502, {S("李老师")}},
        {1503, {}},
        // The root: every teacher, those without a group too, by display order.
        {0, {S("李老师"), S("王老师"), S("张老师"), S("赵老师")}},
    };
    // The empty group 1503 has to give an empty list and not fall back to all teachers. The root
    // comes last, which leaves 张老师 in the data for the Locate below.
    for (const TCase &c : cases) {
        chooseNode(panel, c.Node);
        EXPECT_EQ(names(*list->MainData), c.Teachers) << c.Node;
    }
    // The group the display orders and the grid show.
    ASSERT_TRUE(list->MainData->Locate(S("name"), S("张老师")));
    EXPECT_EQ(list->MainData->FieldByName(S("teacher_group_name"))->AsString(), S("语文组"));
}

TEST_F(TeacherList, GradeFilterFollowsGradesChangedElsewhereAndKeepsItsTicks)
{
    auto list = open();
    tickGrades(*list, {S("八年级")});
    exec(S("update school_grade set name='初二' where id=602;"
           "insert into school_grade(id,name,sequence) values(609,'十年级',9);"));
    // The notice is posted, not sent: the list sees the changed grades only once processEvents has
    // run.
    PostToView(list.get(), ViewCode::RulesChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->cbbGrade->Items(),
              QStringList({S("全部"), S("七年级"), S("初二"), S("九年级"), S("十年级")}));
    // 八年级 was entry 2 and is now called 初二, so the tick has outlived the new name; the count of 1
    // shows that no other entry gained one.
    EXPECT_TRUE(list->cbbGrade->IsChecked(2));
    EXPECT_EQ(list->cbbGrade->CheckedCount(), 1);
}

TEST_F(TeacherList, GradeFilterKeepsThePlanTeachersOfTheTickedGrades)
{
    auto list = open();
    EXPECT_EQ(list->cbbGrade->Items(), QStringList({S("全部"), S("七年级"), S("八年级"), S("九年级")}));
    EXPECT_EQ(list->cbbGrade->text(), S("选择年级"));
    struct TCase {
        QStringList Grades;
        int Node;
        QStringList Teachers;
    };
    const QStringList all{S("李老师"), S("王老师"), S("张老师"), S("赵老师")};
    const TCase cases[] = {
        {{}, 0, all},
        // No plan line in the grade: the list is not filtered by grade.
        {{S("九年级")}, 0, all},
        {{S("七年级")}, 0, {S("张老师")}},
        {{S("七年级"), S("八年级")}, 0, {S("李老师"), S("张老师")}},
        {{S("七年级"), S("九年级")}, 0, {S("张老师")}},
        // Group and grade together.
        {{S("七年级"), S("八年级")}, 1502, {S("李老师")}},
        {{S("八年级")}, 1501, {}},
    };
    // The same list runs through all cases. In the data 七年级 leads to 张老师 and 八年级 to 李老师, so 八年级
    // together with group 1501 leaves nobody, which is not the same as the unfiltered list that
    // 九年级 gives.
    for (const TCase &c : cases) {
        chooseNode(*list->CategoryPanel, c.Node);
        tickGrades(*list, c.Grades);
        QTest::mouseClick(list->btnquery, Qt::LeftButton); // a tick takes effect with the next query
        EXPECT_EQ(names(*list->MainData), c.Teachers) << c.Grades.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(TeacherList, ClassTeacherRadiosIncludeLeaveOutOrShowOnlyClassTeachers)
{
    struct TCase {
        const char *Label;
        const char *Setup;
        // The names expected for rbAll, rbNoClassTeacher and rbClassTeacher, in display order.
        QStringList Include, Exclude, Only;
    };
    const QStringList all{S("李老师"), S("王老师"), S("张老师"), S("赵老师")};
    const TCase cases[] = {
        {"no class teacher", "update school_class set class_teacher_id=0;", all, all, {}},
        {"one",
         "update school_class set class_teacher_id=701 where id=801;",
         all,
         {S("李老师"), S("王老师"), S("赵老师")},
         {S("张老师")}},
        // 张老师 heads two classes.
        {"several",
         "update school_class set class_teacher_id=701 where id in (801,802);"
         "update school_class set class_teacher_id=703 where id=803;",
         all,
         {S("李老师"), S("赵老师")},
         {S("王老师"), S("张老师")}},
        // Last: the classes do not come back.
        {"no class at all",
         "delete from course_class_hours_line; delete from course_class_hours;"
         "delete from school_class;",
         all,
         all,
         {}},
    };
    for (const TCase &c : cases) {
        // Every class is first set back to no class teacher, so a case does not inherit the 701 or
        // 703 of the one before.
        exec(S("update school_class set class_teacher_id=0;") + S(c.Setup));
        auto list = open();
        EXPECT_TRUE(list->rbAll->isChecked());
        EXPECT_EQ(names(*list->MainData), c.Include) << c.Label;
        // No query click follows: a radio reloads the list by itself, unlike a grade tick.
        QTest::mouseClick(list->rbNoClassTeacher, Qt::LeftButton);
        EXPECT_EQ(names(*list->MainData), c.Exclude) << c.Label;
        QTest::mouseClick(list->rbClassTeacher, Qt::LeftButton);
        EXPECT_EQ(names(*list->MainData), c.Only) << c.Label;
        QTest::mouseClick(list->rbAll, Qt::LeftButton);
        // Going back to rbAll has to lift the condition again and bring back the full list.
        EXPECT_EQ(names(*list->MainData), c.Include) << c.Label;
        EXPECT_TRUE(messages.Texts.isEmpty()) << c.Label; // every query valid
    }
}

TEST_F(TeacherList, SavedDisplayOrderIsTheShownOrder)
{
    auto list = open();
    list->MainData->First();
    // The list starts as 李, 王, 张, 赵 with the cursor on the first row, so one step down swaps the
    // first two names.
    list->MoveCurrent(true); // 李 below 王
    list->SaveSequence();
    EXPECT_TRUE(messages.Boxes.contains(S("是否确认保存【教师】显示排序?")));
    EXPECT_EQ(names(*list->MainData), QStringList({S("王老师"), S("李老师"), S("张老师"), S("赵老师")}));
    // Sorting by the stored sequence shows that the new order reached the table and not just the
    // grid.
    EXPECT_EQ(column(S("select name from course_teacher order by sequence")),
              QStringList({S("王老师"), S("李老师"), S("张老师"), S("赵老师")}));
}

TEST_F(TeacherList, ReferencedTeachersAndGroupsAreRefusedAndKept)
{
    // Class 803 gets teacher 703, 王老师, as its class teacher, which makes the reference that the
    // second case relies on.
    exec(S("update school_class set class_teacher_id=703 where id=803;"));
    auto list = open();
    struct TCase {
        const char *Name;
        bool Kept;
    };
    const TCase cases[] = {
        {"张老师", true},  // on a plan line
        {"王老师", true},  // class teacher
        {"赵老师", false}, // nothing refers to him
    };
    for (const TCase &c : cases) {
        // Emptied before each delete, or the refusal of 张老师 would still be there when 赵老师 is
        // checked.
        messages.Boxes.clear();
        messages.Texts.clear();
        ASSERT_TRUE(list->MainData->Locate(S("name"), S(c.Name)));
        list->Actions.Call(S("asdelete"));
        EXPECT_EQ(told(kReferenced), c.Kept) << c.Name;
        EXPECT_EQ(count(S("course_teacher"), S("name='%1'").arg(S(c.Name))), c.Kept ? 1 : 0) << c.Name;
    }

    // A group its teachers use, from the tree and from the group list.
    TSchoolTreePanel &panel = *list->CategoryPanel;
    // 李老师 belongs to group 1502, so it has to be refused both here in the tree and below in the
    // group list.
    chooseNode(panel, 1502);
    messages.Boxes.clear();
    messages.Texts.clear();
    list->DeleteCategory();
    EXPECT_TRUE(told(kReferenced));
    EXPECT_EQ(count(S("course_teacher_group"), S("id=1502")), 1);

    std::unique_ptr<Tfrmselcourseteachergroup> groups(CreateForm<Tfrmselcourseteachergroup>());
    ASSERT_TRUE(groups->MainData->Locate(S("name"), S("数学组")));
    messages.Boxes.clear();
    messages.Texts.clear();
    groups->Actions.Call(S("asdelete"));
    EXPECT_TRUE(told(kReferenced));
    EXPECT_EQ(count(S("course_teacher_group")), 3);
    // No teacher uses 空组, so the same action that was just refused for 数学组 now removes the row.
    ASSERT_TRUE(groups->MainData->Locate(S("name"), S("空组")));
    groups->Actions.Call(S("asdelete"));
    EXPECT_EQ(count(S("course_teacher_group"), S("id=1503")), 0);
}

TEST_F(TeacherList, TreeRootCannotBeEditedOrDeletedAndAnUnusedGroupGoes)
{
    auto list = open();
    TSchoolTreePanel &panel = *list->CategoryPanel;
    chooseNode(panel, 0);
    list->EditCategory(); // the root: nothing opens
    list->DeleteCategory();
    // The comparison takes in both calls above: one box in all, from the delete, so the edit of
    // the root put up none.
    EXPECT_EQ(messages.Boxes, QStringList{S("此分类不能删除")});
    chooseNode(panel, 1503);
    // Clicks the panel's own button, so the path from the button to the confirmation and the
    // delete is covered, not just DeleteCategory().
    QTest::mouseClick(panel.btndelcategory, Qt::LeftButton);
    EXPECT_TRUE(messages.Boxes.contains(S("确认要删除选定分类?")));
    EXPECT_EQ(count(S("course_teacher_group"), S("id=1503")), 0);
    EXPECT_EQ(names(*panel.dscategory), QStringList({S("全部"), S("语文组"), S("数学组")}));
}

TEST_F(TeacherList, PickersHandBackTheTeacherWithItsGroupAndTheGroup)
{
    // Has to be armed before PickTeachers, which does not return until its window closes; the
    // callback runs from that window's own event loop.
    AnswerNextModal([](QWidget *w) {
        auto *list = dynamic_cast<Tfrmselcourseteacher *>(w);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->btnok->isVisible());
        ASSERT_TRUE(list->MainData->Locate(QStringLiteral("name"), S("赵老师")));
        list->MainGrid->setFocus();
        // Return in the grid takes the current row and closes the picker, just as the OK button
        // does for the groups further down.
        QTest::keyClick(list->MainGrid, Qt::Key_Return);
    });
    TSqlParams params;
    ASSERT_TRUE(PickTeachers(params));
    QVariantMap got;
    // The parameters are put into a map by name, so the checks do not depend on the order in which
    // the picker returns them.
    for (const TSqlParam &p : params)
        got.insert(p.Name, p.Value);
    EXPECT_EQ(got.value(S("name")).toString(), S("赵老师"));
    EXPECT_EQ(got.value(S("teacher_group_name")).toString(), S("语文组"));
    EXPECT_EQ(got.value(S("teacher_group_id")).toInt(), 1501);

    AnswerNextModal([](QWidget *w) {
        auto *list = dynamic_cast<Tfrmselcourseteachergroup *>(w);
        ASSERT_TRUE(list);
        w->resize(600, 420);
        ASSERT_TRUE(list->MainData->Locate(QStringLiteral("name"), S("语文组")));
        QTest::qWait(20);
        const QImage img = Screenshot::save(w, S("schooldata_teacher_group_list"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        list->btnokClick();
    });
    // Emptied so that a name or id left from the teacher picker cannot satisfy the checks on the
    // group.
    params.clear();
    ASSERT_TRUE(PickTeacherGroups(params));
    got.clear();
    for (const TSqlParam &p : params)
        got.insert(p.Name, p.Value);
    EXPECT_EQ(got.value(S("name")).toString(), S("语文组"));
    EXPECT_EQ(got.value(S("sequence")).toInt(), 2);
}

TEST_F(TeacherList, MenuCommandShowsTheTeacherListAndItsGroupButtonTheGroups)
{
    // Set inside the callback. Without it the test would pass even if the command opened no window
    // and none of the checks ran.
    bool seen = false;
    AnswerNextModal([&](QWidget *w) {
        auto *list = dynamic_cast<Tfrmselcourseteacher *>(w);
        ASSERT_TRUE(list);
        seen = true;
        w->resize(1069, 649);
        EXPECT_EQ(list->MainData->RecordCount(), 4);
        // The root and three groups. The group inserted next makes it 5, but the tree shows that
        // only after the group window has closed.
        EXPECT_EQ(list->CategoryPanel->dscategory->RecordCount(), 4);
        // "教研组": the group list, modal; tree and list again after it.
        exec(S("insert into course_teacher_group(id,name) values(1504,'英语组');"));
        bool groupsShown = false;
        // The list itself is the active modal window here, so no events may be processed between
        // arming this and the call below, or the callback would take the list for the group
        // window.
        AnswerNextModal([&](QWidget *g) {
            groupsShown = dynamic_cast<Tfrmselcourseteachergroup *>(g) != nullptr;
            static_cast<Tfrmbasesview *>(g)->btncancelClick();
        });
        list->Actions.Call(S("asteachergroup"));
        EXPECT_TRUE(groupsShown);
        EXPECT_EQ(list->CategoryPanel->dscategory->RecordCount(), 5);
        tickGrades(*list, {S("七年级"), S("八年级")});
        QTest::mouseClick(list->btnquery, Qt::LeftButton);
        // Ticking both grades leaves 张老师 and 李老师, the two teachers on plan lines.
        EXPECT_EQ(list->MainData->RecordCount(), 2);
        QTest::qWait(20);
        const QImage img = Screenshot::save(w, S("schooldata_teacher_list"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        list->btncancelClick();
    });
    // Blocks until the callback has closed the list, so the checks after it see the final state of
    // seen and messages.
    RunMenuCommand(100102);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(messages.Boxes.contains(S("该功能尚未完成")));
}

// A plain TEST, since these functions turn an id or a list of ids into text. Each condition starts
// with " and ", ready to follow an existing where clause, and an empty string means no
// restriction. With no ids, Exclude adds nothing, while Only gives 1<>1, which matches no row and
// avoids an empty "in ()".
TEST(TeacherQueryText, GroupAndClassTeacherConditionsStayValidSql)
{
    struct TCase {
        QString Got, Want;
    };
    const TCase cases[] = {
        {TeacherGroupCondition(0), QString()},
        // A node of id 1 stands for the teachers without a group.
        {TeacherGroupCondition(1), S(" and teacher_group_id = 0 ")},
        {TeacherGroupCondition(1501), S(" and teacher_group_id = 1501 ")},
        {ClassTeacherCondition(TClassTeacherFilter::Include, {701}), QString()},
        {ClassTeacherCondition(TClassTeacherFilter::Exclude, {}), QString()},
        {ClassTeacherCondition(TClassTeacherFilter::Only, {}), S(" and 1<>1 ")},
        {ClassTeacherCondition(TClassTeacherFilter::Exclude, {701, 703}), S(" and id not in (701,703) ")},
        {ClassTeacherCondition(TClassTeacherFilter::Only, {701}), S(" and id in (701) ")},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(c.Got, c.Want);
}
