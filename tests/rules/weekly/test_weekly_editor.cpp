// The weekday-exclusion editor on a template project: its refusals all
// shown together with nothing written, the weekday box, one list or two
// groups, edit and copy, and the picker behind "导入教师".
#include "rules/weekly/WeeklyFixture.h"

#include "core/gridmodel/MemTreeModel.h"
#include "schooldata/pickers/SelCheckedBase.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "shell/datagrid/BaseDBTreeFun.h"
#include "support/Screenshot.h"

#include <QTest>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

namespace
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class WeeklyEditor : public WeeklyFixture
{
};

// One attempt to save that must be refused. Weekdays true leaves the start ticks alone, false
// clears them; Expected holds the messages in the order they are shown.
struct TRefusalCase {
    const char *Title;
    bool Groups;
    QList<int> Group1, Group2;
    bool Weekdays;
    QStringList Expected;
};

} // namespace

TEST_F(WeeklyEditor, EveryRefusalIsShownTogetherAndNothingIsWritten)
{
    // The first and last cases break two rules at once, which proves that checking does not stop
    // at the first refusal.
    const TRefusalCase cases[] = {
        {"one object, no weekday",
         false,
         {4001},
         {},
         false,
         {S("互斥教师至少二个，当前操作被取消"), S("请选择互斥工作日")}},
        {"no object", false, {}, {}, true, {S("请先导入互斥教师")}},
        {"both groups empty", true, {}, {}, true, {S("请先导入教师组1"), S("请先导入教师组2")}},
        {"second group empty", true, {4001, 4002}, {}, true, {S("请先导入教师组2")}},
        {"an object in both groups",
         true,
         {4001, 4002},
         {4002, 4003},
         false,
         {S("【乙】两组【教师】组不存同时存在"), S("请选择互斥工作日")}},
    };
    for (const TRefusalCase &c : cases) {
        SCOPED_TRACE(c.Title);
        // The recorded texts outlive a single pass, so they are emptied for the count below to
        // cover this case alone.
        texts.clear();
        auto e = editor();
        e->chkgroups->setChecked(c.Groups);
        add(*e, 1, c.Group1);
        add(*e, 2, c.Group2);
        if (!c.Weekdays)
            tickDays(*e, {});
        e->btnok->click();
        // Exactly one window: refusals shown one after another in separate windows would fail
        // here.
        ASSERT_EQ(texts.size(), 1);
        QStringList lines;
        // The window's text holds one refusal per line with a bullet in front. The loop variable
        // is a copy because remove() changes the string in place.
        for (QString line : texts.first().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.remove(S("● ")).trimmed();
        EXPECT_EQ(lines, c.Expected);
        EXPECT_TRUE(e->isVisible());
        // Row counts cannot be negative, so a sum of 0 means that the rule, object and line tables
        // are each empty.
        EXPECT_EQ(count(S("course_mutex")) + count(S("course_mutex_object")) + count(S("course_mutex_line")),
                  0);
    }
}

TEST_F(WeeklyEditor, AllWeekdaysTickedAtStartWriteEachWeekdayOnce)
{
    auto e = editor();
    EXPECT_EQ(e->windowTitle(), S("新建教师工作日互斥组"));
    const QStringList days = weekdayNames();
    ASSERT_GE(days.size(), 5);
    // The extra item is "全部" at position 0: seven active weekdays would make eight items.
    ASSERT_EQ(e->cbbWeekly->Items().size(), days.size() + 1);
    EXPECT_EQ(e->cbbWeekly->Items().first(), S("全部"));
    EXPECT_TRUE(e->chkactive->isChecked());
    EXPECT_TRUE(e->chkclass->isChecked());
    EXPECT_FALSE(e->chkgroups->isChecked());
    // isVisibleTo() asks for the panel's state relative to the editor, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(e->pnlLeft2->isVisibleTo(e.get()));

    // "全部" clicked off and on again: every weekday follows it.
    e->cbbWeekly->DropDown();
    QListWidget *items = e->cbbWeekly->CheckList();
    // The item's check state is changed in the drop-down list, as a click would do, instead of
    // through SetAllChecked(), so the link from "全部" to the weekdays is what gets tested.
    items->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(e->cbbWeekly->CheckedCount(), 0);
    items->item(0)->setCheckState(Qt::Checked);
    e->cbbWeekly->CloseDropDown();
    add(*e, 1, {4001, 4002, 4003, 4004});
    e->edtsequence->setValue(7);
    e->btnok->click();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(S("\n")).toStdString();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // Fields are joined with "|", which also separates the names inside a field. The rule name
    // stops after three objects, <甲>|<乙>|<丙>, while mutex_object_list goes on to <丁>. The tail
    // 2301|0|1|1|0 is mutex_type, is_group, is_class, active and is_global.
    EXPECT_EQ(rules(), QStringList{S("<甲>|<乙>|<丙>|<甲>|<乙>|<丙>|<丁>|") + days.join(QLatin1Char(',')) +
                                   S("|2301|0|1|1|0")});
    const int id = lastId();
    EXPECT_EQ(e->EditContext->CurrentId, id);
    EXPECT_EQ(value(S("select sequence from course_mutex where id=%1").arg(id)).toInt(), 7);
    EXPECT_EQ(objectsOf(id), QStringList({S("0|4001"), S("0|4002"), S("0|4003"), S("0|4004")}));
    const QStringList lines = linesOf(id);
    // One line per weekday: "全部" is ticked as well but must not write a line of its own.
    ASSERT_EQ(lines.size(), days.size());
    // Read as weekly_id 1, group_index 0, section_period_id 0, is_mutex 1, sequence 1.
    EXPECT_EQ(lines.first(), S("1|0|0|1|1"));
}

TEST_F(WeeklyEditor, TwoGroupsAreWrittenWithTheirIndexesAndNamesShortened)
{
    auto e = editor();
    e->chkgroups->setChecked(true);
    EXPECT_TRUE(e->pnlLeft2->isVisibleTo(e.get()));
    add(*e, 1, {4001, 4002, 4003, 4004});
    add(*e, 2, {4005});
    tickDays(*e, {1, 3});
    e->chkclass->setChecked(false);
    e->btnok->click();
    const QStringList days = weekdayNames();
    // Group 1 has four teachers, so the name shows three and "等等", while the object list keeps 丁.
    // Box positions 1 and 3 are days[0] and days[2], because the box counts "全部" as 0 and
    // weekdayNames() does not.
    EXPECT_EQ(rules(),
              QStringList{S("教师组1:<甲,乙,丙等等>|教师组2:<戊>|教师组1:<甲,乙,丙,丁>|教师组2:<戊>|") +
                          days[0] + QLatin1Char(',') + days[2] + S("|2301|1|0|1|0")});
    const int id = lastId();
    EXPECT_EQ(objectsOf(id), QStringList({S("1|4001"), S("1|4002"), S("1|4003"), S("1|4004"), S("2|4005")}));
    // The last number counts the ticked weekdays, not the calendar: weekday 3 is the second tick
    // and gets sequence 2.
    EXPECT_EQ(linesOf(id), QStringList({S("1|0|0|1|1"), S("3|0|0|1|2")}));
}

TEST_F(WeeklyEditor, EditingDropsUntickedWeekdaysAndRemovedObjectsAndKeepsTheRest)
{
    {
        // The block destroys the first editor, so the edit below starts from what was stored and
        // not from a form still open.
        auto e = editor();
        add(*e, 1, {4001, 4002, 4003});
        tickDays(*e, {1, 2, 3});
        e->btnok->click();
    }
    const int id = lastId();
    auto e = editor(id);
    EXPECT_EQ(e->windowTitle(), S("编辑教师工作日互斥组"));
    EXPECT_FALSE(e->chkContinue->isVisibleTo(e.get()));
    // The rule's weekdays replace the start ticks.
    EXPECT_EQ(QList<bool>({e->cbbWeekly->IsChecked(1), e->cbbWeekly->IsChecked(2), e->cbbWeekly->IsChecked(3),
                           e->cbbWeekly->IsChecked(4)}),
              QList<bool>({true, true, true, false}));
    ASSERT_EQ(e->dsmain1->RecordCount(), 3);
    // Untick the second weekday; tick 乙 and delete it from the list.
    e->cbbWeekly->SetChecked(2, false);
    // Record numbers start at 1, so 2 is 乙. The delete button goes by the checked field, which has
    // to be posted to the dataset before the click.
    e->dsmain1->SetRecNo(2);
    e->dsmain1->Edit();
    e->dsmain1->FieldByName(S("checked"))->SetAsInteger(1);
    e->dsmain1->Post();
    e->btndelete1->click();
    ASSERT_EQ(e->dsmain1->RecordCount(), 2);
    e->chkactive->setChecked(false);
    e->btnok->click();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // Still one rule: saving an edit updates the row and does not insert a second one.
    EXPECT_EQ(count(S("course_mutex")), 1);
    EXPECT_EQ(objectsOf(id), QStringList({S("0|4001"), S("0|4003")}));
    // Weekday 3 follows weekday 1 directly now that weekday 2 is gone, so its sequence is 2.
    EXPECT_EQ(linesOf(id), QStringList({S("1|0|0|1|1"), S("3|0|0|1|2")}));
    EXPECT_EQ(value(S("select active from course_mutex where id=%1").arg(id)).toInt(), 0);

    // Switching the rule to two groups leaves no object of the one-list form.
    auto again = editor(id);
    again->chkgroups->setChecked(true);
    add(*again, 2, {4005});
    again->btnok->click();
    // 甲 and 丙, stored with index 0 until now, move to group 1. An "0|" row left behind would show
    // up here as an extra string.
    EXPECT_EQ(objectsOf(id), QStringList({S("1|4001"), S("1|4003"), S("2|4005")}));
}

TEST_F(WeeklyEditor, CopyInsertsTheSourcesObjectsWeekdaysAndFlagsAsANewRule)
{
    {
        auto e = editor();
        e->chkgroups->setChecked(true);
        add(*e, 1, {4001});
        add(*e, 2, {4002, 4003});
        tickDays(*e, {2, 4});
        e->chkclass->setChecked(false);
        e->btnok->click();
    }
    const int source = lastId();
    auto e = editor(source, true);
    EXPECT_EQ(e->windowTitle(), S("新建教师工作日互斥组"));
    EXPECT_TRUE(e->chkgroups->isChecked());
    EXPECT_FALSE(e->chkclass->isChecked());
    // With the id at 0 the save below inserts a new rule; keeping the source's id would overwrite
    // the source.
    EXPECT_EQ(e->EditContext->CurrentId, 0);
    // A copy does not take over the source's sequence but goes to the end, one past the highest
    // stored.
    EXPECT_EQ(e->edtsequence->value(), value(S("select max(sequence) from course_mutex")).toInt() + 1);
    e->btnok->click();
    const int copy = lastId();
    ASSERT_NE(copy, source);
    const QStringList all = rules();
    ASSERT_EQ(all.size(), 2);
    // rules() selects neither id nor sequence, the two values in which copy and source differ, so
    // the strings can be compared whole.
    EXPECT_EQ(all[0], all[1]);
    EXPECT_EQ(objectsOf(copy), objectsOf(source));
    EXPECT_EQ(linesOf(copy), linesOf(source));
}

TEST_F(WeeklyEditor, SaveAndContinueKeepsTheEditorOpenForTheNextNewRule)
{
    auto e = editor();
    e->chkContinue->setChecked(true);
    add(*e, 1, {4001, 4002});
    tickDays(*e, {5});
    e->btnok->click();
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->Saved);
    // After a save the dataset may be closed or open and empty. Both count as 0, and RecordCount()
    // is asked only while it is active.
    EXPECT_EQ(e->dsmain1->Active() ? e->dsmain1->RecordCount() : 0, 0);
    // The weekday ticks stay as they were.
    EXPECT_TRUE(e->cbbWeekly->IsChecked(5));
    EXPECT_FALSE(e->cbbWeekly->IsChecked(1));
    add(*e, 1, {4003, 4004});
    e->btnok->click();
    EXPECT_EQ(count(S("course_mutex")), 2);
    EXPECT_EQ(e->EditContext->CurrentId, lastId());
    // Only the second pair belongs to the second rule; objects left over from the first save would
    // appear here.
    EXPECT_EQ(objectsOf(lastId()), QStringList({S("0|4003"), S("0|4004")}));
}

