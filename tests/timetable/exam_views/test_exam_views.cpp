// The exam views on screen: the exam table's layout, labels, merges and
// cells; the schedule list with its editor (add, refusal, shrink with the
// question, delete of ticked rows); the item view's tree, a cell edited by
// double click and a refused item number; the views open by their ids.
#include "../exam/ExamFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"
#include "timetable/exam/ExamGrid.h"
#include "timetable/exam/ExamViews.h"
#include "timetable/exam/frmCourseExam.h"
#include "timetable/exam/frmCourseExamInfo.h"
#include "timetable/exam/frmCourseExamLineInfo.h"
#include "timetable/exam/frmCourseExamType.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Double click in the middle of a cell of the grid.
void doubleClickCell(TExamGrid *grid, int col, int row)
{
    // The cell's rectangle is in the viewport's coordinates, so both events go to the viewport and
    // not to the grid around it. A plain click comes first, as a user's double click starts with
    // one.
    const QPoint p = grid->CellRect(col, row).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
}
} // namespace

class ExamViews : public ExamFixture
{
protected:
    void SetUp() override
    {
        ExamFixture::SetUp();
        // SetUp runs before each test, but the views are registered for the whole process: the
        // static runs the lambda on the first call and skips it on later ones.
        static const bool registered = [] {
            RegisterExamViews();
            return true;
        }();
        (void)registered;
    }
};

TEST_F(ExamViews, GridLayoutLabelsMergesAndCells)
{
    auto grid = std::make_unique<TExamGrid>();
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->ColCount(), 4);
    // The 0, 1 and 2 are the evening, afternoon and morning sessions. Rows come to 1 heading + 2 +
    // 1 + 0 = 4 and columns to 2 label columns + 3 days = 5, so day d stands in column d + 1.
    grid->Build(3, 3, 0, 1, 2, QDate(2026, 6, 1));
    ASSERT_EQ(grid->RowCount(), 4);
    ASSERT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->Cells(0, 0), S("场次/日期"));
    EXPECT_EQ(grid->Cells(2, 0), S("2026-06-01"));
    EXPECT_EQ(grid->Cells(4, 0), S("2026-06-03"));
    EXPECT_EQ(grid->Cells(0, 1), S("上\n午\n"));
    EXPECT_EQ(grid->Cells(0, 3), S("下\n午\n"));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(grid->Cells(1, r), S("第%1场").arg(r));
        EXPECT_EQ(grid->RowHeights(r), 96);
    }
    EXPECT_EQ(grid->ColWidths(2), 144);
    int l, t, r, b;
    // IsMerged fills l, t, r and b, which start with no value, so the ASSERT has to stop the test
    // before they are read. A part of the day is merged over its sessions; the afternoon has just
    // one row and stays unmerged.
    ASSERT_TRUE(grid->IsMerged(1, 0, l, t, r, b));
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(QPoint(0, 0), QPoint(1, 0)));
    ASSERT_TRUE(grid->IsMerged(0, 2, l, t, r, b));
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(QPoint(0, 1), QPoint(0, 2)));
    EXPECT_FALSE(grid->IsMerged(0, 3));

    // Sessions 1, 2 (morning) and 4 (afternoon) stand on rows 1..3.
    EXPECT_EQ(grid->RowOfSession(4), 3);
    // Day 2 gives column 2 + 1 = 3 and session 4 gives row 3; the code and the times share that
    // cell on two lines.
    grid->SetSessionCell(2, 4, S("A1"), S("14:00"), S("16:00"));
    EXPECT_EQ(grid->Cells(3, 3), S("A1\r\n14:00~16:00"));
    // Session 7 has no row here and day 9 no column. Both calls must be dropped without touching a
    // cell, which the loop checks for every day cell but the one just filled.
    grid->SetSessionCell(2, 7, S("X"), S("19:00"), S("20:00")); // evening not shown
    grid->SetSessionCell(9, 1, S("X"), S("08:00"), S("09:00")); // day outside
    for (int c = 2; c < 5; ++c)
        for (int row = 1; row < 4; ++row)
            if (!(c == 3 && row == 3)) {
                EXPECT_TRUE(grid->Cells(c, row).isEmpty()) << c << ',' << row;
            }
    // Row 2 is session 2, but row and id part below it: with two morning sessions, id 3 has no row
    // and row 3 is session 4.
    grid->SetCurrentCell(3, 2);
    EXPECT_EQ(grid->GetCurrentSessionId(), 2);
    grid->SetTitle(S("初中部七年级\r\n日程表"));
    EXPECT_EQ(grid->Cells(0, 0), S("初中部七年级\r\n日程表"));
    grid->resize(640, 400);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(grid.get(), S("timetable_exam_grid"))));
}

