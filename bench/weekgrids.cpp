// The week grids on the 72-class generated school, scheduled once, with a
// day of 12 lessons over 7 days: the slot-rule grid's layout and first
// paint, a toggle with its write of course.disable.line, and its undo. Each
// figure is the best of three runs.
//   bench_weekgrids
#include "support/BestOf3.h"
#include "support/RuleWorkbookBench.h"
#include "support/ScheduleGridBench.h"
#include "support/ScheduledSchool.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGrid.h"
#include "grids/kinds/DisableFixedGrid.h"
#include "grids/kinds/MutexGrid.h"
#include "grids/kinds/SectionGrid.h"
#include "grids/rules/DisableRules.h"
#include "grids/rules/LimitRules.h"
#include "grids/rules/MutexRules.h"
#include "grids/rules/WeekdayMutexWorkbook.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "shell/exchange/frmExportXLS.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>
#include <QListWidget>
#include <QUndoStack>

#include <cstdio>
#include <memory>

namespace
{

// The course_disable row main inserts by hand under this id owns the lines the slot-rule grid
// writes. The grid's writes, its read-back and the count at the end of main all filter on it, so
// they must use the same value.
constexpr int kRuleId = 9001;

// A class's forbidden slots, written at once as the per-object grid does.
class TBenchDisableGrid : public TCourseGrid
{
public:
    // Both codes are set before main calls LoadAndBuild. The object code is the same number as the
    // disable_type of the rule main inserts.
    TBenchDisableGrid()
    {
        GetCellData().SetKindCode(CourseGridKind::DisableFixed);
        GetCellData().SetObjectCode(1002);
    }

protected:
    // The brush gets the same value whatever cell is clicked, so the timed toggles differ only in
    // their slot.
    bool CellClick(int, int, int) override
    {
        GetCellData().SetBrushInt(QStringLiteral("disable_type"), 1);
        return false;
    }
    // Sends one document with a group per changed cell, so a change of several cells costs a
    // single Execute. A cleared cell is not deleted but written with is_schedule 0, which is why
    // both StoredCellsMatch and the count in main look at the value and not at whether a row
    // exists.
    bool AfterCellChange(const QList<TCourseGridData> &cells, int, int, QString &message) override
    {
        TRemoteApi api;
        api.ResetRequest();
        for (const TCourseGridData &rec : cells) {
            api.AddGroup(QStringLiteral("course.disable.line"));
            // The condition names the same rule, period and weekday that are set as data below.
            // The two must agree, or a line found for one slot would be rewritten as another.
            api.AddCheck(QStringLiteral("order_id=%1 and section_period_id=%2 and weekly_id=%3")
                             .arg(kRuleId)
                             .arg(rec.section_period_id)
                             .arg(rec.weekly_id),
                         true);
            api.SetDataInt(QStringLiteral("order_id"), kRuleId);
            api.SetDataInt(QStringLiteral("section_period_id"), rec.section_period_id);
            api.SetDataInt(QStringLiteral("weekly_id"), rec.weekly_id);
            // A cell whose mark is not the rule's own is stored as 0, even if its is_schedule is
            // 1, so that marks from elsewhere do not become lines of this rule.
            api.SetDataInt(QStringLiteral("is_schedule"),
                           rec.disable_type == CourseMark::Own ? rec.is_schedule : 0);
        }
        return api.Execute(message, true, false) > 0;
    }
    // Reads the lines back in one query and compares them with what AfterCellChange would have
    // written. The index given back points into expected; a failed query also answers false, with
    // the index left at 0.
    bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering) override
    {
        // One bracketed pair per cell: period 301 on weekdays 1 and 2 gives (section_period_id=301
        // and weekly_id=1) or (section_period_id=301 and weekly_id=2). The outer brackets in the
        // query keep these alternatives within the one rule.
        QStringList slotWhere;
        for (const TCourseGridData &rec : expected)
            slotWhere << QStringLiteral("(section_period_id=%1 and weekly_id=%2)")
                             .arg(rec.section_period_id)
                             .arg(rec.weekly_id);
        TRemoteApi api;
        api.ClearQuery();
        api.AddQueryWhere(
            QStringLiteral("order_id=%1 and (%2)").arg(kRuleId).arg(slotWhere.join(QStringLiteral(" or "))));
        api.AddQueryModel(QStringLiteral("course.disable.line"));
        api.AddQueryFields(QStringLiteral("section_period_id,weekly_id,is_schedule"));
        TQMemTable lines;
        QString msg;
        firstDiffering = 0;
        if (!api.Query({&lines}, msg, false))
            return false;
        for (int i = 0; i < expected.size(); ++i) {
            // A slot with no line counts as 0, the same as a line switched off, so a cell that was
            // never marked still matches.
            int stored = 0;
            // The query sets no order, so the lines are searched from the start for every expected
            // cell rather than walked in step with the list.
            for (lines.First(); !lines.Eof(); lines.Next())
                if (lines.FieldByName(QStringLiteral("section_period_id"))->AsInteger() ==
                        expected[i].section_period_id &&
                    lines.FieldByName(QStringLiteral("weekly_id"))->AsInteger() == expected[i].weekly_id)
                    stored = lines.FieldByName(QStringLiteral("is_schedule"))->AsInteger();
            const TCourseGridData &e = expected[i];
            // The same expression as in AfterCellChange; a change to one has to be made in the
            // other, or correct writes would be reported as differing.
            if (stored != (e.disable_type == CourseMark::Own ? e.is_schedule : 0)) {
                firstDiffering = i;
                return false;
            }
        }
        return true;
    }
};

