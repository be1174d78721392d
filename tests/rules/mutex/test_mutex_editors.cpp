// The exclusion rule editors as a user fills them: the refusals of the slot
// editor collected in one text window with nothing written, the rule texts
// and object rows it writes in each grouping, switching the grouping off,
// copying, continuing after a save, and the period editor's one refusal.
#include "MutexRuleFixture.h"

#include "core/remote/RemoteApi.h"
#include "rules/mutex/MutexRuleEditor.h"
#include "rules/mutex/MutexRuleObjectPanel.h"
#include "rules/mutex/SectionMutexEditor.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace
{
using Objects = QList<QPair<int, QString>>;
// The ids are those of stored objects: the test that deletes course_course row 3002 expects 数学 to
// be reported as gone. Names and ids must therefore agree with what the fixture stores.
const Objects kChinese{{3001, QString::fromUtf8("语文")}};
const Objects kMaths{{3002, QString::fromUtf8("数学")}};
const Objects kTwo{{3001, QString::fromUtf8("语文")}, {3002, QString::fromUtf8("数学")}};
// Four objects are one more than a rule name shows, so the shortened name and the full object list
// differ.
const Objects kFour{{3001, QString::fromUtf8("语文")},
                    {3002, QString::fromUtf8("数学")},
                    {3003, QString::fromUtf8("英语")},
                    {3004, QString::fromUtf8("物理")}};
} // namespace

// Fills the editors through their own controls and buttons, then reads the result from the tables.
// The editors are built without a view, so the helpers do the part a view would do before it opens
// one.
class MutexEditors : public MutexRuleFixture
{
protected:
    // A slot editor for a new rule (mode 0), or on a stored rule: 1 edit,
    // 2 copy; shown so that it loads.
    std::unique_ptr<TMutexRuleEditor> slotEditor(int mutexType, int mode = 0, int id = 0)
    {
        std::unique_ptr<TMutexRuleEditor> e(CreateForm<TMutexRuleEditor>(kind(mutexType)));
        // Mode 0 leaves the context as CreateForm made it, which is what the editor takes as a new
        // rule.
        if (mode != 0) {
            // True for a copy, false for an edit. In both cases CurrentId names the stored rule
            // the values come from.
            e->EditContext->SetEditMode(mode == 2);
            e->EditContext->CurrentId = id;
            loadValues(*e->EditContext, id);
        }
        // The context has to be filled before this call, because showing the form is what loads
        // it.
        e->show();
        return e;
    }
    std::unique_ptr<TSectionMutexEditor> sectionEditor(int mutexType, int mode = 0, int id = 0)
    {
        // Takes the same steps in the same order as slotEditor: context first, then show.
        std::unique_ptr<TSectionMutexEditor> e(CreateForm<TSectionMutexEditor>(kind(mutexType)));
        if (mode != 0) {
            e->EditContext->SetEditMode(mode == 2);
            e->EditContext->CurrentId = id;
            loadValues(*e->EditContext, id);
        }
        e->show();
        return e;
    }
    // The list row's values as the view hands them over.
    void loadValues(TRemoteApi &api, int id)
    {
        // The fields are added in the order of the select's columns, because the queried row is
        // appended as a plain list of values. Changing one order without the other would put
        // values under the wrong names.
        TQMemTable row;
        row.AddField(QStringLiteral("id"), ftInteger);
        for (const char *f : {"is_global", "is_group", "active", "sequence"})
            row.AddField(QString::fromLatin1(f), ftInteger);
        row.AddField(QStringLiteral("name"), ftWideString, 128);
        row.Open();
        TSqlRows r;
        QString msg;
        // A failed ASSERT in a helper leaves the helper, not the test, so the test would go on
        // with a context that was not loaded.
        ASSERT_TRUE(con().QueryRows(
            QStringLiteral("select id,is_global,is_group,active,sequence,name from course_mutex where id=%1")
                .arg(id),
            r, &msg));
        // The rule must already be stored; an unknown id gives no row and fails here.
        ASSERT_EQ(r.Rows.size(), 1);
        row.AppendRecord(r.Rows.first());
        api.LoadValuesFromDataset(&row, false);
    }
    // Stands in for the picker: it hands the panel the rows a pick would give, without opening a
    // dialog.
    static void add(TMutexObjectPanel *panel, int mutexType, const Objects &objects)
    {
        TQMemTable rows;
        pickedRows(mutexType, objects, rows);
        panel->AddObjects(rows);
    }
};

