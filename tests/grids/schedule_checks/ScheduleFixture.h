#pragma once
// The small timetable school with the rules hand editing must respect:
// 早读 one period, 上午 three, 下午 two (six teaching periods a day), four
// classes of 初一, and
// - a merged pair: 语文 of 1班 (6001) and 2班 (6003), both 张老师, taught
//   together in all five periods ("语文合班");
// - a locked class: 3班 (英语 王老师, 6004, placed on Monday 上午第1节);
// - a third class beside the pair: 4班 with 语文 张老师 (6005, one 早读
//   period too), 班会 赵老师 (6007, one period, fixed and placed on Monday
//   下午第1节) and 自习 赵老师 (6008) without hours;
// - fixed lessons: 2班 语文 on Monday 上午第3节 (fixed only), 1班 数学 (6002)
//   on Tuesday 上午第3节 (fixed and placed);
// - a forbidden rule: 李老师 not on Wednesday 上午第1节 ("李老师禁排");
// - a teacher exclusion: 张老师 and 赵老师 never at the same time ("张赵互斥");
// - a teacher limit: 赵老师 at most one period a day ("赵老师每天一节");
// - the lab 5001 holds one class: 1班 数学 (6002) and 2班 数学 赵老师 (6006).
// Placed (schedule_type 2): 1班 语文 Mon 上午1 and Wed 下午1; 2班 语文 Mon
// 上午1 (with 1班, merged); 2班 数学 Tue 上午1; 4班 语文 Tue 早读.
#include "core/remote/RemoteApi.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "timetable/TimetableFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

