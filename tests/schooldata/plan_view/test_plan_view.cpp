// The teaching-plan view: opening it as a page, the tree filters and the
// name columns they leave, the search, deletes, the names made current, the
// copy button and pictures of the view and its editor.
#include "PlanViewFixture.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/xls/XLShelper.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/Teachers.h"
#include "schooldata/plan/CopyClassHours.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/registry/frmPendingView.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace
{
// The literals below hold Chinese text as UTF-8 bytes, so they must be decoded as UTF-8;
// QLatin1String would turn each byte into a character of its own and no comparison would match.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A column that FindColumn can't find counts as not shown, the same as a hidden one, so a false
// result doesn't tell the two apart.
bool shown(const Tfrmcourseclasshours &v, const char *field)
{
    const int c = v.MainGridHelper->FindColumn(QString::fromLatin1(field));
    return c >= 0 && !v.dbgrdhMain->isColumnHidden(c);
}

// Packs the visibility of the five name columns into one string of digits, in the order
// department, grade, class, teacher group, teacher. For example "00011" means that the group and
// teacher columns are shown and the other three are not.
QString shownNames(const Tfrmcourseclasshours &v)
{
    QString out;
    for (const char *f :
         {"dept_name", "grade_name", "class_name", "teacher_group_all_name", "teacher_all_name"})
        out += shown(v, f) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}
} // namespace

// Opens the plan view by two routes: as a page by its number, through the registered views and a
// page host, and then as a modal window through ShowTeachingPlan.
TEST_F(PlanViewFixture, MenuViewOpensThePlanAsAPage)
{
    RegisterViews();
    TQPages host;
    // The host is a local object, so its pointer is taken back right after the page is opened. A
    // failing ASSERT below returns at once, and a pointer still set would then outlive the host.
    SetViewPageHost(&host);
    QWidget *page = OpenViewPage(100111);
    SetViewPageHost(nullptr);
    ASSERT_NE(page, nullptr);
    // A non-null page is not proof enough, since a TfrmPendingView would be non-null too; the page
    // has to be the plan view itself.
    EXPECT_EQ(qobject_cast<TfrmPendingView *>(page), nullptr);
    auto *view = dynamic_cast<Tfrmcourseclasshours *>(page);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ModelName, QStringLiteral("course.class.hours.1"));
    EXPECT_EQ(ViewTag(view), 100111);

    // the 授课计划 buttons of other views open it modally
    QString caption;
    // Starts at a value no dataset can report, so a callback that did not run shows up as a
    // failure in the check for 4 rows.
    int rows = -1;
    // The answer has to be queued before ShowTeachingPlan, because a modal window does not return
    // until it is closed. The callback reads what it needs while the view exists, then closes it
    // with the asclose action.
    AnswerNext<Tfrmcourseclasshours>([&](Tfrmcourseclasshours *v) {
        caption = v->windowTitle();
        rows = v->dsmain->RecordCount();
        v->Actions.Call(QStringLiteral("asclose"));
    });
    ShowTeachingPlan();
    EXPECT_EQ(caption, S("教学授课计划"));
    EXPECT_EQ(rows, 4);
}

TEST_F(PlanViewFixture, FirstShowLoadsBothTreesAndEveryRowWithAllNames)
{
    auto v = openView();
    EXPECT_TRUE(v->TreesReady());
    EXPECT_TRUE(v->tsgroup->HasRows());
    EXPECT_TRUE(v->tsteacher->HasRows());
    // department, grade, class, then the rows' own order
    EXPECT_EQ(ids(*v), (QStringList{"56001", "56002", "56003", "56004"}));
    EXPECT_EQ(shownNames(*v), QStringLiteral("11111"));
    EXPECT_EQ(v->dbgrdhMain->FooterText(v->MainGridHelper->FindColumn(QStringLiteral("course_all_name"))),
              S("合计"));
    // The footer sums the hours of the four fixture rows: 5 + 5 + 4 + 6 = 20.
    EXPECT_EQ(v->dbgrdhMain->FooterText(v->MainGridHelper->FindColumn(QStringLiteral("weekly_class_hours"))),
              QStringLiteral("20"));
    // zero hours show blank, whole hours without ".0"
    const int cont = v->MainGridHelper->FindColumn(QStringLiteral("continuous_count"));
    // Grid row 0 is plan row 56001 with continuous_count 0, and row 1 is 56002 with
    // continuous_count 1, so the two cells cover the blank and the whole-number display.
    EXPECT_EQ(v->dbgrdhMain->CellParams(0, cont).text, QString());
    EXPECT_EQ(v->dbgrdhMain->CellParams(1, cont).text, QStringLiteral("1"));
    EXPECT_EQ(
        v->dbgrdhMain->CellParams(0, v->MainGridHelper->FindColumn(QStringLiteral("weekly_class_hours")))
            .text,
        QStringLiteral("5"));
    // every control a user acts on tells what it is
    for (QAbstractButton *b : v->findChildren<QAbstractButton *>())
        if ((qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b)) && b->isVisibleTo(v.get())) {
            // Either a text or an accessible name is enough. A tool tip does not count and is
            // printed just to help find the button, so an icon button needs its accessible name
            // set.
            EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty())
                << b->metaObject()->className() << " " << b->objectName().toStdString() << " "
                << b->toolTip().toStdString();
        }
    // Unlike the buttons, these controls are checked whether visible or not, which takes in the
    // teacher page that is not in front yet.
    for (QWidget *w : v->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTreeView *>(w) || qobject_cast<TDataGrid *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
}

