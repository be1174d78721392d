#pragma once
// Classes a merged group leaves without a lesson while it stands: classes
// outside the group whose every lesson of the type has a teacher of the
// group (a whole-school period that takes every teacher, say). Such a
// class must have an empty cell wherever the group stands, so a class
// without cells to spare keeps one of the cells it gives up there, and
// the builder puts the group where those classes have no open cell.

#include <cstdint>
#include <vector>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TClassManager;
class TMergedGroup;

// The class ids, in class order; empty for most groups.
std::vector<int32_t> ClassesSilencedBy(const TClassManager &store, const TMergedGroup &group,
                                       TPeriodType type);

} // namespace engine
