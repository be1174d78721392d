// The substitution view on a scheduled school: clicks, the list, the
// picker, the checks and the stored order.
#include "timetable/takeover/TakeoverFixture.h"

#include "controls/grid/DataGrid.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

// Every pair is a part of the day and a number of lessons. The text keeps the order of the pairs
// and does not sort them, so a caller wanting morning before evening must pass them that way. An
// unknown part such as 9 has no name and leaves just its count, "2"; no pairs give an empty text.
TEST(TakeoverLoadText, PartsInGivenOrder)
{
    const struct {
        QList<QPair<int, int>> Parts;
        const char *Text;
    } cases[] = {
        {{{2, 3}, {4, 1}}, "上午3,晚上1"},
        {{{4, 1}, {2, 3}}, "晚上1,上午3"},
        {{{1, 1}, {3, 2}, {5, 4}}, "早读1,下午2,晚修4"},
        {{}, ""},
        {{{9, 2}}, "2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TeacherLoadText(c.Parts), QString::fromUtf8(c.Text)) << c.Text;
}

// Adds nothing to the fixture; it gives the tests of the view their own suite name.
class TakeoverView : public TakeoverFixture
{
};

// Follows one lesson from the week grid into the list. A single click must leave the list alone, a
// double click adds one row, and a second double click on the same cell is refused with a message.
TEST_F(TakeoverView, ClickMarksDoubleClickListsOnceAndSecondTeacherIsReplaced)
{
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    // 教师5 teaches 5001 with 教师1, who comes first.
    showTeacher(view, 3005);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    // The test does not assume where the lesson stands: cellOf() finds its cell and fills in the
    // slot, and the rows of the list are compared with that. A negative x means the lesson is not
    // in the grid.
    int period = 0, weekday = 0;
    const QPoint cell = cellOf(grid, 5001, &period, &weekday);
    ASSERT_GE(cell.x(), 0);
    // The date is set to the weekday of the lesson, so that the two agree before the lesson is
    // listed.
    view->dpttakeover->setDate(dayOn(weekday));

    click(grid, cell, false);
    // The list may not be open yet at this point, so Active() is asked before IsEmpty().
    EXPECT_FALSE(view->dsmain->Active() && !view->dsmain->IsEmpty()) << "a single click lists nothing";

    click(grid, cell, true);
    TQMemTable &list = *view->dsmain;
    ASSERT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(listInt(list, 0, "class_hours_id"), 5001);
    EXPECT_EQ(listInt(list, 0, "section_period_id"), period);
    EXPECT_EQ(listInt(list, 0, "weekly_id"), weekday);
    EXPECT_EQ(listInt(list, 0, "class_id"), 2001);
    EXPECT_EQ(listText(list, 0, "class_complete_name"), S("初一1班"));
    EXPECT_EQ(listText(list, 0, "course_name"), S("语文"));
    // The week shown is that of 教师5, so 教师5 is the one replaced, not the first teacher of the
    // lesson.
    EXPECT_EQ(listInt(list, 0, "teacher_id"), 3005);
    EXPECT_EQ(listText(list, 0, "teacher_name"), S("教师5"));
    EXPECT_EQ(listText(list, 0, "section_weekly"), grid->GetCellData().GetSlotCaption(period, weekday));
    EXPECT_FALSE(listText(list, 0, "section_weekly").isEmpty());

    // The same lesson again is refused.
    shown.clear();
    click(grid, cell, true);
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(shown, QStringList{S("● 该课时已在代课列表中\r\n")});

    // Seen from a teacher who does not teach it, the first teacher is replaced.
    int teacher = 0;
    QString name;
    // The teacher asked for is kept when teaching the lesson. 3002 does not teach 5001, so the
    // result falls back to 3001.
    ASSERT_TRUE(ReplacedTeacher(view->Core(), 5001, 3002, teacher, name));
    EXPECT_EQ(teacher, 3001);
    EXPECT_EQ(name, S("教师1"));
    // A lesson that does not exist gives false, even with a real teacher id.
    EXPECT_FALSE(ReplacedTeacher(view->Core(), 999999, 3001, teacher, name));

    const QImage img = Screenshot::save(view, QStringLiteral("takeover_view"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

// Measures the list at a fixed page size, where the week and the list have to share the width.
TEST_F(TakeoverView, TheListReadsWholeBesideTheWeek)
{
    // The page of the main window on a 1366 x 768 screen.
    pages->resize(1340, 640);
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    showTeacher(view, 3005);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    int weekday = 0;
    const QPoint cell = cellOf(grid, 5001, nullptr, &weekday);
    ASSERT_GE(cell.x(), 0);
    view->dpttakeover->setDate(dayOn(weekday));
    click(grid, cell, true);
    TDataGrid *list = view->dbgrdhmain;
    // A row has to be there, since the widths are checked against the text of its cells as well as
    // the titles.
    ASSERT_EQ(list->model()->rowCount(), 1);
    settle();
    // Every title and name whole, no column beyond the list's right edge.
    const QFontMetrics title(list->horizontalHeader()->font());
    // The first two columns are left out of the check, and hidden ones are skipped.
    for (int c = 2; c < list->model()->columnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        const QString caption = list->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(list->columnWidth(c), title.horizontalAdvance(caption) + 6) << caption.toStdString();
        // The cell is measured in the font it is drawn with, which need not be the font of the
        // title; 6 pixels are asked for beyond the bare text.
        const TCellParams p = list->CellParams(0, c);
        EXPECT_GE(list->columnWidth(c), QFontMetrics(p.font).horizontalAdvance(p.text) + 6)
            << p.text.toStdString();
    }
    // A scroll range of 0 means that the columns fit in the visible width together.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    const QImage img = Screenshot::save(view, QStringLiteral("takeover_view_1340"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

// Takes one lesson through the whole path: listed, refused without a substitute, given one in the
// picker, then stored as one order with one line.
TEST_F(TakeoverView, PickSubstituteThenStoreOneOrder)
{
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    showTeacher(view, 3001);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    int period = 0, weekday = 0;
    const QPoint cell = cellOf(grid, 5001, &period, &weekday);
    ASSERT_GE(cell.x(), 0);
    view->dpttakeover->setDate(dayOn(weekday));
    click(grid, cell, true);
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    // Both are looked up for the slot of the lesson. busy may stay 0 when nobody else teaches
    // then, and the steps below leave that case out; without a free teacher the test cannot go on.
    int busy = 0, free = 0;
    teachersAt(period, weekday, 3001, busy, free);
    ASSERT_GT(free, 0);

    // Without a substitute nothing is stored.
    shown.clear();
    // MakeOrder() returns 0 when it refuses, and its message counts rows from 1. The order table
    // is checked as well, to show that nothing was written.
    EXPECT_EQ(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("● 第1行未选择代课教师\r\n")});
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_order")), 0);

    // In the picker: the replaced teacher, then a busy one, are refused; a free one is taken.
    QStringList refusals;
    QString label;
    // SelectSubstitute() opens the picker itself, so the test has to hook in before it is called.
    // The zero timer postpones the checks until an event loop runs, when the picker is up. The
    // lambdas refer to locals of this test.
    Tfrmcoursetimetabletakeover::BeforePickerShown = [&](Tfrmseltakeoverteacher *picker) {
        QTimer::singleShot(0, picker, [&, picker] {
            label = picker->lblErrorInfo->text();
            // The search row stands whole under the question, and each
            // teacher's classes read whole.
            for (QWidget *w :
                 {static_cast<QWidget *>(picker->edttext), static_cast<QWidget *>(picker->btnquery)})
                EXPECT_GE(w->height(), w->sizeHint().height()) << w->metaObject()->className();
            EXPECT_GE(picker->edttext->geometry().top(), picker->lblErrorInfo->geometry().bottom());
            TDataGrid *list = picker->MainGrid;
            // The column is found by its field name, so the check does not depend on the order of
            // the columns.
            const int classes = picker->MainGridHelper->FindColumn(QStringLiteral("class_info"));
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                const TCellParams p = list->CellParams(r, classes);
                EXPECT_GE(list->columnWidth(classes), QFontMetrics(p.font).horizontalAdvance(p.text) + 6)
                    << p.text.toStdString();
            }
            const QImage img = Screenshot::save(picker, QStringLiteral("takeover_picker"));
            EXPECT_TRUE(Screenshot::notBlank(img));
            // The order matters: the two refused choices leave the picker open for the next try,
            // and the free teacher comes last because an accepted choice ends the picking.
            for (int teacher : {3001, busy, free}) {
                if (teacher <= 0)
                    continue;
                const int row = pickerRow(picker, teacher);
                ASSERT_GE(row, 0) << teacher;
                // pickerRow() counts from 0 and SetRecNo() from 1.
                picker->MainData->SetRecNo(row + 1);
                shown.clear();
                picker->btnok->click();
                // shown is cleared before each click, so an accepted teacher adds nothing to
                // refusals.
                if (!shown.isEmpty())
                    refusals << shown;
            }
        });
    };
    EXPECT_TRUE(view->SelectSubstitute());
    const QString slot = grid->GetCellData().GetSlotCaption(period, weekday);
    // The class named with its grade: "1班" is in every grade.
    EXPECT_EQ(label, S("选择【初一1班】【%1】【教师1】教的【语文】的代课教师").arg(slot));
    // 3001 also has a lesson at this slot, namely the one being replaced. The message expected is
    // the one about the replaced teacher, so that check has to win over the one for a busy slot.
    QStringList expected{S("● 代课教师不能是原任课教师\r\n")};
    if (busy > 0)
        expected << S("● 【教师%1】该节已有课，不能代课\r\n").arg(busy - 3000);
    EXPECT_EQ(refusals, expected);
    // The names of the seeded teachers follow their ids: 3004 is 教师4, hence the id less 3000.
    EXPECT_EQ(listInt(*view->dsmain, 0, "takeover_teacher_id"), free);
    EXPECT_EQ(listText(*view->dsmain, 0, "takeover_teacher_name"), S("教师%1").arg(free - 3000));

    // A past date (of the lesson's weekday) is accepted; the order and its
    // line are stored, the list emptied.
    const QDate past = MondayOf(QDate(2024, 5, 6)).addDays(DayOfWeekOf(weekday) - 1);
    // 2024-05-06 is a Monday, and the day number less one is added to it: day 3 gives 2024-05-08.
    // The weekday therefore still fits the lesson although the date is long past.
    view->dpttakeover->setDate(past);
    view->cbbreason->setCurrentText(S("病假"));
    // The quote would end an SQL string early if pasted in as it is, and the percent sign could be
    // taken for a placeholder. The remark must come back unchanged.
    view->edtRemark->setText(S("O'Neil 100%"));
    shown.clear();
    view->btnMakeAdjustOrder->click();
    EXPECT_EQ(shown, QStringList{S("生成代课成功")});
    // After a successful save the list is closed, not just emptied.
    EXPECT_FALSE(view->dsmain->Active());
    const QList<QVariantList> orders =
        rows(QStringLiteral("select id,name,takeover_time,takeover_reason,remark,reg_operator_id from "
                            "course_timetable_takeover_order"));
    ASSERT_EQ(orders.size(), 1);
    // The order is stored with no name.
    EXPECT_EQ(orders[0][1].toString(), QString());
    EXPECT_EQ(orders[0][2].toString(), past.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(orders[0][3].toString(), S("病假"));
    EXPECT_EQ(orders[0][4].toString(), S("O'Neil 100%"));
    EXPECT_EQ(orders[0][5].toInt(), 0);
    const QList<QVariantList> lines = rows(QStringLiteral(
        "select order_id,section_period_id,weekly_id,class_hours_id,src_teacher_id,dest_teacher_id "
        "from course_timetable_takeover_line"));
    ASSERT_EQ(lines.size(), 1);
    // The line must carry the id of the order just stored, the slot from the grid, the replaced
    // teacher as src and the substitute as dest.
    EXPECT_EQ(lines[0], (QVariantList{orders[0][0], period, weekday, 5001, 3001, free}));
    // The timetable itself is only read.
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and class_hours_id=5001 and "
                                   "section_period_id=%1 and weekly_id=%2")
                        .arg(period)
                        .arg(weekday)),
              1);
}

// Goes through the refusals of MakeOrder() and the two ways of emptying the list. No order is
// stored in this test.
TEST_F(TakeoverView, SaveRefusalsDeleteAndClear)
{
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    shown.clear();
    EXPECT_EQ(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("● 至少要有一条代课明细行,操作被取消\r\n")});

    showTeacher(view, 3002);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    // An order has one date, so the two lessons must fall on the same weekday; the date is then
    // set from the first of them.
    QList<TCellOf> two;
    ASSERT_TRUE(twoLessonsOnOneDay(grid, two));
    view->dpttakeover->setDate(dayOn(two[0].Weekday));
    for (const TCellOf &c : two)
        click(grid, c.Cell, true);
    TQMemTable &list = *view->dsmain;
    ASSERT_EQ(list.RecordCount(), 2);
    SetSubstitute(list, 3003, S("教师3")); // the current (last) row only
    shown.clear();
    EXPECT_EQ(view->MakeOrder(), 0);
    // The second row has its substitute, so the message names row 1 alone. One incomplete row
    // holds back the whole order, and no line is written for the complete one.
    EXPECT_EQ(shown, QStringList{S("● 第1行未选择代课教师\r\n")});
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_line")), 0);

    // "删除" takes the ticked rows; the last one gone closes the list.
    list.SetRecNo(1);
    list.Edit();
    list.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
    list.Post();
    view->btnDelete->click();
    ASSERT_EQ(list.RecordCount(), 1);
    // The row left must be the second lesson, which shows that the ticked row went and not the
    // other.
    EXPECT_EQ(listInt(list, 0, "class_hours_id"), two[1].Lesson);
    view->btnClearAll->click();
    EXPECT_FALSE(list.Active());
}

// Lessons on the list can lose their place in the timetable while the view is open. On rereading,
// the view must drop those rows and name them in a message.
TEST_F(TakeoverView, ReloadDropsLessonsNoLongerInTheirSlot)
{
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    showTeacher(view, 3002);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    QList<TCellOf> two;
    ASSERT_TRUE(twoLessonsOnOneDay(grid, two));
    view->dpttakeover->setDate(dayOn(two[0].Weekday));
    for (const TCellOf &c : two)
        click(grid, c.Cell, true);
    ASSERT_EQ(view->dsmain->RecordCount(), 2);
    // Caption, class and course are noted now because the rows will be gone when the message that
    // names them is checked.
    const QString caption = listText(*view->dsmain, 0, "section_weekly");
    const QString first =
        listText(*view->dsmain, 0, "class_complete_name") + listText(*view->dsmain, 0, "course_name");
    const QString second =
        listText(*view->dsmain, 1, "class_complete_name") + listText(*view->dsmain, 1, "course_name");
    // Another view takes the first out of its slot.
    exec(QStringLiteral("delete from course_timetable where schedule_type=2 and class_hours_id=%1 and "
                        "section_period_id=%2 and weekly_id=%3")
             .arg(two[0].Lesson)
             .arg(two[0].Period)
             .arg(two[0].Weekday));
    shown.clear();
    // The row was deleted directly in the database, so the view still works with what it had
    // loaded. These messages tell it of the change and make it read again.
    PostToView(QPointer<QObject>(view), ViewCode::RulesChanged);
    PostToView(QPointer<QObject>(view), ViewCode::Reload);
    settle();
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    EXPECT_EQ(listInt(*view->dsmain, 0, "class_hours_id"), two[1].Lesson);
    // The message joins the slot caption with the class and course of the dropped lesson, and the
    // lesson still in its slot is not mentioned.
    EXPECT_EQ(shown, QStringList{S("以下代课已不适用，已从列表移除：%1%2").arg(caption, first)});

    // "刷新" reads the stored timetable again as well.
    const QString secondCaption = listText(*view->dsmain, 0, "section_weekly");
    exec(QStringLiteral("delete from course_timetable where schedule_type=2 and class_hours_id=%1 and "
                        "section_period_id=%2 and weekly_id=%3")
             .arg(two[1].Lesson)
             .arg(two[1].Period)
             .arg(two[1].Weekday));
    // The second lesson has moved up to row 0, and its caption was read before the refresh because
    // dropping the last row closes the list.
    shown.clear();
    view->TeacherSide->btnRefresh->click();
    settle();
    EXPECT_FALSE(view->dsmain->Active());
    EXPECT_EQ(shown, QStringList{S("以下代课已不适用，已从列表移除：%1%2").arg(secondCaption, second)});
}

// A swap stored for one date changes who is free on that date. The save must judge the substitute
// by the timetable of the chosen day, not by the weekly one, which would give the opposite answer
// for both teachers tried here.
TEST_F(TakeoverView, TheSubstituteOfADayIsCheckedInThatDaysTimetable)
{
    TDayCase c;
    // The case is searched for in the stored timetable, and the test stops if no fitting one is
    // found.
    ASSERT_TRUE(findDayCase(c));
    const QDate day = dayOn(c.Weekday);
    // The swap is stored before the view is opened, so it is already there when the view first
    // reads its data.
    storeSwap(c, day);
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    TTakeoverLesson item;
    item.SectionPeriodId = c.PeriodB;
    item.WeeklyId = c.Weekday;
    item.ClassHoursId = c.X;
    QString refusal;
    // The lesson is put on the list directly, without clicks in the grid, and the replaced teacher
    // is passed along with it.
    ASSERT_TRUE(AddTakeoverLesson(view->Core(), *view->dsmain, item, c.TeacherX, refusal));
    view->dpttakeover->setDate(day);

    // The swap gives A's teacher B's slot that day: refused.
    SetSubstitute(*view->dsmain, c.TeacherA, S("教师%1").arg(c.TeacherA - 3000));
    shown.clear();
    // The refused order must leave the line table empty, so the success further down is the first
    // line stored.
    EXPECT_EQ(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("● 第1行【教师%1】该节已有课，不能代课\r\n").arg(c.TeacherA - 3000)});
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_line")), 0);

    // B's teacher, whom the swap frees, covers it.
    SetSubstitute(*view->dsmain, c.TeacherB, S("教师%1").arg(c.TeacherB - 3000));
    shown.clear();
    EXPECT_GT(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("生成代课成功")});

    // The notices of the day send no teacher to two classes at one slot.
    EXPECT_TRUE(twiceBooked(day).isEmpty());
}

