#pragma once
// Lessons fixed by hand at random: single periods of lessons outside
// merged groups and blocks, each at a cell where the run's rules let it
// stand (no forbidden cell, no teacher or class taken by an earlier pick,
// nothing over a limit), stored as the fixing views store them
// (schedule_type 1 rows). One seed gives the same picks on the same project.
#include <QString>

#include <cstdint>

class TUniConnection;

// Fixes `count` periods on the open project; answers how many were fixed
// (fewer when the week has no more open cells), -1 with `msg` on failure.
int FixRandomPeriods(TUniConnection &con, int count, uint32_t seed, QString &msg);
