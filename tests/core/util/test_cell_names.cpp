// A timetable cell's names: lessons taught together read once, and a part
// breaks only between names.
#include "core/util/CellNames.h"

#include <gtest/gtest.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One unit a character: the widths are counts.
qreal count(const QString &s)
{
    return qreal(s.size());
}

} // namespace

TEST(CellNames, LessonsTaughtTogetherReadOnce)
{
    EXPECT_EQ(CellNames::JoinDistinct({S("体育"), S("体育")}), S("体育"));
    EXPECT_EQ(CellNames::JoinDistinct({S("初一(3)班"), S(""), S("初一(5)班"), S(" 初一(3)班 ")}),
              S("初一(3)班、初一(5)班"));
    EXPECT_EQ(CellNames::JoinDistinct({S(""), S("")}), QString());
}

TEST(CellNames, PartsBreakOnlyBetweenNames)
{
    const struct {
        const char *part;
        qreal room;
        QStringList lines;
    } cases[] = {
        // A name that fits stays whole however narrow the rest.
        {"初一(1)班", 6, {S("初一(1)班")}},
        {"道德与法治", 5, {S("道德与法治")}},
        // Too wide alone: one line of its own, left to the caller to shorten.
        {"道德与法治", 3, {S("道德与法治")}},
        // Names joined: as many a line as fit, the mark kept where it fits.
        {"初一(3)班、初一(5)班", 13, {S("初一(3)班、初一(5)班")}},
        {"初一(3)班、初一(5)班", 7, {S("初一(3)班、"), S("初一(5)班")}},
        {"初一(3)班、初一(5)班", 6, {S("初一(3)班"), S("初一(5)班")}},
        {"张三&李四&王五&赵六", 6, {S("张三&李四&"), S("王五&赵六")}},
        {"张三&李四&王五&赵六", 5, {S("张三&李四"), S("王五&赵六")}},
        {"张三 李四  王五", 5, {S("张三 李四"), S("王五")}},
        {"", 5, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CellNames::Pack(S(c.part), count, c.room), c.lines) << c.part << " in " << c.room;
    }
    EXPECT_EQ(CellNames::Pieces(S("张三&李四、 王五")), (QStringList{S("张三&"), S("李四、 "), S("王五")}));
    EXPECT_EQ(CellNames::WithEllipsis(S("张三&李四"), count, 4), S("张三&…"));
    EXPECT_EQ(CellNames::WithEllipsis(S("张三"), count, 0), QString());
}
