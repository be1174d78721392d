#pragma once
// Merged groups with a member outside the run: a lesson of a class the run
// leaves as it stands (locked, or not chosen for the run) or a locked lesson.
// The run's members of such a group are tied to it: they stand only where
// the outside members stand, as fixed lessons, and no pass moves them.

#include <cstdint>
#include <vector>

namespace engine
{

class TClassManager;
class TMergedGroup;

// Ties the run's members of every merged group with a member outside the
// run. Called once the run's classes and the locks are loaded.
void TieMergedPartnersOutsideRun(TClassManager &store);

// A member the run does not place: locked, or of a class outside the run
// (a tied member is the run's own).
bool IsOutsideRunMember(const TClassManager &store, int32_t lesson);

// The group's members outside the run, in member order.
std::vector<int32_t> OutsideRunMembers(const TClassManager &store, const TMergedGroup &group);

} // namespace engine
