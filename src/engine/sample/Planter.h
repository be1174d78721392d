#pragma once
// The planter behind the planted-week generator: it lays out every class's
// week pair by pair and then writes the school into the rule store. Shared
// by the files of the generator only.

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/GeneratedWeek.h"
#include "engine/sample/SchoolCourses.h"

namespace schoolgen
{
namespace planting
{

using engine::StrFormat;
using engine::TByteArray;
using engine::TClassManager;

// Period types a class's week is laid out in, in this order.
constexpr int kPlantTypes[] = {engine::ptMorningReading, engine::ptRegular, engine::ptNightStudy};
constexpr int kPlantTypeCount = 3;
// Tries of a pair of classes before the school starts over, and of the
// school before the generator gives up.
constexpr int kPairAttempts = 200;
constexpr int kSchoolAttempts = 50;
// Layouts of one course tried with each teacher that has room for it.
constexpr int kDrawsPerTeacher = 3;

// A planted teacher: its cells in use (a merged pair's one period counts
// once) and what it may still take.
struct TPlantTeacher {
    int Course = 0;
    int Grade = 0;
    int Classes = 0;
    int OffDay = 0;
    std::vector<int> Busy;          // per cell: lesson-periods standing there
    int Load[kPlantTypeCount] = {}; // cells in use per type
    int Cap[kPlantTypeCount] = {};  // cells it may use per type
    std::vector<int32_t> Lessons;
};

// One step of the layout, kept so a failed attempt can be taken back.
struct TStep {
    int Class = 0;
    int Course = 0;
    int Cell = 0;
    int Teacher = 0;
    int Lab = -1;
};

class TPlanter
{
public:
    TPlanter(const TSchoolParams &params, TClassManager &store)
        : params_(params), store_(store), rng_(params.Seed)
    {
    }

    TSchoolSummary Run();

private:
    int Cell(int d, int p) const { return (d - 1) * P_ + p - 1; }
    int DayOf(int cell) const { return cell / P_ + 1; }
    int PeriodOf(int cell) const { return cell % P_ + 1; }
    int32_t LessonId(int c, int k) const { return int32_t(100001 + c * kCourseCount + k); }
    int TypeSlot(int cell) const { return typeOfCell_[size_t(cell)]; }
    int &DayCount(int c, int k, int d) { return dayCount_[size_t((c * kCourseCount + k) * (D_ + 1) + d)]; }
    int &RegularCount(int c, int k) { return regularCount_[size_t(c * kCourseCount + k)]; }
    int PendingBlocks(int c);
    int FreePairs(int c) const;
    bool LeavesRoom(int c, int cell, int length, int placing);
    // The two cells stand back to back inside one morning, afternoon or evening.
    bool SameHalfDay(int cell, int next) const
    {
        return DayOf(cell) == DayOf(next) && next == cell + 1 && partOfPeriod_[size_t(PeriodOf(cell))] != 0 &&
               partOfPeriod_[size_t(PeriodOf(cell))] == partOfPeriod_[size_t(PeriodOf(next))];
    }

    void SetUpWeek();
    void PlanHours();
    bool LayOutPair(const std::vector<int> &pair);
    bool LayOutSchool();
    bool TryPair(const std::vector<int> &pair);
    // Two classes of a grade take the course back to back, one teacher.
    bool IsChained(int k) const
    {
        const TCourseHours &h = hours_[size_t(k)];
        return kCourses[k].Kind == TCourseKind::ChainPairs && params_.CrossClassChains && h.Regular > 0 &&
               h.MorningReading == 0 && h.NightStudy == 0 && h.Blocks == 0;
    }
    bool PlaceUnit(const std::vector<int> &classes, int k, bool chain);
    bool PlaceWith(const std::vector<int> &classes, int k, bool chain, int t);
    bool Free(const std::vector<int> &classes, int k, int cell, int t, int most);
    void Put(int c, int k, int cell, int t);
    void Undo(size_t mark);
    int NewTeacher(int k, int grade);
    int LabOf(int c) const { return labOfClass_[size_t(c)]; }
    void WriteStore(TSchoolSummary &summary);

    const TSchoolParams &params_;
    TClassManager &store_;
    std::mt19937 rng_;
    int D_ = 0, P_ = 0;
    std::vector<TByteArray> schoolOff_;
    std::vector<int> offDays_;      // days free of school-wide forbidden cells
    std::vector<int> typeOfCell_;   // index into kPlantTypes, -1: not open to classes
    std::vector<int> partOfPeriod_; // morning, afternoon or evening of a regular period, 0: none
    std::vector<int> openCells_[kPlantTypeCount];
    std::vector<TCourseHours> hours_;
    std::vector<int> classGrade_;
    std::vector<int> labOfClass_;
    std::vector<std::vector<int>> classCells_; // per class and cell: course + 1, 0: free
    std::vector<int> dayCount_;
    std::vector<int> regularCount_; // per class and course: regular cells placed
    std::vector<std::vector<int>> labBusy_;
    std::vector<TPlantTeacher> teachers_;
    std::vector<TStep> steps_;
    std::vector<std::pair<int, int>> mergedPairs_; // (class, class) per merged course, by course
    std::vector<int> mergedCourse_;
    std::vector<std::pair<int, int>> chainPairs_;
};

} // namespace planting
} // namespace schoolgen
