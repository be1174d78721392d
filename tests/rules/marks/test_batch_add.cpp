// Batch add of forbidden slots: the lists offered, the slots a choice
// stands for, slots marked already or school-wide left out and counted,
// nothing written while nothing is ticked, and the launcher.
#include "MarkDialogFixture.h"

#include "controls/CheckComBo.h"
#include "grids/launch/ToolDialogLaunchers.h"
#include "rules/marks/BatchAddSection.h"
#include "rules/marks/BatchAddSlots.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QTest>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class BatchAdd : public MarkDialogFixture
{
protected:
    static constexpr int kRule = 1600;
    void SetUp() override
    {
        // The base builds the project that the statements below edit, so it has to run first.
        MarkDialogFixture::SetUp();
        // Regular lessons only; 1600 marks Monday's first lesson and holds a
        // taken-away row on Tuesday's; the school forbids Monday's second
        // lesson and fixes a course on Tuesday's third.
        exec(
            QStringLiteral("update res_config set keyvalue='0' where keyname in"
                           " ('asmorningsessioncountselfstudy','aseveningsessioncountselfstudy');"
                           "update school_section_period set active=0 where id in (101,102,501);"
                           "insert into course_disable(id,name,disable_type) values(1600,'5班',1002);"
                           "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule,"
                           "is_priority,sequence) values(1600,201,1,1,0,0),(1600,201,2,0,1,4),"
                           " (1,202,1,1,0,0),(1,203,2,3100,0,0);"));
    }
    // Returns null when the form cannot be created, and gives the rule id only to a dialog that
    // exists. The pickers are left as the dialog sets them up, which is with everything ticked.
    std::unique_ptr<Tfrmbatchaddsection> open()
    {
        auto dlg = create<Tfrmbatchaddsection>("Tfrmbatchaddsection");
        if (dlg)
            dlg->SetRuleId(kRule);
        return dlg;
    }
    // Numbers in `items` are places in the list, not ids. Entry 0 is 全部, so 1 is Monday in the
    // weekday picker, and 7 is the last lesson of the day in the period picker.
    static void only(TCheckComBo &picker, const QList<int> &items)
    {
        // A new dialog has every entry ticked, so without this the entries asked for would make no
        // difference.
        picker.SetAllChecked(false);
        for (int i : items)
            picker.SetChecked(i, true);
    }
};
} // namespace

