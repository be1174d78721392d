#include "engine/sample/PlantedWeek.h"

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
#include "engine/sample/Planter.h"
#include "engine/sample/SchoolCourses.h"

namespace schoolgen
{
namespace planting
{

void TPlanter::SetUpWeek()
{
    D_ = params_.Days;
    schoolOff_ = SetUpGeneratedWeek(params_, store_);
    P_ = store_.PeriodsPerDay;
    for (int d = 1; d <= D_; ++d)
        if (std::none_of(schoolOff_.begin(), schoolOff_.end(),
                         [d](const TByteArray &c) { return c[0] == d; }))
            offDays_.push_back(d);
    partOfPeriod_.assign(size_t(P_ + 2), 0);
    for (int part : {engine::ptMorning, engine::ptAfternoon, engine::ptEvening})
        for (int p = store_.GetFirstPeriodIndex(part); p >= 1 && p <= store_.GetLastPeriodIndex(part); ++p)
            partOfPeriod_[size_t(p)] = part;
}

// The plain generator's plan: blocks and merging by the variants, regular
// hours trimmed to the cells an afternoon off leaves. The cells beyond a
// type's plan are closed from the end of each day in turn, as the run closes them.
void TPlanter::PlanHours()
{
    hours_.assign(size_t(kCourseCount), {});
    int planned[kPlantTypeCount] = {};
    for (int k = 0; k < kCourseCount; ++k) {
        const TCoursePlan &cs = kCourses[k];
        TCourseHours &h = hours_[size_t(k)];
        h.Regular = cs.Regular;
        h.MorningReading = cs.MorningReading;
        h.NightStudy = cs.NightStudy;
        h.Blocks = !params_.ConsecutiveBlocks ? 0
                   : params_.ManyBlocks       ? std::max(cs.RegularBlocks, cs.ManyBlocks)
                                              : cs.RegularBlocks;
        h.Merged = (cs.Kind == TCourseKind::MergedPairs && params_.MergedGroups) ||
                   (cs.MergeWhenMany && params_.ManyMergedPairs);
        planned[0] += h.MorningReading;
        planned[1] += h.Regular;
        planned[2] += h.NightStudy;
    }
    typeOfCell_.assign(size_t(D_ * P_), -1);
    int cells[kPlantTypeCount] = {};
    for (int t = 0; t < kPlantTypeCount; ++t) {
        const int first = store_.GetFirstPeriodIndex(kPlantTypes[t]),
                  last = store_.GetLastPeriodIndex(kPlantTypes[t]);
        for (int d = 1; d <= D_; ++d)
            for (int p = first; first >= 1 && p <= last; ++p)
                if (std::find(schoolOff_.begin(), schoolOff_.end(), TByteArray{uint8_t(d), uint8_t(p)}) ==
                    schoolOff_.end()) {
                    typeOfCell_[size_t(Cell(d, p))] = t;
                    ++cells[t];
                }
    }
    for (bool trimmed = true; trimmed && planned[1] > cells[1];) {
        trimmed = false;
        for (int k : kTrimOrder) {
            TCourseHours &h = hours_[size_t(k)];
            if (planned[1] > cells[1] && h.Regular > 2 * h.Blocks) {
                --h.Regular;
                --planned[1];
                trimmed = true;
            }
        }
    }
    for (int t = 0; t < kPlantTypeCount; ++t) {
        int surplus = cells[t] - planned[t];
        const int first = store_.GetFirstPeriodIndex(kPlantTypes[t]),
                  last = store_.GetLastPeriodIndex(kPlantTypes[t]);
        for (int p = last; first >= 1 && p >= first && surplus > 0; --p)
            for (int d = D_; d >= 1 && surplus > 0; --d)
                if (typeOfCell_[size_t(Cell(d, p))] == t) {
                    typeOfCell_[size_t(Cell(d, p))] = -1;
                    --surplus;
                }
        for (int cell = 0; cell < D_ * P_; ++cell)
            if (typeOfCell_[size_t(cell)] == t)
                openCells_[t].push_back(cell);
    }
}

int TPlanter::NewTeacher(int k, int grade)
{
    const TCoursePlan &cs = kCourses[k];
    TPlantTeacher t;
    t.Course = k;
    t.Grade = grade;
    t.Busy.assign(size_t(D_ * P_), 0);
    if (params_.TeacherForbidden && cs.Kind == TCourseKind::Normal && !offDays_.empty() && rng_() % 5 == 0) {
        // a free afternoon: its cells stand taken
        t.OffDay = offDays_[rng_() % offDays_.size()];
        for (int p = 1; p <= P_; ++p)
            if (partOfPeriod_[size_t(p)] == engine::ptAfternoon)
                t.Busy[size_t(Cell(t.OffDay, p))] = 1;
    }
    for (int ti = 0; ti < kPlantTypeCount; ++ti) {
        int room = 0;
        for (int cell : openCells_[ti])
            room += t.Busy[size_t(cell)] == 0 ? 1 : 0;
        // near-full teachers keep one cell in ten free
        t.Cap[ti] = params_.NearFullTeachers ? room - std::max(1, room / 10) : room;
    }
    teachers_.push_back(std::move(t));
    return int(teachers_.size()) - 1;
}

bool TPlanter::Free(const std::vector<int> &classes, int k, int cell, int t, int most)
{
    if (teachers_[size_t(t)].Busy[size_t(cell)] != 0)
        return false;
    for (int c : classes) {
        if (classCells_[size_t(c)][size_t(cell)] != 0 || DayCount(c, k, DayOf(cell)) >= most)
            return false;
        if (const int lab = LabOf(c);
            kCourses[k].Kind == TCourseKind::Lab && lab >= 0 && labBusy_[size_t(lab)][size_t(cell)] != 0)
            return false;
    }
    return true;
}

void TPlanter::Put(int c, int k, int cell, int t)
{
    TPlantTeacher &teacher = teachers_[size_t(t)];
    if (teacher.Busy[size_t(cell)]++ == 0)
        ++teacher.Load[TypeSlot(cell)];
    classCells_[size_t(c)][size_t(cell)] = k + 1;
    ++DayCount(c, k, DayOf(cell));
    RegularCount(c, k) += TypeSlot(cell) == 1 ? 1 : 0;
    const int lab = kCourses[k].Kind == TCourseKind::Lab ? LabOf(c) : -1;
    if (lab >= 0)
        ++labBusy_[size_t(lab)][size_t(cell)];
    steps_.push_back({c, k, cell, t, lab});
}

void TPlanter::Undo(size_t mark)
{
    while (steps_.size() > mark) {
        const TStep s = steps_.back();
        steps_.pop_back();
        TPlantTeacher &teacher = teachers_[size_t(s.Teacher)];
        if (--teacher.Busy[size_t(s.Cell)] == 0)
            --teacher.Load[TypeSlot(s.Cell)];
        classCells_[size_t(s.Class)][size_t(s.Cell)] = 0;
        --DayCount(s.Class, s.Course, DayOf(s.Cell));
        RegularCount(s.Class, s.Course) -= TypeSlot(s.Cell) == 1 ? 1 : 0;
        if (s.Lab >= 0)
            --labBusy_[size_t(s.Lab)][size_t(s.Cell)];
    }
}

// Double periods of the class not placed yet: a course places its blocks
// before anything else.
int TPlanter::PendingBlocks(int c)
{
    int n = 0;
    for (int k = 0; k < kCourseCount; ++k)
        n += std::max(0, hours_[size_t(k)].Blocks - RegularCount(c, k) / 2);
    return n;
}

// Disjoint pairs of free regular cells inside a half-day left in the class.
int TPlanter::FreePairs(int c) const
{
    int pairs = 0;
    for (int d = 1; d <= D_; ++d) {
        int run = 0;
        for (int p = 1; p <= P_; ++p) {
            const int cell = Cell(d, p);
            const bool free = TypeSlot(cell) == 1 && classCells_[size_t(c)][size_t(cell)] == 0;
            if (run > 0 && (!free || !SameHalfDay(cell - 1, cell))) {
                pairs += run / 2;
                run = 0;
            }
            run += free ? 1 : 0;
        }
        pairs += run / 2;
    }
    return pairs;
}

// Taking `length` cells from `cell` on, `placing` of them a double period,
// leaves the class room for the double periods still to come.
bool TPlanter::LeavesRoom(int c, int cell, int length, int placing)
{
    std::vector<int> &row = classCells_[size_t(c)];
    for (int i = 0; i < length; ++i)
        row[size_t(cell + i)] = -1;
    const bool room = FreePairs(c) >= PendingBlocks(c) - placing;
    for (int i = 0; i < length; ++i)
        row[size_t(cell + i)] = 0;
    return room;
}

// One course of `classes` with teacher `t`: its double periods first, each on
// a day of its own, then its single periods of every type; a chain stands the
// first class's period and the second's back to back. A lesson stands at
// most twice a day.
bool TPlanter::PlaceWith(const std::vector<int> &classes, int k, bool chain, int t)
{
    const TCourseHours &h = hours_[size_t(k)];
    std::vector<int> cells = openCells_[1];
    std::shuffle(cells.begin(), cells.end(), rng_);
    auto pairAt = [&](int cell, const std::vector<int> &first, const std::vector<int> &second, int most) {
        if (cell + 1 >= D_ * P_ || TypeSlot(cell + 1) != 1 || !SameHalfDay(cell, cell + 1) ||
            !Free(first, k, cell, t, most) || !Free(second, k, cell + 1, t, most))
            return false;
        // a block takes both cells of each class, a chain one of each
        const bool block = first == second;
        for (int c : first)
            if (!LeavesRoom(c, cell, block ? 2 : 1, block ? 1 : 0))
                return false;
        return block || std::all_of(second.begin(), second.end(),
                                    [&](int c) { return LeavesRoom(c, cell + 1, 1, 0); });
    };
    if (chain) {
        const std::vector<int> a{classes[0]}, b{classes[1]};
        for (int n = 0; n < h.Regular; ++n) {
            const auto at =
                std::find_if(cells.begin(), cells.end(), [&](int cell) { return pairAt(cell, a, b, 2); });
            if (at == cells.end())
                return false;
            Put(classes[0], k, *at, t);
            Put(classes[1], k, *at + 1, t);
        }
        return true;
    }
    for (int n = 0; n < h.Blocks; ++n) {
        // snug first: a double period that leaves a lone free cell beside it
        // in its half-day spoils a place for another
        int found = -1, best = 0;
        for (int cell : cells) {
            if (!pairAt(cell, classes, classes, 1))
                continue;
            int lone = 0;
            for (const auto &[other, inner] : {std::pair{cell - 1, cell}, std::pair{cell + 2, cell + 1}})
                if (other >= 0 && other < D_ * P_ &&
                    SameHalfDay(std::min(other, inner), std::max(other, inner)) && TypeSlot(other) == 1)
                    for (int c : classes)
                        lone += classCells_[size_t(c)][size_t(other)] == 0 ? 1 : 0;
            if (found < 0 || lone < best) {
                found = cell;
                best = lone;
            }
        }
        if (found < 0)
            return false;
        for (int c : classes) {
            Put(c, k, found, t);
            Put(c, k, found + 1, t);
        }
    }
    const int singles[kPlantTypeCount] = {h.MorningReading, h.Regular - 2 * h.Blocks, h.NightStudy};
    for (int ti = 0; ti < kPlantTypeCount; ++ti) {
        std::vector<int> typeCells = openCells_[ti];
        std::shuffle(typeCells.begin(), typeCells.end(), rng_);
        for (int n = 0; n < singles[ti]; ++n) {
            // The cell that costs least: not beside the lesson's own period
            // (such a pair reads as a block), breaking no pair of free cells
            // a double period could still take, on a day the lesson has not
            // stood on yet.
            int found = -1, best = 0;
            for (int cell : typeCells) {
                if (!Free(classes, k, cell, t, 2) ||
                    (ti == 1 && !std::all_of(classes.begin(), classes.end(),
                                             [&](int c) { return LeavesRoom(c, cell, 1, 0); })))
                    continue;
                int besideOwn = 0, breaks = 0;
                for (int other : {cell - 1, cell + 1}) {
                    if (other < 0 || other >= D_ * P_ ||
                        !SameHalfDay(std::min(cell, other), std::max(cell, other)))
                        continue;
                    for (int c : classes) {
                        const int there = classCells_[size_t(c)][size_t(other)];
                        besideOwn += there == k + 1 ? 1 : 0;
                        breaks += there == 0 && TypeSlot(other) == 1 ? 1 : 0;
                    }
                }
                const int cost = besideOwn * 100 + breaks * 10 + DayCount(classes[0], k, DayOf(cell));
                if (found < 0 || cost < best) {
                    found = cell;
                    best = cost;
                }
            }
            if (found < 0)
                return false;
            for (int c : classes)
                Put(c, k, found, t);
        }
    }
    return true;
}

// Staffs and places one course of `classes`: with a teacher of the course
// that has room for it and the cells free, else with a new teacher.
bool TPlanter::PlaceUnit(const std::vector<int> &classes, int k, bool chain)
{
    const TCoursePlan &cs = kCourses[k];
    const TCourseHours &h = hours_[size_t(k)];
    const int grade = classGrade_[size_t(classes[0])];
    const int needs[kPlantTypeCount] = {h.MorningReading, chain ? 2 * h.Regular : h.Regular, h.NightStudy};
    const size_t mark = steps_.size();
    for (int t = 0; t < int(teachers_.size()); ++t) {
        const TPlantTeacher &teacher = teachers_[size_t(t)];
        if (teacher.Course != k)
            continue;
        if (!params_.NearFullTeachers &&
            (teacher.Grade != grade || teacher.Classes + int(classes.size()) > cs.ClassesPerTeacher))
            continue;
        bool room = true;
        for (int ti = 0; ti < kPlantTypeCount; ++ti)
            room = room && teacher.Load[ti] + needs[ti] <= teacher.Cap[ti];
        if (!room)
            continue;
        // a few draws before the next teacher: packing teachers full is
        // what makes the school tight
        for (int draw = 0; draw < kDrawsPerTeacher; ++draw) {
            if (PlaceWith(classes, k, chain, t)) {
                teachers_[size_t(t)].Classes += int(classes.size());
                return true;
            }
            Undo(mark);
        }
    }
    const size_t before = teachers_.size();
    const int t = NewTeacher(k, grade);
    if (PlaceWith(classes, k, chain, t)) {
        teachers_[size_t(t)].Classes += int(classes.size());
        return true;
    }
    Undo(mark);
    teachers_.resize(before);
    return false;
}

// Two classes of a grade (or one): the lab's course first, while the lab
// has room, then the chain and the courses they take together, while their
// free cells still match, then those with double periods, then the rest,
// most hours first. Single periods keep the pairs of free cells that the
// double periods still to come need.
bool TPlanter::TryPair(const std::vector<int> &pair)
{
    struct TUnitToPlace {
        std::vector<int> Classes;
        int Course;
        bool Chain;
    };
    std::vector<TUnitToPlace> units;
    for (int k = 0; k < kCourseCount; ++k) {
        const TCourseHours &h = hours_[size_t(k)];
        if (h.Total() == 0)
            continue;
        if (pair.size() == 2 && h.Merged)
            units.push_back({pair, k, false});
        else if (pair.size() == 2 && IsChained(k))
            units.push_back({pair, k, true});
        else
            for (int c : pair)
                units.push_back({{c}, k, false});
    }
    auto rank = [this](const TUnitToPlace &u) {
        const TCourseHours &h = hours_[size_t(u.Course)];
        return std::make_tuple(kCourses[u.Course].Kind == TCourseKind::Lab && params_.SharedLab, u.Chain,
                               u.Classes.size() > 1, h.Blocks > 0, h.Total());
    };
    std::stable_sort(units.begin(), units.end(),
                     [&rank](const TUnitToPlace &a, const TUnitToPlace &b) { return rank(a) > rank(b); });
    for (const TUnitToPlace &u : units)
        if (!PlaceUnit(u.Classes, u.Course, u.Chain))
            return false;
    return true;
}

bool TPlanter::LayOutPair(const std::vector<int> &pair)
{
    const size_t mark = steps_.size();
    const size_t staffed = teachers_.size();
    // a class's week is full: a try that leaves a course no cells starts over
    for (int attempt = 0; attempt < kPairAttempts; ++attempt) {
        if (TryPair(pair))
            return true;
        Undo(mark);
        teachers_.resize(staffed);
    }
    return false;
}

// Every class's week, pair by pair; false when a pair finds no layout on
// top of those before it.
bool TPlanter::LayOutSchool()
{
    const int C = params_.Classes;
    const int perGrade = std::max(1, params_.ClassesPerGrade);
    classCells_.assign(size_t(C), std::vector<int>(size_t(D_ * P_), 0));
    dayCount_.assign(size_t(C * kCourseCount * (D_ + 1)), 0);
    regularCount_.assign(size_t(C * kCourseCount), 0);
    for (std::vector<int> &lab : labBusy_)
        std::fill(lab.begin(), lab.end(), 0);
    teachers_.clear();
    steps_.clear();
    mergedPairs_.clear();
    mergedCourse_.clear();
    chainPairs_.clear();
    // the classes of each grade in pairs of a shuffled order
    const int grades = (C + perGrade - 1) / perGrade;
    for (int g = 0; g < grades; ++g) {
        std::vector<int> order;
        for (int c = g * perGrade; c < std::min(C, (g + 1) * perGrade); ++c)
            order.push_back(c);
        std::shuffle(order.begin(), order.end(), rng_);
        for (size_t at = 0; at < order.size(); at += 2) {
            std::vector<int> pair{order[at]};
            if (at + 1 < order.size())
                pair.push_back(order[at + 1]);
            if (!LayOutPair(pair))
                return false;
            if (pair.size() < 2)
                continue;
            for (int k = 0; k < kCourseCount; ++k) {
                const TCourseHours &h = hours_[size_t(k)];
                if (h.Merged && h.Total() > 0) {
                    mergedPairs_.emplace_back(pair[0], pair[1]);
                    mergedCourse_.push_back(k);
                } else if (IsChained(k))
                    chainPairs_.emplace_back(pair[0], pair[1]);
            }
        }
    }
    return true;
}

TSchoolSummary TPlanter::Run()
{
    TSchoolSummary summary;
    SetUpWeek();
    PlanHours();
    const int C = params_.Classes;
    const int perGrade = std::max(1, params_.ClassesPerGrade);
    for (int c = 0; c < C; ++c) {
        classGrade_.push_back(c / perGrade);
        // one lab for every six classes of a grade
        labOfClass_.push_back(params_.SharedLab ? (c / perGrade) * ((perGrade + 5) / 6) + (c % perGrade) / 6
                                                : -1);
    }
    int labs = 0;
    for (int lab : labOfClass_)
        labs = std::max(labs, lab + 1);
    labBusy_.assign(size_t(labs), std::vector<int>(size_t(D_ * P_), 0));
    for (int attempt = 0; !LayOutSchool(); ++attempt)
        if (attempt + 1 >= kSchoolAttempts)
            throw std::runtime_error("planted week: no layout found for the school");
    WriteStore(summary);
    return summary;
}

} // namespace planting

TSchoolSummary GeneratePlantedSchool(const TSchoolParams &params, engine::TClassManager &store)
{
    return planting::TPlanter(params, store).Run();
}

} // namespace schoolgen
