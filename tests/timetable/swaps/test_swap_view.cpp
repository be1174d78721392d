// The swap view driven as a user drives it: drags on the working copy join
// the list, the chain check refuses a lesson swapped twice, undo and redo
// take the row out and put it back, the order is stored with its lines, and
// a reload after an outside change keeps the swaps that still apply.
#include "SwapFixture.h"

#include "core/gridmodel/MemTableModel.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include "timetable/orders/AdjustOrderWrite.h"
#include "timetable/orders/DatedTimetable.h"

namespace
{

class SwapView : public SwapFixture
{
protected:
    // Two cells the grid lets swap, the first dragged onto the second as a
    // user drags; false when the week has none.
    bool dragASwap(TCellAt &a, TCellAt &b)
    {
        if (!swappable(grid, a, b))
            return false;
        drag(grid, a.Cell, b.Cell);
        settle();
        return true;
    }
};

TEST_F(SwapView, ADragJoinsTheListAndNothingIsWritten)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), S("临时调课"));
    EXPECT_FALSE(v->SwapList().Table().Active());
    const QMap<QString, int> before = stored();
    TCellAt a, b;
    ASSERT_TRUE(dragASwap(a, b));
    EXPECT_EQ(at(a).Lesson, b.Lesson);
    EXPECT_EQ(at(b).Lesson, a.Lesson);
    const QList<TSwapLine> lines = v->SwapList().Lines();
    ASSERT_EQ(lines.size(), 1);
    const TSwapLine &l = lines.first();
    EXPECT_EQ(l.SrcLesson, a.Lesson);
    EXPECT_EQ(l.DestLesson, b.Lesson);
    EXPECT_EQ(l.SrcPeriodId, a.Period);
    EXPECT_EQ(l.SrcWeeklyId, a.Weekday);
    EXPECT_EQ(l.DestPeriodId, b.Period);
    EXPECT_EQ(l.DestWeeklyId, b.Weekday);
    EXPECT_EQ(l.SrcClassId, 2001);
    EXPECT_EQ(l.DestClassId, 2001);
    const int firstTeacherA =
        value(QStringLiteral("select min(teacher_id) from course_class_hours_line where order_id=%1")
                  .arg(a.Lesson))
            .toInt();
    EXPECT_EQ(l.SrcTeacherId, firstTeacherA);
    EXPECT_FALSE(l.SrcCourseName.isEmpty());
    EXPECT_FALSE(l.SrcSlot.isEmpty());
    EXPECT_TRUE(v->lblErrorInfo->text().isEmpty());
    EXPECT_EQ(stored(), before);
    // The list shows the row.
    TMemTableModel *model = v->MainGridHelper->Model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->DisplayText(0, model->ColumnOfField(QStringLiteral("src_course_name"))),
              l.SrcCourseName);
    QTest::qWait(50);
    const QImage img = Screenshot::save(v, QStringLiteral("swap_view"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(SwapView, ALessonAlreadyListedIsRefusedAsEitherLessonAtEitherSlot)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    TCellAt a, b;
    ASSERT_TRUE(swappable(grid, a, b));
    ASSERT_TRUE(grid->SwapCells(a.Cell, b.Cell));
    ASSERT_EQ(v->SwapList().Count(), 1);
    // A now stands at b's slot, B at a's slot.
    const TCellAt aNow = at(b), bNow = at(a);
    ASSERT_EQ(aNow.Lesson, a.Lesson);
    ASSERT_EQ(bNow.Lesson, b.Lesson);
    const QString aListed = S("已调课列表中，不能再连续调课，操作被取消");
    const QString bListed = S("调课列表已存在，不能再连续调课，操作被取消");
    struct Case {
        const char *name;
        TCellAt fixed;
        bool fixedIsSource;
        QString text;
    };
    const Case cases[] = {{"A dragged again", aNow, true, aListed},
                          {"dropped onto B", bNow, false, bListed},
                          {"B dragged", bNow, true, aListed},
                          {"dropped onto A", aNow, false, bListed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCellAt other;
        ASSERT_TRUE(partner(c.fixed, c.fixedIsSource, {a.Lesson, b.Lesson}, other));
        const TCellAt src = c.fixedIsSource ? c.fixed : other;
        const TCellAt dest = c.fixedIsSource ? other : c.fixed;
        drag(grid, src.Cell, dest.Cell);
        settle();
        EXPECT_TRUE(v->lblErrorInfo->text().endsWith(c.text)) << v->lblErrorInfo->text().toStdString();
        EXPECT_EQ(v->SwapList().Count(), 1);
        // The grid is back as it was, and the refused swap cannot be redone.
        EXPECT_EQ(at(src).Lesson, src.Lesson);
        EXPECT_EQ(at(dest).Lesson, dest.Lesson);
        EXPECT_FALSE(v->ClassSide->btnRedo->isEnabled());
    }
    // Two other lessons may still be swapped; the label is cleared.
    TCellAt c, d;
    bool found = false;
    for (const TCellAt &x : cells(grid)) {
        if (x.Lesson == a.Lesson || x.Lesson == b.Lesson)
            continue;
        if (partner(x, true, {a.Lesson, b.Lesson}, d)) {
            c = x;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    drag(grid, c.Cell, d.Cell);
    settle();
    EXPECT_TRUE(v->lblErrorInfo->text().isEmpty());
    EXPECT_EQ(v->SwapList().Count(), 2);
}

TEST_F(SwapView, UndoTakesTheRowOutAndRedoPutsItBack)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    TCellAt a, b;
    ASSERT_TRUE(dragASwap(a, b));
    ASSERT_EQ(v->SwapList().Count(), 1);
    ASSERT_TRUE(v->ClassSide->btnUndo->isEnabled());
    QTest::mouseClick(v->ClassSide->btnUndo, Qt::LeftButton);
    settle();
    EXPECT_EQ(v->SwapList().Count(), 0);
    EXPECT_EQ(at(a).Lesson, a.Lesson);
    ASSERT_TRUE(v->ClassSide->btnRedo->isEnabled());
    QTest::mouseClick(v->ClassSide->btnRedo, Qt::LeftButton);
    settle();
    ASSERT_EQ(v->SwapList().Count(), 1);
    EXPECT_EQ(v->SwapList().Lines().first().SrcLesson, a.Lesson);
    EXPECT_EQ(at(a).Lesson, b.Lesson);

    // A row deleted from the list stays deleted through undo and redo.
    v->SwapList().Table().First();
    v->SwapList().Table().Edit();
    v->SwapList().Table().FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
    v->SwapList().Table().Post();
    QTest::mouseClick(v->btnDelete, Qt::LeftButton);
    EXPECT_EQ(v->SwapList().Count(), 0);
    EXPECT_FALSE(v->SwapList().Table().Active());
    EXPECT_EQ(at(a).Lesson, a.Lesson); // the grid shows the stored week again, as after 清空
    QTest::mouseClick(v->ClassSide->btnUndo, Qt::LeftButton);
    QTest::mouseClick(v->ClassSide->btnRedo, Qt::LeftButton);
    EXPECT_EQ(v->SwapList().Count(), 0);
}

TEST_F(SwapView, TheOrderIsStoredWithOneLinePerSwapAndTheListEmpties)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    TCellAt a, b;
    ASSERT_TRUE(dragASwap(a, b));
    ASSERT_EQ(v->SwapList().Count(), 1);
    const TSwapLine l = v->SwapList().Lines().first();
    const QDate today = QDate::currentDate();
    // From yesterday over a whole week: the swap's weekday among its days.
    v->dptFrom->setDate(today.addDays(-1));
    v->dptTo->setDate(today.addDays(6));
    v->edtRemark->setText(S("运动会 '50%'"));
    shown.clear();
    QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{S("生成调课成功")});
    EXPECT_FALSE(v->SwapList().Table().Active());
    const QList<QVariantList> orders = rows(QStringLiteral(
        "select id,name,from_time,to_time,reg_operator_id,remark from course_timetable_adjust_order"));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0][1].toString(), QString());
    EXPECT_EQ(orders[0][2].toString(), today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(orders[0][3].toString(), today.addDays(6).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(orders[0][4].toInt(), 0);
    EXPECT_EQ(orders[0][5].toString(), S("运动会 '50%'"));
    const QList<QVariantList> lines = rows(QStringLiteral(
        "select order_id,src_class_id,src_teacher_id,src_section_period_id,src_weekly_id,src_class_hours_id,"
        "dest_class_id,dest_teacher_id,dest_section_period_id,dest_weekly_id,dest_class_hours_id "
        "from course_timetable_adjust_line"));
    ASSERT_EQ(lines.size(), 1);
    const QVariantList want{orders[0][0],   l.SrcClassId,   l.SrcTeacherId, l.SrcPeriodId,
                            l.SrcWeeklyId,  l.SrcLesson,    l.DestClassId,  l.DestTeacherId,
                            l.DestPeriodId, l.DestWeeklyId, l.DestLesson};
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(lines[0][i].toInt(), want[i].toInt()) << i;
    // The grid keeps its state after the save.
    EXPECT_EQ(at(a).Lesson, b.Lesson);
}

// A swap stored for a day of the dates shown is marked on the grid before
// another is built: both its cells take the marking colour and name the
// stored swap when hovered, and the hint counts it, also in a view opened
// afterwards. Dates without either of its weekdays mark nothing.
TEST_F(SwapView, AStoredSwapOfTheDatesIsMarkedOnTheGrid)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    TCellAt a, b;
    ASSERT_TRUE(dragASwap(a, b));
    const QDate today = QDate::currentDate();
    v->dptFrom->setDate(today);
    v->dptTo->setDate(today.addDays(6));
    QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
    ASSERT_EQ(count(QStringLiteral("course_timetable_adjust_order"), QStringLiteral("1=1")), 1);
    // The cells of its slots, and one of neither.
    auto marked = [this](const TCellAt &slot) {
        const QRect rect = grid->CellRect(slot.Cell.x(), slot.Cell.y());
        return grid->HintAt(rect.center()).contains(S("已存临时调课"));
    };
    auto tinted = [this](const TCellAt &slot) {
        const QRect rect = grid->CellRect(slot.Cell.x(), slot.Cell.y());
        return grid->viewport()->grab().toImage().pixelColor(rect.left() + 4, rect.top() + 4) ==
               QColor(255, 226, 140);
    };
    TCellAt other;
    for (const TCellAt &c : cells(grid, false))
        if (c.Period != a.Period || c.Weekday != a.Weekday)
            if (c.Period != b.Period || c.Weekday != b.Weekday)
                other = c;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "after the save" : "in a view opened again");
        EXPECT_TRUE(marked(a));
        EXPECT_TRUE(marked(b));
        EXPECT_TRUE(tinted(a));
        EXPECT_TRUE(tinted(b));
        EXPECT_FALSE(marked(other));
        EXPECT_TRUE(v->ClassSide->GridHint->text().startsWith(S("调课日期内已存有1条调课")))
            << v->ClassSide->GridHint->text().toStdString();
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(v, S("swap_view_stored_%1").arg(round))));
        if (round == 1)
            break;
        v->close();
        QApplication::processEvents();
        v = openSwapView();
        ASSERT_NE(v, nullptr);
        v->dptFrom->setDate(today);
        v->dptTo->setDate(today.addDays(6));
        settle();
    }
    // A day that holds neither weekday of the swap, and dates after its order.
    QDate day = today;
    while (day.dayOfWeek() == DayOfWeekOf(a.Weekday) || day.dayOfWeek() == DayOfWeekOf(b.Weekday))
        day = day.addDays(1);
    for (const auto &[from, to] : {std::pair{day, day}, {today.addDays(30), today.addDays(40)}}) {
        v->dptFrom->setDate(from);
        v->dptTo->setDate(to);
        EXPECT_FALSE(marked(a)) << from.toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(marked(b)) << from.toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(v->ClassSide->GridHint->text().contains(S("已存有")));
    }
}

