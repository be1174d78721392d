#pragma once
// The lessons a run cannot place in full whatever it does: more periods in a
// period type than the daily maximum lets the week hold, or a block that no
// day can take. The week counted is the one the build will use: without the
// cells it closes for classes with fewer hours than cells, and for a member
// of a merged group only the cells open to every member. Checked on the
// loaded rule store before the search, so the user learns why a timetable
// will stay incomplete.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TClassManager;

struct TPlanShortfall {
    int32_t LessonId = 0;
    TPeriodType Type = ptRegular;
    int32_t Planned = 0;     // planned periods in the type
    int32_t Room = 0;        // periods the week can hold under the caps
    int32_t BlockLength = 0; // a block no day can hold (0: none)
    int32_t DayRoom = 0;     // the most periods one day can hold for it
    // Planned periods that cannot be placed at all.
    int32_t Missing() const { return Planned > Room ? Planned - Room : 0; }
};

// Each lesson (of a run class only, when asked) with periods in a type the
// run schedules, type by type in class order: its planned periods and how
// many of them each day (1..D, at index d - 1) can hold.
using TDayRoomVisit =
    std::function<void(int32_t lesson, TPeriodType type, int32_t planned, const std::vector<int32_t> &rooms)>;
void VisitLessonDayRooms(const TClassManager &store, const TPeriodTypeSet &types, bool runClassesOnly,
                         const TDayRoomVisit &visit);

// Run lessons only, in registry order; `types` are the types the run
// schedules.
std::vector<TPlanShortfall> FindPlanShortfalls(const TClassManager &store, const TPeriodTypeSet &types);

// "⚠ ..." line naming the lesson and what the caps allow.
std::string DescribeShortfall(const TClassManager &store, const TPlanShortfall &s);

} // namespace engine