// The i-th lesson cell of the grid, row by row.
bool LessonCell(TCourseGrid &grid, int i, int &weekdayIndex, int &periodIndex)
{
    // Counts the cells that hold a record, from 0. With i = 2 the first two such cells are passed
    // over and the third is answered.
    int n = 0;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) {
            int w = 0, p = 0;
            grid.MapCell(col, row, w, p);
            TCourseGridData rec;
            // The order of the two tests matters: n grows only when the cell has a record, so
            // cells without one do not use up a number.
            if (!grid.GetCellData().GetCellByIndex(w, p, rec) || n++ < i)
                continue;
            weekdayIndex = w;
            periodIndex = p;
            return true;
        }
    // Past the last lesson cell the two indexes are left untouched. The false is what ends the
    // loops that call this with a growing i.
    return false;
}

// The school settings dialog's OK: settings, weekdays, periods and the
// school-wide marks of the same 12-lesson day (every fifth slot marked).
void BenchSectionSaveAll()
{
    TSectionGrid grid;
    QListWidget weekdays;
    grid.resize(1000, 640);
    grid.LoadWeekdayList(&weekdays, false);
    // Every weekday is checked before the list goes to ApplyPlanSettings, so that the plan covers
    // all the days listed.
    for (int i = 0; i < weekdays.count(); ++i)
        weekdays.item(i)->setCheckState(Qt::Checked);
    grid.ApplyPlanSettings(1, 2, 5, 4, 0, &weekdays, true, false, false);
    // Set before the toggles below: it answers the mark type in code, with the same type for each
    // mark.
    grid.OnGetMarkType = [](int &value, QString &) { value = 1; };
    int marks = 0;
    // LessonCell returning false ends the loop. A grid of 84 lesson cells, say, would be marked at
    // 0, 5, 10 and so on to 80, which makes 17 marks.
    for (int i = 0, w = 0, p = 0; LessonCell(grid, i, w, p); i += 5, ++marks)
        grid.ToggleAt(w, p, 2);
    bool saved = true;
    // SaveAll stands left of the &&, so it runs in each round even after an earlier one failed;
    // otherwise a failed save would leave the later rounds timing nothing.
    const double save = BestOf3({}, [&] { saved = grid.SaveAll() && saved; });
    std::printf("school day plan, %d marks:\n", marks);
    std::printf("  SaveAll                  %7.2f ms  (target < 200 ms)%s\n", save, saved ? "" : "  FAILED");
}

