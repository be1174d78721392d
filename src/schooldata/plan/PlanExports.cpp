/*
 * Exports the teaching plan to a workbook in one of two layouts: a list with one row per plan
 * record, or a cross table with one row per class and two columns per course.
 * LoadPlanExportSources fills three tables in one query, a Build function describes the columns in
 * a TImportExportField and fills its data table, and ExportTeachingPlan hands the result to the
 * workbook helper. Fields must be added before the data table is built, and rows are appended by
 * position, so the order of the values has to follow the order of the fields. Cross-table cells
 * are found through planKey.
 */
#include "schooldata/plan/PlanExports.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/TableRows.h"
#include "shell/exchange/ImportExportField.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kPlanView = QStringLiteral("course.class.hours.1");

struct TListColumn {
    const char *Header;
    const char *Field;
    const char *Type;
};

// The order here is the column order of the list export. Field is looked up by name in the plan
// table, and Type decides in BuildPlanListExport how a value is converted.
const TListColumn kListColumns[] = {
    {"学部/院系/专业", "dept_name", "ftWideString"},
    {"年级名称", "grade_name", "ftWideString"},
    {"班级名称", "class_name", "ftWideString"},
    {"班主任名称", "class_teacher_name", "ftWideString"},
    {"课程名称", "course_all_name", "ftWideString"},
    {"任课教师", "teacher_all_name", "ftWideString"},
    {"教研组", "teacher_group_all_name", "ftWideString"},
    {"正课课时", "weekly_class_hours", "ftInteger"},
    {"正课连课次数", "continuous_count", "ftInteger"},
    {"正课连课节数", "continuous_qty", "ftInteger"},
    {"早自习课时", "morning_weekly_class_hours", "ftInteger"},
    {"早读连课次数", "morning_continuous_count", "ftInteger"},
    {"早读连课节数", "morning_continuous_qty", "ftInteger"},
    {"晚自习课时", "evening_weekly_class_hours", "ftInteger"},
    {"晚自习连课次数", "evening_continuous_count", "ftInteger"},
    {"晚自习连课节数", "evening_continuous_qty", "ftInteger"},
    {"是否单双周", "is_multiple_weeks", "ftBoolean"},
    {"场地名称", "place_all_name", "ftWideString"},
    {"场地最大容量", "class_max_count", "ftInteger"},
    {"排序", "sequence", "ftInteger"},
};

// Goes through double, so numbers that arrive as decimals or text work too: 2.5 becomes 3, while
// null or text that is no number becomes 0.
int whole(const QVariant &v)
{
    return int(std::lround(v.toDouble()));
}

// The separator keeps the digits of the class id apart from a course text that starts with a
// digit: class 1 with "2A" and class 12 with "A" stay different.
QString planKey(int classId, const QString &course)
{
    return QString::number(classId) + QChar(0x1f) + course;
}

// The data table of the descriptor; false when it cannot be built.
bool buildTable(TImportExportField &descriptor)
{
    return descriptor.BuildDataTable() && descriptor.DataTable->Active();
}
} // namespace

TPlanExportSources::TPlanExportSources()
    : Plan(std::make_unique<TQMemTable>()), Classes(std::make_unique<TQMemTable>()),
      Courses(std::make_unique<TQMemTable>())
{
}

TPlanExportSources::~TPlanExportSources() = default;