// Each case stops at a different rule. Without groups at least two objects are needed, with groups
// both lists need one, and no object may stand in both lists.
TEST_F(MutexEditors, SlotEditorRefusesIncompleteGroupsAndWritesNothing)
{
    // Put into both groups of the last case, next to 数学 which kTwo and kMaths share, so two
    // objects overlap and two lines are expected.
    const Objects both{{3003, U("英语")}};
    const struct {
        bool groups;
        Objects group1, group2;
        QStringList lines;
    } cases[] = {
        {false, {}, {}, {U("请先导入互斥课程")}},
        {false, kChinese, {}, {U("互斥课程至少二个，当前操作被取消")}},
        {true, kChinese, {}, {U("请先导入课程组2")}},
        {true, {}, {}, {U("请先导入课程组1"), U("请先导入课程组2")}},
        {true,
         kTwo + both,
         kMaths + both,
         {U("【数学】两组【课程】组不存同时存在"), U("【英语】两组【课程】组不存同时存在")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
        // The whole list of texts is compared below, so a text left by the case before would fail
        // this one.
        texts.clear();
        auto e = slotEditor(2002);
        // Set before the lists are filled, as the second list's panel is shown only with groups
        // on.
        e->chkgroups->setChecked(c.groups);
        // isVisibleTo asks about the panel's own state within the editor, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(e->pnlLeft2->isVisibleTo(e.get()), c.groups);
        add(e->Group1, 2002, c.group1);
        add(e->Group2, 2002, c.group2);
        QTest::mouseClick(e->btnok, Qt::LeftButton);
        // The lines are joined into one string because all refusals come in one window. With both
        // groups empty that is two bullet lines but still a single entry in texts.
        QString expected;
        for (const QString &l : c.lines)
            expected += BulletLine(l);
        EXPECT_EQ(texts, QStringList{expected});
        // A refused editor stays open with its lists, so the user can complete them.
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(count(U("course_mutex")), 0);
        EXPECT_EQ(count(U("course_mutex_object")), 0);
    }
}

// The name is a shortened text and mutex_object_list the full one. Four ungrouped courses give
// three names in the first and four in the second.
TEST_F(MutexEditors, SlotEditorWritesTextsAndObjectRowsOfEitherGrouping)
{
    // The objects are written as id:group index, where 0 means ungrouped and 1 or 2 the object's
    // group; 物理 alone in the second group becomes 3004:2.
    const struct {
        int type;
        bool groups, global;
        Objects group1, group2;
        const char *name;
        const char *list;
        QStringList objects;
    } cases[] = {
        {2002, false, false, kTwo, {}, "<语文>|<数学>", "<语文>|<数学>", {U("3001:0"), U("3002:0")}},
        {2002,
         false,
         true,
         kFour,
         {},
         "<语文>|<数学>|<英语>",
         "<语文>|<数学>|<英语>|<物理>",
         {U("3001:0"), U("3002:0"), U("3003:0"), U("3004:0")}},
        {2002,
         true,
         false,
         kFour.mid(0, 3),
         kFour.mid(3),
         "课程组1:<语文,数学,英语等等>|课程组2:<物理>",
         "课程组1:<语文,数学,英语>|课程组2:<物理>",
         {U("3001:1"), U("3002:1"), U("3003:1"), U("3004:2")}},
        {2001,
         true,
         false,
         {{4001, U("张老师")}},
         {{4002, U("李老师")}, {4003, U("王老师")}},
         "教师组1:<张老师>|教师组2:<李老师,王老师等等>",
         "教师组1:<张老师>|教师组2:<李老师,王老师>",
         {U("4001:1"), U("4002:2"), U("4003:2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from empty tables, which lets the queries below read the one rule
        // without a condition on its id.
        exec(U("delete from course_mutex; delete from course_mutex_object;"));
        auto e = slotEditor(c.type);
        // The stored active flag checked below comes from this default, since the test never
        // touches the box.
        EXPECT_TRUE(e->chkactive->isChecked());
        EXPECT_EQ(e->windowTitle(), U(kind(c.type).EditorNewCaption));
        e->chkgroups->setChecked(c.groups);
        e->chkglobal->setChecked(c.global);
        // An empty table would suggest 1, so a stored 7 shows that the user's value is written and
        // not the suggestion.
        e->edtsequence->setValue(7);
        add(e->Group1, c.type, c.group1);
        add(e->Group2, c.type, c.group2);
        QTest::mouseClick(e->btnok, Qt::LeftButton);
        // The refusal text is streamed so that an unexpected refusal can be read in the failure.
        EXPECT_TRUE(texts.isEmpty()) << texts.join(QString()).toStdString();
        EXPECT_EQ(e->result(), QDialog::Accepted);
        ASSERT_EQ(count(U("course_mutex")), 1);
        const int id = value(U("select id from course_mutex")).toInt();
        EXPECT_EQ(value(U("select name from course_mutex")).toString(), U(c.name));
        EXPECT_EQ(value(U("select mutex_object_list from course_mutex")).toString(), U(c.list));
        // Joins the columns into one string to compare them at once; the first case gives
        // 2002,7,0,0,1.
        EXPECT_EQ(value(U("select mutex_type||','||sequence||','||is_global||','||is_group||','||active"
                          " from course_mutex"))
                      .toString(),
                  U("%1,7,%2,%3,1").arg(c.type).arg(c.global ? 1 : 0).arg(c.groups ? 1 : 0));
        EXPECT_EQ(objectsOf(id, c.type), c.objects);
    }
}

TEST_F(MutexEditors, EditingKeepsSequenceAndSwitchingGroupsOffKeepsGroupOne)
{
    // A mark is written as period:weekday:group index, so 201:1:0 is period 201 on day 1. The last
    // two arguments are the global and the group flag.
    addRule(900, 2002, U("旧"), 12, {{3001, 1}, {3002, 1}, {3003, 2}}, {U("201:1:0")}, 0, 1);
    auto e = slotEditor(2002, 1, 900);
    EXPECT_EQ(e->windowTitle(), U("编辑课程互斥组"));
    // Continuing with another new rule makes no sense on a stored one, so the box is hidden.
    EXPECT_FALSE(e->chkContinue->isVisibleTo(e.get()));
    EXPECT_TRUE(e->chkgroups->isChecked());
    EXPECT_EQ(e->edtsequence->value(), 12);
    // dsmain1 holds the objects of group 1 and dsmain2 those of group 2: 3001 and 3002 here, 3003
    // there.
    EXPECT_EQ(e->dsmain1->RecordCount(), 2);
    EXPECT_EQ(e->dsmain2->RecordCount(), 1);
    // Picking what the group holds adds nothing.
    add(e->Group1, 2002, kTwo);
    EXPECT_EQ(e->dsmain1->RecordCount(), 2);

    // With groups off, 3003 of group 2 is dropped on save, and the two objects of group 1 are
    // written again with index 0.
    e->chkgroups->setChecked(false);
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(count(U("course_mutex")), 1);
    EXPECT_EQ(objectsOf(900, 2002), (QStringList{U("3001:0"), U("3002:0")}));
    EXPECT_EQ(value(U("select name||','||sequence||','||is_group from course_mutex where id=900")).toString(),
              U("<语文>|<数学>,12,0"));
    // The marks are the grid's business.
    EXPECT_EQ(stored(900, 201, 1), 1);
}

TEST_F(MutexEditors, CopyInsertsObjectsWithNextSequenceButNoMarks)
{
    addRule(900, 2002, U("源"), 5, {{3001, 0}, {3002, 0}}, {U("201:1"), U("302:4")}, 1);
    // Another kind with a higher sequence: the copy must get 41 from this 40, not 6 from its
    // source's 5.
    addRule(901, 2202, U("节次"), 40, {{3001, 0}});
    auto e = slotEditor(2002, 2, 900);
    EXPECT_EQ(e->windowTitle(), U("新建课程互斥组"));
    EXPECT_TRUE(e->chkglobal->isChecked());
    // One more than the largest sequence of every exclusion rule.
    EXPECT_EQ(e->edtsequence->value(), 41);
    // The id is cleared once the values are loaded, so that saving inserts a rule and leaves 900
    // as it was.
    EXPECT_EQ(e->EditContext->CurrentId, 0);
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    EXPECT_EQ(count(U("course_mutex"), U("mutex_type=2002")), 2);
    // The copy should have the highest id of its kind. Had nothing been inserted, this would be
    // 900 and the next check would fail.
    const int copy = value(U("select max(id) from course_mutex where mutex_type=2002")).toInt();
    EXPECT_NE(copy, 900);
    EXPECT_EQ(objectsOf(copy, 2002), (QStringList{U("3001:0"), U("3002:0")}));
    EXPECT_EQ(value(U("select is_global||','||sequence from course_mutex where id=%1").arg(copy)).toString(),
              U("1,41"));
    // The source has two marks; the copy starts with none.
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=%1").arg(copy)), 0);
    EXPECT_EQ(objectsOf(900, 2002), (QStringList{U("3001:0"), U("3002:0")}));
}

TEST_F(MutexEditors, ContinueAfterSaveEmptiesTheListsAndInsertsAgain)
{
    auto e = slotEditor(2003);
    e->chkContinue->setChecked(true);
    add(e->Group1, 2003, {{5001, U("操场")}, {5002, U("机房")}});
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    EXPECT_TRUE(e->isVisible());
    // The flag tells that a rule was written although the editor is still open.
    EXPECT_TRUE(e->RecordAdded);
    // Emptying may leave the table closed, so it is asked for its state before its count.
    EXPECT_FALSE(e->dsmain1->Active() && e->dsmain1->RecordCount() > 0);
    // The first rule took 1 from the empty table, and the next suggestion is already based on it.
    EXPECT_EQ(e->edtsequence->value(), 2);
    // The same two places in reverse order: another rule with equal objects is not refused, which
    // makes two rules with two object rows each.
    add(e->Group1, 2003, {{5002, U("机房")}, {5001, U("操场")}});
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    EXPECT_EQ(count(U("course_mutex"), U("mutex_type=2003")), 2);
    EXPECT_EQ(count(U("course_mutex_object")), 4);
}

TEST_F(MutexEditors, TickedObjectsAreRemovedBeforeSave)
{
    auto e = slotEditor(2002);
    add(e->Group1, 2002, kFour);
    // First and Next bring the table to its second row, 3002, the one missing from the saved rows
    // below.
    e->dsmain1->First();
    e->dsmain1->Next();
    // The tick as the grid posts it.
    e->dsmain1->Edit();
    e->dsmain1->FieldByName(U("checked"))->SetAsInteger(1);
    e->dsmain1->Post();
    // Removes the ticked rows from the list alone; the tables change with the save.
    QTest::mouseClick(e->Group1->btndelete, Qt::LeftButton);
    EXPECT_EQ(e->dsmain1->RecordCount(), 3);
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    const int id = value(U("select id from course_mutex")).toInt();
    EXPECT_EQ(objectsOf(id, 2002), (QStringList{U("3001:0"), U("3003:0"), U("3004:0")}));
}

TEST_F(MutexEditors, PeriodEditorNeedsOneObjectAndKeepsMarksOnEdit)
{
    // Types and refusals are paired by position: 2201 asks for a teacher, 2202 for a course, 2203
    // for a place.
    const int types[] = {2201, 2202, 2203};
    const char *refusals[] = {"至少要选择一个教师", "至少要选择一个课程", "至少要选择一个场地"};
    for (int i = 0; i < 3; ++i) {
        texts.clear();
        auto e = sectionEditor(types[i]);
        QTest::mouseClick(e->btnok, Qt::LeftButton);
        EXPECT_EQ(texts, QStringList{BulletLine(U(refusals[i]))});
        EXPECT_TRUE(e->isVisible());
    }
    EXPECT_EQ(count(U("course_mutex")), 0);

    auto e = sectionEditor(2202);
    // One object is enough here, while an ungrouped slot rule needs two.
    add(e->Objects, 2202, kChinese);
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    ASSERT_EQ(count(U("course_mutex")), 1);
    const int id = value(U("select id from course_mutex")).toInt();
    // A single object gives the same name and list, without 等等. The closing 00 is the global flag
    // followed by the group flag.
    EXPECT_EQ(value(U("select name||'/'||mutex_object_list||'/'||is_global||is_group from course_mutex"))
                  .toString(),
              U("语文/语文/00"));
    EXPECT_EQ(objectsOf(id, 2202), QStringList{U("3001:0")});

    // Writes behind the editor's back: a sequence to be loaded, and the same slot marked in both
    // period groups. The single arg call fills every %1.
    exec(U("update course_mutex set sequence=33 where id=%1;"
           "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex)"
           " values(%1,1,201,1,1),(%1,2,201,1,1);")
             .arg(id));
    auto edit = sectionEditor(2202, 1, id);
    EXPECT_EQ(edit->edtsequence->value(), 33);
    EXPECT_EQ(edit->dsmain->RecordCount(), 1);
    // 语文 is already listed, so the four picked objects make a list of four and not five.
    add(edit->Objects, 2202, kFour);
    QTest::mouseClick(edit->btnok, Qt::LeftButton);
    // The name stops after three objects and adds 等等, while the list below has all four.
    EXPECT_EQ(value(U("select name from course_mutex where id=%1").arg(id)).toString(),
              U("语文;数学;英语等等"));
    EXPECT_EQ(value(U("select mutex_object_list from course_mutex where id=%1").arg(id)).toString(),
              U("语文;数学;英语;物理"));
    // Both marks are still there after the objects were rewritten.
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=%1").arg(id)), 2);
}

TEST_F(MutexEditors, PicturesOfBothEditors)
{
    auto e = slotEditor(2001);
    e->chkgroups->setChecked(true);
    add(e->Group1, 2001, {{4001, U("张老师")}});
    add(e->Group2, 2001, {{4002, U("李老师")}, {4003, U("王老师")}});
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(e.get(), U("rules_mutex_editor"))));
    auto s = sectionEditor(2203);
    add(s->Objects, 2203, {{5001, U("操场")}});
    QApplication::processEvents();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(s.get(), U("rules_section_mutex_editor"))));
}

TEST_F(MutexEditors, ObjectDeletedElsewhereRefusesTheSaveAndWritesNothing)
{
    addRule(900, 2002, U("<语文>|<数学>"), 3, {{3001, 0}, {3002, 0}});
    addRule(901, 2203, U("操场;机房等等"), 4, {{5001, 0}, {5002, 0}});
    // Both editors load before the rows are deleted, so their lists still hold objects that no
    // longer exist.
    auto e = slotEditor(2002, 1, 900);
    auto s = sectionEditor(2203, 1, 901);
    exec(U("delete from course_course where id=3002; delete from course_place where id=5001;"));
    // Also needed for the second half: without 3002 the rule would be down to one course and be
    // refused again.
    add(e->Group1, 2002, {{3003, U("英语")}});
    // Already listed, so this editor saves an unchanged list and is refused all the same.
    add(s->Objects, 2203, {{5002, U("机房")}});
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    QTest::mouseClick(s->btnok, Qt::LeftButton);
    EXPECT_EQ(texts, (QStringList{BulletLine(U("课程【数学】已在其他窗口删除，当前操作被取消")),
                                  BulletLine(U("场地【操场】已在其他窗口删除，当前操作被取消"))}));
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(s->isVisible());
    // The rows are the old ones: the new course 3003 was not written, and the old objects were not
    // removed before the refusal.
    EXPECT_EQ(objectsOf(900, 2002), (QStringList{U("3001:0"), U("3002:0")}));
    EXPECT_EQ(objectsOf(901, 2203), (QStringList{U("5001:0"), U("5002:0")}));
    EXPECT_EQ(value(U("select name from course_mutex where id=900")).toString(), U("<语文>|<数学>"));

    // Taking the deleted objects out lets the rules save.
    texts.clear();
    // Pairs each list with its deleted object; the key field differs, course_id for the slot
    // editor and place_id for the period editor.
    for (auto [list, id] : {std::pair{e->dsmain1.get(), 3002}, std::pair{s->dsmain.get(), 5001}}) {
        ASSERT_TRUE(list->Locate(list == e->dsmain1.get() ? U("course_id") : U("place_id"), id));
        list->Edit();
        list->FieldByName(U("checked"))->SetAsInteger(1);
        list->Post();
    }
    QTest::mouseClick(e->Group1->btndelete, Qt::LeftButton);
    QTest::mouseClick(s->Objects->btndelete, Qt::LeftButton);
    QTest::mouseClick(e->btnok, Qt::LeftButton);
    QTest::mouseClick(s->btnok, Qt::LeftButton);
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QString()).toStdString();
    // Two courses and one place remain, just the minimum of each editor.
    EXPECT_EQ(objectsOf(900, 2002), (QStringList{U("3001:0"), U("3003:0")}));
    EXPECT_EQ(objectsOf(901, 2203), QStringList{U("5002:0")});
}

