#pragma once
// The timetable grid on the scheduled school as it stands: the working
// timetable's load, a class and a teacher grid loaded with the marks of a
// lesson and their status, the move test from one lesson to every cell of
// a class, and an accepted drop with its checks, write and repaint. Prints
// its figures.
class TScheduledSchool;

void RunScheduleGridBench(TScheduledSchool &school);