bool LoadPlanExportSources(TRemoteApi &api, TPlanExportSources &sources, QString &msg, bool showErrors)
{
    api.ClearQuery();
    // This order is also the row order of the list export, and it decides which plan row is the
    // first one for a class and course in the cross table.
    api.AddQueryWhere(S("1=1 order by dept_sequence,dept_id,grade_sequence,grade_id,class_sequence,class_id,"
                        "sequence,id"));
    api.AddQueryModel(kPlanView);
    // The list's own columns: the class totals of the view are left out, so
    // they are not computed for every row.
    api.AddQueryFields(GetClassHoursFieldList(false) + S(",class_max_count"));
    api.AddQueryWhere(
        S("1=1 group by dept_name,grade_name,class_name,dept_id,grade_id,class_id,class_teacher_id,"
          "class_teacher_name order by dept_id,grade_id,class_id"));
    api.AddQueryModel(kPlanView);
    api.AddQueryFields(S("dept_name,grade_name,class_name,dept_id,grade_id,class_id,class_teacher_id,"
                         "class_teacher_name"));
    // Each course text once, in the order of the first class that has it.
    api.AddQueryWhere(
        S("1=1 group by course_all_name order by min(dept_id),min(grade_id),min(class_id),min(id)"));
    api.AddQueryModel(kPlanView);
    api.AddQueryFields(S("course_all_name,min(id) as id"));
    // The tables are filled in the order the three queries were added: plan rows, classes,
    // courses.
    return api.Query({sources.Plan.get(), sources.Classes.get(), sources.Courses.get()}, msg, showErrors);
}

// "A&B" becomes "B&A" and "A&B&C" becomes "C&B&A". A text without & comes back unchanged.
QString ReversedCourseText(const QString &courseText)
{
    QStringList pieces = courseText.split(QLatin1Char('&'));
    std::reverse(pieces.begin(), pieces.end());
    return pieces.join(QLatin1Char('&'));
}

// Keeps one row for a pair of courses entered both ways round; the spelling that comes first in
// the table wins. An inactive table or one without course_all_name is left as it is.
void MergeReversedCourses(TQMemTable &courses)
{
    if (!courses.Active())
        return;
    const int textCol = courses.FieldIndex(QStringLiteral("course_all_name"));
    if (textCol < 0)
        return;
    QHash<QString, int> rowOf; // text -> first row
    for (int r = 0; r < courses.RecordCount(); ++r) {
        const QString t = courses.RowValue(r, textCol).toString();
        if (!rowOf.contains(t))
            rowOf.insert(t, r);
    }
    // drop holds row numbers and dropped holds their texts. Both are checked so that a dropped
    // spelling cannot in turn remove the one that was kept: with "A&B" in row 2 and "B&A" in row
    // 5, row 2 drops row 5, and row 5 is then skipped instead of dropping row 2.
    QSet<int> drop;
    QSet<QString> dropped;
    for (int r = 0; r < courses.RecordCount(); ++r) {
        const QString t = courses.RowValue(r, textCol).toString();
        if (drop.contains(r) || dropped.contains(t) || !t.contains(QLatin1Char('&')))
            continue;
        const QString reversed = ReversedCourseText(t);
        // "A&A" reads the same both ways: it keeps its own column.
        if (reversed == t)
            continue;
        const auto it = rowOf.constFind(reversed);
        if (it != rowOf.constEnd() && *it != r) {
            drop.insert(*it);
            dropped.insert(reversed);
        }
    }
    // Leaves before the controls are disabled, so the current record does not move when there is
    // nothing to merge.
    if (drop.isEmpty())
        return;
    courses.DisableControls();
    // Runs from the last row to the first, because a deletion shifts the rows behind it and would
    // make the collected numbers wrong. SetRecNo counts from 1, the row numbers from 0.
    for (int r = courses.RecordCount() - 1; r >= 0; --r)
        if (drop.contains(r)) {
            courses.SetRecNo(r + 1);
            courses.Delete();
        }
    courses.First();
    courses.EnableControls();
}

// Splits the weekly hours into single ones and consecutive runs, each run counted as two hours. 5
// hours with 1 run give "3+1", 6 with 2 give "2+2", and 5 without a run give "5".
QString PlanHoursCell(int weeklyHours, int continuousCount)
{
    if (continuousCount < 1)
        return QString::number(weeklyHours);
    return QStringLiteral("%1+%2").arg(weeklyHours - 2 * continuousCount).arg(continuousCount);
}

