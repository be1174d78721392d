// The timetable sheets a school works in every day, read on the most common
// school laptop screen (1366 × 768) after the demo school's automatic run,
// without and with a public period: every cell shows its lines whole in
// its own font, no class, course, teacher or place name broken inside
// unless it alone is wider than its cell (then shortened with "…", whole in
// the tooltip), lessons taught together read once, a lesson of forty
// teachers keeps its row readable, the part-of-day captions read whole,
// markers keep out of the text, the totals break only between their items,
// a week taller than its grid scrolls rather than cut, and a refusal said
// at a cell of the last weekday stays on the screen.
#include "../LaptopScreen.h"
#include "CellFaults.h"
#include "ClosedMessages.h"
#include "app/ProgramViews.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "grids/base/HintPopup.h"
#include "grids/base/WeekGridUI.h"
#include "grids/course/CourseGridUI.h"
#include "grids/kinds/SectionGrid.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "reports/ReportRecorder.h"
#include "reports/engine/ReportPainter.h"
#include "rules/side/HandScheduleView.h"
#include "rules/side/TimetableSide.h"
#include "schooldata/calendar/ClassBreakTime.h"
#include "schooldata/calendar/SettingPlanTime.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/frmAutoCourseSchedule.h"
#include "timetable/stats/SchoolHoursViews.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The objects of a side's tree (class or teacher ids), in tree order.
QList<int> objectsOf(TTimetableSide *side)
{
    QList<int> ids;
    TQMemTable &rows = side->TreeRows();
    const int key = rows.FieldIndex(side->KeyField());
    for (int r = 0; key >= 0 && r < rows.RecordCount(); ++r)
        if (const int id = rows.RowValue(r, key).toInt(); id > 0 && !ids.contains(id))
            ids << id;
    return ids;
}

// The last weekday the grid shows.
int lastShownColumn(const TWeekGridLayout &l)
{
    int col = l.ColCount() - 1;
    while (col > 0 && l.ColHidden(col))
        --col;
    return col;
}

QPoint centreOf(TScheduleGrid *grid, int col, int row)
{
    return grid->CellRect(col, row).center();
}