TEST_F(SwapView, SavingRefusesAnEmptyListAndWrongDatesTogether)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    const QDate today = QDate::currentDate();
    v->dptFrom->setDate(today.addDays(5));
    v->dptTo->setDate(today.addDays(4));
    shown.clear();
    QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(),
              S("● 至少要有一条调课明细行,操作被取消\r\n● 调课结束日期不能小于开始日期,操作被取消\r\n"));
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order"), QStringLiteral("1=1")), 0);
}

TEST(AdjustOrderChecks, DatesAndLineCount)
{
    const QDate today(2026, 3, 10);
    struct Case {
        int lines;
        QDate from, to;
        QStringList texts;
    };
    const QString none = QString::fromUtf8("至少要有一条调课明细行,操作被取消");
    const QString early = QString::fromUtf8("调课开始日期不能小于当前日期,操作被取消");
    const QString order = QString::fromUtf8("调课结束日期不能小于开始日期,操作被取消");
    const Case cases[] = {
        {1, today, today, {}},
        {1, today.addDays(-1), today, {}},
        {1, today.addDays(-2), today, {early}},
        {1, today, today.addDays(-1), {order}},
        {0, today.addDays(-2), today.addDays(-3), {none, early, order}},
    };
    for (const Case &c : cases) {
        QString want;
        for (const QString &t : c.texts)
            want += QString::fromUtf8("● ") + t + QStringLiteral("\r\n");
        EXPECT_EQ(CheckAdjustOrder(c.lines, c.from, c.to, today), want) << c.from.toString().toStdString();
    }
}

