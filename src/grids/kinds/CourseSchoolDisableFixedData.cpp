/*
 * Holds the school-wide calendar (weekdays and periods) and the marks stored under order_id 1, and
 * writes them back together with settings. FHeld stands between the stored lines and the cells:
 * LoadLines fills it, ApplyMarks paints the cells from it, KeepShownMarks takes the cells' changes
 * back and AddLineGroups writes it out. RebuildPeriods works out a new period table from lesson
 * counts, in the cell store only, and AddCalendarGroups turns that table into commands. SaveAll
 * sends settings, calendar and marks, SaveCalendar only the calendar and the settings it is given.
 * Both end in Send, which may have to ask the user before sending a second time.
 */
#include "grids/kinds/CourseSchoolDisableFixedData.h"

#include "core/audit/WeekGateDocument.h"
#include "core/client/DBClient.h"
#include "core/client/WeekQuestion.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/SettingRow.h"
#include "core/settings/Settings.h"
#include "grids/course/CourseCellData.h"

#include <algorithm>

namespace
{

const QString kPeriodModel = QStringLiteral("school.section.period");
const QString kWeekdayModel = QStringLiteral("school.section.weekly");
const QString kLineModel = QStringLiteral("course.disable.line");

// One period row while the plan is rebuilt. An id of 0 means no stored row, and section_index 0
// with is_course 0 is a break.
struct TPlanPeriod {
    int id = 0;
    QString name;
    int time_type = 0;
    int section_index = 0;
    int is_course = 0;
    int is_home = 0;
    QString from_time, to_time, from_time_bak, to_time_bak;
};

// Keeps the order of the table. RebuildPeriods relies on that, since it takes the first matching
// row of a slot.
QList<TPlanPeriod> periodsOf(const TQMemTable &t)
{
    QList<TPlanPeriod> rows;
    for (int i = 0; i < t.RecordCount(); ++i) {
        TPlanPeriod p;
        p.id = IntAt(t, i, "id");
        p.name = TextAt(t, i, "name");
        p.time_type = IntAt(t, i, "time_type");
        p.section_index = IntAt(t, i, "section_index");
        p.is_course = IntAt(t, i, "is_course");
        p.is_home = IntAt(t, i, "is_home");
        p.from_time = TextAt(t, i, "from_time");
        p.to_time = TextAt(t, i, "to_time");
        p.from_time_bak = TextAt(t, i, "from_time_bak");
        p.to_time_bak = TextAt(t, i, "to_time_bak");
        rows << p;
    }
    return rows;
}

// Replaces the table's structure as well as its rows. Every row gets active 1, because a period
// that is not in the plan is simply not listed.
void fillPeriodTable(TQMemTable &table, const QList<TPlanPeriod> &rows)
{
    table.Close();
    table.SetFieldDefs({{QStringLiteral("id"), ftInteger, 0, false},
                        {QStringLiteral("name"), ftWideString, 64, false},
                        {QStringLiteral("time_type"), ftInteger, 0, false},
                        {QStringLiteral("section_index"), ftInteger, 0, false},
                        {QStringLiteral("is_course"), ftInteger, 0, false},
                        {QStringLiteral("is_home"), ftInteger, 0, false},
                        {QStringLiteral("from_time"), ftWideString, 16, false},
                        {QStringLiteral("to_time"), ftWideString, 16, false},
                        {QStringLiteral("from_time_bak"), ftWideString, 16, false},
                        {QStringLiteral("to_time_bak"), ftWideString, 16, false},
                        {QStringLiteral("active"), ftInteger, 0, false}});
    table.Open();
    for (const TPlanPeriod &p : rows)
        table.AppendRecord({p.id, p.name, p.time_type, p.section_index, p.is_course, p.is_home, p.from_time,
                            p.to_time, p.from_time_bak, p.to_time_bak, 1});
    table.First();
}

// " id < 8 " or " id > 7 "; empty for any other week type (no calendar).
QString weekdayFilter()
{
    const QString type = TSettings::GetStr(QStringLiteral("asweektype"));
    if (type == QLatin1String("weekly"))
        return QStringLiteral(" id < 8 ");
    if (type == QLatin1String("weekend"))
        return QStringLiteral(" id > 7 ");
    return QString();
}

} // namespace