TEST_F(WeeklyEditor, WeekTypeDecidesWhichWeekdaysAreOffered)
{
    // Low means weekday ids up to 7, High means ids above 7. An empty setting offers both ranges.
    const struct {
        const char *WeekType;
        bool Low, High;
    } cases[] = {{"weekly", true, false}, {"weekend", false, true}, {"", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.WeekType);
        // The setting has to be in place before the editor is made, since a fresh editor is what
        // shows its effect.
        TSettings::SetStr(S("asweektype"), S(c.WeekType));
        auto e = editor();
        bool low = false, high = false;
        for (int r = 0; r < e->dsWeekly->RecordCount(); ++r) {
            // Sets one of the two flags per row: id 7 sets low, id 8 sets high.
            const int id = e->dsWeekly->RowValue(r, e->dsWeekly->FieldIndex(S("id"))).toInt();
            (id > 7 ? high : low) = true;
        }
        EXPECT_EQ(low, c.Low);
        EXPECT_EQ(high, c.High);
    }
    // TSettings is static and outlives this test's editors, so the settings are loaded again after
    // the changes.
    TSettings::Load();
}

TEST_F(WeeklyEditor, ImportButtonOpensThePickerWithTheListedObjectsTickedAndAddsTheNewOnes)
{
    auto e = editor();
    add(*e, 1, {4001});
    // The answer is set up before the click, so that it is waiting when the import button opens
    // the picker.
    AnswerNext<TfrmSelCheckedBase>([](TfrmSelCheckedBase *p) {
        // 甲 comes ticked; tick 丙 as well.
        EXPECT_EQ(p->dsmain->RecordCount(), 1);
        const int row = FirstRowContaining(*p->dscategory, S("丙"));
        ASSERT_GE(row, 0);
        p->TreeModel()->setData(p->TreeModel()->IndexOfTableRow(row), Qt::Checked, Qt::CheckStateRole);
        // Ticking a row schedules a rebuild of the picker's data. OK is clicked only once that is
        // done, so that 丙 is among the chosen objects.
        WaitUntil([p] { return !p->RebuildPending(); });
        p->btnok->click();
    });
    e->btnimport1->click();
    QStringList names;
    for (int r = 0; r < e->dsmain1->RecordCount(); ++r)
        names << e->dsmain1->RowValue(r, e->dsmain1->FieldIndex(S("teacher_name"))).toString();
    // 甲 was listed before and also ticked in the picker, yet appears once: merging skips objects
    // already in the list.
    EXPECT_EQ(names, QStringList({S("甲"), S("丙")}));
}

