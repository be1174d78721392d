/*
 * Checks the string helpers and the object-freeing helpers against fixed inputs and expected
 * results. Splitting and amount parsing run through tables of cases, and each failure prints the
 * text that caused it. The other checks are single calls, some of which reuse output variables so
 * that leftovers from an earlier call would show. The last test uses two small types, one counting
 * its live instances and one whose destructor throws.
 */
#include "core/util/FreeObject.h"
#include "core/util/StrUtils.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(StrUtils, SplitStringTable)
{
    // An empty text gives one empty item when empties are kept and none otherwise. An empty
    // delimiter leaves the text in one piece.
    struct Case {
        const char *text, *delim;
        bool keepEmpty;
        QStringList want;
    } cases[] = {
        {"a,,b", ",", false, {"a", "b"}},
        {"a,,b", ",", true, {"a", "", "b"}},
        {"", ",", true, {""}},
        {"", ",", false, {}},
        {"a::b::", "::", true, {"a", "b", ""}},
        {"a,b", "", false, {"a,b"}},
        {",a", ",", false, {"a"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SplitToList(QString::fromUtf8(c.text), QString::fromUtf8(c.delim), c.keepEmpty), c.want)
            << c.text << " keep=" << c.keepEmpty;
    }
    QStringList list{QStringLiteral("old")};
    SplitString(&list, QStringLiteral("x;y"), QStringLiteral(";"), false, false);
    EXPECT_EQ(list, (QStringList{"old", "x", "y"}));
    // The fourth argument empties the list first: with false above, "x" and "y" were added after
    // "old", while here only "z" remains.
    SplitString(&list, QStringLiteral("z"), QStringLiteral(";"), true, false);
    EXPECT_EQ(list, QStringList{"z"});
    SplitString(nullptr, QStringLiteral("z"), QStringLiteral(";"), true, false); // no crash
}

TEST(StrUtils, SplitAtMarkersAndTextBetween)
{
    QString rest, between;
    EXPECT_TRUE(
        SplitAtMarkers(QStringLiteral("x[ab]y"), QStringLiteral("["), QStringLiteral("]"), rest, between));
    EXPECT_EQ(between, QStringLiteral("ab"));
    EXPECT_EQ(rest, QStringLiteral("y"));
    // A missing closing mark still counts as success: everything after the opening mark is the
    // text between, and the "y" left in rest must be cleared.
    EXPECT_TRUE(
        SplitAtMarkers(QStringLiteral("x[ab"), QStringLiteral("["), QStringLiteral("]"), rest, between));
    EXPECT_EQ(between, QStringLiteral("ab"));
    EXPECT_EQ(rest, QString());
    // The closing mark is searched only after the opening one.
    EXPECT_EQ(GetTextBetween(QStringLiteral("]a[b]c"), QStringLiteral("["), QStringLiteral("]")),
              QStringLiteral("b"));
    EXPECT_FALSE(
        SplitAtMarkers(QStringLiteral("xy"), QStringLiteral("["), QStringLiteral("]"), rest, between));
    // between still held "ab" before the failed call, so this shows that failure clears it.
    EXPECT_TRUE(between.isEmpty() && rest.isEmpty());
    EXPECT_EQ(GetTextBetween(QStringLiteral("x[a]"), QString(), QStringLiteral("]")), QString());
    EXPECT_EQ(GetTextBetween(QStringLiteral("【张三】"), QStringLiteral("【"), QStringLiteral("】")),
              QStringLiteral("张三"));
}

TEST(StrUtils, SmallRoutinesTable)
{
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
    EXPECT_TRUE(IntToBool(1));
    // Only 1 is true, unlike the C++ conversion, where any nonzero number is.
    EXPECT_FALSE(IntToBool(2));
    EXPECT_FALSE(IntToBool(-1));

    EXPECT_TRUE(SameTextTrim(QStringLiteral(" \tAbc\r\n"), QStringLiteral("aBC")));
    EXPECT_FALSE(SameTextTrim(QStringLiteral("a b"), QStringLiteral("ab")));
    EXPECT_FALSE(SameTextTrim(QStringLiteral("Ä"), QStringLiteral("ä"))); // only A to Z fold

    EXPECT_EQ(FirstChar(QStringLiteral("课表")), QStringLiteral("课"));
    // These four bytes are one character that UTF-16 stores as a surrogate pair, so returning a
    // single QChar would cut it in half.
    EXPECT_EQ(FirstChar(QString::fromUtf8("\xF0\x9F\x98\x80x")), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(FirstChar(QString()), QString());
    EXPECT_EQ(MakeVerticalText(QStringLiteral("星期1")), QStringLiteral("星\r\n期\r\n1\r\n"));
    EXPECT_EQ(MakeVerticalText(QString()), QString());

    EXPECT_EQ(PadNumber(7, 3, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(PadNumber(7, 20, QLatin1Char('0')), QStringLiteral("0007"));
    EXPECT_EQ(PadNumber(12345, 3, QLatin1Char('0')), QStringLiteral("12345"));
    // The minus sign counts towards the width: two spaces and "-5" make four.
    EXPECT_EQ(PadNumber(-5, 4, QLatin1Char(' ')), QStringLiteral("  -5"));

    const QString g = NewGUIDString();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(g)
                    .hasMatch())
        << g.toStdString();
    EXPECT_NE(g, NewGUIDString());
}

TEST(StrUtils, ParseSignedAmountTable)
{
    struct Case {
        const char *text;
        double want;
    } cases[] = {
        {"(1,234.50)", -1234.5},
        {"1,234.50", 1234.5},
        {" 12 ", 12.0},
        {"-3.25", -3.25},
        {"abc", 0.0},
        {"", 0.0},
        {"(abc)", 0.0},
        {"1.2.3", 0.0},
        {"nan", 0.0},
        {"inf", 0.0},
        {"(5", 0.0},
        {"1,2,3", 123.0},
    };
    // Unreadable text yields 0, so callers can't tell it from a real zero. Commas are dropped
    // wherever they stand, and only a closed pair of parentheses negates.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ParseSignedAmount(QString::fromUtf8(c.text)), c.want) << c.text;
}

namespace
{
struct Throwing {
    // Destructors are noexcept by default, so without noexcept(false) the throw would end the
    // process. The int thrown isn't a std::exception, yet a std::runtime_error must come out.
    ~Throwing() noexcept(false) { throw 42; }
};
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
} // namespace

TEST(FreeObject, NilIsNothingAndFailingDestructorsNameTheClass)
{
    FreeObject<Counted>(nullptr);
    auto *a = new Counted, *b = new Counted;
    // The cast gives the null the same pointer type as its neighbours. A count of 0 afterwards
    // proves that b, behind the null, was freed too.
    FreeObjects({a, static_cast<Counted *>(nullptr), b});
    EXPECT_EQ(Counted::alive, 0);
    try {
        FreeObject(new Throwing);
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("Throwing"), std::string::npos) << e.what();
    }
}
