// The three timetable query views on the small school, driven as a user would.
#include "PrintRoute.h"
#include "TimetableFixture.h"

#include "controls/CheckComBo.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "reports/ReportRecorder.h"
#include "reports/ReportService.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/images/ShellImages.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/export/frmbatchexportsetting.h"
#include "timetable/orders/AdjustOrderQueryView.h"
#include "timetable/orders/TakeoverQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace
{

// Opens the class, teacher and place views on the fixture's database and works them through
// clicks, keys, tree nodes and notices. A chosen tree node decides the object filter and, in the
// class and teacher views, the plan in the lower grid; the sheet is built from the filter and from
// the ticked show items. Notices and repaints go through the event loop, so tests process events
// before they look at the result. Messages land in a list instead of a window. Later tests follow
// a view's export, batch export and print out to their services, and the last ones compare the
// pictures of tool buttons.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The tree row whose fields match; -1 when none.
int findRow(TQMemTable &t, const char *field, int value, const char *zeroField = nullptr)
{
    const int f = t.FieldIndex(QString::fromLatin1(field));
    // Rows below a node repeat its key: a class row also carries its grade_id. Asking for a zero
    // in zeroField picks the group's own row, as in grade_id 1001 with class_id 0.
    const int z = zeroField ? t.FieldIndex(QString::fromLatin1(zeroField)) : -1;
    for (int r = 0; r < t.RecordCount(); ++r)
        if (t.RowValue(r, f).toInt() == value && (z < 0 || t.RowValue(r, z).toInt() == 0))
            return r;
    return -1;
}

void selectRow(QTreeView *tree, TQMemTable &t, int row)
{
    // The cast is unchecked, so the tree must hold a TMemTreeModel directly, with no proxy model
    // in between.
    auto *model = static_cast<TMemTreeModel *>(tree->model());
    // Table rows and tree positions differ, so the row is mapped by the model. Changing the
    // current index then sets off the view's own reaction to a chosen node.
    tree->setCurrentIndex(model->IndexOfTableRow(row));
}

} // namespace

class TimetableQueryViews : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        // A real message window would wait for a user. The replacement records the text and
        // answers OK, so the action behind it runs on.
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return ID::OK;
                           },
                           {}});
    }
    void TearDown() override
    {
        // The handler captures this fixture and must be gone before the fixture is.
        SetMessageWindows({});
        TimetableFixture::TearDown();
    }
    // The view is given a fixed size and shown because later clicks are aimed at cell rectangles,
    // which need a laid-out grid. The caller owns the view, and it closes when the pointer goes
    // out of scope.
    template <class T> std::unique_ptr<T> open()
    {
        std::unique_ptr<T> v(CreateForm<T>());
        v->resize(1100, 760);
        v->show();
        QCoreApplication::processEvents();
        return v;
    }
    // The class view, or the teacher view on its tree page 0 or 1.
    std::unique_ptr<TTimetableQueryView> openOn(bool teachers, int page)
    {
        std::unique_ptr<TTimetableQueryView> v;
        if (teachers)
            v = open<Tfrmteacherschedulequery>();
        else
            v = open<Tfrmclassschedulequery>();
        // Page 1 needs the page control, which is not present in every view, so the cases here ask
        // for it together with teachers.
        if (page == 1) {
            v->pcRgt->setCurrentIndex(1);
            QCoreApplication::processEvents();
        }
        return v;
    }
    static QTreeView *shownTree(TTimetableQueryView &v)
    {
        // A view without a page control has a single tree, so a null pcRgt means DBTree.
        return v.pcRgt && v.pcRgt->currentIndex() == 1 ? v.DBTreeTeacher : v.DBTree;
    }
    static TQMemTable &shownTable(TTimetableQueryView &v)
    {
        // The table is derived from the tree, which keeps the pair matched: a row number from one
        // table means nothing in the other tree.
        return shownTree(v) == v.DBTree ? *v.dscategory : *v.dsTeacherCategory;
    }
    QStringList messages;
};

