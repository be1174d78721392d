#pragma once
// A generated school that is feasible by construction: every class's week is
// laid out first, and the school is then read off it. Teachers are staffed as
// the week is laid out, each taking a class only where its periods fall in
// cells the teacher has free; merged pairs share their cells, chains stand
// back to back, each lab holds one class at a time, double periods sit inside
// a half-day. The plan, the groups, the blocks, the labs, the free afternoons
// and the daily limits (a limited teacher's busiest day of the week) are
// those the week meets, so the week itself is a complete timetable that
// breaks no rule.

#include "engine/sample/SchoolGenerator.h"

namespace schoolgen
{

// Fills an empty rule store as GenerateSchool does; the summary's Week holds
// the planted week. Throws std::runtime_error when no week can be laid out
// for the parameters (the layout starts over a few times first).
TSchoolSummary GeneratePlantedSchool(const TSchoolParams &params, engine::TClassManager &store);

} // namespace schoolgen