TEST_F(ExamViews, ScheduleListAddRefuseShrinkAndDelete)
{
    // Two morning sessions, one afternoon and one evening make 5 rows with the heading. Item 11 is
    // on day 3, so that the later cut to two days leaves it out of range.
    storeSchedule(1, S("期末考试"), 3, 2, 1, 1);
    storeItem(11, 1, 601, 3, 1, S("A1"));
    QWidget *form = CreateViewForm(S("Tfrmcourseexam"), 103101);
    std::unique_ptr<QWidget> owner(form);
    auto *view = dynamic_cast<Tfrmcourseexam *>(form);
    ASSERT_NE(view, nullptr);
    view->resize(900, 560);
    view->show();
    view->EnsureCreated();
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    EXPECT_EQ(view->ExamGrid->RowCount(), 5);
    EXPECT_EQ(view->ExamGrid->Cells(0, 4), S("晚\n上\n"));

    // A new schedule whose start moved without its days: refused, kept open.
    AnswerNext<Tfrmcourseexaminfo>([this](Tfrmcourseexaminfo *dlg) {
        dlg->edtname->setText(S("期中考试"));
        // With 3 days the end is start + 2. Moving just the start on by one leaves a span of 2
        // days against a day count of 3, and the editor refuses to save.
        dlg->dtpstartdate->setDate(dlg->dtpstartdate->date().addDays(1));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_TRUE(messages.Texts.first().contains(S("相隔天数与考试天数【3】不一致")));
        // A spin box signals only a changed value. Setting 3 over 3 would do nothing, so the count
        // goes to 2 and back to make the end date move.
        dlg->edtexamdays->setValue(2);
        dlg->edtexamdays->setValue(3); // the end date follows the day count
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    // The answer is registered before this click because the click returns after the editor has
    // closed; the checks below can then read the database at once.
    QTest::mouseClick(view->btnadd, Qt::LeftButton);
    EXPECT_EQ(count(S("course_exam_schedule"), S("name='期中考试' and days=3 and active=0")), 1);
    EXPECT_EQ(view->dsmain->RecordCount(), 2);

    // Two days less on the first one: its day-3 item goes after the question.
    view->dsmain->First();
    messages.Boxes.clear();
    AnswerNext<Tfrmcourseexaminfo>([](Tfrmcourseexaminfo *dlg) {
        EXPECT_EQ(dlg->edtname->text(), S("期末考试"));
        EXPECT_FALSE(dlg->chkContinue->isVisible());
        dlg->edtexamdays->setValue(2);
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    QTest::mouseClick(view->btnedit, Qt::LeftButton);
    EXPECT_EQ(messages.Boxes, QStringList{S("将删除超出范围的1个考试项目，是否继续?")});
    // Day count and end date are joined with nothing between them: 2 and 2026-06-02 read as
    // 22026-06-02.
    EXPECT_EQ(value(S("select days||end_date from course_exam_schedule where id=1")).toString(),
              S("22026-06-02"));
    EXPECT_EQ(count(S("course_exam_grade_schedule")), 0);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(view, S("timetable_exam_list"))));

    // Both ticked, one question naming the items, both gone; declined, all stay.
    storeItem(12, 1, 601, 1, 1, S("A2"));
    // Records count from 1. The tick is a field of the row, so each row is put into edit, changed
    // and posted.
    for (int r = 1; r <= view->dsmain->RecordCount(); ++r) {
        view->dsmain->SetRecNo(r);
        view->dsmain->Edit();
        view->dsmain->FieldByName(S("checked"))->SetAsInteger(1);
        view->dsmain->Post();
    }
    const QString question = S("将删除超出范围的1个考试项目，是否继续?");
    messages.Boxes.clear();
    // The answer stays in force for later boxes, so it is set back to OK before the second try.
    // Cancelling shows the question alone; agreeing is followed by the success box.
    messages.Answer = ID::CANCEL;
    QTest::mouseClick(view->btndelete, Qt::LeftButton);
    EXPECT_EQ(messages.Boxes, QStringList{question});
    EXPECT_EQ(count(S("course_exam_schedule")), 2);
    messages.Boxes.clear();
    messages.Answer = ID::OK;
    QTest::mouseClick(view->btndelete, Qt::LeftButton);
    EXPECT_EQ(messages.Boxes, (QStringList{question, S("删除成功")}));
    EXPECT_EQ(count(S("course_exam_schedule")), 0);
    EXPECT_EQ(count(S("course_exam_grade_schedule")), 0);
    EXPECT_EQ(view->dsmain->RecordCount(), 0);
}

TEST_F(ExamViews, ItemViewEditsACellAndRefusesADuplicateNumber)
{
    storeSchedule(1, S("期末考试"), 2, 2, 1, 0);
    storeSchedule(2, S("停用考试"), 2, 2, 1, 0, 0);
    // The item belongs to grade 602 while the view opens on grade 601, which makes B1 a number
    // taken by another grade of the same schedule.
    storeItem(11, 1, 602, 1, 1, S("B1"));
    QWidget *form = CreateViewForm(S("Tfrmcourseexamtype"), 103105);
    std::unique_ptr<QWidget> owner(form);
    auto *view = dynamic_cast<Tfrmcourseexamtype *>(form);
    ASSERT_NE(view, nullptr);
    view->resize(1000, 600);
    view->show();
    view->EnsureCreated();
    // One schedule (the inactive one left out) with its department and grades.
    EXPECT_EQ(view->dscategory->RecordCount(), 4);
    // Tree rows count from 0: the schedule, its department, then the grades at 2 and 3. The view
    // opens on the first grade with nothing selected by the test.
    TExamGrid *grid = view->ExamGrid;
    EXPECT_EQ(grid->Title(), S("初中部七年级\r\n日程表"));
    EXPECT_EQ(grid->RowCount(), 4);

    // Day 2, afternoon: the cell's editor, refused with a taken number first.
    AnswerNext<Tfrmcourseexamlineinfo>([this](Tfrmcourseexamlineinfo *dlg) {
        EXPECT_EQ(dlg->lblTitle->text(), S("设置【初中部七年级】在【2026-06-02】开考信息"));
        dlg->edtcode->setText(S("B1"));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("场次编号[B1]已存在，请重新输入"))});
        dlg->edtcode->setText(S("A7"));
        dlg->edtfromtime->setTime(QTime(14, 30));
        dlg->edtendtime->setTime(QTime(16, 0));
        dlg->PreparatoryId = 4002;
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    // Column 3 is day 2 and row 3 is session 4, the afternoon's first; the stored row must carry
    // them as 2|4 after schedule 1 and grade 601.
    doubleClickCell(grid, 3, 3);
    EXPECT_EQ(
        value(S("select order_id||'|'||grade_id||'|'||exam_day||'|'||exam_session_id||'|'||code||'|'||"
                "start_time||'|'||end_time||'|'||preparatory_invigilator_id from course_exam_grade_schedule "
                "where code='A7'"))
            .toString(),
        S("1|601|2|4|A7|14:30|16:00|4002"));
    EXPECT_EQ(grid->Cells(3, 3), S("A7\r\n14:30~16:00"));

    // The same cell again edits that item.
    AnswerNext<Tfrmcourseexamlineinfo>([](Tfrmcourseexamlineinfo *dlg) {
        EXPECT_EQ(dlg->edtcode->text(), S("A7"));
        // The number stays A7, so an item must not clash with itself when saved again. The single
        // row left for grade 601 shows an update and not a second insert.
        dlg->edtendtime->setTime(QTime(16, 30));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    doubleClickCell(grid, 3, 3);
    EXPECT_EQ(count(S("course_exam_grade_schedule"), S("grade_id=601")), 1);
    EXPECT_EQ(grid->Cells(3, 3), S("A7\r\n14:30~16:30"));
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(view, S("timetable_exam_items"))));

    // A double click on a label cell opens no editor.
    messages.Texts.clear();
    doubleClickCell(grid, 1, 3);
    // An editor could open with a delay, so the event loop runs for 50 ms before the test looks
    // for a modal window.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The second grade shows its own item.
    view->SelectTreeRow(3);
    EXPECT_EQ(grid->Title(), S("初中部八年级\r\n日程表"));
    EXPECT_EQ(grid->Cells(2, 1), S("B1\r\n08:00~09:30"));
    EXPECT_TRUE(grid->Cells(3, 3).isEmpty());
    // A department row shows and edits nothing.
    view->SelectTreeRow(1);
    EXPECT_EQ(grid->Title(), S("初中部八年级\r\n日程表"));

    // "刷新" rebuilds the tree from the database, ids counted afresh.
    storeSchedule(3, S("月考"), 1, 1, 1, 0);
    QTest::mouseClick(view->btnquery, Qt::LeftButton);
    // Two active schedules with a department and two grades each give 2 x 4 = 8 rows. The new
    // schedule comes first and its table is shown: 2 label columns + 1 day = 3.
    ASSERT_EQ(view->dscategory->RecordCount(), 8);
    EXPECT_EQ(view->dscategory->RowValue(0, view->dscategory->FieldIndex(S("name"))).toString(), S("月考"));
    EXPECT_EQ(grid->ColCount(), 3);
}

TEST_F(ExamViews, CopyAndAnUnreadableStartDate)
{
    storeSchedule(1, S("期末考试"), 2, 1, 1, 0, 1, S("2026/06/01"));
    storeSchedule(2, S("月考"), 2, 1, 1, 0);
    QWidget *form = CreateViewForm(S("Tfrmcourseexam"), 103101);
    std::unique_ptr<QWidget> owner(form);
    auto *view = dynamic_cast<Tfrmcourseexam *>(form);
    ASSERT_NE(view, nullptr);
    view->show();
    view->EnsureCreated();
    // The first row's date does not read: the table keeps its first size.
    EXPECT_EQ(view->ExamGrid->ColCount(), 4);
    // Two days would also give 2 + 2 = 4 columns, so the width alone proves nothing; the blank
    // date heading shows that no table was built.
    EXPECT_TRUE(view->ExamGrid->Cells(2, 0).isEmpty());
    view->dsmain->SetRecNo(2);
    EXPECT_EQ(view->ExamGrid->Cells(3, 0), S("2026-06-02"));

    // A copy keeps the values, needs a name of its own and adds a schedule.
    AnswerNext<Tfrmcourseexaminfo>([this](Tfrmcourseexaminfo *dlg) {
        EXPECT_EQ(dlg->edtname->text(), S("月考"));
        EXPECT_EQ(dlg->dtpstartdate->date(), QDate(2026, 6, 1));
        EXPECT_TRUE(dlg->chkContinue->isVisibleTo(dlg));
        // Saved unchanged first: the copy counts as a new schedule, so the name it came with is
        // refused as taken.
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
        EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("考试日程名称已存在，请重新输入"))});
        dlg->edtname->setText(S("月考二"));
        QTest::mouseClick(dlg->btnok, Qt::LeftButton);
    });
    QTest::mouseClick(view->btnCopy, Qt::LeftButton);
    EXPECT_EQ(count(S("course_exam_schedule"), S("name='月考二' and start_date='2026-06-01' and days=2")), 1);
    EXPECT_EQ(count(S("course_exam_schedule")), 3);
}

