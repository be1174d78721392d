// A timetable cell's names: lessons taught together read once.
#include "core/util/CellNames.h"

#include <gtest/gtest.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(CellNames, LessonsTaughtTogetherReadOnce)
{
    EXPECT_EQ(CellNames::JoinDistinct({S("体育"), S("体育")}), S("体育"));
    EXPECT_EQ(CellNames::JoinDistinct({S("初一(3)班"), S(""), S("初一(5)班"), S(" 初一(3)班 ")}),
              S("初一(3)班、初一(5)班"));
    EXPECT_EQ(CellNames::JoinDistinct({S(""), S("")}), QString());
}