class CellsFit : public LaptopProgramTest
{
protected:
    template <class T> T *open(int id)
    {
        QWidget *form = OpenViewPage(id);
        QTest::qWait(50);
        QApplication::processEvents();
        return qobject_cast<T *>(form);
    }
    void closePages()
    {
        main->Pages()->CloseAllButFirst();
        QApplication::processEvents();
    }
    void picture(QWidget *w, const QString &name)
    {
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(w, name + suffix))) << name.toStdString();
    }
    void note(const QString &view, const QStringList &found)
    {
        for (const QString &f : found)
            faults << suffix + view + QLatin1Char(' ') + f;
    }
    // 开始排课 on every class of the demo school.
    void scheduleEverything()
    {
        auto *run = open<Tfrmautocourseschedule>(100691);
        ASSERT_NE(run, nullptr);
        const QModelIndexList all = run->DBTree->model()->match(
            run->DBTree->model()->index(0, 0), Qt::DisplayRole, S("全部"), 1, Qt::MatchRecursive);
        ASSERT_FALSE(all.isEmpty());
        run->SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
        QTest::mouseClick(run->btnStartSchedule, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 300000));
        closePages();
    }
    // A whole-grade assembly: the first class's lesson of fewest periods
    // names forty teachers.
    void crowdOneLesson()
    {
        QStringList teachers;
        for (int i = 1; i <= 40; ++i)
            teachers << S("年级教师%1").arg(i, 2, 10, QLatin1Char('0'));
        crowded = teachers.join(QLatin1Char('&'));
        TSqlRows first;
        ASSERT_TRUE(dbControl->ProjectConnection(1)->QueryRows(
            QStringLiteral("select h.id from course_class_hours h"
                           " join course_timetable t on t.class_hours_id = h.id and t.schedule_type = 2"
                           " where h.class_id = (select id from school_class where active = 1"
                           " order by sequence, id limit 1)"
                           " order by h.weekly_class_hours, h.id limit 1"),
            first));
        ASSERT_EQ(first.Rows.size(), 1);
        ASSERT_TRUE(dbControl->ProjectConnection(1)->ExecScript(
            QStringLiteral("update course_class_hours set teacher_all_name = '%1' where id = %2;")
                .arg(crowded)
                .arg(first.Rows.first().value(0).toInt())));
    }
    // Every object of the side in turn (at most `most`), its grid checked.
    void checkSide(TTimetableSide *side, const QString &view, int most, int &cells)
    {
        ASSERT_NE(side, nullptr) << view.toStdString();
        int seen = 0;
        for (int id : objectsOf(side)) {
            if (seen++ >= most)
                break;
            ASSERT_TRUE(side->SelectObject(id)) << id;
            side->LoadLessons();
            QApplication::processEvents();
            const int before = int(texts.size());
            const QString where =
                QStringLiteral("%1 %2 %3:")
                    .arg(view, side->IsClassSide() ? S("班级") : S("教师"), side->ObjectName());
            note(where, WeekGridFaults(side->Grid, side->Grid->GetGridUI(), cells, texts));
            // The lesson list beside the grid reads its names whole.
            int rows = 0;
            note(where + S(" 待排课时"),
                 LessonListFaults(
                     side->LessonList,
                     side->IsClassSide()
                         ? QStringList{QStringLiteral("course_all_name"), QStringLiteral("teacher_all_name")}
                         : QStringList{QStringLiteral("class_complete_name"), QStringLiteral("course_name")},
                     160, rows));
            listRows += rows;
            if (!side->IsClassSide() && together.isEmpty() && !texts.mid(before).filter(S("、")).isEmpty()) {
                together = side->ObjectName();
                togetherId = id;
            }
        }
    }
    // A school of Latin names over a week of seven days: classes "SGr10 A"
    // …, long course names, teachers with blanks in their names.
    void latinNamesAndSevenDays()
    {
        ASSERT_TRUE(dbControl->ProjectConnection(1)->ExecScript(QStringLiteral(
            "update school_section_weekly set active = 1 where id <= 7;"
            "update school_class set complete_name = 'SGr1' || (id % 3) || ' ' || char(65 + id % 26);"
            "update course_class_hours set course_all_name = case course_all_name"
            " when '语文' then 'Language Arts' when '数学' then 'Mathematics'"
            " when '英语' then 'English Literature' when '物理' then 'Physics'"
            " when '化学' then 'Chemistry' when '生物' then 'Biology' when '历史' then 'World History'"
            " when '地理' then 'Geography' when '体育' then 'Physical Education'"
            " else 'Motor Skills' end,"
            " teacher_all_name = 'Mr. Teacher ' || id where teacher_all_name not like '年级教师%';")));
    }
    void checkHandViews();
    void checkRefusalAtTheLastWeekday(TTimetableSide *side, const QString &view);
    void checkQueryViews();
    void checkMasterTables();
    void checkSchoolSettings(bool addPublicPeriod);

    QString suffix; // "" or "_public": which pass
    QString crowded;
    QString together; // a teacher with lessons taught together, and her id
    int togetherId = 0;
    QStringList faults, texts;
    int refusals = 0;
    int listRows = 0;
    bool withPrints = true;
};

