#pragma once
// Image numbers (1-based in the tool image list) of the tool-bar buttons
// that open the school's data; resources/images/tools.tsv names the
// picture of each number.
namespace ToolImageNo
{
inline constexpr int SchoolSettings = 61;  // 学校信息
inline constexpr int Department = 62;      // 学部
inline constexpr int Grade = 63;           // 年级
inline constexpr int SchoolClass = 64;     // 班级
inline constexpr int Teacher = 65;         // 教师
inline constexpr int Course = 66;          // 课程
inline constexpr int Place = 67;           // 场地
inline constexpr int TeachingPlan = 68;    // 授课计划
inline constexpr int ClassMerge = 69;      // 合班设置
inline constexpr int CrossClass = 70;      // 跨班连堂
inline constexpr int TeacherLimit = 71;    // 教师特殊设置
inline constexpr int ClassHoursLimit = 72; // 班级课时特殊设置
inline constexpr int BreakTime = 73;       // 公共时段
inline constexpr int SectionTime = 74;     // 节次时间
inline constexpr int TeacherGroup = 75;    // 教研组
inline constexpr int Weights = 76;         // 加权系数
inline constexpr int Notice = 77;          // 通知单
} // namespace ToolImageNo
