/*
 * Writes a filled store to the project in one transaction. Write first reserves ids for the new
 * records, because the store links by index while the database links by id. It then counts the new
 * plan rows and lines, reserves their ids, and has WriteEntities and WritePlan send the records
 * through one TImportBatch. The count and WritePlan must decide in the same way what is new, or
 * the reserved ids would not fit the inserts. Leaving before the commit writes nothing.
 */
#include "coursedata/PlanImportStore.h"

#include "core/client/DBClient.h"
#include "core/remote/RemoteApi.h"
#include "core/service/ProjectTransaction.h"
#include "core/util/Pinyin.h"
#include "core/util/StrUtils.h"
#include "coursedata/CourseLookups.h"

#include <array>
#include <memory>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Tells setNumber which columns are sent as floats: the three weekly hours. The rest are sent as
// whole numbers.
bool isFloatColumn(int n)
{
    return n == pnWeekly || n == pnMorningWeekly || n == pnEveningWeekly;
}

void setNumber(TRemoteApi &api, int n, double value)
{
    const QString column = QString::fromLatin1(PlanNumberColumn(n));
    if (isFloatColumn(n))
        api.SetDataFloat(column, value);
    else
        api.SetDataInt(column, static_cast<int>(value));
}

// Sends an explicit empty string for each column, so an inserted record does not leave these
// columns unset.
void setEmpty(TRemoteApi &api, std::initializer_list<const char *> columns)
{
    for (const char *c : columns)
        api.SetDataString(QString::fromLatin1(c), QString());
}

void setZero(TRemoteApi &api, std::initializer_list<const char *> columns)
{
    for (const char *c : columns)
        api.SetDataInt(QString::fromLatin1(c), 0);
}

} // namespace

// The records of a write, sent a command document at a time; the stop is
// asked before each.
class TImportBatch
{
public:
    TImportBatch(TRemoteApi &api, const std::function<bool()> &stopped) : Api(api), m_stopped(stopped)
    {
        // Starts from an empty request, so that the group count measures this write alone.
        Api.ResetRequest();
    }
    // A copy would share the request inside Api but keep its own end state, so one could go on
    // sending after the other had failed.
    TImportBatch(const TImportBatch &) = delete;
    TImportBatch &operator=(const TImportBatch &) = delete;

    TRemoteApi &Api;

    // After each record: sends the document once it is full. False once a
    // document failed or a stop was asked.
    bool Added() { return Api.GetGroupCount() < TPlanImportStore::kWriteBatch || Send(); }
    // Sends what the document holds.
    bool Send()
    {
        // Once stopped or failed, a batch stays so: later calls send nothing and the first cause
        // is kept.
        if (m_end != TImportWrite::Written)
            return false;
        // Asked before sending, so a stop also drops the records still waiting in the document.
        if (m_stopped && m_stopped()) {
            m_end = TImportWrite::Stopped;
            return false;
        }
        // An empty document is not sent, which makes an import with nothing to write a success. A
        // result of 0 or less counts as failure.
        if (Api.GetGroupCount() > 0 && Api.Execute(m_msg, true, false, false) <= 0) {
            m_end = TImportWrite::Failed;
            return false;
        }
        // Without this the next document would carry the records just sent a second time.
        Api.ResetRequest();
        return true;
    }
    TImportWrite End() const { return m_end; }
    QString Message() const { return m_msg; }

private:
    // Only a reference: the function given to the constructor must outlive the batch.
    const std::function<bool()> &m_stopped;
    // Stands for "no trouble so far" until Send meets a stop or a failure; the commit itself is
    // made in Write.
    TImportWrite m_end = TImportWrite::Written;
    QString m_msg;
};