void CellsFit::checkHandViews()
{
    // Both sides of the two-sheet views, every class and teacher of the
    // adjustment views, the class side of the temporary swap.
    const struct {
        int id;
        const char *picture;
        int most;
    } views[] = {{101101, "cellfit_1358_101101_class_teacher_adjust", 1000},
                 {100601, "cellfit_1358_100601_class_teacher_fixed", 3},
                 {101102, "cellfit_1358_101102_class_adjust", 1000},
                 {101103, "cellfit_1358_101103_teacher_adjust", 1000},
                 {101161, "cellfit_1358_101161_temporary_swap", 1000}};
    for (const auto &v : views) {
        auto *view = open<THandScheduleView>(v.id);
        ASSERT_NE(view, nullptr) << v.id;
        int cells = 0;
        const QString name = QString::number(v.id);
        if (view->ClassSide)
            checkSide(view->ClassSide, name, v.most, cells);
        if (view->TeacherSide)
            checkSide(view->TeacherSide, name, v.most, cells);
        // The demo's timetable fills the views that show it.
        if (v.id != 100601) {
            EXPECT_GT(cells, 100) << v.id;
        }
        if (view->ClassSide) {
            // The class of the crowded lesson.
            view->ClassSide->SelectObject(objectsOf(view->ClassSide).value(0));
            view->ClassSide->LoadLessons();
        }
        if (view->TeacherSide && togetherId > 0) {
            view->TeacherSide->SelectObject(togetherId);
            view->TeacherSide->LoadLessons();
        }
        QApplication::processEvents();
        picture(main.get(), QString::fromLatin1(v.picture));
        if (v.id == 101102) {
            // Its crowded row leaves the week readable: the total row shows.
            TScheduleGrid *grid = view->ClassSide->Grid;
            const QRect total = grid->CellRect(0, grid->RowCount() - 1);
            EXPECT_TRUE(grid->viewport()->rect().contains(total))
                << suffix.toStdString() << " 合计 at " << total.top() << " in " << grid->viewport()->height();
            checkRefusalAtTheLastWeekday(view->ClassSide, name);
        }
        if (v.id == 101101)
            checkRefusalAtTheLastWeekday(view->TeacherSide, name);
        closePages();
    }
}

// A lesson chosen, then a double click on a cell of the last weekday where
// it may not go: the refusal hint lies inside the screen.
void CellsFit::checkRefusalAtTheLastWeekday(TTimetableSide *side, const QString &view)
{
    ASSERT_NE(side, nullptr);
    TScheduleGrid *grid = side->Grid;
    const TWeekGridLayout &l = grid->GetGridUI().Layout();
    const int last = lastShownColumn(l);
    const QRect screen = grid->screen()->availableGeometry();
    for (int id : objectsOf(side)) {
        side->SelectObject(id);
        side->LoadLessons();
        QApplication::processEvents();
        for (int row = l.FixedRows(); row < l.RowCount(); ++row) {
            if (!l.IsDataRow(row) || l.RowHidden(row) || (l.HasTotalRow() && row == l.TotalRow()))
                continue;
            // A lesson of the object in another column, chosen by a click.
            int w = 0, p = 0;
            grid->MapCell(last, row, w, p);
            const TScheduleGridData *target = grid->GetCellData().GetCellAt(w, p);
            if (!target || target->ClassHoursId > 0)
                continue;
            QPoint lesson(-1, -1);
            for (int r = l.FixedRows(); r < l.RowCount() && lesson.x() < 0; ++r)
                for (int c = l.FixedCols(); c < last && lesson.x() < 0; ++c) {
                    int cw = 0, cp = 0;
                    grid->MapCell(c, r, cw, cp);
                    const TScheduleGridData *cell = grid->GetCellData().GetCellAt(cw, cp);
                    if (cell && cell->ClassHoursId > 0 && !l.ColHidden(c))
                        lesson = QPoint(c, r);
                }
            if (lesson.x() < 0)
                continue;
            grid->GetGridUI().HideHint();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, lesson.x(), lesson.y()));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, last, row));
            QApplication::processEvents();
            THintPopup *hint = grid->GetGridUI().Hint();
            if (!hint || !hint->isVisible())
                continue;
            ++refusals;
            EXPECT_TRUE(screen.contains(hint->frameGeometry()))
                << view.toStdString() << " \"" << hint->text().toStdString() << "\" at "
                << hint->frameGeometry().x() << "," << hint->frameGeometry().y() << " "
                << hint->frameGeometry().width() << "×" << hint->frameGeometry().height();
            // The window with the hint where it stands.
            QPixmap whole = main->grab();
            QPainter painter(&whole);
            painter.drawPixmap(hint->pos() - main->mapToGlobal(QPoint(0, 0)), hint->grab());
            painter.end();
            QLabel shot;
            shot.setPixmap(whole);
            shot.setFixedSize(whole.size());
            picture(&shot, QStringLiteral("cellfit_1366_%1_refusal").arg(view));
            return;
        }
    }
}

