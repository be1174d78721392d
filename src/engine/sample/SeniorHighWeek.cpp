/*
 * Plans a complete week for a fixed senior high school, then writes its classes, teachers and
 * rules out of that week into the store. Run sets the order: the cells of the week, the staff of
 * each grade, a randomised layout grade by grade with restarts, and last the store. Fits and Put
 * work on the same busy tables of classes, teachers and the lab, and each placed period is logged
 * in steps_, which becomes the summary's week. One seeded generator serves every draw, so an added
 * or removed draw changes all that follow it.
 */
#include "engine/sample/SeniorHighWeek.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/sample/GeneratedWeek.h"

namespace schoolgen
{

namespace
{

using engine::StrFormat;
using engine::TByteArray;
using engine::TClassManager;

struct TSeniorCourse {
    const char *Name;
    // Includes the double periods: Chinese has 7 with 2 doubles, which leaves 7 - 2 * 2 = 3
    // singles.
    int Periods;
    int Blocks; // double periods a week
    // Splits a grade's five classes into runs: 2 gives three teachers (2, 2 and 1 classes), 3
    // gives two, 5 gives one.
    int ClassesPerTeacher;
};

// 41 periods a week in each class's 44 cells.
constexpr TSeniorCourse kSeniorCourses[] = {
    {"语文", 7, 2, 2}, {"数学", 7, 2, 2}, {"英语", 6, 1, 2}, {"物理", 5, 1, 3}, {"化学", 4, 1, 3},
    {"生物", 4, 1, 3}, {"政治", 3, 1, 3}, {"历史", 3, 1, 3}, {"体育", 2, 0, 5},
};
constexpr int kCourseTotal = int(sizeof(kSeniorCourses) / sizeof(kSeniorCourses[0]));
// Row positions in kSeniorCourses; reordering or inserting rows there means changing these as
// well.
constexpr int kChinese = 0, kMaths = 1, kChemistry = 4, kPolitics = 6, kHistory = 7, kPE = 8;
constexpr int kGrades = 3, kClassesPerGrade = 5;
constexpr int kLabGrade = 1;   // 高二's chemistry stands in the lab
constexpr int kDailyCap = 4;   // periods a teacher teaches a day at most
constexpr int kSpareCells = 2; // free cells of a teacher with few
// Layouts tried for one grade before Run throws.
constexpr int kGradeAttempts = 400;
constexpr const char *kSeniorGrades[] = {"高一", "高二", "高三"};

struct TSeniorTeacher {
    int Course = 0;
    int Grade = 0;
    std::vector<int> Classes;
    unsigned Days = ~0u; // bit d: may teach on day d
    // Per cell, 1 where she teaches; a merged pair's period marks one cell, not two.
    std::vector<char> Busy;
    // Periods taught per day, indexed by the day from 1, so entry 0 stays unused.
    std::vector<int> PerDay;
};

// A double period or a single of one lesson; a merged pair's stands in both classes.
struct TUnit {
    std::vector<int> Classes;
    int Course = 0;
    int Length = 1;
    int Teacher = 0;
};

// One placed period of one class. A merged unit logs a step for each of its classes, so both
// lessons appear in the summary's week.
struct TStep {
    int Class;
    int Course;
    int Cell;
};

// Good for one Run: the set-up appends to its cell lists without clearing them. It keeps
// references to the parameters and the store, so both must outlive it.
class TSeniorPlanter
{
public:
    TSeniorPlanter(const TSchoolParams &params, TClassManager &store)
        : params_(params), store_(store), rng_(params.Seed)
    {
    }

