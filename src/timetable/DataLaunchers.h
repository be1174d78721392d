#pragma once
#include <span>

// The school-data launchers the timetable query and statistics tool bars
// share, in tool-bar order: caption, action, launcher, separator after it,
// image number.
struct TDataLauncher {
    const char *caption, *action;
    bool (*show)();
    bool separator;
    int image;
};

// Every launcher of the query views; the statistics views show the first
// StatisticsLauncherCount of them.
std::span<const TDataLauncher> DataLaunchers();
inline constexpr int StatisticsLauncherCount = 11;
// The swap and substitution order queries show the first ones, up to 授课计划.
inline constexpr int OrderQueryLauncherCount = 8;