TCourseSchoolDisableFixedData::TCourseSchoolDisableFixedData()
    : FApi(std::make_unique<TRemoteApi>()), FLines(std::make_unique<TQMemTable>())
{
}

// Defined here, where the types held by unique_ptr are complete; the deletion needs that.
TCourseSchoolDisableFixedData::~TCourseSchoolDisableFixedData() = default;

bool TCourseSchoolDisableFixedData::ReloadCalendar()
{
    if (!FCells)
        return false;
    // The result is kept aside so that the weekdays are loaded even when the periods fail.
    const bool periods = FCells->LoadPeriods();
    return FCells->LoadWeekdays(false) && periods;
}

bool TCourseSchoolDisableFixedData::LoadLinesInto(TQMemTable &dest)
{
    if (dest.Active())
        dest.Close();
    FApi->ClearQuery();
    FApi->AddQueryModel(kLineModel);
    FApi->AddQueryWhere(QStringLiteral(" 1=1 and  order_id=1 and is_schedule > 0  "));
    FApi->AddQueryFields(QStringLiteral("id,section_period_id,time_type,section_index,weekly_id") +
                         QStringLiteral(",is_schedule,is_schedule_name"));
    QString msg;
    return FApi->Query({&dest}, msg, true);
}

// FHeld is replaced only after a successful read, so a failed one leaves the held marks as they
// were.
bool TCourseSchoolDisableFixedData::LoadLines()
{
    if (!LoadLinesInto(*FLines))
        return false;
    FHeld.clear();
    const TQMemTable &t = *FLines;
    for (int i = 0; i < t.RecordCount(); ++i) {
        TSchoolMark m;
        m.section_period_id = IntAt(t, i, "section_period_id");
        m.weekly_id = IntAt(t, i, "weekly_id");
        m.is_schedule = IntAt(t, i, "is_schedule");
        m.name = TextAt(t, i, "is_schedule_name");
        // Keyed by slot: if two lines share a period and a weekday, the later one replaces the
        // earlier.
        FHeld.insert(CellKey(m.section_period_id, m.weekly_id), m);
    }
    // Set even when no line came back, which tells a school without marks from marks that were
    // never read.
    FLinesLoaded = true;
    return true;
}

// Repaints from FHeld alone, so a change made in the cells is lost unless KeepShownMarks has taken
// it over first.
void TCourseSchoolDisableFixedData::ApplyMarks()
{
    if (!FCells)
        return;
    FCells->ClearAllMarks();
    for (const TSchoolMark &m : std::as_const(FHeld)) {
        TCourseGridData rec;
        // A mark whose slot has no cell in the present calendar is passed over but stays in FHeld.
        // Value 1 shows the fixed label below; higher values show the mark's own name.
        if (m.is_schedule <= 0 || !FCells->GetCellByKey(m.section_period_id, m.weekly_id, rec))
            continue;
        FCells->SetCellMark(rec, m.section_period_id, m.is_schedule == 1 ? QStringLiteral("禁排") : m.name,
                            m.is_schedule, CourseMark::Own, m.weekly_id);
    }
}

// Only slots that have a cell are touched; marks on a day or period not shown stay held. The cells
// must already show the held marks, because a shown cell without a mark removes the held one for
// its slot.
void TCourseSchoolDisableFixedData::KeepShownMarks()
{
    if (!FCells)
        return;
    for (const TCourseGridData &rec : FCells->Cells()) {
        const QString key = CellKey(rec.section_period_id, rec.weekly_id);
        if (rec.is_schedule > 0)
            FHeld.insert(key, {rec.section_period_id, rec.weekly_id, rec.is_schedule, rec.disable_name});
        else
            FHeld.remove(key);
    }
}

