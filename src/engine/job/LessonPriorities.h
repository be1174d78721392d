#pragma once
// The lesson priorities of a run from the courses the user put first: every
// lesson line of such a course takes the course's priority.
#include "engine/job/ScheduleRequest.h"

#include <vector>

struct TPriorityCourse {
    int CourseId = 0;
    bool WeekOnly = false; // only the lines with a week number
    int Priority = 0;
};

// Reads the lesson lines once (not at all for no course) and adds their
// lessons to the request, course by course in the order given. A failed
// read adds nothing.
void AddCoursePriorities(TScheduleRequest &request, const std::vector<TPriorityCourse> &courses);