// One class rule per class, each with its class and three forbidden slots,
// in one document; answers the class rules in their display order.
QList<int> AddClassRules(QString &msg)
{
    TRemoteApi api;
    TQMemTable classes;
    api.ClearQuery();
    // The order by travels in the where text. It fixes which class gets which n below, and so
    // which weekdays its rule forbids.
    api.AddQueryWhere(QStringLiteral("1=1 order by id"));
    api.AddQueryModel(QStringLiteral("school.class"));
    api.AddQueryFields(QStringLiteral("id,name"));
    if (!api.Query({&classes}, msg, false))
        return {};
    api.ResetRequest();
    int n = 0;
    for (classes.First(); !classes.Eof(); classes.Next(), ++n) {
        // The new rule's id is not known while the document is built, so no order_id is set here;
        // the two subgroups only name it as their linking column.
        api.AddGroup(QStringLiteral("course.disable"), QStringLiteral("one2many"));
        api.AddInsert();
        api.SetDataString(QStringLiteral("name"), classes.FieldByName(QStringLiteral("name"))->AsString());
        api.SetDataInt(QStringLiteral("disable_type"), DisableKind::Class);
        api.AddSubGroup(QStringLiteral("course.disable.object"), QStringLiteral("order_id"));
        api.AddSubRecordInsert();
        api.SetSubRecordInt(QStringLiteral("class_id"),
                            classes.FieldByName(QStringLiteral("id"))->AsInteger());
        api.AddSubGroup(QStringLiteral("course.disable.line"), QStringLiteral("order_id"));
        // The weekday moves on with the class and with the line, wrapping after 7. For n = 5 the
        // slots are period 301 on weekday 6, 302 on 7 and 303 on 1.
        for (int k = 0; k < 3; ++k) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("section_period_id"), 301 + k);
            api.SetSubRecordInt(QStringLiteral("weekly_id"), (n + k) % 7 + 1);
            api.SetSubRecordInt(QStringLiteral("is_schedule"), 1);
        }
    }
    if (api.Execute(msg, true, false) <= 0)
        return {};
    // The ids come from a fresh load of the rule list, not from the insert, so the answer holds
    // whatever rules that list shows, in its order. An empty answer means a failure or no rules.
    TQMemTable list;
    QList<int> ids;
    if (!LoadDisableRuleList(api, list, DisableKind::Class))
        return {};
    for (list.First(); !list.Eof(); list.Next())
        ids << list.FieldByName(QStringLiteral("id"))->AsInteger();
    return ids;
}

// The class rule grid of the rule views: opening on a rule with its first
// paint, switching to another rule, and a toggle with its write.
bool BenchDisableFixedGrid(QString &msg)
{
    const QList<int> rules = AddClassRules(msg);
    // Four rules are enough for one to open on and a different one for each of the three timed
    // switches.
    if (rules.size() < 4) {
        // An empty list can come back without a message, and main prints msg as the only reason
        // for stopping.
        if (msg.isEmpty())
            msg = QStringLiteral("no class rules");
        return false;
    }
    // Held outside the timed steps: the grid built in the last opening run is the one switched and
    // toggled below. The reset in the untimed step keeps the old grid's destruction out of the
    // figure.
    std::unique_ptr<TDisableFixedGrid> grid;
    const double open =
        BestOf3([&] { grid.reset(); },
                [&] {
                    grid = std::make_unique<TDisableFixedGrid>();
                    grid->SetShowTotals(true);
                    grid->resize(1000, 640);
                    grid->SetRuleSource(QStringLiteral("course.disable.line"), QStringLiteral("order_id"),
                                        QStringLiteral("班级"), DisableKind::Class);
                    grid->SelectObject(rules.at(0), QStringLiteral("1班"));
                    grid->show();
                    // repaint draws at once, while update would only queue the paint and leave it
                    // out of the measured time.
                    grid->viewport()->repaint();
                });
    int next = 1;
    const double select = BestOf3({}, [&] {
        // The counter lives outside the lambda, so the three runs choose rules 1, 2 and 3 and none
        // selects the rule already shown.
        grid->SelectObject(rules.at(next++ % rules.size()), QStringLiteral("班级"));
        grid->viewport()->repaint();
    });
    // Counts only the rule's own marks that are switched on, on the rule the last switch chose;
    // school-wide marks are left out.
    int shown = 0;
    for (const TCourseGridData &rec : grid->GetCellData().Cells())
        shown += rec.disable_type == CourseMark::Own && rec.is_schedule > 0 ? 1 : 0;
    // Kept across the runs, so each one goes on after the slot toggled before and sets a new mark
    // instead of taking back the last.
    int cellNo = 0;
    const double toggle = BestOf3({}, [&] {
        int w = 0, p = 0;
        TCourseGridData rec;
        // A slot free of a school-wide mark.
        while (LessonCell(*grid, cellNo++, w, p))
            if (grid->GetCellData().GetCellByIndex(w, p, rec) && !TCourseCellData::IsSchoolMarked(rec))
                break;
        grid->ToggleAt(w, p, 2);
    });
    std::printf("class rule grid, %lld class rules, %d own marks on the last one chosen:\n",
                qlonglong(rules.size()), shown);
    std::printf("  open and paint           %7.2f ms  (target < 300 ms)\n", open);
    std::printf("  switch rule              %7.2f ms  (target < 100 ms)\n", select);
    // The number printed as written is the count of the grid's undo stack, not one read from the
    // database.
    std::printf("  toggle with its write    %7.2f ms  (target < 30 ms)  %d written\n", toggle,
                grid->UndoStack().count());
    return true;
}

