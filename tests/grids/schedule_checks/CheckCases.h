#pragma once
// Shared pieces of the case tables: a change made to the working timetable
// before a check, and the names GoogleTest shows for the cases.
#include "grids/schedule/ScheduleCore.h"

#include <functional>
#include <string>

using TCoreSetup = std::function<void(TScheduleCore &)>;

// Writes a value into a class's cell of the working timetable.
inline TCoreSetup Put(int classId, int periodId, int weeklyId, int value)
{
    return [=](TScheduleCore &core) { core.SetCellValue(classId, periodId, weeklyId, value); };
}

inline TCoreSetup Both(TCoreSetup first, TCoreSetup second)
{
    return [=](TScheduleCore &core) {
        first(core);
        second(core);
    };
}

// A refusal without a message.
constexpr const char *kSilent = "";
// No refusal.
constexpr const char *kAllowed = nullptr;

// Limit rules beside the fixture's: 赵老师 once a week in 上午第1节, 语文
// once a day, 语文 once a week in 下午第1节, 赵老师 in the mornings only;
// and 1班 语文 twice on Monday.
inline const char *const kZhaoPeriodLimit =
    "insert into course_limit(id,name,limit_type,section_max_count) values(8302,'赵老师节次',3001,1);"
    "insert into course_limit_object(order_id,teacher_id) values(8302,4004);"
    "insert into course_limit_line(order_id,section_period_id,is_limit) values(8302,201,1);";
inline const char *const kChineseDayLimit =
    "insert into course_limit(id,name,limit_type,weekly_max_count) values(8303,'语文每天',3002,1);"
    "insert into course_limit_object(order_id,course_id) values(8303,3001);"
    "insert into course_limit_line(order_id,weekly_id,is_limit) values"
    " (8303,1,1),(8303,2,1),(8303,3,1),(8303,4,1),(8303,5,1);";
inline const char *const kChinesePeriodLimit =
    "insert into course_limit(id,name,limit_type,section_max_count) values(8304,'语文节次',3002,1);"
    "insert into course_limit_object(order_id,course_id) values(8304,3001);"
    "insert into course_limit_line(order_id,section_period_id,is_limit) values(8304,301,1);";
inline const char *const kZhaoMornings =
    "insert into course_limit(id,name,limit_type,schedule_period) values(8305,'赵老师上午',3001,'morning');"
    "insert into course_limit_object(order_id,teacher_id) values(8305,4004);";
inline const char *const kChineseTwiceOnMonday =
    "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id)"
    " values(2,2001,204,1,6001);";

inline std::string CaseName(const char *name, int mode)
{
    return std::string(name) + "_mode" + std::to_string(mode);
}
