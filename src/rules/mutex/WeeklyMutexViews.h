#pragma once
// Registers the weekday-exclusion lists and their editors by class name.
void RegisterWeeklyMutexViews();
