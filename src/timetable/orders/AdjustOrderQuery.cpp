/*
 * Reads the stored swap lines and turns them into rows for the grid, the export and the two
 * prints. AdjustLineFilter makes the condition text, LoadAdjustLines queries with it and fills the
 * display table, and the export, summary and notice builders then work from that table without
 * another query. One display row holds both sides of a swap, in fields prefixed src_ and dest_;
 * the builders split it into two rows, src_ first. Field names tie the steps together: a field
 * that gets no value under its exact name is left with a default QVariant, and no error is raised.
 */
#include "timetable/orders/AdjustOrderQuery.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SchedulerQueries.h"
#include "timetable/orders/OrderQueryShared.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace
{

// For the Chinese captions, which are UTF-8. L below decodes Latin-1, one byte to a character, so
// it suits only the ASCII field and model names.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The dates carry no side prefix because both lessons of a swap share one span.
const char *const kDisplayTexts[] = {"from_time", "to_time"};
// The texts each lesson side has.
const char *const kSideTexts[] = {"teacher_name",   "course_name",
                                  "dept_name",      "dept_short_name",
                                  "grade_name",     "grade_short_name",
                                  "class_name",     "class_complete_name",
                                  "class_cur_name", "class_cur_complete_name",
                                  "section_weekly", "section_cur_weekly"};

// Row values of a table by field name, appended in field order.
void AppendRow(TQMemTable &t, const QHash<QString, QVariant> &values, const QStringList &names)
{
    // A name without a value still appends a default QVariant, so later columns keep their places.
    // A value whose name is not listed is dropped; the notice relies on this, since DetailRow also
    // hands over teacher_name, which the notice's detail table lacks.
    QVariantList row;
    row.reserve(names.size());
    for (const QString &f : names)
        row << values.value(f);
    t.AppendRecord(row);
}
void AppendRow(TQMemTable &t, const QHash<QString, QVariant> &values)
{
    // Fetches the field names for each row; LoadAdjustLines fetches them once before its loop and
    // uses the other overload.
    AppendRow(t, values, t.FieldNames());
}

// Detail fields of both prints; the notice leaves out teacher_name.
void DefineDetail(TQMemTable &detail, bool withTeacher)
{
    // Closing and clearing first lets the same table be defined again without doubling its fields.
    detail.Close();
    detail.ClearFields();
    detail.AddField(L("order_id"), ftInteger);
    for (const char *f : {"from_time", "to_time", "course_name", "teacher_name", "dept_src_name",
                          "dept_src_short_name", "grade_src_name", "grade_src_short_name", "class_src_name",
                          "src_section_weekly", "dept_cur_name", "dept_cur_short_name", "grade_cur_name",
                          "grade_cur_short_name", "class_cur_name", "cur_section_weekly"}) {
        if (!withTeacher && QLatin1String(f) == QLatin1String("teacher_name"))
            continue;
        detail.AddField(L(f), ftWideString, 32);
    }
    detail.Open();
}

// One detail row of a swap's side ("src_" or "dest_"); the other side's
// department and grade are those of the class the lesson stands in.
QHash<QString, QVariant> DetailRow(const TQMemTable &d, int row, const QString &side, int orderId)
{
    // For side "src_", the present class and slot come from src_class_cur_name and
    // src_section_cur_weekly, which LoadAdjustLines has already crossed over. The present
    // department and grade have no such fields, so they are read from the "dest_" side here.
    const QString other = side == L("src_") ? L("dest_") : L("src_");
    auto t = [&](const QString &f) { return TextAt(d, row, f); };
    // The order_id here is not the stored order's number but the key of the master row this detail
    // belongs to: 1 in the summary, the teacher's id in the notice.
    return {{L("order_id"), orderId},
            {L("from_time"), t(L("from_time"))},
            {L("to_time"), t(L("to_time"))},
            {L("course_name"), t(side + L("course_name"))},
            {L("teacher_name"), t(side + L("teacher_name"))},
            {L("src_section_weekly"), t(side + L("section_weekly"))},
            {L("class_src_name"), t(side + L("class_name"))},
            {L("dept_src_name"), t(side + L("dept_name"))},
            {L("dept_src_short_name"), t(side + L("dept_short_name"))},
            {L("grade_src_name"), t(side + L("grade_name"))},
            {L("grade_src_short_name"), t(side + L("grade_short_name"))},
            {L("class_cur_name"), t(side + L("class_cur_name"))},
            {L("dept_cur_name"), t(other + L("dept_name"))},
            {L("dept_cur_short_name"), t(other + L("dept_short_name"))},
            {L("grade_cur_name"), t(other + L("grade_name"))},
            {L("grade_cur_short_name"), t(other + L("grade_short_name"))},
            {L("cur_section_weekly"), t(side + L("section_cur_weekly"))}};
}

} // namespace