// Each case picks a node of the class tree and compares the rows left and the name columns shown.
// A column is hidden when the node gives all rows the same value: a class fixes department, grade
// and class ("00011"), a grade fixes two of them ("00111"), a department one ("01111"), the root
// none.
TEST_F(PlanViewFixture, ClassTreeNodesFilterRowsAndHideTheNamesTheyFix)
{
    auto v = openView();
    const struct {
        const char *field;
        int value;
        const char *emptyField;
        QStringList rows;
        const char *names; // dept, grade, class, group, teacher shown
    } cases[] = {
        {"class_id", 53001, nullptr, {"56001", "56002"}, "00011"},
        {"grade_id", 52002, "class_id", {"56004"}, "00111"},
        {"dept_id", 51001, "grade_id", {"56001", "56002", "56003", "56004"}, "01111"},
        {"id", 0, nullptr, {"56001", "56002", "56003", "56004"}, "11111"},
    };
    // All cases run on one view, so each choice must replace the filter before it. If filters
    // piled up, grade 52002 after class 53001 would leave no row instead of 56004. The emptyField
    // picks the grade or department node itself, as the nodes below it carry the same id.
    for (const auto &c : cases) {
        chooseNode(*v->tsgroup, c.field, c.value, c.emptyField);
        EXPECT_EQ(ids(*v), c.rows) << c.field << " " << c.value;
        EXPECT_EQ(shownNames(*v), QString::fromLatin1(c.names)) << c.field << " " << c.value;
    }
}

TEST_F(PlanViewFixture, TeacherTreeNodesFilterByTheirLines)
{
    auto v = openView();
    // Page 1 holds the teacher tree; the grid follows the tree of the page in front.
    v->pcRgt->setCurrentIndex(1);
    const struct {
        const char *field;
        int value;
        const char *emptyField;
        QStringList rows;
        const char *names;
    } cases[] = {
        {"teacher_id", 55001, nullptr, {"56001", "56003"}, "11100"},
        {"teacher_group_id", 57002, "teacher_id", {"56002", "56004"}, "11101"},
        // a teacher without lines: no row at all
        {"teacher_id", 55003, nullptr, {}, "11100"},
        {"id", 0, nullptr, {"56001", "56002", "56003", "56004"}, "11111"},
    };
    // Choosing a teacher hides both the group and the teacher column ("11100"), while a group
    // leaves the teacher column visible ("11101"), since its rows may belong to different
    // teachers.
    for (const auto &c : cases) {
        chooseNode(*v->tsteacher, c.field, c.value, c.emptyField);
        EXPECT_EQ(ids(*v), c.rows) << c.field << " " << c.value;
        EXPECT_EQ(shownNames(*v), QString::fromLatin1(c.names)) << c.field << " " << c.value;
    }
    // no copy from the teacher page
    EXPECT_FALSE(v->btnCopyToClassHours->isVisible());
}

TEST_F(PlanViewFixture, SearchCombinesWithTheTreeAndMatchesLiterally)
{
    // The teacher is renamed before the view opens, because the first show rebuilds the teacher
    // texts of the plan rows from their lines. Row 56002 then carries the new name; so does 56004,
    // but that row lies in class 53003, outside the chosen node.
    exec(QStringLiteral("update course_teacher set name='O''Brien 50%' where id=55002;"));
    auto v = openView();
    chooseNode(*v->tsgroup, "class_id", 53001);
    const struct {
        const char *text;
        QStringList rows;
    } cases[] = {
        {"语", {"56001"}},      // course text, within class 53001 only
        {"Brien 5", {"56002"}}, // teacher text with a quote and a percent sign
        {"%", {"56002"}},
        {"_", {}},
        {"1班", {"56001", "56002"}}, // class name
        {"   ", {"56001", "56002"}},
    };
    // As wildcards, "%" and "_" would match both rows of the class; taken literally, "%" is found
    // in the teacher name of 56002 and "_" nowhere. "1班" is not part of the complete name 初一(1)班,
    // so the match must come from the short class name. A text of spaces leaves just the tree
    // filter.
    for (const auto &c : cases) {
        v->edttext->setText(S(c.text));
        QTest::mouseClick(v->btnquery, Qt::LeftButton);
        EXPECT_EQ(ids(*v), c.rows) << c.text;
    }
}

