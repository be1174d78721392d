// The scheduling-rule views on the 72-class generated school, scheduled
// once, with a day of 12 lessons over 7 days and one forbidden-slot group
// per class: opening the class view, a toggle with its write and notice,
// and its undo. Each figure is the best of three runs. Further rule views
// add a function of their own and one call in main.
//   bench_rules
#include "support/BestOf3.h"
#include "support/RuleWorkbookBench.h"
#include "support/ScheduledSchool.h"

#include "controls/CheckComBo.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/notice/Messages.h"
#include "core/xls/XLShelper.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/DisableFixedGrid.h"
#include "grids/kinds/MutexGrid.h"
#include "grids/rules/DisableRules.h"
#include "rules/disable/DisableKinds.h"
#include "rules/disable/DisableRuleView.h"
#include "rules/limit/LimitKinds.h"
#include "rules/limit/LimitRuleList.h"
#include "rules/marks/BatchAddSection.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "rules/mutex/MutexRuleView.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

// Runs several statements as one script on the project connection. On failure it prints the
// database's message and returns false, and the callers then give up their measurement.
bool execScript(TScheduledSchool &school, const QString &sql)
{
    QString msg;
    if (school.Db().ProjectConnection(1)->ExecScript(sql, &msg))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    return false;
}

// 12 lessons a day (1 reading, 5 morning, 4 afternoon, 2 evening study)
// with their breaks, 7 days, weekdays across the columns.
bool UseFullWeek(TScheduledSchool &school)
{
    // The case expression sets the listed periods to 1 and the others to 0, so the result does not
    // depend on which were active before. The 14 ids are the 12 lessons plus 300 and 500. The grid
    // setting is deleted before it is inserted, so it cannot stand in the table twice.
    return execScript(
        school, QStringLiteral("update school_section_period set active=case when id in (101,201,202,203,204,"
                               "205,300,301,302,303,304,500,501,502) then 1 else 0 end;"
                               "update school_section_weekly set active=1 where id<=7;"
                               "delete from res_config where keyname='ascoursegrid';"
                               "insert into res_config(keyname,keyvalue) values('ascoursegrid','datecol');"));
}

// The first free, unmarked lesson slot of the grid from slot number `from`
// on (counted weekday by weekday within each period).
bool FreeSlot(TDisableFixedGrid &grid, int &from, int &weekday, int &period)
{
    TCourseCellData &cells = grid.GetCellData();
    const int periods = cells.Periods().RecordCount();
    // Slot numbers run through the weekdays first: from = 9 gives weekday 9 % 7 = 2 and period 9 /
    // 7 = 1, both counted from 0. A cell that cannot be read or already has a mark is passed over.
    for (; from < periods * 7; ++from) {
        TCourseGridData rec;
        const int w = from % 7, p = from / 7;
        if (cells.GetCellByIndex(w, p, rec) && rec.is_schedule == 0) {
            weekday = w;
            period = p;
            // Moves past the slot handed out, so the next call with the same counter finds another
            // cell. When nothing is free the function returns false and leaves weekday and period
            // as they were.
            ++from;
            return true;
        }
    }
    return false;
}

