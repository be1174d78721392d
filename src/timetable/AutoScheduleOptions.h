#pragma once
// The 27 switches of an automatic run: which box shows each, the project
// setting that keeps it and the run option it sets. One table drives the
// window's load, save and copy into the request, so the three cannot drift
// apart.
#include <QString>

#include <array>
#include <cstddef>

struct TScheduleOptions;
class TRemoteApi;

struct TAutoScheduleOption {
    const char *Control; // object name of the box
    const char *Caption;
    const char *Key; // `res.config` key name
    bool TScheduleOptions::*Field;
    // Cancel boxes: ticked means the run leaves those rules out.
    bool Negated;
};

inline constexpr std::size_t AutoScheduleOptionCount = 27;
using TAutoScheduleTicks = std::array<bool, AutoScheduleOptionCount>;

// In the load order: period range, logs, consecutive and duplicate rules,
// the eighteen cancel boxes, then the teacher rotation.
const std::array<TAutoScheduleOption, AutoScheduleOptionCount> &AutoScheduleOptions();

// Index of a control or key name in the table; -1 when unknown.
int AutoScheduleOptionIndex(const QString &controlOrKey);

// Ticked exactly when the stored value is 1; a missing key or any other
// value (a stray 2 among them) loads unticked.
TAutoScheduleTicks LoadAutoScheduleTicks();

// Writes 1 or 0 for each box into the project settings, then saves the whole
// settings table in one command. False when the save failed.
bool SaveAutoScheduleTicks(const TAutoScheduleTicks &ticks, TRemoteApi &api);

// The boxes that reach the job, by the self-study session counts: the
// morning box needs a morning count, the evening box an evening count, and
// the two hidden boxes never do. Without either count the period group is
// hidden and 正课 is ticked, so a run always has a period range.
TAutoScheduleTicks ApplyPeriodRange(TAutoScheduleTicks &ticks, int morningCount, int eveningCount);

// The eighteen cancel boxes: "全选" shows ticked exactly when all are.
bool AllCancelBoxesTicked(const TAutoScheduleTicks &ticks);
void SetAllCancelBoxes(TAutoScheduleTicks &ticks, bool state);

// Sets the 27 options of a run. A box the user cannot see reaches the run
// as off.
void CopyAutoScheduleTicksIntoOptions(const TAutoScheduleTicks &ticks, const TAutoScheduleTicks &visible,
                                      TScheduleOptions &options);