// The two bounds cross over: the order's start is held against the end of the span and its end
// against the start. For a span from the 5th to the 10th, an order from the 8th to the 12th
// matches (8 <= 10 and 12 >= 5), while one from the 11th to the 15th fails the first test.
// Year-first, zero-padded dates sort the same as text and as dates.
QString AdjustLineFilter(const QDate &from, const QDate &to, const QString &teacherCondition)
{
    // Overlapping spans: an order across a month end shows in both months.
    return QStringLiteral("from_time <= '%1' and to_time >= '%2'")
               .arg(to.toString(QStringLiteral("yyyy-MM-dd")), from.toString(QStringLiteral("yyyy-MM-dd"))) +
           EitherTeacherCondition(teacherCondition);
}

void DefineAdjustDisplay(TQMemTable &display)
{
    // The table is left closed; LoadAdjustLines opens it before filling it.
    display.Close();
    display.ClearFields();
    for (const char *f : {"checked", "order_id", "src_teacher_id", "dest_teacher_id"})
        display.AddField(L(f), ftInteger);
    for (const char *f : kDisplayTexts)
        display.AddField(L(f), ftWideString, 32);
    for (const char *side : {"src_", "dest_"})
        for (const char *f : kSideTexts)
            display.AddField(L(side) + L(f), ftWideString, 32);
    // LoadAdjustLines puts no value here. The field backs the "<==>" column that separates the two
    // sides in the grid.
    display.AddField(L("swap_name"), ftWideString, 32);
}