// Nothing is written to the stored periods here, though ids may be reserved. A failed query or
// reservation returns before the cell store's period table is replaced, so the old plan stays
// whole. Stored lessons and public periods beyond the new counts are left out of the table, and a
// later save switches them off.
bool TCourseSchoolDisableFixedData::RebuildPeriods(const TPlanCounts &counts)
{
    if (!FCells)
        return false;
    TQMemTable stored;
    FApi->ClearQuery();
    FApi->AddQueryModel(kPeriodModel);
    // The order by id decides which row wins when a slot is stored twice: the one with the lowest
    // id.
    FApi->AddQueryWhere(QStringLiteral("1=1 order by time_type,section_index,id"));
    FApi->AddQueryFields(QStringLiteral("id,name,time_type,section_index,is_course,is_home,from_time,to_time,"
                                        "from_time_bak,to_time_bak"));
    QString msg;
    if (!FApi->Query({&stored}, msg, true))
        return false;
    const QList<TPlanPeriod> existing = periodsOf(stored);

    QList<TPlanPeriod> rows;
    // A lambda cannot return from the method, so a failed reservation is noted here and checked
    // after all sections are built.
    bool reserved = true;
    // Adds lesson n of section t with the public periods stored under the same number: those with
    // is_home 1 go before the lesson, the others after it. With one of each around lesson 2-3, the
    // three rows are added in the order before, lesson, after.
    auto addLesson = [&](int t, int n) {
        QList<TPlanPeriod> before, after;
        TPlanPeriod lesson;
        bool found = false;
        for (const TPlanPeriod &p : existing) {
            if (p.time_type != t || p.section_index != n)
                continue;
            if (p.is_course != 0) {
                // Only a lesson row lends its id and times to the lesson.
                if (!found) {
                    lesson = p;
                    found = true;
                }
            } else {
                (p.is_home == 1 ? before : after) << p;
            }
        }
        if (!found) {
            lesson = TPlanPeriod();
            const QString key = QStringLiteral("%1-%2").arg(t).arg(n);
            // An id reserved earlier for the slot is used again, so raising, lowering and raising
            // a count takes one id for lesson 2-5, not two. A key not yet held reads as 0.
            int id = FReservedIds.value(key);
            if (id <= 0) {
                id = FApi->ReserveID(kPeriodModel);
                if (id <= 0) {
                    reserved = false;
                    return;
                }
                FReservedIds.insert(key, id);
            }
            lesson.id = id;
        }
        // Set for stored and new lessons alike: a new one starts out blank, and a stored one may
        // carry another is_home or is_course value.
        lesson.is_course = 1;
        lesson.time_type = t;
        lesson.section_index = n;
        lesson.is_home = 0;
        rows << before << lesson << after;
    };
    // A break opens section t and has section_index 0. If none is stored its id stays 0, which is
    // enough because AddCalendarGroups finds breaks by section and not by id.
    auto addBreak = [&](int t) {
        TPlanPeriod b;
        b.time_type = t;
        // The stored break keeps its row; its name and times are not used.
        for (const TPlanPeriod &p : existing)
            if (p.time_type == t && p.section_index == 0 && p.is_course == 0) {
                b.id = p.id;
                break;
            }
        rows << b;
    };
    auto addLessons = [&](int t, int count) {
        for (int n = 1; n <= count; ++n)
            addLesson(t, n);
    };

    const int t1 = counts.MorningReading, t2 = counts.Morning, t3 = counts.Afternoon, t4 = counts.Evening,
              t5 = counts.NightStudy;
    addLessons(1, t1);
    // A break stands only between sections that have lessons. Counts of 1, 4, 0, 3, 0 give lesson
    // 1-1, a break, lessons 2-1 to 2-4, a break and lessons 4-1 to 4-3. The fourth section gets
    // its break because the second has lessons, although the third is empty.
    if (t2 > 0 && t1 > 0)
        addBreak(2);
    addLessons(2, t2);
    if (t3 > 0 && t2 > 0)
        addBreak(3);
    addLessons(3, t3);
    if (t4 > 0 && (t2 > 0 || t3 > 0))
        addBreak(4);
    addLessons(4, t4);
    if (t5 > 0 && (t1 > 0 || t2 > 0 || t3 > 0 || t4 > 0))
        addBreak(5);
    addLessons(5, t5);
    if (!reserved)
        return false;
    fillPeriodTable(FCells->Periods(), rows);
    return true;
}

