#pragma once
// The week gate's question answered as a test answers its message boxes:
// 是 when `answer` is ID::YES, else 否. Each question is recorded in `shown`
// as the box reads: its lead and one "● text" line per finding.
#include "core/audit/WeekGate.h"
#include "core/client/WeekQuestion.h"
#include "core/notice/Messages.h"

#include <QStringList>

class TWeekAnswers
{
public:
    TWeekAnswers(QStringList &shown, const int &answer)
    {
        SetWeekQuestion([&shown, &answer](const TWeekFindings &findings) {
            shown << QStringLiteral("保存后课表会出现以下问题：\n") +
                         WeekFindingLines(findings, int(findings.size()));
            return answer == ID::YES;
        });
    }
    ~TWeekAnswers() { SetWeekQuestion({}); }
    TWeekAnswers(const TWeekAnswers &) = delete;
    TWeekAnswers &operator=(const TWeekAnswers &) = delete;
};