// Typing part of a name and pressing Return moves the tree to a node, and the grid is filtered as
// if that node had been clicked.
TEST_F(PlanViewFixture, LocateBoxesGoToTheFirstMatchingNode)
{
    auto v = openView();
    v->tsgroup->edtLocate->setText(S("初二"));
    QTest::keyClick(v->tsgroup->edtLocate, Qt::Key_Return);
    EXPECT_EQ(v->tsgroup->CurrentInt("grade_id"), 52002);
    EXPECT_EQ(ids(*v), QStringList{"56004"});
    // no match: the node stays
    v->tsgroup->edtLocate->setText(S("高三"));
    QTest::keyClick(v->tsgroup->edtLocate, Qt::Key_Return);
    EXPECT_EQ(v->tsgroup->CurrentInt("grade_id"), 52002);

    // Row 56002 in the result below belongs to grade 初一, so the filter on 初二 left behind on the
    // class page must no longer apply once the teacher page is in front.
    v->pcRgt->setCurrentIndex(1);
    v->tsteacher->edtLocate->setText(S("李"));
    QTest::keyClick(v->tsteacher->edtLocate, Qt::Key_Return);
    EXPECT_EQ(v->tsteacher->CurrentInt("teacher_id"), 55002);
    EXPECT_EQ(ids(*v), (QStringList{"56002", "56004"}));
}

// Covers the choice of rows to delete: with nothing ticked the current row goes, with ticks the
// ticked rows go and the current one stays.
TEST_F(PlanViewFixture, DeleteTakesTheCurrentRowOrTheTickedRowsWithTheirLines)
{
    auto v = openView();
    LocateById(v->dsmain.get(), 56003);
    v->DeletePlanRows();
    EXPECT_EQ(messages.Boxes.value(0), S("确定要删除[初一(2)班 语文]吗?"));
    EXPECT_EQ(count(QStringLiteral("course_class_hours")), 3);
    // The lines point to their plan row through order_id and must go with it, or they would be
    // left without an owner.
    EXPECT_EQ(count(QStringLiteral("course_class_hours_line"), QStringLiteral("order_id=56003")), 0);
    EXPECT_EQ(ids(*v), (QStringList{"56001", "56002", "56004"}));

    // ticked rows only, not the current one
    for (qint64 id : {56001, 56004}) {
        // Sets the tick through the dataset field "checked", as an edit and post on the record,
        // and not by a click on the grid.
        LocateById(v->dsmain.get(), id);
        v->dsmain->Edit();
        v->dsmain->FieldByName(QStringLiteral("checked"))->SetValue(1);
        v->dsmain->Post();
    }
    // Makes an unticked row current, so that a delete which also took the current row would be
    // noticed.
    LocateById(v->dsmain.get(), 56002);
    v->DeletePlanRows();
    EXPECT_EQ(ids(*v), QStringList{"56002"});
    EXPECT_EQ(count(QStringLiteral("course_class_hours_line")), 1);

    // Cancel deletes nothing
    messages.Answer = ID::CANCEL;
    v->DeletePlanRows();
    EXPECT_EQ(count(QStringLiteral("course_class_hours")), 1);
}

// A timetable entry that refers to plan row 56001 must block its deletion.
TEST_F(PlanViewFixture, DeleteOfARowInUseIsRefusedAndDeletesNothing)
{
    exec(QStringLiteral("insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                        "class_hours_id) values(2,53001,201,1,56001);"));
    auto v = openView();
    LocateById(v->dsmain.get(), 56001);
    v->DeletePlanRows();
    EXPECT_EQ(count(QStringLiteral("course_class_hours")), 4);
    // The lines are counted as well as the rows, since a refusal that came after the lines had
    // been removed would leave the plan row damaged.
    EXPECT_EQ(count(QStringLiteral("course_class_hours_line")), 4);
    // the data layer names the view that still uses the row, not its table
    EXPECT_EQ(messages.Boxes, QStringList{S("确定要删除[初一(1)班 语文]吗?")});
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts.first().endsWith(S("[对象及引用: 课表]")))
        << messages.Texts.first().toStdString();
    EXPECT_FALSE(messages.Texts.first().contains(QStringLiteral("course_timetable")));
    EXPECT_EQ(ids(*v).size(), 4);
}