class ScheduleFixture : public TimetableFixture
{
public:
    // Lessons, classes, teachers and slots of the school above.
    enum : int {
        Chinese1 = 6001, // 1班 语文 张老师 (merged)
        Math1 = 6002,    // 1班 数学 李老师, lab, fixed Tue 上午3
        Chinese2 = 6003, // 2班 语文 张老师 (merged), fixed Mon 上午3
        English3 = 6004, // 3班 (locked) 英语 王老师
        Chinese4 = 6005, // 4班 语文 张老师, one 早读 period
        Math2 = 6006,    // 2班 数学 赵老师, lab
        Meeting4 = 6007, // 4班 班会 赵老师, one period, fixed Mon 下午1
        Study4 = 6008,   // 4班 自习 赵老师, no hours: no class entry
        Class1 = 2001,
        Class2 = 2002,
        Class3 = 2003,
        Class4 = 2004,
        Zhang = 4001,
        Li = 4002,
        Wang = 4003,
        Zhao = 4004,
        Reading = 101, // 早读第1节
        Am1 = 201,     // 上午第1节
        Break = 1202,  // 课间操
        Am3 = 203,
        Am4 = 204,
        Pm1 = 301,
        Pm2 = 302,
    };

protected:
    void SetUp() override
    {
        TimetableFixture::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral(
            "insert into school_class(id,name,complete_name,grade_id,sequence,is_locked) values"
            " (2003,'3班','初一(3)班',1001,3,1),(2004,'4班','初一(4)班',1001,4,0);"
            "insert into course_course(id,name,is_public_course) values(3003,'英语',0);"
            "insert into course_teacher(id,name,teacher_group_id) "
            "values(4003,'王老师',7001),(4004,'赵老师',7001);"
            "update course_place set class_max_count=1 where id=5001;"
            "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
            "weekly_class_hours,morning_weekly_class_hours) values"
            " (6004,2003,'英语','王老师','',5,0),(6005,2004,'语文','张老师','',5,1),"
            " (6006,2002,'数学','赵老师','实验室\"A\"/1%',5,0),(6007,2004,'班会','赵老师','',1,0),"
            " (6008,2004,'自习','赵老师','',0,0);"
            "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) values"
            " (6004,3003,4003,0),(6005,3001,4001,0),(6006,3002,4004,5001),(6007,3009,4004,0),(6008,3010,4004,"
            "0);"
            "insert into course_class_merge(id,name,single_qty) values(8001,'语文合班',5);"
            "insert into course_class_merge_line(order_id,class_hours_id) values(8001,6001),(8001,6003);"
            "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
            "values"
            " (2,2003,201,1,6004),(1,2004,301,1,6007),(2,2004,301,1,6007),(2,2004,101,2,6005),"
            " (2,2002,201,2,6006),(1,2001,203,2,6002),(2,2001,203,2,6002);"
            "insert into course_disable(id,name,disable_type) values(8201,'李老师禁排',1006);"
            "insert into course_disable_object(order_id,teacher_id) values(8201,4002);"
            "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) "
            "values(8201,201,3,1);"
            "insert into course_mutex(id,name,mutex_type,is_global,is_group) "
            "values(8101,'张赵互斥',2001,1,1);"
            "insert into course_mutex_object(order_id,group_index,teacher_id) "
            "values(8101,1,4001),(8101,2,4004);"
            "insert into course_limit(id,name,limit_type,weekly_max_count) "
            "values(8301,'赵老师每天一节',3001,1);"
            "insert into course_limit_object(order_id,teacher_id) values(8301,4004);"
            "insert into course_limit_line(order_id,weekly_id,is_limit) values"
            " (8301,1,1),(8301,2,1),(8301,3,1),(8301,4,1),(8301,5,1);"));
        setSetting("asmorningsessioncountselfstudy", QStringLiteral("1"));
        setSetting("asmorningsessioncount", QStringLiteral("3"));
        setSetting("asafternoonsessioncount", QStringLiteral("2"));
        setSetting("aseveningsessioncount", QStringLiteral("0"));
        setSetting("aseveningsessioncountselfstudy", QStringLiteral("0"));
    }

    // A working timetable for the mode: 1 the fixed rows, 2 the scheduled
    // timetable.
    std::unique_ptr<TScheduleCore> loadCore(int mode)
    {
        auto core = std::make_unique<TScheduleCore>();
        const bool loaded = mode == ScheduleMode::Fixed ? core->LoadFixedTimetable() : core->LoadTimetable();
        EXPECT_TRUE(loaded);
        return core;
    }

    // A cell store over the working timetable with one cell per slot of the
    // week (weekdays across the columns from index 2, periods down the rows
    // from index 1), filled for a class or a teacher the way the grid's
    // loads fill it.
    std::unique_ptr<TScheduleCellData> makeStore(TScheduleCore &core, int mode, int objectKind, int objectId)
    {
        auto data = std::make_unique<TScheduleCellData>();
        data->Core = &core;
        data->ScheduleMode = mode;
        data->ObjectKind = objectKind;
        EXPECT_TRUE(data->LoadPeriods());
        EXPECT_TRUE(data->LoadWeekdays(false));
        data->SetLayout(true, 2, 1);
        engine::TClassManager &store = core.RuleStore();
        for (int day = 1; day <= store.DayCount; ++day)
            for (int period = 1; period <= store.PeriodsPerDay; ++period) {
                int32_t weeklyId = 0, periodId = 0;
                if (store.DayPeriodToIds(day, period, weeklyId, periodId))
                    data->NewCell(periodId, weeklyId);
            }
        fill(*data, objectKind, objectId);
        return data;
    }

    // The cells' lessons from the working timetable again.
    void fill(TScheduleCellData &data, int objectKind, int objectId)
    {
        TScheduleCore &core = *data.Core;
        engine::TClassManager &store = core.RuleStore();
        for (const auto &[key, cell] : data.Cells()) {
            cell->Clear();
            int32_t day = 0, period = 0;
            if (!store.IdsToDayPeriod(cell->WeeklyId, cell->SectionPeriodId, day, period))
                continue;
            if (objectKind == ScheduleObject::Class) {
                const int value = core.Individual().GetGene(objectId, day, period);
                if (value > 0) {
                    cell->ClassHoursId = value;
                    cell->AddLesson(0, value);
                }
                continue;
            }
            const auto taught = core.Individual().GetTeacherSlots(objectId);
            const auto it = taught.find(engine::TTimeSlot(day, period));
            if (it == taught.end())
                continue;
            int position = 0;
            for (const engine::TPair &p : store.SortLessonsByClass(it->second))
                cell->AddLesson(position++, p.Value);
            if (!cell->Lessons.empty())
                cell->ClassHoursId = cell->Lessons.begin()->second;
        }
    }

    // The store's cell of a slot (null when none).
    static TScheduleGridData *cellOf(const TScheduleCellData &data, int periodId, int weeklyId)
    {
        return data.FindCell(periodId, weeklyId);
    }
    // Grid indexes of a slot.
    static void indexesOf(const TScheduleCellData &data, int periodId, int weeklyId, int &weekdayIndex,
                          int &periodIndex)
    {
        weekdayIndex = periodIndex = -1;
        EXPECT_TRUE(data.FindCellIndexes(periodId, weeklyId, weekdayIndex, periodIndex))
            << periodId << "-" << weeklyId;
    }
    // The working timetable's value for a class at a slot (-9 when unknown).
    static int geneAt(const TScheduleCore &core, int classId, int periodId, int weeklyId)
    {
        int32_t day = 0, period = 0;
        if (!core.RuleStore().IdsToDayPeriod(weeklyId, periodId, day, period))
            return -9;
        return core.Individual().GetGene(classId, day, period);
    }
};
