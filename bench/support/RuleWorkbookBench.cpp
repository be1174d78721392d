/*
 * Times a rule import and a rule export through the dialogs and workbooks a user would go through,
 * on the project open on slot 1. Both benches build their rows from the school's own teachers and
 * weekdays, silence the message and file windows before timing, and queue a zero timer that
 * presses the dialog's button once its event loop runs. A failed preparation ends a bench with
 * false and a message, while a failure inside a timed run clears a flag and shows as FAILED in the
 * printed figures.
 */
#include "support/RuleWorkbookBench.h"

#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/DisableFixedGrid.h"
#include "grids/kinds/MutexGrid.h"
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
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace
{

// The school's teachers (teacher_id, teacher_name) by id and the weekdays'
// names as the rule imports look them up; false with the reason.
bool LoadTeachersAndWeekdays(TQMemTable &teachers, QStringList &days, QString &msg)
{
    TRemoteApi api;
    api.ClearQuery();
    // The condition 1=1 excludes no row; it carries the "order by", so that the same school gives
    // its teachers in the same order and the generated rows repeat from run to run.
    api.AddQueryWhere(QStringLiteral("1=1 order by id"));
    api.AddQueryModel(QStringLiteral("course.teacher"));
    api.AddQueryFields(QStringLiteral("id as teacher_id,name as teacher_name"));
    TQMemTable periods, weekdays;
    if (!api.Query({&teachers}, msg, false) || !OpenPeriodsAndWeekdays(api, periods, weekdays))
        return false;
    for (weekdays.First(); !weekdays.Eof(); weekdays.Next())
        days << weekdays.FieldByName(QStringLiteral("name"))->AsString();
    // Both benches divide by the two counts and pair a teacher with a later one in the list, so an
    // empty list must not get past this point.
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
    // The handlers stay installed after this returns, so whatever runs later in the process is
    // answered silently too, until others are set.
    TMessageWindows windows;
    windows.MessageBox = [](const QString &, const QString &, int) { return ID::OK; };
    windows.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(windows);
    TWorkbookDialogs dialogs;
    // The name is captured by value because the handler is called long after this function and its
    // parameter are gone.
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
    // Printed here because the callers inside timed runs keep only a yes or no and have nowhere to
    // put the text.
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    return false;
}

int CountRows(TScheduledSchool &school, const QString &table)
{
    // With no row in the result, value(0) gives an empty row and then an invalid variant, which
    // converts to 0.
    TSqlRows r;
    school.Db().ProjectConnection(1)->QueryRows(QStringLiteral("select count(*) from %1").arg(table), r);
    return r.Rows.value(0).value(0).toInt();
}
} // namespace

// 1,000 teacher limit rows (one teacher, or two once every teacher has had
// each weekday) written with TXLShelper, then imported: the whole import
// with its dialog confirmed at once, and the rows' write alone from the
// same workbook read into the import table. Each run starts without rules.
void ImportOnceOpen(const QString &file, bool &ok)
{
    // Call this before the code that opens the dialog: that code blocks in the dialog's own event
    // loop, and it is this loop that fires the timer, so the active modal widget is then the
    // import window. `ok` is held by reference and must live until the timer has fired.
    QTimer::singleShot(0, [file, &ok] {
        auto *dlg = qobject_cast<TfrmImportByXLS *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->LoadFile(file)) {
            ok = false;
            // Without the reject, a dialog that could not load its file would wait for a click and
            // the bench would never go on.
            if (dlg)
                dlg->reject();
            return;
        }
        dlg->btnok->click();
    });
}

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
        // The block ends the writing helper's life before the import opens the same file.
        TXLShelper x;
        x.AddSheet(QStringLiteral("Sheet1"));
        const QStringList header{QStringLiteral("限制教师列表"),   QStringLiteral("限制工作日"),
                                 QStringLiteral("工作日最多节数"), QStringLiteral("限制节次"),
                                 QStringLiteral("节次最多节数"),   QStringLiteral("正课排课时段")};
        for (int c = 0; c < header.size(); ++c)
            x.SetCellValue(0, c, header[c], 0);
        for (int i = 0; i < kRows; ++i) {
            // k counts the full rounds through the teachers. With 100 teachers and 5 weekdays,
            // rows 0 to 499 name one teacher each, on weekday k. Row 500 has k = 5, so it starts
            // again at the first weekday and adds a second teacher: (500 + 1 + 5 / 5) % 100 = 2,
            // which pairs teacher 0 with teacher 2.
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
    // ExecSql stands left of && so that the tables are still cleared after an earlier run has
    // failed; the other way round, a failure would leave the old rules in place for the following
    // runs.
    const double whole = BestOf3([&] { ok = ExecSql(school, clear) && ok; },
                                 [&] {
                                     ImportOnceOpen(file, ok);
                                     TRemoteApi api;
                                     ok = ImportCourseLimits(api, QStringLiteral("教师"), 3001) && ok;
                                 });
    // Counted before the second timing clears the tables again. As each run starts empty, this is
    // what the last import alone wrote.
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
        // Columns 2 and 4 hold the two maximum counts and become integer fields, whose size is 0;
        // the others are text of up to 512. The reading loop below has to make the same split.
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
        // Reading counts rows and columns from 1 while SetCellValue above counts from 0: the
        // header is row 1 here, and the first data row, written as row 1, is read as row 2.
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
                                     // The report is replaced in each run, so the printed counts
                                     // belong to the last run while the time is the best one.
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
        // Each round through the teachers pairs them one step further apart, so a new round does
        // not repeat the last one's pairs. With 100 teachers, i = 0 gives 0 and 1, i = 99 gives 99
        // and 0, and i = 100 gives 0 and 2.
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
    // The rules are written once and outside the timing; the export works from the list read back
    // afterwards, which is loaded only if the writing succeeded.
    const TRuleImportReport made = WriteWeeklyMutexRows(api, rows, MutexKind::TeacherWeekday);
    TQMemTable list;
    if (!made.Ok || !LoadMutexRuleList(api, list, MutexKind::TeacherWeekday)) {
        msg = QStringLiteral("weekday rules not written: %1").arg(made.NotesText());
        return false;
    }
    const QString file = school.Path() + QStringLiteral(".weekday.xlsx");
    QuietWorkbookDialogs(file);
    bool ok = true;
    // The old file is removed before each run, so the workbook read back below is the last
    // export's and not one left by an earlier run.
    const double save =
        BestOf3([&] { QFile::remove(file); },
                [&] {
                    // Capturing by reference works because the export does not return before its
                    // dialog has closed, and the timer fires while that dialog is open.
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
    // The export is opened again so that a run which wrote no readable workbook shows as FAILED
    // instead of passing for a fast one.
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
