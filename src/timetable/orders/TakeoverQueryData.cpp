/*
 * Loads stored substitution lines into one flat table and derives deletions and print tables from
 * it. A date span and a teacher condition become a filter text, which limits the first of three
 * queries sent together; their results are joined in memory. The ticked rows of the joined table
 * name the orders to delete, and the two Build functions copy its rows into a master and a detail
 * table. The steps meet only in the table's field names, so a renamed field must change in the
 * query, the joined table and the builders alike.
 */
#include "timetable/orders/TakeoverQueryData.h"

#include "core/data/FieldTypes.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "timetable/orders/OrderQueryShared.h"

#include <QHash>
#include <QStringList>

namespace
{

// Fields of the shown lines, in order.
const char *const kLineInts[] = {"order_id",  "checked",           "dest_teacher_id",
                                 "weekly_id", "section_period_id", "src_teacher_id"};
// LoadTakeoverLines defines the fields and fills each record by walking this same array, which
// keeps names and values aligned. A name that is neither "checked", a class name nor a queried
// line field would hold an invalid value in every row.
const char *const kLineFields[] = {"order_id",
                                   "takeover_time",
                                   "checked",
                                   "dest_teacher_id",
                                   "dest_teacher_name",
                                   "dept_name",
                                   "dept_short_name",
                                   "grade_name",
                                   "grade_short_name",
                                   "class_name",
                                   "class_complete_name",
                                   "weekly_id",
                                   "weekly_name",
                                   "section_period_id",
                                   "section_period_name",
                                   "course_all_name",
                                   "src_teacher_id",
                                   "src_teacher_name",
                                   "takeover_reason",
                                   "remark"};

// Compares the text, not the pointers: equal names in two arrays need not share an address.
bool isIntField(const char *f)
{
    for (const char *i : kLineInts)
        if (qstrcmp(i, f) == 0)
            return true;
    return false;
}

// A field the table lacks gives an invalid QVariant, which toInt() turns into 0 and toString()
// into an empty string. The row is not checked here, so callers stay below RecordCount().
QVariant at(const TQMemTable &t, int row, const char *field)
{
    const int i = t.FieldIndex(QString::fromLatin1(field));
    return i < 0 ? QVariant() : t.RowValue(row, i);
}

void defineTexts(TQMemTable &t, std::initializer_list<const char *> fields, int size)
{
    for (const char *f : fields)
        t.AddField(QString::fromLatin1(f), ftWideString, size);
}

} // namespace

// The year comes from today alone, so a month choice can lie in the future. On false, from and to
// keep the values they had.
bool TakeoverPeriodSpan(int choice, const QDate &today, QDate &from, QDate &to)
{
    const int year = today.year();
    if (choice == 1) {
        from = QDate(year, 1, 1);
        to = QDate(year, 12, 31);
        return true;
    }
    if (choice >= 2 && choice <= 13) {
        from = QDate(year, choice - 1, 1);
        // The last day is found by stepping back from the next month's first, which handles month
        // lengths and leap years. With today in 2024, choice 3 gives 2024-02-01, then 2024-03-01
        // less one day, 2024-02-29; choice 13 passes through January of the next year and ends on
        // 31 December.
        to = from.addMonths(1).addDays(-1);
        return true;
    }
    return false;
}

// The teacher part is appended with nothing in between, so EitherTeacherCondition must bring its
// own leading " and " or be empty. The two date bounds are present in every filter, so the result
// is never empty.
QString TakeoverLineFilter(const QDate &from, const QDate &to, const QString &teacherCondition)
{
    return QStringLiteral("takeover_time >= '%1'").arg(from.toString(QStringLiteral("yyyy-MM-dd"))) +
           QStringLiteral(" and takeover_time <= '%1'").arg(to.toString(QStringLiteral("yyyy-MM-dd"))) +
           EitherTeacherCondition(teacherCondition);
}

// The three queries are queued in the order in which their tables are passed to Query: lines,
// lessons, classes. The filter goes inside parentheses and must therefore be a non-empty
// condition. Only the lines are filtered; lessons and classes are read whole to look up names.
bool LoadTakeoverLines(TRemoteApi &api, const QString &filter, TQMemTable &out, QString &msg, bool showErrors)
{
    TQMemTable lines, hours, classes;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("  1=1  ") + QStringLiteral(" and ( %1 ) ").arg(filter));
    api.AddQueryModel(QStringLiteral("course.timetable.takeover.line"));
    api.AddQueryFields(
        QStringLiteral("order_id,takeover_time,dest_teacher_id,dest_teacher_name,weekly_id,weekly_name,"
                       "section_period_id,section_period_name,course_all_name,src_teacher_id,"
                       "src_teacher_name,takeover_reason,remark,class_hours_id"));
    api.AddQueryWhere(QStringLiteral(" 1=1 "));
    api.AddQueryModel(QStringLiteral("course.class.hours"));
    api.AddQueryFields(QStringLiteral("id,class_id"));
    api.AddQueryWhere(QStringLiteral(" 1=1 "));
    api.AddQueryModel(QStringLiteral("school.class"));
    api.AddQueryFields(
        QStringLiteral("id,name,complete_name,grade_name,grade_short_name,dept_name,dept_short_name"));
    if (!api.Query({&lines, &hours, &classes}, msg, showErrors))
        return false;

    // Two lookups replace a scan of both tables for each line: lesson id to class id, then class
    // id to row in classes. A line with lesson 57 of class 12 finds 12 here and then the row where
    // class 12 stands.
    QHash<int, int> classOfLesson;
    for (int r = 0; r < hours.RecordCount(); ++r)
        classOfLesson.insert(at(hours, r, "id").toInt(), at(hours, r, "class_id").toInt());
    QHash<int, int> classRow;
    for (int r = 0; r < classes.RecordCount(); ++r)
        classRow.insert(at(classes, r, "id").toInt(), r);

    out.Close();
    out.ClearFields();
    for (const char *f : kLineFields)
        out.AddField(QString::fromLatin1(f), isIntField(f) ? ftInteger : ftWideString,
                     isIntField(f) ? 0 : 64);
    out.Open();
    // The bound controls stay off while rows are appended. Any return added before
    // EnableControls() would leave them off.
    out.DisableControls();
    const QList<QPair<const char *, const char *>> classNames{
        {"dept_name", "dept_name"},   {"dept_short_name", "dept_short_name"},
        {"grade_name", "grade_name"}, {"grade_short_name", "grade_short_name"},
        {"class_name", "name"},       {"class_complete_name", "complete_name"}};
    for (int r = 0; r < lines.RecordCount(); ++r) {
        // An unknown lesson gives class id 0, and a class id without a row gives -1. The line is
        // still listed then, with empty class, grade and department names.
        const int cr = classRow.value(classOfLesson.value(at(lines, r, "class_hours_id").toInt()), -1);
        QVariantList values;
        for (const char *f : kLineFields) {
            // No query delivers this field; every row starts unticked.
            if (qstrcmp(f, "checked") == 0) {
                values << 0;
                continue;
            }
            const char *classField = nullptr;
            for (const auto &p : classNames)
                if (qstrcmp(p.first, f) == 0)
                    classField = p.second;
            if (classField)
                values << (cr >= 0 ? at(classes, cr, classField).toString() : QString());
            else
                values << at(lines, r, f);
        }
        out.AppendRecord(values);
    }
    out.First();
    out.EnableControls();
    return true;
}

