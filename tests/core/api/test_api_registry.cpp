/*
 * Exercises the registry that maps API names to handlers, both as a local TApiProc and through the
 * global functions. A call passes a request and a response document; the handler writes its answer
 * into the response, from which the caller reads values and the result flag. The client routines
 * at the end use the global registry, whose entries outlive the test that made them, so the test
 * of their defaults stands before the one that registers handlers.
 */
#include "core/api/ApiRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
struct Counter {
    int calls = 0;
    void Handle(TQMsgPack &, TQMsgPack &rs)
    {
        ++calls;
        rs.SetResult(true);
    }
};
} // namespace

TEST(ApiRegistry, FirstRegistrationWinsWhateverTheLetterCase)
{
    TApiProc reg;
    reg.RegisterApi(QStringLiteral("asDemoAPI"),
                    [](TQMsgPack &, TQMsgPack &rs) { rs.SetInteger(QStringLiteral("who"), 1); });
    reg.RegisterApi(QStringLiteral("ASDEMOapi"),
                    [](TQMsgPack &, TQMsgPack &rs) { rs.SetInteger(QStringLiteral("who"), 2); });
    for (const char *name : {"asDemoAPI", "asdemoapi", "ASDEMOAPI"}) {
        // Both documents are new for each spelling, so a 1 left by an earlier call cannot satisfy
        // the check.
        TQMsgPack rq, rs;
        reg.CallApi(QString::fromLatin1(name), rq, rs);
        EXPECT_EQ(rs.AsInteger(QStringLiteral("who")), 1) << name;
    }
}

TEST(ApiRegistry, EmptyNameOrHandlerRegistersNothing)
{
    TApiProc reg;
    reg.RegisterApi(QString(), [](TQMsgPack &, TQMsgPack &) {});
    reg.RegisterApi(QStringLiteral("asNone"), TApiHandler());
    // A typed null variable selects the registration form that takes an object and a member
    // function; it must be rejected although the method itself is valid.
    Counter *nobody = nullptr;
    reg.RegisterApi(QStringLiteral("asNobody"), nobody, &Counter::Handle);
    EXPECT_FALSE(reg.IsRegistered(QString()));
    EXPECT_FALSE(reg.IsRegistered(QStringLiteral("asNone")));
    EXPECT_FALSE(reg.IsRegistered(QStringLiteral("asNobody")));
    // The empty handler did not block a later real one.
    Counter c;
    reg.RegisterApi(QStringLiteral("asNone"), &c, &Counter::Handle);
    TQMsgPack rq, rs;
    reg.CallApi(QStringLiteral("asnone"), rq, rs);
    EXPECT_EQ(c.calls, 1);
    EXPECT_TRUE(rs.ResultOk());
}

TEST(ApiRegistry, UnknownNameLeavesTheResponseUntouched)
{
    TApiProc reg;
    TQMsgPack rq, rs;
    // With one entry written beforehand, a count of 1 shows that the call neither added nor
    // cleared anything.
    rs.SetString(QStringLiteral("before"), QStringLiteral("x"));
    reg.CallApi(QStringLiteral("asGetExceptMenuCodeSQL"), rq, rs);
    EXPECT_EQ(rs.Count(), 1);
    EXPECT_FALSE(rs.Exists(QStringLiteral("__result.result")));
}

TEST(ApiRegistry, HandlerExceptionsReachTheCaller)
{
    TApiProc reg;
    reg.RegisterApi(QStringLiteral("asBoom"),
                    [](TQMsgPack &, TQMsgPack &) { throw std::runtime_error("boom"); });
    TQMsgPack rq, rs;
    EXPECT_THROW(reg.CallApi(QStringLiteral("asBoom"), rq, rs), std::runtime_error);
}

TEST(ApiRegistry, ClientRoutinesUseDefaultsWithoutAnAnswer)
{
    // Nothing in this test program registers these names.
    EXPECT_EQ(GetDesignTimePPI(), 0);
    EXPECT_EQ(GetNumFieldBit(QStringLiteral("amount")), 2);
    EXPECT_EQ(GetToolsImageList(), nullptr);
    EXPECT_EQ(GetTreeImageList(), nullptr);
}

TEST(ApiRegistry, ClientRoutinesReadTheAnswerOnlyWhenTheResultIsTrue)
{
    // Global registry: names unique to this test.
    static int marker = 0;
    RegisterApi(QStringLiteral("asGetDesignTimePPI"), [](TQMsgPack &, TQMsgPack &rs) {
        rs.SetResult(true);
        rs.SetInteger(QStringLiteral("__result.DesignTimePPI"), 96);
    });
    RegisterApi(QStringLiteral("asIsNumFieldBit"), [](TQMsgPack &rq, TQMsgPack &rs) {
        // A refused request: the value is there but the flag is False.
        rs.SetResult(rq.AsString(QStringLiteral("cmd.Fieldname")) == QStringLiteral("qty"));
        // For "name" the flag is false, so this 1 is ignored and the routine returns its default
        // 2; for "qty" the 1 is used.
        rs.SetInteger(QStringLiteral("__result.FieldBit"), 1);
    });
    RegisterApi(QStringLiteral("asGetImageList"), [](TQMsgPack &rq, TQMsgPack &rs) {
        // Returning without writing leaves no result flag, which is why GetToolsImageList yields
        // null.
        if (rq.AsString(QStringLiteral("cmd.funname")) != QStringLiteral("TreeImageList"))
            return;
        rs.SetResult(true);
        rs.SetObject(QStringLiteral("__result.ToolsImageList"), &marker);
    });
    EXPECT_EQ(GetDesignTimePPI(), 96);
    EXPECT_EQ(GetNumFieldBit(QStringLiteral("qty")), 1);
    EXPECT_EQ(GetNumFieldBit(QStringLiteral("name")), 2);
    EXPECT_EQ(GetTreeImageList(), &marker);
    EXPECT_EQ(GetToolsImageList(), nullptr);
}