// The tests here open the picker by itself and set the slot and the replaced teacher on it
// directly.
class TakeoverPicker : public TakeoverFixture
{
};

// Asks for the marks of the same two teachers under different days and lists, and expects them to
// change sides with the swap.
TEST_F(TakeoverPicker, TheSlotMarkReadsTheDayItIsAskedFor)
{
    TDayCase c;
    ASSERT_TRUE(findDayCase(c));
    const QDate day = QDate::currentDate().addDays(3);
    storeSwap(c, day);
    Tfrmseltakeoverteacher picker;
    picker.EnsureCreated();
    // The slot is set before the first show, so the first load already has it.
    picker.SectionPeriodId = c.PeriodB;
    picker.WeeklyId = c.Weekday;
    picker.ReplacedTeacherId = c.TeacherX;
    const QString busy = S("该节有课");
    // Returns the mark of A's teacher and then that of B's teacher. The first call shows the
    // picker, which loads it; later calls have to refresh it themselves for the new day and list
    // to take effect.
    auto marks = [&](const QDate &on, const QList<TOrderCover> &listed) {
        picker.Day = on;
        picker.Listed = listed;
        if (!picker.isVisible()) {
            picker.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
            settle();
        } else {
            picker.Refresh();
        }
        TQMemTable &t = *picker.MainData;
        return QStringList{listText(t, pickerRow(&picker, c.TeacherA), "slot_info"),
                           listText(t, pickerRow(&picker, c.TeacherB), "slot_info")};
    };
    // The weekly timetable, another day: B's teacher teaches there, A's does not.
    EXPECT_EQ(marks(QDate(), {}), (QStringList{QString(), busy}));
    // One day after the swap the weekly timetable holds again, so the marks equal those without a
    // date.
    EXPECT_EQ(marks(day.addDays(1), {}), (QStringList{QString(), busy}));
    // The day of the swap: the other way round.
    EXPECT_EQ(marks(day, {}), (QStringList{busy, QString()}));
    // A substitute listed beside it at the slot is busy too.
    TOrderCover listed;
    // This listed cover has B's teacher stand in for A's teacher at the slot. It therefore makes
    // the first busy and also frees the second, which turns the two marks of the day round once
    // more.
    listed.Day = day;
    listed.Lesson = c.A;
    listed.PeriodId = c.PeriodB;
    listed.WeeklyId = c.Weekday;
    listed.SrcTeacherId = c.TeacherA;
    listed.DestTeacherId = c.TeacherB;
    EXPECT_EQ(marks(day, {listed}), (QStringList{QString(), busy}));

    // The refusal follows the mark.
    marks(day, {});
    // The call just before took the listed cover away again, so A's teacher is busy and B's
    // teacher free. The selection acts on the current record, which is why the record is set
    // first.
    picker.MainData->SetRecNo(pickerRow(&picker, c.TeacherA) + 1);
    shown.clear();
    picker.SelectCurrent();
    EXPECT_EQ(shown, QStringList{S("● 【教师%1】该节已有课，不能代课\r\n").arg(c.TeacherA - 3000)});
    picker.MainData->SetRecNo(pickerRow(&picker, c.TeacherB) + 1);
    shown.clear();
    picker.SelectCurrent();
    // An accepted choice shows no message.
    EXPECT_TRUE(shown.isEmpty());
}