bool TPlanImportStore::ReserveIds(TRemoteApi &api, const QString &model, int count, const QSet<int> &stored,
                                  QList<int> &ids, QString &msg)
{
    if (!DBReserveIDList(model, count, ids, msg, api.ConnectApi))
        return false;
    // An id the project already holds would turn an insert into nothing and
    // hang new lines on another record: refuse rather than write.
    for (int id : ids) {
        // A single clash refuses the whole reservation, and Write then ends as Failed before any
        // record is sent.
        if (stored.contains(id)) {
            msg = QStringLiteral("新记录的编号%1与【%2】中已有的记录相同，操作被取消").arg(id).arg(model);
            return false;
        }
    }
    return true;
}

bool TPlanImportStore::ReserveIds(TRemoteApi &api, TImportEntitySet &set, QString &msg)
{
    // New records still have Id 0 here, so only the ids of stored ones are collected for the
    // comparison.
    QSet<int> stored;
    for (const TImportEntity &e : set.Rows)
        if (!e.New)
            stored.insert(e.Id);
    QList<int> ids;
    if (!ReserveIds(api, set.Model, set.NewCount(), stored, ids, msg))
        return false;
    int k = 0;
    // Ids are handed out in the order of Rows. AddNew counts one for each new record, so the
    // number reserved matches the number used here.
    for (TImportEntity &e : set.Rows)
        if (e.New)
            e.Id = ids.value(k++);
    return true;
}

// Sends the new records of the seven kinds, with groups before teachers, departments before
// grades, and teachers and grades before classes, so that a record follows those it refers to.
// Among stored records only classes can change, by their class teacher. All ids must already be
// reserved.
bool TPlanImportStore::WriteEntities(TImportBatch &batch, TImportCounts &counts)
{
    TRemoteApi &api = batch.Api;
    auto begin = [&](const TImportEntitySet &set, const TImportEntity &e) {
        api.AddGroup(set.Model);
        api.AddInsert(e.Id);
        api.SetDataString(S("name"), e.Name);
        api.SetDataInt(S("sequence"), e.Sequence);
        api.SetDataInt(S("active"), 1);
        // Counted when the record is put in the document, not when it is sent, so the counts mean
        // something only after a commit.
        counts.Added[set.Model] += 1;
    };
    for (const TImportEntity &e : Groups.Rows) {
        if (!e.New)
            continue;
        begin(Groups, e);
        setEmpty(api, {"alias", "short_name", "code"});
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        if (!batch.Added())
            return false;
    }
    for (const TImportEntity &e : Teachers.Rows) {
        if (!e.New)
            continue;
        begin(Teachers, e);
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        // Parent is a valid index for a new teacher, since AddTeacher refuses one without a group.
        api.SetDataInt(S("teacher_group_id"), Groups.Rows[e.Parent].Id);
        setEmpty(api, {"short_name", "code", "alias"});
        setZero(api, {"teacher_job_id"});
        if (!batch.Added())
            return false;
    }
    for (const TImportEntity &e : Departments.Rows) {
        if (!e.New)
            continue;
        begin(Departments, e);
        setEmpty(api, {"alias"});
        api.SetDataString(S("short_name"), FirstChar(e.Name));
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        if (!batch.Added())
            return false;
    }
    for (const TImportEntity &e : Grades.Rows) {
        if (!e.New)
            continue;
        begin(Grades, e);
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        // The department's id is either a stored one or one just reserved; Grade creates nothing
        // without a department, so the index is valid.
        api.SetDataInt(S("dept_id"), Departments.Rows[e.Parent].Id);
        setEmpty(api, {"alias"});
        api.SetDataString(S("short_name"), FirstChar(e.Name));
        setZero(api, {"class_count", "weekly_class_hours", "enrol_year"});
        if (!batch.Added())
            return false;
    }
    for (const TImportEntity &e : Classes.Rows) {
        // The teacher may be stored or new; both have their id by now. 0 stands for no class
        // teacher.
        const int teacherId = e.ClassTeacher >= 0 ? Teachers.Rows[e.ClassTeacher].Id : 0;
        if (!e.New) {
            // A workbook that names no class teacher (-1) leaves the stored one alone, and naming
            // the same teacher again sends nothing.
            if (e.ClassTeacher >= 0 && teacherId != e.ClassTeacherId) {
                api.AddGroup(Classes.Model);
                api.AddUpdate(QStringLiteral("id=%1").arg(e.Id));
                api.SetDataInt(S("class_teacher_id"), teacherId);
                ++counts.ClassesUpdated;
                if (!batch.Added())
                    return false;
            }
            continue;
        }
        begin(Classes, e);
        api.SetDataString(S("complete_name"), e.CompleteName);
        setEmpty(api, {"code", "alias"});
        api.SetDataInt(S("grade_id"), Grades.Rows[e.Parent].Id);
        setZero(api, {"class_room_id", "student_count"});
        // Always sent for a new class, as 0 when the workbook names nobody.
        api.SetDataInt(S("class_teacher_id"), teacherId);
        if (!batch.Added())
            return false;
    }
    for (const TImportEntity &e : Courses.Rows) {
        if (!e.New)
            continue;
        begin(Courses, e);
        setEmpty(api, {"alias", "complete_name", "code"});
        api.SetDataString(S("short_name"), FirstChar(e.Name));
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        // Load reads only courses whose is_public_course is 0, so this value lets the next import
        // find the course by name instead of adding it again.
        setZero(api, {"course_group_id", "class_max_count", "is_public_course"});
        if (!batch.Added())
            return false;
    }
    for (const TImportEntity &e : Places.Rows) {
        if (!e.New)
            continue;
        begin(Places, e);
        setEmpty(api, {"alias", "short_name", "code"});
        api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
        api.SetDataInt(S("class_max_count"), e.ClassMaxCount);
        if (!batch.Added())
            return false;
    }
    return true;
}

