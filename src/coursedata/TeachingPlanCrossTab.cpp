// The cross-tab layout: the header row names the courses of each column
// pair, one row per class holds the teachers and the weekly lesson counts.
#include "coursedata/TeachingPlanImport.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/PlanCells.h"
#include "coursedata/PlanImportSteps.h"
#include "coursedata/TableRows.h"

#include <QSet>

#include <algorithm>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One numbered column pair, course_name_n and course_num_n. Courses keeps the order of the header
// cell, since teachers are matched to it by position.
struct TPair {
    int NameCol = -1, NumCol = -1;
    QStringList Courses; // header pieces
};

struct TTeacherPiece {
    QString Name;
    int Marker = 0; // 1 single weeks, 2 double weeks
};

// Keeps the order of the names in the cell. A piece can end up with an empty name, which the plan
// stage reports.
QVector<TTeacherPiece> teacherPieces(const QVariant &cell)
{
    QVector<TTeacherPiece> pieces;
    for (const QString &p : SplitPlanNames(cell)) {
        TTeacherPiece t;
        t.Name = StripWeekMarker(p, t.Marker);
        pieces << t;
    }
    return pieces;
}

} // namespace

// Fills the store in stages that build on each other: courses, groups, teachers, departments,
// grades, classes and finally the plan rows that refer to them by index. Faults in a cell are
// reported and the loop goes on, so one run lists the problems of the whole table. A wrong layout
// or a failed load returns `failed`; a stop between stages returns a cancelled result.
TPlanImportResult ImportTeachingPlanCrossTab(TRemoteApi &api, const TQMemTable &source, TQwthread *task,
                                             const QStringList &approvedClashes)
{
    TPlanImportReport report(task);
    report.Text(S("开始分析导入数据...."));
    TPlanImportResult failed;
    const TTableRows r(source);
    QVector<TPair> pairs;
    // Pairs are numbered from 1 and end at the first number lacking either column: with name
    // columns 1 to 3 and count columns 1 to 2, two pairs are read.
    for (int n = 1;; ++n) {
        TPair p;
        p.NameCol = r.Col(QStringLiteral("course_name_%1").arg(n).toLatin1().constData());
        p.NumCol = r.Col(QStringLiteral("course_num_%1").arg(n).toLatin1().constData());
        if (p.NameCol < 0 || p.NumCol < 0)
            break;
        if (r.Count() > 0)
            p.Courses = SplitPlanNames(r.Value(0, p.NameCol));
        pairs << p;
    }
    if (pairs.isEmpty() || r.Col("class_name") < 0) {
        failed.Message = S("导入的数据不是授权计划交叉表格式");
        report.Text(failed.Message);
        report.Text(S("导入授权计划数据失败"));
        return failed;
    }
    TPlanImportStore store;
    if (ReportNulTexts(source, 1, report))
        return FinishImport(api, store, report, true, approvedClashes);
    if (!store.Load(api, failed.Message)) {
        report.Text(failed.Message);
        report.Text(S("导入授权计划数据失败"));
        return failed;
    }
    auto cancelled = [&]() {
        TPlanImportResult c;
        c.Cancelled = true;
        return c;
    };

    // Class rows follow the header row.
    QVector<TClassCells> cells;
    // Runs parallel to `cells`: tableRow[c] is the source row of cells[c], needed later to read
    // the pair columns.
    QVector<int> tableRow;
    for (int i = 1; i < r.Count(); ++i) {
        TClassCells c = ReadClassCells(source, i, i + 1);
        // Set anew from the pair columns: true once a name cell of the row holds at least one
        // name.
        c.NamesLessons = false;
        for (const TPair &p : pairs)
            c.NamesLessons = c.NamesLessons || !SplitPlanNames(r.Value(i, p.NameCol)).isEmpty();
        cells << c;
        tableRow << i;
    }

    report.Stage(0, S("正在生成课程导入数据...."));
    for (const TPair &p : pairs)
        for (const QString &c : p.Courses)
            store.Course(c, true);
    if (report.Stopped())
        return cancelled();

    // Teacher groups are named after courses: a teacher joins the group of
    // the first course (pair by pair) they are named for.
    report.Stage(1, S("正在生成教师组导入数据...."));
    QHash<QString, QString> groupOf;
    // Order of first appearance, kept separately because QHash iterates in no defined order.
    QStringList teacherOrder;
    // Pairs form the outer loop, so an earlier pair beats a higher row: a teacher in pair 2 of the
    // first class and pair 1 of the fifth gets a course of pair 1.
    for (const TPair &p : pairs) {
        for (int i : tableRow) {
            const QVector<TTeacherPiece> teachers = teacherPieces(r.Value(i, p.NameCol));
            // Without equal counts, names and courses cannot be matched by position; the plan
            // stage reports the mismatch.
            if (teachers.size() != p.Courses.size())
                continue;
            for (int k = 0; k < teachers.size(); ++k) {
                if (!teachers[k].Name.isEmpty() && !groupOf.contains(teachers[k].Name)) {
                    groupOf.insert(teachers[k].Name, p.Courses[k]);
                    teacherOrder << teachers[k].Name;
                }
            }
        }
    }
    AddTeacherGroups(store, teacherOrder, groupOf);
    if (report.Stopped())
        return cancelled();

    report.Stage(2, S("正在生成教师导入数据...."));
    AddTeachers(store, teacherOrder, cells, groupOf);
    if (report.Stopped())
        return cancelled();

    report.Stage(3, S("正在生成学部导入数据...."));
    AddDepartments(store, cells);
    report.Stage(4, S("正在生成年级导入数据...."));
    AddGrades(store, cells);
    report.Stage(5, S("正在生成班级导入数据...."));
    const QVector<int> classOf = ResolveClasses(store, cells, report);
    if (report.Stopped())
        return cancelled();

    report.Stage(6, S("正在生成授权计划导入数据...."));
    for (int n = 0; n < pairs.size(); ++n) {
        const TPair &p = pairs[n];
        const QString header = p.Courses.join(QLatin1Char('&'));
        for (int c = 0; c < cells.size(); ++c) {
            const int i = tableRow[c];
            const int line = cells[c].SheetRow;
            const QVector<TTeacherPiece> teachers = teacherPieces(r.Value(i, p.NameCol));
            // An empty cell means the class has no plan for this pair. It is tested before the
            // header, so a pair left wholly blank raises no error.
            if (teachers.isEmpty() || classOf[c] < 0)
                continue;
            // Cleared rather than leaving at once, so that all problems of one cell are reported
            // before it is dropped.
            bool ok = true;
            if (p.Courses.isEmpty()) {
                report.Error(line, QStringLiteral("第%1组课程的表头没有课程名称").arg(n + 1));
                continue;
            }
            if (teachers.size() != p.Courses.size()) {
                report.Error(line, QStringLiteral("课程【%1】的课程数（%2）与教师数（%3）不同")
                                       .arg(header)
                                       .arg(p.Courses.size())
                                       .arg(teachers.size()));
                continue;
            }
            const bool multi = p.Courses.size() > 1;
            QVector<TWantedLine> lines;
            QSet<int> weeks;
            for (int k = 0; k < teachers.size(); ++k) {
                TWantedLine w;
                w.Course = store.Course(p.Courses[k], false);
                w.Teacher = store.Teacher(teachers[k].Name);
                // A single course always gets week 0, whatever its marker. With several, a marker
                // decides and position fills in: two unmarked teachers get weeks 1 and 2. If the
                // first is marked 2 and the second is unmarked, both come to 2 and the check below
                // reports it.
                w.Week = multi ? (teachers[k].Marker > 0 ? teachers[k].Marker : k + 1) : 0;
                w.Sequence = w.Week;
                if (teachers[k].Name.isEmpty()) {
                    report.Error(line, QStringLiteral("课程【%1】的教师姓名为空").arg(p.Courses[k]));
                    ok = false;
                } else if (w.Teacher < 0) {
                    report.Error(line, QStringLiteral("教师【%1】不存在，且无法创建").arg(teachers[k].Name));
                    ok = false;
                }
                if (multi && weeks.contains(w.Week)) {
                    report.Error(line, QStringLiteral("课程【%1】中两位教师的单双周标记相同").arg(header));
                    ok = false;
                }
                weeks.insert(w.Week);
                lines << w;
            }
            const TLessonCount count = ReadLessonCount(r.Value(i, p.NumCol));
            if (!count.Ok) {
                report.Error(line, QStringLiteral("课程【%1】的课时【%2】不是整数或“整数+整数”")
                                       .arg(header, r.Text(i, p.NumCol).trimmed()));
                ok = false;
            }
            if (!ok)
                continue;
            // Sorting by week puts the joined texts in week order: header A&B with the teachers
            // marked 2 and 1 gives "B&A". The duplicate test below compares this sorted text.
            std::stable_sort(lines.begin(), lines.end(),
                             [](const TWantedLine &a, const TWantedLine &b) { return a.Week < b.Week; });
            TWantedPlanRow plan;
            plan.SourceRow = line;
            plan.Class = classOf[c];
            QStringList courses, names;
            for (const TWantedLine &w : lines) {
                // Teacher indexes can be used directly here, because a negative one has cleared
                // `ok` above.
                courses << store.Courses.Rows[w.Course].Name;
                names << store.Teachers.Rows[w.Teacher].Name;
            }
            plan.CourseText = courses.join(QLatin1Char('&'));
            plan.TeacherText = names.join(QLatin1Char('&'));
            // The first plan row for a class and course text is kept; a later one is reported and
            // skipped.
            if (store.PlanSourceRow(plan.Class, plan.CourseText) >= 0) {
                report.Error(line, QStringLiteral("课程【%1】重复").arg(plan.CourseText));
                continue;
            }
            plan.GroupText = plan.CourseText;
            plan.MultipleWeeks = multi ? 1 : 0;
            plan.Defaults[pnContinuousQty] = 2;
            plan.Defaults[pnMorningContinuousQty] = 2;
            plan.Defaults[pnEveningContinuousQty] = 2;
            // An empty count cell still makes a plan row but leaves Numbers unset, while a written
            // 0 is stored as the weekly count.
            if (!count.Empty) {
                plan.Numbers[pnWeekly] = count.Lessons;
                plan.Numbers[pnContinuousCount] = count.Blocks;
                if (count.Blocks > 0)
                    plan.Numbers[pnContinuousQty] = 2;
            }
            plan.Lines = lines;
            store.AddPlanRow(plan);
        }
    }
    // A stop counts as cancelled only while no errors were found; with errors, FinishImport still
    // runs.
    if (report.Stopped() && !report.HasErrors())
        return cancelled();
    return FinishImport(api, store, report, true, approvedClashes);
}
