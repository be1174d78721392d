// The texts a user meets in the views the menus open, on the most common
// school laptop screen (1366 × 768): a delete asks naming its rows, and a
// refusal names the rows kept and the views that use them, never a table
// or a condition; the order dates take a date typed whole; the
// class-course limits and the substitution query give long class names
// the width they need; the rule texts of the timetable grids read whole at
// first open in a week of seven days. Each view is saved as a picture.
#include "../LaptopScreen.h"
#include "CellFaults.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/notice/Messages.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/limit/LimitRuleEditor.h"
#include "rules/limit/LimitRuleList.h"
#include "rules/side/HandScheduleView.h"
#include "rules/side/TimetableSide.h"
#include "schooldata/lists/SchoolDataList.h"
#include "support/NoWeekGate.h"
#include "support/Screenshot.h"
#include "timetable/orders/SwapView.h"
#include "timetable/orders/TakeoverQuery.h"
#include "timetable/orders/TakeoverView.h"

#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class MenuTexts : public LaptopProgramTest
{
protected:
    void SetUp() override
    {
        LaptopProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(Screenshot::folder() + S("/menu_texts")));
        noteMessages();
    }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        // The school's data as the test sets it up, without the week gate.
        const TNoWeekGate byHand(*dbControl->ProjectConnection(1));
        EXPECT_TRUE(dbControl->ProjectConnection(1)->QueryRows(sql, r, &msg)) << msg.toStdString();
        return r.Rows;
    }
    QVariant value(const QString &sql) { return rows(sql).value(0).value(0); }

    // The menu item of the view, triggered.
    void openFromMenu(int uiId)
    {
        QAction *item = nullptr;
        for (QAction *entry : main->menuBar()->actions())
            if (entry->menu())
                for (QAction *a : entry->menu()->actions())
                    if (!a->isSeparator() && a->data().toInt() == uiId)
                        item = a;
        ASSERT_NE(item, nullptr) << uiId;
        item->trigger();
        QApplication::processEvents();
    }
    // The page of that type the menu item opened.
    template <class T> T *page(int uiId)
    {
        openFromMenu(uiId);
        T *found = main->findChild<T *>();
        if (found) {
            EXPECT_TRUE(QTest::qWaitFor([found] { return found->isVisible(); }, 5000));
        }
        QTest::qWait(50);
        return found;
    }

    // Texts of the columns that do not show whole: each is measured in the
    // grid's font with the item's margins; one wider than the column counts
    // only when the column is narrower than `room` or its tooltip does not
    // hold the whole text.
    static QStringList cutTexts(TDataGrid *grid, const QStringList &fields, int room = 0)
    {
        QStringList cut;
        auto *model = qobject_cast<TMemTableModel *>(grid->model());
        if (!model)
            return {QStringLiteral("no table model")};
        const QFontMetrics metrics(grid->font());
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (const QString &field : fields) {
            const int c = model->ColumnOfField(field);
            if (c < 0) {
                cut << field + QStringLiteral(" has no column");
                continue;
            }
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->DisplayText(r, c);
                const bool whole = metrics.horizontalAdvance(text) + margins <= grid->columnWidth(c);
                const bool elided = room > 0 && grid->columnWidth(c) >= room &&
                                    model->index(r, c).data(Qt::ToolTipRole).toString() == text;
                if (!whole && !elided)
                    cut << QStringLiteral("%1 \"%2\" in %3 px").arg(field, text).arg(grid->columnWidth(c));
            }
        }
        return cut;
    }
};

