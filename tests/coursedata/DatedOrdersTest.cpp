// Which swaps and substitutions of days to come a lesson put into a slot
// runs into.
#include "coursedata/DatedOrders.h"

#include <gtest/gtest.h>

namespace
{

// Lesson 1 of class 10 (teacher 100) is put into period 1 of weekday 1.
// Class 20 has lessons 2 (teacher 200) and 3 (teacher 100); class 10 also
// has lesson 4 (teacher 300).
TLessonTeachers School()
{
    TLessonTeachers t;
    t.Teachers = {{1, {100}}, {2, {200}}, {3, {100}}, {4, {300}}};
    t.Classes = {{1, 10}, {2, 20}, {3, 20}, {4, 10}};
    return t;
}

TOrderCover Cover(int lesson, int period, int dest)
{
    TOrderCover c;
    c.LineId = 1;
    c.Lesson = lesson;
    c.PeriodId = period;
    c.WeeklyId = 1;
    c.DestTeacherId = dest;
    return c;
}

// In the class, `src` at period 2 and `dest` at period 1 change places.
TOrderSwap Swap(int classId, int src, int dest)
{
    TOrderSwap s;
    s.LineId = 1;
    s.ClassId = classId;
    s.SrcLesson = src;
    s.SrcPeriodId = 2;
    s.SrcWeeklyId = 1;
    s.DestLesson = dest;
    s.DestPeriodId = 1;
    s.DestWeeklyId = 1;
    return s;
}

TEST(DatedOrdersMeeting, ALessonPutInMeetsTheOrdersThatBookItsTeacherOrExpectAnotherLessonThere)
{
    const struct {
        const char *what;
        TDatedOrders orders;
        bool meets;
    } cases[] = {
        {"its teacher covers another class there", {{}, {Cover(2, 1, 100)}}, true},
        {"another teacher covers there", {{}, {Cover(2, 1, 300)}}, false},
        {"its teacher covers at another period", {{}, {Cover(2, 2, 100)}}, false},
        {"a cover of the lesson itself", {{}, {Cover(1, 1, 100)}}, false},
        {"a swap gives its teacher another class's lesson there", {{Swap(20, 3, 2)}, {}}, true},
        {"a swap takes its teacher's lesson away from there", {{Swap(20, 2, 3)}, {}}, false},
        {"its class's swap expects a free period there", {{Swap(10, 4, 0)}, {}}, true},
        {"its class's swap expects another lesson there", {{Swap(10, 4, 2)}, {}}, true},
        {"its class's swap expects it there", {{Swap(10, 4, 1)}, {}}, false},
    };
    const QList<TLessonAt> arriving{{1, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TDatedOrders met = c.orders.Meeting(arriving, School());
        EXPECT_EQ(!met.IsEmpty(), c.meets);
        EXPECT_TRUE(c.orders.Meeting({{1, 2, 2}}, School()).IsEmpty());
    }
}

TEST(DatedOrdersMeeting, WithoutLeavesOutTheLinesOfTheOther)
{
    TDatedOrders all{{Swap(10, 4, 0)}, {Cover(2, 1, 100), Cover(3, 1, 100)}};
    all.Covers[1].LineId = 2;
    const TDatedOrders rest = all.Without(TDatedOrders{{}, {Cover(2, 1, 100)}});
    ASSERT_EQ(rest.Covers.size(), 1);
    EXPECT_EQ(rest.Covers.first().Lesson, 3);
    EXPECT_EQ(rest.Swaps.size(), 1);
}

} // namespace