// Each member names its own weekday exclusion group, new and edited, and
// the 班内范围 box tells what ticking it means.
TEST_F(WeeklyEditor, CaptionsNameTheWeekdayGroupAndTheClassBoxTellsItsScope)
{
    const struct {
        int Type;
        const char *New, *Edit;
    } cases[] = {{MutexKind::TeacherWeekday, "新建教师工作日互斥组", "编辑教师工作日互斥组"},
                 {MutexKind::CourseWeekday, "新建课程工作日互斥组", "编辑课程工作日互斥组"},
                 {MutexKind::PlaceWeekday, "新建场地工作日互斥组", "编辑场地工作日互斥组"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.New);
        for (const bool edit : {false, true}) {
            auto e = std::unique_ptr<TWeeklyMutexEditor>(
                CreateForm<TWeeklyMutexEditor>(WeeklyMutexMember(c.Type)));
            // No rule is loaded for the edit case: mode and id, set before show(), are enough to
            // decide the caption.
            if (edit) {
                e->EditContext->SetEditMode(false);
                e->EditContext->CurrentId = 9001;
            }
            e->show();
            EXPECT_EQ(e->windowTitle(), S(edit ? c.Edit : c.New));
            const QString tip = e->chkclass->toolTip();
            // The tip must mention both scopes, each class and the whole school, whichever member
            // the editor was made for.
            EXPECT_TRUE(tip.contains(S("每个班级")) && tip.contains(S("全校"))) << tip.toStdString();
        }
    }
}

