// The swap query view over stored orders: overlapping spans, the teacher
// filter, deleting whole orders after the question, the export rows and the
// tables sent to the report service.
#include "SwapFixture.h"

#include "controls/SelFilterView.h"
#include "core/api/QMsgPack.h"
#include "core/gridmodel/MemTableModel.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"
#include "timetable/PrintRoute.h"
#include "timetable/orders/AdjustOrderQuery.h"
#include "timetable/orders/AdjustOrderQueryView.h"

#include <QComboBox>
#include <QToolButton>

namespace
{

// Orders are written straight into the tables and then read through the query view. Tests name the
// swapped lessons by their index in lessonSlots, which SetUp fills from the stored timetable.
class SwapQuery : public SwapFixture
{
protected:
    // The period and weekday are the ids of their rows, and lesson is the class hours id from
    // which teacher and course are looked up.
    struct TSlotRow {
        int period = 0, weekday = 0, lesson = 0;
    };
    // Stored lessons of class 2001: two of one teacher's, one of another's.
    void SetUp() override
    {
        SwapFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it is asked for here
        // before the timetable is read.
        if (HasFatalFailure())
            return;
        // Sorted by weekday and then period so that an index means the same lesson in every run.
        // Slots without a lesson are left out.
        for (const QVariantList &r : rows(QStringLiteral(
                 "select section_period_id,weekly_id,class_hours_id from course_timetable where "
                 "schedule_type=2 "
                 "and class_id=2001 and class_hours_id>0 order by weekly_id,section_period_id")))
            lessonSlots << TSlotRow{r[0].toInt(), r[1].toInt(), r[2].toInt()};
        // The tests use indexes 0 to 3, so four lessons are the least they can work with.
        ASSERT_GE(lessonSlots.size(), 4);
    }
    // A lesson may have several lines; the smallest teacher id is taken so that the answer is a
    // single, steady one. Without any line the result is 0.
    int teacherOf(int lesson)
    {
        return value(QStringLiteral("select min(teacher_id) from course_class_hours_line where order_id=%1")
                         .arg(lesson))
            .toInt();
    }
    // An order of one swap (slot i with slot j) over the span.
    void addOrder(int id, const char *from, const char *to, int i, int j)
    {
        // Both indexes must lie within lessonSlots; they are not checked here.
        const TSlotRow &a = lessonSlots[i], &b = lessonSlots[j];
        exec(
            QStringLiteral(
                "insert into course_timetable_adjust_order(id,name,from_time,to_time,reg_operator_id,remark) "
                "values(%1,'','%2','%3',0,'');")
                .arg(id)
                .arg(QLatin1String(from), QLatin1String(to)));
        // Each arg call fills the lowest placeholder still open, so the calls must stay in the
        // order of the columns. The line id joins order and running number: the first line written
        // for order 1 gets 10, and the next one, for order 2, gets 21.
        exec(QStringLiteral(
                 "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_teacher_id,"
                 "src_section_period_id,src_weekly_id,src_class_hours_id,dest_class_id,dest_teacher_id,"
                 "dest_section_period_id,dest_weekly_id,dest_class_hours_id) "
                 "values(%1,%2,2001,%3,%4,%5,%6,2001,%7,%8,%9,%10);")
                 .arg(id * 10 + lineCount++)
                 .arg(id)
                 .arg(teacherOf(a.lesson))
                 .arg(a.period)
                 .arg(a.weekday)
                 .arg(a.lesson)
                 .arg(teacherOf(b.lesson))
                 .arg(b.period)
                 .arg(b.weekday)
                 .arg(b.lesson));
    }
    // The dates are set first and the filter built after them, so the list returned to the test
    // already belongs to the given span. The result is null when the view did not open, which the
    // callers assert.
    Tfrmcoursetimetableadjustquery *openQuery(const QDate &from, const QDate &to)
    {
        auto *v = open<Tfrmcoursetimetableadjustquery>(101162);
        if (v) {
            v->dtpfrom->setDate(from);
            v->dtpto->setDate(to);
            v->BuildFilter();
        }
        return v;
    }
    // Gives one number per listed row, in the order of the list, so an order with two swaps would
    // appear twice. An inactive table gives an empty list.
    QList<int> orderIds(Tfrmcoursetimetableadjustquery *v)
    {
        QList<int> out;
        TQMemTable &t = *v->MainData;
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(QStringLiteral("order_id"))).toInt();
        return out;
    }

    QList<TSlotRow> lessonSlots;
    // Runs on through the whole test and is part of the line ids.
    int lineCount = 0;
};

