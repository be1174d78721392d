// Placing the chosen lesson by double-click and taking it out: every check
// in its order with its exact refusal, in the fixed-lesson mode (1) and on
// the scheduled timetable (2), and the limits the change would break.
#include "CheckCases.h"
#include "ScheduleFixture.h"

#include <gtest/gtest.h>

namespace
{

struct TPlaceCase {
    const char *Name;
    int Mode;
    int ClassId;  // the class grid shown
    int Lesson;   // the chosen lesson
    int PeriodId; // the double-clicked cell
    int WeeklyId;
    const char *Expected; // kAllowed, kSilent or the refusal
    TCoreSetup Setup = {};
    const char *Sql = nullptr; // run before the load
};

using F = ScheduleFixture;

void PrintTo(const TPlaceCase &c, std::ostream *os)
{
    *os << CaseName(c.Name, c.Mode);
}

TCoreSetup EraseClassRecord(int classId)
{
    return [=](TScheduleCore &core) { core.RuleStore().Registry.Classes.erase(classId); };
}
TCoreSetup EraseLessonRecord(int lessonId)
{
    return [=](TScheduleCore &core) { core.RuleStore().LessonInfos.erase(lessonId); };
}
TCoreSetup EraseHoursEntry(int lessonId)
{
    return [=](TScheduleCore &core) { core.RuleStore().Registry.LessonEntries.erase(lessonId); };
}

const TPlaceCase kPlaceCases[] = {
    // 1. no lesson record
    {"NoLessonRecord", 1, F::Class1, 9999, F::Am3, 1, "获得课时信息错误，操作被取消"},
    {"NoLessonRecord", 2, F::Class1, 9999, F::Am3, 1, "获得课时信息错误，操作被取消"},
    // 2. no class: a lesson without hours is registered with none
    {"NoClass", 1, F::Class4, F::Study4, F::Am3, 1, "【自习赵老师】获得班级不存在，操作被取消"},
    {"NoClass", 2, F::Class4, F::Study4, F::Am3, 1, "【自习赵老师】获得班级不存在，操作被取消"},
    // 3. no class record
    {"NoClassRecord", 1, F::Class4, F::Chinese4, F::Am3, 1, "【语文张老师】获得班级信息不存在，操作被取消",
     EraseClassRecord(F::Class4)},
    {"NoClassRecord", 2, F::Class4, F::Chinese4, F::Am3, 1, "【语文张老师】获得班级信息不存在，操作被取消",
     EraseClassRecord(F::Class4)},
    // 4. fixed at the slot: refused on the scheduled timetable only
    {"FixedAtSlot", 1, F::Class2, F::Chinese2, F::Am3, 1, kAllowed},
    {"FixedAtSlot", 2, F::Class2, F::Chinese2, F::Am3, 1,
     "【星期一上午第3节】课程【语文张老师】设置固排，操作被取消"},
    // 5. another lesson of the class stands there
    {"OtherLessonThere", 1, F::Class1, F::Chinese1, F::Am3, 2,
     "【星期二上午第3节】已排【初一(1)班】课程【李老师数学】，操作被取消"},
    {"OtherLessonThere", 2, F::Class1, F::Chinese1, F::Am3, 2,
     "【星期二上午第3节】已排【初一(1)班】课程【李老师数学】，操作被取消"},
    {"OtherLessonWithoutRecord", 1, F::Class1, F::Chinese1, F::Am3, 2, "获得当前课时信息错误，操作被取消",
     EraseLessonRecord(F::Math1)},
    {"OtherLessonWithoutRecord", 2, F::Class1, F::Chinese1, F::Am3, 2, "获得当前课时信息错误，操作被取消",
     EraseLessonRecord(F::Math1)},
    // 6. locked (class 3班 is locked): taken out only while fixing lessons
    {"LockedLesson", 1, F::Class3, F::English3, F::Am1, 1, kAllowed, Put(F::Class3, F::Am1, 1, F::English3)},
    {"LockedLesson", 2, F::Class3, F::English3, F::Am1, 1,
     "【星期一上午第1节】课程【英语王老师】已锁定，操作被取消"},
    // 7. forbidden school-wide
    {"SchoolForbidden", 1, F::Class1, F::Chinese1, F::Pm2, 5,
     "【星期五下午第2节】全校设置禁排固排，操作被取消"},
    {"SchoolForbidden", 2, F::Class1, F::Chinese1, F::Pm2, 5,
     "【星期五下午第2节】全校设置禁排固排，操作被取消"},
    // 8. forbidden to the class
    {"ClassForbidden", 1, F::Class1, F::Chinese1, F::Am4, 4,
     "【星期四上午第4节】班级【初一(1)班】设置禁排固排，操作被取消"},
    {"ClassForbidden", 2, F::Class1, F::Chinese1, F::Am4, 4,
     "【星期四上午第4节】班级【初一(1)班】设置禁排固排，操作被取消"},
    // 10. no weekly hours entry
    {"NoHoursEntry", 1, F::Class1, F::Chinese1, F::Am3, 1,
     "【正课】时段【语文张老师】获得课时不存在，操作被取消", EraseHoursEntry(F::Chinese1)},
    {"NoHoursEntry", 2, F::Class1, F::Chinese1, F::Am3, 1,
     "【正课】时段【语文张老师】获得课时不存在，操作被取消", EraseHoursEntry(F::Chinese1)},
    // 11. no hours of the period type
    {"NoHoursOfType", 1, F::Class1, F::Chinese1, F::Reading, 1,
     "【早读】时段【语文张老师】无课时可排，操作被取消"},
    {"NoHoursOfType", 2, F::Class1, F::Chinese1, F::Reading, 1,
     "【早读】时段【语文张老师】无课时可排，操作被取消"},
    // 12. every hour placed; taking it out needs none
    {"AllPlaced", 1, F::Class4, F::Meeting4, F::Pm1, 2, "【正课】时段【班会赵老师】已排完，操作被取消"},
    {"AllPlaced", 2, F::Class4, F::Meeting4, F::Pm1, 2, "【正课】时段【班会赵老师】已排完，操作被取消"},
    {"AllPlacedTakenOut", 1, F::Class4, F::Meeting4, F::Pm1, 1, kAllowed},
    // 13. a forbidden-slot rule
    {"ForbiddenRule", 1, F::Class1, F::Math1, F::Am1, 3,
     "【数学李老师】在【星期三上午第1节】设置【教师禁排】,\r\n规则来源【李老师禁排】，操作被取消"},
    {"ForbiddenRule", 2, F::Class1, F::Math1, F::Am1, 3,
     "【数学李老师】在【星期三上午第1节】设置【教师禁排】,\r\n规则来源【李老师禁排】，操作被取消"},
    // 14. mutual exclusion: 4班's 张老师 lesson beside the merged pair (no
    // rule: the teacher's own lessons), 赵老师 beside 张老师 (a rule), and a
    // member of the pair beside its partner (never a conflict)
    {"TeacherClash", 1, F::Class4, F::Chinese4, F::Am1, 1,
     "【语文张老师】在【星期一上午第1节】与【初一(1)班语文】教师冲突，操作被取消",
     Put(F::Class1, F::Am1, 1, F::Chinese1)},
    {"TeacherClash", 2, F::Class4, F::Chinese4, F::Am1, 1,
     "【语文张老师】在【星期一上午第1节】与【初一(1)班语文】教师冲突，操作被取消"},
    {"ExclusionRule", 1, F::Class2, F::Math2, F::Pm1, 3,
     "【数学赵老师】在【星期三下午第1节】【教师组互斥】,"
     "\r\n规则来源【张赵互斥】\r\n全局课程对冲突：规则张赵互斥-"
     "课程对互斥: [2班,赵老师,数学, 1班,张老师,语文]，操作被取消",
     Put(F::Class1, F::Pm1, 3, F::Chinese1)},
    {"ExclusionRule", 2, F::Class2, F::Math2, F::Pm1, 3,
     "【数学赵老师】在【星期三下午第1节】【教师组互斥】,"
     "\r\n规则来源【张赵互斥】\r\n全局课程对冲突：规则张赵互斥-"
     "课程对互斥: [2班,赵老师,数学, 1班,张老师,语文]，操作被取消"},
    {"MergedPartner", 1, F::Class2, F::Chinese2, F::Pm1, 3, kAllowed, Put(F::Class1, F::Pm1, 3, F::Chinese1)},
    {"MergedPartner", 2, F::Class2, F::Chinese2, F::Pm1, 3, kAllowed},
    // 15. the chosen lesson stands there: taken out
    {"TakenOut", 1, F::Class1, F::Chinese1, F::Pm1, 3, kAllowed, Put(F::Class1, F::Pm1, 3, F::Chinese1)},
    {"TakenOut", 2, F::Class1, F::Chinese1, F::Pm1, 3, kAllowed},
    // 16. the lab is full
    {"PlaceFull", 1, F::Class2, F::Math2, F::Am3, 2,
     "【数学赵老师】在【星期二上午第3节】【场地超容】，操作被取消"},
    {"PlaceFull", 2, F::Class2, F::Math2, F::Am3, 2,
     "【数学赵老师】在【星期二上午第3节】【场地超容】，操作被取消"},
    // limits, after the capacity check
    {"TeacherDayLimit", 1, F::Class2, F::Math2, F::Am4, 1,
     "【数学赵老师】在【星期一上午第4节】超出【教师每天节数限制】，操作被取消"},
    {"TeacherDayLimit", 2, F::Class2, F::Math2, F::Am4, 1,
     "【数学赵老师】在【星期一上午第4节】超出【教师每天节数限制】，操作被取消"},
    {"TeacherPeriodLimit",
     2,
     F::Class2,
     F::Math2,
     F::Am1,
     4,
     "【数学赵老师】在【星期四上午第1节】超出【教师节次节数限制】，操作被取消",
     {},
     kZhaoPeriodLimit},
    {"CourseDayLimit",
     2,
     F::Class2,
     F::Chinese2,
     F::Pm2,
     1,
     "【语文张老师】在【星期一下午第2节】超出【课程每天节数限制】，操作被取消",
     {},
     kChineseDayLimit},
    {"CoursePeriodLimit",
     2,
     F::Class1,
     F::Chinese1,
     F::Pm1,
     5,
     "【语文张老师】在【星期五下午第1节】超出【课程节次节数限制】，操作被取消",
     {},
     kChinesePeriodLimit},
    {"PeriodTypeLimit",
     2,
     F::Class2,
     F::Math2,
     F::Pm1,
     4,
     "【数学赵老师】在【星期四下午第1节】超出【排课时段限制】，操作被取消",
     {},
     kZhaoMornings},
    {"PeriodTypeLimitKept", 2, F::Class2, F::Math2, F::Am4, 4, kAllowed, {}, kZhaoMornings},
    {"DailyMost",
     2,
     F::Class1,
     F::Chinese1,
     F::Pm2,
     1,
     "【语文张老师】在【星期一下午第2节】超出【每天最多节数】，操作被取消",
     {},
     kChineseTwiceOnMonday},
    // 17. allowed
    {"Allowed", 1, F::Class2, F::Chinese2, F::Pm1, 2, kAllowed},
    {"Allowed", 2, F::Class2, F::Chinese2, F::Pm1, 2, kAllowed},
    // substitute teaching places nothing
    {"Substitute", ScheduleMode::Substitute, F::Class2, F::Chinese2, F::Pm1, 2, kSilent},
};

class PlaceChecks : public ScheduleFixture, public ::testing::WithParamInterface<TPlaceCase>
{
};

TEST_P(PlaceChecks, RefusesWithTheTextOfTheFirstCheckThatApplies)
{
    const TPlaceCase &c = GetParam();
    if (c.Sql)
        exec(QString::fromUtf8(c.Sql));
    auto core = loadCore(c.Mode);
    if (c.Setup)
        c.Setup(*core);
    auto data = makeStore(*core, c.Mode, ScheduleObject::Class, c.ClassId);
    data->SetChosenLesson(c.Lesson);
    TScheduleGridData *cell = cellOf(*data, c.PeriodId, c.WeeklyId);
    ASSERT_NE(cell, nullptr);
    const int before = geneAt(*core, c.ClassId, c.PeriodId, c.WeeklyId);
    QString message = QStringLiteral("stale");
    const bool refused = data->CheckPlaceLesson(*cell, message);
    if (c.Expected == kAllowed) {
        EXPECT_FALSE(refused) << message.toStdString();
        EXPECT_TRUE(message.isEmpty());
    } else {
        EXPECT_TRUE(refused);
        EXPECT_EQ(message.toStdString(), std::string(c.Expected));
    }
    // A check never changes the timetable.
    EXPECT_EQ(geneAt(*core, c.ClassId, c.PeriodId, c.WeeklyId), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceChecks, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<TPlaceCase> &info) {
                             return CaseName(info.param.Name, info.param.Mode);
                         });

// 9. a cell on a break (no teaching period) and a slot the working timetable
// does not know
TEST_F(ScheduleFixture, PlacingOnABreakIsRefusedWithTheSlotCaption)
{
    exec(QStringLiteral("update school_section_period set active=1,name='大课间' where id=200"));
    for (int mode : {ScheduleMode::Fixed, ScheduleMode::Scheduled}) {
        auto core = loadCore(mode);
        auto data = makeStore(*core, mode, ScheduleObject::Class, Class1);
        data->SetChosenLesson(Chinese1);
        TScheduleGridData onBreak;
        onBreak.SectionPeriodId = 200;
        onBreak.WeeklyId = 2;
        QString message;
        EXPECT_TRUE(data->CheckPlaceLesson(onBreak, message));
        EXPECT_EQ(message.toStdString(), "【语文张老师】获得【星期二大课间】时段无效，操作被取消") << mode;

        TScheduleGridData unknown;
        unknown.SectionPeriodId = 202; // an inactive period: loaded nowhere
        unknown.WeeklyId = 2;
        EXPECT_TRUE(data->CheckPlaceLesson(unknown, message));
        EXPECT_EQ(message.toStdString(), "【语文张老师】获得【】时段无效，操作被取消") << mode;
    }
}

// The label names the class on a teacher grid.
TEST_F(ScheduleFixture, ATeacherGridNamesTheLessonByItsClass)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Teacher, Zhang);
    data->SetChosenLesson(Chinese4);
    QString message;
    EXPECT_TRUE(data->CheckPlaceLesson(*cellOf(*data, Am1, 1), message));
    EXPECT_TRUE(
        message ==
        QStringLiteral("【初一(4)班语文】在【星期一上午第1节】与【初一(1)班语文】教师冲突，操作被取消"))
        << message.toStdString();
    // The cell shows the merged pair; 4班's 语文 is not there to be taken out.
    data->SetChosenLesson(Chinese1);
    EXPECT_FALSE(data->CheckPlaceLesson(*cellOf(*data, Am1, 1), message)) << message.toStdString();
}

} // namespace
