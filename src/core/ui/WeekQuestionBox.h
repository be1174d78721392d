#pragma once
// The program's question when the week gate turns a write back: the
// findings in a list that scrolls, 是 to save all the same, 否 (the default)
// to write nothing.
#include "core/audit/WeekAudit.h"

class QWidget;
class Tfrmshowmsgbox;

// The box, not yet shown (for its picture).
Tfrmshowmsgbox *NewWeekQuestionBox(const TWeekFindings &findings, QWidget *parent);
// True on 是.
bool AskWeekQuestionBox(const TWeekFindings &findings);
// Makes it the question of every road that can ask (SetWeekQuestion).
void InstallWeekQuestion();
