// A school of long Latin names over a week of seven days, read on a laptop
// screen (1366 × 768): the two timetables of 班级教师双表调课 side by side
// and 教师课表查询 show every word whole, a course of one word too wide for
// its cell being the only thing that may break.
#include "timetable/TimetableFixture.h"

#include "grids/base/CellLines.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridData.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "rules/side/TimetableSide.h"
#include "shell/baseforms/BaseForm.h"
#include "support/Screenshot.h"
#include "timetable/SheetBorderDelegate.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/adjust/AdjustViews.h"
#include "timetable/orders/TakeoverView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const bool laptopScreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CS_TESTS_DIR "/app/fit/fixtures/screen-1366x768.json");
    return true;
}();

// The page area of the main window on that screen.
const QSize kPage(1366, 660);

const char *const kCourses[][2] = {
    {"Mathematics", "Laborn G"},
    {"Business Management", "Quest R"},
    {"Religious & Moral Education", "Kloppers M"},
    {"Geography", "Louw M"},
    {"Physical Science", "Pinto M"},
    {"Afrikaans", "Platt R"},
    {"Life Science", "Morwe M"},
};

QStringList wordsOf(const QString &text)
{
    static const QRegularExpression gaps(QStringLiteral("[\\s、&,，|]+"));
    return text.split(gaps, Qt::SkipEmptyParts);
}

// What a cell shows that is no whole word of its text ("Educati", "Ma…"),
// and the words of its first part (the course, the classes) it leaves out.
QStringList brokenWords(const QString &text, const QStringList &lines)
{
    QStringList faults;
    const QStringList words = wordsOf(text);
    QStringList shown;
    for (const QString &line : lines)
        shown << wordsOf(line);
    for (const QString &w : shown)
        if (!words.contains(w) && w != QStringLiteral("…"))
            faults << w;
    for (const QString &w : wordsOf(text.section(QLatin1Char('\n'), 0, 0)))
        if (!shown.contains(w))
            faults << QStringLiteral("(%1 left out)").arg(w);
    return faults;
}

// The first cell of the sheet whose text holds `needle`.
QModelIndex cellHolding(const QAbstractItemModel *model, const QString &needle)
{
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString().contains(needle))
                return model->index(r, c);
    return {};
}

// The lines the sheet's painter lays the cell's text in.
template <class TGrid> CellLines::TFitted fittedIn(const TGrid *grid, const QModelIndex &cell)
{
    QString text = cell.data().toString();
    text.remove(QLatin1Char('\r'));
    const QRect room = TSheetBorderDelegate::TextRoom(grid->visualRect(cell));
    return CellLines::Fit(text, cell.data(Qt::FontRole).value<QFont>(), room.size());
}

} // namespace

class SevenDayWeek : public TimetableFixture
{
protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Nine lessons a day on seven days; class 2001's week full of long
        // names; a teacher of five classes at once.
        QString sql =
            S("update school_section_weekly set active = case when id <= 7 then 1 else 0 end;"
              "update school_section_period set active = 1 where id in "
              "(201,202,203,204,205,300,301,302,303,304);"
              "delete from course_timetable where class_id = 2001;"
              "insert into course_teacher(id,name,teacher_group_id) values(4003,'Mr Fitzgerald',7001);");
        for (int k = 0; k < 7; ++k)
            sql += S("insert into course_course(id,name) values(%1,'%2');"
                     "insert into course_teacher(id,name,teacher_group_id) values(%3,'%4',7001);"
                     "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,"
                     "place_all_name,weekly_class_hours) values(%5,2001,'%2','%4','',9);"
                     "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
                     "values(%5,%1,%3,0);")
                       .arg(3101 + k)
                       .arg(S(kCourses[k][0]))
                       .arg(4101 + k)
                       .arg(S(kCourses[k][1]))
                       .arg(6301 + k);
        int slot = 0;
        for (int day = 1; day <= 7; ++day)
            for (int period : {201, 202, 203, 204, 205, 301, 302, 303, 304}) {
                // The school-wide 班会 and the class's 自习 keep their cells.
                if ((period == 302 && day == 5) || (period == 204 && day == 4))
                    continue;
                sql += S("insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                         "class_hours_id) values(2,2001,%1,%2,%3);")
                           .arg(period)
                           .arg(day)
                           .arg(6301 + slot++ % 7);
            }
        for (int k = 0; k < 5; ++k)
            sql +=
                S("insert into school_class(id,name,complete_name,grade_id,sequence) values"
                  "(%1,'SGr10 %2','SGr10 %2 / Motor',1001,%3);"
                  "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,"
                  "place_all_name,weekly_class_hours) values(%4,%1,'Motor Mechanics','Mr Fitzgerald','',1);"
                  "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
                  "values(%4,3101,4003,0);"
                  "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                  "class_hours_id) values(2,%1,203,2,%4);")
                    .arg(2101 + k)
                    .arg(QChar(u'A' + k))
                    .arg(10 + k)
                    .arg(6401 + k);
        exec(sql);
    }

    // 教师课表查询 at the page's size, Mr Fitzgerald chosen.
    void OpenFitzgeraldQuery(std::unique_ptr<Tfrmteacherschedulequery> &v)
    {
        v.reset(CreateForm<Tfrmteacherschedulequery>());
        v->resize(kPage);
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
        QApplication::processEvents();
        const QModelIndexList node = v->DBTree->model()->match(
            v->DBTree->model()->index(0, 0), Qt::DisplayRole, S("Mr Fitzgerald"), 1, Qt::MatchRecursive);
        ASSERT_FALSE(node.isEmpty());
        v->DBTree->setCurrentIndex(node.first());
    }
};

