// The three lists as a user meets them: page and picker mode, search,
// tree nodes, save order, deletes (ticked, current, refused), and the
// class list opened by its menu command.
#include "ListFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/gridmodel/MemTreeModel.h"
#include "schooldata/lists/Classes.h"
#include "schooldata/lists/Departments.h"
#include "schooldata/lists/Grades.h"
#include "schooldata/lists/SchoolTreePanel.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A fragment of the refusal, looked up with told(), so the tests do not depend on the text around
// it.
const QString kReferenced = S("仍有其它记录引用到它");

class SchoolLists : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // The counts in the tests build on these rows: two departments, four grades, one of them
        // (604) without a department, and four classes. Three classes are called 1班, so tests that
        // need a particular one locate it by its complete name.
        exec(S("insert into school_department(id,name,short_name,sequence) "
               "values(501,'初中部','初',1),(502,'高中部','高',2);"
               "insert into school_grade(id,name,dept_id,sequence) "
               "values(601,'七年级',501,1),(602,'八年级',501,2),"
               "(603,'高一',502,3),(604,'无学部',0,4);"
               "insert into school_class(id,name,complete_name,grade_id,sequence) values"
               "(801,'1班','初七1班',601,1),(802,'2班','初七2班',601,2),(803,'1班','初八1班',602,1),"
               "(804,'1班','高一1班',603,1);"));
    }
    // Looks through both message lists, so a test need not know whether a text was shown as a box
    // or as a plain text. Earlier messages count too, so clear both lists before checking a second
    // refusal.
    bool told(const QString &part) const
    {
        for (const QString &t : messages.Boxes + messages.Texts)
            if (t.contains(part))
                return true;
        return false;
    }
    // Locate makes the ticked row the current one, so a test that wants to tell ticked from
    // current has to move away afterwards. A failed ASSERT leaves just this helper, not the test
    // that called it.
    static void tick(TQMemTable &t, const QString &name)
    {
        ASSERT_TRUE(t.Locate(QStringLiteral("name"), name));
        t.Edit();
        t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        t.Post();
    }
    // Makes the tree node of that key current, as a click would.
    static void chooseNode(TSchoolTreePanel &p, int key)
    {
        // Which key to pass depends on the list: the grade list's nodes go by department id, while
        // the class list's node ids are looked up in its category table. For an unknown key the
        // helper returns early and the previous node stays current.
        const QModelIndex found = p.TreeModel->IndexOfKey(key);
        ASSERT_TRUE(found.isValid()) << key;
        p.DBTree->setCurrentIndex(found);
    }
};
} // namespace

