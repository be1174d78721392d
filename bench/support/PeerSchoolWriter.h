#pragma once
// Writes a filled rule store as the peer engine's input (its XML), so both
// engines can be timed on the same problem. See PeerSchoolWriter.cpp for how
// each rule is written and where the peer's rule is only the closest one.

#include <string>

namespace engine
{
class TClassManager;
}

namespace bench
{

struct TPeerSchoolCounts {
    int Activities = 0;
    int Periods = 0; // lesson-periods the activities hold: a merged activity counts once per lesson
    int Planned = 0; // the store's planned lesson-periods of the active period types
};

// False, with the reason in `error` and nothing written, when the store holds
// a rule the writer does not know how to say.
bool WritePeerSchool(const engine::TClassManager &store, const std::string &path, TPeerSchoolCounts &counts,
                     std::string &error);

} // namespace bench