// A course the teaching plan uses and two classes with plans: each delete
// asks naming its rows, and the refusal names the rows and 教学授课计划.
TEST_F(MenuTexts, DeleteQuestionsAndRefusalsNameWhatTheUserKnows)
{
    const int course =
        value(S("select course_id from course_class_hours_line order by course_id limit 1")).toInt();
    const QString courseName =
        value(S("select name from course_course where id = %1").arg(course)).toString();
    ASSERT_GT(course, 0);
    bool looked = false;
    whenModal<TfrmSchoolDataList>([&](TfrmSchoolDataList *list) {
        list->LocateId(course);
        list->Actions.Call(S("asdelete"));
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(list, S("menu_texts/100103_delete"))));
        looked = true;
        list->close();
    });
    openFromMenu(100103);
    ASSERT_TRUE(looked);
    ASSERT_EQ(said.size(), 2) << said.join(S("\n")).toStdString();
    EXPECT_EQ(said[0], S("确定要删除[%1]吗?").arg(courseName));
    EXPECT_TRUE(said[1].endsWith(S("-记录：%1\r\n[对象及引用: 教学授课计划]").arg(courseName)))
        << said[1].toStdString();
    EXPECT_EQ(value(S("select count(*) from course_course where id = %1").arg(course)).toInt(), 1);

    said.clear();
    const QList<QVariantList> classes =
        rows(S("select id, complete_name from school_class where id in"
               " (select class_id from course_class_hours) order by id limit 2"));
    ASSERT_EQ(classes.size(), 2);
    looked = false;
    whenModal<TfrmSchoolDataList>([&](TfrmSchoolDataList *list) {
        TQMemTable &data = *list->MainData;
        for (const QVariantList &c : classes) {
            ASSERT_TRUE(data.Locate(S("id"), c[0]));
            data.Edit();
            data.FieldByName(S("checked"))->SetAsInteger(1);
            data.Post();
        }
        list->Actions.Call(S("asdelete"));
        looked = true;
        list->close();
    });
    openFromMenu(100104);
    ASSERT_TRUE(looked);
    const QString a = classes[0][1].toString(), b = classes[1][1].toString();
    ASSERT_EQ(said.size(), 2) << said.join(S("\n")).toStdString();
    EXPECT_EQ(said[0], S("确定要删除[%1]、[%2]这2条记录吗?").arg(a, b));
    EXPECT_TRUE(said[1].endsWith(S("-记录：%1、%2\r\n[对象及引用: 教学授课计划]").arg(a, b)))
        << said[1].toStdString();
    for (const QString &text : std::as_const(said)) {
        EXPECT_FALSE(text.contains(QLatin1Char('_'))) << text.toStdString();
        EXPECT_FALSE(text.contains(S("条件"))) << text.toStdString();
    }
}

// The dates of 临时调课 and 临时代课 take a date typed whole, with or
// without separators; the substitution's week follows its date.
TEST_F(MenuTexts, OrderDatesTakeADateTypedWhole)
{
    auto type = [](QDateEdit *box, const char *text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Tab);
    };
    auto *swaps = page<Tfrmcoursetimetableadjust>(101161);
    ASSERT_NE(swaps, nullptr);
    type(swaps->dptFrom, "20261224");
    type(swaps->dptTo, "2026-12-31");
    EXPECT_EQ(swaps->dptFrom->date(), QDate(2026, 12, 24));
    EXPECT_EQ(swaps->dptTo->date(), QDate(2026, 12, 31));
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(main.get(), S("menu_texts/101161_dates"))));

    auto *cover = page<Tfrmcoursetimetabletakeover>(101166);
    ASSERT_NE(cover, nullptr);
    type(cover->dpttakeover, "2026/12/24");
    EXPECT_EQ(cover->dpttakeover->date(), QDate(2026, 12, 24));
    EXPECT_TRUE(cover->TeacherSide->GridHint->text().contains(S("2026-12-21~2026-12-27")))
        << cover->TeacherSide->GridHint->text().toStdString();
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(main.get(), S("menu_texts/101166_date"))));
}

// A class-course limit over a class of a long name: the editor's name
// columns show the names whole, the list's name column takes the room it
// has (a longer list of names ends in "…", whole in its tooltip).
TEST_F(MenuTexts, ClassCourseLimitsGiveLongNamesTheirWidth)
{
    const int cls = value(S("select min(class_id) from course_class_hours")).toInt();
    ASSERT_GT(cls, 0);
    rows(S("update school_class set name = '(10)班金属加工与焊接实验', complete_name = "
           "'初一(10)班金属加工与焊接实验'"
           " where id = %1")
             .arg(cls));
    const QList<QVariantList> lessons =
        rows(S("select h.id, c.complete_name || '-' || h.course_all_name || ':' || h.teacher_all_name from"
               " course_class_hours h join school_class c on c.id = h.class_id where h.class_id = %1 order "
               "by h.id limit 3")
                 .arg(cls));
    ASSERT_EQ(lessons.size(), 3);
    QStringList names;
    for (int i = 0; i < lessons.size(); ++i) {
        rows(S("insert into course_limit_object(id, order_id, class_hours_id) values(%1, 9001, %2)")
                 .arg(9101 + i)
                 .arg(lessons[i][0].toInt()));
        names << lessons[i][1].toString();
    }
    rows(S("insert into course_limit(id, limit_type, name, weekly_max_count, active) values(9001, 3003, "
           "'%1', 3, 1)")
             .arg(names.join(S(" | "))));
    QStringList listCut, editorCut;
    bool edited = false;
    whenModal<TLimitRuleList>([&](TLimitRuleList *list) {
        QTest::qWait(50);
        TDataGrid *grid = list->findChild<TDataGrid *>();
        ASSERT_NE(grid, nullptr);
        // The room the other columns leave the name.
        int others = grid->verticalHeader()->width() + 2 * grid->frameWidth() + 20;
        const int name = qobject_cast<TMemTableModel *>(grid->model())->ColumnOfField(S("name"));
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (c != name && !grid->isColumnHidden(c))
                others += grid->columnWidth(c);
        listCut = cutTexts(grid, {S("name")}, grid->width() - others);
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(list, S("menu_texts/100322_list"))));
        whenModal<TLimitRuleEditor>([&](TLimitRuleEditor *editor) {
            QTest::qWait(50);
            editorCut =
                cutTexts(editor->dbgrdhmain, {S("class_complete_name"), S("course_name"), S("teacher_name")});
            EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(editor, S("menu_texts/100322_editor"))));
            edited = true;
            editor->reject();
        });
        list->Actions.Call(S("asedit"));
        list->close();
    });
    openFromMenu(100322);
    ASSERT_TRUE(edited);
    EXPECT_TRUE(listCut.isEmpty()) << listCut.join(S("\n")).toStdString();
    EXPECT_TRUE(editorCut.isEmpty()) << editorCut.join(S("\n")).toStdString();
}