// The query views: the sheet of one object, and the print of them all.
void CellsFit::checkQueryViews()
{
    auto recorder = std::make_unique<TReportRecorder>();
    TReportRecorder *ui = recorder.get();
    reportService->SetUi(std::move(recorder));
    const struct {
        int id;
        const char *sheetPicture, *printPicture;
    } views[] = {{101141, "cellfit_1358_101141_class_query", "cellfit_print_classes"},
                 {101142, "cellfit_1358_101142_teacher_query", "cellfit_print_teachers"},
                 {101143, "cellfit_1358_101143_place_query", "cellfit_print_places"}};
    for (const auto &v : views) {
        if (!withPrints && v.id != 101142)
            continue;
        auto *query = open<TTimetableQueryView>(v.id);
        ASSERT_NE(query, nullptr) << v.id;
        ASSERT_TRUE(QTest::qWaitFor([&] { return query->isVisible(); }, 10000));
        // The first object of the tree; of teachers, one who teaches
        // classes together.
        QAbstractItemModel *tree = query->DBTree->model();
        QModelIndex node = tree->index(0, 0);
        while (tree->rowCount(node) > 0)
            node = tree->index(0, 0, node);
        const QModelIndexList named = tree->match(tree->index(0, 0), Qt::DisplayRole, together, 1,
                                                  Qt::MatchRecursive | Qt::MatchExactly);
        if (v.id == 101142 && !named.isEmpty())
            node = named.first();
        ASSERT_TRUE(node.isValid());
        query->DBTree->setCurrentIndex(node);
        QTest::mouseClick(query->btnquery, Qt::LeftButton);
        QApplication::processEvents();
        TTimetableSheetView *sheet = query->FGrid;
        int cells = 0, lastShown = -1;
        note(QString::number(v.id), SheetFaults(sheet, *query->Sheet, cells, texts, lastShown));
        EXPECT_GT(cells, 20) << v.id;
        ASSERT_GE(lastShown, 0);
        // The week shows whole or, where its readable rows do not fit,
        // scrolls to its last period.
        const QRect end = sheet->visualRect(sheet->model()->index(lastShown, 2));
        if (!sheet->viewport()->rect().contains(end)) {
            EXPECT_GT(sheet->verticalScrollBar()->maximum(), 0) << v.id;
            std::printf("%d%s: the last period ends at %d in a sheet of %d, scrolled to\n", v.id,
                        qPrintable(suffix), end.bottom(), sheet->viewport()->height());
        }
        picture(main.get(), QString::fromLatin1(v.sheetPicture));
        if (!withPrints) {
            closePages();
            continue;
        }

        // Every object: the tree's top node.
        query->DBTree->setCurrentIndex(tree->index(0, 0));
        QApplication::processEvents();
        ui->Outputs.clear();
        QToolButton *print = query->ToolBar->Button(QStringLiteral("asprint"));
        ASSERT_NE(print, nullptr);
        QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(6, print->height() / 2));
        ASSERT_EQ(ui->Outputs.size(), 1) << v.id;
        const TReportDocument &doc = ui->Outputs.first().Doc;
        ASSERT_FALSE(doc.Pages.isEmpty()) << v.id;
        cells = 0;
        note(QStringLiteral("print %1").arg(v.id), PrintFaults(doc, cells, texts));
        EXPECT_GT(cells, 50) << v.id;
        // The first page that shows lessons taught together, else the first.
        int shown = 0;
        for (int p = 0; p < doc.Pages.size() && shown == 0; ++p)
            for (const TReportItem &item : doc.Pages.at(p).Items)
                if (item.Text.contains(S("、")))
                    shown = p;
        QLabel page;
        page.setPixmap(QPixmap::fromImage(RenderReportPage(doc.Pages.at(shown), 96)));
        page.setFixedSize(page.pixmap().size());
        picture(&page, QString::fromLatin1(v.printPicture));
        closePages();
    }
}

