#pragma once
// The courses every generated school plans, shared by the generators.

namespace schoolgen
{

enum class TCourseKind { Normal, MergedPairs, ChainPairs, Lab };

struct TCoursePlan {
    const char *Name;
    int Regular;
    int MorningReading;
    int NightStudy;
    int ClassesPerTeacher;
    int RegularBlocks; // double periods per week
    TCourseKind Kind;
    int ManyBlocks;     // double periods per week in the many-blocks variant
    bool MergeWhenMany; // taught to two classes together in the many-merged variant
};

// One class's week: 32 regular periods of 35 (two go to the school meeting),
// 4 morning readings of 5 and 3 evening-study periods of 5. A lesson stands at
// most twice a day over all its periods, so most of the morning reading and
// all of the evening study belong to a study course kept by one teacher per
// class; Chinese and English read one morning each.
inline constexpr TCoursePlan kCourses[] = {
    {"语文", 5, 1, 0, 2, 0, TCourseKind::Normal, 1, false},
    {"数学", 5, 0, 0, 2, 0, TCourseKind::Normal, 1, false},
    {"英语", 5, 1, 0, 2, 0, TCourseKind::Normal, 1, false},
    {"物理", 3, 0, 0, 3, 1, TCourseKind::Normal, 1, false},
    {"化学", 2, 0, 0, 3, 1, TCourseKind::Lab, 1, false},
    {"生物", 2, 0, 0, 3, 0, TCourseKind::Normal, 1, false},
    {"历史", 2, 0, 0, 4, 0, TCourseKind::Normal, 0, true},
    {"地理", 2, 0, 0, 4, 0, TCourseKind::Normal, 0, true},
    {"政治", 2, 0, 0, 4, 0, TCourseKind::Normal, 0, true},
    {"体育", 2, 0, 0, 2, 0, TCourseKind::MergedPairs, 0, false},
    {"音乐", 1, 0, 0, 4, 0, TCourseKind::ChainPairs, 0, false},
    {"信息", 1, 0, 0, 6, 0, TCourseKind::Normal, 0, true},
    {"自习", 0, 2, 3, 1, 0, TCourseKind::Normal, 0, false},
};
inline constexpr int kCourseCount = int(sizeof(kCourses) / sizeof(kCourses[0]));

// When an afternoon off leaves a class fewer regular cells than its plan, the
// minor subjects give up a period each, in this order, round after round:
// IT, politics, geography, history, music, biology.
inline constexpr int kTrimOrder[] = {11, 8, 7, 6, 10, 5};

inline constexpr const char *kGradeNames[] = {"初一", "初二", "初三", "高一", "高二", "高三", "高四", "高五"};

// What the school plans of one course in every class.
struct TCourseHours {
    int Regular = 0;
    int MorningReading = 0;
    int NightStudy = 0;
    int Blocks = 0;
    bool Merged = false; // pairs of classes of a grade together, one teacher
    int Total() const { return Regular + MorningReading + NightStudy; }
};

} // namespace schoolgen
