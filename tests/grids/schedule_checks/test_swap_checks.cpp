// Swapping two cells by dragging: every check in its order with its exact
// refusal, in the fixed-lesson mode (1) and on the scheduled timetable (2),
// the same-class guard of teacher grids, the limits as the swap leaves them,
// and the hover test.
#include "CheckCases.h"
#include "ScheduleFixture.h"

#include <gtest/gtest.h>

namespace
{

struct TSwapCase {
    const char *Name;
    int Mode;
    int ObjectKind;
    int ObjectId;
    int SourcePeriod, SourceWeekly;
    int TargetPeriod, TargetWeekly;
    const char *Expected; // kAllowed, kSilent or the refusal
    TCoreSetup Setup = {};
    const char *Sql = nullptr; // run before the load
};

using F = ScheduleFixture;
constexpr int C = ScheduleObject::Class;
constexpr int T = ScheduleObject::Teacher;

void PrintTo(const TSwapCase &c, std::ostream *os)
{
    *os << CaseName(c.Name, c.Mode);
}

TCoreSetup EraseLessonRecord(int lessonId)
{
    return [=](TScheduleCore &core) { core.RuleStore().LessonInfos.erase(lessonId); };
}
TCoreSetup EraseLessonClass(int lessonId)
{
    return [=](TScheduleCore &core) { core.RuleStore().Registry.LessonClass.erase(lessonId); };
}
TCoreSetup EraseClassRecord(int classId)
{
    return [=](TScheduleCore &core) { core.RuleStore().Registry.Classes.erase(classId); };
}

// 1班 语文 on Wednesday 下午第1节: placed in mode 2, put there in mode 1.
const TCoreSetup kChineseWed = Put(F::Class1, F::Pm1, 3, F::Chinese1);
// 1班 数学 also on Monday 上午第4节, where it is not fixed.
const TCoreSetup kMathMon = Put(F::Class1, F::Am4, 1, F::Math1);
// 2班 数学 on Tuesday 上午第1节: placed in mode 2, put there in mode 1.
const TCoreSetup kMath2Tue = Put(F::Class2, F::Am1, 2, F::Math2);
const TCoreSetup kNothing = [](TScheduleCore &) {};
// 1班 数学 (李老师) also on Wednesday 上午第3节.
const TCoreSetup kMathWed = Put(F::Class1, F::Am3, 3, F::Math1);

// 李老师 and 赵老师 never on Wednesday together: over the whole school (as a
// list or as two groups), or inside each class.
const char *const kLiZhaoApart =
    "insert into course_mutex(id,name,mutex_type,is_group,is_class) values(8102,'李赵不同天',2301,0,0);"
    "insert into course_mutex_object(order_id,group_index,teacher_id) values(8102,0,4002),(8102,0,4004);"
    "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex) "
    "values(8102,0,0,3,1);";
const char *const kLiZhaoGroupsApart =
    "insert into course_mutex(id,name,mutex_type,is_group,is_class) values(8102,'李赵不同天',2301,1,0);"
    "insert into course_mutex_object(order_id,group_index,teacher_id) values(8102,1,4002),(8102,2,4004);"
    "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex) "
    "values(8102,0,0,3,1);";
const char *const kLiZhaoApartInClass =
    "insert into course_mutex(id,name,mutex_type,is_group,is_class) values(8102,'李赵不同天',2301,0,1);"
    "insert into course_mutex_object(order_id,group_index,teacher_id) values(8102,0,4002),(8102,0,4004);"
    "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex) "
    "values(8102,0,0,3,1);";

const TSwapCase kSwapCases[] = {
    // 1. nothing to move
    {"EmptySource", 1, C, F::Class1, F::Am3, 1, F::Am4, 1, kSilent},
    {"EmptySource", 2, C, F::Class1, F::Am3, 1, F::Am4, 1, kSilent},
    // 2. a cell onto itself
    {"SameCell", 1, C, F::Class1, F::Pm1, 3, F::Pm1, 3,
     "【星期三下午第1节】与【星期三下午第1节】相同无需对调，操作被取消", kChineseWed},
    {"SameCell", 2, C, F::Class1, F::Pm1, 3, F::Pm1, 3,
     "【星期三下午第1节】与【星期三下午第1节】相同无需对调，操作被取消"},
    // 5. 早读 and 正课
    {"DifferentPeriodTypes", 1, C, F::Class4, F::Reading, 2, F::Am4, 2,
     "【早读】与【正课】排位不能互换，操作被取消", Put(F::Class4, F::Reading, 2, F::Chinese4)},
    {"DifferentPeriodTypes", 2, C, F::Class4, F::Reading, 2, F::Am4, 2,
     "【早读】与【正课】排位不能互换，操作被取消"},
    // 6. the source lesson has no record
    {"NoSourceRecord", 1, C, F::Class1, F::Pm1, 3, F::Am3, 1, "获得源课时信息错误，操作被取消",
     Both(kChineseWed, EraseLessonRecord(F::Chinese1))},
    {"NoSourceRecord", 2, C, F::Class1, F::Pm1, 3, F::Am3, 1, "获得源课时信息错误，操作被取消",
     EraseLessonRecord(F::Chinese1)},
    // 7. the source lesson is fixed there: moved only while fixing lessons
    {"SourceFixed", 1, C, F::Class1, F::Am3, 2, F::Am4, 2, kAllowed},
    {"SourceFixed", 2, C, F::Class1, F::Am3, 2, F::Am4, 2,
     "【星期二上午第3节】课程【数学李老师】设置固排，操作被取消"},
    // 8. the source lesson is locked (3班)
    {"SourceLocked", 1, C, F::Class3, F::Am1, 1, F::Am3, 1, kAllowed, Put(F::Class3, F::Am1, 1, F::English3)},
    {"SourceLocked", 2, C, F::Class3, F::Am1, 1, F::Am3, 1,
     "【星期一上午第1节】课程【英语王老师】已锁定，操作被取消"},
    // 9. the target is forbidden school-wide
    {"TargetSchoolForbidden", 1, C, F::Class1, F::Pm1, 3, F::Pm2, 5,
     "【星期五下午第2节】全校设置禁排固排，操作被取消", kChineseWed},
    {"TargetSchoolForbidden", 2, C, F::Class1, F::Pm1, 3, F::Pm2, 5,
     "【星期五下午第2节】全校设置禁排固排，操作被取消"},
    // 10. the source lesson has no class, or its class no record
    {"NoSourceClass", 1, C, F::Class1, F::Pm1, 3, F::Am3, 1, "【语文张老师】获得班级不存在，操作被取消",
     Both(kChineseWed, EraseLessonClass(F::Chinese1))},
    {"NoSourceClass", 2, C, F::Class1, F::Pm1, 3, F::Am3, 1, "【语文张老师】获得班级不存在，操作被取消",
     EraseLessonClass(F::Chinese1)},
    {"NoSourceClassRecord", 1, C, F::Class1, F::Pm1, 3, F::Am3, 1,
     "【语文张老师】获得班级信息不存在，操作被取消", Both(kChineseWed, EraseClassRecord(F::Class1))},
    {"NoSourceClassRecord", 2, C, F::Class1, F::Pm1, 3, F::Am3, 1,
     "【语文张老师】获得班级信息不存在，操作被取消", EraseClassRecord(F::Class1)},
    // 11. the target is forbidden to the class
    {"TargetClassForbidden", 1, C, F::Class1, F::Pm1, 3, F::Am4, 4,
     "【星期四上午第4节】班级【初一(1)班】设置禁排固排，操作被取消", kChineseWed},
    {"TargetClassForbidden", 2, C, F::Class1, F::Pm1, 3, F::Am4, 4,
     "【星期四上午第4节】班级【初一(1)班】设置禁排固排，操作被取消"},
    // 12. a forbidden-slot rule keeps the source lesson out of the target
    {"SourceForbiddenRule", 1, C, F::Class1, F::Am4, 1, F::Am1, 3,
     "【数学李老师】在【星期三上午第1节】设置【教师禁排】,\r\n规则来源【李老师禁排】，操作被取消", kMathMon},
    {"SourceForbiddenRule", 2, C, F::Class1, F::Am4, 1, F::Am1, 3,
     "【数学李老师】在【星期三上午第1节】设置【教师禁排】,\r\n规则来源【李老师禁排】，操作被取消", kMathMon},
    // 13. the lab is full at the target; then the source lesson's limits
    {"SourcePlaceFull", 1, C, F::Class2, F::Am1, 2, F::Am3, 2,
     "【数学赵老师】在【星期二上午第3节】设置【场地超容】，操作被取消", kMath2Tue},
    {"SourcePlaceFull", 2, C, F::Class2, F::Am1, 2, F::Am3, 2,
     "【数学赵老师】在【星期二上午第3节】设置【场地超容】，操作被取消"},
    {"SourceLimit", 1, C, F::Class2, F::Am1, 2, F::Am4, 1,
     "【数学赵老师】在【星期一上午第4节】超出【教师每天节数限制】，操作被取消", kMath2Tue},
    {"SourceLimit", 2, C, F::Class2, F::Am1, 2, F::Am4, 1,
     "【数学赵老师】在【星期一上午第4节】超出【教师每天节数限制】，操作被取消"},
    {"MoveWithinTheDayCountsOnce", 1, C, F::Class2, F::Am1, 2, F::Am4, 2, kAllowed, kMath2Tue},
    {"MoveWithinTheDayCountsOnce", 2, C, F::Class2, F::Am1, 2, F::Am4, 2, kAllowed},
    // ... other limits: a move within one period or one day counts once
    {"CoursePeriodLimit",
     2,
     C,
     F::Class1,
     F::Am1,
     1,
     F::Pm1,
     5,
     "【语文张老师】在【星期五下午第1节】超出【课程节次节数限制】，操作被取消",
     {},
     kChinesePeriodLimit},
    {"CoursePeriodLimitSamePeriod", 2, C, F::Class1, F::Pm1, 3, F::Pm1, 5, kAllowed, {}, kChinesePeriodLimit},
    {"CourseDayLimitSameDay", 2, C, F::Class2, F::Am1, 1, F::Pm2, 1, kAllowed, {}, kChineseDayLimit},
    // 14. mutual exclusion of the source lesson at the target: 4班's 张老师
    // lesson beside the merged pair (the teacher's own lessons, no rule),
    // 赵老师 beside 张老师 (a rule), a member of the pair to its partner
    {"SourceTeacherClash", 1, C, F::Class4, F::Pm1, 4, F::Am1, 1,
     "【语文张老师】在【星期一上午第1节】与【初一(1)班语文】教师冲突，操作被取消",
     Both(Put(F::Class4, F::Pm1, 4, F::Chinese4), Put(F::Class1, F::Am1, 1, F::Chinese1))},
    {"SourceTeacherClash", 2, C, F::Class4, F::Pm1, 4, F::Am1, 1,
     "【语文张老师】在【星期一上午第1节】与【初一(1)班语文】教师冲突，操作被取消",
     Put(F::Class4, F::Pm1, 4, F::Chinese4)},
    {"SourceExclusionRule", 1, C, F::Class2, F::Am1, 2, F::Pm1, 3,
     "【数学赵老师】在【星期三下午第1节】设置【教师组互斥】,\r\n规则来源【张赵互斥】，操作被取消",
     Both(kMath2Tue, kChineseWed)},
    {"SourceExclusionRule", 2, C, F::Class2, F::Am1, 2, F::Pm1, 3,
     "【数学赵老师】在【星期三下午第1节】设置【教师组互斥】,\r\n规则来源【张赵互斥】，操作被取消"},
    {"MergedPartnerMovesBeside", 1, C, F::Class2, F::Am1, 1, F::Pm1, 3, kAllowed,
     Both(Put(F::Class2, F::Am1, 1, F::Chinese2), kChineseWed)},
    {"MergedPartnerMovesBeside", 2, C, F::Class2, F::Am1, 1, F::Pm1, 3, kAllowed},
    // ... a weekday exclusion: 李老师 teaches 1班 on Wednesday, so 赵老师
    // may not come to 2班 that day, unless the rule holds inside each class
    {"SchoolWideWeekdayRule", 1, C, F::Class2, F::Am1, 2, F::Am1, 3,
     "【数学赵老师】在【星期三上午第1节】设置【教师工作日互斥】,\r\n规则来源【李赵不同天】，操作被取消",
     Both(kMath2Tue, kMathWed), kLiZhaoApart},
    {"SchoolWideWeekdayRule", 2, C, F::Class2, F::Am1, 2, F::Am1, 3,
     "【数学赵老师】在【星期三上午第1节】设置【教师工作日互斥】,\r\n规则来源【李赵不同天】，操作被取消",
     kMathWed, kLiZhaoApart},
    {"SchoolWideWeekdayGroupRule", 2, C, F::Class2, F::Am1, 2, F::Am1, 3,
     "【数学赵老师】在【星期三上午第1节】设置【教师组工作日互斥】,\r\n规则来源【李赵不同天】，操作被取消",
     kMathWed, kLiZhaoGroupsApart},
    {"ClassWeekdayRule", 2, C, F::Class2, F::Am1, 2, F::Am1, 3, kAllowed, kMathWed, kLiZhaoApartInClass},
    // after 15: a teacher grid's target lesson of another class stays
    {"OtherClassOnTeacherGrid", 1, T, F::Zhang, F::Pm1, 3, F::Pm1, 4,
     "【初一(1)班语文】与【初一(2)班语文】不属于同一班级，不能对调，操作被取消",
     Both(kChineseWed, Put(F::Class2, F::Pm1, 4, F::Chinese2))},
    {"OtherClassOnTeacherGrid", 2, T, F::Zhang, F::Pm1, 3, F::Pm1, 4,
     "【初一(1)班语文】与【初一(2)班语文】不属于同一班级，不能对调，操作被取消",
     Put(F::Class2, F::Pm1, 4, F::Chinese2)},
    // ... while the class's own lesson at the target takes part
    {"ClassLessonBehindATeacherCell", 1, T, F::Zhang, F::Pm1, 3, F::Am3, 2, kAllowed, kChineseWed},
    {"ClassLessonBehindATeacherCell", 2, T, F::Zhang, F::Pm1, 3, F::Am3, 2,
     "【星期二上午第3节】课程【初一(1)班数学】设置固排，操作被取消"},
    // 16. the target lesson has no record
    {"NoTargetRecord", 1, C, F::Class1, F::Pm1, 3, F::Am4, 1, "获得目的课时信息错误，操作被取消",
     Both(Both(kChineseWed, kMathMon), EraseLessonRecord(F::Math1))},
    {"NoTargetRecord", 2, C, F::Class1, F::Pm1, 3, F::Am4, 1, "获得目的课时信息错误，操作被取消",
     Both(kMathMon, EraseLessonRecord(F::Math1))},
    // 17. the target lesson is fixed there
    {"TargetFixed", 1, C, F::Class1, F::Pm1, 3, F::Am3, 2, kAllowed, kChineseWed},
    {"TargetFixed", 2, C, F::Class1, F::Pm1, 3, F::Am3, 2,
     "【星期二上午第3节】课程【数学李老师】设置固排，操作被取消"},
    // 18. the target lesson is locked (its teacher is)
    {"TargetLocked", 1, C, F::Class1, F::Pm1, 3, F::Am4, 1, kAllowed, Both(kChineseWed, kMathMon),
     "update course_teacher set is_locked=1 where id=4002;"},
    {"TargetLocked", 2, C, F::Class1, F::Pm1, 3, F::Am4, 1,
     "【星期一上午第4节】课程【数学李老师】已锁定，操作被取消", kMathMon,
     "update course_teacher set is_locked=1 where id=4002;"},
    // 19. a forbidden-slot rule keeps the target lesson out of the source
    {"TargetForbiddenRule", 1, C, F::Class1, F::Am1, 3, F::Am4, 1,
     "【数学李老师】在【星期三上午第1节】设置【教师禁排】,\r\n规则来源【李老师禁排】，操作被取消",
     Both(Put(F::Class1, F::Am1, 3, F::Chinese1), kMathMon)},
    {"TargetForbiddenRule", 2, C, F::Class1, F::Am1, 3, F::Am4, 1,
     "【数学李老师】在【星期三上午第1节】设置【教师禁排】,\r\n规则来源【李老师禁排】，操作被取消",
     Both(Put(F::Class1, F::Am1, 3, F::Chinese1), kMathMon)},
    // 20. mutual exclusion of the target lesson at the source
    {"TargetExclusionRule", 1, C, F::Class2, F::Pm1, 3, F::Am1, 2,
     "【数学赵老师】在【星期三下午第1节】【教师组互斥】,\r\n规则来源【张赵互斥】，操作被取消",
     Both(Both(kChineseWed, Put(F::Class2, F::Pm1, 3, F::Chinese2)), kMath2Tue)},
    {"TargetExclusionRule", 2, C, F::Class2, F::Pm1, 3, F::Am1, 2,
     "【数学赵老师】在【星期三下午第1节】【教师组互斥】,\r\n规则来源【张赵互斥】，操作被取消",
     Put(F::Class2, F::Pm1, 3, F::Chinese2)},
    {"TargetTeacherClash", 1, C, F::Class4, F::Am3, 3, F::Am4, 4,
     "【语文张老师】在【星期三上午第3节】与【初一(1)班语文】教师冲突，操作被取消",
     Both(Both(Put(F::Class4, F::Am3, 3, F::Meeting4), Put(F::Class4, F::Am4, 4, F::Chinese4)),
          Put(F::Class1, F::Am3, 3, F::Chinese1))},
    {"TargetTeacherClash", 2, C, F::Class4, F::Am3, 3, F::Am4, 4,
     "【语文张老师】在【星期三上午第3节】与【初一(1)班语文】教师冲突，操作被取消",
     Both(Both(Put(F::Class4, F::Am3, 3, F::Meeting4), Put(F::Class4, F::Am4, 4, F::Chinese4)),
          Put(F::Class1, F::Am3, 3, F::Chinese1))},
    // 21. the lab is full at the source; then the target lesson's limits
    {"TargetPlaceFull", 1, C, F::Class2, F::Am3, 2, F::Am1, 2,
     "【数学赵老师】在【星期二上午第3节】设置【场地超容】，操作被取消",
     Both(Put(F::Class2, F::Am3, 2, F::Chinese2), kMath2Tue)},
    {"TargetPlaceFull", 2, C, F::Class2, F::Am3, 2, F::Am1, 2,
     "【数学赵老师】在【星期二上午第3节】设置【场地超容】，操作被取消",
     Put(F::Class2, F::Am3, 2, F::Chinese2)},
    {"TargetLimit", 1, C, F::Class2, F::Am4, 1, F::Am1, 2,
     "【数学赵老师】在【星期一上午第4节】超出【教师每天节数限制】，操作被取消",
     Both(Put(F::Class2, F::Am4, 1, F::Chinese2), kMath2Tue)},
    {"TargetLimit", 2, C, F::Class2, F::Am4, 1, F::Am1, 2,
     "【数学赵老师】在【星期一上午第4节】超出【教师每天节数限制】，操作被取消",
     Put(F::Class2, F::Am4, 1, F::Chinese2)},
    // 22. allowed
    {"Allowed", 1, C, F::Class1, F::Pm1, 3, F::Am4, 1, kAllowed, Both(kChineseWed, kMathMon)},
    {"Allowed", 2, C, F::Class1, F::Pm1, 3, F::Am4, 1, kAllowed, kMathMon},
};

class SwapChecks : public ScheduleFixture, public ::testing::WithParamInterface<TSwapCase>
{
};

TEST_P(SwapChecks, RefusesWithTheTextOfTheFirstCheckThatApplies)
{
    const TSwapCase &c = GetParam();
    if (c.Sql)
        exec(QString::fromUtf8(c.Sql));
    auto core = loadCore(c.Mode);
    if (c.Setup)
        c.Setup(*core);
    auto data = makeStore(*core, c.Mode, c.ObjectKind, c.ObjectId);
    TScheduleGridData *source = cellOf(*data, c.SourcePeriod, c.SourceWeekly);
    TScheduleGridData *target = cellOf(*data, c.TargetPeriod, c.TargetWeekly);
    ASSERT_TRUE(source && target);
    const auto genes = core->Individual().Genes;
    QString message = QStringLiteral("stale");
    const bool refused = data->CheckSwap(*source, *target, message);
    if (c.Expected == kAllowed) {
        EXPECT_FALSE(refused) << message.toStdString();
        EXPECT_TRUE(message.isEmpty());
    } else {
        EXPECT_TRUE(refused);
        EXPECT_EQ(message.toStdString(), std::string(c.Expected));
    }
    // The hover test gives the same answer and takes the drop when allowed;
    // with nothing to move it takes none and says nothing.
    int sw = 0, sp = 0, tw = 0, tp = 0;
    indexesOf(*data, c.SourcePeriod, c.SourceWeekly, sw, sp);
    indexesOf(*data, c.TargetPeriod, c.TargetWeekly, tw, tp);
    bool accept = true;
    QString hover;
    EXPECT_EQ(data->CanSwapAt(sw, sp, tw, tp, hover, accept), refused && source->ClassHoursId > 0);
    EXPECT_EQ(accept, !refused);
    EXPECT_EQ(hover, message);
    // Checks never change the timetable.
    EXPECT_EQ(core->Individual().Genes, genes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapChecks, ::testing::ValuesIn(kSwapCases),
                         [](const ::testing::TestParamInfo<TSwapCase> &info) {
                             return CaseName(info.param.Name, info.param.Mode);
                         });

// 3. and 4.: a target that is not in the store is refused silently; a
// source or target on a break with the slot caption and the period id.
TEST_F(ScheduleFixture, CellsOutsideTheStoreOrOnABreakAreRefused)
{
    exec(QStringLiteral("update school_section_period set active=1,name='大课间' where id=200"));
    for (int mode : {ScheduleMode::Fixed, ScheduleMode::Scheduled}) {
        auto core = loadCore(mode);
        core->SetCellValue(Class1, Pm1, 3, Chinese1);
        auto data = makeStore(*core, mode, ScheduleObject::Class, Class1);
        TScheduleGridData *source = cellOf(*data, Pm1, 3);
        ASSERT_NE(source, nullptr);
        QString message = QStringLiteral("stale");

        TScheduleGridData outside;
        outside.SectionPeriodId = Am4;
        outside.WeeklyId = 6; // Saturday: no cell
        EXPECT_TRUE(data->CheckSwap(*source, outside, message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();

        TScheduleGridData fromBreak;
        fromBreak.SectionPeriodId = 200;
        fromBreak.WeeklyId = 2;
        fromBreak.ClassHoursId = Chinese1;
        EXPECT_TRUE(data->CheckSwap(fromBreak, *cellOf(*data, Am3, 1), message));
        EXPECT_EQ(message.toStdString(), "【星期二大课间】获得时段[200]无效，操作被取消") << mode;

        data->NewCell(200, 2);
        EXPECT_TRUE(data->CheckSwap(*source, *cellOf(*data, 200, 2), message));
        EXPECT_EQ(message.toStdString(), "【星期二大课间】获得时段[200]无效，操作被取消") << mode;
    }
}

// Within one class the lesson at the target gives its slot up: a teacher's
// two lessons of the class, or two lessons in the one-class lab, swap.
TEST_F(ScheduleFixture, TheDisplacedLessonOfTheClassNoLongerCounts)
{
    exec(QStringLiteral(
        "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
        "weekly_class_hours) values (6009,2001,'班会','张老师','',1),(6010,2001,'英语','王老师','实验室',1);"
        "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) values"
        " (6009,3009,4001,0),(6010,3003,4003,5001);"
        "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        " (2,2001,301,4,6009),(2,2001,203,3,6010);"));
    auto core = loadCore(ScheduleMode::Scheduled);
    core->SetCellValue(Class1, Am4, 1, Math1);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    QString message;
    EXPECT_FALSE(data->CheckSwap(*cellOf(*data, Pm1, 3), *cellOf(*data, Pm1, 4), message))
        << message.toStdString();
    EXPECT_FALSE(data->CheckSwap(*cellOf(*data, Am4, 1), *cellOf(*data, Am3, 3), message))
        << message.toStdString();
    // Moving into the lab's slot beside it is still refused.
    core->SetCellValue(Class1, Am3, 3, 0);
    core->SetCellValue(Class2, Am3, 3, Math2);
    data->SetCellData(Am3, 3, TScheduleGridData());
    EXPECT_TRUE(data->CheckSwap(*cellOf(*data, Am4, 1), *cellOf(*data, Am3, 3), message));
    EXPECT_EQ(message.toStdString(), "【数学李老师】在【星期三上午第3节】设置【场地超容】，操作被取消");
}

// The hover test with a cell missing leaves accept alone; an empty source
// takes no drop.
TEST_F(ScheduleFixture, HoverTestWithoutALessonToMove)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    int sw = 0, sp = 0;
    indexesOf(*data, Pm1, 3, sw, sp);
    QString message = QStringLiteral("stale");
    bool accept = true;
    EXPECT_FALSE(data->CanSwapAt(sw, sp, 99, 99, message, accept));
    EXPECT_TRUE(accept);
    EXPECT_TRUE(message.isEmpty());
    int ew = 0, ep = 0;
    indexesOf(*data, Am3, 1, ew, ep);
    EXPECT_FALSE(data->CanSwapAt(ew, ep, sw, sp, message, accept));
    EXPECT_FALSE(accept);
}

} // namespace