// A substitution of a class of a long name: 代课班级 shows it whole, and
// the columns fill the row.
TEST_F(MenuTexts, SubstitutionQueryGivesTheClassItsWidth)
{
    const QList<QVariantList> lesson =
        rows(S("select h.id, h.class_id, l.teacher_id from course_class_hours h"
               " join course_class_hours_line l on l.order_id = h.id order by h.id limit 1"));
    ASSERT_EQ(lesson.size(), 1);
    rows(S("update school_class set name = '(10)班金属加工与焊接实验', complete_name = "
           "'初一(10)班金属加工与焊接实验'"
           " where id = %1")
             .arg(lesson[0][1].toInt()));
    const int other =
        value(S("select min(id) from course_teacher where id <> %1").arg(lesson[0][2].toInt())).toInt();
    rows(S("insert into course_timetable_takeover_order(id, takeover_time, takeover_reason) values(9001, "
           "'%1', '病假')")
             .arg(QDate::currentDate().toString(S("yyyy-MM-dd"))));
    rows(S("insert into course_timetable_takeover_line(id, order_id, section_period_id, weekly_id, "
           "class_hours_id,"
           " src_teacher_id, dest_teacher_id) values(9101, 9001, (select min(id) from "
           "school_section_period), 1,"
           " %1, %2, %3)")
             .arg(lesson[0][0].toInt())
             .arg(lesson[0][2].toInt())
             .arg(other));
    auto *query = page<Tfrmcoursetimetabletakeoverquery>(101167);
    ASSERT_NE(query, nullptr);
    TDataGrid *grid = query->MainGrid;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(cutTexts(grid, {S("class_complete_name"), S("dest_teacher_name"), S("src_teacher_name"),
                                S("course_all_name")})
                    .isEmpty())
        << cutTexts(grid, {S("class_complete_name")}).join(S("\n")).toStdString();
    // No empty space beside the columns: the last one takes what is left.
    const QHeaderView *header = grid->horizontalHeader();
    const int last = header->logicalIndex(header->count() - 1);
    EXPECT_GE(header->sectionPosition(last) + header->sectionSize(last), header->width() - 1);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(main.get(), S("menu_texts/101167_query"))));
}

// A week of seven days narrows the timetable grids of 班级教师双表固排:
// the school-wide rule texts ("全校" over "禁排固排") read whole at first
// open, the panels beside the grids giving way.
TEST_F(MenuTexts, RuleTextsReadWholeAtFirstOpen)
{
    rows(S("update school_section_weekly set active = 1 where id in (6, 7)"));
    auto *view = page<THandScheduleView>(100601);
    ASSERT_NE(view, nullptr);
    int ruleCells = 0;
    for (TTimetableSide *side : {view->ClassSide, view->TeacherSide}) {
        ASSERT_NE(side, nullptr);
        for (int c = 0; c < side->Grid->ColCount(); ++c)
            for (int r = 0; r < side->Grid->RowCount(); ++r) {
                int w = -1, p = -1;
                side->Grid->MapCell(c, r, w, p);
                const TScheduleGridData *cell = side->Grid->GetCellData().GetCellAt(w, p);
                ruleCells +=
                    cell && cell->RuleKind > 0 && !side->Grid->Cells(c, r).trimmed().isEmpty() ? 1 : 0;
            }
        const QStringList faults = RuleCellFaults(side->Grid);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(S("\n")).toStdString();
    }
    EXPECT_GT(ruleCells, 0);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(main.get(), S("menu_texts/100601_seven_days"))));
}

} // namespace
