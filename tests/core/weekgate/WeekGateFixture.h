#pragma once
// The small school of SmallWeekAudit.h in a project, its gate judging with
// the small audit or with the program's (the test's parameter).
#include "SmallWeekAudit.h"
#include "support/ProjectFixture.h"

#include "core/audit/WeekGateDocument.h"

#include <memory>
#include <string>

class WeekGateFixture : public ProjectFixture, public ::testing::WithParamInterface<bool>
{
protected:
    static QString S(const char *s) { return QString::fromUtf8(s); }

    bool programAudit() const { return GetParam(); }

    void SetUp() override
    {
        ProjectFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!programAudit()) {
            own = std::make_unique<TWeekGate>(SmallWeekAuditor());
            con().SetTransactionHook(own.get());
        }
        gate = TWeekGate::Of(con());
        ASSERT_NE(gate, nullptr);
        addClasses(2);
        exec(SmallWeekSchool());
    }
    void TearDown() override
    {
        if (own && dc && dc->ProjectConnection(1))
            con().SetTransactionHook(nullptr);
        own.reset();
        ProjectFixture::TearDown();
    }

    static QString placing(int id, int cls, int lesson, int period = 201, int day = 1)
    {
        return SmallPlacing(id, cls, lesson, period, day);
    }

    // A "cmd.Command" request inserting that row through the command processor.
    static TQMsgPack placingCommand(int id, int cls, int lesson, int period = 201, int day = 1)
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

    // The one finding of 物理甲 at Monday's first period in both classes,
    // as the gate names it when row 9002 is placed there.
    TWeekFindings clashOf9002()
    {
        TQMsgPack rq = placingCommand(9002, 2002, 5002);
        const TQMsgPack rs = call(rq);
        EXPECT_FALSE(rs.ResultOk());
        return WeekFindingsOf(rs);
    }

    TWeekGate *gate = nullptr;
    std::unique_ptr<TWeekGate> own; // the small audit's gate
};

inline std::string AuditName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "ProgramAudit" : "SmallAudit";
}