// Both halves of 班级教师双表调课 hold a week of seven days: the tree and
// lesson-list panel gives way, so every course of the class reads in whole
// words and every class of the teacher whole, at five days as at seven.
TEST_F(SevenDayWeek, TheClassAndTeacherAdjustmentShowsWholeWords)
{
    // Mr Fitzgerald's five classes stand apart here: five at one period
    // are a clash, which the adjustment grids show as such.
    exec(S(
        "update course_timetable set section_period_id = case class_id when 2102 then 204 when 2103 then 205 "
        "when 2104 then 301 when 2105 then 302 else section_period_id end where class_id between 2102 and "
        "2105;"));
    for (const int days : {7, 5}) {
        SCOPED_TRACE(days);
        exec(S("update school_section_weekly set active = case when id <= %1 then 1 else 0 end;").arg(days));
        std::unique_ptr<Tfrmclassteacherschedule> v(CreateForm<Tfrmclassteacherschedule>());
        v->resize(kPage);
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
        QApplication::processEvents();
        ASSERT_TRUE(v->ClassSide->SelectObject(2001));
        v->ClassSide->LoadLessons();
        ASSERT_TRUE(v->TeacherSide->SelectObject(4003));
        v->TeacherSide->LoadLessons();
        QApplication::processEvents();
        QStringList faults;
        int cells = 0;
        for (TTimetableSide *side : {v->ClassSide, v->TeacherSide}) {
            TScheduleGrid *grid = side->Grid;
            const TScheduleGridUI &ui = grid->GetGridUI();
            const TWeekGridLayout &l = ui.Layout();
            for (int r = l.FixedRows(); r < l.RowCount(); ++r)
                for (int c = l.FixedCols(); c < l.ColCount(); ++c) {
                    int w = 0, p = 0;
                    grid->MapCell(c, r, w, p);
                    const TScheduleGridData *cell = grid->GetCellData().GetCellAt(w, p);
                    if (!l.IsDataRow(r) || l.ColHidden(c) || !cell || cell->ClassHoursId <= 0)
                        continue;
                    QString text = grid->Cells(c, r);
                    text.remove(QLatin1Char('\r'));
                    const QRect room = ui.DataTextRoom(c, r, grid->CellRect(c, r), text, grid->font());
                    const CellLines::TFitted fitted = CellLines::Fit(text, grid->font(), room.size());
                    ++cells;
                    for (const QString &f : brokenWords(text, fitted.Lines))
                        faults << QStringLiteral("%1 → %2: %3")
                                      .arg(text, fitted.Lines.join(QLatin1Char('/')), f);
                }
        }
        EXPECT_GE(cells, days * 5) << days;
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                      << faults.mid(0, 20).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Screenshot::notBlank(
            Screenshot::save(v.get(), QStringLiteral("seven_day_week_%1_class_teacher_adjust").arg(days))));
    }
}