TEST_F(TimetableQueryViews, ClassViewShowsEveryClassAndRebuildsOnNotice)
{
    auto v = open<Tfrmclassschedulequery>();
    EXPECT_EQ(v->Sheet->Text(1, 1), S("初中部 初一(1)班 课程表"));
    // One timetable takes 16 rows, so the title of the second class stands at row 1 + 16 = 17.
    EXPECT_EQ(v->Sheet->Text(17, 1), S("初中部 初一(2)班 课程表"));
    EXPECT_EQ(v->Sheet->Text(6, 3), S("语文\r\n张老师"));
    EXPECT_EQ(v->cbbShow->accessibleName(), S("选择显示项目"));
    Screenshot::save(v.get(), QStringLiteral("timetable_class_query"));
    EXPECT_TRUE(Screenshot::notBlank(v->FGrid->grab().toImage()));

    // a lesson written elsewhere shows after the notice 98
    exec(QStringLiteral("insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                        "class_hours_id) values(2,2001,203,3,6002)"));
    // The insert alone leaves the sheet as it was. The notice is handled while events are
    // processed, and then weekday 3 shows in column 5, Monday being column 3.
    PostToView(v.get(), ViewCode::RulesChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->Sheet->Text(8, 5), S("数学\r\n李老师"));
}

// A class and a teacher renamed elsewhere: on the notice the trees show the
// new names and stay on the node they were on.
TEST_F(TimetableQueryViews, TheTreesFollowARenameAndKeepTheirNode)
{
    const struct {
        bool teachers;
        const char *before, *after, *sql;
    } cases[] = {
        {false, "2班", "(2)班实验班", "update school_class set name='(2)班实验班' where id=2002"},
        {true, "李老师", "数学老师乙", "update course_teacher set name='数学老师乙' where id=4002"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        auto v = openOn(c.teachers, 0);
        QTreeView *tree = v->DBTree;
        auto find = [tree](const char *caption) {
            // The search starts at the first top-level row and descends through the whole tree.
            // With no hit, value(0) yields an invalid index, which the callers test for.
            const QModelIndexList hits =
                tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, S(caption), 1,
                                     Qt::MatchRecursive | Qt::MatchExactly);
            return hits.value(0);
        };
        const QModelIndex node = find(c.before);
        ASSERT_TRUE(node.isValid());
        // The key is copied out before the reload, since a QModelIndex must not be used once its
        // model has been reset. Together with the new caption it proves that this is the same node
        // and not just a row in the same place.
        const QVariant key = node.data(TMemTreeModel::KeyRole);
        tree->setCurrentIndex(node);
        QCoreApplication::processEvents();
        exec(S(c.sql));
        PostToView(v.get(), ViewCode::RulesChanged);
        QCoreApplication::processEvents();
        // The old caption has to be gone, so a tree that merely gained a second node would fail.
        EXPECT_FALSE(find(c.before).isValid());
        const QModelIndex renamed = find(c.after);
        ASSERT_TRUE(renamed.isValid());
        EXPECT_EQ(tree->currentIndex(), renamed);
        EXPECT_EQ(renamed.data(TMemTreeModel::KeyRole), key);
        // The sheet read again is that node's, as 查询 builds it.
        const int rows = v->Sheet->RowCount();
        // Row count and title are noted as the notice left them. If 查询 gives the same again, the
        // sheet was already built for the node that the tree shows.
        const QString title = v->Sheet->Text(1, 1);
        QTest::mouseClick(v->btnquery, Qt::LeftButton);
        EXPECT_EQ(v->Sheet->RowCount(), rows);
        EXPECT_EQ(v->Sheet->Text(1, 1), title);
    }
}

// On open the tree shows the node the sheet was built for: its start, 全部,
// with every object's timetable and no single object's plan under it.
TEST_F(TimetableQueryViews, FromTheFirstPaintTheTreeShowsTheNodeOfTheSheet)
{
    const auto check = [](TTimetableQueryView &v, int blocks, const char *picture) {
        SCOPED_TRACE(picture);
        QTreeView *tree = v.pcRgt && v.pcRgt->currentIndex() == 1 ? v.DBTreeTeacher : v.DBTree;
        TQMemTable &table = tree == v.DBTree ? *v.dscategory : *v.dsTeacherCategory;
        const auto *model = static_cast<TMemTreeModel *>(tree->model());
        const QModelIndex current = tree->currentIndex();
        // A failed ASSERT in this lambda leaves only the lambda; the test goes on with the next
        // view.
        ASSERT_TRUE(current.isValid());
        EXPECT_TRUE(tree->selectionModel()->isSelected(current));
        // RecNo counts from 1 and TableRowOf from 0. The table's cursor and the tree's current
        // node must point at the same record, because the filter and the tree have to agree.
        EXPECT_EQ(model->TableRowOf(current), table.RecNo() - 1);
        EXPECT_EQ(current.data().toString(), S("全部"));
        EXPECT_EQ(v.ObjectFilter(), QString());
        // Sixteen rows make one block, so two classes give 32 rows and the single place gives 16.
        EXPECT_EQ(v.Sheet->RowCount(), blocks * 16);
        // A view without a plan under its sheet has no lblInfo. Where there is one, the lower
        // table may be closed or open and empty; both count as no plan.
        if (v.lblInfo) {
            EXPECT_EQ(v.lblInfo->text(), QString());
            EXPECT_FALSE(v.dsLower->Active() && v.dsLower->RecordCount() > 0);
        }
        const QImage shot = Screenshot::save(&v, QString::fromLatin1(picture));
        // The tree's own rectangle is examined, as the rest of the window could have content while
        // the tree is still unpainted.
        EXPECT_TRUE(Screenshot::notBlank(shot, tree->geometry()));
    };
    auto classes = open<Tfrmclassschedulequery>();
    check(*classes, 2, "timetable_class_query_open");
    auto teachers = open<Tfrmteacherschedulequery>();
    check(*teachers, 2, "timetable_teacher_query_open");
    // The second page has a tree and a table of its own, so it must start at 全部 by itself.
    teachers->pcRgt->setCurrentIndex(1);
    QCoreApplication::processEvents();
    check(*teachers, 2, "timetable_teacher_grade_query_open");
    auto places = open<Tfrmplaceschedulequery>();
    check(*places, 1, "timetable_place_query_open");

    // A class chosen, then 刷新: back at the start, shown in the tree.
    selectRow(classes->DBTree, *classes->dscategory, findRow(*classes->dscategory, "class_id", 2002));
    QTest::mouseClick(classes->btnquerycategory, Qt::LeftButton);
    EXPECT_EQ(classes->DBTree->currentIndex().data().toString(), S("全部"));
}

// A reload puts the tree back at 全部; the plan under the sheet follows it
// and no longer shows the class or teacher chosen before.
TEST_F(TimetableQueryViews, AReloadTakesThePlanUnderTheSheetBackToTheStartNode)
{
    // Three ways lead to a reload: the refresh button, unlocking, and turning to the other tree
    // page for the first time in a view.
    enum Reload { RefreshButton, UnlockButton, OtherPage };
    const struct {
        const char *name;
        bool teachers;
        int page;
        const char *key;
        int id;
        Reload reload;
        const char *picture;
    } cases[] = {
        {"class, 刷新", false, 0, "class_id", 2002, RefreshButton, "timetable_class_query_refreshed"},
        {"class, 解锁", false, 0, "class_id", 2001, UnlockButton, "timetable_class_query_unlocked"},
        {"teacher by group, 刷新", true, 0, "teacher_id", 4001, RefreshButton,
         "timetable_teacher_query_refreshed"},
        {"teacher by grade, 刷新", true, 1, "teacher_id", 4002, RefreshButton,
         "timetable_teacher_grade_query_refreshed"},
        {"teacher by group, then the grade page", true, 0, "teacher_id", 4001, OtherPage,
         "timetable_teacher_query_page_switched"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one list, and the unlock case compares it with exactly one message.
        messages.clear();
        std::unique_ptr<TTimetableQueryView> v = openOn(c.teachers, c.page);
        QTreeView *tree = shownTree(*v);
        TQMemTable &table = shownTable(*v);
        const int row = findRow(table, c.key, c.id);
        ASSERT_GE(row, 0);
        selectRow(tree, table, row);
        // The caption and the plan must be there before the reload, or their absence afterwards
        // would prove nothing. The caption is compared again at the end.
        const QString chosen = v->lblInfo->text();
        ASSERT_FALSE(chosen.isEmpty());
        ASSERT_GT(v->LowerGrid->model()->rowCount(), 0);

        if (c.reload == RefreshButton)
            QTest::mouseClick(v->btnquerycategory, Qt::LeftButton);
        else if (c.reload == UnlockButton)
            QTest::mouseClick(v->btnunlock, Qt::LeftButton);
        else
            v->pcRgt->setCurrentIndex(1);
        QCoreApplication::processEvents();
        if (c.reload == UnlockButton) {
            EXPECT_EQ(messages, QStringList{S("设置成功")});
        }

        // Determined anew, because the OtherPage case has moved to the second tree and the pointer
        // taken before the reload is then the hidden one.
        QTreeView *shown = v->pcRgt && v->pcRgt->currentIndex() == 1 ? v->DBTreeTeacher : v->DBTree;
        EXPECT_EQ(shown->currentIndex().data().toString(), S("全部"));
        EXPECT_EQ(v->ObjectFilter(), QString());
        // As on first open: no object's plan, no name above it.
        EXPECT_TRUE(v->lblInfo->text().isEmpty()) << v->lblInfo->text().toStdString();
        EXPECT_EQ(v->LowerGrid->model()->rowCount(), 0);
        EXPECT_FALSE(v->dsLower->Active() && v->dsLower->RecordCount() > 0);
        const QImage shot = Screenshot::save(v.get(), QString::fromLatin1(c.picture));
        EXPECT_TRUE(Screenshot::notBlank(shot, v->LowerGrid->geometry()));

        // Choosing the same node again shows its plan once more.
        TQMemTable &shownTable = shown == v->DBTree ? *v->dscategory : *v->dsTeacherCategory;
        // The row is searched again in the table now shown: after a page switch the teacher sits
        // in another table at another row. Choosing the node must bring back the caption and the
        // plan, so the reload has not cut the link between tree and lower grid.
        selectRow(shown, shownTable, findRow(shownTable, c.key, c.id));
        EXPECT_EQ(v->lblInfo->text().toStdString(), chosen.toStdString());
        EXPECT_GT(v->LowerGrid->model()->rowCount(), 0);
    }
}

// After an object, a node of several (a grade, a teacher group) shows no
// one object's plan beside the sheet: not the plan of the object before.
TEST_F(TimetableQueryViews, ThePlanUnderTheSheetFollowsTheChosenNode)
{
    // Each case pairs an object with the group above it: key and id find the object, groupKey and
    // groupId the group.
    const struct {
        const char *name;
        bool teachers;
        int page;
        const char *key;
        int id;
        const char *groupKey;
        int groupId;
    } cases[] = {
        {"teacher, then its grade", true, 1, "teacher_id", 4002, "grade_id", 1001},
        {"teacher, then its group", true, 0, "teacher_id", 4002, "teacher_group_id", 7001},
        {"class, then its grade", false, 0, "class_id", 2002, "grade_id", 1001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TTimetableQueryView> v = openOn(c.teachers, c.page);
        QTreeView *tree = shownTree(*v);
        TQMemTable &table = shownTable(*v);
        const int object = findRow(table, c.key, c.id);
        // Passing the object's key as the zero field skips the objects that belong to the group
        // and finds the row of the group itself.
        const int group = findRow(table, c.groupKey, c.groupId, c.key);
        ASSERT_GE(object, 0);
        ASSERT_GE(group, 0);
        selectRow(tree, table, object);
        ASSERT_FALSE(v->lblInfo->text().isEmpty());
        // A plan with rows is required first, so that the empty grid after the group is chosen
        // shows a change.
        ASSERT_GT(v->LowerGrid->model()->rowCount(), 0);

        selectRow(tree, table, group);
        EXPECT_TRUE(v->lblInfo->text().isEmpty()) << v->lblInfo->text().toStdString();
        EXPECT_EQ(v->LowerGrid->model()->rowCount(), 0);
        // In the teacher view the sheet follows the node at once. The class view is left out here,
        // as its sheet waits for 查询.
        if (c.teachers) {
            // The sheet shows the node's teachers: both of them.
            EXPECT_EQ(v->Sheet->Text(1, 1), S("张老师 课程表"));
        }
    }
}

// Opened from the menu, a view's page is captioned "班级课表查询"; its
// export is still named after what it holds.
TEST_F(TimetableQueryViews, AnExportIsNamedAfterTheKindOfTimetable)
{
    TWorkbookDialogs d;
    // Pretends that the file was opened, so no spreadsheet program starts when an export succeeds.
    d.OpenFile = [](const QString &) { return true; };
    SetWorkbookDialogs(d);
    TQPages pages;
    pages.resize(1100, 760);
    // The host is a local object, which is why it is withdrawn at the end of the test before it is
    // destroyed.
    SetViewPageHost(&pages);
    pages.AddPage(-1, new QWidget, QStringLiteral("首页"), true);
    pages.show();
    // OpenViewPage finds a view by its number, so the registrations have to come before the loop.
    RegisterViews();
    RegisterTimetableQueryViews();
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const struct {
        int id;
        const char *page, *file;
    } cases[] = {{101141, "班级课表查询", "班级课程表"},
                 {101142, "教师课表查询", "教师课程表"},
                 {101143, "场地课表查询", "场地课程表"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        auto *v = qobject_cast<TTimetableQueryView *>(OpenViewPage(c.id));
        ASSERT_NE(v, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(v->windowTitle(), S(c.page));
        // Sends the file to the test's own directory. The expected name is the kind, the day and
        // the extension, and takes nothing from the page's caption.
        v->Workbook->Folder = dir.path();
        ASSERT_TRUE(v->Export());
        EXPECT_EQ(v->Workbook->SavedFileName(), dir.filePath(S(c.file) + date + QStringLiteral(".xlsx")));
    }
    SetViewPageHost(nullptr);
    SetWorkbookDialogs({});
}

TEST_F(TimetableQueryViews, ClassNodeFilterAndLocate)
{
    auto v = open<Tfrmclassschedulequery>();
    const int rowsBefore = v->Sheet->RowCount();
    v->edttext->setText(S("2班"));
    QTest::keyClick(v->edttext, Qt::Key_Return);
    EXPECT_EQ(v->dscategory->FieldByName(QStringLiteral("class_id"))->AsInteger(), 2002);
    // The filter holds the whole path to the node: department, grade and class, the last under the
    // name id because it applies to the class record itself.
    EXPECT_EQ(v->ObjectFilter(), QStringLiteral(" and dept_id =1001 and grade_id =1001 and id =2002"));
    // Enter only finds the class: the sheet is built again on 查询 alone.
    EXPECT_EQ(v->Sheet->RowCount(), rowsBefore);
    QTest::mouseClick(v->btnquery, Qt::LeftButton);
    EXPECT_EQ(v->Sheet->RowCount(), 16);
    EXPECT_EQ(v->Sheet->Text(1, 1), S("初中部 初一(2)班 课程表"));
    // an empty locate text does nothing
    v->edttext->clear();
    // The class found before must stay current, so an empty text may not match the first row or
    // fall back to 全部.
    QTest::keyClick(v->edttext, Qt::Key_Return);
    EXPECT_EQ(v->dscategory->FieldByName(QStringLiteral("class_id"))->AsInteger(), 2002);
}

TEST_F(TimetableQueryViews, LockGradeLocksItsClassesOnce)
{
    auto v = open<Tfrmclassschedulequery>();
    // The grade's own row has no class_id; without that condition the search could stop at one of
    // its classes.
    const int grade = findRow(*v->dscategory, "grade_id", 1001, "class_id");
    ASSERT_GE(grade, 0);
    selectRow(v->DBTree, *v->dscategory, grade);
    QTest::mouseClick(v->btnlock, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("school_class"), QStringLiteral("is_locked=1")), 2);
    // Two classes are locked but one message appears, so the success is told per action and not
    // per class.
    EXPECT_EQ(messages, QStringList{S("设置成功")});
}

TEST_F(TimetableQueryViews, PlaceViewShowItemsDriveCells)
{
    auto v = open<Tfrmplaceschedulequery>();
    EXPECT_EQ(v->Sheet->Text(9, 6), S("初一(1)班\r\n数学\r\n李老师"));
    v->cbbShow->SetAllChecked(false);
    // Ticks take effect when the sheet is built, so each change is followed by a build before the
    // cells are read.
    v->BuildSheet();
    EXPECT_EQ(v->Sheet->Text(9, 6), QString());
    EXPECT_EQ(v->Sheet->Text(11, 7), S("班会")); // marks still show
    // Item 2 alone is ticked, and the cell that held class, course and teacher shrinks to the
    // course.
    v->cbbShow->SetChecked(2, true);             // 课程
    v->BuildSheet();
    EXPECT_EQ(v->Sheet->Text(9, 6), S("数学"));
    Screenshot::save(v.get(), QStringLiteral("timetable_place_query"));
}

TEST_F(TimetableQueryViews, TeacherGradePageShowsExactlyItsTeachers)
{
    // Adds a grade that has no teachers, for the empty node examined further down.
    exec(QStringLiteral("insert into school_grade(id,name,dept_id) values(1002,'初二',1001)"));
    auto v = open<Tfrmteacherschedulequery>();
    ASSERT_NE(v->pcRgt, nullptr);
    v->pcRgt->setCurrentIndex(1);
    QCoreApplication::processEvents();
    TQMemTable &t = *v->dsTeacherCategory;
    const int grade = findRow(t, "grade_id", 1001, "teacher_id");
    ASSERT_GE(grade, 0);
    selectRow(v->DBTreeTeacher, t, grade);
    const QString filter = v->ObjectFilter();
    // The order of the ids is not fixed, so both orders are accepted.
    EXPECT_TRUE(filter == QStringLiteral(" and id in (4001,4002)") ||
                filter == QStringLiteral(" and id in (4002,4001)"))
        << filter.toStdString();
    EXPECT_EQ(v->Sheet->RowCount(), 2 * 16); // two teachers, two blocks
    Screenshot::save(v.get(), QStringLiteral("timetable_teacher_query"));
    const int empty = findRow(t, "grade_id", 1002, "teacher_id");
    // A grade without teachers may be absent from the tree; the check applies when it has a node.
    if (empty >= 0) {
        selectRow(v->DBTreeTeacher, t, empty);
        // An empty filter stands for 全部 and would bring in all teachers, so a node without
        // teachers needs a condition that no record meets.
        EXPECT_EQ(v->ObjectFilter(), QStringLiteral(" and 1=0"));
        EXPECT_TRUE(v->Sheet->Merges().isEmpty()); // no block
    }
    // lock by the shown page: the grade's teachers
    selectRow(v->DBTreeTeacher, t, grade);
    // The grade is made current again first, as the lock works on the chosen node. Its two
    // teachers are then the ones marked in the database.
    QTest::mouseClick(v->btnlock, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("course_teacher"), QStringLiteral("is_locked=1")), 2);
}

TEST_F(TimetableQueryViews, TeacherSheetClickHighlightsTheLesson)
{
    auto v = open<Tfrmteacherschedulequery>();
    const int row = findRow(*v->dscategory, "teacher_id", 4001);
    ASSERT_GE(row, 0);
    selectRow(v->DBTree, *v->dscategory, row);
    EXPECT_EQ(v->Sheet->Text(1, 1), S("张老师 课程表"));
    // Grid model and sheet count rows and columns alike, so index (6,3) is the sheet's cell (6,3).
    const QModelIndex cell = v->FGrid->model()->index(6, 3);
    // Item views receive mouse input on their viewport, and visualRect gives positions in the
    // viewport's coordinates.
    QTest::mouseClick(v->FGrid->viewport(), Qt::LeftButton, {}, v->FGrid->visualRect(cell).center());
    EXPECT_EQ(v->Sheet->Cell(6, 3).Background, 0x008000u);
    // This cell was not clicked: the colour spreads from the clicked lesson to another slot of the
    // teacher's sheet.
    EXPECT_EQ(v->Sheet->Cell(10, 5).Background, 0x008000u);
}

TEST_F(TimetableQueryViews, ClassNodeLoadsItsPlanAndSheetClickLocatesTheLesson)
{
    auto v = open<Tfrmclassschedulequery>();
    const int row = findRow(*v->dscategory, "class_id", 2001);
    ASSERT_GE(row, 0);
    selectRow(v->DBTree, *v->dscategory, row);
    EXPECT_EQ(v->lblInfo->text(), S("初一(1)班"));
    // The plan is loaded by choosing the node, before anything in the sheet is clicked.
    ASSERT_EQ(v->dsLower->RecordCount(), 2);
    auto *model = v->LowerGrid->model();
    // Starts at -1 so that a missing column is caught by the assertion below. The column is
    // recognised by its caption or by its field, and the one before it serves for the blank check.
    int hoursColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().contains(S("正课")) ||
            v->LowerGrid->ColumnFieldName(c) == QLatin1String("weekly_class_hours"))
            hoursColumn = c;
    ASSERT_GE(hoursColumn, 0);
    EXPECT_EQ(model->index(0, hoursColumn).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(model->index(0, hoursColumn - 1).data().toString(), QString()); // no 早读 hours: blank
    // a click on Monday's 语文 makes its plan row current
    const QModelIndex cell = v->FGrid->model()->index(6, 3);
    QTest::mouseClick(v->FGrid->viewport(), Qt::LeftButton, {}, v->FGrid->visualRect(cell).center());
    // The click has to move the cursor of the lower table as well, which is what the id of the
    // current record shows.
    EXPECT_EQ(v->dsLower->FieldByName(QStringLiteral("id"))->AsInteger(), 6001);
}

TEST_F(TimetableQueryViews, ThePlanUnderTheSheetKeepsItsColumnWidthsPerKind)
{
    // Reads the stored width straight from the database, so it does not depend on what a grid
    // holds in memory.
    const QString widthOf =
        QStringLiteral("select width from gridset where moduleno='asclassschedulequeryline' and "
                       "field_name='course_all_name'");
    // Gives -1 unless exactly one row matches; a missing row and a doubled one both fail the
    // comparison with a real width.
    auto width = [&] {
        TSqlRows rows;
        QString msg;
        EXPECT_TRUE(dc->PublicConnection()->QueryRows(widthOf, rows, &msg)) << msg.toStdString();
        return rows.Rows.size() == 1 ? rows.Rows.first().value(0).toInt() : -1;
    };
    // Declared outside the block because the column number found in the first view is used again
    // for the second.
    int course = -1;
    {
        auto v = open<Tfrmclassschedulequery>();
        // One row per column under the kind's key from the first open.
        EXPECT_EQ(width(), 64);
        for (int c = 0; c < v->LowerGrid->model()->columnCount(); ++c)
            if (v->LowerGrid->ColumnFieldName(c) == QLatin1String("course_all_name"))
                course = c;
        ASSERT_GE(course, 0);
        // 203 differs from the 64 stored at first opening. The view is destroyed at the end of the
        // block, and the stored value is read after that.
        v->LowerGrid->horizontalHeader()->resizeSection(course, 203);
    }
    EXPECT_EQ(width(), 203);
    auto v = open<Tfrmclassschedulequery>();
    // A fresh view must take the width from the database, as the grid that was resized no longer
    // exists.
    EXPECT_EQ(v->LowerGrid->columnWidth(course), 203);
}

TEST_F(TimetableQueryViews, BatchExportOpensTheDialogWithTheViewsFilter)
{
    auto v = open<Tfrmteacherschedulequery>();
    // Switched on so that the request can show that the view's choice was passed to the dialog.
    v->chkshowtime->setChecked(true);
    QString keyField, filter;
    bool showTimes = false, allInSlot = false;
    QStringList names;
    // BatchExport does not return while its modal dialog is open, so the check is queued
    // beforehand and runs inside the dialog's event loop. It copies the request to local
    // variables, because the dialog may be gone once the call returns, and cancels to let it
    // return.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<Tfrmbatchexportsetting *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        keyField = d->Request().KeyField;
        filter = d->Request().Filter;
        showTimes = d->Request().ShowTimes;
        allInSlot = d->Request().AllLessonsInSlot;
        for (int r = 0; r < d->dsmain->RecordCount(); ++r)
            names
                << d->dsmain->RowValue(r, d->dsmain->FieldIndex(QStringLiteral("complete_name"))).toString();
        d->btncancel->click();
    });
    // Cancelling gives false without any message, as the empty list at the end confirms.
    EXPECT_FALSE(v->BatchExport());
    EXPECT_EQ(keyField, QStringLiteral("teacher_id"));
    EXPECT_EQ(filter, v->ObjectFilter());
    EXPECT_TRUE(showTimes);
    EXPECT_TRUE(allInSlot);
    EXPECT_EQ(names, (QStringList{S("张老师"), S("李老师")}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TimetableQueryViews, PrintPreviewsTheTimetablesAndTheChooserOpens)
{
    TPrintRoute &route = PrintRoute(); // installed before the service, so calls come here
    TReportService service;
    auto recorder = std::make_unique<TReportRecorder>();
    // The service takes over the recorder, so this plain pointer is good for as long as the
    // service lives.
    TReportRecorder *ui = recorder.get();
    service.SetUi(std::move(recorder));
    QStringList sent;
    // Notes the name of the call and passes it on, so the real service does the work while the
    // order of calls can be checked.
    route = [&](TQMsgPack &rq, TQMsgPack &rs) {
        sent << rq.AsString(QStringLiteral("cmd.apiname"));
        service.DoPrintAPI(rq, rs);
    };
    auto v = open<Tfrmclassschedulequery>();
    QToolButton *print = v->ToolBar->Button(QStringLiteral("asprint"));
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(6, print->height() / 2));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ui->Kinds(), QStringList{QStringLiteral("preview")});
    const TReportDocument &doc = ui->Outputs.first().Doc;
    // Two classes give two pages, one timetable on each.
    ASSERT_EQ(doc.Pages.size(), 2);
    QStringList first;
    for (const TReportItem &item : doc.Pages.first().Items)
        first << item.Text;
    EXPECT_TRUE(first.join(QLatin1Char('|')).contains(S(" 初一(1)班 课程表")))
        << first.join(QLatin1Char('|')).toStdString();
    // The sheet separates the lines of a cell with CR LF; in the report's item a single LF is
    // expected.
    EXPECT_TRUE(first.join(QLatin1Char('|')).contains(S("语文\n张老师")));
    // the cell definitions reach the service and serve that print only
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), QStringLiteral("asPrintMSData"));
    EXPECT_GT(sent.count(QStringLiteral("asAddSlaveFields")), 0);
    // The service must have dropped the definitions after printing, or they would be mixed into
    // the next print.
    EXPECT_EQ(service.SlaveFields()->RecordCount(), 0);

    // 报表选择器 opens the chooser of the category
    v->ToolBar->Item(QStringLiteral("asselprint"))->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ui->Choosers.size(), 1);
    EXPECT_EQ(ui->Choosers.first().CategoryCode, QStringLiteral("classtimetable"));
    // Still the one preview from before: opening the chooser prints nothing by itself.
    EXPECT_EQ(ui->Outputs.size(), 1);
    // The lambda refers to sent and service, which are local, so the route is emptied before they
    // go out of scope.
    route = nullptr;
}