// Follows one course name through three changes. Notice 98 to a visible view just marks it stale
// and leaves the shown text alone; a refresh, or showing a view that was hidden, brings the names
// up to date; notice 99 does so at once.
TEST_F(PlanViewFixture, NamesAreMadeCurrentOnRefreshNotOnNotice)
{
    auto v = openView();
    // the first show rebuilt the texts from the lines
    exec(QStringLiteral("update course_course set name='国文' where id=54001;"));
    SendViewNotice(v.get(), 98);
    EXPECT_TRUE(v->Stale());
    EXPECT_EQ(column(*v->dsmain, "course_all_name").value(0), S("语文"));
    v->Actions.Call(QStringLiteral("asrefresh"));
    EXPECT_FALSE(v->Stale());
    EXPECT_EQ(column(*v->dsmain, "course_all_name").value(0), S("国文"));
    // The rebuilt text is stored in course_class_hours and not just shown, and that holds for
    // 56003 as well as for the first row in the grid.
    EXPECT_EQ(
        value(QStringLiteral("select course_all_name from course_class_hours where id=56003")).toString(),
        S("国文"));

    // hidden when the notice comes: current again when shown
    v->hide();
    exec(QStringLiteral("update course_course set name='汉语' where id=54001;"));
    SendViewNotice(v.get(), 98);
    v->show();
    EXPECT_FALSE(v->Stale());
    EXPECT_EQ(column(*v->dsmain, "course_all_name").value(0), S("汉语"));

    // 99 reloads the trees, rebuilds and queries again
    exec(QStringLiteral("update course_course set name='语文' where id=54001;"
                        "insert into school_class(id,name,grade_id,sequence) values(53004,'3班',52001,4);"));
    SendViewNotice(v.get(), 99);
    // KeyOf gives a key of 0 or more for a node it finds, so this proves that the class inserted
    // just before is now in the tree.
    EXPECT_GE(v->tsgroup->KeyOf("class_id", 53004), 0);
    EXPECT_EQ(column(*v->dsmain, "course_all_name").value(0), S("语文"));
}

// The copy button appears once a class node is chosen, asks for confirmation with the class's
// complete name, and then opens the copy dialog for that class.
TEST_F(PlanViewFixture, CopyButtonCopiesTheChosenClassAfterNamingIt)
{
    auto v = openView();
    EXPECT_FALSE(v->btnCopyToClassHours->isVisible());
    chooseNode(*v->tsgroup, "class_id", 53001);
    EXPECT_TRUE(v->btnCopyToClassHours->isVisible());
    EXPECT_EQ(v->RememberedClass, 53001);

    QString caption;
    int source = 0;
    // Starts as true, the failing value, so the check below also fails if the dialog did not open
    // and the callback did not run.
    bool targetsHaveSource = true;
    AnswerNext<Tfrmcopyclasshours>([&](Tfrmcopyclasshours *dlg) {
        caption = dlg->windowTitle();
        source = dlg->SourceClass();
        // The source class must not be offered as a target of its own copy. Active() is tested
        // first so that Locate runs on an open dataset.
        targetsHaveSource =
            dlg->dscategory->Active() && dlg->dscategory->Locate(QStringLiteral("class_id"), QVariant(53001));
        dlg->btncancelClick();
    });
    QTest::mouseClick(v->btnCopyToClassHours, Qt::LeftButton);
    EXPECT_EQ(messages.Boxes.value(0), S("是否确认该班[初一(1)班]所有课时复制到其它班级?"));
    EXPECT_EQ(caption, S("复制班级[初一(1)班]的课时到其它班级"));
    EXPECT_EQ(source, 53001);
    EXPECT_FALSE(targetsHaveSource);

    // declined: no dialog
    messages.Answer = ID::CANCEL;
    v->CopyToOtherClasses();
    // Two boxes in all: the question from the button click, whose dialog was then cancelled, and
    // the question just declined.
    EXPECT_EQ(messages.Boxes.size(), 2);
}