// An empty side stands for the whole of that side, but two empty sides stand for nothing rather
// than for the whole week. The order counts too, since the lists are compared item by item: days
// run in the order they were chosen, and within each day the periods do. With days {3, 1} and no
// period, 201 and 202 of day 3 come before those of day 1. A day given twice yields its slots
// once.
TEST(BatchAddSlots, AChoiceStandsForItsSlots)
{
    // The full lists, which ChosenSlots falls back on for a side with no choice. They are passed
    // last, after the two chosen lists.
    const QList<int> days{1, 2, 3}, periods{201, 202};
    const struct {
        const char *name;
        QList<int> days, periods;
        QList<TSlotKey> expected;
    } cases[] = {
        {"both chosen", {2}, {202, 201}, {{202, 2}, {201, 2}}},
        {"weekdays only", {3, 1}, {}, {{201, 3}, {202, 3}, {201, 1}, {202, 1}}},
        {"periods only", {}, {202}, {{202, 1}, {202, 2}, {202, 3}}},
        {"nothing", {}, {}, {}},
        {"repeated", {1, 1}, {201}, {{201, 1}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChosenSlots(c.days, c.periods, days, periods), c.expected) << c.name;
}

TEST_F(BatchAdd, OffersTheWeekdaysOfTheWeekTypeAndTheTeachingPeriodsAllTicked)
{
    const struct {
        const char *weekType;
        int weekdays;
        QString first;
    } cases[] = {{"weekly", 5, S("星期一")}, {"weekend", 10, S("第一天")}, {"", 15, S("星期一")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.weekType);
        // Written before open(), so that each round checks a dialog created under its own week
        // type.
        exec(QStringLiteral("update res_config set keyvalue='%1' where keyname='asweektype';")
                 .arg(QLatin1String(c.weekType)));
        auto dlg = open();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), S("批量添加排位"));
        const QStringList days = dlg->cbbWeekly->Items();
        // An assertion that ends the test, because at(0) and at(1) below need both entries to
        // exist. The extra 1 is the 全部 entry, and the empty week type offers both sets of days: 5
        // + 10 = 15.
        ASSERT_EQ(days.size(), 1 + c.weekdays);
        EXPECT_EQ(days.at(0), S("全部"));
        EXPECT_EQ(days.at(1), c.first);
        if (QLatin1String(c.weekType) == QLatin1String("weekend")) {
            // mid(1) skips the key of 全部. The other keys must lie above 7, which keeps them apart
            // from ordinary weekday ids such as 1 for Monday.
            for (const QString &key : dlg->cbbWeekly->KeyValues().mid(1))
                EXPECT_GT(key.toInt(), 7);
        }
        // Seven lessons remain, 201-204 and 301-303, because SetUp switched off the self-study
        // periods.
        EXPECT_EQ(dlg->cbbSection->Items(),
                  (QStringList{S("全部"), S("上午第1节"), S("上午第2节"), S("上午第3节"), S("上午第4节"),
                               S("下午第1节"), S("下午第2节"), S("下午第3节")}));
        EXPECT_TRUE(dlg->cbbWeekly->IsSelAll());
        EXPECT_TRUE(dlg->cbbSection->IsSelAll());
    }
}

// Ticking two weekdays and no period covers 2 × 7 = 14 slots. Three are skipped, so 11 are
// written, and with Monday's first lesson, marked beforehand, the rule ends with 12. The
// taken-away row on Tuesday's first lesson counts as free, so it is not among the 3 in the
// message.
TEST_F(BatchAdd, MarksOnlyFreeSlotsAndCountsTheOthers)
{
    auto dlg = open();
    only(*dlg->cbbWeekly, {1, 2}); // Monday, Tuesday; no period ticked
    dlg->cbbSection->SetAllChecked(false);
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Boxes, QStringList{S("已跳过3个已设置或全校禁排的时段")});
    // 2 days by 7 lessons, less Monday 1st (marked), Monday 2nd (school
    // forbidden) and Tuesday 3rd (school fixed); the taken-away row revived.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1600 and is_schedule=1")),
              12);
    // The same 12 without the is_schedule filter: the taken-away row became a mark itself, and no
    // second row was put beside it.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1600")), 12);
    // Of the four slots made by 202 and 203 on Monday and Tuesday, the two `not` terms drop
    // Tuesday's 202 and Monday's 203, which may be marked. What is left are the two slots the
    // school holds, and the rule must have no row there.
    EXPECT_EQ(
        count(QStringLiteral("course_disable_line"),
              QStringLiteral("order_id=1600 and section_period_id in (202,203) and weekly_id in (1,2) and "
                             "not (section_period_id=202 and weekly_id=2) and "
                             "not (section_period_id=203 and weekly_id=1)")),
        0);
    // SetUp gave this row priority 1 and sequence 4. Reviving it must reset both, or the new mark
    // would carry the values of the old one.
    EXPECT_EQ(value(QStringLiteral("select is_priority||'/'||sequence from course_disable_line where "
                                   "order_id=1600 and section_period_id=201 and weekly_id=2"))
                  .toString(),
              S("0/0"));
    // order_id 1 is the school's own rule, whose two rows are read by the batch add but must not
    // be changed by it.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1")), 2);
}

