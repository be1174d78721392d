// The week grids on the 72-class generated school, scheduled once, with a
// day of 12 lessons over 7 days: the slot-rule grid's layout and first
// paint, a toggle with its write of course.disable.line, and its undo. Each
// figure is the best of three runs.
//   bench_weekgrids
#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/timetable/Individual.h"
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
#include "grids/schedule/ScheduleGridData.h"
#include "shell/exchange/frmExportXLS.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

constexpr int kRuleId = 9001;

// A class's forbidden slots, written at once as the per-object grid does.
class TBenchDisableGrid : public TCourseGrid
{
public:
    TBenchDisableGrid()
    {
        GetCellData().SetKindCode(CourseGridKind::DisableFixed);
        GetCellData().SetObjectCode(1002);
    }

protected:
    bool CellClick(int, int, int) override
    {
        GetCellData().SetBrushInt(QStringLiteral("disable_type"), 1);
        return false;
    }
    bool AfterCellChange(const QList<TCourseGridData> &cells, int, int, QString &message) override
    {
        TRemoteApi api;
        api.ResetRequest();
        for (const TCourseGridData &rec : cells) {
            api.AddGroup(QStringLiteral("course.disable.line"));
            api.AddCheck(QStringLiteral("order_id=%1 and section_period_id=%2 and weekly_id=%3")
                             .arg(kRuleId)
                             .arg(rec.section_period_id)
                             .arg(rec.weekly_id),
                         true);
            api.SetDataInt(QStringLiteral("order_id"), kRuleId);
            api.SetDataInt(QStringLiteral("section_period_id"), rec.section_period_id);
            api.SetDataInt(QStringLiteral("weekly_id"), rec.weekly_id);
            api.SetDataInt(QStringLiteral("is_schedule"),
                           rec.disable_type == CourseMark::Own ? rec.is_schedule : 0);
        }
        return api.Execute(message, true, false) > 0;
    }
    bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering) override
    {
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
            int stored = 0;
            for (lines.First(); !lines.Eof(); lines.Next())
                if (lines.FieldByName(QStringLiteral("section_period_id"))->AsInteger() ==
                        expected[i].section_period_id &&
                    lines.FieldByName(QStringLiteral("weekly_id"))->AsInteger() == expected[i].weekly_id)
                    stored = lines.FieldByName(QStringLiteral("is_schedule"))->AsInteger();
            const TCourseGridData &e = expected[i];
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
    int n = 0;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) {
            int w = 0, p = 0;
            grid.MapCell(col, row, w, p);
            TCourseGridData rec;
            if (!grid.GetCellData().GetCellByIndex(w, p, rec) || n++ < i)
                continue;
            weekdayIndex = w;
            periodIndex = p;
            return true;
        }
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
    for (int i = 0; i < weekdays.count(); ++i)
        weekdays.item(i)->setCheckState(Qt::Checked);
    grid.ApplyPlanSettings(1, 2, 5, 4, 0, &weekdays, true, false, false);
    grid.OnGetMarkType = [](int &value, QString &) { value = 1; };
    int marks = 0;
    for (int i = 0, w = 0, p = 0; LessonCell(grid, i, w, p); i += 5, ++marks)
        grid.ToggleAt(w, p, 2);
    bool saved = true;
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
    api.AddQueryWhere(QStringLiteral("1=1 order by id"));
    api.AddQueryModel(QStringLiteral("school.class"));
    api.AddQueryFields(QStringLiteral("id,name"));
    if (!api.Query({&classes}, msg, false))
        return {};
    api.ResetRequest();
    int n = 0;
    for (classes.First(); !classes.Eof(); classes.Next(), ++n) {
        api.AddGroup(QStringLiteral("course.disable"), QStringLiteral("one2many"));
        api.AddInsert();
        api.SetDataString(QStringLiteral("name"), classes.FieldByName(QStringLiteral("name"))->AsString());
        api.SetDataInt(QStringLiteral("disable_type"), DisableKind::Class);
        api.AddSubGroup(QStringLiteral("course.disable.object"), QStringLiteral("order_id"));
        api.AddSubRecordInsert();
        api.SetSubRecordInt(QStringLiteral("class_id"),
                            classes.FieldByName(QStringLiteral("id"))->AsInteger());
        api.AddSubGroup(QStringLiteral("course.disable.line"), QStringLiteral("order_id"));
        for (int k = 0; k < 3; ++k) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("section_period_id"), 301 + k);
            api.SetSubRecordInt(QStringLiteral("weekly_id"), (n + k) % 7 + 1);
            api.SetSubRecordInt(QStringLiteral("is_schedule"), 1);
        }
    }
    if (api.Execute(msg, true, false) <= 0)
        return {};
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
    if (rules.size() < 4) {
        if (msg.isEmpty())
            msg = QStringLiteral("no class rules");
        return false;
    }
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
                    grid->viewport()->repaint();
                });
    int next = 1;
    const double select = BestOf3({}, [&] {
        grid->SelectObject(rules.at(next++ % rules.size()), QStringLiteral("班级"));
        grid->viewport()->repaint();
    });
    int shown = 0;
    for (const TCourseGridData &rec : grid->GetCellData().Cells())
        shown += rec.disable_type == CourseMark::Own && rec.is_schedule > 0 ? 1 : 0;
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
    if (!api.Query({&teachers}, msg, false) || teachers.RecordCount() < 8) {
        if (msg.isEmpty())
            msg = QStringLiteral("too few teachers");
        return false;
    }
    QList<int> rules;
    for (int r = 0; r < 4; ++r) {
        TQMemTable group, none;
        PrepareMutexObjectDataset(MutexKind::TeacherSlot, group, none);
        group.Open();
        for (int k = 0; k < 2; ++k)
            group.AppendRecord(
                {0, 0, teachers.RowValue(2 * r + k, 0), teachers.RowValue(2 * r + k, 1), 0, QString()});
        api.EditMode = false;
        if (!SaveMutexRule(api, MutexKind::TeacherSlot, group, none, r, false, false, true, msg))
            return false;
        TQMemTable list;
        LoadMutexRuleList(api, list, MutexKind::TeacherSlot);
        list.Last();
        rules << list.FieldByName(QStringLiteral("id"))->AsInteger();
    }
    std::unique_ptr<TMutexGrid> grid;
    const double open =
        BestOf3([&] { grid.reset(); },
                [&] {
                    grid = std::make_unique<TMutexGrid>();
                    grid->resize(1000, 640);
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

// The school's teachers (teacher_id, teacher_name) by id and the weekdays'
// names as the rule imports look them up; false with the reason.
bool LoadTeachersAndWeekdays(TQMemTable &teachers, QStringList &days, QString &msg)
{
    TRemoteApi api;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("1=1 order by id"));
    api.AddQueryModel(QStringLiteral("course.teacher"));
    api.AddQueryFields(QStringLiteral("id as teacher_id,name as teacher_name"));
    TQMemTable periods, weekdays;
    if (!api.Query({&teachers}, msg, false) || !OpenPeriodsAndWeekdays(api, periods, weekdays))
        return false;
    for (weekdays.First(); !weekdays.Eof(); weekdays.Next())
        days << weekdays.FieldByName(QStringLiteral("name"))->AsString();
    if (teachers.RecordCount() < 8 || days.size() < 5) {
        msg = QStringLiteral("too few teachers or weekdays");
        return false;
    }
    return true;
}

// No message or text window waits for a click; a workbook is saved as
// saveAs and never opened.
void QuietWorkbookDialogs(const QString &saveAs)
{
    TMessageWindows windows;
    windows.MessageBox = [](const QString &, const QString &, int) { return ID::OK; };
    windows.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(windows);
    TWorkbookDialogs dialogs;
    dialogs.SaveFileName = [saveAs](const QString &, const QString &, const QString &) { return saveAs; };
    dialogs.OpenFile = [](const QString &) { return false; };
    dialogs.HasSpreadsheetProgram = [] { return false; };
    SetWorkbookDialogs(dialogs);
}

bool ExecSql(TScheduledSchool &school, const QString &sql)
{
    QString msg;
    if (school.Db().ProjectConnection(1)->ExecScript(sql, &msg))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    return false;
}

int CountRows(TScheduledSchool &school, const QString &table)
{
    TSqlRows r;
    school.Db().ProjectConnection(1)->QueryRows(QStringLiteral("select count(*) from %1").arg(table), r);
    return r.Rows.value(0).value(0).toInt();
}

// 1,000 teacher limit rows (one teacher, or two once every teacher has had
// each weekday) written with TXLShelper, then imported: the whole import
// with its dialog confirmed at once, and the rows' write alone from the
// same workbook read into the import table. Each run starts without rules.
bool BenchLimitImport(TScheduledSchool &school, QString &msg)
{
    TQMemTable teachers;
    QStringList days;
    if (!LoadTeachersAndWeekdays(teachers, days, msg))
        return false;
    const int n = teachers.RecordCount();
    const QString file = school.Path() + QStringLiteral(".limits.xlsx");
    constexpr int kRows = 1000;
    {
        TXLShelper x;
        x.AddSheet(QStringLiteral("Sheet1"));
        const QStringList header{QStringLiteral("限制教师列表"),   QStringLiteral("限制工作日"),
                                 QStringLiteral("工作日最多节数"), QStringLiteral("限制节次"),
                                 QStringLiteral("节次最多节数"),   QStringLiteral("正课排课时段")};
        for (int c = 0; c < header.size(); ++c)
            x.SetCellValue(0, c, header[c], 0);
        for (int i = 0; i < kRows; ++i) {
            const int k = i / n;
            QString name = teachers.RowValue(i % n, 1).toString();
            if (k >= days.size())
                name +=
                    QStringLiteral(" | ") + teachers.RowValue((i + 1 + k / days.size()) % n, 1).toString();
            const QStringList row{name,
                                  days[k % days.size()],
                                  QString::number(2 + i % 3),
                                  QStringLiteral("任意"),
                                  QStringLiteral("0"),
                                  QStringLiteral("上午")};
            for (int c = 0; c < row.size(); ++c)
                x.SetCellValue(i + 1, c, row[c], 0);
        }
        x.FixedFileMode = true;
        x.FixedFileName = file;
        if (!x.SaveToFile()) {
            msg = x.LastError();
            return false;
        }
    }
    QuietWorkbookDialogs(QString());
    const QString clear = QStringLiteral("delete from course_limit_line; delete from course_limit_object;"
                                         " delete from course_limit;");
    bool ok = true;
    const double whole =
        BestOf3([&] { ok = ExecSql(school, clear) && ok; },
                [&] {
                    QTimer::singleShot(0, [&] {
                        auto *dlg = qobject_cast<TfrmImportByXLS *>(QApplication::activeModalWidget());
                        if (!dlg || !dlg->LoadFile(file)) {
                            ok = false;
                            if (dlg)
                                dlg->reject();
                            return;
                        }
                        dlg->btnok->click();
                    });
                    TRemoteApi api;
                    ok = ImportCourseLimits(api, QStringLiteral("教师"), 3001) && ok;
                });
    const int written = CountRows(school, QStringLiteral("course_limit"));

    // The workbook read into a table of the import's fields.
    const QStringList fields{QStringLiteral("name"),
                             QStringLiteral("weekly_list"),
                             QStringLiteral("weekly_max_count"),
                             QStringLiteral("section_list"),
                             QStringLiteral("section_max_count"),
                             QStringLiteral("schedule_period")};
    TQMemTable rows;
    {
        QList<TFieldDef> defs;
        for (int c = 0; c < fields.size(); ++c)
            defs.append(
                {fields[c], c == 2 || c == 4 ? ftInteger : ftWideString, c == 2 || c == 4 ? 0 : 512, false});
        rows.SetFieldDefs(defs);
        rows.Open();
        TXLShelper x;
        if (!x.LoadFromFile(file)) {
            msg = x.LastError();
            return false;
        }
        x.SelectSheet(1);
        for (int r = 2; r <= x.UsedRowCount(); ++r) {
            rows.Append();
            for (int c = 0; c < fields.size(); ++c) {
                auto *f = rows.FieldByName(fields[c]);
                if (c == 2 || c == 4)
                    f->SetAsInteger(x.GetCellText(r, c + 1).toInt());
                else
                    f->SetAsString(x.GetCellText(r, c + 1));
            }
            rows.Post();
        }
    }
    TRuleImportReport report;
    const double write = BestOf3([&] { ok = ExecSql(school, clear) && ok; },
                                 [&] {
                                     TRemoteApi api;
                                     report = WriteCourseLimitRows(api, rows, 3001);
                                 });
    std::printf("teacher limit workbook, %d rows (%d teachers):\n", kRows, n);
    std::printf("  import with its dialog   %7.2f ms  (target < 1000 ms)  %d rules written%s\n", whole,
                written, ok ? "" : "  FAILED");
    std::printf("  WriteCourseLimitRows     %7.2f ms  %d written, %lld rows left out%s\n", write,
                report.Written, qlonglong(report.Notes.size()), report.Ok ? "" : "  FAILED");
    return true;
}

// 500 teacher weekday exclusion rules (pairs of the school's teachers, one
// weekday each) written by the workbook routine in one document, then all
// of them exported to a workbook with the export dialog confirmed at once.
bool BenchWeekdayMutexExport(TScheduledSchool &school, QString &msg)
{
    TQMemTable teachers;
    QStringList days;
    if (!LoadTeachersAndWeekdays(teachers, days, msg))
        return false;
    const int n = teachers.RecordCount();
    constexpr int kRules = 500;
    TQMemTable rows;
    rows.SetFieldDefs({{QStringLiteral("name"), ftWideString, 512, false},
                       {QStringLiteral("weekly_list"), ftWideString, 512, false},
                       {QStringLiteral("is_class"), ftWideString, 32, false}});
    rows.Open();
    for (int i = 0; i < kRules; ++i) {
        const int a = i % n, b = (i % n + 1 + i / n) % n;
        rows.Append();
        rows.FieldByName(QStringLiteral("name"))
            ->SetAsString(QStringLiteral("<%1>|<%2>")
                              .arg(teachers.RowValue(a, 1).toString(), teachers.RowValue(b, 1).toString()));
        rows.FieldByName(QStringLiteral("weekly_list"))->SetAsString(days[i % days.size()]);
        rows.FieldByName(QStringLiteral("is_class"))->SetAsString(QStringLiteral("否"));
        rows.Post();
    }
    TRemoteApi api;
    const TRuleImportReport made = WriteWeeklyMutexRows(api, rows, MutexKind::TeacherWeekday);
    TQMemTable list;
    if (!made.Ok || !LoadMutexRuleList(api, list, MutexKind::TeacherWeekday)) {
        msg = QStringLiteral("weekday rules not written: %1").arg(made.NotesText());
        return false;
    }
    const QString file = school.Path() + QStringLiteral(".weekday.xlsx");
    QuietWorkbookDialogs(file);
    bool ok = true;
    const double save =
        BestOf3([&] { QFile::remove(file); },
                [&] {
                    QTimer::singleShot(0, [&] {
                        auto *dlg = qobject_cast<TfrmExportXLS *>(QApplication::activeModalWidget());
                        if (!dlg) {
                            ok = false;
                            return;
                        }
                        dlg->AddAll();
                        dlg->btnok->click();
                    });
                    ExportWeeklyMutexRules(api, list, QStringLiteral("教师"), MutexKind::TeacherWeekday);
                });
    TXLShelper x;
    const bool read = x.LoadFromFile(file);
    if (read)
        x.SelectSheet(1);
    std::printf("weekday exclusion rules, %d written (%lld left out), %d listed:\n", made.Written,
                qlonglong(made.Notes.size()), list.RecordCount());
    std::printf("  export to a workbook     %7.2f ms  (target < 1000 ms)  %d sheet rows%s\n", save,
                read ? x.UsedRowCount() : 0, ok && read ? "" : "  FAILED");
    return true;
}

// The timetable grid on the scheduled school as it stands: the working
// timetable's load, a class and a teacher grid loaded with the marks of a
// lesson and their status, the move test from one lesson to every cell of
// a class, and an accepted drop with its checks, write and repaint.
void RunScheduleGridBench(TScheduledSchool &school)
{
    TSqlRows ids;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral(
            "select t.class_id, l.teacher_id from course_timetable t join course_class_hours_line l"
            " on l.order_id=t.class_hours_id where t.schedule_type=2 and t.class_hours_id>0 and"
            " l.teacher_id>0 limit 1"),
        ids);
    const int classId = ids.Rows.value(0).value(0).toInt();
    const int teacherId = ids.Rows.value(0).value(1).toInt();
    std::unique_ptr<TScheduleCore> core;
    const double load =
        BestOf3([&] { core = std::make_unique<TScheduleCore>(); }, [&] { core->LoadTimetable(); });

    TScheduleGrid grid;
    grid.resize(1000, 640);
    grid.SetScheduleCore(core.get());
    grid.SetScheduleMode(ScheduleMode::Scheduled);
    grid.SetShowTotals(true);
    grid.show();
    QApplication::processEvents();
    // The first lesson cell of the class in a regular period and its lesson.
    int lesson = 0, sw = 0, sp = 0;
    auto firstLesson = [&] {
        for (const auto &[key, cell] : grid.GetCellData().Cells()) {
            int timeType = 0;
            grid.GetCellData().GetPeriodInfo(cell->SectionPeriodId, timeType);
            if (cell->ClassHoursId > 0 && timeType >= 2 && timeType <= 4 &&
                grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, sw, sp)) {
                lesson = cell->ClassHoursId;
                return;
            }
        }
    };
    auto showObject = [&](int kind, int id) {
        grid.SetObjectKind(kind);
        grid.ObjectId = id;
        grid.BuildLayout();
        if (kind == ScheduleObject::Class)
            grid.LoadClassTimetable(id);
        else
            grid.LoadTeacherTimetable(id);
        firstLesson();
        int col = 0, row = 0;
        grid.MapCell(sw, sp, col, row);
        grid.SetCurrentCell(col, row);
    };
    auto loadWithMarks = [&](int kind, int id) {
        if (kind == ScheduleObject::Class) {
            grid.LoadClassTimetable(id);
            grid.MarkCandidateCells(lesson);
            grid.ShowClassStatus(id);
        } else {
            grid.LoadTeacherTimetable(id);
            grid.MarkCandidateCells(lesson);
            grid.ShowTeacherStatus(id);
        }
        grid.viewport()->repaint();
    };
    showObject(ScheduleObject::Teacher, teacherId);
    const double teacherLoad = BestOf3({}, [&] { loadWithMarks(ScheduleObject::Teacher, teacherId); });
    showObject(ScheduleObject::Class, classId);
    const double classLoad = BestOf3({}, [&] { loadWithMarks(ScheduleObject::Class, classId); });

    int tested = 0, accepted = 0;
    const double moveTest = BestOf3({}, [&] {
        tested = accepted = 0;
        for (const auto &[key, cell] : grid.GetCellData().Cells()) {
            int dw = 0, dp = 0;
            if (!grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, dw, dp))
                continue;
            grid.CheckMoveAt(sw, sp, dw, dp);
            ++tested;
            accepted += grid.DragAccept() ? 1 : 0;
        }
    });

    // Each run drops the class's first lesson on the first cell that takes it.
    QPoint from, to;
    bool found = false;
    const double drop = BestOf3(
        [&] {
            firstLesson();
            found = false;
            for (const auto &[key, cell] : grid.GetCellData().Cells()) {
                int dw = 0, dp = 0;
                if (!grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, dw, dp))
                    continue;
                grid.CheckMoveAt(sw, sp, dw, dp);
                if (!grid.DragAccept())
                    continue;
                int c = 0, r = 0;
                grid.MapCell(sw, sp, c, r);
                from = QPoint(c, r);
                grid.MapCell(dw, dp, c, r);
                to = QPoint(c, r);
                found = true;
                break;
            }
        },
        [&] {
            if (found)
                grid.SwapCells(from, to);
            grid.viewport()->repaint();
        });

    std::printf("timetable grid, class %d and teacher %d, %d cells:\n", classId, teacherId,
                int(grid.GetCellData().Cells().size()));
    std::printf("  LoadTimetable            %7.2f ms  (target < 400 ms; %d rows left out)\n", load,
                int(core->DroppedRows().size()));
    std::printf("  class load, marks, status %6.2f ms  (target < 50 ms)\n", classLoad);
    std::printf("  teacher load, marks, status %4.2f ms  (target < 50 ms)\n", teacherLoad);
    std::printf("  move test over %d cells   %6.2f ms  (target < 30 ms; %d accepted)\n", tested, moveTest,
                accepted);
    std::printf("  drop, write and repaint  %7.2f ms  (target < 30 ms; %s)\n", drop,
                found ? "accepted" : "no accepted drop found");
}
} // namespace

int main(int argc, char **argv)
{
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
            QApplication::processEvents();
        },
        [&] {
            grid->LoadAndBuild();
            grid->RefreshAfterChange(true);
            grid->viewport()->repaint();
        });
    int lessons = 0;
    for (int w = 0, p = 0; LessonCell(*grid, lessons, w, p);)
        ++lessons;

    int next = 0;
    const double toggle = BestOf3({}, [&] {
        int w = 0, p = 0;
        LessonCell(*grid, next++, w, p);
        grid->ToggleAt(w, p, 2);
    });
    const double undo = BestOf3({}, [&] { grid->UndoRedo(true); });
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