TEST_F(MutexEditors, RuleDeletedElsewhereIsNotWrittenAgain)
{
    // Both editors must refuse alike, and their shared base class lets one body test them.
    for (int type : {2002, 2202}) {
        SCOPED_TRACE(type);
        texts.clear();
        addRule(900, type, U("<语文>|<数学>"), 3, {{3001, 0}, {3002, 0}});
        // Declared outside the branches so that the editor outlives them. The panel pointer stays
        // valid, since moving the unique_ptr hands over the form without touching it.
        std::unique_ptr<TfrmBaseInfoV> e;
        TMutexObjectPanel *objects = nullptr;
        if (type == 2002) {
            auto s = slotEditor(type, 1, 900);
            objects = s->Group1;
            e = std::move(s);
        } else {
            auto s = sectionEditor(type, 1, 900);
            objects = s->Objects;
            e = std::move(s);
        }
        // Object rows go too, so any row found at the end was written by the save. It also frees
        // id 900 for the next pass.
        exec(U("delete from course_mutex where id=900; delete from course_mutex_object where order_id=900;"));
        add(objects, type, {{3003, U("英语")}});
        QTest::mouseClick(e->btnok, Qt::LeftButton);
        // The name in the refusal is the one loaded with the editor, as the stored rule is gone.
        EXPECT_EQ(texts, QStringList{BulletLine(U("该【<语文>|<数学>】已在其他窗口删除，操作被取消"))});
        EXPECT_TRUE(e->isVisible());
        // The save must not turn into an insert when its rule has disappeared.
        EXPECT_EQ(count(U("course_mutex")), 0);
        EXPECT_EQ(count(U("course_mutex_object")), 0);
    }
}