TEST_F(WeeklyEditor, Screenshot)
{
    auto e = editor();
    e->chkgroups->setChecked(true);
    add(*e, 1, {4001, 4002});
    add(*e, 2, {4003});
    e->resize(900, 560);
    QTest::qWait(50); // let the tool bar and grids lay out
    const QImage img = Screenshot::save(e.get(), S("weekly_mutex_editor"));
    // The picture is saved for people to look at; the test itself only demands that it is not
    // blank, so layout changes do not fail it.
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(WeeklyEditor, ObjectsDeletedElsewhereAreNamedAndLeaveTheRuleOnSave)
{
    {
        auto e = editor();
        add(*e, 1, {4001, 4002, 4003});
        e->btnok->click();
    }
    const int id = lastId();
    // The teacher is deleted directly in the database, past the editor, after the rule naming it
    // was stored.
    exec(S("delete from course_teacher where id=4002;"));
    texts.clear();
    auto e = editor(id);
    // The message comes from opening the rule, before any button is clicked. The texts were
    // cleared above, so it is the only one.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(
        texts.first().contains(S("互斥组【<甲>|<乙>|<丙>】中有1个教师已被删除，保存后将从该组中移除")))
        << texts.first().toStdString();
    EXPECT_EQ(e->dsmain1->RecordCount(), 2);
    e->btnok->click();
    EXPECT_EQ(objectsOf(id), QStringList({S("0|4001"), S("0|4003")}));
    // The name is built again from the remaining objects on save, so 乙 leaves the rule's name as
    // well as its object rows.
    EXPECT_EQ(value(S("select name from course_mutex where id=%1").arg(id)).toString(), S("<甲>|<丙>"));
}
