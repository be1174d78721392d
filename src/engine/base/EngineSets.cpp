/*
 * Writes slots and sets as bracketed text, members in the set's own sorted order, so equal sets
 * read the same.
 */
#include "engine/base/EngineSets.h"

#include "engine/base/EngineFormat.h"

namespace engine
{

std::string TTimeSlot::Text() const
{
    return StrFormat("(%d,%d)", int(Day), int(Period));
}

std::string IntSetText(const TIntSet *set)
{
    // Null is kept apart from an empty set, which reads "[]".
    if (!set)
        return "[nil]";
    std::string out = "[";
    bool first = true;
    for (int32_t v : *set) {
        if (!first)
            out += ", ";
        out += std::to_string(v);
        first = false;
    }
    out += "]";
    return out;
}

std::string SlotSetText(const TSlotSet *set)
{
    if (!set)
        return "[nil]";
    std::string out = "[";
    bool first = true;
    for (const TTimeSlot &s : *set) {
        // The separator goes before every slot but the first, so none trails.
        if (!first)
            out += ", ";
        out += s.Text();
        first = false;
    }
    out += "]";
    return out;
}

} // namespace engine
