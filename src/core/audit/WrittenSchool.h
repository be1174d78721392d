#pragma once
// A written timetable and the school it belongs to, read back from the
// project with plain SQL into small structures of its own: the checker built
// on it shares no code with the engine that wrote the week, so it cannot
// share a fault with it.
#include <QString>

#include <compare>
#include <map>
#include <set>
#include <vector>

class TUniConnection;

namespace written
{

// One cell of the week as the rows store it: weekday id and period id.
struct TCell {
    int Day = 0;
    int Period = 0;
    auto operator<=>(const TCell &) const = default;
};

// The three kinds of period a lesson plans and blocks: 0 morning reading
// (早读, time type 1), 1 the regular day (上午, 下午, 晚上: 2 to 4), 2 evening
// self-study (晚修, 5); -1 for any other time type.
int CoarseType(int timeType);
constexpr int kTypes = 3;

struct TPeriod {
    int TimeType = 0;
    int Index = 0; // section_index within the time type
    int Order = 0; // place in the day, 0..
    QString Name;
};

// One line of a lesson: who teaches it, where, and in which weeks (0 every
// week, 1 odd, 2 even).
struct TLine {
    int Teacher = 0, Course = 0, Place = 0, Week = 0, TeacherGroup = 0;
};

struct TBlocks {
    int Count = 0;  // blocks a week
    int Length = 0; // periods a block
};

struct TLesson {
    int Id = 0;
    int Class = 0;
    QString ClassName, Course, Teachers;
    int Planned[kTypes] = {};
    TBlocks Blocks[kTypes];
    std::vector<TLine> Lines;
    int Group = 0;            // merged group, 0 for none
    std::vector<TCell> Cells; // where the written week puts it
};

// Classes taught together: every member stands in the same cells of each
// kind of period the group plans.
struct TGroup {
    int Id = 0;
    std::vector<int> Members;
    TBlocks Blocks[kTypes];
    int Required[kTypes] = {}; // periods a week: blocks and singles
};

struct TRow {
    int Class = 0;
    TCell Cell;
    int Lesson = 0;
    qint64 Id = 0; // the course_timetable row
};

// What a read of the week takes in: every row, or (Classes given) the rows
// a finding about one of the classes can stand on: their own, and those of
// the lessons that share a teacher, a place or a merged group with theirs.
struct TReadScope {
    std::set<int> Classes;
    // Further teachers by lesson: a substitute of a dated order teaches the
    // lesson that day, so the other lessons of the substitute count too.
    std::multimap<int, int> DatedTeachers;
};

// The cells of the week numbered day by day, for flat arrays over them.
struct TGrid {
    std::vector<int> DayIds, PeriodIds; // ascending
    // By the place of a period in PeriodIds: its coarse type and its order.
    std::vector<int> PeriodType, PeriodOrder;

    // Where the ids span little, each id's place by its distance from the
    // first id (-1 for none); empty otherwise.
    std::vector<int> DayPlaces, PeriodPlaces;

    // Fills the places once the ids stand.
    void MakePlaces();
    int Cells() const { return int(DayIds.size() * PeriodIds.size()); }
    // -1 for a cell outside the week.
    int Index(const TCell &cell) const;
    // The place of a period in PeriodIds, -1 for a period outside the week.
    int PeriodAt(int period) const;
};

struct TSchool {
    TGrid Grid;
    std::map<int, TPeriod> Periods; // lesson periods of the day, by id
    std::map<int, QString> Days;    // working days, by weekday id
    std::map<int, TLesson> Lessons; // lessons with a teacher and a course
    std::map<int, TGroup> Groups;   // merged groups of two members or more that plan periods
    std::map<int, int> ClassTeacher;
    std::map<int, int> Capacity; // classes a place holds at once; 0 sets no bound
    std::map<int, QString> PlaceNames;
    std::map<int, QString> TeacherNames;
    std::map<int, QString> ClassNames;
    // Every period and weekday row, in use or not: names of the cells a cut
    // of the calendar left rows on, and the kind of period they were.
    std::map<int, TPeriod> AllPeriods;
    std::map<int, QString> AllDays;
    // The written week: scheduled cells of the grid holding a lesson, by
    // class, day, period and row id.
    std::vector<TRow> Rows;
    std::vector<TRow> Fixed; // lessons fixed by hand before the run
    // Scheduled rows of a lesson outside the grid: on a day or a period the
    // calendar no longer has.
    std::vector<TRow> OffGrid;

    // False with the database's text when a read fails. With a scope, only
    // the rows it takes in are read.
    bool Read(TUniConnection &con, QString &msg, const TReadScope *scope = nullptr);

    // Whether period b follows period a within one block: the next period of
    // the day, of the same kind, and within one part of the day unless a
    // block may cross the breaks between them.
    bool Joins(int a, int b, bool acrossBreaks) const;
    int TypeOf(int period) const;
    // The kind of a period the week no longer has, as it was: -1 when none.
    int FormerTypeOf(int period) const;
    // A merged group is one lesson where lessons meet: -group, else the lesson.
    int UnitOf(int lesson) const;
    // "初一1班 语文 张老师 星期一 上午第3节": what a violation names.
    QString Where(int lesson, const TCell &cell) const;
    QString CellName(const TCell &cell) const;

    // What the audit names, in the program's words: "初一(1)班 物理（张三）",
    // "星期三 上午第3节" (a day or period the calendar dropped keeps its
    // name), and both.
    QString LessonText(int lesson) const;
    QString CellText(const TCell &cell) const;
    QString LessonCellText(int lesson, const TCell &cell) const;
    QString ClassText(int classId) const;
    QString TeacherText(int teacher) const;
};

} // namespace written