TEST_F(SwapView, AReloadAfterAnOutsideChangeKeepsTheSwapsThatStillApply)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    TCellAt a, b;
    ASSERT_TRUE(swappable(grid, a, b));
    ASSERT_TRUE(grid->SwapCells(a.Cell, b.Cell));
    TCellAt c, d;
    bool found = false;
    for (const TCellAt &x : cells(grid)) {
        if (x.Lesson == a.Lesson || x.Lesson == b.Lesson)
            continue;
        if (partner(x, true, {a.Lesson, b.Lesson}, d)) {
            c = x;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(grid->SwapCells(c.Cell, d.Cell));
    ASSERT_EQ(v->SwapList().Count(), 2);

    // Another view takes lesson A out of its slot in the stored timetable.
    exec(QStringLiteral("delete from course_timetable where schedule_type=2 and class_id=2001 and "
                        "section_period_id=%1 and weekly_id=%2")
             .arg(a.Period)
             .arg(a.Weekday));
    PostToView(QPointer<QObject>(v), ViewCode::RulesChanged);
    settle();
    EXPECT_TRUE(v->RulesChanged);
    shown.clear();
    PostToView(QPointer<QObject>(v), ViewCode::Reload);
    settle();
    EXPECT_FALSE(v->RulesChanged);
    ASSERT_EQ(v->SwapList().Count(), 1);
    EXPECT_EQ(v->SwapList().Lines().first().SrcLesson, c.Lesson);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(S("以下调课已不适用，已从列表移除：")))
        << shown.first().toStdString();
    // The kept swap is on the grid again, the dropped one is not.
    EXPECT_EQ(at(c).Lesson, d.Lesson);
    EXPECT_EQ(at(d).Lesson, c.Lesson);
    EXPECT_EQ(at(a).Lesson, 0);
    EXPECT_EQ(at(b).Lesson, b.Lesson);
    // The history survived the reload: undo takes the kept swap back with its row.
    ASSERT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(v->SwapList().Count(), 0);
    EXPECT_EQ(at(c).Lesson, c.Lesson);
}