// Writes the groups, opens the view three times, then toggles and undoes on the view left from the
// last opening. The stored marks are counted at the end as a check that the undos reached the
// database.
void RunDisableViewBench(TScheduledSchool &school)
{
    // One class group per class, each with its class.
    QString sql;
    TSqlRows classes;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select id,name from school_class order by id"), classes);
    // Rule ids count up from 9100, so 72 classes take 9100 to 9171. RunBatchAddBench counts on
    // this range: its rules 9150 to 9152 are among these groups.
    int rule = 9100;
    for (const QVariantList &row : classes.Rows) {
        sql += QStringLiteral(
                   "insert into course_disable(id,name,disable_object_list,disable_type,sequence,active)"
                   " values(%1,'%2','%2',1002,%1,1);"
                   "insert into course_disable_object(order_id,class_id,sequence) values(%1,%3,1);")
                   .arg(rule)
                   .arg(row.value(1).toString())
                   .arg(row.value(0).toInt());
        ++rule;
    }
    if (!execScript(school, sql))
        return;

    // The lookup returns a pointer that is dereferenced at once, so the class kind has to be
    // registered.
    const TDisableKind &kind = *FindDisableKind(DisableKind::Class);
    std::unique_ptr<TDisableRuleView> view;
    // The first function lets the previous view go, apart from the opening, so two views never
    // exist side by side. The view of the third run remains and serves the steps below.
    const double open = BestOf3([&] { view.reset(); },
                                [&] {
                                    view = std::make_unique<TDisableRuleView>(kind);
                                    view->resize(1280, 720);
                                    view->show();
                                    // show() leaves its events pending; handling them here puts
                                    // the first layout and painting into the opening time.
                                    QApplication::processEvents();
                                });
    // Lives outside the lambda so that it moves on from run to run: the three toggles mark three
    // different cells instead of setting and clearing the same one.
    int slot = 0;
    const double toggle = BestOf3({}, [&] {
        int w = 0, p = 0;
        if (FreeSlot(*view->Grid(), slot, w, p))
            view->Grid()->ToggleAt(w, p, 2);
    });
    // Three runs take back the three toggles one by one. This has to follow the toggle
    // measurement, or there would be nothing to undo.
    const double undo = BestOf3({}, [&] { view->btnUndoClick(); });
    TSqlRows marked;
    // Counts the marks of the group shown in the grid. With three toggles and three undos, the
    // count falls back to what the group had before; -1 is printed when the query gave no row.
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select count(*) from course_disable_line where order_id=%1 and is_schedule>0")
            .arg(view->Grid()->RuleId()),
        marked);

    std::printf("forbidden-slot class view, %d groups, %d x %d grid:\n", int(classes.Rows.size()),
                view->Grid()->RowCount(), view->Grid()->ColCount());
    std::printf("  view opens               %7.2f ms  (target < 300 ms)\n", open);
    std::printf("  toggle, write and notice %7.2f ms  (target < 30 ms)\n", toggle);
    std::printf("  undo                     %7.2f ms  (target < 30 ms)\n", undo);
    std::printf("  marks stored afterwards  %d (3 toggles, 3 undone)\n",
                marked.Rows.isEmpty() ? -1 : marked.Rows.first().value(0).toInt());
}

// Batch add of every slot of the week (7 days by 12 lessons) onto a class
// group without marks: the dialog's OK, which reads the marks, leaves out
// the school-wide slots and writes the rest in one batch.
void RunBatchAddBench(TScheduledSchool &school)
{
    // The dialog may ask or report something, and nobody can click in an offscreen run. These
    // replacements answer OK at once and drop longer texts; they stay in force until the empty set
    // near the end.
    TMessageWindows quiet;
    quiet.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
    quiet.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(quiet);
    // The groups come from RunDisableViewBench, so that function has to run first.
    int rule = 9150;
    std::unique_ptr<Tfrmbatchaddsection> dialog;
    const double open = BestOf3([&] { dialog.reset(); },
                                [&] {
                                    dialog.reset(new Tfrmbatchaddsection);
                                    dialog->EnsureCreated();
                                });
    // Each run gets a new dialog and the next rule: 9150, 9151, 9152. Pressing OK again on the
    // same rule would meet the marks of the run before and have less to write.
    const double add = BestOf3(
        [&] {
            dialog.reset(new Tfrmbatchaddsection);
            dialog->EnsureCreated();
            dialog->SetRuleId(rule++);
        },
        [&] { dialog->btnokClick(); });
    // rule was raised after its last use and stands at 9153, so rule - 1 = 9152 is the group of
    // the third run, the one whose marks are counted.
    TSqlRows marked;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select count(*) from course_disable_line where order_id=%1 and is_schedule=1")
            .arg(rule - 1),
        marked);
    SetMessageWindows({});
    // The counts are read from the dialog as it opened, since the bench ticks nothing itself. With
    // 7 weekdays and 12 lessons there are 84 slots, less those the school-wide marks take out.
    std::printf("batch add, %d weekdays x %d lessons:\n", dialog->cbbWeekly->CheckedCount(),
                dialog->cbbSection->CheckedCount());
    std::printf("  dialog opens             %7.2f ms\n", open);
    std::printf("  OK: check and write      %7.2f ms  (target < 100 ms)\n", add);
    std::printf("  marks written            %d\n",
                marked.Rows.isEmpty() ? -1 : marked.Rows.first().value(0).toInt());
}