TImportWrite TPlanImportStore::Write(TRemoteApi &api, TImportCounts &counts, QString &msg,
                                     const std::function<bool()> &stopped)
{
    msg.clear();
    // An empty function means that nobody can stop the write.
    const auto stop = [&stopped] { return stopped && stopped(); };
    // The reservations too: a stop leaves the project's counters as they were.
    TProjectTransaction transaction;
    if (!transaction.Begin(&msg))
        return TImportWrite::Failed;
    for (TImportEntitySet *set : {&Groups, &Teachers, &Departments, &Grades, &Classes, &Courses, &Places}) {
        // Asked before each kind is reserved, so a stop need not wait for all seven.
        if (stop())
            return TImportWrite::Stopped;
        if (!ReserveIds(api, *set, msg))
            return TImportWrite::Failed;
    }

    // Which plan rows and lines are new, now that every record has its id.
    int newRows = 0, newLines = 0;
    for (const TWantedPlanRow &row : PlanRows) {
        // The same test as in WritePlan. It works after the reservation too, because the key of a
        // new class does not depend on its id.
        const auto stored = m_storedPlan.constFind(PlanKey(row.Class, row.CourseText));
        if (stored == m_storedPlan.constEnd()) {
            ++newRows;
            // A new plan row has no stored lines to match, so all its lines need an id.
            newLines += row.Lines.size();
            continue;
        }
        // Of five wanted lines with three matched, two need an id.
        for (int match : MatchLines(row, m_storedLines.value(stored->Id)))
            newLines += match < 0 ? 1 : 0;
    }
    QList<int> planIds, lineIds;
    if (stop())
        return TImportWrite::Stopped;
    if (!ReserveIds(api, S("course.class.hours"), newRows, m_storedPlanIds, planIds, msg) ||
        !ReserveIds(api, S("course.class.hours.line"), newLines, m_storedLineIds, lineIds, msg))
        return TImportWrite::Failed;

    TImportBatch batch(api, stopped);
    // The last Send is for the rest below a full document: 4500 records of one group each go out
    // as 2000, 2000 and 500. The && chain ends at the first step that fails or is stopped.
    if (!WriteEntities(batch, counts) ||
        !WritePlan(batch, QVector<int>(planIds.begin(), planIds.end()),
                   QVector<int>(lineIds.begin(), lineIds.end()), counts) ||
        !batch.Send()) {
        msg = batch.Message();
        // Tells a stop from a failure; either way the commit below is not reached.
        return batch.End();
    }
    if (stop())
        return TImportWrite::Stopped;
    // Only a commit that succeeds makes the write count as Written.
    return transaction.Commit(&msg) ? TImportWrite::Written : TImportWrite::Failed;
}