TEST_F(SwapView, ASwapIsReadInTheDaysOfItsSpanWithTheirSubstitutions)
{
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    // A swap whose B slot holds a lesson X of 初一2班.
    const QMap<QString, int> weekly = stored();
    TCellAt a, b;
    int x = 0;
    for (const TCellAt &from : cells(grid)) {
        for (const TCellAt &to : cells(grid)) {
            x = weekly.value(key(2002, to.Period, to.Weekday));
            if (from.Lesson == to.Lesson || x <= 0)
                continue;
            int sw = 0, sp = 0, dw = 0, dp = 0;
            grid->MapCell(from.Cell.x(), from.Cell.y(), sw, sp);
            grid->MapCell(to.Cell.x(), to.Cell.y(), dw, dp);
            grid->CheckMoveAt(sw, sp, dw, dp);
            if (grid->DragAccept()) {
                a = from;
                b = to;
                break;
            }
        }
        if (b.Lesson > 0)
            break;
    }
    ASSERT_GT(b.Lesson, 0);
    auto first = [this](int lesson) {
        return value(QStringLiteral("select min(teacher_id) from course_class_hours_line where order_id=%1")
                         .arg(lesson))
            .toInt();
    };
    ASSERT_TRUE(grid->SwapCells(a.Cell, b.Cell));
    // A day of B's weekday, two days or more from now.
    QDate day = QDate::currentDate().addDays(2);
    while (day.dayOfWeek() != DayOfWeekOf(b.Weekday))
        day = day.addDays(1);
    v->dptFrom->setDate(day.addDays(-1));
    v->dptTo->setDate(day.addDays(1));
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString slotB = grid->GetCellData().GetSlotCaption(b.Period, b.Weekday);
    const QString course =
        value(QStringLiteral("select course_all_name from course_class_hours where id=%1").arg(x)).toString();
    // That day a substitution sends A's teacher to X in B's slot, where the swap sends her too.
    exec(QStringLiteral(
             "insert into course_timetable_takeover_order(id,name,takeover_time) values(9201,'','%1');"
             "insert into course_timetable_takeover_line(id,order_id,section_period_id,weekly_id,"
             "class_hours_id,src_teacher_id,dest_teacher_id) values(9301,9201,%2,%3,%4,%5,%6);")
             .arg(dayText)
             .arg(b.Period)
             .arg(b.Weekday)
             .arg(x)
             .arg(first(x))
             .arg(first(a.Lesson)));
    shown.clear();
    EXPECT_FALSE(v->MakeAdjustOrder());
    EXPECT_EQ(shown, QStringList{S("● 【%1】【教师%2】%3已有课（代课初一2班%4），不能调课,操作被取消\r\n")
                                     .arg(dayText)
                                     .arg(first(a.Lesson) - 3000)
                                     .arg(slotB, course)});
    // A substitution of B itself in its slot would lose its lesson to the swap.
    exec(QStringLiteral("update course_timetable_takeover_line set class_hours_id=%1,src_teacher_id=%2,"
                        "dest_teacher_id=3006 where id=9301")
             .arg(b.Lesson)
             .arg(first(b.Lesson)));
    shown.clear();
    EXPECT_FALSE(v->MakeAdjustOrder());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(
        S("已有代课（教师6代教师%1），不能调课,操作被取消").arg(first(b.Lesson) - 3000)))
        << shown.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order")), 0);

    // Outside the span the substitution does not bear on the swap.
    v->dptFrom->setDate(day.addDays(1));
    v->dptTo->setDate(day.addDays(7));
    shown.clear();
    EXPECT_TRUE(v->MakeAdjustOrder());
    EXPECT_EQ(shown, QStringList{S("生成调课成功")});
}

