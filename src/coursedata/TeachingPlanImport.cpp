// The list layout: one row per class and course.
#include "coursedata/TeachingPlanImport.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/NameText.h"
#include "core/util/StrUtils.h"
#include "coursedata/PlanCells.h"
#include "coursedata/PlanImportSteps.h"
#include "coursedata/TableRows.h"

namespace
{

// Literals here hold Chinese text as UTF-8 bytes, so they are decoded explicitly.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Number columns of the list layout with the names users know them by.
const char *const kNumberLabels[pnCount] = {
    "周课时",           "连堂次数",   "每次连堂节数", "早读周课时",       "早读连堂次数",
    "早读每次连堂节数", "晚修周课时", "晚修连堂次数", "晚修每次连堂节数", "排序"};

// One record split into names. Courses and Teachers pair up by index once their sizes are found
// equal; Groups pairs with Teachers only where those two sizes match.
struct TListRow {
    TClassCells Cells;
    QStringList Courses, Teachers, Groups;
    QString Place;
};

} // namespace

// Works in passes over the same rows: parse, register the named records in the store, then check
// each row and build its plan. Errors are collected instead of ending the run, so one import can
// list the problems of many rows. The store only gathers wanted records; FinishImport gets the api
// to do the writing.
TPlanImportResult ImportTeachingPlan(TRemoteApi &api, const TQMemTable &source, TQwthread *task,
                                     const QStringList &approvedClashes)
{
    TPlanImportReport report(task);
    report.Text(S("开始分析导入数据...."));
    TPlanImportResult failed;
    const TTableRows r(source);
    // A table lacking one of these three columns is turned down before the store is loaded.
    if (r.Col("course_name") < 0 || r.Col("teacher_name") < 0 || r.Col("class_name") < 0) {
        failed.Message = S("导入的数据不是授权计划列表格式");
        report.Text(failed.Message);
        report.Text(S("导入授权计划数据失败"));
        return failed;
    }
    TPlanImportStore store;
    // This exit comes before store.Load, so FinishImport gets a store with nothing loaded, and the
    // report.
    if (ReportNulTexts(source, 2, report))
        return FinishImport(api, store, report, false, approvedClashes);
    if (!store.Load(api, failed.Message)) {
        report.Text(failed.Message);
        report.Text(S("导入授权计划数据失败"));
        return failed;
    }

    const int cCourse = r.Col("course_name"), cTeacher = r.Col("teacher_name"),
              cGroup = r.Col("teacher_group_name"), cPlace = r.Col("place_name"),
              cMax = r.Col("class_max_count");
    QVector<TListRow> rows;
    // Runs parallel to rows: index i means the same record in rows, cells, classOf and placeOf.
    // Skipping a record in just one of them would attach classes or places to the wrong plans.
    QVector<TClassCells> cells;
    rows.reserve(r.Count());
    cells.reserve(r.Count());
    store.PlanRows.reserve(r.Count());
    for (int i = 0; i < r.Count(); ++i) {
        TListRow row;
        // Record 0 is reported as row 2 and record 5 as row 7, since row 1 is the header.
        row.Cells = ReadClassCells(source, i, i + 2);
        row.Courses = SplitPlanNames(r.Value(i, cCourse));
        row.Teachers = SplitPlanNames(r.Value(i, cTeacher));
        row.Groups = SplitPlanNames(r.Value(i, cGroup));
        row.Place = CleanName(r.Text(i, cPlace));
        rows << row;
        cells << row.Cells;
    }
    auto cancelled = [&]() {
        TPlanImportResult c;
        c.Cancelled = true;
        return c;
    };

    // The first group a teacher is named with, over the whole workbook.
    QHash<QString, QString> groupOf;
    QStringList teacherOrder;
    for (const TListRow &row : rows) {
        // With unequal counts no group can be assigned to a teacher: two teachers and one group
        // add nothing here. Such teachers must be known from another row or from the stored data,
        // or the check further down rejects the row.
        if (row.Groups.size() != row.Teachers.size())
            continue;
        for (int k = 0; k < row.Teachers.size(); ++k) {
            if (!groupOf.contains(row.Teachers[k])) {
                groupOf.insert(row.Teachers[k], row.Groups[k]);
                teacherOrder << row.Teachers[k];
            }
        }
    }

    report.Stage(0, S("正在生成教师组导入数据...."));
    AddTeacherGroups(store, teacherOrder, groupOf);
    if (report.Stopped())
        return cancelled();

    report.Stage(1, S("正在生成教师导入数据...."));
    AddTeachers(store, teacherOrder, cells, groupOf);
    if (report.Stopped())
        return cancelled();

    report.Stage(2, S("正在生成学部导入数据...."));
    AddDepartments(store, cells);
    report.Stage(3, S("正在生成年级导入数据...."));
    AddGrades(store, cells);
    if (report.Stopped())
        return cancelled();

    report.Stage(4, S("正在生成班级导入数据...."));
    // Holds one class index per row; a negative one means the class was not resolved and bars the
    // row from becoming a plan.
    const QVector<int> classOf = ResolveClasses(store, cells, report);

    report.Stage(5, S("正在生成课程导入数据...."));
    for (const TListRow &row : rows)
        for (const QString &c : row.Courses)
            store.Course(c, true);

    report.Stage(6, S("正在生成场地导入数据...."));
    // -1 stands for no place and is passed on unchanged into the plan lines.
    QVector<int> placeOf(rows.size(), -1);
    for (int i = 0; i < rows.size(); ++i) {
        // The capacity is checked even where the row names no place. A bad value goes into the
        // report but does not touch the row's own ok flag below.
        const TCellNumber max = ReadWholeNumber(r.Value(i, cMax));
        if (!max.Ok)
            report.Error(rows[i].Cells.SheetRow,
                         QStringLiteral("班级容量【%1】不是整数").arg(TrimControl(r.Text(i, cMax))));
        if (!rows[i].Place.isEmpty())
            placeOf[i] = store.Place(rows[i].Place, max.Value, true);
    }
    if (report.Stopped())
        return cancelled();

    report.Stage(7, S("正在生成授权计划导入数据...."));
    int cNumbers[pnCount];
    for (int n = 0; n < pnCount; ++n)
        cNumbers[n] = r.Col(PlanNumberColumn(n));
    for (int i = 0; i < rows.size(); ++i) {
        const TListRow &row = rows[i];
        const int line = row.Cells.SheetRow;
        // An unresolved class makes the row fail without a further message here. The other checks
        // still run, so a single row can report several errors.
        bool ok = classOf[i] >= 0;
        if (row.Courses.isEmpty()) {
            report.Error(line, S("课程名称为空"));
            ok = false;
        }
        if (row.Teachers.isEmpty()) {
            report.Error(line, S("教师为空"));
            ok = false;
        }
        // Compared only when both lists have names; an empty cell has already been reported above
        // and would otherwise give a second error.
        if (!row.Courses.isEmpty() && !row.Teachers.isEmpty() && row.Courses.size() != row.Teachers.size()) {
            report.Error(line, QStringLiteral("课程数（%1）与教师数（%2）不同")
                                   .arg(row.Courses.size())
                                   .arg(row.Teachers.size()));
            ok = false;
        }
        for (const QString &t : row.Teachers) {
            if (store.Teacher(t) < 0) {
                report.Error(line, QStringLiteral("教师【%1】不存在，且没有教研组，无法创建").arg(t));
                ok = false;
            }
        }
        TWantedPlanRow plan;
        for (int n = 0; n < pnCount; ++n) {
            // A blank cell is neither an error nor a zero: it leaves plan.Numbers[n] as
            // initialised, while a typed 0 is stored as 0.
            const TCellNumber v = ReadWholeNumber(r.Value(i, cNumbers[n]));
            if (!v.Ok) {
                report.Error(
                    line, QStringLiteral("%1【%2】不是整数")
                              .arg(QString::fromUtf8(kNumberLabels[n]), TrimControl(r.Text(i, cNumbers[n]))));
                ok = false;
            } else if (!v.Empty) {
                plan.Numbers[n] = v.Value;
            }
        }
        if (!ok)
            continue;
        plan.SourceRow = line;
        plan.Class = classOf[i];
        plan.CourseText = row.Courses.join(QLatin1Char('&'));
        plan.TeacherText = row.Teachers.join(QLatin1Char('&'));
        // The key is the class plus the joined course text, so course order counts: A&B and B&A
        // differ. If rows 3 and 8 share a key, row 8 is reported as equal to row 3 and dropped.
        // This lookup must precede AddPlanRow, or a row would find itself.
        const int first = store.PlanSourceRow(plan.Class, plan.CourseText);
        if (first >= 0) {
            report.Error(line, QStringLiteral("班级和课程与第%1行相同").arg(first));
            continue;
        }
        if (!row.Groups.isEmpty())
            plan.GroupText = row.Groups.join(QLatin1Char('&'));
        if (!row.Place.isEmpty())
            plan.PlaceText = row.Place;
        // The course count decides this, not a cell. A&B yields lines for weeks 1 and 2 with
        // sequences 1 and 2; a single course yields one line with week 0 and sequence 1.
        const bool multi = row.Courses.size() > 1;
        plan.MultipleWeeks = multi ? 1 : 0;
        for (int k = 0; k < row.Courses.size(); ++k) {
            TWantedLine w;
            w.Course = store.Course(row.Courses[k], false);
            // Indexing Teachers with k is in range because rows with differing counts were skipped
            // above.
            w.Teacher = store.Teacher(row.Teachers[k]);
            w.Place = placeOf[i];
            w.Week = multi ? k + 1 : 0;
            w.Sequence = k + 1;
            plan.Lines << w;
        }
        store.AddPlanRow(plan);
    }
    // A stop with errors already found still goes on to FinishImport, so the errors are not lost
    // behind a plain cancelled result.
    if (report.Stopped() && !report.HasErrors())
        return cancelled();
    return FinishImport(api, store, report, false, approvedClashes);
}