TEST_F(SchoolLists, DepartmentPageSearchesNamesVerbatim)
{
    // Doubles each single quote, the SQL way to write one inside a literal, so that names such as
    // O'Brien are stored unchanged.
    for (const QString &n : HostileNames())
        exec(S("insert into school_department(name) values(%1);")
                 .arg(QStringLiteral("'") + QString(n).replace(S("'"), S("''")) + S("'")));
    // Names an unescaped condition would also find.
    exec(S("insert into school_department(name) values('50ab'),('OBrien'),('x');"));
    QWidget host;
    host.resize(900, 560);
    auto *list = CreateForm<Tfrmselschooldept>();
    list->EmbedIn(&host);
    list->resize(host.size());
    host.show();
    // Two departments from SetUp, the hostile names and the three extra names added above.
    EXPECT_EQ(list->MainData->RecordCount(), 2 + HostileNames().size() + 3);
    // The list is embedded as a page here, so it offers no OK button. The picker test below
    // expects the same button to be visible.
    EXPECT_FALSE(list->btnok->isVisible());
    for (const QString &n : HostileNames()) {
        // The spaces around the name must be trimmed before the search, or the name would not be
        // found.
        list->edttext->setText(S("  ") + n + S(" "));
        QTest::mouseClick(list->btnquery, Qt::LeftButton);
        // Exactly one hit is expected. A percent sign or underscore working as a wildcard, or a
        // dropped quote, would bring in the extra names as well.
        EXPECT_EQ(names(*list->MainData), QStringList{n}) << n.toStdString();
    }
    list->edttext->setText(S("   "));
    // Return in the search box must act like the query button, and a text of blanks counts as no
    // condition, so the full list comes back.
    QTest::keyClick(list->edttext, Qt::Key_Return);
    EXPECT_EQ(list->MainData->RecordCount(), 2 + HostileNames().size() + 3);
    QTest::qWait(20); // the tool bar lays out its buttons
    const QImage img = Screenshot::save(list, S("schooldata_dept_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(SchoolLists, SaveOrderWritesTheShownOrder)
{
    std::unique_ptr<Tfrmselschooldept> list(CreateForm<Tfrmselschooldept>());
    list->MainData->First();
    list->MoveCurrent(false); // the first row up: nothing
    EXPECT_EQ(names(*list->MainData), QStringList({S("初中部"), S("高中部")}));
    list->MoveCurrent(true);
    EXPECT_EQ(names(*list->MainData), QStringList({S("高中部"), S("初中部")}));
    // Cancelling leaves the table as it was but keeps the order shown in the list. The next
    // SaveSequence can therefore write that order without another move.
    messages.Answer = ID::CANCEL;
    list->SaveSequence();
    EXPECT_EQ(column(S("select name from school_department order by sequence")),
              QStringList({S("初中部"), S("高中部")}));
    messages.Answer = ID::OK;
    list->SaveSequence();
    EXPECT_TRUE(messages.Boxes.contains(S("保存排序成功")));
    // Saving numbers the rows from 1 in the order shown: 高中部 goes from 2 to 1 and 初中部 from 1 to 2.
    EXPECT_EQ(column(S("select name,sequence from school_department order by sequence")),
              QStringList({S("高中部|1"), S("初中部|2")}));
    EXPECT_EQ(names(*list->MainData), QStringList({S("高中部"), S("初中部")}));
}

TEST_F(SchoolLists, DeleteTakesTickedRowsElseTheCurrentAndRefusesReferencedOnes)
{
    // Two more classes make six. The course_class_hours row refers to class 804, which is what
    // makes its deletion fail further down.
    exec(S("insert into school_class(id,name,grade_id) values(805,'3班',601),(806,'4班',601);"
           "insert into course_class_hours(id,class_id,name) values(901,804,'语文');"));
    auto *list = CreateForm<Tfrmselschoolclass>();
    std::unique_ptr<Tfrmselschoolclass> owner(list);
    list->show();
    ASSERT_EQ(list->MainData->RecordCount(), 6);
    tick(*list->MainData, S("3班"));
    tick(*list->MainData, S("4班"));
    // Moving to the first row separates the current row from the ticked ones. If the delete took
    // the current row too, three classes would be left instead of four.
    list->MainData->First(); // current row is not ticked
    list->Actions.Call(S("asdelete"));
    EXPECT_EQ(count(S("school_class")), 4);
    EXPECT_TRUE(messages.Boxes.contains(S("确定要删除[3班]、[4班]这2条记录吗?")))
        << messages.Boxes.join(S("\n")).toStdString();

    // The ticked rows are gone by now, so the delete falls back to the current row, class 802, and
    // the count drops from four to three.
    ASSERT_TRUE(list->MainData->Locate(S("complete_name"), S("初七2班")));
    list->Actions.Call(S("asdelete"));
    EXPECT_EQ(count(S("school_class"), S("id=802")), 0);
    EXPECT_EQ(count(S("school_class")), 3);

    // A class with plan rows stays, with the data layer's reason.
    ASSERT_TRUE(list->MainData->Locate(S("complete_name"), S("高一1班")));
    list->Actions.Call(S("asdelete"));
    EXPECT_TRUE(told(kReferenced));
    EXPECT_EQ(count(S("school_class"), S("id=804")), 1);
}

TEST_F(SchoolLists, ReferencedDepartmentAndGradeAreRefusedAndKept)
{
    std::unique_ptr<Tfrmselschooldept> depts(CreateForm<Tfrmselschooldept>());
    // Grades 601 and 602 refer to this department, and classes 801 and 802 refer to the grade
    // deleted further down, so both deletes must be refused.
    ASSERT_TRUE(depts->MainData->Locate(S("name"), S("初中部")));
    depts->Actions.Call(S("asdelete"));
    EXPECT_TRUE(told(kReferenced));
    EXPECT_EQ(count(S("school_department")), 2);

    // Without clearing, the department's refusal would still be in the lists and told() would
    // succeed whatever the grade list did.
    messages.Boxes.clear();
    messages.Texts.clear();
    std::unique_ptr<Tfrmselschoolgrade> grades(CreateForm<Tfrmselschoolgrade>());
    grades->show();
    ASSERT_TRUE(grades->MainData->Locate(S("name"), S("七年级")));
    grades->Actions.Call(S("asdelete"));
    EXPECT_TRUE(told(kReferenced));
    EXPECT_EQ(count(S("school_grade")), 4);
}

TEST_F(SchoolLists, GradeListNodesFilterAndThePanelGuardsItsDepartments)
{
    // The id lies above 1000 because DeleteCategory turns down lower ids at once. With 501 or 502
    // the check for referring grades could not be reached.
    exec(S("insert into school_department(id,name,sequence) values(1500,'空学部',3);"));
    std::unique_ptr<Tfrmselschoolgrade> list(CreateForm<Tfrmselschoolgrade>());
    list->resize(1000, 600);
    list->show();
    TSchoolTreePanel &panel = *list->CategoryPanel;
    EXPECT_EQ(names(*panel.dscategory), QStringList({S("全部"), S("初中部"), S("高中部"), S("空学部")}));
    EXPECT_EQ(list->MainData->RecordCount(), 4);
    chooseNode(panel, 501);
    EXPECT_EQ(names(*list->MainData), QStringList({S("七年级"), S("八年级")}));
    chooseNode(panel, 502);
    EXPECT_EQ(names(*list->MainData), QStringList{S("高一")});
    QTest::qWait(20);
    const QImage img = Screenshot::save(list.get(), S("schooldata_grade_list"));
    EXPECT_TRUE(Screenshot::notBlank(img));

    // A department that grades use is refused; the root cannot be deleted;
    // an unused one goes, and only the tree reloads.
    chooseNode(panel, 502);
    list->DeleteCategory();
    // value(0) yields an empty string when no box was shown, so the expectation fails cleanly
    // where an index access would be out of range.
    EXPECT_EQ(messages.Boxes.value(0), S("此分类不能删除")); // ids below 1000 belong to the template
    messages.Boxes.clear();
    chooseNode(panel, 0);
    // Key 0 is the 全部 node. Comparing the whole list shows that the refusal is the one box shown
    // and that no question came before it.
    list->DeleteCategory();
    EXPECT_EQ(messages.Boxes, QStringList{S("此分类不能删除")});
    // Moves the grade without a department into 1500, so that the delete has a referring row to
    // fail on. The update further down takes it out again.
    exec(S("update school_grade set dept_id=1500 where id=604;"));
    chooseNode(panel, 1500);
    messages.Boxes.clear();
    list->DeleteCategory();
    EXPECT_TRUE(told(kReferenced));
    EXPECT_EQ(count(S("school_department"), S("id=1500")), 1);
    exec(S("update school_grade set dept_id=0 where id=604;"));
    // Node 1500 is still current after the refused attempt, so the same call now succeeds, with
    // nothing changed but the grade's department.
    list->DeleteCategory();
    EXPECT_EQ(count(S("school_department"), S("id=1500")), 0);
    EXPECT_EQ(names(*panel.dscategory), QStringList({S("全部"), S("初中部"), S("高中部")}));
}

TEST_F(SchoolLists, PickersHandTheRowBackOnEnter)
{
    // Extra names a second field of the picked row. It proves that the whole row came back and,
    // for the classes, that it is the right one of the three called 1班.
    struct TCase {
        bool (*Pick)(TSqlParams &);
        const char *Name;
        const char *Extra;
        QVariant ExtraValue;
    };
    const TCase cases[] = {
        {&PickDepartments, "高中部", "short_name", S("高")},
        {&PickGrades, "高一", "dept_name", S("高中部")},
        {&PickClasses, "1班", "id", 804},
    };
    for (const TCase &c : cases) {
        const QString name = S(c.Name);
        // The handler has to be in place before Pick is called, since Pick returns after the modal
        // dialog has closed.
        AnswerNextModal([name](QWidget *w) {
            auto *list = dynamic_cast<TfrmSchoolDataList *>(w);
            ASSERT_TRUE(list);
            EXPECT_TRUE(list->btnok->isVisible());
            // The last row with that name: the class picker has three "1班".
            TQMemTable &t = *list->MainData;
            // Walks backwards from the last row and stops at the first match, which for 1班 is
            // class 804. If nothing matches, the loop ends at the first row and the comparison of
            // names after the pick fails.
            for (t.Last(); !t.Bof() && t.FieldByName(QStringLiteral("name"))->AsString() != name; t.Prior()) {
            }
            list->MainGrid->setFocus();
            QTest::keyClick(list->MainGrid, Qt::Key_Return);
        });
        TSqlParams params;
        ASSERT_TRUE(c.Pick(params)) << c.Name;
        QVariantMap got;
        for (const TSqlParam &p : params)
            got.insert(p.Name, p.Value);
        EXPECT_EQ(got.value(S("name")).toString(), name);
        // Both sides are compared as text, so the id matches whether the picker returns 804 as a
        // number or as a string.
        EXPECT_EQ(got.value(QString::fromLatin1(c.Extra)).toString(), c.ExtraValue.toString()) << c.Name;
    }
}

TEST_F(SchoolLists, MenuCommandShowsTheClassListWithItsTree)
{
    // The checks sit in a handler that runs when a dialog opens. If none opened they would be
    // skipped silently, and this flag turns that into a failure.
    bool seen = false;
    AnswerNextModal([&](QWidget *w) {
        auto *list = dynamic_cast<Tfrmselschoolclass *>(w);
        ASSERT_TRUE(list);
        seen = true;
        w->resize(1069, 649);
        TSchoolTreePanel &panel = *list->CategoryPanel;
        // 全部 lists every class by department, grade and display order.
        EXPECT_EQ(names(*list->MainData, "complete_name"),
                  QStringList({S("初七1班"), S("初七2班"), S("初八1班"), S("高一1班")}));
        // This tree mixes departments and grades and has node ids of its own, so the nodes are
        // found through the grade_id and dept_id columns.
        const int gradeNode = panel.dscategory->Lookup(S("grade_id"), {601}, S("id")).toInt();
        const int deptNode = panel.dscategory->Lookup(S("dept_id"), {501}, S("id")).toInt();
        chooseNode(panel, deptNode);
        // A department node takes in the classes of all its grades: two from 七年级 and one from 八年级.
        EXPECT_EQ(list->MainData->RecordCount(), 3);
        chooseNode(panel, gradeNode);
        EXPECT_EQ(names(*list->MainData, "complete_name"), QStringList({S("初七1班"), S("初七2班")}));
        // A department node is no grade.
        chooseNode(panel, deptNode);
        list->DeleteCategory();
        EXPECT_TRUE(messages.Boxes.contains(S("此分类不能删除")));
        chooseNode(panel, 0);
        const QImage img = Screenshot::save(w, S("schooldata_class_list"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        // Closes the dialog, so that RunMenuCommand below can return.
        list->btncancelClick();
    });
    RunMenuCommand(100104);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(messages.Boxes.contains(S("该功能尚未完成")));
}

TEST_F(SchoolLists, NoticesRebuildTheListAndItsTree)
{
    std::unique_ptr<Tfrmselschoolgrade> list(CreateForm<Tfrmselschoolgrade>());
    list->show();
    // Written behind the list's back: until a notice arrives it still shows four grades. After it
    // there are five, and the tree has 全部 plus three departments.
    exec(S("insert into school_department(id,name,sequence) values(503,'小学部',0);"
           "insert into school_grade(id,name,dept_id,sequence) values(605,'一年级',503,0);"));
    SendViewNotice(list.get(), 98); // stale: shown, so rebuilt at once
    EXPECT_EQ(list->MainData->RecordCount(), 5);
    EXPECT_EQ(list->CategoryPanel->dscategory->RecordCount(), 4);
    list->hide();
    exec(S("delete from school_grade where id=605;"));
    SendViewNotice(list.get(), 98);
    EXPECT_EQ(list->MainData->RecordCount(), 5); // hidden: not yet
    list->show();
    // Showing the list carries out the rebuild that was put off while it was hidden, so the count
    // drops from 5 to 4 without another notice.
    EXPECT_EQ(list->MainData->RecordCount(), 4);
    exec(S("delete from school_grade where id=604;"));
    // The list is visible again, so this notice takes effect at once, and removing grade 604
    // leaves three.
    SendViewNotice(list.get(), 99);
    EXPECT_EQ(list->MainData->RecordCount(), 3);
}