TEST_F(SwapView, ALockedClassStillSwapsAndAMoveToAnEmptyCellListsNothing)
{
    exec(QStringLiteral("update school_class set is_locked=1 where id=2001"));
    auto *v = openSwapView();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->ClassSide->ObjectId(), 2001);
    ASSERT_TRUE(v->ClassSide->ObjectLocked());
    const QMap<QString, int> before = stored();
    TCellAt a, b;
    ASSERT_TRUE(swappable(grid, a, b));
    ASSERT_TRUE(grid->SwapCells(a.Cell, b.Cell));
    EXPECT_EQ(v->SwapList().Count(), 1);

    // A lesson moved into a free slot: the grid may take it, the list does not.
    TCellAt free;
    for (const TCellAt &c : cells(grid, false))
        if (c.Lesson == 0) {
            free = c;
            break;
        }
    ASSERT_GT(free.Period, 0);
    TCellAt src;
    bool accepted = false;
    for (const TCellAt &c : cells(grid)) {
        if (c.Lesson == a.Lesson || c.Lesson == b.Lesson)
            continue;
        int sw = 0, sp = 0, dw = 0, dp = 0;
        grid->MapCell(c.Cell.x(), c.Cell.y(), sw, sp);
        grid->MapCell(free.Cell.x(), free.Cell.y(), dw, dp);
        grid->CheckMoveAt(sw, sp, dw, dp);
        if (grid->DragAccept()) {
            src = c;
            accepted = true;
            break;
        }
    }
    if (accepted) {
        drag(grid, src.Cell, free.Cell);
        settle();
    }
    EXPECT_EQ(v->SwapList().Count(), 1);
    EXPECT_TRUE(v->lblErrorInfo->text().isEmpty());
    EXPECT_EQ(stored(), before);
}

} // namespace