// Adds groups to the caller's request without resetting or sending it. Days and periods are first
// all switched off and then the listed ones written, so this order must stay; a dropped period
// keeps its row with active 0.
void TCourseSchoolDisableFixedData::AddCalendarGroups(TRemoteApi &api) const
{
    const QString filter = weekdayFilter();
    if (filter.isEmpty() || !FCells)
        return;
    api.AddGroup(kWeekdayModel);
    api.AddUpdate(filter);
    api.SetDataInt(QStringLiteral("active"), 0);
    const TQMemTable &days = FCells->Weekdays();
    for (int i = 0; i < days.RecordCount(); ++i) {
        api.AddGroup(kWeekdayModel);
        // The filter is repeated so that only the week type in use is touched: under id < 8 a
        // listed day 9 matches nothing.
        api.AddUpdate(QStringLiteral(" id=%1 and %2 ").arg(IntAt(days, i, "id")).arg(filter));
        api.SetDataString(QStringLiteral("name"), TextAt(days, i, "name"));
        api.SetDataInt(QStringLiteral("active"), IntAt(days, i, "active"));
    }

    api.AddGroup(kPeriodModel);
    api.AddUpdate(QStringLiteral("1=1 "));
    api.SetDataInt(QStringLiteral("active"), 0);
    const TQMemTable &periods = FCells->Periods();
    for (int i = 0; i < periods.RecordCount(); ++i) {
        const int id = IntAt(periods, i, "id");
        const int type = IntAt(periods, i, "time_type");
        const int index = IntAt(periods, i, "section_index");
        const int course = IntAt(periods, i, "is_course");
        const QString name = TextAt(periods, i, "name");
        // Breaks are matched by section, so one row per section is updated or inserted whatever id
        // the table holds. The name is written empty.
        if (index < 1) {
            api.AddGroup(kPeriodModel);
            api.AddCheck(QStringLiteral(" time_type=%1 and section_index =0 and is_course=0 ").arg(type),
                         true);
            api.SetDataString(QStringLiteral("name"), QString());
            api.SetDataInt(QStringLiteral("time_type"), type);
            api.SetDataInt(QStringLiteral("section_index"), 0);
            api.SetDataInt(QStringLiteral("is_course"), 0);
            api.SetDataInt(QStringLiteral("active"), 1);
            continue;
        }
        // Lessons are matched by section, number and is_course; the id counts only when the row
        // has to be inserted. That keeps the id on which marks and timetable rows depend.
        if (course > 0) {
            api.AddGroup(kPeriodModel);
            // A lesson the project lacks is inserted under its reserved id.
            api.AddCheck(QStringLiteral(" time_type=%1 and section_index =%2 and is_course=%3  ")
                             .arg(type)
                             .arg(index)
                             .arg(course),
                         true, id);
        } else if (id > 0) {
            // A stored public period, whatever its id.
            api.AddGroup(kPeriodModel);
            // Public periods are only updated, never inserted here, and one without an id is
            // skipped.
            api.AddUpdate(QStringLiteral(" id=%1 ").arg(id));
        } else {
            continue;
        }
        // These values belong to the group opened above. An empty name is not sent, so it cannot
        // blank a stored one.
        if (!name.isEmpty())
            api.SetDataString(QStringLiteral("name"), name);
        api.SetDataInt(QStringLiteral("time_type"), type);
        api.SetDataInt(QStringLiteral("section_index"), index);
        api.SetDataInt(QStringLiteral("is_course"), course);
        api.SetDataInt(QStringLiteral("active"), 1);
    }
}