void CellsFit::checkMasterTables()
{
    const struct {
        int id;
        const char *picture;
    } views[] = {{102101, "cellfit_1358_102101_school_classes"},
                 {102102, "cellfit_1358_102102_school_teachers"},
                 {102103, "cellfit_1358_102103_school_places"}};
    for (const auto &v : views) {
        auto *table = open<TSchoolHoursView>(v.id);
        ASSERT_NE(table, nullptr) << v.id;
        QTest::mouseClick(table->btnquery, Qt::LeftButton);
        QApplication::processEvents();
        int cells = 0;
        note(QString::number(v.id), MasterTableFaults(table, cells, texts));
        EXPECT_GT(cells, 20) << v.id;
        picture(main.get(), QString::fromLatin1(v.picture));
        closePages();
    }
}

// 学校基本设置: the school's week grid with its part-of-day captions; with
// addPublicPeriod, a public period is added through its 公共时段 button
// first (written at once).
void CellsFit::checkSchoolSettings(bool addPublicPeriod)
{
    int cells = 0;
    bool opened = false, added = !addPublicPeriod;
    whenModal<TfrmSetttingPlanTime>([&](TfrmSetttingPlanTime *d) {
        opened = true;
        QApplication::processEvents();
        if (addPublicPeriod) {
            whenModal<Tfrmclassbreaktime>([&](Tfrmclassbreaktime *b) {
                b->cbbtimename->setCurrentText(S("课间操"));
                b->cbbpos->setCurrentIndex(2); // after the first morning period
                QTest::mouseClick(b->btnnew, Qt::LeftButton);
                added = b->dsmain->RecordCount() > 0;
                b->close();
            });
            QTest::mouseClick(d->btnbreaktime, Qt::LeftButton);
            QApplication::processEvents();
        }
        TSectionGrid *grid = d->SectionGrid;
        note(S("学校基本设置"), WeekGridFaults(grid, grid->GetGridUI(), cells, texts));
        picture(d, QStringLiteral("cellfit_1366_school_settings"));
        d->reject();
    });
    ShowClassModal("TfrmSetttingPlanTime", false);
    QApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(added);
}

} // namespace

TEST_F(CellsFit, EverySheetReadsWholeOnALaptopScreen)
{
    TClosedMessages reader;
    scheduleEverything();
    ASSERT_FALSE(HasFatalFailure());
    crowdOneLesson();
    ASSERT_FALSE(HasFatalFailure());
    // A class renamed to a name that begins like another's, taught
    // together with a second class.
    ASSERT_TRUE(dbControl->ProjectConnection(1)->ExecScript(
        S("update school_class set complete_name = '初一(10)班实验班' where complete_name = '初一(2)班';")));
    for (const bool publicPeriod : {false, true}) {
        suffix = publicPeriod ? QStringLiteral("_public") : QString();
        checkSchoolSettings(publicPeriod);
        checkHandViews();
        checkQueryViews();
        checkMasterTables();
        ASSERT_FALSE(HasFatalFailure()) << suffix.toStdString();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.mid(0, 60).join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(listRows, 100);
    // Both refusals were seen in both passes.
    EXPECT_EQ(refusals, 4);
    // Lessons taught together read once, their classes joined; the crowded
    // lesson shows where a school reads it.
    EXPECT_TRUE(texts.filter(QStringLiteral("|")).isEmpty())
        << texts.filter(QStringLiteral("|")).mid(0, 10).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(together.isEmpty());
    EXPECT_FALSE(texts.filter(S("年级教师40")).isEmpty());
    EXPECT_FALSE(texts.filter(S("初一(10)班实验班、")).isEmpty());
}

// The same views over a school named in Latin letters with a week of seven
// days, narrower cells: names keep their inner blanks ("SGr10 A"), classes
// and courses read whole in the smaller size the cells allow.
TEST_F(CellsFit, LatinNamesOverSevenDaysReadWhole)
{
    TClosedMessages reader;
    scheduleEverything();
    ASSERT_FALSE(HasFatalFailure());
    latinNamesAndSevenDays();
    ASSERT_FALSE(HasFatalFailure());
    suffix = QStringLiteral("_latin");
    withPrints = false;
    checkHandViews();
    ASSERT_FALSE(HasFatalFailure());
    checkQueryViews();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.mid(0, 60).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(texts.filter(QStringLiteral("SGr1")).isEmpty());
    EXPECT_FALSE(texts.filter(QStringLiteral("Physical Education")).isEmpty());
}