namespace
{
// What the tool bar of a view shows: button name -> picture file, for every
// button given an image number; failures name the button.
QMap<QString, QString> toolPictures(QWidget *view)
{
    QMap<QString, QString> pictures;
    for (QToolButton *b : view->findChildren<QToolButton *>()) {
        // A button without the property reads as 0 and is passed over, just like one whose number
        // is zero or less.
        const int n = b->property("imageNumber").toInt();
        if (n <= 0)
            continue;
        const QString path = ToolImagePath(n);
        EXPECT_FALSE(path.isEmpty()) << b->objectName().toStdString() << " image " << n << " is not listed";
        EXPECT_TRUE(QFile::exists(path)) << b->objectName().toStdString() << " " << path.toStdString();
        EXPECT_NE(path, QStringLiteral(":/images/neutral.svg")) << b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        // Keyed by object name, so two buttons of the same name would leave one entry. The
        // comparison with the number of buttons notices that.
        pictures.insert(b->objectName(), path);
    }
    return pictures;
}
} // namespace

TEST_F(TimetableQueryViews, EveryToolButtonOfTheOrderQueriesHasAPicture)
{
    FillImageLists(*dc);
    auto check = [](QWidget *view, int buttons) {
        int seen = 0;
        for (QToolButton *b : view->findChildren<QToolButton *>()) {
            // Validity separates a button that never got a number from one that got zero: the
            // first is not counted, the second is counted and then fails.
            if (!b->property("imageNumber").isValid())
                continue;
            ++seen;
            EXPECT_GT(b->property("imageNumber").toInt(), 0) << b->objectName().toStdString();
        }
        EXPECT_EQ(seen, buttons);
        const QMap<QString, QString> pictures = toolPictures(view);
        // The counts agree only if each numbered button passed the filter in toolPictures and has
        // a name of its own.
        EXPECT_EQ(pictures.size(), buttons);
        // The notice is not the summary's printer.
        for (const auto &[summary, notice] : {std::pair{"asprintadjustcount", "asprintadjustnotice"},
                                              std::pair{"asprinttakeovercount", "asprinttakeovernotice"}})
            if (pictures.contains(QString::fromLatin1(summary))) {
                // A view that lacks the summary button of a pair is skipped, so one list of pairs
                // serves both forms.
                EXPECT_NE(pictures.value(QString::fromLatin1(summary)),
                          pictures.value(QString::fromLatin1(notice)));
            }
    };
    // The form is created but not shown; its buttons and their numbers can be read without
    // painting.
    std::unique_ptr<QWidget> swaps(CreateForm<Tfrmcoursetimetableadjustquery>());
    check(swaps.get(), 14);
    std::unique_ptr<QWidget> takeovers(CreateForm<Tfrmcoursetimetabletakeoverquery>());
    check(takeovers.get(), 14);
}