// An order is listed when its span and the chosen one share at least one day, the end days
// included. The cases run on the same view, so each also shows that nothing of the previous list
// remains.
TEST_F(SwapQuery, OrdersOverlappingTheSpanAreListed)
{
    addOrder(1, "2024-03-01", "2024-03-31", 0, 1);
    addOrder(2, "2024-02-25", "2024-03-02", 2, 3);
    addOrder(3, "2024-04-02", "2024-04-05", 0, 2);
    auto *v = openQuery(QDate(2024, 3, 10), QDate(2024, 3, 31));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), S("临时调课查询"));
    // Order 2 ends on March 2 and is therefore missing from March 10 to 31. April 1 falls in the
    // gap between orders 1 and 3, while a span starting on April 5 still meets order 3 on its last
    // day.
    struct Case {
        QDate from, to;
        QList<int> orders;
    } cases[] = {{QDate(2024, 3, 10), QDate(2024, 3, 31), {1}},
                 {QDate(2024, 3, 1), QDate(2024, 4, 30), {1, 2, 3}},
                 {QDate(2024, 2, 1), QDate(2024, 2, 29), {2}},
                 {QDate(2024, 4, 1), QDate(2024, 4, 1), {}},
                 {QDate(2024, 4, 5), QDate(2024, 4, 9), {3}}};
    for (const Case &c : cases) {
        v->dtpfrom->setDate(c.from);
        v->dtpto->setDate(c.to);
        v->BuildFilter();
        QList<int> got = orderIds(v);
        // Sorted because only the set of orders matters here, not their order in the list.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.orders) << c.from.toString().toStdString();
    }
    // The columns of one row: names, the classes and the captions both ways.
    v->dtpfrom->setDate(QDate(2024, 3, 10));
    v->dtpto->setDate(QDate(2024, 3, 31));
    v->BuildFilter();
    TQMemTable &t = *v->MainData;
    // Exactly one row is required, since the lambda below reads row 0.
    ASSERT_EQ(t.RecordCount(), 1);
    auto text = [&t](const char *f) {
        return t.RowValue(0, t.FieldIndex(QString::fromLatin1(f))).toString();
    };
    EXPECT_EQ(text("from_time"), QStringLiteral("2024-03-01"));
    EXPECT_EQ(text("src_class_name"), S("1班"));
    EXPECT_FALSE(text("src_class_complete_name").isEmpty());
    // After the swap each side holds what the other had: the source's current class is the
    // target's class, and the two slot captions cross over in the same way.
    EXPECT_EQ(text("src_class_cur_name"), text("dest_class_name"));
    EXPECT_FALSE(text("src_course_name").isEmpty());
    EXPECT_FALSE(text("src_teacher_name").isEmpty());
    EXPECT_FALSE(text("src_dept_name").isEmpty());
    EXPECT_TRUE(text("src_section_weekly").contains(QStringLiteral("\r\n")));
    EXPECT_EQ(text("src_section_cur_weekly"), text("dest_section_weekly"));
    EXPECT_EQ(text("dest_section_cur_weekly"), text("src_section_weekly"));
    // Gives the view time to handle its events and paint before the picture is taken.
    QTest::qWait(50);
    const QImage img = Screenshot::save(v, QStringLiteral("swap_query_view"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(SwapQuery, DeleteExportAndPrintsWaitForAListedSwap)
{
    addOrder(1, "2024-03-01", "2024-03-31", 0, 1);
    // No order reaches into 2030, so the view opens with an empty list although an order is
    // stored.
    auto *v = openQuery(QDate(2030, 1, 1), QDate(2030, 1, 31));
    ASSERT_NE(v, nullptr);
    const QStringList acting{S("asdeleteadjust"), S("asexport"), S("asprintadjustcount"),
                             S("asprintadjustnotice")};
    // Returns the states in the order of acting, so they can be compared with on and off as whole
    // lists.
    auto enabled = [&] {
        QList<bool> out;
        for (const QString &name : acting)
            out << v->ToolBar->Button(name)->isEnabled();
        return out;
    };
    const QList<bool> off{false, false, false, false}, on{true, true, true, true};
    EXPECT_TRUE(orderIds(v).isEmpty());
    EXPECT_EQ(enabled(), off);
    EXPECT_TRUE(v->ToolBar->Button(S("asrefresh"))->isEnabled());
    // Reached another way, the export says why it writes nothing.
    shown.clear();
    // Calling the action by name gets round the disabled button, so the action itself must refuse.
    v->Actions.Call(S("asexport"));
    EXPECT_EQ(shown, QStringList{S("选择先导出数据")});

    v->dtpfrom->setDate(QDate(2024, 3, 1));
    v->dtpto->setDate(QDate(2024, 3, 31));
    // Building the filter also sets the buttons anew, in both directions: on here, and off again
    // when the span returns to 2030.
    v->BuildFilter();
    EXPECT_EQ(orderIds(v), QList<int>{1});
    EXPECT_EQ(enabled(), on);
    v->dtpfrom->setDate(QDate(2030, 1, 1));
    v->dtpto->setDate(QDate(2030, 1, 31));
    v->BuildFilter();
    EXPECT_EQ(enabled(), off);
}

TEST_F(SwapQuery, ThePeriodChooserAndTheTeacherFilter)
{
    // The period chooser works in the current year, so the orders are placed there too; fixed
    // dates would be missed in other years.
    const int year = QDate::currentDate().year();
    // Kept in a variable because addOrder takes a plain pointer, which is valid only as long as
    // the byte array lives.
    const QByteArray march = QStringLiteral("%1-03-05").arg(year).toLatin1();
    const QByteArray march2 = QStringLiteral("%1-03-06").arg(year).toLatin1();
    addOrder(1, march.constData(), march2.constData(), 0, 1);
    addOrder(2, march.constData(), march2.constData(), 2, 3);
    auto *v = openQuery(QDate(year, 1, 1), QDate(year, 1, 2));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->cbbperiod->count(), 14);
    EXPECT_TRUE(orderIds(v).isEmpty());
    // "月份" changes neither the dates nor the list.
    v->ApplyPeriodChoice(0);
    EXPECT_EQ(v->dtpfrom->date(), QDate(year, 1, 1));
    EXPECT_TRUE(orderIds(v).isEmpty());
    // Entry 0 is the heading "月份" and March is entry 4, one more than the month's number. The
    // choice sets both dates to the ends of the month and lists the orders at once, without a
    // separate BuildFilter.
    v->ApplyPeriodChoice(4); // "3月"
    EXPECT_EQ(v->dtpfrom->date(), QDate(year, 3, 1));
    EXPECT_EQ(v->dtpto->date(), QDate(year, 3, 31));
    EXPECT_EQ(orderIds(v).size(), 2);
    // A teacher of the second swap's lesson B only: the second order.
    const int onlySecond = teacherOf(lessonSlots[3].lesson);
    const QList<int> firstTeachers{teacherOf(lessonSlots[0].lesson), teacherOf(lessonSlots[1].lesson)};
    // The filter matches a teacher on either side of a swap. Had the first order this teacher too,
    // both orders would rightly be listed and the check below would not hold.
    if (firstTeachers.contains(onlySecond))
        GTEST_SKIP() << "the school's lessons share the teacher";
    v->sfteacher->SetNodeChecked(onlySecond, true);
    v->sfteacher->Confirm();
    v->BuildFilter();
    EXPECT_EQ(orderIds(v), QList<int>{2});
}

// Goes through the three outcomes in turn: nothing ticked, question declined, question accepted.
// The first two must return false and leave the tables as they are.
TEST_F(SwapQuery, DeletingAsksThenRemovesEveryLineOfTheTickedOrders)
{
    addOrder(1, "2024-03-01", "2024-03-31", 0, 1);
    // A second line of the same order.
    exec(QStringLiteral(
             "insert into course_timetable_adjust_line(id,order_id,src_class_hours_id,dest_class_hours_id) "
             "values(99,1,%1,%2)")
             .arg(lessonSlots[2].lesson)
             .arg(lessonSlots[3].lesson));
    addOrder(2, "2024-03-02", "2024-03-03", 2, 3);
    auto *v = openQuery(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_NE(v, nullptr);
    shown.clear();
    EXPECT_FALSE(v->DeleteCheckedOrders());
    EXPECT_EQ(shown, QStringList{S("请勾先要删除调课行")});

    TQMemTable &t = *v->MainData;
    for (int r = 0; r < t.RecordCount(); ++r)
        if (t.RowValue(r, t.FieldIndex(QStringLiteral("order_id"))).toInt() == 1) {
            // Row values are read with an index from 0, while record numbers count from 1, hence
            // the added one. The loop stops at the first match, so only one of the order's two
            // rows is ticked.
            t.SetRecNo(r + 1);
            t.Edit();
            t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
            t.Post();
            break;
        }
    // Declined: nothing goes.
    shown.clear();
    // The answer must be set before the call, because the question is asked and answered inside
    // it.
    answer = ID::NO;
    EXPECT_FALSE(v->DeleteCheckedOrders());
    ASSERT_EQ(shown.size(), 1);
    // The question names the order's span and each of its swaps.
    auto course = [this](int i) {
        return value(QStringLiteral("select course_all_name from course_class_hours where id=%1")
                         .arg(lessonSlots[i].lesson))
            .toString();
    };
    // Joins the names of weekday and period without a space, as they stand in the question.
    auto slot = [this](int i) {
        return value(QStringLiteral("select (select name from school_section_weekly where id=%1)||"
                                    "(select name from school_section_period where id=%2)")
                         .arg(lessonSlots[i].weekday)
                         .arg(lessonSlots[i].period))
            .toString();
    };
    // The counts say one order and two lines although a single row was ticked. The second swap has
    // two spaces after the dates, where the class name is empty, and its courses stand without a
    // slot. All six texts are put in by one arg call, so a percent sign in a name could not be
    // taken for a placeholder.
    EXPECT_EQ(shown.first(), S("将删除以下1张调课单（共2行）：\r\n"
                               "● 临时调课 2024-03-01~2024-03-31 初一1班 %1%2<==>%3%4\r\n"
                               "● 临时调课 2024-03-01~2024-03-31  %5<==>%6\r\n"
                               "是否继续?")
                                 .arg(course(0), slot(0), course(1), slot(1), course(2), course(3)));
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_line"), QStringLiteral("order_id=1")), 2);
    // Accepted: the whole order with both lines.
    answer = ID::YES;
    shown.clear();
    // The row is ticked again so that the second attempt does not depend on whether the tick
    // outlived the declined one.
    for (int r = 0; r < t.RecordCount(); ++r)
        if (t.RowValue(r, t.FieldIndex(QStringLiteral("order_id"))).toInt() == 1) {
            t.SetRecNo(r + 1);
            t.Edit();
            t.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
            t.Post();
            break;
        }
    EXPECT_TRUE(v->DeleteCheckedOrders());
    EXPECT_TRUE(shown.contains(S("删除成功")));
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order"), QStringLiteral("id=1")), 0);
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_line"), QStringLiteral("order_id=1")), 0);
    // Order 2 shares the span but was not ticked, so its line stays. The list is read without
    // building the filter again, so the deletion itself must have refreshed it.
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_line"), QStringLiteral("order_id=2")), 1);
    EXPECT_EQ(orderIds(v), QList<int>{2});
}

TEST_F(SwapQuery, ExportHasTwoRowsPerSwapAndThePrintsTheirTables)
{
    addOrder(1, "2024-03-01", "2024-03-31", 0, 1);
    addOrder(2, "2024-03-02", "2024-03-03", 2, 3);
    auto *v = openQuery(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_NE(v, nullptr);
    TQMemTable &t = *v->MainData;
    ASSERT_EQ(t.RecordCount(), 2);
    auto cell = [](TQMemTable &tab, int r, const char *f) {
        return tab.RowValue(r, tab.FieldIndex(QString::fromLatin1(f))).toString();
    };

    std::unique_ptr<TImportExport> d = v->MakeExport();
    ASSERT_TRUE(d);
    // A reference into the export object, so d has to live as long as out is used.
    TQMemTable &out = d->Data();
    ASSERT_EQ(out.RecordCount(), 4);
    // Swap r becomes export rows 2r for the source side and 2r + 1 for the target side; the second
    // swap is found in rows 2 and 3.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(cell(out, 2 * r, "teacher_name"), cell(t, r, "src_teacher_name"));
        EXPECT_EQ(cell(out, 2 * r, "cur_section_weekly"), cell(t, r, "src_section_cur_weekly"));
        EXPECT_EQ(cell(out, 2 * r + 1, "teacher_name"), cell(t, r, "dest_teacher_name"));
        EXPECT_EQ(cell(out, 2 * r + 1, "class_src_name"), cell(t, r, "dest_class_name"));
    }

    struct Sent {
        QString category, title, masterKeys, slaveKeys;
        bool show = false;
        TQMemTable master, detail;
    } sent;
    // Takes the place of the report service. The print request is copied into sent so that it can
    // be checked after the call; other requests are only answered. Every request is told that it
    // succeeded.
    PrintRoute() = [&](TQMsgPack &rq, TQMsgPack &rs) {
        if (rq.AsString(QStringLiteral("cmd.apiname")) == QLatin1String("asPrintMSData")) {
            sent.category = rq.AsString(QStringLiteral("cmd.TemplatCateg"));
            sent.title = rq.AsString(QStringLiteral("cmd.printtitle"));
            sent.masterKeys = rq.AsString(QStringLiteral("cmd.MasterIndexFieldNames"));
            sent.slaveKeys = rq.AsString(QStringLiteral("cmd.SlaveIndexFieldNames"));
            sent.show = rq.AsBoolean(QStringLiteral("cmd.bShow"));
            sent.master.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsOrder")));
            sent.detail.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsLine")));
        }
        rs.SetBoolean(QStringLiteral("__result.result"), true);
    };
    // The flag given here arrives in the request as bShow, and the notice below passes false for
    // the opposite case.
    v->PrintSummary(true);
    EXPECT_EQ(sent.category, QStringLiteral("timetableadjustcount"));
    EXPECT_EQ(sent.title, S("调课汇总账"));
    EXPECT_EQ(sent.masterKeys, QStringLiteral("id"));
    EXPECT_EQ(sent.slaveKeys, QStringLiteral("order_id"));
    EXPECT_TRUE(sent.show);
    // Two orders are listed, yet the summary has a single master row, with all four detail rows
    // beneath it.
    ASSERT_EQ(sent.master.RecordCount(), 1);
    EXPECT_EQ(cell(sent.master, 0, "from_time"), QStringLiteral("2024-03-01"));
    ASSERT_EQ(sent.detail.RecordCount(), 4);
    EXPECT_EQ(cell(sent.detail, 1, "course_name"), cell(t, 0, "dest_course_name"));
    EXPECT_EQ(cell(sent.detail, 1, "class_cur_name"), cell(t, 0, "dest_class_cur_name"));

    v->PrintNotice(false);
    EXPECT_EQ(sent.category, QStringLiteral("timetableadjustnotice"));
    EXPECT_EQ(sent.title, S("调课通知单"));
    // The summary left "id" in this field, so an empty value shows that the notice sent its own
    // request.
    EXPECT_TRUE(sent.masterKeys.isEmpty());
    EXPECT_FALSE(sent.show);
    // One master row per teacher; each detail row under its own teacher.
    QSet<int> teachers;
    for (int r = 0; r < 2; ++r)
        for (const char *f : {"src_teacher_id", "dest_teacher_id"})
            teachers << t.RowValue(r, t.FieldIndex(QString::fromLatin1(f))).toInt();
    EXPECT_EQ(sent.master.RecordCount(), teachers.size());
    ASSERT_EQ(sent.detail.RecordCount(), 4);
    // An index of -1 means that the column is not there at all; the detail table carries no
    // teacher name.
    EXPECT_EQ(sent.detail.FieldIndex(QStringLiteral("teacher_name")), -1);
    // In the notice, order_id of a detail row holds the teacher's id, not that of the swap order:
    // row 0 belongs to the source teacher and row 1 to the target teacher of the first swap.
    EXPECT_EQ(sent.detail.RowValue(0, sent.detail.FieldIndex(QStringLiteral("order_id"))).toInt(),
              t.RowValue(0, t.FieldIndex(QStringLiteral("src_teacher_id"))).toInt());
    EXPECT_EQ(sent.detail.RowValue(1, sent.detail.FieldIndex(QStringLiteral("order_id"))).toInt(),
              t.RowValue(0, t.FieldIndex(QStringLiteral("dest_teacher_id"))).toInt());
    // The handler refers to sent, which ends with this test, so the route is emptied here.
    PrintRoute() = nullptr;
}

// Compares the filter text itself, without a database. Two spans overlap when each starts no later
// than the other ends, so the chosen end is compared with from_time and the chosen start with
// to_time. A teacher condition is used twice, with src_ and dest_ put before the field, and joined
// by "or"; an empty one adds nothing. Spaces count, including the one at the end.
TEST(AdjustLineFilterText, SpanOverlapAndBothTeachers)
{
    EXPECT_EQ(AdjustLineFilter(QDate(2024, 3, 10), QDate(2024, 3, 31), QString()),
              QStringLiteral("from_time <= '2024-03-31' and to_time >= '2024-03-10'"));
    EXPECT_EQ(AdjustLineFilter(QDate(2024, 3, 10), QDate(2024, 3, 31), QStringLiteral("teacher_id in (1,2)")),
              QStringLiteral("from_time <= '2024-03-31' and to_time >= '2024-03-10' and "
                             "(src_teacher_id in (1,2) or dest_teacher_id in (1,2)) "));
}

} // namespace
