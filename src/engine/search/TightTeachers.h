#pragma once
// Teachers without a cell to spare: in a period type, the cells where one of
// their lessons may stand in an empty week are no more than their periods
// (a merged group's counted once). A lesson of such a teacher left out is
// one the repair's moves rarely place, since every cell she has is already
// taken by her other lessons; the exact stage settles it at once.

#include <cstdint>
#include <set>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/PeriodType.h"

namespace engine
{

class TClassManager;
class TIndividual;

// A teacher's periods of a type (a merged group's counted once) and the
// cells of the type where one of her lessons may stand in an empty week:
// every cell of the type but those forbidden to the school, to her, to her
// classes or to her lessons. `runOnly`: only the lessons of the run's
// classes. `blank` is an empty timetable of the store.
struct TTeacherRoom {
    int32_t Periods = 0;
    int32_t Cells = 0;
};
TTeacherRoom TeacherRoom(TIndividual &blank, int32_t teacher, TPeriodType type, bool runOnly);

class TTightTeachers
{
public:
    TTightTeachers(TClassManager &store, std::span<const TPeriodType> types);
    bool Contains(int32_t teacher, TPeriodType type) const { return tight_.count({teacher, type}) != 0; }
    // A lesson the best leaves short, beyond what the pre-run check names,
    // is taught by a teacher without a cell to spare.
    bool TeachAShortLesson(const TIndividual &best) const;

private:
    std::set<std::pair<int32_t, TPeriodType>> tight_;
    // The run's lessons of tight teachers, by type, with the periods the
    // pre-run check already leaves out: found once, asked every generation.
    std::vector<std::tuple<int32_t, TPeriodType, int32_t>> watched_;
};

} // namespace engine