// Checks the contents of the picker against the stored timetable, then the choice of a group and
// the search text.
TEST_F(TakeoverPicker, LoadsClassesSlotMarksGroupsAndSearch)
{
    // A slot where 5001 stands.
    const QList<QVariantList> at =
        rows(QStringLiteral("select section_period_id,weekly_id from course_timetable where schedule_type=2 "
                            "and class_hours_id=5001"));
    ASSERT_FALSE(at.isEmpty());
    // The first slot found serves for the whole test; its weekday also decides which lessons count
    // towards the load of a teacher.
    const int period = at[0][0].toInt(), weekday = at[0][1].toInt();
    Tfrmseltakeoverteacher picker;
    picker.EnsureCreated();
    picker.SectionPeriodId = period;
    picker.WeeklyId = weekday;
    picker.ReplacedTeacherId = 3001;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    settle();
    TQMemTable &t = *picker.MainData;
    ASSERT_EQ(t.RecordCount(), 6) << "全部 lists every teacher";

    // Expected loads from the stored timetable: parts in time_type order.
    for (int teacher = 3001; teacher <= 3006; ++teacher) {
        // The expected load is counted straight from the tables, for this weekday and grouped by
        // part of the day. The query sorts by time_type because TeacherLoadText() keeps the order
        // it is given.
        QList<QPair<int, int>> parts;
        for (const QVariantList &r :
             rows(QStringLiteral(
                      "select p.time_type,count(*) from course_timetable t join course_class_hours_line l on "
                      "l.order_id=t.class_hours_id join school_section_period p on p.id=t.section_period_id "
                      "where t.schedule_type=2 and t.weekly_id=%1 and l.teacher_id=%2 group by p.time_type "
                      "order by p.time_type")
                      .arg(weekday)
                      .arg(teacher)))
            parts << qMakePair(r[0].toInt(), r[1].toInt());
        const int row = pickerRow(&picker, teacher);
        ASSERT_GE(row, 0);
        EXPECT_EQ(listText(t, row, "class_hours_info"), TeacherLoadText(parts)) << teacher;
        // The join runs over the teacher lines of a lesson, so a second teacher counts as busy
        // just like the first.
        const bool teachesThere =
            count(QStringLiteral(
                      "course_timetable t join course_class_hours_line l on l.order_id=t.class_hours_id"),
                  QStringLiteral(
                      "t.schedule_type=2 and t.weekly_id=%1 and t.section_period_id=%2 and l.teacher_id=%3")
                      .arg(weekday)
                      .arg(period)
                      .arg(teacher)) > 0;
        EXPECT_EQ(listText(t, row, "slot_info"), teachesThere ? S("该节有课") : QString()) << teacher;
    }
    // 教师1 teaches both classes; 教师5 one class through two lessons.
    EXPECT_EQ(listText(t, pickerRow(&picker, 3001), "class_info"), S("初一1班,初一2班"));
    EXPECT_EQ(listText(t, pickerRow(&picker, 3005), "class_info"), S("初一1班"));
    EXPECT_EQ(listText(t, pickerRow(&picker, 3001), "slot_info"), S("该节有课"));

    // A group lists its teachers, the replaced one included.
    ASSERT_TRUE(picker.dscategory->Locate(QStringLiteral("id"), 7001));
    // Moving to the group does not stand for reloading here: Refresh() is called before the
    // teachers are read.
    picker.Refresh();
    QList<int> ids;
    for (int r = 0; r < t.RecordCount(); ++r)
        ids << listInt(t, r, "id");
    // Sorted because the test is about which teachers are listed and not about their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{3001, 3003, 3005}));

    // Search text with quotes and "%" is taken literally.
    ASSERT_TRUE(picker.dscategory->Locate(QStringLiteral("id"), 0));
    // The search runs in the group with id 0, which lists all six teachers. The first two texts
    // match nobody and must give no rows and no message; 教师 is part of every seeded name and must
    // give all six, which shows that the search does find.
    for (const char *text : {"O'Brien", "100%", "教师"}) {
        picker.edttext->setText(S(text));
        shown.clear();
        picker.btnquery->click();
        EXPECT_TRUE(shown.isEmpty()) << text;
        EXPECT_EQ(t.RecordCount(), QString::fromUtf8(text) == S("教师") ? 6 : 0) << text;
    }
}