    TSchoolSummary Run();

private:
    // Days and periods count from 1, cells from 0. With 11 periods a day, day 2 period 3 is cell
    // 11 + 2 = 13, and back: 13 / 11 + 1 = 2, 13 % 11 + 1 = 3.
    int Cell(int d, int p) const { return (d - 1) * P_ + p - 1; }
    int DayOf(int cell) const { return cell / P_ + 1; }
    int PeriodOf(int cell) const { return cell % P_ + 1; }
    // Classes and courses count from 0 here: class 5's chemistry (course 4) is 100001 + 45 + 4 =
    // 100050. WriteStore divides this back to find the class, so the two must change together.
    int32_t LessonId(int c, int k) const { return int32_t(100001 + c * kCourseTotal + k); }
    // Relies on StaffGrade adding a course's teachers one after another in class order. Class 3
    // with 3 classes per teacher gives 3 / 3 = 1, the second teacher of the course.
    int TeacherOf(int c, int k) const
    {
        const int grade = c / kClassesPerGrade, per = kSeniorCourses[k].ClassesPerTeacher;
        return teacherBase_[size_t(grade * kCourseTotal + k)] + (c % kClassesPerGrade) / per;
    }

    // The class has course k in the cell and in no other cell of its day.
    bool IsSingle(int c, int k, int cell) const
    {
        // A double period puts the course twice into the day, so its cells fail the count of one.
        const int dayStart = cell - cell % P_;
        const std::vector<int> &row = classCells_[size_t(c)];
        return row[size_t(cell)] == k + 1 &&
               std::count(row.begin() + dayStart, row.begin() + dayStart + P_, k + 1) == 1;
    }

    void SetUpWeek();
    void StaffGrade(int grade);
    bool Fits(const TUnit &u, int cell) const;
    void Put(const TUnit &u, int cell);
    bool LayOutGrade(int grade);
    void WriteStore(TSchoolSummary &summary);