// Teacher exclusion rules of pairs of the school's teachers, then the
// exclusion grid opening on one with its first paint, a switch to another
// rule and a toggle with its write.
bool BenchMutexGrid(QString &msg)
{
    TRemoteApi api;
    TQMemTable teachers;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("1=1 order by id"));
    api.AddQueryModel(QStringLiteral("course.teacher"));
    api.AddQueryFields(QStringLiteral("id as teacher_id,name as teacher_name"));
    // Four rules of two teachers each use rows 0 to 7, hence at least eight.
    if (!api.Query({&teachers}, msg, false) || teachers.RecordCount() < 8) {
        if (msg.isEmpty())
            msg = QStringLiteral("too few teachers");
        return false;
    }
    QList<int> rules;
    for (int r = 0; r < 4; ++r) {
        // Only group is opened and given records; none is passed on as prepared, for a rule with a
        // single set of teachers.
        TQMemTable group, none;
        PrepareMutexObjectDataset(MutexKind::TeacherSlot, group, none);
        group.Open();
        // Rule r takes rows 2r and 2r+1, so r = 2 pairs the teachers of rows 4 and 5 and no
        // teacher is in two of these rules. Columns 0 and 1 are the id and the name, in the order
        // of the query's fields.
        for (int k = 0; k < 2; ++k)
            group.AppendRecord(
                {0, 0, teachers.RowValue(2 * r + k, 0), teachers.RowValue(2 * r + k, 1), 0, QString()});
        // Set again on each pass, since the same api object has been through the previous save and
        // list load.
        api.EditMode = false;
        if (!SaveMutexRule(api, MutexKind::TeacherSlot, group, none, r, false, false, true, msg))
            return false;
        TQMemTable list;
        LoadMutexRuleList(api, list, MutexKind::TeacherSlot);
        // The new rule's id is read from the last record of the reloaded list, which relies on
        // that list ending with the rule just saved.
        list.Last();
        rules << list.FieldByName(QStringLiteral("id"))->AsInteger();
    }
    std::unique_ptr<TMutexGrid> grid;
    const double open =
        BestOf3([&] { grid.reset(); },
                [&] {
                    grid = std::make_unique<TMutexGrid>();
                    grid->resize(1000, 640);
                    // The source and kind of rule are set before SelectGroup, which loads by them.
                    grid->SetRuleSource(QStringLiteral("course.mutex.line"), MutexKind::TeacherSlot);
                    grid->SelectGroup(rules.at(0), QStringLiteral("互斥组"), 0, 0);
                    grid->show();
                    grid->viewport()->repaint();
                });
    int next = 1;
    const double select = BestOf3({}, [&] {
        grid->SelectGroup(rules.at(next++ % rules.size()), QStringLiteral("互斥组"), 0, 0);
        grid->viewport()->repaint();
    });
    int cellNo = 0;
    const double toggle = BestOf3({}, [&] {
        int w = 0, p = 0;
        TCourseGridData rec;
        while (LessonCell(*grid, cellNo++, w, p))
            if (grid->GetCellData().GetCellByIndex(w, p, rec) && !TCourseCellData::IsSchoolMarked(rec))
                break;
        grid->ToggleAt(w, p, 2);
    });
    std::printf("exclusion grid, %lld teacher rules:\n", qlonglong(rules.size()));
    std::printf("  open and paint           %7.2f ms  (target < 300 ms)\n", open);
    std::printf("  switch rule              %7.2f ms  (target < 100 ms)\n", select);
    std::printf("  toggle with its write    %7.2f ms  (target < 30 ms)  %d written\n", toggle,
                grid->UndoStack().count());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this has to come before it;
    // the grids then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScheduledSchool school;
    QString msg;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("school: %d classes written in %lld ms, scheduled in %lld ms (%d lesson-periods placed)\n",
                school.Classes(), qlonglong(school.WriteMs()), qlonglong(school.ScheduleMs()),
                school.Placed());
    // Runs before the script below changes the active periods and weekdays, so it measures the
    // school as it was scheduled.
    RunScheduleGridBench(school);
    // 12 lessons a day (1 reading, 5 morning, 4 afternoon, 2 evening study)
    // with their breaks, 7 days, weekdays across the columns; one class rule.
    if (!school.Db().ProjectConnection(1)->ExecScript(
            QStringLiteral("update school_section_period set active=case when id in "
                           "(101,201,202,203,204,205,300,301,302,"
                           "303,304,500,501,502) then 1 else 0 end;"
                           "update school_section_weekly set active=1 where id<=7;"
                           "delete from res_config where keyname='ascoursegrid';"
                           "insert into res_config(keyname,keyvalue) values('ascoursegrid','datecol');"
                           "insert into course_disable(id,name,disable_type) values(%1,'1班',1002);")
                .arg(kRuleId),
            &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }

    std::unique_ptr<TBenchDisableGrid> grid;
    const double layout = BestOf3(
        [&] {
            grid = std::make_unique<TBenchDisableGrid>();
            grid->resize(1000, 640);
            grid->show();
            // The events caused by showing the window are handled in the untimed step, so that the
            // figure covers only the load, the layout and the paint.
            QApplication::processEvents();
        },
        [&] {
            grid->LoadAndBuild();
            grid->RefreshAfterChange(true);
            grid->viewport()->repaint();
        });
    // Ends at the first index without a cell, which is the number of lesson cells.
    int lessons = 0;
    for (int w = 0, p = 0; LessonCell(*grid, lessons, w, p);)
        ++lessons;

    // The three runs toggle lesson cells 0, 1 and 2, each a different slot, leaving three steps
    // for the undo runs.
    int next = 0;
    const double toggle = BestOf3({}, [&] {
        int w = 0, p = 0;
        LessonCell(*grid, next++, w, p);
        grid->ToggleAt(w, p, 2);
    });
    // Has to follow the toggles directly: each of its three runs takes back one of them.
    const double undo = BestOf3({}, [&] { grid->UndoRedo(true); });
    // Undone slots may remain as lines with is_schedule 0, so only values above 0 count as marks;
    // 0 is the expected result.
    TSqlRows marked;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select count(*) from course_disable_line where order_id=%1 and is_schedule>0")
            .arg(kRuleId),
        marked);

    std::printf("slot-rule grid, %d lesson cells (%d rows x %d columns):\n", lessons, grid->RowCount(),
                grid->ColCount());
    std::printf("  layout and first paint   %7.2f ms  (target < 20 ms)\n", layout);
    std::printf("  toggle with its write    %7.2f ms  (target < 30 ms)\n", toggle);
    std::printf("  undo                     %7.2f ms  (target < 30 ms)\n", undo);
    std::printf("  marks left after three toggles and three undos: %d\n",
                marked.Rows.value(0).value(0).toInt());
    if (!BenchDisableFixedGrid(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    if (!BenchMutexGrid(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    // Comes after the two rule grids because it stores a new day plan and school-wide marks, and
    // their toggles look for slots without such marks. A failed save shows in its printed line but
    // does not change the exit code.
    BenchSectionSaveAll();
    if (!BenchLimitImport(school, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    if (!BenchWeekdayMutexExport(school, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    return 0;
}