// The exclusion views: 300 teacher slot groups and 300 course period rules
// of two objects each, a few marks per rule; opening each view, a toggle
// with its write and notice, and its undo.
bool FreeMutexSlot(TMutexGrid &grid, int &from, int &weekday, int &period)
{
    // Walks the slots as FreeSlot does, weekday by weekday within a period, but on a mutex grid,
    // where a cell is free when it has neither a school-wide mark nor a mutex mark. The counter
    // again ends one past the slot found.
    TCourseCellData &cells = grid.GetCellData();
    const int periods = cells.Periods().RecordCount();
    for (; from < periods * 7; ++from) {
        TCourseGridData rec;
        const int w = from % 7, p = from / 7;
        if (cells.GetCellByIndex(w, p, rec) && !TCourseCellData::IsSchoolMarked(rec) && rec.is_mutex == 0) {
            weekday = w;
            period = p;
            ++from;
            return true;
        }
    }
    return false;
}

// Stores 600 rules in one script, then measures the teacher view and the course view in turn. It
// returns without figures when the school has too few objects or the script fails.
void RunMutexViewBench(TScheduledSchool &school)
{
    TSqlRows teachers, courses;
    school.Db().ProjectConnection(1)->QueryRows(QStringLiteral("select id from course_teacher order by id"),
                                                teachers);
    school.Db().ProjectConnection(1)->QueryRows(QStringLiteral("select id from course_course order by id"),
                                                courses);
    // Each rule pairs two neighbours of the list. With a single object the modulo below would pair
    // it with itself.
    if (teachers.Rows.size() < 2 || courses.Rows.size() < 2)
        return;
    QString sql;
    for (int i = 0; i < 600; ++i) {
        // The first 300 rules are teacher groups (type 2001, ids 9300 to 9599), the rest course
        // rules (type 2202, ids 9600 to 9899). The same flag selects the object column and the
        // group index, so these have to change together.
        const bool slot = i < 300;
        const TSqlRows &objects = slot ? teachers : courses;
        // The SQL derives two row ids from each rule id: 9300 gives 900093000 and 900093001. The
        // factor 10 keeps the pair of one rule clear of the next. The two marks fall on different
        // weekdays, for i = 0 on 1 and 4, for i = 6 on 7 and 3.
        const int id = 9300 + i;
        const int a = objects.Rows.at(i % objects.Rows.size()).value(0).toInt();
        // The index wraps round: with 50 teachers, i = 49 pairs the last with the first, and i =
        // 50 starts over with the first two.
        const int b = objects.Rows.at((i + 1) % objects.Rows.size()).value(0).toInt();
        // Row ids far above what the program's id counters hand out.
        sql += QStringLiteral(
                   "insert into course_mutex(id,name,mutex_object_list,mutex_type,sequence,active)"
                   " values(%1,'rule%1','rule%1',%2,%1,1);"
                   "insert into course_mutex_object(id,order_id,group_index,%3) values"
                   "(%1*10+900000000,%1,0,%4),(%1*10+900000001,%1,0,%5);"
                   "insert into course_mutex_line(id,order_id,group_index,section_period_id,weekly_id,"
                   "is_mutex) values(%1*10+900000000,%1,%6,203,%7,1),(%1*10+900000001,%1,%6,302,%8,1);")
                   .arg(id)
                   .arg(slot ? 2001 : 2202)
                   .arg(slot ? QStringLiteral("teacher_id") : QStringLiteral("course_id"))
                   .arg(a)
                   .arg(b)
                   .arg(slot ? 0 : 1 + i % 2)
                   .arg(1 + i % 7)
                   .arg(1 + (i + 3) % 7);
    }
    if (!execScript(school, sql))
        return;

    for (int type : {2001, 2202}) {
        const TMutexRuleKind &kind = *FindMutexRuleKind(type);
        std::unique_ptr<TMutexRuleView> view;
        const double open = BestOf3([&] { view.reset(); },
                                    [&] {
                                        // As in the other view bench, the old view goes in the
                                        // first function and the last one opened stays for the
                                        // toggles.
                                        view.reset(CreateForm<TMutexRuleView>(kind));
                                        view->resize(1280, 720);
                                        view->show();
                                        QApplication::processEvents();
                                    });
        // A view in period mode is toggled on its grid 2, others on grid 1. The reference is taken
        // after the last opening, because each run before replaced the view.
        TMutexGrid &grid = *view->Grid(view->PeriodMode() ? 2 : 1);
        int slot = 0;
        const double toggle = BestOf3({}, [&] {
            int w = 0, p = 0;
            if (FreeMutexSlot(grid, slot, w, p))
                grid.ToggleAt(w, p, 2);
        });
        // Undo is called on the grid that was toggled, so the three calls take back its three
        // marks.
        const double undo = BestOf3({}, [&] { grid.Undo(); });
        // Each rule was stored with two marks, so 2 is the count that shows the toggles were
        // written and taken back.
        TSqlRows marked;
        school.Db().ProjectConnection(1)->QueryRows(
            QStringLiteral("select count(*) from course_mutex_line where order_id=%1 and is_mutex>0")
                .arg(grid.RuleId()),
            marked);
        std::printf("%s, %d rules, %d x %d grid%s:\n", kind.PageCaption, view->dsmain->RecordCount(),
                    grid.RowCount(), grid.ColCount(), view->PeriodMode() ? "s" : "");
        std::printf("  view opens               %7.2f ms  (target < 300 ms)\n", open);
        std::printf("  toggle, write and notice %7.2f ms  (target < 30 ms)\n", toggle);
        std::printf("  undo                     %7.2f ms\n", undo);
        std::printf("  marks stored afterwards  %d (2 stored, 3 toggles, 3 undone)\n",
                    marked.Rows.isEmpty() ? -1 : marked.Rows.first().value(0).toInt());
    }
}

