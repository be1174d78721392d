#pragma once
// The week gate in the documents of the command processor: a request names
// the findings its sender approved ("WeekApproved": their keys), and the
// answer to a request whose commit the gate turned back lists what it
// found ("WeekFindings": Kind, Key, Text and Row of each).
#include "core/audit/WeekGate.h"

class TQMsgPack;

void SetWeekApproved(TQMsgPack &request, const QStringList &keys);
QStringList WeekApprovedOf(const TQMsgPack &request);
void SetWeekFindings(TQMsgPack &response, const TWeekFindings &findings);
// Empty when the answer lists none.
TWeekFindings WeekFindingsOf(const TQMsgPack &response);

// One request in the command processor: the keys it approves hold for the
// commits made on this thread while it runs; Answer() puts the findings of
// a commit the gate turned back into the response.
class TWeekRequest
{
public:
    explicit TWeekRequest(const TQMsgPack &request);
    void Answer(TQMsgPack &response) const;

private:
    TWeekApproval m_approval;
};