QString TeachingPlanExportTitle(bool listLayout)
{
    return listLayout ? S("授课计划课时列表") : S("授课计划课时横表");
}

// An inactive plan table is no failure: the result is then a table with its columns and no rows.
// Only a data table that cannot be built gives false.
bool BuildPlanListExport(const TPlanExportSources &sources, TImportExportField &descriptor)
{
    for (const TListColumn &c : kListColumns) {
        const QString type = QString::fromLatin1(c.Type);
        const bool text = type == QLatin1String("ftWideString");
        descriptor.AddField(S(c.Header), QString::fromLatin1(c.Field), type, text ? 32 : 0, false, false,
                            false, false, false, text ? 1 : 2, 0);
    }
    if (!buildTable(descriptor))
        return false;
    TQMemTable &data = *descriptor.DataTable;
    const TQMemTable &plan = *sources.Plan;
    const int fields = data.FieldCount();
    // Column positions and types are worked out once, before the row loop. A field the plan does
    // not have gets -1 and later yields 0, empty text or 否, depending on its column.
    QList<int> source;
    QList<bool> isInt;
    for (int f = 0; f < fields; ++f) {
        source << (plan.Active() ? plan.FieldIndex(data.Field(f)->FieldName()) : -1);
        isInt << (data.Field(f)->DataType() == ftInteger);
    }
    const int weeksCol = data.FieldIndex(QStringLiteral("is_multiple_weeks"));
    data.DisableControls();
    for (int r = 0; plan.Active() && r < plan.RecordCount(); ++r) {
        QVariantList values;
        values.reserve(fields);
        for (int f = 0; f < fields; ++f) {
            const QVariant v = source[f] < 0 ? QVariant() : plan.RowValue(r, source[f]);
            // The weeks column must be tested first. It is declared ftBoolean, so it would
            // otherwise fall through to the plain text branch and show the raw value instead of 是
            // or 否.
            if (f == weeksCol)
                values << (whole(v) > 0 ? S("是") : S("否"));
            else if (isInt[f])
                values << whole(v);
            else
                values << v.toString();
        }
        data.AppendRecord(values);
    }
    data.First();
    data.EnableControls();
    return true;
}