// Drives the copy dialog by mouse through ticking, removing and ticking again, recording the list
// at each stage, and compares the plans in the database afterwards. Classes 53004 and 53005 are
// added without plans, so whatever they hold at the end was copied.
TEST_F(PlanViewFixture, ClassesTakenOffTheCopyListReceiveNothing)
{
    exec(QStringLiteral("insert into school_class(id,name,complete_name,grade_id,sequence) values"
                        " (53004,'3班','初一(3)班',52001,4),(53005,'2班','初二(2)班',52002,5);"));
    auto v = openView();
    // 1. The class's copy button, the question answered 确定.
    chooseNode(*v->tsgroup, "class_id", 53001);
    QStringList afterDept, afterRemoval, afterRetick;
    QList<int> removedStates;
    AnswerNext<Tfrmcopyclasshours>([&](Tfrmcopyclasshours *d) {
        // The clicks below go to pixel positions, which need a window that is laid out and on
        // screen. An ASSERT in here leaves just the lambda it stands in, not the whole test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        TMemTreeModel &tree = *d->TreeModel();
        // Finds the tree node of the first category row with the given value; the row's id is the
        // tree key. Departments and grades are looked up by name, but classes by class_id, because
        // names such as 1班 and 2班 occur in both grades.
        auto node = [&](const char *field, const QVariant &value) {
            return tree.IndexOfKey(d->dscategory->Lookup(QString::fromLatin1(field), {value}, S("id")));
        };
        // Clicks the check box itself, not the item's text. The style is asked where it draws the
        // box; it needs HasCheckIndicator to reserve room for one. Scrolling comes first because
        // visualRect depends on the scroll position.
        auto clickBox = [&](const QModelIndex &index) {
            d->DBTree->scrollTo(index);
            QStyleOptionViewItem opt;
            opt.initFrom(d->DBTree);
            opt.rect = d->DBTree->visualRect(index);
            opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box =
                d->DBTree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, d->DBTree);
            QTest::mouseClick(d->DBTree->viewport(), Qt::LeftButton, {}, box.center());
            // The list is rebuilt after the click and not within it, so reading it before the
            // rebuild has finished would give the former content.
            ASSERT_TRUE(WaitUntil([&] { return !d->RebuildPending(); }));
        };
        // The list as "name|class", in its order.
        auto listed = [&] {
            // Department and grade rows have class 0, so they read "初一|0", while a class reads
            // "2班|53002". The class id is what tells the two classes called 2班 apart.
            QStringList out;
            const QStringList names = column(*d->dsmain, "class_name"),
                              classes = column(*d->dsmain, "class_id");
            for (int i = 0; i < names.size(); ++i)
                out << names.at(i) + S("|") + classes.at(i);
            return out;
        };
        auto removeClass = [&](int classId) {
            // Locate has to come first, since the row to click is worked out from RecNo. RecNo
            // counts from 1 and model rows from 0, hence the minus one.
            ASSERT_TRUE(d->dsmain->Locate(S("class_id"), classId));
            const int column = d->MainGridHelper->FindColumn(S("class_name"));
            const QPoint at =
                d->dbgrdhmain->visualRect(d->dbgrdhmain->model()->index(d->dsmain->RecNo() - 1, column))
                    .center();
            QTest::mouseClick(d->dbgrdhmain->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(d->dbgrdhmain->viewport(), Qt::LeftButton, {}, at);
        };
        // 2. The department ticked: all its grades and classes are listed.
        clickBox(node("name", S("初中部")));
        afterDept = listed();
        // 3. The grade's other classes double-clicked away.
        removeClass(53002);
        removeClass(53004);
        afterRemoval = listed();
        // Removing a class from the list must also untick it in the tree. Otherwise the next
        // rebuild, which goes by the ticks, would bring it back.
        for (int id : {53002, 53004})
            removedStates << node("class_id", id).data(Qt::CheckStateRole).toInt();
        removedStates << node("name", S("初一")).data(Qt::CheckStateRole).toInt();
        // 4. Another class unticked and ticked again.
        clickBox(node("class_id", 53003));
        // The second click ticks the same class again. Both clicks cause a rebuild of the list,
        // and neither may return the classes removed before.
        clickBox(node("class_id", 53003));
        afterRetick = listed();
        for (int id : {53002, 53004})
            removedStates << node("class_id", id).data(Qt::CheckStateRole).toInt();
        // 5. 节数 ticked, 确认.
        QTest::mouseClick(d->chkweekly, Qt::LeftButton);
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    // Gives a class's plan as text such as "数学:5,语文:5". The inner query sorts the rows so that the
    // result does not depend on the order of insertion, and the cast drops decimals. A class
    // without rows yields null, which becomes an empty string.
    const auto planOf = [&](int classId) {
        return value(QStringLiteral("select group_concat(course_all_name||':'||cast(weekly_class_hours as "
                                    "integer),',') from "
                                    "(select * from course_class_hours where class_id=%1 order by "
                                    "course_all_name,weekly_class_hours)")
                         .arg(classId))
            .toString();
    };
    // Must be read before the click below, as the whole dialog session runs inside that click.
    const QString before53002 = planOf(53002);
    QTest::mouseClick(v->btnCopyToClassHours, Qt::LeftButton);
    EXPECT_EQ(messages.Boxes.value(0), S("是否确认该班[初一(1)班]所有课时复制到其它班级?"));
    EXPECT_EQ(afterDept, QStringList({S("初中部|0"), S("初一|0"), S("2班|53002"), S("3班|53004"), S("初二|0"),
                                      S("1班|53003"), S("2班|53005")}));
    EXPECT_EQ(afterRemoval,
              QStringList({S("初中部|0"), S("初一|0"), S("初二|0"), S("1班|53003"), S("2班|53005")}));
    // Neither 初中部 nor 初一 is listed any more: the rebuild lists the nodes that are ticked, and with
    // classes 53002 and 53004 unticked the department is no longer ticked as a whole.
    EXPECT_EQ(afterRetick, QStringList({S("初二|0"), S("1班|53003"), S("2班|53005")}));
    EXPECT_EQ(removedStates,
              QList<int>({Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_EQ(messages.Boxes.value(1), S("复制成功"));
    // The removed classes' plans are as they were; the others received the copy.
    EXPECT_EQ(planOf(53002), before53002);
    EXPECT_EQ(planOf(53004), QString());
    // Without 课任教师 the copy adds its own rows beside 数学:6.
    EXPECT_EQ(planOf(53003), S("数学:5,数学:6,语文:5"));
    // This class had no plan, so it holds exactly the two rows of the source class 53001, 语文 and
    // 数学 with 5 hours each.
    EXPECT_EQ(planOf(53005), S("数学:5,语文:5"));
}

// The grade commands must work with the grade_id of the current node. The tree key of a node is a
// different number and could address the wrong grade.
TEST_F(PlanViewFixture, GradeButtonsActOnTheNodesGradeNotOnItsNodeNumber)
{
    auto v = openView();
    // the root and the department have no grade
    for (const char *field : {"id", "dept_id"}) {
        // The root is chosen by value 0, which chooseNode uses as the key directly. The department
        // needs grade_id as its empty field, or a grade node below it could be chosen.
        chooseNode(*v->tsgroup, field, field[0] == 'i' ? 0 : 51001, field[0] == 'i' ? nullptr : "grade_id");
        messages.Boxes.clear();
        v->DeleteGrade();
        EXPECT_EQ(messages.Boxes, QStringList{S("此分类不能删除")}) << field;
    }
    // a grade with classes is kept by the reference check
    chooseNode(*v->tsgroup, "grade_id", 52002, "class_id");
    messages.Boxes.clear();
    v->DeleteGrade();
    // Class 53003 still belongs to grade 52002, so the grade has to survive the attempt.
    EXPECT_EQ(count(QStringLiteral("school_grade"), QStringLiteral("id=52002")), 1);

    // edit from a class node opens the class's grade, read by id
    chooseNode(*v->tsgroup, "class_id", 53003);
    QString name;
    AnswerNextModal([&](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmschoolgradeinfo *>(w);
        ASSERT_NE(dlg, nullptr);
        name = dlg->edtname->text();
        dlg->edtname->setText(S("八年级"));
        dlg->btnokClick();
    });
    v->EditGrade();
    // The name was read from the dialog before it was changed, so it shows that the editor had
    // loaded grade 52002 although a class node was current.
    EXPECT_EQ(name, S("初二"));
    EXPECT_EQ(value(QStringLiteral("select name from school_grade where id=52002")).toString(), S("八年级"));
    // the tree is back on the edited grade's node
    EXPECT_EQ(v->tsgroup->CurrentInt("grade_id"), 52002);
    // Class 53003 carries the same grade_id, so the check above would pass on the old node too;
    // class_id 0 shows that the grade's own node is now current.
    EXPECT_EQ(v->tsgroup->CurrentInt("class_id"), 0);
}

// After a teacher is saved through the dialog, the tree has to be reloaded and its new node made
// current.
TEST_F(PlanViewFixture, NewTeacherIsShownOnItsNode)
{
    auto v = openView();
    v->pcRgt->setCurrentIndex(1);
    AnswerNextModal([&](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmcourseteacherinfo *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->edtname->setText(S("赵老师"));
        dlg->GroupId = 57001;
        dlg->btnokClick();
    });
    v->NewTeacher();
    const int id = value(S("select id from course_teacher where name='赵老师'")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(v->tsteacher->CurrentInt("teacher_id"), id);
    // The new teacher has no lines yet, so there are no rows to show. An empty dataset and a
    // closed one are both accepted.
    EXPECT_TRUE(v->dsmain->IsEmpty() || !v->dsmain->Active());
}

// Two import rows name the same grade in a department that does not exist. The department has to
// be created before the grade can refer to it, and the repeated name must give one grade, not two.
TEST_F(PlanViewFixture, GradeImportMakesTheMissingDepartmentFirst)
{
    auto v = openView();
    TQMemTable rows;
    rows.AddField(QStringLiteral("name"), ftWideString, 32);
    rows.AddField(QStringLiteral("dept_name"), ftWideString, 32);
    rows.AddField(QStringLiteral("sequence"), ftInteger);
    rows.Open();
    rows.AppendRecord({S("高一"), S("高中部"), 5});
    rows.AppendRecord({S("高一"), S("高中部"), 6});
    v->ImportGradeTable(rows);
    EXPECT_EQ(messages.Boxes.value(0), S("导入成功！"))
        << messages.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("school_grade"), S("name='高一'")), 1);
    const int dept = value(S("select id from school_department where name='高中部'")).toInt();
    EXPECT_GT(dept, 0);
    // With grade_id empty this looks for the department's own node, so the tree must have been
    // reloaded after the import.
    EXPECT_GE(v->tsgroup->KeyOf("dept_id", dept, "grade_id"), 0);
}

TEST_F(PlanViewFixture, CourseAndTeacherNamesReadWhole)
{
    // The names are made current from the courses and teachers on showing.
    exec(S("update course_course set name='道德与法治' where id=54001;"
           "update course_course set name='信息科技' where id=54002;"
           "update course_teacher set name='欧阳修远老师' where id=55001;"));
    auto v = openView();
    TDataGrid *grid = v->dbgrdhMain;
    TMemTableModel *m = v->MainGridHelper->Model();
    ASSERT_EQ(m->rowCount(), 4);
    // Confirms that the long name has reached the grid; otherwise the widths below would be
    // measured against the short fixture names and prove little.
    EXPECT_EQ(m->DisplayText(0, v->MainGridHelper->FindColumn(QStringLiteral("course_all_name"))),
              S("道德与法治"));
    for (const char *field : {"course_all_name", "teacher_all_name"}) {
        const int c = v->MainGridHelper->FindColumn(QString::fromLatin1(field));
        ASSERT_GE(c, 0);
        for (int r = 0; r < m->rowCount(); ++r) {
            // Measures with the font and text the cell reports for itself, and asks for 6 pixels
            // beyond the text, so that a name is not cut off at the column's edge.
            const TCellParams cell = grid->CellParams(r, c);
            EXPECT_GE(grid->columnWidth(c), QFontMetrics(cell.font).horizontalAdvance(cell.text) + 6)
                << cell.text.toStdString();
        }
    }
    Screenshot::save(v.get(), QStringLiteral("schooldata_plan_whole_names"));
}

TEST_F(PlanViewFixture, PicturesOfTheViewAndItsEditor)
{
    auto v = openView();
    chooseNode(*v->tsgroup, "grade_id", 52001, "class_id");
    v->resize(1500, 620);
    const QImage view = Screenshot::save(v.get(), QStringLiteral("schooldata_plan"));
    EXPECT_TRUE(Screenshot::notBlank(view));

    LocateById(v->dsmain.get(), 56002);
    QImage editor;
    QString className;
    // Queued ahead of the double click, which opens the editor and does not return until it is
    // closed. Cancel leaves the plan row unchanged.
    AnswerNextModal([&](QWidget *w) {
        auto *dlg = dynamic_cast<Tfrmcourseclasshoursinfo *>(w);
        ASSERT_NE(dlg, nullptr);
        className = dlg->cbbclass->text();
        editor = Screenshot::save(dlg, QStringLiteral("schooldata_plan_editor"));
        dlg->btncancelClick();
    });
    // a double click edits the row
    const int row = v->dsmain->RecNo() - 1;
    const int col = v->MainGridHelper->FindColumn(QStringLiteral("course_all_name"));
    const QRect cell = v->dbgrdhMain->visualRect(v->dbgrdhMain->model()->index(row, col));
    QTest::mouseDClick(v->dbgrdhMain->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(Screenshot::notBlank(editor));
    EXPECT_EQ(className, S("初一(1)班"));
}

TEST_F(PlanViewFixture, TeacherWithAVeryLargePlanStillFiltersInOneCondition)
{
    // 1,500 more rows of 张老师 in class 53003: far more than an or-chain of
    // ids could hold.
    exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<1500) "
        "insert into course_class_hours(id,class_id,course_all_name,weekly_class_hours,sequence) "
        "select 60000+i,53003,'英语',1,i from n;"
        "with recursive n(i) as (select 1 union all select i+1 from n where i<1500) "
        "insert into course_class_hours_line(id,order_id,course_id,teacher_id,place_id) "
        "select 70000+i,60000+i,54003,55001,0 from n;"));
    auto v = openView();
    v->pcRgt->setCurrentIndex(1);
    chooseNode(*v->tsteacher, "teacher_id", 55001);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    // The 1,500 added rows plus 56001 and 56003, which 张老师 has from the fixture, make 1,502.
    EXPECT_EQ(v->dsmain->RecordCount(), 1502);
    chooseNode(*v->tsteacher, "teacher_group_id", 57001, "teacher_id");
    // 张老师 is the one teacher in group 57001, so filtering by the group must find the same rows.
    EXPECT_EQ(v->dsmain->RecordCount(), 1502);
}

// Runs the tool actions by name on one view: clearing rows without names, the two exports and the
// plausibility check.
TEST_F(PlanViewFixture, ToolCommandsClearExportAndCheck)
{
    // a row without lines has no names once they are rebuilt
    exec(QStringLiteral(
        "insert into course_class_hours(id,class_id,weekly_class_hours) values(56005,53001,2);"));
    auto v = openView();
    EXPECT_EQ(ids(*v).size(), 5);
    v->Actions.Call(QStringLiteral("ascleardata"));
    EXPECT_EQ(messages.Boxes.value(0), S("清理成功"));
    EXPECT_EQ(ids(*v), (QStringList{"56001", "56002", "56003", "56004"}));

    // both exports write every row whatever the filter
    chooseNode(*v->tsgroup, "class_id", 53002);
    for (bool list : {true, false}) {
        const QString file = dir.filePath(list ? QStringLiteral("list.xlsx") : QStringLiteral("cross.xlsx"));
        // With a fixed file name set, the export writes to a path known here, and the workbook can
        // be read back from it.
        v->Workbook->FixedFileMode = true;
        v->Workbook->FixedFileName = file;
        v->Actions.Call(list ? QStringLiteral("asexport") : QStringLiteral("asexportcoltabletime"));
        TXLShelper back;
        ASSERT_TRUE(back.LoadFromFile(file)) << list;
        back.SelectSheet(1);
        // the header row, then one row per plan row or per class
        EXPECT_EQ(back.UsedRowCount(), list ? 1 + 4 : 1 + 3) << list;
    }

    // the plausibility check tells its findings in the text window
    const int before = int(messages.Texts.size() + messages.Boxes.size());
    v->Actions.Call(QStringLiteral("ascheckclasshours"));
    EXPECT_EQ(messages.Texts.size() + messages.Boxes.size(), before + 1);
}

// The group 英语组 is not among the fixture's groups, so the import has to create it before the
// teacher. The quote in O'Neil checks that names are passed to SQL in a form that keeps them
// whole.
TEST_F(PlanViewFixture, TeacherImportMakesTheMissingGroupFirst)
{
    auto v = openView();
    v->pcRgt->setCurrentIndex(1);
    TQMemTable rows;
    rows.AddField(QStringLiteral("name"), ftWideString, 32);
    rows.AddField(QStringLiteral("teacher_group_name"), ftWideString, 32);
    rows.AddField(QStringLiteral("sequence"), ftInteger);
    rows.Open();
    rows.AppendRecord({S("O'Neil"), S("英语组"), 1});
    v->ImportTeacherTable(rows);
    EXPECT_EQ(messages.Boxes.value(0), S("导入成功！"));
    const int teacher = value(S("select id from course_teacher where name='O''Neil'")).toInt();
    ASSERT_GT(teacher, 0);
    EXPECT_GE(v->tsteacher->KeyOf("teacher_id", teacher), 0);
}

// Edit, copy and new are run in turn on class 53002, and the row counts build on each other: the
// edit keeps the one row, the copy makes two, the new row makes three.
TEST_F(PlanViewFixture, EditorSavesAreShownOnTheSavedRow)
{
    auto v = openView();
    chooseNode(*v->tsgroup, "class_id", 53002);
    const struct {
        const char *action;
        int hours;
        int rowsAfter;
    } cases[] = {{"asedit", 3, 1}, {"ascopy", 2, 2}, {"asnew", 1, 3}};
    for (const auto &c : cases) {
        // Every round starts from 56003 again, because the save before it may have left another
        // row current.
        LocateById(v->dsmain.get(), 56003);
        AnswerNextModal([&](QWidget *w) {
            auto *dlg = dynamic_cast<Tfrmcourseclasshoursinfo *>(w);
            ASSERT_NE(dlg, nullptr);
            // Edit and copy open with the data of the current row, but a new row needs its class
            // and a line first. It gets class 53002 so that the tree filter still shows it after
            // saving.
            if (QLatin1String(c.action) == QLatin1String("asnew")) {
                dlg->ChooseClass(53002, S("初一(2)班"), S("初一"));
                TPlanLine line;
                line.CourseId = 54003;
                line.CourseName = S("英语");
                line.TeacherId = 55003;
                line.TeacherName = S("王老师");
                dlg->AddLine(line);
            }
            dlg->HourEdit(0)->setValue(c.hours);
            dlg->btnokClick();
        });
        v->Actions.Call(QLatin1String(c.action));
        EXPECT_EQ(v->dsmain->RecordCount(), c.rowsAfter) << c.action;
        // The id is taken from the row that is current after the save, so the checks below also
        // prove that the view moved to the saved row.
        const int saved = v->dsmain->FieldByName(QStringLiteral("id"))->AsInteger();
        EXPECT_EQ(v->dsmain->FieldByName(QStringLiteral("weekly_class_hours"))->AsInteger(), c.hours)
            << c.action;
        EXPECT_EQ(
            value(QStringLiteral("select weekly_class_hours from course_class_hours where id=%1").arg(saved))
                .toInt(),
            c.hours)
            << c.action;
        // An edit keeps the id of its row, while copy and new must have made a record of their
        // own.
        if (QLatin1String(c.action) == QLatin1String("asedit"))
            EXPECT_EQ(saved, 56003);
        else
            EXPECT_NE(saved, 56003) << c.action;
    }
}