void TCourseSchoolDisableFixedData::AddLineGroups(TRemoteApi &api) const
{
    api.AddGroup(kLineModel);
    // Must precede the marks below: it zeroes all school-wide lines, and the held marks then set
    // theirs again. A mark dropped from FHeld keeps its row at 0.
    api.AddUpdate(QStringLiteral("1=1 and order_id =1 "));
    api.SetDataInt(QStringLiteral("is_schedule"), 0);
    // The held marks: those of the shown cells and those of slots not shown
    // (a day or period switched off keeps its marks for when it returns).
    QList<TSchoolMark> marks = FHeld.values();
    // QHash has no fixed order; sorting by period and then weekday gives the same document for the
    // same marks.
    std::sort(marks.begin(), marks.end(), [](const TSchoolMark &a, const TSchoolMark &b) {
        return a.section_period_id != b.section_period_id ? a.section_period_id < b.section_period_id
                                                          : a.weekly_id < b.weekly_id;
    });
    for (const TSchoolMark &m : std::as_const(marks)) {
        if (m.is_schedule <= 0 || m.section_period_id <= 0 || m.weekly_id <= 0)
            continue;
        const QString key = QStringLiteral(" order_id = 1 and section_period_id=%1 and weekly_id =%2  ")
                                .arg(m.section_period_id)
                                .arg(m.weekly_id);
        if (!api.MarkKeyOnce(key))
            continue;
        api.AddGroup(kLineModel);
        api.AddCheck(key, true);
        api.SetDataInt(QStringLiteral("order_id"), 1);
        api.SetDataInt(QStringLiteral("section_period_id"), m.section_period_id);
        api.SetDataInt(QStringLiteral("weekly_id"), m.weekly_id);
        // The value is written as held, not reduced to 1, because it tells a forbidden slot from
        // the other kinds of mark.
        api.SetDataInt(QStringLiteral("is_schedule"), m.is_schedule);
        api.SetDataInt(QStringLiteral("is_priority"), 0);
        api.SetDataInt(QStringLiteral("sequence"), 0);
    }
}

bool TCourseSchoolDisableFixedData::SaveAll()
{
    // Marks never read cannot be written back: the stored ones would go.
    if (!FLinesLoaded && !LoadLines())
        return false;
    // Comes after the load above, which would otherwise replace FHeld and lose the changes made in
    // the cells.
    KeepShownMarks();
    TRemoteApi &api = *FApi;
    api.ResetRequest();
    TSettings::Store().AddRowsTo(api);
    AddCalendarGroups(api);
    AddLineGroups(api);
    return Send(api);
}

// Finds which of the given timetable rows lie on a day or period missing from the cell store's
// calendar, that is, the plan being saved and not the stored one. With days 1 to 5 active, a row
// on day 6 is returned and a row on day 2 in a listed period is not.
bool TCourseSchoolDisableFixedData::RowsOffCalendar(const QList<qint64> &rows, QStringList &out,
                                                    QString &msg) const
{
    out.clear();
    if (rows.isEmpty() || !FCells)
        return true;
    QStringList ids, days, periods;
    for (qint64 id : rows)
        ids << QString::number(id);
    const TQMemTable &weekdays = FCells->Weekdays();
    for (int i = 0; i < weekdays.RecordCount(); ++i)
        if (IntAt(weekdays, i, "active") > 0)
            days << QString::number(IntAt(weekdays, i, "id"));
    const TQMemTable &shown = FCells->Periods();
    // Breaks and periods without an id hold no lessons and are left out.
    for (int i = 0; i < shown.RecordCount(); ++i)
        if (IntAt(shown, i, "section_index") > 0 && IntAt(shown, i, "id") > 0)
            periods << QString::number(IntAt(shown, i, "id"));
    TQMemTable found;
    // An empty list becomes 0, since in () is not valid SQL. No real day or period has id 0, so
    // all the given rows then count as off the calendar.
    DBFetchData(found,
                QStringLiteral("select id from course_timetable where schedule_type=2 and id in (%1) and "
                               "(weekly_id not in (%2) or section_period_id not in (%3)) order by id")
                    .arg(ids.join(QLatin1Char(',')),
                         days.isEmpty() ? QStringLiteral("0") : days.join(QLatin1Char(',')),
                         periods.isEmpty() ? QStringLiteral("0") : periods.join(QLatin1Char(','))),
                msg);
    if (!msg.isEmpty())
        return false;
    for (int i = 0; found.Active() && i < found.RecordCount(); ++i)
        out << QString::number(IntAt(found, i, "id"));
    return true;
}

