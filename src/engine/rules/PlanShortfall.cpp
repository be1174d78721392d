#include "engine/rules/PlanShortfall.h"

#include <algorithm>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"

namespace engine {

std::vector<TPlanShortfall> FindPlanShortfalls(const TClassManager &store, const TPeriodTypeSet &types)
{
    std::vector<TPlanShortfall> out;
    const TPeriodTypeSet active = store.GetActivePeriodTypes();
    for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        if (!store.GetClassIdByIndex(ci, classId) || !store.IsRunClass(classId) ||
            !store.TryGetClassInfo(classId, info))
            continue;
        for (TPeriodType type : kScheduledTypes) {
            if (!active.Contains(type) || !types.Contains(type))
                continue;
            const int32_t first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
            if (first < 1 || last < first)
                continue;
            for (int32_t lesson : info->LessonOrder) {
                int32_t planned = 0;
                if (!store.GetLessonTypeHours(lesson, type, planned) || planned <= 0)
                    continue;
                const int32_t most = store.GetLessonDailyMax(lesson);
                int32_t room = 0, dayRoom = 0;
                for (int32_t d = 1; d <= store.DayCount; ++d) {
                    int32_t open = 0;
                    for (int32_t p = first; p <= last; ++p)
                        if (!store.IsSchoolForbidden(d, p) && !store.IsClassForbidden(classId, d, p))
                            ++open;
                    if (most > 0)
                        open = std::min(open, most);
                    if (const int32_t cap = store.GetLessonDayCap(lesson, d); cap > 0)
                        open = std::min(open, cap);
                    room += open;
                    dayRoom = std::max(dayRoom, open);
                }
                TConsecutiveReq req;
                int32_t block = 0;
                if (store.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type, req) > 0 &&
                    GetReqBlockLength(type, req) > dayRoom)
                    block = GetReqBlockLength(type, req);
                if (planned > room || block > 0)
                    out.push_back({lesson, type, planned, room, block, dayRoom});
            }
        }
    }
    return out;
}

std::string DescribeShortfall(const TClassManager &store, const TPlanShortfall &s)
{
    std::string text = "⚠ " + store.GetLessonLabel(s.LessonId) + " " + GetPeriodTypeName(s.Type) + ":";
    if (s.Missing() > 0)
        text += StrFormat(" 每周%d节，每日最多%d节，一周只能排%d节，%d节无法排入", s.Planned,
                          store.GetLessonDailyMax(s.LessonId), s.Room, s.Missing());
    if (s.BlockLength > 0)
        text += StrFormat(" 连堂%d节，一天最多只能排%d节，连堂无法排入", s.BlockLength, s.DayRoom);
    return text;
}

} // namespace engine