// With no weekday ticked the one period stands for all 5 weekdays. Neither the rule nor the school
// has a row at 303, so nothing is skipped and no count is shown.
TEST_F(BatchAdd, PeriodsOnlyMarkEveryWeekdayWithoutAMessageWhenNothingIsSkipped)
{
    auto dlg = open();
    dlg->cbbWeekly->SetAllChecked(false);
    only(*dlg->cbbSection, {7}); // 下午第3节
    dlg->btnokClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Boxes.isEmpty());
    EXPECT_EQ(
        count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1600 and section_period_id=303 "
                                                                    "and is_schedule=1")),
        5);
}

// Three ways to write nothing: no choice at all, which is refused without a message; a choice
// whose slots are all taken, which still reports its count; and a rule that no longer exists. The
// final comparison covers all three, since the third block deletes only the rule's header and
// leaves its lines in place.
TEST_F(BatchAdd, NothingTickedOrNothingFreeWritesNothingAndStaysOpen)
{
    const int before = count(QStringLiteral("course_disable_line"));
    {
        auto dlg = open();
        dlg->cbbWeekly->SetAllChecked(false);
        dlg->cbbSection->SetAllChecked(false);
        dlg->btnokClick();
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(messages.Boxes.isEmpty());
    }
    {
        auto dlg = open();
        only(*dlg->cbbWeekly, {1});
        only(*dlg->cbbSection, {1, 2}); // marked, school forbidden
        dlg->btnokClick();
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(messages.Boxes, QStringList{S("已跳过2个已设置或全校禁排的时段")});
    }
    {
        // The rule went in another window: no lines without their rule.
        exec(QStringLiteral("delete from course_disable where id=1600;"));
        // The messages are shared by all dialogs of the test, so the count shown in the block
        // above has to go first.
        messages.Boxes.clear();
        auto dlg = open();
        dlg->btnokClick();
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(messages.Boxes, QStringList{S("该对象组已在其他窗口删除，操作被取消")});
    }
    EXPECT_EQ(count(QStringLiteral("course_disable_line")), before);
}

// A look-up that fails must not be taken for a rule that was deleted. The failure gives one text
// from the data layer, while a deleted rule gives a message box.
TEST_F(BatchAdd, AFailedLookUpOfTheRuleWritesNothing)
{
    const int before = count(QStringLiteral("course_disable_line"));
    auto dlg = open();
    // Broken only after open(), so that the failure meets the OK click and not the filling of the
    // dialog.
    breakReadsOf("course.disable");
    dlg->btnokClick();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts.size(), 1); // the data layer's reason
    EXPECT_TRUE(messages.Boxes.isEmpty());
    EXPECT_EQ(count(QStringLiteral("course_disable_line")), before);
}

TEST_F(BatchAdd, LauncherRunsTheDialog)
{
    // Set up before the launcher is called, because the launcher returns only when its dialog has
    // been answered.
    AnswerNext<Tfrmbatchaddsection>([](Tfrmbatchaddsection *d) {
        EXPECT_EQ(d->RuleId(), kRule);
        // Lets the event loop run for a moment so the dialog is painted before the picture is
        // taken.
        QTest::qWait(20);
        const QImage img = Screenshot::save(d, QStringLiteral("rules_batch_add_dialog"));
        EXPECT_TRUE(Screenshot::notBlank(img));
        QTest::mouseClick(d->btnok, Qt::LeftButton);
    });
    // The pickers are untouched and so fully ticked. Monday's first lesson was marked already and
    // is part of the 33, so 32 slots are new.
    EXPECT_TRUE(ShowBatchAddSectionDialog(kRule));
    // Every slot of the week but the 2 the school holds: 5 × 7 - 2.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1600 and is_schedule=1")),
              33);

    AnswerNext<Tfrmbatchaddsection>(
        [](Tfrmbatchaddsection *d) { QTest::mouseClick(d->btncancel, Qt::LeftButton); });
    EXPECT_FALSE(ShowBatchAddSectionDialog(kRule));
}