// The teacher limit list over 1,000 stored rules (one teacher and one
// weekday each): the list opening with its query, and 1,000 rows imported
// through the list's "导入" with the dialog confirmed at once (each run
// starts without rules). Messages are answered without waiting.
void RunLimitListBench(TScheduledSchool &school)
{
    TMessageWindows quiet;
    quiet.MessageBox = [](const QString &, const QString &, int) { return ID::OK; };
    quiet.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(quiet);
    TSqlRows teachers, days;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select id,name from course_teacher order by id"), teachers);
    // UseFullWeek has switched on weekdays 1 to 7, so the rules spread over the whole week.
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select id,name from school_section_weekly where active=1 and id<8 order by id"),
        days);
    const int n = int(teachers.Rows.size());
    // Both sizes are used as divisors below, so an empty list has to end the bench here.
    if (n == 0 || days.Rows.isEmpty()) {
        std::fprintf(stderr, "no teachers or weekdays\n");
        return;
    }
    constexpr int kRules = 1000;
    // Lines and objects go before the rules they point to. The script serves twice: ahead of the
    // generated rules and before each import.
    const QString clear = QStringLiteral(
        "delete from course_limit_line; delete from course_limit_object; delete from course_limit;");
    QString sql = clear;
    for (int i = 0; i < kRules; ++i) {
        const int id = 900001 + i;
        // Teacher and weekday each wrap at the end of their own list, so 1,000 rules can be made
        // from shorter lists. The rule ids run from 900001 to 901000.
        const QVariantList &t = teachers.Rows[i % n];
        const QVariantList &d = days.Rows[i % days.Rows.size()];
        sql += QStringLiteral(
                   "insert into course_limit(id,limit_type,name,weekly_list,weekly_max_count,section_list,"
                   "section_max_count,schedule_period,sequence,active) values(%1,3001,'%2','%3',2,"
                   "'任意',0,'morning',%4,1);"
                   "insert into course_limit_object(order_id,teacher_id) values(%1,%5);"
                   "insert into course_limit_line(order_id,weekly_id,section_period_id,is_limit,"
                   "sequence) values(%1,%6,0,1,1);")
                   .arg(id)
                   .arg(t.value(1).toString(), d.value(1).toString())
                   .arg(i + 1)
                   .arg(t.value(0).toInt())
                   .arg(d.value(0).toInt());
    }
    if (!execScript(school, sql))
        return;
    std::unique_ptr<TLimitRuleList> list;
    int shown = 0;
    const double open = BestOf3([&] { list.reset(); },
                                [&] {
                                    list.reset(CreateForm<TLimitRuleList>(TeacherLimitKind()));
                                    // Read straight after creation: the list loads its rules while
                                    // it opens, so the query is part of the figure.
                                    shown = list->MainData->RecordCount();
                                });

    // The same rules as a workbook of the list's own export layout.
    const QString file = school.Path() + QStringLiteral(".limitlist.xlsx");
    {
        // The block ends the helper's life before the import opens the file it wrote.
        TXLShelper x;
        x.AddSheet(QStringLiteral("Sheet1"));
        const QStringList header{QStringLiteral("限制教师列表"),   QStringLiteral("限制工作日"),
                                 QStringLiteral("工作日最多节数"), QStringLiteral("限制节次"),
                                 QStringLiteral("节次最多节数"),   QStringLiteral("正课排课时段")};
        for (int c = 0; c < header.size(); ++c)
            x.SetCellValue(0, c, header[c], 0);
        for (int i = 0; i < kRules; ++i) {
            // Distinct rows: a teacher with a weekday, then with a second teacher.
            const int k = i / n;
            QString name = teachers.Rows[i % n].value(1).toString();
            if (k >= days.Rows.size())
                name += QStringLiteral(" | ") + teachers.Rows[(i + 1 + k) % n].value(1).toString();
            // The cells stand in the order of the header above; a change to one list needs the
            // same change to the other.
            const QStringList row{name,
                                  days.Rows[k % days.Rows.size()].value(1).toString(),
                                  QStringLiteral("2"),
                                  QStringLiteral("任意"),
                                  QStringLiteral("0"),
                                  QStringLiteral("上午")};
            // Row 0 holds the header, so rule i goes into row i + 1.
            for (int c = 0; c < row.size(); ++c)
                x.SetCellValue(i + 1, c, row[c], 0);
        }
        // Mode and name have to be set before SaveToFile, which then writes to the path the import
        // is given.
        x.FixedFileMode = true;
        x.FixedFileName = file;
        if (!x.SaveToFile()) {
            std::fprintf(stderr, "%s\n", qPrintable(x.LastError()));
            return;
        }
    }
    bool ok = true;
    // Emptying the tables is the first function, apart from the import itself, and happens before
    // each run, so each import starts from the same state. The script stands left of && and thus
    // runs even after a failure.
    const double import = BestOf3([&] { ok = execScript(school, clear) && ok; },
                                  [&] {
                                      // Has to come before the action: the call below opens the
                                      // import dialog, and this helper is what supplies the file
                                      // and confirms it.
                                      ImportOnceOpen(file, ok);
                                      list->Actions.Call(QStringLiteral("asimport"));
                                  });
    std::printf("teacher limit list, %d rules:\n", shown);
    std::printf("  list opens               %7.2f ms  (target < 200 ms)\n", open);
    std::printf("  import of %d rows        %7.2f ms  (target < 1000 ms)  %d rules listed%s\n", kRules,
                import, list->MainData->RecordCount(), ok ? "" : "  FAILED");
    // The list goes while the quiet message windows are still in place, so a message raised by its
    // closing would not wait for an answer.
    list.reset();
    SetMessageWindows({});
}

} // namespace

int main(int argc, char **argv)
{
    // Needed before QApplication, which chooses its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScheduledSchool school;
    QString msg;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("school: %d classes written in %lld ms, scheduled in %lld ms\n", school.Classes(),
                qlonglong(school.WriteMs()), qlonglong(school.ScheduleMs()));
    // Follows the scheduling in Make, so the timetable is the one of the school's own week, and
    // comes before the views, which read the active periods and weekdays when they open.
    if (!UseFullWeek(school))
        return 1;
    // The order matters for the first two: the batch add writes to groups this call inserts.
    RunDisableViewBench(school);
    RunBatchAddBench(school);
    RunMutexViewBench(school);
    RunLimitListBench(school);
    return 0;
}