TEST_F(ExamViews, SaveAndContinueKeepsTheEditorOpen)
{
    QWidget *form = CreateViewForm(S("Tfrmcourseexam"), 103101);
    std::unique_ptr<QWidget> owner(form);
    auto *view = dynamic_cast<Tfrmcourseexam *>(form);
    ASSERT_NE(view, nullptr);
    view->show();
    view->EnsureCreated();
    AnswerNext<Tfrmcourseexaminfo>([](Tfrmcourseexaminfo *dlg) {
        dlg->chkContinue->setChecked(true);
        // With the box ticked, each save empties the name and leaves the dialog open, so one
        // answer serves both names. Cancel then closes it, and the two schedules already saved
        // stay.
        for (const char *name : {"一模", "二模"}) {
            dlg->edtname->setText(S(name));
            QTest::mouseClick(dlg->btnok, Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_TRUE(dlg->edtname->text().isEmpty());
        }
        QTest::mouseClick(dlg->btncancel, Qt::LeftButton);
    });
    QTest::mouseClick(view->btnadd, Qt::LeftButton);
    EXPECT_EQ(count(S("course_exam_schedule")), 2);
    EXPECT_EQ(view->dsmain->RecordCount(), 2);
}

TEST_F(ExamViews, EditorsOnScreen)
{
    // The editors are made without a view, so what is checked is the state they start in: 3 days,
    // which run from the start date to start + 2, both ends counted.
    std::unique_ptr<Tfrmcourseexaminfo> info(CreateForm<Tfrmcourseexaminfo>());
    info->show();
    EXPECT_EQ(info->edtexamdays->value(), 3);
    EXPECT_EQ(info->dtpenddate->date(), info->dtpstartdate->date().addDays(2));
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(info.get(), S("timetable_exam_info"))));
    std::unique_ptr<Tfrmcourseexamlineinfo> line(CreateForm<Tfrmcourseexamlineinfo>());
    line->show();
    EXPECT_EQ(line->dsresponsible->RecordCount(), 2);
    EXPECT_EQ(line->dspreparatory->RecordCount(), 2);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(line.get(), S("timetable_exam_line_info"))));
}