// Fetches weekdays, periods, classes and lines in one batch, then joins them in memory: the lines
// carry only ids for the slots and the class, and names are looked up per row. Both sides of a
// line are written by the same loop, which reads the other side for the "cur" fields.
bool LoadAdjustLines(TRemoteApi &api, const QString &filter, TQMemTable &display, QString &msg)
{
    TQMemTable weekly, section, classes, lines;
    QString where, fields;
    api.ClearQuery();
    // Each query is a where, model and fields triple. The triples must stay in the order of the
    // tables handed to Query below, or rows land in the wrong table.
    BuildWeekdayQuery(where, fields);
    api.AddQueryWhere(where);
    api.AddQueryModel(L("school.section.weekly"));
    api.AddQueryFields(fields);
    BuildPeriodQuery(where, fields);
    api.AddQueryWhere(where);
    api.AddQueryModel(L("school.section.period"));
    api.AddQueryFields(fields);
    api.AddQueryWhere(L(" 1=1 "));
    api.AddQueryModel(L("school.class"));
    api.AddQueryFields(L("id,name,grade_id,grade_name,grade_short_name,dept_name,dept_short_name,dept_id"));
    // The parentheses keep the filter one unit, whatever "and" or "or" it contains.
    api.AddQueryWhere(QStringLiteral("  1=1  and ( %1 ) ").arg(filter));
    api.AddQueryModel(L("course.timetable.adjust.line"));
    api.AddQueryFields(
        L("order_id,from_time,to_time,0 as checked,src_teacher_id,src_teacher_name,src_class_id,"
          "src_class_name,src_class_complete_name,src_course_all_name,src_section_period_id,"
          "src_weekly_id,dest_teacher_id,dest_teacher_name,dest_class_id,dest_class_name,"
          "dest_class_complete_name,dest_course_all_name,dest_section_period_id,dest_weekly_id"));
    // On failure the display table has not been touched yet and still holds its former rows; the
    // caller decides what becomes of them.
    if (!api.Query({&weekly, &section, &classes, &lines}, msg, false))
        return false;

    QHash<int, QString> weekdayName, periodName;
    for (int r = 0; r < weekly.RecordCount(); ++r)
        weekdayName.insert(IntAt(weekly, r, L("id")), TextAt(weekly, r, L("name")));
    for (int r = 0; r < section.RecordCount(); ++r)
        periodName.insert(IntAt(section, r, L("id")), TextAt(section, r, L("name")));
    // Class id to row number, so that the department and grade of a line's class are found without
    // scanning the table for each line.
    QHash<int, int> classRow;
    for (int r = 0; r < classes.RecordCount(); ++r)
        classRow.insert(IntAt(classes, r, L("id")), r);
    // An unknown weekday or period blanks the whole caption, so half a slot is never shown.
    auto caption = [&](int period, int weekday) {
        if (!weekdayName.contains(weekday) || !periodName.contains(period))
            return QString();
        return weekdayName.value(weekday) + QStringLiteral("\r\n") + periodName.value(period);
    };

    // Fields that are already defined are kept; a fresh table gets them here, so callers need not
    // define them first.
    if (display.FieldCount() == 0)
        DefineAdjustDisplay(display);
    if (!display.Active())
        display.Open();
    // No return may be added between here and EnableControls, or the controls bound to the table
    // would stay disabled.
    display.DisableControls();
    display.EmptyDataSet();
    const QStringList names = display.FieldNames();
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const QString a =
            caption(IntAt(lines, r, L("src_section_period_id")), IntAt(lines, r, L("src_weekly_id")));
        const QString b =
            caption(IntAt(lines, r, L("dest_section_period_id")), IntAt(lines, r, L("dest_weekly_id")));
        QHash<QString, QVariant> v{{L("checked"), 0},
                                   {L("order_id"), IntAt(lines, r, L("order_id"))},
                                   {L("from_time"), TextAt(lines, r, L("from_time"))},
                                   {L("to_time"), TextAt(lines, r, L("to_time"))}};
        for (const QString &side : {L("src_"), L("dest_")}) {
            const QString other = side == L("src_") ? L("dest_") : L("src_");
            v.insert(side + L("teacher_id"), IntAt(lines, r, side + L("teacher_id")));
            v.insert(side + L("teacher_name"), TextAt(lines, r, side + L("teacher_name")));
            const int cls = IntAt(lines, r, side + L("class_id"));
            // When the class is not among those fetched, its department and grade stay empty, but
            // the row is still listed with the class name stored in the line.
            if (classRow.contains(cls)) {
                const int cr = classRow.value(cls);
                for (const char *f : {"dept_name", "dept_short_name", "grade_name", "grade_short_name"})
                    v.insert(side + L(f), TextAt(classes, cr, L(f)));
            }
            v.insert(side + L("class_name"), TextAt(lines, r, side + L("class_name")));
            v.insert(side + L("class_complete_name"), TextAt(lines, r, side + L("class_complete_name")));
            // After a swap each lesson stands where the other one stood, so the present class is
            // the other side's class.
            v.insert(side + L("class_cur_name"), TextAt(lines, r, other + L("class_name")));
            v.insert(side + L("class_cur_complete_name"), TextAt(lines, r, other + L("class_complete_name")));
            v.insert(side + L("course_name"), TextAt(lines, r, side + L("course_all_name")));
            // If the src_ lesson was on Monday period 1 (a) and the dest_ lesson on Wednesday
            // period 3 (b), src_ shows a as its old slot and b as its present one, and dest_ the
            // reverse.
            v.insert(side + L("section_weekly"), side == L("src_") ? a : b);
            v.insert(side + L("section_cur_weekly"), side == L("src_") ? b : a);
        }
        AppendRow(display, v, names);
    }
    display.First();
    display.EnableControls();
    return true;
}

QList<int> CheckedOrderIds(const TQMemTable &display)
{
    return CheckedOrders(display);
}