// Changes sources.Courses by merging the reversed spellings, which is why sources is not const
// here. This has to happen before the columns are collected, or a pair entered both ways would get
// two column pairs.
bool BuildPlanCrossTabExport(TPlanExportSources &sources, TImportExportField &descriptor)
{
    MergeReversedCourses(*sources.Courses);
    const TTableRows courses(*sources.Courses);
    const int courseText = courses.Col("course_all_name");
    QStringList columns;
    for (int i = 0; i < courses.Count(); ++i)
        columns << courses.Text(i, courseText);

    for (const auto &[header, field] :
         {std::pair{"学部/院系/专业", "dept_name"}, std::pair{"年级名称", "grade_name"},
          std::pair{"班级名称", "class_name"}, std::pair{"班主任名称", "class_teacher_name"}})
        descriptor.AddField(S(header), QString::fromLatin1(field), QStringLiteral("ftWideString"), 32, false,
                            false, false, false, false, 1, 0);
    // Each course takes two fields, one for the teachers under the course text and one for the
    // hours under a blank header. The field names use a running number because the course text
    // itself can hold characters like &. Three courses make 4 + 2 * 3 = 10 fields.
    for (int j = 1; j <= columns.size(); ++j) {
        const QString &c = columns.at(j - 1);
        descriptor.AddField(c, QStringLiteral("course_name_%1").arg(j), QStringLiteral("ftWideString"), 32,
                            false, false, false, false, false, 1, c.contains(QLatin1Char('&')) ? 80 : 40);
        descriptor.AddField(QStringLiteral(" "), QStringLiteral("course_num_%1").arg(j),
                            QStringLiteral("ftWideString"), 32, false, false, false, false, false, 1, 40);
    }
    if (!buildTable(descriptor))
        return false;

    const TTableRows plan(*sources.Plan);
    const int pClass = plan.Col("class_id"), pCourse = plan.Col("course_all_name"),
              pTeacher = plan.Col("teacher_all_name"), pWeekly = plan.Col("weekly_class_hours"),
              pCount = plan.Col("continuous_count");
    // When a class has several plan rows with the same course text, the cell shows the first one
    // in the order of the plan query.
    QHash<QString, int> rowOf; // class and course text -> first plan row
    for (int i = 0; i < plan.Count(); ++i) {
        const QString key = planKey(plan.Int(i, pClass), plan.Text(i, pCourse));
        if (!rowOf.contains(key))
            rowOf.insert(key, i);
    }
    const TTableRows classes(*sources.Classes);
    const int cDept = classes.Col("dept_name"), cGrade = classes.Col("grade_name"),
              cName = classes.Col("class_name"), cTeacher = classes.Col("class_teacher_name"),
              cId = classes.Col("class_id");
    TQMemTable &data = *descriptor.DataTable;
    data.DisableControls();
    for (int i = 0; i < classes.Count(); ++i) {
        const int classId = classes.Int(i, cId);
        QVariantList values{classes.Text(i, cDept), classes.Text(i, cGrade), classes.Text(i, cName),
                            classes.Text(i, cTeacher)};
        for (const QString &c : columns) {
            QString teachers, hours;
            // The spelling of the column is tried first, and its teachers are shown as stored.
            // Only a combined course is looked up the other way round.
            int row = rowOf.value(planKey(classId, c), -1);
            if (row >= 0) {
                teachers = plan.Text(row, pTeacher);
            } else if (c.contains(QLatin1Char('&'))) {
                row = rowOf.value(planKey(classId, ReversedCourseText(c)), -1);
                if (row >= 0) {
                    // Entered the other way round: the names say which week is whose.
                    const QStringList names = plan.Text(row, pTeacher).split(QLatin1Char('&'));
                    // Under the column "A&B", a class that entered "B&A" with teachers "T1&T2"
                    // shows "T1(双)&T2(单)": the first name belongs to the course that stands second
                    // in the header. A single name without & gets only the 双 mark.
                    for (int n = 0; n < names.size(); ++n)
                        teachers += n == 0 ? S("%1(双)").arg(names.at(n)) : S("&%1(单)").arg(names.at(n));
                }
            }
            // A class without this course keeps both cells empty, which sets it apart from a plan
            // row with 0 hours, shown as "0".
            if (row >= 0)
                hours = PlanHoursCell(plan.Int(row, pWeekly), plan.Int(row, pCount));
            // Both cells are appended even when empty; leaving one out would shift the later
            // courses into the wrong columns.
            values << teachers << hours;
        }
        data.AppendRecord(values);
    }
    data.First();
    data.EnableControls();
    return true;
}

// Returns false when loading, building or the export itself fails. The sources and the descriptor
// live only for this call, so the helper has to be done with the data table when ExportDataset
// returns.
bool ExportTeachingPlan(TRemoteApi &api, TXLShelper &xls, bool listLayout)
{
    TPlanExportSources sources;
    QString msg;
    if (!LoadPlanExportSources(api, sources, msg))
        return false;
    TImportExportField descriptor(true);
    const bool built =
        listLayout ? BuildPlanListExport(sources, descriptor) : BuildPlanCrossTabExport(sources, descriptor);
    if (!built)
        return false;
    // The title serves as the sheet name and, with the current date as yyyyMMdd behind it, as the
    // base name. Both are set on the caller's helper and stay there after the call.
    const QString title = TeachingPlanExportTitle(listLayout);
    xls.SheetName = title;
    xls.BaseName =
        QStringLiteral("%1-%2").arg(title, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The header row comes first, as the plan import reads it.
    return xls.ExportDataset(*descriptor.DataTable, descriptor.FieldList.get(), QString(), true, true,
                             xls.BaseName);
}