// 教师课表查询 of the teacher of five classes at once: the cell keeps the
// course and every class whole on its lines ("SGr10 A / Motor" never parts
// at its inner blanks into "SGr10" and "A").
TEST_F(SevenDayWeek, TheTeacherQueryKeepsTheCourseOfFiveClasses)
{
    std::unique_ptr<Tfrmteacherschedulequery> v;
    ASSERT_NO_FATAL_FAILURE(OpenFitzgeraldQuery(v));
    QApplication::processEvents();
    const QModelIndex five = cellHolding(v->FGrid->model(), S("SGr10 E"));
    ASSERT_TRUE(five.isValid());
    const CellLines::TFitted fitted = fittedIn(v->FGrid, five);
    const QString shown = fitted.Lines.join(QLatin1Char('/'));
    EXPECT_TRUE(fitted.Whole) << shown.toStdString();
    EXPECT_TRUE(fitted.Lines.contains(S("Motor Mechanics")) || shown.contains(S("Motor/Mechanics")))
        << shown.toStdString();
    for (const QString &line : fitted.Lines)
        EXPECT_FALSE(line.endsWith(S("SGr10")) || line.startsWith(S("A /")) || line.contains(S("…")))
            << shown.toStdString();
    for (QChar k = u'A'; k <= u'E'; k = QChar(k.unicode() + 1))
        EXPECT_TRUE(std::any_of(fitted.Lines.cbegin(), fitted.Lines.cend(),
                                [k](const QString &line) { return line.contains(S("SGr10 ") + k); }))
            << k.toLatin1() << ": " << shown.toStdString();
    EXPECT_TRUE(
        Screenshot::notBlank(Screenshot::save(v.get(), QStringLiteral("seven_day_week_teacher_query"))));
}

// The teacher side of 班级教师双表调课 and of 临时代课 shows Mr Fitzgerald's
// five classes at once in a cell of a seven-day week: the class list gives
// up its last lines, ending with "…", so that the course still shows.
TEST_F(SevenDayWeek, TheAdjustmentTeacherCellOfFiveClassesKeepsTheCourse)
{
    const auto adjust = []() -> THandScheduleView * { return CreateForm<Tfrmclassteacherschedule>(); };
    const auto takeover = []() -> THandScheduleView * { return CreateForm<Tfrmcoursetimetabletakeover>(); };
    const struct {
        const char *name;
        std::function<THandScheduleView *()> open;
    } views[] = {{"seven_day_week_adjust_teacher_five_classes", adjust},
                 {"seven_day_week_takeover_teacher_five_classes", takeover}};
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        std::unique_ptr<THandScheduleView> v(view.open());
        v->resize(kPage);
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
        QApplication::processEvents();
        ASSERT_TRUE(v->TeacherSide->SelectObject(4003));
        v->TeacherSide->LoadLessons();
        QApplication::processEvents();
        TScheduleGrid *grid = v->TeacherSide->Grid;
        const TScheduleGridUI &ui = grid->GetGridUI();
        const TWeekGridLayout &l = ui.Layout();
        bool found = false;
        for (int r = l.FixedRows(); r < l.RowCount(); ++r)
            for (int c = l.FixedCols(); c < l.ColCount(); ++c) {
                QString text = grid->Cells(c, r);
                if (!text.contains(S("SGr10 E")))
                    continue;
                found = true;
                text.remove(QLatin1Char('\r'));
                const QRect room = ui.DataTextRoom(c, r, grid->CellRect(c, r), text, grid->font());
                const CellLines::TFitted fitted = CellLines::Fit(text, grid->font(), room.size());
                const QString shown = fitted.Lines.join(QLatin1Char('/'));
                EXPECT_TRUE(fitted.Lines.contains(S("Motor Mechanics")) ||
                            shown.endsWith(S("Motor/Mechanics")))
                    << text.toStdString() << " → " << shown.toStdString();
                // The classes shown read whole, the first of them at least.
                EXPECT_TRUE(fitted.Lines.first().startsWith(S("SGr10 A"))) << shown.toStdString();
                for (const QString &line : fitted.Lines)
                    EXPECT_FALSE(line.endsWith(S("SGr10")) || line.startsWith(S("A /")) ||
                                 line.contains(S("SGr10 …")))
                        << shown.toStdString();
            }
        EXPECT_TRUE(found);
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(v.get(), QString::fromUtf8(view.name))));
    }
}

