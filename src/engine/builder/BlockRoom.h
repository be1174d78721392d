#pragma once
// Whole blocks (连堂) the free cells of the week hold. A block stands on one
// day within one part of the day, in cells open to its lesson's rules and
// free to its class, its teachers and its place: not taken by a period fixed
// by hand or kept from an earlier run. Before the search the job names each
// block lesson whose free cells hold fewer of its blocks than it needs (one
// a day while its daily maximum holds one), and each teacher, class and
// place whose block lessons need more blocks at once than the cells open to
// any of them hold.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/PeriodType.h"
#include "engine/rules/PlanShortfall.h"

namespace engine
{

class TClassManager;

struct TBlockRoomShort {
    enum TWho : uint8_t { Lesson, Teacher, Class, Place };
    TWho Who = Lesson;
    int32_t Id = 0; // the lesson, teacher, class or place
    TPeriodType Type = ptRegular;
    int32_t Length = 0; // blocks of this length or longer
    int32_t Blocks = 0; // needed, beyond the blocks fixed periods already make
    int32_t Room = 0;   // that the free cells hold
};

// The run's classes (every class when the store has none marked), in the
// given types, over the store's fixed periods and, when keptStand, its kept
// ones. Lessons of merged groups and chains of classes are left to their
// own checks.
std::vector<TBlockRoomShort> FindBlockRoomShorts(TClassManager &store, const TPeriodTypeSet &types,
                                                 bool keptStand);

// The least penalty (see Fitness.h) the blocks the shorts leave out cost in
// any week: per class, the dearer of its own short and its lessons' shorts
// together (a teacher's or a place's shares lessons with the classes and is
// not added). A lesson the pre-run check names (`named`) costs at its floor
// already: its blocks are taken off the count first. A short among whose
// lessons one has periods fixed or kept is not counted: such a period may
// stand inside the lesson's own block, which the cells read as taken.
int32_t BlockRoomPenalty(const TClassManager &store, std::span<const TBlockRoomShort> shorts,
                         std::span<const TPlanShortfall> named);

// The least periods of the run's lessons, by type (indexed by the type),
// that no week places: the plan shortfalls' (`named`) and those of the
// blocks the shorts leave out, which count as not placed wherever their
// periods stand (a named lesson's beyond its shortfall). Uncounted as
// BlockRoomPenalty leaves them, and a teacher's or place's short alone
// where it costs more than the classes' together.
// A week leaving out no more than this in each type places all any week can.
std::vector<int32_t> LeastMissingPeriods(const TClassManager &store, std::span<const TBlockRoomShort> shorts,
                                         std::span<const TPlanShortfall> named);

// The shortfall names the lesson: its own, or one of its teacher's, its
// class's or its place's with blocks of the lesson's length.
bool BlockRoomNames(const TClassManager &store, const TBlockRoomShort &s, int32_t lesson);

// "class,teachers,course 正课连堂4节2次，空余课位只排得下1次" and the like.
std::string DescribeBlockRoom(const TClassManager &store, const TBlockRoomShort &s);

} // namespace engine
