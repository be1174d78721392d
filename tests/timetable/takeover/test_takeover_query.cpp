// The substitution query view: span, teacher filter, deleting whole orders,
// the export rows and the two printouts.
#include "timetable/takeover/TakeoverFixture.h"

#include "controls/SelFilterView.h"
#include "core/api/QMsgPack.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "support/Screenshot.h"
#include "timetable/PrintRoute.h"
#include "timetable/orders/TakeoverQuery.h"
#include "timetable/orders/TakeoverQueryData.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

#include <gtest/gtest.h>

// Choice 1 is the whole year of the given day, and choices 2 to 13 are its months, so the month is
// the choice less one. Choice 3 on 2024-05-17 gives month 2, 2024-02-01 to 2024-02-29, the leap
// day included. Choices 0 and 14 lie just outside that range and must return false.
TEST(TakeoverQueryData, PeriodSpans)
{
    const QDate today(2024, 5, 17);
    const struct {
        int Choice;
        bool Applies;
        QDate From, To;
    } cases[] = {
        {0, false, {}, {}},
        {1, true, QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {2, true, QDate(2024, 1, 1), QDate(2024, 1, 31)},
        {3, true, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {13, true, QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {14, false, {}, {}},
    };
    for (const auto &c : cases) {
        QDate from, to;
        EXPECT_EQ(TakeoverPeriodSpan(c.Choice, today, from, to), c.Applies) << c.Choice;
        // The dates are compared only where a span applies; after a false return nothing is
        // expected of from and to.
        if (c.Applies) {
            EXPECT_EQ(from, c.From) << c.Choice;
            EXPECT_EQ(to, c.To) << c.Choice;
        }
    }
}

// The caller words its teacher condition on teacher_id, and the filter must repeat it for
// src_teacher_id and dest_teacher_id. The brackets around the two matter: "and" binds tighter than
// "or" in SQL, so without them the second half would let in lines outside the span. The comparison
// is on exact text, down to the blank at the end.
TEST(TakeoverQueryData, FilterTakesEitherTeacher)
{
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    EXPECT_EQ(TakeoverLineFilter(from, to, QString()),
              QStringLiteral("takeover_time >= '2024-05-01' and takeover_time <= '2024-05-31'"));
    EXPECT_EQ(TakeoverLineFilter(from, to, QStringLiteral("teacher_id in (3001,3002)")),
              QStringLiteral("takeover_time >= '2024-05-01' and takeover_time <= '2024-05-31' and "
                             "(src_teacher_id in (3001,3002) or dest_teacher_id in (3001,3002)) "));
}

// A master stands for one pair of order_id and dest_teacher_id and is numbered from 1 in the order
// the pairs first appear. The lines here give 7/3003, 7/3004, 8/3003 and 7/3003 again, hence three
// masters for four lines.
TEST(TakeoverQueryData, NoticeHasOneMasterPerSubstituteAndOrder)
{
    TQMemTable lines;
    // The fields must be added in this order, the two integers first, because AppendRecord below
    // fills them by position.
    for (const char *f : {"order_id", "dest_teacher_id"})
        lines.AddField(QString::fromLatin1(f), ftInteger);
    for (const char *f : {"dest_teacher_name", "takeover_time", "takeover_reason", "remark",
                          "class_complete_name", "course_all_name", "src_teacher_name"})
        lines.AddField(QString::fromLatin1(f), ftWideString, 32);
    lines.Open();
    // (order, substitute, name, date, reason, remark, class, course, replaced)
    const QString t3 = QString::fromUtf8("教师3"), t4 = QString::fromUtf8("教师4");
    lines.AppendRecord({7, 3003, t3, "2024-05-06", QString::fromUtf8("病假"), "a", "c1", "k1", "s1"});
    lines.AppendRecord({7, 3004, t4, "2024-05-06", QString::fromUtf8("病假"), "a", "c1", "k2", "s1"});
    lines.AppendRecord({8, 3003, t3, "2024-05-09", QString::fromUtf8("事假"), "b", "c2", "k3", "s2"});
    // This line returns to the first pair after two others have come between. Grouping that
    // compared a line just with the one before it would make a fourth master here.
    lines.AppendRecord({7, 3003, t3, "2024-05-06", QString::fromUtf8("病假"), "a", "c1", "k4", "s1"});
    TQMemTable master, detail;
    BuildTakeoverNoticeTables(lines, master, detail);
    ASSERT_EQ(master.RecordCount(), 3);
    const struct {
        int Id, Teacher;
        const char *Date, *Reason, *Remark;
    } expected[] = {{1, 3003, "2024-05-06", "病假", "a"},
                    {2, 3004, "2024-05-06", "病假", "a"},
                    {3, 3003, "2024-05-09", "事假", "b"}};
    for (int r = 0; r < 3; ++r) {
        const auto &e = expected[r];
        // Fields are looked up by name, so the column order of the master table is free to change.
        auto m = [&](const char *f) { return master.RowValue(r, master.FieldIndex(QString::fromLatin1(f))); };
        EXPECT_EQ(m("id").toInt(), e.Id);
        EXPECT_EQ(m("teacher_id").toInt(), e.Teacher);
        EXPECT_EQ(m("takeover_time").toString(), QString::fromUtf8(e.Date));
        EXPECT_EQ(m("takeover_reason").toString(), QString::fromUtf8(e.Reason));
        EXPECT_EQ(m("remark").toString(), QString::fromUtf8(e.Remark));
        // The replaced teacher reads as empty in the master, even for master 1, whose two lines
        // both name s1.
        EXPECT_EQ(m("src_teacher_name").toString(), QString());
    }
    ASSERT_EQ(detail.RecordCount(), 4);
    // In the detail table order_id holds the id of the master, not the number of the stored order.
    // The fourth line belongs to order 7 and must therefore read 1.
    QList<int> owners;
    for (int r = 0; r < 4; ++r)
        owners << detail.RowValue(r, detail.FieldIndex(QStringLiteral("order_id"))).toInt();
    EXPECT_EQ(owners, (QList<int>{1, 2, 3, 1}));
}

// Seeds four orders with five lines, of which two orders with three lines fall in May 2024, and
// records what the view sends to the print service. The counts expected in the tests below follow
// from these seeds, so a changed seed changes them too.
class TakeoverQuery : public TakeoverFixture
{
protected:
    void SetUp() override
    {
        TakeoverFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so it has to be asked for
        // here before seeding goes on.
        if (HasFatalFailure())
            return;
        // Orders on both sides of May and on its first and last days.
        seed(QDate(2024, 4, 30), {{5001, 3001, 3002}});
        // The one order with two lines; the deletion test needs it to show that ticking one line
        // takes the other along.
        seed(QDate(2024, 5, 1), {{5001, 3001, 3003}, {5008, 3002, 3004}});
        seed(QDate(2024, 5, 31), {{5003, 3003, 3006}});
        seed(QDate(2024, 6, 1), {{5002, 3002, 3001}});
        // The handler captures this fixture and answers in place of the print service. Requests
        // under another api name also get a true result but leave the recorded fields alone.
        PrintRoute() = [this](TQMsgPack &rq, TQMsgPack &rs) {
            if (rq.AsString(QStringLiteral("cmd.apiname")) == QLatin1String("asPrintMSData")) {
                category = rq.AsString(QStringLiteral("cmd.TemplatCateg"));
                title = rq.AsString(QStringLiteral("cmd.printtitle"));
                show = rq.AsBoolean(QStringLiteral("cmd.bShow"));
                masterIndex = rq.AsString(QStringLiteral("cmd.MasterIndexFieldNames"));
                slaveIndex = rq.AsString(QStringLiteral("cmd.SlaveIndexFieldNames"));
                // The tables are copied, so a test can read them after the print call has returned
                // without depending on the life of the request.
                master.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsOrder")));
                detail.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsLine")));
            }
            rs.SetBoolean(QStringLiteral("__result.result"), true);
        };
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        PrintRoute() = nullptr;
        TakeoverFixture::TearDown();
    }

    // The braces in SetUp fill these by position: {5001, 3001, 3003} is lesson 5001, taught by
    // 3001 and covered by 3003.
    struct TLine {
        int Lesson, Replaced, Substitute;
    };
    // Stores one order for the day through the same save call the program offers. Its slots come
    // from the stored timetable, one row per lesson, and are not matched to the weekday of the
    // day. A failed save is reported but ends just this function, not SetUp.
    void seed(const QDate &day, const QList<TLine> &lines)
    {
        TQMemTable list;
        DefineTakeoverList(list);
        list.Open();
        for (const TLine &l : lines) {
            const QVariantList slot =
                rows(QStringLiteral("select section_period_id,weekly_id from course_timetable "
                                    "where schedule_type=2 and class_hours_id=%1 limit 1")
                         .arg(l.Lesson))
                    .value(0);
            list.AppendRecord({0, slot.value(0), slot.value(1), l.Lesson, 0, l.Replaced, l.Substitute});
        }
        TRemoteApi api;
        // The remark carries the day of the month, so 2024-05-31 is stored with 备注31; the span
        // test uses this to tell the orders apart.
        ASSERT_GT(SaveTakeoverOrder(api, day, S("病假"), S("备注%1").arg(day.day()), list), 0);
    }
    // Returns null when the page is not of the expected class, so callers assert on the result
    // before using it. EXPECT is used inside because ASSERT cannot stand in a function that
    // returns a value.
    Tfrmcoursetimetabletakeoverquery *openQuery()
    {
        auto *view = qobject_cast<Tfrmcoursetimetabletakeoverquery *>(OpenViewPage(101167));
        EXPECT_NE(view, nullptr);
        if (view) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        }
        settle();
        return view;
    }
    // Both ends are set before BuildFilter() runs, so that it works with the finished span.
    static void may(Tfrmcoursetimetabletakeoverquery *view)
    {
        view->dtpfrom->setDate(QDate(2024, 5, 1));
        view->dtpto->setDate(QDate(2024, 5, 31));
        view->BuildFilter();
    }
    // Gives one field as text, in row order. A closed table yields an empty list instead of being
    // read, so a comparison with expected rows then fails plainly.
    static QStringList column(TQMemTable &t, const char *field)
    {
        QStringList out;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(QString::fromLatin1(field))).toString();
        return out;
    }

    // These hold the latest captured print request; a test has to read them before it prints
    // again.
    QString category, title, masterIndex, slaveIndex;
    bool show = false;
    TQMemTable master, detail;
};

// Of the five seeded lines those of 30 April and 1 June must drop out, while 1 May and 31 May, the
// ends of the span, must stay: two lines and one line make three.
TEST_F(TakeoverQuery, SpanBothDaysIncludedWithClassNames)
{
    Tfrmcoursetimetabletakeoverquery *view = openQuery();
    ASSERT_NE(view, nullptr);
    may(view);
    // The reference is taken once and read again after each new filter, so the checks rely on the
    // view refilling this same table.
    TQMemTable &t = *view->MainData;
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(column(t, "takeover_time"), (QStringList{S("2024-05-01"), S("2024-05-01"), S("2024-05-31")}));
    EXPECT_EQ(column(t, "dest_teacher_name"), (QStringList{S("教师3"), S("教师4"), S("教师6")}));
    EXPECT_EQ(column(t, "src_teacher_name"), (QStringList{S("教师1"), S("教师2"), S("教师3")}));
    EXPECT_EQ(column(t, "class_complete_name"), (QStringList{S("初一1班"), S("初一2班"), S("初一1班")}));
    EXPECT_EQ(column(t, "class_name"), (QStringList{S("1班"), S("2班"), S("1班")}));
    EXPECT_EQ(column(t, "grade_name"), (QStringList{S("初一"), S("初一"), S("初一")}));
    EXPECT_EQ(column(t, "dept_name"), (QStringList{S("初中部"), S("初中部"), S("初中部")}));
    EXPECT_EQ(column(t, "course_all_name"), (QStringList{S("语文"), S("数学"), S("英语")}));
    EXPECT_EQ(column(t, "remark"), (QStringList{S("备注1"), S("备注1"), S("备注31")}));
    // The seeded slots depend on how the timetable was filled, so their names are not fixed here;
    // the check is that none of the three rows is blank.
    EXPECT_FALSE(column(t, "weekly_name").contains(QString()));
    EXPECT_FALSE(column(t, "section_period_name").contains(QString()));

    // Either teacher of a line lists it.
    view->sfteacher->SetNodeChecked(3004, true);
    // Confirm() followed by the signal plays the user's press on OK in the selector.
    view->sfteacher->Confirm();
    emit view->sfteacher->SelOkClick(view->sfteacher);
    settle();
    EXPECT_EQ(column(t, "dest_teacher_name"), QStringList{S("教师4")});
    // 3004 has to be unticked first, or its line would stay in the result. 3003 is the substitute
    // on 1 May and the replaced teacher on 31 May, so this one tick must find both lines.
    view->sfteacher->SetNodeChecked(3004, false);
    view->sfteacher->SetNodeChecked(3003, true);
    view->sfteacher->Confirm();
    emit view->sfteacher->SelOkClick(view->sfteacher);
    settle();
    EXPECT_EQ(column(t, "dest_teacher_name"), (QStringList{S("教师3"), S("教师6")}));

    const QImage img = Screenshot::save(view, QStringLiteral("takeover_query"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(TakeoverQuery, DeleteAsksThenRemovesWholeOrders)
{
    Tfrmcoursetimetabletakeoverquery *view = openQuery();
    ASSERT_NE(view, nullptr);
    may(view);
    TQMemTable &t = *view->MainData;
    // With no line ticked the call must return false and show a hint in place of the question.
    shown.clear();
    EXPECT_FALSE(view->DeleteCheckedOrders());
    EXPECT_EQ(shown, QStringList{S("请勾先要删除代课行")});

    // Ticking one line of the two-line order takes the whole order; the
    // question names each of its lines.
    const QStringList weekdays = column(t, "weekly_name"), periods = column(t, "section_period_name");
    // Record numbers start at 1, so this is the second row, the line of 教师4. The question below
    // must still name the first row of the same order.
    t.SetRecNo(2);
    t.Edit();
    t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
    t.Post();
    shown.clear();
    // The answer the next question will get. After Cancel the five seeded lines must still be
    // stored, those outside May included.
    answer = ID::CANCEL;
    EXPECT_FALSE(view->DeleteCheckedOrders());
    EXPECT_EQ(shown, QStringList{
                         S("将删除以下1张代课单（共2行）：\r\n"
                           "● 临时代课 2024-05-01 初一1班 语文%1%2 教师1→教师3\r\n"
                           "● 临时代课 2024-05-01 初一2班 数学%3%4 教师2→教师4\r\n"
                           "是否继续?")
                             .arg(weekdays.value(0), periods.value(0), weekdays.value(1), periods.value(1))});
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_line")), 5);

    answer = ID::OK;
    shown.clear();
    EXPECT_TRUE(view->DeleteCheckedOrders());
    // Entry 0 is the question and entry 1 the message after it; value() gives an empty text if
    // that message never came.
    EXPECT_EQ(shown.value(1), S("删除成功"));
    // Four orders less one leave three, and five lines less the two of that order leave three.
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_order")), 3);
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_line")), 3);
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_order"),
                    QStringLiteral("takeover_time='2024-05-01'")),
              0);
    // No refresh is called here: the view must have reloaded its list by itself after deleting.
    EXPECT_EQ(column(t, "takeover_time"), QStringList{S("2024-05-31")});
}

TEST_F(TakeoverQuery, SummaryAndNoticeTablesReachThePrintService)
{
    Tfrmcoursetimetabletakeoverquery *view = openQuery();
    ASSERT_NE(view, nullptr);
    may(view);
    // The summary puts the whole span under one master. The notice makes one per substitute and
    // order, which for May is two from the first order and one from the second, three in all.
    const struct {
        bool Notice, Choose;
        const char *Category, *Title;
        int MasterRows;
    } cases[] = {
        {false, false, "timetabletakeovercount", "代课汇总账", 1},
        {false, true, "timetabletakeovercount", "代课汇总账", 1},
        {true, false, "timetabletakeovernotice", "代课通知单", 3},
        {true, true, "timetabletakeovernotice", "代课通知单", 3},
    };
    for (const auto &c : cases) {
        // Cleared so that a print that never reaches the handler cannot pass on the category left
        // by the case before.
        category.clear();
        EXPECT_TRUE(c.Notice ? view->PrintNotice(c.Choose) : view->PrintSummary(c.Choose)) << c.Category;
        EXPECT_EQ(category, QString::fromLatin1(c.Category));
        EXPECT_EQ(title, S(c.Title));
        // Choose travels as bShow, and the index fields that tie detail to master are filled in
        // only with it.
        EXPECT_EQ(show, c.Choose);
        EXPECT_EQ(masterIndex, c.Choose ? S("id") : QString());
        EXPECT_EQ(slaveIndex, c.Choose ? S("order_id") : QString());
        EXPECT_EQ(master.RecordCount(), c.MasterRows) << c.Category;
        EXPECT_EQ(detail.RecordCount(), 3) << c.Category;
    }
    // The last capture is the notice: one master per substitute and order.
    EXPECT_EQ(column(master, "teacher_name"), (QStringList{S("教师3"), S("教师4"), S("教师6")}));
    EXPECT_EQ(column(detail, "course_all_name"), (QStringList{S("语文"), S("数学"), S("英语")}));
    // These are the ids of the masters, counted from 1, not the ids of the stored orders.
    EXPECT_EQ(column(detail, "order_id"), (QStringList{S("1"), S("2"), S("3")}));

    // The capture still holds the notice, so the summary is printed again before its own fields
    // are read. Its single master carries the span, and its three lines all point to id 1.
    view->PrintSummary(false);
    EXPECT_EQ(column(master, "from_time"), QStringList{S("2024-05-01")});
    EXPECT_EQ(column(master, "to_time"), QStringList{S("2024-05-31")});
    EXPECT_EQ(column(detail, "dest_teacher_name"), (QStringList{S("教师3"), S("教师4"), S("教师6")}));
    EXPECT_EQ(column(detail, "order_id"), (QStringList{S("1"), S("1"), S("1")}));
}

// 删除, 导出 and the two prints act on listed lines: without one they wait,
// and come back with the first line listed.
TEST_F(TakeoverQuery, DeleteExportAndPrintsWaitForAListedLine)
{
    Tfrmcoursetimetabletakeoverquery *view = openQuery();
    ASSERT_NE(view, nullptr);
    const QStringList acting{S("asdeletetakeover"), S("asexport"), S("asprinttakeovercount"),
                             S("asprinttakeovernotice")};
    // Reads the four buttons afresh at every call, in the order of the names above, so a mismatch
    // shows which button is wrong.
    auto enabled = [&] {
        QList<bool> out;
        for (const QString &name : acting)
            out << view->ToolBar->Button(name)->isEnabled();
        return out;
    };
    const QList<bool> off{false, false, false, false}, on{true, true, true, true};
    // January 2030 lies after every seeded order, so the list is sure to be empty.
    view->dtpfrom->setDate(QDate(2030, 1, 1));
    view->dtpto->setDate(QDate(2030, 1, 31));
    view->BuildFilter();
    ASSERT_EQ(view->MainData->RecordCount(), 0);
    EXPECT_EQ(enabled(), off);
    EXPECT_TRUE(view->ToolBar->Button(S("asrefresh"))->isEnabled());
    Screenshot::save(view, QStringLiteral("takeover_query_empty"));
    // Going back to May checks the other direction: buttons once switched off must come on again
    // when lines are listed.
    may(view);
    ASSERT_GT(view->MainData->RecordCount(), 0);
    EXPECT_EQ(enabled(), on);
}

TEST_F(TakeoverQuery, PeriodChooserAndEmptyExport)
{
    Tfrmcoursetimetabletakeoverquery *view = openQuery();
    ASSERT_NE(view, nullptr);
    // One entry for 月份, one for the whole year and twelve months, the same numbering that
    // PeriodSpans checks.
    ASSERT_EQ(view->cbbperiod->count(), 14);
    EXPECT_EQ(view->cbbperiod->currentText(), S("本年"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(view->dtpfrom->date(), QDate(today.year(), today.month(), 1));
    // "月份" leaves the dates as they are.
    view->dtpfrom->setDate(QDate(2024, 5, 1));
    view->cbbperiod->setCurrentIndex(0);
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the test
    // emits it itself.
    emit view->cbbperiod->activated(0);
    EXPECT_EQ(view->dtpfrom->date(), QDate(2024, 5, 1));
    // The box still stands at entry 0, so February must come from the index carried by the signal:
    // 3 less one is month 2.
    emit view->cbbperiod->activated(3);
    EXPECT_EQ(view->dtpfrom->date(), QDate(today.year(), 2, 1));
    // Nothing in that span of this year: nothing to export.
    view->dtpfrom->setDate(QDate(2030, 1, 1));
    view->dtpto->setDate(QDate(2030, 1, 31));
    view->BuildFilter();
    shown.clear();
    // An empty list must be refused with a message and a false result.
    EXPECT_FALSE(view->ExportSummary());
    EXPECT_EQ(shown, QStringList{S("选择先导出数据")});
}
