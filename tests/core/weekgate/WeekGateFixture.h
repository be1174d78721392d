#pragma once
// The small school of SmallWeekAudit.h in a project, watched by a gate with
// the small audit in place of the program's.
#include "SmallWeekAudit.h"
#include "support/ProjectFixture.h"

#include "core/audit/WeekGateDocument.h"

#include <memory>

class WeekGateFixture : public ProjectFixture
{
protected:
    static QString S(const char *s) { return QString::fromUtf8(s); }

    void SetUp() override
    {
        ProjectFixture::SetUp();
        if (HasFatalFailure())
            return;
        gate = std::make_unique<TWeekGate>(SmallWeekAuditor());
        con().SetTransactionHook(gate.get());
        addClasses(2);
        exec(SmallWeekSchool());
    }
    void TearDown() override
    {
        if (dc && dc->ProjectConnection(1))
            con().SetTransactionHook(nullptr);
        gate.reset();
        ProjectFixture::TearDown();
    }

    static QString placing(int id, int cls, int lesson, int period = 101, int day = 1)
    {
        return SmallPlacing(id, cls, lesson, period, day);
    }

    // A "cmd.Command" request inserting that row through the command processor.
    static TQMsgPack placingCommand(int id, int cls, int lesson, int period = 101, int day = 1)
    {
        TQMsgPack rq = command();
        rq.SetInteger(S("TotalGroup"), 1);
        rq.SetString(S("Group1.modename"), S("course.timetable"));
        rq.SetString(S("Group1.method"), S("cmd.insert"));
        rq.SetInteger(S("Group1.reserveid"), id);
        rq.SetInteger(S("Group1.data.schedule_type"), 2);
        rq.SetInteger(S("Group1.data.class_id"), cls);
        rq.SetInteger(S("Group1.data.section_period_id"), period);
        rq.SetInteger(S("Group1.data.weekly_id"), day);
        rq.SetInteger(S("Group1.data.class_hours_id"), lesson);
        return rq;
    }

    static QString clashKey(qint64 a, qint64 b) { return SmallClashKey(a, b); }
    static TWeekAuditor smallAuditor() { return SmallWeekAuditor(); }

    std::unique_ptr<TWeekGate> gate;
};