bool DeleteAdjustOrders(TRemoteApi &api, const QList<int> &orderIds, QString &msg, bool showErrors)
{
    // A result of zero or less counts as failure.
    return DeleteOrdersWithLines(api, L("course.timetable.adjust.order"), L("course.timetable.adjust.line"),
                                 orderIds, msg, showErrors) > 0;
}

// The second strings must equal the names written by FillAdjustExportRows; a field renamed in one
// place only would export as an empty column.
QList<QPair<QString, QString>> AdjustExportFields()
{
    return {{S("生效日期"), L("from_time")},    {S("结束日期"), L("to_time")},
            {S("教师"), L("teacher_name")},     {S("课程"), L("course_name")},
            {S("原班级"), L("class_src_name")}, {S("原位置"), L("src_section_weekly")},
            {S("现班级"), L("class_cur_name")}, {S("现位置"), L("cur_section_weekly")}};
}

// Rows are added to what the table already holds, so a second call on the same table doubles them.
// With a closed display table nothing is opened or added.
void FillAdjustExportRows(const TQMemTable &display, TQMemTable &out)
{
    if (!display.Active())
        return;
    if (!out.Active())
        out.Open();
    for (int r = 0; r < display.RecordCount(); ++r)
        for (const QString &side : {L("src_"), L("dest_")})
            AppendRow(out, {{L("from_time"), TextAt(display, r, L("from_time"))},
                            {L("to_time"), TextAt(display, r, L("to_time"))},
                            {L("teacher_name"), TextAt(display, r, side + L("teacher_name"))},
                            {L("course_name"), TextAt(display, r, side + L("course_name"))},
                            {L("class_src_name"), TextAt(display, r, side + L("class_name"))},
                            {L("src_section_weekly"), TextAt(display, r, side + L("section_weekly"))},
                            {L("class_cur_name"), TextAt(display, r, side + L("class_cur_name"))},
                            {L("cur_section_weekly"), TextAt(display, r, side + L("section_cur_weekly"))}});
}

void BuildAdjustSummary(const TQMemTable &display, const QDate &from, const QDate &to, TQMemTable &master,
                        TQMemTable &detail)
{
    // Both tables are defined before the display table is checked, so the print gets its fields
    // even when there are no rows.
    DefineSpanMaster(master, from, to);
    DefineDetail(detail, true);
    if (!display.Active())
        return;
    // Every detail row gets order_id 1, the id of the single master row, so all swaps fall under
    // it.
    for (int r = 0; r < display.RecordCount(); ++r)
        for (const QString &side : {L("src_"), L("dest_")})
            AppendRow(detail, DetailRow(display, r, side, 1));
}

// The teacher's id serves as the master id and as order_id in the details. A swap of teachers 7
// and 9 followed by one of 7 and 12 gives master rows 7, 9, 12 and detail rows with order_id 7, 9,
// 7, 12.
void BuildAdjustNotice(const TQMemTable &display, TQMemTable &master, TQMemTable &detail)
{
    master.Close();
    master.ClearFields();
    master.AddField(L("id"), ftInteger);
    for (const char *f : {"teacher_name", "teacher_group_name", "remark"})
        master.AddField(L(f), ftWideString, 32);
    master.Open();
    DefineDetail(detail, false);
    if (!display.Active())
        return;
    QSet<int> teachers;
    for (int r = 0; r < display.RecordCount(); ++r)
        for (const QString &side : {L("src_"), L("dest_")}) {
            const int teacher = IntAt(display, r, side + L("teacher_id"));
            // Only the first appearance of a teacher adds a master row, and its name is taken from
            // there. Group name and remark are left empty.
            if (!teachers.contains(teacher)) {
                teachers.insert(teacher);
                master.AppendRecord(
                    {teacher, TextAt(display, r, side + L("teacher_name")), QString(), QString()});
            }
            // Detail rows keep the order of the display rows and are not grouped by teacher;
            // order_id alone tells whose they are.
            AppendRow(detail, DetailRow(display, r, side, teacher));
        }
}
