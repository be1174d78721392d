/*
 * Carries the shared part of a plan import, from the class cells of a source row to the posted
 * outcome. ReadClassCells gives the rows that the Add functions and ResolveClasses turn into
 * records of one TPlanImportStore, in memory; the write happens in FinishImport. The order of
 * calls matters: groups before teachers, departments before grades, and teachers and grades before
 * ResolveClasses, because later steps look earlier records up without creating them. Row errors
 * collect in the report, and a single one keeps FinishImport from writing.
 */
#include "coursedata/PlanImportSteps.h"

#include "core/audit/WeekGate.h"
#include "core/data/QMemTable.h"
#include "core/util/NameText.h"
#include "core/util/StrUtils.h"
#include "coursedata/TableRows.h"

#include <QSet>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Counts inserted plan rows and updated stored ones, not lines: an import that only changes the
// place of one line gives 0 here while Wrote answers true.
int TPlanImportResult::PlanRowsChanged() const
{
    return AddedOf(S("course.class.hours")) + PlanRowsUpdated;
}

// Sums the updates and the additions of each model, so a single new teacher group is already
// enough for true.
bool TPlanImportResult::Wrote() const
{
    int n = ClassesUpdated + PlanRowsUpdated + LinesUpdated;
    for (int v : Added)
        n += v;
    return n > 0;
}

TClassCells ReadClassCells(const TQMemTable &source, int row, int sheetRow)
{
    const TTableRows r(source);
    TClassCells c;
    const int cRow = r.Col("sheet_row");
    // A sheet_row of 12 is taken as it is; 0 or a negative value falls back to the number the
    // caller counted.
    c.SheetRow = cRow >= 0 && r.Int(row, cRow) > 0 ? r.Int(row, cRow) : sheetRow;
    c.Dept = CleanName(r.Text(row, r.Col("dept_name")));
    c.Grade = CleanName(r.Text(row, r.Col("grade_name")));
    c.Class = CleanName(r.Text(row, r.Col("class_name")));
    c.ClassTeacher = CleanName(r.Text(row, r.Col("class_teacher_name")));
    return c;
}

bool ReportNulTexts(const TQMemTable &source, int firstSheetRow, TPlanImportReport &report)
{
    const TTableRows r(source);
    const int cRow = r.Col("sheet_row");
    bool found = false;
    for (int i = 0; i < r.Count(); ++i) {
        for (int c = 0; c < source.FieldCount(); ++c) {
            if (!r.Text(i, c).contains(QChar(0)))
                continue;
            // Without a usable sheet_row the number is counted: with firstSheetRow 3, source row 0
            // is reported as row 3.
            const int line = cRow >= 0 && r.Int(i, cRow) > 0 ? r.Int(i, cRow) : i + firstSheetRow;
            report.Error(line, QStringLiteral("第1个工作表的这一行含有空字符(NUL)，无法导入"));
            found = true;
            // One error per row is enough, however many of its cells hold a NUL.
            break;
        }
    }
    return found;
}

void AddTeacherGroups(TPlanImportStore &store, const QStringList &teachers,
                      const QHash<QString, QString> &groupOfTeacher)
{
    // A teacher missing from the map gives an empty group name, for which Group creates nothing.
    for (const QString &t : teachers)
        store.Group(groupOfTeacher.value(t), true);
}

void AddTeachers(TPlanImportStore &store, const QStringList &teachers, const QVector<TClassCells> &rows,
                 const QHash<QString, QString> &groupOfTeacher)
{
    // The group is only looked up here, so AddTeacherGroups has to run first. Without a group
    // AddTeacher gets -1 and adds nobody.
    for (const QString &t : teachers)
        if (store.Teacher(t) < 0)
            store.AddTeacher(t, store.Group(groupOfTeacher.value(t), false));
    // Comes last so that a class teacher who also gives lessons is already present, in the lesson
    // group, and is skipped.
    AddClassTeachers(store, rows, groupOfTeacher);
}

void AddClassTeachers(TPlanImportStore &store, const QVector<TClassCells> &rows,
                      const QHash<QString, QString> &groupOfTeacher)
{
    for (const TClassCells &c : rows) {
        if (c.Class.isEmpty() || c.ClassTeacher.isEmpty() || store.Teacher(c.ClassTeacher) >= 0)
            continue;
        const QString group = groupOfTeacher.value(c.ClassTeacher);
        // Unlike AddTeachers this creates the group when needed, since AddTeacherGroups covers
        // only the teachers in its own list.
        store.AddTeacher(c.ClassTeacher, store.Group(group.isEmpty() ? S("其它") : group, true));
    }
}