QList<int> CheckedTakeoverOrders(const TQMemTable &lines)
{
    return CheckedOrders(lines);
}

// The message text is dropped here, so the caller has just the returned number to go by.
qint64 DeleteTakeoverOrders(TRemoteApi &api, const QList<int> &orders)
{
    QString msg;
    return DeleteOrdersWithLines(api, QStringLiteral("course.timetable.takeover.order"),
                                 QStringLiteral("course.timetable.takeover.line"), orders, msg, true);
}

void BuildTakeoverSummaryTables(const TQMemTable &lines, const QDate &from, const QDate &to,
                                TQMemTable &master, TQMemTable &detail)
{
    DefineSpanMaster(master, from, to);

    const std::initializer_list<const char *> texts{"takeover_time",   "dest_teacher_name",
                                                    "dept_name",       "dept_short_name",
                                                    "grade_name",      "grade_short_name",
                                                    "class_name",      "class_complete_name",
                                                    "weekly_name",     "section_period_name",
                                                    "course_all_name", "src_teacher_name",
                                                    "takeover_reason", "remark"};
    // The fields are set up while the table is closed, and it is opened before the first append.
    // Fields and values both follow the order of texts, after the leading order_id.
    detail.Close();
    detail.ClearFields();
    detail.AddField(QStringLiteral("order_id"), ftInteger);
    defineTexts(detail, texts, 32);
    detail.Open();
    for (int r = 0; lines.Active() && r < lines.RecordCount(); ++r) {
        // This is the id of the single master row, not the stored order's id: lines of all orders
        // hang under the one summary.
        QVariantList values{1};
        for (const char *f : texts)
            values << at(lines, r, f).toString();
        detail.AppendRecord(values);
    }
}

// Master rows are made on the way through the lines, at the first line of each pair of substitute
// and order. Lines with the pairs (7,3), (7,3), (7,4), (9,3) give masters 1, 2 and 3, and detail
// rows numbered 1, 1, 2, 3. The lines need not be sorted for this.
void BuildTakeoverNoticeTables(const TQMemTable &lines, TQMemTable &master, TQMemTable &detail)
{
    master.Close();
    master.ClearFields();
    master.AddField(QStringLiteral("id"), ftInteger);
    master.AddField(QStringLiteral("teacher_id"), ftInteger);
    defineTexts(master, {"teacher_name", "takeover_time", "takeover_reason", "remark", "src_teacher_name"},
                32);
    master.Open();

    const std::initializer_list<const char *> texts{
        "dept_name",       "dept_short_name",     "grade_name",  "grade_short_name",
        "class_name",      "class_complete_name", "weekly_name", "section_period_name",
        "course_all_name", "src_teacher_name"};
    detail.Close();
    detail.ClearFields();
    detail.AddField(QStringLiteral("order_id"), ftInteger);
    defineTexts(detail, texts, 32);
    detail.Open();

    // A substitute covering lessons of several orders gets a notice per order.
    QHash<QPair<int, int>, int> masterOf;
    for (int r = 0; lines.Active() && r < lines.RecordCount(); ++r) {
        const QPair<int, int> key{at(lines, r, "dest_teacher_id").toInt(), at(lines, r, "order_id").toInt()};
        int id = masterOf.value(key, 0);
        // Numbers start at 1, which leaves 0 free to mean a pair not met before. The size is read
        // before the insert, so the first pair gets 0 + 1.
        if (id == 0) {
            id = int(masterOf.size()) + 1;
            masterOf.insert(key, id);
            // Date, reason and remark are taken from the first line of the pair. The replaced
            // teacher stays empty here and is given on each detail row, since one notice can cover
            // lessons of several teachers.
            master.AppendRecord({id, key.first, at(lines, r, "dest_teacher_name").toString(),
                                 at(lines, r, "takeover_time").toString(),
                                 at(lines, r, "takeover_reason").toString(),
                                 at(lines, r, "remark").toString(), QString()});
        }
        QVariantList values{id};
        for (const char *f : texts)
            values << at(lines, r, f).toString();
        detail.AppendRecord(values);
    }
}
