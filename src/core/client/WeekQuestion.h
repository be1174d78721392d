#pragma once
// The question a road puts to the user when the week gate turns its write
// back: the findings listed, 是 to save all the same, 否 to write nothing.
// The widget library installs the box at start-up; without it, or off the
// GUI thread, nobody is asked and the write stays refused.
#include "core/audit/WeekAudit.h"

#include <functional>

// True when the user answers 是.
using TWeekQuestion = std::function<bool(const TWeekFindings &findings)>;
void SetWeekQuestion(TWeekQuestion question);

enum class TWeekAnswer { Unasked, Yes, No };
TWeekAnswer AskWeekQuestion(const TWeekFindings &findings);