// Pairs wanted and stored lines by course and week. The teacher is left out on purpose of the
// pairing, so a changed teacher becomes an update of the line and not a new one. The answers are
// positions in `lines`, not ids. Courses need their ids first, as a new one would otherwise be
// compared as 0.
QVector<int> TPlanImportStore::MatchLines(const TWantedPlanRow &row, const QVector<TStoredLine> &lines) const
{
    QVector<int> matches(row.Lines.size(), -1);
    QVector<bool> used(lines.size(), false);
    for (int w = 0; w < row.Lines.size(); ++w) {
        const int courseId = Courses.Rows[row.Lines[w].Course].Id;
        for (int k = 0; k < lines.size(); ++k) {
            // Each stored line is given out once: two wanted lines of the same course and week
            // against one stored line give a match and a -1, and the second is inserted.
            if (!used[k] && lines[k].CourseId == courseId && lines[k].Week == row.Lines[w].Week) {
                used[k] = true;
                matches[w] = k;
                break;
            }
        }
    }
    return matches;
}

bool TPlanImportStore::WritePlan(TImportBatch &batch, const QVector<int> &planIds,
                                 const QVector<int> &lineIds, TImportCounts &counts)
{
    TRemoteApi &api = batch.Api;
    const QString planModel = S("course.class.hours"), lineModel = S("course.class.hours.line");
    // Both counters only move forward, one id for each insert, over the same rows and matches that
    // Write counted.
    int nextPlan = 0, nextLine = 0;
    auto insertLine = [&](int orderId, const TWantedLine &w) {
        api.AddGroup(lineModel);
        api.AddInsert(lineIds.value(nextLine++));
        api.SetDataInt(S("order_id"), orderId);
        api.SetDataInt(S("course_id"), Courses.Rows[w.Course].Id);
        api.SetDataInt(S("teacher_id"), Teachers.Rows[w.Teacher].Id);
        // A new line without a place gets 0, while a matched line without one keeps its stored
        // place, as seen below.
        api.SetDataInt(S("place_id"), w.Place >= 0 ? Places.Rows[w.Place].Id : 0);
        api.SetDataInt(S("week_num"), w.Week);
        api.SetDataInt(S("sequence"), w.Sequence);
        api.SetDataInt(S("active"), 1);
        counts.Added[lineModel] += 1;
    };

    for (const TWantedPlanRow &row : PlanRows) {
        // Built anew on each import, so a stored row whose name no longer fits its class and
        // course text is updated below.
        const QString name = ClassHoursDisplayName(ClassFullName(row.Class), row.CourseText);
        const auto stored = m_storedPlan.constFind(PlanKey(row.Class, row.CourseText));
        if (stored == m_storedPlan.constEnd()) {
            const int id = planIds.value(nextPlan++);
            api.AddGroup(planModel);
            api.AddInsert(id);
            api.SetDataInt(S("class_id"), Classes.Rows[row.Class].Id);
            api.SetDataString(S("name"), name);
            api.SetDataString(S("course_all_name"), row.CourseText);
            api.SetDataString(S("teacher_all_name"), row.TeacherText);
            // A new row has no earlier value to keep, so a text the workbook does not carry is
            // written empty.
            api.SetDataString(S("teacher_group_all_name"), row.GroupText.value_or(QString()));
            api.SetDataString(S("place_all_name"), row.PlaceText.value_or(QString()));
            // Each number column is filled, from the workbook where it has a value and else from
            // the row's default.
            for (int n = 0; n < pnCount; ++n)
                setNumber(api, n, row.Numbers[n].value_or(row.Defaults[n]));
            setZero(api, {"is_continuous", "is_morning_evening", "is_self_study", "is_main_course",
                          "class_hours_type", "plan_type"});
            api.SetDataInt(S("is_multiple_weeks"), row.MultipleWeeks);
            api.SetDataInt(S("active"), 1);
            counts.Added[planModel] += 1;
            for (const TWantedLine &w : row.Lines)
                insertLine(id, w);
            // Asked only after all lines of the row, so a plan row and its lines share a document.
            // It may therefore pass the limit: 1999 groups and a row with three lines make 2003.
            if (!batch.Added())
                return false;
            continue;
        }

        // A stored row: only the values the workbook carries, and only when
        // they differ, so that importing the same workbook again writes nothing.
        const TStoredPlanRow &p = stored.value();
        bool opened = false;
        // The update starts at the first value that differs. An unchanged row adds no group, and
        // later differences join the same update.
        auto open = [&]() {
            if (!opened) {
                api.AddGroup(planModel);
                api.AddUpdate(QStringLiteral("id=%1").arg(p.Id));
                opened = true;
            }
        };
        auto text = [&](const char *column, const QString &now, const QString &wanted) {
            if (now != wanted) {
                open();
                api.SetDataString(QString::fromLatin1(column), wanted);
            }
        };
        text("name", p.Name, name);
        // The stored text is compared as it was read, not cleaned. A row found through its cleaned
        // key but stored with invisible characters gets the clean text here.
        text("course_all_name", p.Texts[0], row.CourseText);
        text("teacher_all_name", p.Texts[1], row.TeacherText);
        // An unset text leaves the stored one; a set but empty text clears it.
        if (row.GroupText)
            text("teacher_group_all_name", p.Texts[2], *row.GroupText);
        if (row.PlaceText)
            text("place_all_name", p.Texts[3], *row.PlaceText);
        for (int n = 0; n < pnCount; ++n) {
            // Compared as doubles, so stored hours of 2.5 differ from a wanted 2 and are replaced.
            // An unset number is skipped.
            if (row.Numbers[n] && *row.Numbers[n] != p.Numbers[n]) {
                open();
                setNumber(api, n, *row.Numbers[n]);
            }
        }
        if (p.MultipleWeeks != row.MultipleWeeks) {
            open();
            api.SetDataInt(S("is_multiple_weeks"), row.MultipleWeeks);
        }
        // Counts once per row, however many columns changed.
        if (opened)
            ++counts.PlanRowsUpdated;

        const QVector<TStoredLine> lines = m_storedLines.value(p.Id);
        // Must give the same pairs as the count in Write, since each -1 here uses up one of the
        // reserved line ids. Stored lines left without a partner are neither changed nor deleted.
        const QVector<int> matches = MatchLines(row, lines);
        for (int k = 0; k < row.Lines.size(); ++k) {
            const TWantedLine &w = row.Lines[k];
            if (matches[k] < 0) {
                insertLine(p.Id, w);
                continue;
            }
            const TStoredLine &l = lines[matches[k]];
            const int teacherId = Teachers.Rows[w.Teacher].Id;
            // A line without a named place keeps the stored one, so it cannot cause an update by
            // itself.
            const int placeId = w.Place >= 0 ? Places.Rows[w.Place].Id : l.PlaceId;
            if (teacherId == l.TeacherId && placeId == l.PlaceId)
                continue;
            api.AddGroup(lineModel);
            api.AddUpdate(QStringLiteral("id=%1").arg(l.Id));
            // Only the column that differs is sent; the check above makes sure the update holds at
            // least one.
            if (teacherId != l.TeacherId)
                api.SetDataInt(S("teacher_id"), teacherId);
            if (placeId != l.PlaceId)
                api.SetDataInt(S("place_id"), placeId);
            ++counts.LinesUpdated;
        }
        // Also asked for rows that sent nothing, which is harmless: below the limit it answers
        // true without sending.
        if (!batch.Added())
            return false;
    }
    return true;
}