// Sends the request once. If it comes back with findings, the user is asked, and after a yes the
// same request goes again with the approved findings' keys. False means that nothing was saved,
// whether by an error or by the user's answer.
bool TCourseSchoolDisableFixedData::Send(TRemoteApi &api)
{
    api.Request.SetInteger(QStringLiteral("connectapi"), api.ConnectApi);
    QString msg;
    TWeekFindings refused;
    if (DBCommandWeek(api.Request, msg, refused) > 0)
        return true;
    // No findings means an ordinary failure and not a question for the user.
    if (refused.isEmpty()) {
        if (!msg.isEmpty())
            ShowDatabaseError(msg);
        return false;
    }
    // Only closed-slot findings that name a timetable row can concern lessons the new calendar
    // cuts off.
    QList<qint64> closed;
    for (const TWeekFinding &f : std::as_const(refused))
        if (f.Kind == TWeekFindingKind::Closed && f.Row > 0)
            closed << f.Row;
    QStringList cut;
    QString readMsg;
    if (!RowsOffCalendar(closed, cut, readMsg)) {
        // Not knowing which lessons the cut hides, nothing is saved.
        ShowDatabaseError(readMsg);
        return false;
    }
    // A copy, because the added sentence is only for display; the approval keys below are made
    // from the findings as they came back.
    TWeekFindings asked = refused;
    for (TWeekFinding &f : asked)
        if (cut.contains(QString::number(f.Row)) && f.Kind == TWeekFindingKind::Closed)
            f.Text += GetLangText(QStringLiteral("（选“是”则移出课表，回到待排）"));
    // No ends quietly, since the user has just decided. Unasked means that no answer was obtained,
    // so the refusal is shown as an error.
    switch (AskWeekQuestion(asked)) {
    case TWeekAnswer::No:
        return false;
    case TWeekAnswer::Unasked:
        ShowDatabaseError(msg);
        return false;
    case TWeekAnswer::Yes:
        break;
    }
    // The lessons on the dropped cells leave the week with the calendar:
    // left there, they would be hidden and placed a second time.
    if (!cut.isEmpty()) {
        // Added to the same request, so the lessons are removed along with the calendar change and
        // not in a separate step. Closed findings that still lie on the calendar are approved but
        // not deleted.
        api.AddGroup(QStringLiteral("course.timetable"));
        api.AddDelete(QStringLiteral(" schedule_type=2 and id in (%1) ").arg(cut.join(QLatin1Char(','))));
    }
    SetWeekApproved(api.Request, WeekFindingKeys(refused));
    return DBCommand(api.Request, msg, true, true, false) > 0;
}

// The weekday filter reads the week type already in TSettings, not one passed in settings, because
// the passed values reach TSettings only at the end.
bool TCourseSchoolDisableFixedData::SaveCalendar(const TSettingValues &settings)
{
    TRemoteApi &api = *FApi;
    api.ResetRequest();
    // No calendar (a week type without weekdays, no cell store) is nothing to
    // write, not a failure: the settings the caller counts on still go.
    AddCalendarGroups(api);
    for (const auto &[key, value] : settings)
        AddSettingRow(api, key, value);
    if (api.GetGroupCount() <= 0)
        return true;
    if (!Send(api))
        return false;
    // Done only after the send succeeded, so a refused or failed save leaves the settings in
    // memory unchanged.
    for (const auto &[key, value] : settings)
        TSettings::SetStr(key, value);
    return true;
}
