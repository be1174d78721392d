// The summary line, the term name, the input refusals and the imported
// time cells: texts that follow from their inputs alone.
#include "CalendarFixture.h"

#include "schooldata/calendar/PlanSummary.h"
#include "schooldata/calendar/TimeCells.h"

#include <gtest/gtest.h>

TEST(PlanTexts, SummaryHasThePiecesOfTheCountsAndMarks)
{
    struct Case {
        TPlanSummaryInput In;
        const char *Text;
    };
    const Case cases[] = {
        // Regular lessons only, no marks: piece 1, the regular piece, usable.
        {{0, 4, 3, 0, 0, 5, 0, 0, 0}, " 学校排位：总计 35 节 , 其中  【正课】 35 节  , 实际可用 35 节."},
        // Morning reading and self-study without marks.
        {{1, 4, 3, 0, 2, 5, 0, 0, 0},
         " 学校排位：总计 50 节 , 其中  【早读】 5 节 ; 【正课】 35 节 ; 【晚修】 10 节  , 实际可用 50 节."},
        // Marks in every part.
        {{1, 4, 3, 0, 2, 5, 2, 3, 1},
         " 学校排位：总计 50 节 , 其中  【早读】 5 节 , 【禁固】 2 节 ; 【正课】 35 节  ,【禁固】 3 节;  "
         "【晚修】 10 节 "
         " ,【禁固】 1 节  , 实际可用 44 节."},
        // Regular marks without self-study.
        {{0, 4, 3, 0, 0, 5, 0, 4, 0},
         " 学校排位：总计 35 节 , 其中  【正课】 35 节  ,【禁固】 4 节  , 实际可用 31 节."},
        // Every slot marked: no usable piece.
        {{0, 1, 0, 0, 0, 2, 0, 2, 0}, " 学校排位：总计 2 节 , 其中  【正课】 2 节  ,【禁固】 2 节 "},
        // No working day.
        {{0, 4, 3, 0, 0, 0, 0, 0, 0}, " 学校排位：总计 0 节 , 其中  【正课】 0 节 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlanSummaryText(c.In), S(c.Text));
}

TEST(PlanTexts, TermNameFollowsYearAndTerm)
{
    EXPECT_EQ(TermNameFor(2025, true), S("2025~2026学年第二学期"));
    EXPECT_EQ(TermNameFor(2025, false), S("2025~2026学年第一学期"));
}

TEST(PlanTexts, RefusalsAreListedTogetherInOrder)
{
    EXPECT_EQ(SettingsRefusals(S(" \t"), QString(), QString(), 0, 0, 0),
              S("● 请输入学校名称\r\n● 请输入学校简称\r\n● 请输入学期名称\r\n● "
                "至少每天上午、下午、晚上一项不为能0\r\n"));
    EXPECT_EQ(SettingsRefusals(S("一中"), S(" "), S("x"), 0, 0, 1), QString()); // short name as typed
    EXPECT_EQ(SettingsRefusals(S("一中"), S("一"), S("x"), 0, 2, 0), QString());
}

TEST(PlanTexts, CellTimesReadAsHoursAndMinutes)
{
    struct Case {
        const char *Cell;
        bool Ok;
        const char *Time;
    };
    const Case cases[] = {
        {"8:00", true, "08:00"},
        {"08:00", true, "08:00"},
        {"08:00:00", true, "08:00"},
        {" 7:45 ", true, "07:45"},
        {"", true, ""},
        {"  ", true, ""},
        {"23:59:59", true, "23:59"},
        {"24:00", false, ""},
        {"8:60", false, ""},
        {"8:00:60", false, ""},
        {"8点", false, ""},
        {"0.3333", false, ""},
        {"800", false, ""},
        {"8:0", false, ""},
        {"108:00", false, ""},
        {"٨:٠٠", false, ""},
        {"2025-09-01 08:00:00", false, ""},
    };
    for (const Case &c : cases) {
        QString out = S("untouched");
        EXPECT_EQ(ParseCellTime(S(c.Cell), out), c.Ok) << c.Cell;
        EXPECT_EQ(out, c.Ok ? S(c.Time) : S("untouched")) << c.Cell;
    }
    TImportedTimes times;
    QStringList errors;
    EXPECT_FALSE(ParseRowTimes(3, S("8:00"), S("9点"), S("8:00"), S("25:00"), times, errors));
    EXPECT_EQ(errors, QStringList({S("第3行：【9点】"), S("第3行：【25:00】")}));
}