    const TSchoolParams &params_;
    TClassManager &store_;
    std::mt19937 rng_;
    int D_ = 0, P_ = 0;
    std::vector<TByteArray> schoolOff_;
    std::vector<char> open_;                   // per cell: a regular cell classes may use
    std::vector<int> blockStarts_;             // cells a double period may start at
    std::vector<int> singleCells_;             // every open cell
    // Filled before the surplus cells are closed, unlike singleCells_, so a teacher's closed cells
    // can cover the surplus ones too.
    std::vector<int> schoolCells_;             // the regular cells the school keeps open, spare ones too
    std::vector<std::vector<int>> classCells_; // per class and cell: course + 1, 0 free
    std::vector<unsigned> lessonDays_;         // per class and course: bit d, a unit stands on day d
    std::vector<char> labBusy_;
    std::vector<TSeniorTeacher> teachers_;
    std::vector<int> teacherBase_; // per grade and course: its first teacher
    std::vector<TStep> steps_;
};

void TSeniorPlanter::SetUpWeek()
{
    D_ = params_.Days;
    SetUpGeneratedWeek(params_, store_);
    // Read after the week is set up in the store; every cell number and table size below depends
    // on it.
    P_ = store_.PeriodsPerDay;
    open_.assign(size_t(D_ * P_), 0);
    // Records a slot closed to the whole school, with a label when a public course is named. Such
    // cells stay 0 in open_, so the layout never uses them.
    auto off = [&](int d, int p, const char *publicCourse) {
        schoolOff_.push_back(TByteArray{uint8_t(d), uint8_t(p)});
        if (publicCourse)
            store_.SetSchoolSlotLabel(store_.PeriodIds.at(p), store_.DayWeeklyIds.at(d),
                                      std::string("全校公共\r\n") + publicCourse);
    };
    for (int d = 1; d <= D_; ++d) {
        const bool saturday = d == D_;
        for (int type :
             {engine::ptMorningReading, engine::ptMorning, engine::ptAfternoon, engine::ptNightStudy}) {
            const int first = store_.GetFirstPeriodIndex(type), last = store_.GetLastPeriodIndex(type);
            for (int p = first; first >= 1 && p <= last; ++p) {
                if (type == engine::ptMorningReading)
                    off(d, p, "早读");
                else if (type == engine::ptNightStudy)
                    off(d, p, saturday ? nullptr : "晚修");
                else if (saturday && type == engine::ptAfternoon)
                    off(d, p, nullptr);
                else
                    open_[size_t(Cell(d, p))] = 1;
            }
        }
    }
    for (int cell = 0; cell < D_ * P_; ++cell)
        if (open_[size_t(cell)])
            schoolCells_.push_back(cell);
    // The cells beyond the plan stay empty where a run closes them: from the
    // end of each day in turn (see SurplusCells.h).
    int planned = 0, cells = 0;
    for (const TSeniorCourse &cs : kSeniorCourses)
        planned += cs.Periods;
    for (char open : open_)
        cells += open;
    // With six days of four morning and four afternoon periods and the last afternoon off, 44
    // cells face 41 planned periods. The surplus of 3 closes the last regular period of days 5, 4
    // and 3, the last day's being closed already. Each class must then fill every open cell.
    const int firstRegular = store_.GetFirstPeriodIndex(engine::ptRegular);
    for (int p = store_.GetLastPeriodIndex(engine::ptRegular), surplus = cells - planned;
         p >= firstRegular && surplus > 0; --p)
        for (int d = D_; d >= 1 && surplus > 0; --d)
            if (open_[size_t(Cell(d, p))]) {
                open_[size_t(Cell(d, p))] = 0;
                --surplus;
            }
    // a double period stands inside a morning or an afternoon
    for (int d = 1; d <= D_; ++d)
        for (int type : {engine::ptMorning, engine::ptAfternoon}) {
            const int first = store_.GetFirstPeriodIndex(type), last = store_.GetLastPeriodIndex(type);
            // Steps by two, so doubles start at the 1st or 3rd period of a half day and can't
            // overlap by one period. A pair that lost a cell to the surplus is left out.
            for (int p = first; first >= 1 && p + 1 <= last; p += 2)
                if (open_[size_t(Cell(d, p))] && open_[size_t(Cell(d, p + 1))])
                    blockStarts_.push_back(Cell(d, p));
        }
    for (int cell = 0; cell < D_ * P_; ++cell)
        if (open_[size_t(cell)])
            singleCells_.push_back(cell);
}

// Needs D_ and P_ set and teacherBase_ sized beforehand. Teachers belong to one grade, which lets
// Run lay out the grades one at a time.
void TSeniorPlanter::StaffGrade(int grade)
{
    for (int k = 0; k < kCourseTotal; ++k) {
        teacherBase_[size_t(grade * kCourseTotal + k)] = int(teachers_.size());
        const int per = kSeniorCourses[k].ClassesPerTeacher;
        for (int first = 0; first < kClassesPerGrade; first += per) {
            TSeniorTeacher t;
            t.Course = k;
            t.Grade = grade;
            for (int i = first; i < std::min(kClassesPerGrade, first + per); ++i)
                t.Classes.push_back(grade * kClassesPerGrade + i);
            t.Busy.assign(size_t(D_ * P_), 0);
            t.PerDay.assign(size_t(D_ + 1), 0);
            teachers_.push_back(std::move(t));
        }
    }
}

// Tells whether the unit can stand at the cell without breaking a class, teacher, lab or daily
// rule. It doesn't check that the cell is open or that a double stays within its half day: callers
// must pass cells from singleCells_ or blockStarts_.
bool TSeniorPlanter::Fits(const TUnit &u, int cell) const
{
    const int d = DayOf(cell);
    const TSeniorTeacher &t = teachers_[size_t(u.Teacher)];
    // A teacher with 3 periods that day can still take a single (4) but not a double (5).
    if (!(t.Days & (1u << d)) || t.PerDay[size_t(d)] + u.Length > kDailyCap)
        return false;
    // The lab is shared by the grade's two chemistry teachers, so their own busy tables would not
    // keep them apart.
    const bool lab = u.Course == kChemistry && t.Grade == kLabGrade;
    for (int i = 0; i < u.Length; ++i) {
        if (t.Busy[size_t(cell + i)] || (lab && labBusy_[size_t(cell + i)]))
            return false;
        for (int c : u.Classes)
            if (classCells_[size_t(c)][size_t(cell + i)] != 0)
                return false;
    }
    // At most one unit of a course per class and day, so singles never join into an unplanned
    // double. IsSingle also leans on this.
    for (int c : u.Classes)
        if (lessonDays_[size_t(c * kCourseTotal + u.Course)] & (1u << d))
            return false;
    return true;
}

// Books the unit in all tables that Fits reads, without checking anything itself, so Fits must
// have accepted the same cell just before. There is no undo: Run restores the tables when an
// attempt fails.
void TSeniorPlanter::Put(const TUnit &u, int cell)
{
    const int d = DayOf(cell);
    TSeniorTeacher &t = teachers_[size_t(u.Teacher)];
    t.PerDay[size_t(d)] += u.Length;
    for (int i = 0; i < u.Length; ++i) {
        t.Busy[size_t(cell + i)] = 1;
        if (u.Course == kChemistry && t.Grade == kLabGrade)
            labBusy_[size_t(cell + i)] = 1;
        for (int c : u.Classes) {
            classCells_[size_t(c)][size_t(cell + i)] = u.Course + 1;
            steps_.push_back({c, u.Course, cell + i});
        }
    }
    for (int c : u.Classes)
        lessonDays_[size_t(c * kCourseTotal + u.Course)] |= 1u << d;
}

// The units of the grade, the one with the fewest places left first (double
// periods before singles), each on a place drawn at random among those left.
bool TSeniorPlanter::LayOutGrade(int grade)
{
    const int first = grade * kClassesPerGrade;
    std::vector<TUnit> units;
    for (int k = 0; k < kCourseTotal; ++k) {
        const TSeniorCourse &cs = kSeniorCourses[k];
        for (int i = 0; i < kClassesPerGrade; ++i) {
            const int c = first + i;
            // 高一(1) and (2) take PE together
            if (grade == 0 && k == kPE && i == 1)
                continue;
            // The pair's PE units carry both classes and the second class adds none of its own, so
            // the teacher's cells and daily count take each joint period once.
            std::vector<int> classes{c};
            if (grade == 0 && k == kPE && i == 0)
                classes.push_back(c + 1);
            // Chinese gives 2 doubles and 3 singles: five units, which need five different days.
            for (int b = 0; b < cs.Blocks; ++b)
                units.push_back({classes, k, 2, TeacherOf(c, k)});
            for (int s = 0; s < cs.Periods - 2 * cs.Blocks; ++s)
                units.push_back({classes, k, 1, TeacherOf(c, k)});
        }
    }
    // Decides which of several equally constrained units goes first, since the search below keeps
    // the earliest.
    std::shuffle(units.begin(), units.end(), rng_);
    while (!units.empty()) {
        size_t pick = 0;
        std::tuple<int, size_t> best{3, 0};
        for (size_t i = 0; i < units.size(); ++i) {
            const TUnit &u = units[i];
            const std::vector<int> &places = u.Length == 2 ? blockStarts_ : singleCells_;
            size_t n = 0;
            for (int cell : places)
                n += Fits(u, cell) ? 1 : 0;
            // Smaller goes first: a double with 12 places, (0, 12), still comes before a single
            // with one place, (1, 1).
            const std::tuple<int, size_t> key{u.Length == 2 ? 0 : 1, n};
            // Any unit without a place dooms the attempt, even if another would be picked now,
            // because placing units never frees a cell.
            if (n == 0)
                return false;
            if (i == 0 || key < best) {
                best = key;
                pick = i;
            }
        }
        // Copied, since the erase shifts the later units and a reference would then name another
        // one.
        const TUnit u = units[pick];
        units.erase(units.begin() + std::ptrdiff_t(pick));
        // the day with the most free cells left in the class, then the one
        // the teacher is least busy on, ties drawn
        int chosen = -1;
        std::tuple<int, int, unsigned> bestPlace{-1, 0, 0};
        for (int cell : u.Length == 2 ? blockStarts_ : singleCells_) {
            if (!Fits(u, cell))
                continue;
            const int d = DayOf(cell), dayStart = (d - 1) * P_;
            int free = 0;
            for (int c : u.Classes)
                free += int(std::count(classCells_[size_t(c)].begin() + dayStart,
                                       classCells_[size_t(c)].begin() + dayStart + P_, 0));
            // Free cells and the teacher's load are weighed in one sum, not strictly one after the
            // other. For one class, 6 free cells and 2 periods taught give 12 - 2 = 10, as do 5
            // free cells and none taught; the added 0 to 2 lets slightly worse days win. The last
            // number settles equal sums. The braces fix the order of the two draws.
            const std::tuple<int, int, unsigned> place{
                2 * free - teachers_[size_t(u.Teacher)].PerDay[size_t(d)] + int(rng_() % 3), 0,
                unsigned(rng_())};
            if (chosen < 0 || place > bestPlace) {
                chosen = cell;
                bestPlace = place;
            }
        }
        // A place was found for certain: the unit counted at least one above and nothing was
        // booked since.
        Put(u, chosen);
    }
    return true;
}

TSchoolSummary TSeniorPlanter::Run()
{
    SetUpWeek();
    const int C = kGrades * kClassesPerGrade;
    teacherBase_.assign(size_t(kGrades * kCourseTotal), 0);
    for (int g = 0; g < kGrades; ++g)
        StaffGrade(g);
    // Two teachers of different grades never teach on the same day: 高一's
    // second politics teacher early in the week, 高二's second history
    // teacher late.
    const int half = D_ / 2;
    // The references hold because staffing is finished and teachers_ grows no more. With six days,
    // one teacher gets days 1 to 3 and the other 4 to 6. This must come before the snapshot below,
    // which every attempt restores.
    TSeniorTeacher &early = teachers_[size_t(TeacherOf(3, kPolitics))];
    TSeniorTeacher &late = teachers_[size_t(TeacherOf(kClassesPerGrade + 3, kHistory))];
    early.Days = late.Days = 0;
    for (int d = 1; d <= D_; ++d)
        (d <= half ? early.Days : late.Days) |= 1u << d;
    classCells_.assign(size_t(C), std::vector<int>(size_t(D_ * P_), 0));
    lessonDays_.assign(size_t(C * kCourseTotal), 0);
    labBusy_.assign(size_t(D_ * P_), 0);
    for (int g = 0; g < kGrades; ++g) {
        // the grade starts over until its week is laid out whole
        const std::vector<TSeniorTeacher> staffed = teachers_;
        const std::vector<char> lab = labBusy_;
        const size_t mark = steps_.size();
        bool done = false;
        for (int attempt = 0; attempt < kGradeAttempts && !done; ++attempt) {
            teachers_ = staffed;
            labBusy_ = lab;
            // Drops the steps of the failed attempt; left in, they would show up as extra periods
            // in the summary's week.
            steps_.resize(mark);
            for (int c = g * kClassesPerGrade; c < (g + 1) * kClassesPerGrade; ++c) {
                std::fill(classCells_[size_t(c)].begin(), classCells_[size_t(c)].end(), 0);
                std::fill(lessonDays_.begin() + c * kCourseTotal,
                          lessonDays_.begin() + (c + 1) * kCourseTotal, 0u);
            }
            done = LayOutGrade(g);
        }
        if (!done)
            throw std::runtime_error("senior high week: no layout found for the grade");
    }
    TSchoolSummary summary;
    WriteStore(summary);
    return summary;
}

// Runs after all grades are laid out, as the teachers' closed cells and the fixed lessons are read
// from the finished tables. It still draws from the generator, for the spare cells.
void TSeniorPlanter::WriteStore(TSchoolSummary &summary)
{
    const int C = kGrades * kClassesPerGrade;
    std::vector<std::string> classNames;
    for (int c = 0; c < C; ++c) {
        const std::string grade = kSeniorGrades[c / kClassesPerGrade];
        const std::string name = StrFormat("%s(%d)班", grade.c_str(), c % kClassesPerGrade + 1);
        store_.AddClass(1001 + c, grade, name);
        store_.AddRunClass(1001 + c);
        classNames.push_back(name);
        for (int k = 0; k < kCourseTotal; ++k) {
            const TSeniorCourse &cs = kSeniorCourses[k];
            store_.AddClassHours(1001 + c, grade, name, LessonId(c, k), cs.Periods, 0, 0);
            if (cs.Blocks > 0)
                store_.AddConsecutiveReq(LessonId(c, k), cs.Blocks, 2, 0, 2, 0, 2);
            ++summary.Lessons;
            summary.PlannedPeriods += cs.Periods;
        }
    }
    const int32_t everyWeek[] = {2};
    const int32_t pe[] = {LessonId(0, kPE), LessonId(1, kPE)};
    store_.AddMergedGroup(1, kSeniorCourses[kPE].Periods, 0, 2, 0, 0, 2, 0, 0, 2, pe);
    std::vector<int32_t> labLessons;
    for (int c = kLabGrade * kClassesPerGrade; c < (kLabGrade + 1) * kClassesPerGrade; ++c)
        labLessons.push_back(LessonId(c, kChemistry));
    store_.SetPlaceName(9001, "化学实验室");
    store_.SetLessonPlace(labLessons, 9001);
    store_.AddMutexGroup(everyWeek, labLessons);

    // One entry per class and period: 15 classes of 41 periods give 615, the same as
    // PlannedPeriods.
    for (const TStep &s : steps_)
        summary.Week.push_back({LessonId(s.Class, s.Course), DayOf(s.Cell), PeriodOf(s.Cell)});
    // The five teachers with few free cells: the first Chinese teacher of
    // every grade and the first maths teacher of 高一 and 高二.
    const int tight[] = {TeacherOf(0, kChinese), TeacherOf(5, kChinese), TeacherOf(10, kChinese),
                         TeacherOf(0, kMaths), TeacherOf(5, kMaths)};
    // Numbers the rules of both kinds: the five teachers below take 1 to 5, the weekday rule gets
    // 6.
    int32_t ruleId = 1;
    for (size_t i = 0; i < teachers_.size(); ++i) {
        const TSeniorTeacher &t = teachers_[i];
        const int32_t id = 5001 + int32_t(i);
        const std::string name = StrFormat("%s%02d", kSeniorCourses[t.Course].Name, int(i) + 1);
        std::vector<int32_t> lessons;
        for (int c : t.Classes)
            lessons.push_back(LessonId(c, t.Course));
        store_.SetTeacherName(id, name);
        store_.AddTeacherLessons(id, lessons);
        for (int32_t l : lessons) {
            const int32_t one[] = {id};
            store_.AddLessonTeachers(l, one);
            store_.AddTeacherCourseLesson(id, 101 + t.Course, 0, l);
            // Undoes LessonId: 100050 gives 49 / 9 = 5, the class it was built from.
            const std::string &cls = classNames[size_t((l - 100001) / kCourseTotal)];
            const bool lab = t.Course == kChemistry && t.Grade == kLabGrade;
            store_.AddLessonInfo(l, cls, cls, kSeniorCourses[t.Course].Name, name, lab ? "化学实验室" : "",
                                 false);
        }
        store_.AddMutexGroup(everyWeek, lessons);
        // The same cap Fits applied, so the planted week keeps this limit.
        store_.SetDayLimit(engine::RuleKind::TeacherLimit, id, 0, kDailyCap);
        const int *at = std::find(std::begin(tight), std::end(tight), int(i));
        if (at == std::end(tight))
            continue;
        // Her free cells: a few beside those she teaches in; the short
        // teacher has none, and one of her singles' cells is taken too.
        const bool isShort = params_.ShortTeacher && at == std::begin(tight);
        std::vector<int> free, taught;
        for (int cell : singleCells_)
            (t.Busy[size_t(cell)] ? taught : free).push_back(cell);
        // Drawn for the short teacher too, although she keeps none, so turning ShortTeacher on
        // doesn't change the free cells of the teachers after her.
        std::shuffle(free.begin(), free.end(), rng_);
        free.resize(isShort ? 0 : std::min<size_t>(free.size(), kSpareCells));
        // the cells the classes spare are closed to her too: a run may open them
        std::vector<int> closed;
        // A Chinese teacher with two classes teaches 14 periods and keeps 2 free cells, so 28 of
        // the 44 school cells are closed to her.
        for (int cell : schoolCells_)
            if (!t.Busy[size_t(cell)] && std::find(free.begin(), free.end(), cell) == free.end())
                closed.push_back(cell);
        // Leaves her 13 cells for 14 periods, so the planted week no longer meets her rule. A
        // single is taken so that no double period is broken up.
        if (isShort)
            for (int cell : taught)
                if (IsSingle(t.Classes.front(), t.Course, cell)) {
                    closed.push_back(cell);
                    break;
                }
        // Each closed cell is written twice, once for the whole lesson list under the teacher's
        // rule and once per lesson.
        for (int cell : closed) {
            store_.AddForbiddenLessons(DayOf(cell), PeriodOf(cell), lessons, ruleId,
                                       engine::RuleKind::TeacherDisable);
            for (int32_t l : lessons)
                store_.AddLessonForbiddenSlot(engine::RuleKind::TeacherDisable, l, DayOf(cell),
                                              PeriodOf(cell));
        }
        store_.SetDisableRuleName(ruleId++, engine::RuleKind::TeacherDisable, name + "禁排");
    }
    summary.Teachers = int(teachers_.size());

    // The weekday rule over the whole school, one teacher against the other.
    std::vector<int32_t> early, late, days;
    // These must be the same two teachers whose days Run split; that split is what makes the
    // planted week keep this rule.
    for (int c : teachers_[size_t(TeacherOf(3, kPolitics))].Classes)
        early.push_back(LessonId(c, kPolitics));
    for (int c : teachers_[size_t(TeacherOf(kClassesPerGrade + 3, kHistory))].Classes)
        late.push_back(LessonId(c, kHistory));
    for (int d = 1; d <= D_; ++d)
        days.push_back(d);
    store_.SetMutexRuleName(ruleId, engine::RuleKind::TeacherGroupWeeklyMutex, "政治与历史不同日");
    store_.AddMutexWeekGroup(early, late, days, ruleId, engine::RuleKind::TeacherGroupWeeklyMutex);

    // One maths single of each grade's first class fixed by hand where the
    // week has it.
    std::vector<engine::TIntArray> fixed;
    // Maths has three singles per class, so one is found for each grade. The short teacher teaches
    // Chinese, so her lost cell is never one of these.
    for (int g = 0; g < kGrades; ++g) {
        const int c = g * kClassesPerGrade;
        for (int cell : singleCells_)
            if (IsSingle(c, kMaths, cell)) {
                fixed.push_back({LessonId(c, kMaths), DayOf(cell), PeriodOf(cell)});
                break;
            }
    }
    store_.AddFixedPlacements(fixed);
    // Holds the morning-reading and evening-study periods and the last day's afternoon. The
    // surplus cells closed for the layout are not among them.
    store_.AddSchoolForbiddenSlots(schoolOff_);
    store_.MorningSelfStudyEnabled = true;
    store_.RegularEnabled = true;
    store_.EveningSelfStudyEnabled = true;
    summary.Classes = C;
}

} // namespace

// Expects an empty store. If a grade finds no layout this throws, and the store is left with the
// week set up but without the classes, lessons and rules.
TSchoolSummary GenerateSeniorHighSchool(const TSchoolParams &params, engine::TClassManager &store)
{
    return TSeniorPlanter(params, store).Run();
}

} // namespace schoolgen
