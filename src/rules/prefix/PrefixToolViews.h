#pragma once
// Registers the pre-scheduling tool dialogs by their class names: batch
// placing of class courses, the fixed-timetable tools and the clearing of
// timetables.
void RegisterPrefixToolViews();
