// Cell texts, period names, merge ranges and period times.
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "grids/base/TimeTypes.h"
#include "timetable/TimetableData.h"

namespace
{

// Checks how period types are named, how lesson records are joined into one cell's text, how
// periods of one type become merge ranges, and which of two pairs of period times applies. The
// first four tests fill in-memory tables by hand or call a plain function. The last one goes
// through the fixture: it writes to the database and settings, reads the period back with the api,
// and lets the settings decide the result. Functions that read a table get it positioned on its
// first record.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// QStringList::value gives an empty string past the end, so a short row is padded. The cursor is
// put back on the first record, from which BuildCellText is called.
void lessonTable(TQMemTable &t, const QList<QStringList> &rows)
{
    for (const char *f : {"class_complete_name", "course_all_name", "teacher_all_name", "place_all_name"})
        t.AddField(QString::fromLatin1(f), ftWideString);
    t.Open();
    for (const QStringList &r : rows)
        t.AppendRecord({r.value(0), r.value(1), r.value(2), r.value(3)});
    t.First();
}

} // namespace

TEST(TimetableCells, PeriodTypeNames)
{
    // The index is the type: 1 to 5 have names, 0 and 6 are the neighbours outside that range and
    // give an empty name. -1 cannot index the list, so it is checked apart.
    const QStringList expected{"", "早读", "上午", "下午", "晚上", "晚修", ""};
    for (int t = 0; t <= 6; ++t)
        EXPECT_EQ(GetTimeTypeName(t), expected[t]) << t;
    EXPECT_EQ(GetTimeTypeName(-1), QString());
}

TEST(TimetableCells, CellTextTable)
{
    // With single false, the class names of both records are joined by 、. The place still comes
    // once: the last case expects 101室 although the second record holds 202室.
    struct Case {
        bool cls, course, teacher, place, single;
        const char *expected;
    } cases[] = {
        {true, true, false, false, true, "初一(1)班\r\n语文"},
        {false, true, true, true, true, "语文\r\n张老师\r\n101室"},
        {false, false, false, false, true, ""},
        {true, true, true, true, false, "初一(1)班、初一(2)班\r\n语文\r\n张老师\r\n101室"},
        {false, false, false, true, false, "101室"},
    };
    TQMemTable t;
    lessonTable(t, {{S("初一(1)班"), S("语文"), S("张老师"), S("101室")},
                    {S("初一(2)班"), S("语文"), S("张老师"), S("202室")}});
    for (const Case &c : cases) {
        // The cases share one table, so each must start from the first record wherever the call
        // before left the cursor.
        t.First();
        QString text;
        BuildCellText(t, c.cls, c.course, c.teacher, c.place, c.single, text);
        EXPECT_EQ(text, S(c.expected)) << c.expected;
    }
}

TEST(TimetableCells, EmptyCourseLeavesNoTrailingBreak)
{
    TQMemTable t;
    // The course is asked for but blank, so the line break that would precede it must be dropped
    // too.
    lessonTable(t, {{S("初一(1)班"), QString(), S("张老师"), QString()}});
    QString text;
    BuildCellText(t, true, true, false, false, true, text);
    EXPECT_EQ(text, S("初一(1)班"));
}

TEST(TimetableCells, MergeRangesAndStates)
{
    TQMemTable p;
    p.AddField(QStringLiteral("time_type"), ftInteger);
    p.AddField(QStringLiteral("is_course"), ftInteger);
    p.Open();
    // 早读 one lesson; 上午 lesson, break, lesson, lesson; 下午 two lessons and a break after
    for (auto [t, c] : std::initializer_list<std::pair<int, int>>{
             {1, 1}, {2, 1}, {2, 0}, {2, 1}, {2, 1}, {3, 1}, {3, 1}, {3, 0}})
        p.AppendRecord({t, c});
    TTimeTypeMergeMap map;
    // Period n gets row 10 + n. Type 2 covers periods 2 to 5, thus rows 12 to 15 with the break
    // inside; type 3 ends at row 17 because the closing break is not counted. A lone period keeps
    // Last at 0.
    BuildTimeTypeMergeRanges(p, 10, map);
    EXPECT_EQ(map.value(1).First, 11);
    EXPECT_EQ(map.value(1).Last, 0);
    EXPECT_EQ(map.value(2).First, 12);
    EXPECT_EQ(map.value(2).Last, 15);
    EXPECT_EQ(map.value(3).First, 16);
    EXPECT_EQ(map.value(3).Last, 17);
    int state = 0;
    EXPECT_FALSE(GetTimeTypeMergeState(map, 1, 11, state)); // a single lesson: no merge
    EXPECT_FALSE(GetTimeTypeMergeState(map, 4, 11, state)); // not in the map
    ASSERT_TRUE(GetTimeTypeMergeState(map, 2, 13, state));
    EXPECT_EQ(state, 1);
    // Row 18 is one past the Last of type 3, yet the call succeeds and gives state 2, unlike row
    // 13 inside its range, which gives 1.
    ASSERT_TRUE(GetTimeTypeMergeState(map, 3, 18, state));
    EXPECT_EQ(state, 2);
}

using TimetableTimes = TimetableFixture;

TEST_F(TimetableTimes, TermTimes)
{
    // The two pairs differ in both times, so the result tells which pair was taken.
    exec(QStringLiteral("update school_section_period set from_time='08:00',to_time='08:45',"
                        "from_time_bak='08:10',to_time_bak='08:55' where id=201"));
    TQMemTable periods;
    api->ClearQuery();
    api->AddQueryWhere(QStringLiteral("id=201"));
    api->AddQueryModel(QStringLiteral("school.section.period"));
    api->AddQueryFields(QStringLiteral("id,from_time,to_time,from_time_bak,to_time_bak"));
    QString msg;
    ASSERT_TRUE(api->Query({&periods}, msg, false)) << msg.toStdString();
    struct Case {
        const char *diff, *term, *from, *to;
    } cases[] = {{"0", "fal", "08:00", "08:45"},
                 {"1", "spr", "08:00", "08:45"},
                 {"1", "fal", "08:10", "08:55"},
                 {"1", "sum", "", ""}};
    // With asactivedifftime 0 the term fal still gives 08:00; with 1 it switches to the _bak pair,
    // spr keeps the main pair, and sum leaves both texts empty.
    for (const Case &c : cases) {
        setSetting("asactivedifftime", QString::fromLatin1(c.diff));
        setSetting("asterm", QString::fromLatin1(c.term));
        QString from, to;
        periods.First();
        GetPeriodTimes(periods, from, to);
        EXPECT_EQ(from, QString::fromLatin1(c.from)) << c.diff << c.term;
        EXPECT_EQ(to, QString::fromLatin1(c.to)) << c.diff << c.term;
    }
}