// With 自动适应行高 ticked the rows grow for every line of a cell: the five
// long class names of one lesson show whole and the course still shows
// below them, the week scrolling instead.
TEST_F(SevenDayWeek, GrownRowsShowTheCourseBelowFiveLongClassNames)
{
    const char *const trades[] = {"Metal", "Motor", "Panel Beating", "Plumbing", "Woodwork"};
    // Every period of the day: a week taller than the screen.
    QString sql =
        S("update school_section_period set active = 1;"
          "update course_class_hours set course_all_name = 'Motor Pr.' where id between 6401 and 6405;");
    for (int k = 0; k < 5; ++k)
        sql += S("update school_class set name = 'SGr10 A %1', complete_name = 'SGr10 A %1' where id = %2;")
                   .arg(S(trades[k]))
                   .arg(2101 + k);
    exec(sql);
    std::unique_ptr<Tfrmteacherschedulequery> v;
    ASSERT_NO_FATAL_FAILURE(OpenFitzgeraldQuery(v));
    v->chkautoheight->setChecked(true);
    QTest::mouseClick(v->btnquery, Qt::LeftButton);
    QApplication::processEvents();
    const QModelIndex five = cellHolding(v->FGrid->model(), S("Woodwork"));
    ASSERT_TRUE(five.isValid());
    v->FGrid->scrollTo(five);
    QApplication::processEvents();
    const CellLines::TFitted fitted = fittedIn(v->FGrid, five);
    const QString shown = fitted.Lines.join(QLatin1Char('/'));
    EXPECT_TRUE(fitted.Whole) << shown.toStdString();
    EXPECT_EQ(fitted.Lines.last().toStdString(), "Motor Pr.") << shown.toStdString();
    // A name wider than the cell at the least size goes on at its blank.
    const QString read = fitted.Lines.join(QLatin1Char(' '));
    for (const char *trade : trades)
        EXPECT_TRUE(read.contains(S("SGr10 A %1").arg(S(trade)))) << trade << ": " << shown.toStdString();
    EXPECT_TRUE(Screenshot::notBlank(
        Screenshot::save(v.get(), QStringLiteral("seven_day_week_teacher_query_grown"))));
}

// The panel keeps its width while the grid's words fit beside it, closes
// when they do not, and stays where the user drags it open again.
TEST_F(SevenDayWeek, TheListPanelGivesWayOnlyToWordsThatNeedIt)
{
    // The view opens on 初一(2)班: 语文 and 张老师.
    exec(S("update school_class set sequence = 99 where id = 2001;"));
    std::unique_ptr<Tfrmclassteacherschedule> v(CreateForm<Tfrmclassteacherschedule>());
    v->resize(kPage);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    TTimetableSide *side = v->ClassSide;
    QSplitter *panels = side->Panels;
    QApplication::processEvents();
    ASSERT_EQ(side->ObjectId(), 2002);
    EXPECT_EQ(panels->sizes().value(0), 260);
    ASSERT_TRUE(side->SelectObject(2001));
    side->LoadLessons();
    QApplication::processEvents();
    EXPECT_EQ(panels->sizes().value(0), 0);
    QSplitterHandle *handle = panels->handle(1);
    EXPECT_FALSE(handle->toolTip().isEmpty());
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(200, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(200, 0));
    QApplication::processEvents();
    const int opened = panels->sizes().value(0);
    EXPECT_GT(opened, 150);
    side->LoadLessons();
    QApplication::processEvents();
    EXPECT_EQ(panels->sizes().value(0), opened);

    // One side over the whole page keeps its panel beside the seven days,
    // a lesson of many names joined by "&" included.
    exec(S("update course_class_hours set course_all_name = 'Assembly&Assembly&Assembly&Assembly' "
           "where id = 6301;"));
    std::unique_ptr<Tfrmclassschedule> single(CreateForm<Tfrmclassschedule>());
    single->resize(kPage);
    single->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(single.get()));
    ASSERT_TRUE(single->ClassSide->SelectObject(2001));
    single->ClassSide->LoadLessons();
    QApplication::processEvents();
    EXPECT_EQ(single->ClassSide->Panels->sizes().value(0), 260);
}