TEST_F(TimetableQueryViews, EveryToolButtonShowsAPictureOfItsOwnAction)
{
    FillImageLists(*dc); // as the program does before any view opens
    const char *const launchers[] = {"asSchoolSetting",         "asschooldept",         "asschoolgrade",
                                     "asschoolclass",           "ascourseteacher",      "ascoursecourse",
                                     "ascourseplace",           "asclasshours",         "asmergeclass",
                                     "ascrossclassconsecutive", "ascourseteacherlimit", "asclasshourslimit",
                                     "asbreaktimesetting",      "assectiontimesetting"};
    auto check = [&](QWidget *view, const char *shot) {
        const QMap<QString, QString> pictures = toolPictures(view);
        // Collects the pictures of the launchers seen so far. A second launcher with the same file
        // is reported by name, and the finished set is then compared with the general buttons.
        QSet<QString> seen;
        for (const char *action : launchers) {
            const QString name = QString::fromLatin1(action);
            ASSERT_TRUE(pictures.contains(name)) << shot << ": no button " << action;
            EXPECT_FALSE(seen.contains(pictures.value(name)))
                << shot << ": " << action << " shares its picture";
            seen.insert(pictures.value(name));
        }
        // Nor do they borrow the picture of another kind of button.
        for (const char *other : {"asexport", "asprint", "asrefresh", "asclose"})
            EXPECT_FALSE(seen.contains(pictures.value(QString::fromLatin1(other)))) << shot << ": " << other;
        // The pictures are also painted once, since an existing file does not yet mean that the
        // window shows something.
        const QImage image = Screenshot::save(view, QString::fromLatin1(shot));
        EXPECT_TRUE(Screenshot::notBlank(image));
    };
    // The temporary pointer lives until the whole statement ends, so the view outlasts the check
    // and closes before the next one opens.
    check(open<Tfrmclassschedulequery>().get(), "toolbar_pictures_class_query");
    check(open<Tfrmteacherschedulequery>().get(), "toolbar_pictures_teacher_query");
    check(open<Tfrmplaceschedulequery>().get(), "toolbar_pictures_place_query");
}
