// Every refusal names the rule that really keeps the lesson out: one case
// per rule kind, each a rule of that kind alone keeping 1班 数学 (李老师) out
// of Tuesday 上午第1节, where 2班 数学 (赵老师) stands in the one-class lab
// and 4班 语文 stood in the day's 早读.
#include "CheckCases.h"
#include "ScheduleFixture.h"
#include "engine/rules/RuleKinds.h"

#include <gtest/gtest.h>

namespace
{

namespace RK = engine::RuleKind;
using F = ScheduleFixture;
using TRule = std::function<void(engine::TClassManager &, int32_t day, int32_t period)>;

struct TRuleCase {
    const char *Name;
    int Kind;
    const char *Label; // the kind as refusals name it
    TRule Add;         // adds rule 9000 of the kind
    int Lesson = F::Math1;
    int ClassId = F::Class1;
    int PeriodId = F::Am1;
    int WeeklyId = 2;
};

void PrintTo(const TRuleCase &c, std::ostream *os)
{
    *os << c.Name;
}

constexpr int32_t kRuleId = 9000;
const std::string kRuleName = "周二错开";

TRule Forbidden(int kind)
{
    return [kind](engine::TClassManager &s, int32_t d, int32_t p) {
        const int32_t l[1] = {F::Math1};
        s.AddForbiddenLessons(d, p, l, kRuleId, kind);
        s.SetDisableRuleName(kRuleId, kind, kRuleName);
    };
}

// A rule between the two 数学 lessons (or 1班 数学 and 4班 语文 for the
// weekday kinds), in the form the loader gives its kind.
TRule Exclusion(int kind)
{
    return [kind](engine::TClassManager &s, int32_t d, int32_t p) {
        s.SetMutexRuleName(kRuleId, kind, kRuleName);
        const int32_t both[2] = {F::Math1, F::Math2}, a[1] = {F::Math1}, b[1] = {F::Math2};
        const int32_t day[2] = {F::Math1, F::Chinese4}, other[1] = {F::Chinese4}, days[1] = {d};
        const std::vector<engine::TByteArray> slot{{uint8_t(d), uint8_t(p)}};
        switch (kind / 10) {
        case 200: // 2001..2003: at listed slots
            s.AddSlotRule(both, slot, kRuleId, kind);
            break;
        case 201: // 2011..2013: group against group
            s.AddGlobalPairRule(a, b, kRuleId, kind);
            break;
        case 210: { // 2101..2103: never together
            const int32_t every[1] = {2};
            s.AddMutexGroup(every, both, kRuleId, kind);
            break;
        }
        case 220: // 2201..2203: slot group against slot group
            s.AddSlotGroupsRule(both, slot, slot, kRuleId, kind);
            break;
        case 230: // 2301..2303: not on one weekday
            s.AddWeekdayRule(day, days, kRuleId, kind);
            break;
        case 231: // 2311..2313
            s.AddMutexWeekGroup(a, other, days, kRuleId, kind);
            break;
        default:
            break;
        }
    };
}

std::vector<TRuleCase> Cases()
{
    std::vector<TRuleCase> out = {
        {"ClassLessonForbidden", RK::ClassHoursDisable, "班级课程禁排", Forbidden(RK::ClassHoursDisable)},
        {"CourseForbidden", RK::CourseDisable, "课程禁排", Forbidden(RK::CourseDisable)},
        {"ClassTeacherForbidden", RK::ClassTeacherDisable, "班主任禁排", Forbidden(RK::ClassTeacherDisable)},
        {"TeacherForbidden", RK::TeacherDisable, "教师禁排", Forbidden(RK::TeacherDisable)},
        {"TeacherGroupForbidden", RK::TeacherGroupDisable, "教研组禁排", Forbidden(RK::TeacherGroupDisable)},
        {"PlaceForbidden", RK::PlaceDisable, "场地禁排", Forbidden(RK::PlaceDisable)},
    };
    const std::pair<int, const char *> exclusions[] = {
        {RK::TeacherMutex, "教师互斥"},
        {RK::CourseMutex, "课程互斥"},
        {RK::PlaceMutex, "场地互斥"},
        {RK::TeacherGroupMutex, "教师组互斥"},
        {RK::CourseGroupMutex, "课程组互斥"},
        {RK::PlaceGroupMutex, "场地组互斥"},
        {RK::TeacherGlobalMutex, "教师全局互斥"},
        {RK::CourseGlobalMutex, "课程全局互斥"},
        {RK::PlaceGlobalMutex, "场地全局互斥"},
        {RK::TeacherSectionMutex, "教师节次互斥"},
        {RK::CourseSectionMutex, "课程节次互斥"},
        {RK::PlaceSectionMutex, "场地节次互斥"},
        {RK::TeacherWeeklyMutex, "教师工作日互斥"},
        {RK::CourseWeeklyMutex, "课程工作日互斥"},
        {RK::PlaceWeeklyMutex, "场地工作日互斥"},
        {RK::TeacherGroupWeeklyMutex, "教师组工作日互斥"},
        {RK::CourseGroupWeeklyMutex, "课程组工作日互斥"},
        {RK::PlaceGroupWeeklyMutex, "场地组工作日互斥"},
    };
    for (const auto &[kind, label] : exclusions)
        out.push_back({"Exclusion", kind, label, Exclusion(kind)});
    return out;
}

class RefusalRules : public ScheduleFixture, public ::testing::WithParamInterface<TRuleCase>
{
};

TEST_P(RefusalRules, NameTheRuleThatKeepsTheLessonOut)
{
    const TRuleCase &c = GetParam();
    auto core = loadCore(ScheduleMode::Scheduled);
    int32_t day = 0, period = 0;
    ASSERT_TRUE(core->RuleStore().IdsToDayPeriod(c.WeeklyId, c.PeriodId, day, period));
    c.Add(core->RuleStore(), day, period);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, c.ClassId);
    data->SetChosenLesson(c.Lesson);
    TScheduleGridData *cell = cellOf(*data, c.PeriodId, c.WeeklyId);
    ASSERT_NE(cell, nullptr);
    QString message;
    EXPECT_TRUE(data->CheckPlaceLesson(*cell, message));
    const std::string text = message.toStdString();
    const std::string head = "【数学李老师】在【星期二上午第1节】";
    const std::string named = std::string(c.Label) + "】,\r\n规则来源【" + kRuleName + "】";
    if (c.Kind < RK::TeacherMutex)
        EXPECT_EQ(text, head + "设置【" + named + "，操作被取消");
    else
        EXPECT_EQ(text.substr(0, head.size() + named.size() + 3), head + "【" + named) << text;
    // Lessons are named, never shown by their ids.
    EXPECT_EQ(text.find("600"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusalRules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TRuleCase> &info) {
                             return std::string(info.param.Name) + std::to_string(info.param.Kind);
                         });

// Without any rule: the teacher's own lessons, and the lab.
TEST_F(ScheduleFixture, RefusalsWithoutARuleSayWhatHappened)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto classGrid = [&](int classId, int lesson, int periodId, int weeklyId) {
        auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, classId);
        data->SetChosenLesson(lesson);
        QString message;
        EXPECT_TRUE(data->CheckPlaceLesson(*cellOf(*data, periodId, weeklyId), message));
        return message.toStdString();
    };
    EXPECT_EQ(classGrid(Class4, Chinese4, Am1, 1),
              "【语文张老师】在【星期一上午第1节】与【初一(1)班语文】教师冲突，操作被取消");
    EXPECT_EQ(classGrid(Class1, Math1, Am1, 2),
              "【数学李老师】在【星期二上午第1节】【场地超容】，操作被取消");
}

} // namespace