void AddDepartments(TPlanImportStore &store, const QVector<TClassCells> &rows)
{
    // Only rows that name a class need a department: a stray title or total
    // row makes none.
    for (const TClassCells &c : rows)
        if (!c.Class.isEmpty())
            store.Department(c.Dept, true);
}

void AddGrades(TPlanImportStore &store, const QVector<TClassCells> &rows)
{
    // Rows without a department are left out because a new grade must have a parent; they can
    // still find a stored grade in ResolveClasses.
    for (const TClassCells &c : rows)
        if (!c.Class.isEmpty() && !c.Dept.isEmpty())
            store.Grade(store.Department(c.Dept, false), c.Grade, true);
}

QVector<int> ResolveClasses(TPlanImportStore &store, const QVector<TClassCells> &rows,
                            TPlanImportReport &report)
{
    QVector<int> classOf(rows.size(), -1);
    QSet<int> teacherSet;
    for (int i = 0; i < rows.size(); ++i) {
        const TClassCells &c = rows[i];
        // A row without a department finds grades that have none.
        const int dept = c.Dept.isEmpty() ? -1 : store.Department(c.Dept, false);
        // A department that is named but unknown must give no grade at all. Passing its -1 on to
        // Grade would search the grades without a department and could pick a wrong one.
        const int grade = (c.Dept.isEmpty() || dept >= 0) ? store.Grade(dept, c.Grade, false) : -1;
        const int cls = grade >= 0 ? store.Class(grade, c.Class, c.Grade, true) : -1;
        if (cls < 0) {
            // Such a row keeps its -1 in the result without a message.
            if (!c.NamesLessons)
                continue;
            if (c.Class.isEmpty())
                report.Error(c.SheetRow, S("班级名称为空"));
            else
                report.Error(c.SheetRow,
                             QStringLiteral("班级【%1】不存在，且学部或年级为空，无法创建").arg(c.Class));
            continue;
        }
        classOf[i] = cls;
        // The first row that names a teacher settles it: if two rows of one class name A and then
        // B, A stays.
        if (!c.ClassTeacher.isEmpty() && !teacherSet.contains(cls)) {
            teacherSet.insert(cls);
            store.Classes.Rows[cls].ClassTeacher = store.Teacher(c.ClassTeacher);
        }
    }
    return classOf;
}

TPlanImportResult FinishImport(TRemoteApi &api, TPlanImportStore &store, TPlanImportReport &report,
                               bool crossTab, const QStringList &approvedClashes)
{
    TPlanImportResult result;
    if (report.HasErrors()) {
        result.Errors = report.PostErrors();
        report.Text(S("导入授权计划数据失败"));
        return result;
    }
    if (report.Stopped()) {
        result.Cancelled = true;
        return result;
    }
    report.Stage(crossTab ? 7 : 8, S("正在保存授权计划数据...."));
    TImportCounts counts;
    QString msg;
    // Lessons of the week whose lines or hours change: what they run into
    // is the week gate's, which turns the whole write back; the user is
    // asked by the caller, off this thread.
    const TWeekApproval approval(approvedClashes);
    const TImportWrite written = store.Write(api, counts, msg, [&report] { return report.Stopped(); });
    // A refusal by the gate also comes back as Failed, so it is told apart by its findings. It has
    // to be tested before the general failure below, which would drop the list.
    if (written == TImportWrite::Failed && !approval.Refused().isEmpty()) {
        result.Refused = approval.Refused();
        result.Message = S("导入后课表会出现以下问题：\n") + WeekFindingLines(result.Refused);
        report.Text(S("导入的授权计划与已排课表或临时调课、代课冲突，未写入任何数据"));
        return result;
    }
    result.Message = msg;
    if (written == TImportWrite::Stopped) {
        result.Cancelled = true;
        report.Text(S("导入已取消，未写入任何数据"));
        return result;
    }
    if (written == TImportWrite::Failed) {
        if (crossTab)
            report.Stage(9, S("保存授权计划数据失败...."));
        else
            report.Text(S("保存授权计划数据失败...."));
        if (!msg.isEmpty())
            report.Text(msg);
        report.Text(S("导入授权计划数据失败"));
        return result;
    }
    // The counts grow while documents are being built, so they are copied only after a commit; a
    // cancelled or failed result shows no additions.
    result.Ok = true;
    result.Added = counts.Added;
    result.ClassesUpdated = counts.ClassesUpdated;
    result.PlanRowsUpdated = counts.PlanRowsUpdated;
    result.LinesUpdated = counts.LinesUpdated;
    // The closing stage follows the save stage of each kind: 7 then 8 for the cross-tab import, 8
    // then 9 for the list import.
    if (crossTab) {
        report.Stage(8, S("保存授权计划数据成功...."));
    } else {
        report.Text(S("保存授权计划数据成功...."));
        report.Stage(9, S("导入授权计划数据成功"));
    }
    return result;
}
