// The job's report of a pass and its pre-run check of the planned hours.
#include "engine/builder/TiedMembers.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/rules/LessonTitle.h"
#include "engine/rules/WeekdayRuleRoom.h"
#include "engine/timetable/Individual.h"

#include <QDateTime>

#include <algorithm>
#include <set>

namespace
{

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

QString ClassTitle(const engine::TClassInfo &info)
{
    return Q(engine::ClassTitle(info.GradeName, info.ClassName));
}

// A class's planned periods of a type against its cells of the type that
// neither the school nor a rule of the class closes.
struct TClassLoad {
    int Periods = 0;
    int Cells = 0;
};

// Sums the hours of the class's lessons and counts the cells left to them. With 5 days and periods
// 2 to 8 there are 5 × 7 = 35 cells; 2 closed for the class and 1 for the school leave 32.
TClassLoad ClassLoad(const engine::TClassManager &store, const engine::TClassInfo &info, int type)
{
    TClassLoad load;
    for (int32_t lesson : info.LessonOrder) {
        engine::TCourseEntry entry;
        // A lesson without a course entry adds no periods.
        if (store.TryGetCourseEntry(lesson, entry))
            load.Periods += engine::GetEntryHours(type, entry);
    }
    const int first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
    // A last index below the first means the type has no periods, and the guard keeps the product
    // from going negative.
    const int typeCells = last < first ? 0 : store.DayCount * (last - first + 1);
    load.Cells = typeCells - store.CountClassForbiddenOfType(info.ClassId, type) -
                 store.CountSchoolForbiddenOfType(type);
    return load;
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The teachers, in the order given, with more periods of a type than cells
// where one of their lessons may stand (every lesson of the store counts).
std::vector<TAutoScheduler::TOverfullTeacher> Overfull(engine::TClassManager &store,
                                                       const std::vector<int32_t> &teachers,
                                                       const std::vector<engine::TPeriodType> &types)
{
    std::vector<TAutoScheduler::TOverfullTeacher> out;
    // Room is measured on a freshly initialised individual, not on the best week, so the result
    // does not depend on what a search has placed.
    engine::TIndividual blank(&store);
    blank.Initialize(&store);
    // A teacher gets one entry for each type that is too full, so the same id can appear more than
    // once. Equal numbers pass: 12 periods in 12 cells are not reported.
    for (int32_t teacher : teachers)
        for (engine::TPeriodType type : types)
            if (const engine::TTeacherRoom room = engine::TeacherRoom(blank, teacher, type, false);
                room.Periods > room.Cells)
                out.push_back({teacher, type, room});
    return out;
}

} // namespace

// Counts what the best week holds and lacks, logs one headline and, where something is amiss, the
// lines below it. BrokenBlocks, PlacedPeriods and CrowdedRules are refreshed on the way, the last
// only when something was left out.
void TAutoScheduler::ReportResult()
{
    // With no best week nothing is logged, and the stored results keep their earlier values.
    engine::TIndividual *best = Driver.GetBest();
    if (!best)
        return;
    const std::vector<engine::TPeriodType> types = RunTypes();
    // The rows the write holds a lesson in: the run's classes in its period
    // types. A block standing apart is written, so it counts as placed; it
    // is named on a line of its own.
    int placed = 0;
    std::set<int32_t> classes;
    for (int ci = 0; ci < RuleStore.GetClassCount(); ++ci) {
        int32_t classId = 0;
        if (!RuleStore.GetClassIdByIndex(ci, classId))
            continue;
        classes.insert(classId);
        if (!RuleStore.IsRunClass(classId))
            continue;
        for (int32_t p = 1; p <= RuleStore.PeriodsPerDay; ++p) {
            engine::TPeriodType type;
            // Periods without a type, or of a type the run does not schedule, are left out of the
            // count.
            if (!RuleStore.GetPeriodTypeOfIndex(p, type) ||
                std::find(types.begin(), types.end(), type) == types.end())
                continue;
            for (int32_t d = 1; d <= RuleStore.DayCount; ++d)
                placed += best->GetGene(classId, d, p) > 0;
        }
    }
    // Stored ahead of the early returns below, so both are current after a full success too.
    BrokenBlocks = engine::FindBrokenBlocks(*best);
    PlacedPeriods = placed;
    // Planned periods count, not free cells: a class's cells beyond its
    // periods are nobody's. Each is named on a line below.
    int missing = 0;
    for (int32_t lesson : RuleStore.RunLessonsInRegistryOrder())
        for (engine::TPeriodType type : types)
            missing += std::max(0, best->GetUnplacedCount(lesson, type));
    int kept = 0, moved = 0;
    // Only the counts are wanted here; the lines themselves are logged after the headline.
    LogFixedConflicts(kept, moved, false);
    QStringList fixedParts;
    if (kept > 0)
        fixedParts << QStringLiteral("手动固排课【%1】节保留在原位但违反规则").arg(kept);
    if (moved > 0)
        fixedParts << QStringLiteral("手动固排课【%1】节未能保留已另排").arg(moved);
    // Both conditions are needed: a week with every period placed still falls through when a block
    // was not kept together.
    if (missing <= 0 && BrokenBlocks.empty()) {
        if (FixedConflicts.empty()) {
            Log(QStringLiteral("[样本:%1] ● 排课成功，所有排课都排完，总排【%2】个班级，【%3】节课时 。")
                    .arg(best->SampleId)
                    .arg(classes.size())
                    .arg(placed));
            return;
        }
        // The user's fixed periods broke a rule or moved: not a plain success.
        Log(QStringLiteral("[样本:%1] ● 排课完成，所有排课都排完，总排【%2】个班级，【%3】节课时；%4，见下。")
                .arg(best->SampleId)
                .arg(classes.size())
                .arg(placed)
                .arg(fixedParts.join(QStringLiteral("，"))));
        // The second call logs the conflicts under the headline and yields the same counts, since
        // FixedConflicts has not changed in between.
        LogFixedConflicts(kept, moved, true);
        return;
    }
    QString head = QStringLiteral("[样本:%1]一共有【%2】节课时未排课，已排【%3】节课时")
                       .arg(best->SampleId)
                       .arg(missing)
                       .arg(placed);
    if (!BrokenBlocks.empty())
        head += QStringLiteral("，【%1】个连堂未排成").arg(BrokenBlocks.size());
    if (!fixedParts.isEmpty())
        head += QStringLiteral("，") + fixedParts.join(QStringLiteral("，"));
    Log(head);
    // Asked only of a run that left periods out: the rooms cost a pass over
    // the week.
    engine::TPeriodTypeSet typeSet;
    for (engine::TPeriodType t : types)
        typeSet.Include(t);
    // Must be filled before the loops below, because MissingReason reads CrowdedRules through
    // ShortReason.
    CrowdedRules = engine::FindCrowdedWeekdayRules(RuleStore, typeSet);
    for (const engine::TBrokenBlock &b : BrokenBlocks) {
        const QString why = MissingReason(*best, b.LessonId, b.Type);
        // Gives the block length, how often it was asked for and how often it came out whole; the
        // reason is added only when one was found.
        Log(QStringLiteral("    ● %1 连堂未排成（%2节连堂%3次，排成%4次%5）.")
                .arg(LessonText(b.LessonId))
                .arg(b.Length)
                .arg(b.Blocks)
                .arg(b.Whole)
                .arg(why.isEmpty() ? QString() : QStringLiteral("，") + why));
    }
    LogShortLessons(*best);
    LogFixedConflicts(kept, moved, true);
}

// A lesson without a title is shown by its id, so lesson 42 becomes "课时42".
QString TAutoScheduler::LessonText(int32_t lesson) const
{
    const std::string title = engine::LessonTitle(RuleStore, lesson);
    return title.empty() ? QStringLiteral("课时%1").arg(lesson) : Q(title);
}

// The order of the pushes (morning, regular, evening) is the order in which callers that loop over
// the types log or collect their results. The list is empty when no option is on.
std::vector<engine::TPeriodType> TAutoScheduler::RunTypes() const
{
    std::vector<engine::TPeriodType> types;
    if (Options().MorningSelfStudyEnabled)
        types.push_back(engine::ptMorningReading);
    if (Options().RegularEnabled)
        types.push_back(engine::ptRegular);
    if (Options().EveningSelfStudyEnabled)
        types.push_back(engine::ptNightStudy);
    return types;
}

// Starts with the classes that lack periods and adds those whose periods may all stand but whose
// blocks are broken. The search through the list keeps a class with several broken blocks from
// being added twice.
std::vector<int32_t> TAutoScheduler::UnfinishedClasses(const engine::TIndividual &best) const
{
    std::vector<int32_t> out = best.GetUnfinishedClasses(RunTypes());
    for (const engine::TBrokenBlock &b : engine::FindBrokenBlocks(best)) {
        int32_t classId = 0;
        if (RuleStore.TryGetLessonClass(b.LessonId, classId) &&
            std::find(out.begin(), out.end(), classId) == out.end())
            out.push_back(classId);
    }
    return out;
}

// Writes one line per lesson and period type, so a lesson short in two types gets two lines, each
// with its own reason.
void TAutoScheduler::LogShortLessons(engine::TIndividual &best)
{
    for (int32_t lesson : RuleStore.RunLessonsInRegistryOrder())
        for (engine::TPeriodType type : RunTypes()) {
            const int32_t n = best.GetUnplacedCount(lesson, type);
            // Zero or a negative count means that nothing of this type is left to place.
            if (n <= 0)
                continue;
            const QString why = MissingReason(best, lesson, type);
            // The texts are passed to a single arg call, so a percent sign and digit inside a
            // title are not taken for a place marker.
            Log(QStringLiteral("    ● %1 %2%3节未排课%4.")
                    .arg(LessonText(lesson), Q(engine::GetPeriodTypeName(type)), QString::number(n),
                         why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why)));
        }
}

// Joins the reasons found from the plan with the one for tied lessons. The walk through the week
// comes last and only when both are empty, since it tells where the lesson fails to fit but not a
// cause in the plan.
QString TAutoScheduler::MissingReason(engine::TIndividual &best, int32_t lesson,
                                      engine::TPeriodType type) const
{
    QString why = ShortReason(lesson, type);
    if (const std::string tied = engine::TiedShortReason(best, lesson, type); !tied.empty())
        why += (why.isEmpty() ? QString() : QStringLiteral("，")) + Q(tied);
    // What the check did not know, the week tells.
    if (why.isEmpty())
        why = WeekReason(best, lesson, type);
    return why;
}

// Collects every reason that applies, in a fixed order: plan shortfalls, weekday rules, one block
// shortfall, the class, then the teachers. It only reads stored findings, so the members it looks
// through must be filled beforehand; an empty list simply gives no reason. The result is empty
// when nothing matches.
QString TAutoScheduler::ShortReason(int32_t lesson, engine::TPeriodType type) const
{
    QStringList why;
    for (const engine::TPlanShortfall &s : Shortfalls) {
        if (s.LessonId != lesson || s.Type != type)
            continue;
        // One shortfall can give both reasons: the week has too little room under the daily limit,
        // and the block length cuts the room of a day.
        if (s.Missing() > 0)
            why << QStringLiteral("每日最多%1节，一周只能排%2节")
                       .arg(RuleStore.GetLessonDailyMax(lesson))
                       .arg(s.Room);
        if (s.BlockLength > 0)
            why << QStringLiteral("连堂%1节，一天最多只能排%2节").arg(s.BlockLength).arg(s.DayRoom);
    }
    // These rules are matched by lesson alone; the period type plays no part.
    for (const engine::TCrowdedWeekdayRule &r : CrowdedRules)
        if (r.Names(lesson))
            why << QStringLiteral("工作日互斥") + CrowdedRuleText(r);
    // The lesson's own block shortfall, else the first of its teacher's,
    // class's or place's: one is why enough.
    const engine::TBlockRoomShort *blocks = nullptr;
    // The first match is taken, and later only an entry of kind Lesson may replace it. With two
    // shared shortfalls followed by the lesson's own, the first is taken, the second passed over
    // and the third wins. The pointer stays valid because BlockRooms does not change in this
    // method.
    for (const engine::TBlockRoomShort &b : BlockRooms)
        if (b.Type == type && engine::BlockRoomNames(RuleStore, b, lesson) &&
            (!blocks || b.Who == engine::TBlockRoomShort::Lesson))
            blocks = &b;
    if (blocks)
        why << Q(engine::DescribeBlockRoom(RuleStore, *blocks));
    int32_t classId = 0;
    engine::TClassInfo *info = nullptr;
    // The class info is used only inside this condition, as the pointer is null until the lookup
    // has succeeded.
    if (RuleStore.TryGetLessonClass(lesson, classId) && RuleStore.TryGetClassInfo(classId, info))
        for (const TOverfullClass &o : OverfullClasses)
            if (o.ClassId == classId && o.Type == type)
                why << QStringLiteral("%1可排课位%2，总课时%3")
                           .arg(ClassTitle(*info), QString::number(o.Cells), QString::number(o.Periods));
    const engine::TIntSet *teachers = RuleStore.FindLessonTeachers(lesson);
    for (const TOverfullTeacher &o : OverfullTeachers) {
        std::string name;
        // A lesson may have no teacher set, and a teacher without a known name is passed over
        // rather than shown blank.
        if (o.Type == type && teachers && teachers->Contains(o.TeacherId) &&
            RuleStore.TryGetTeacherName(o.TeacherId, name))
            why << QStringLiteral("%1可排课位%2，总课时%3")
                       .arg(Q(name), QString::number(o.Room.Cells), QString::number(o.Room.Periods));
    }
    return why.join(QStringLiteral("，"));
}

// Words a rule in one of two ways. Without a split it compares the days needed with the days the
// rule has, as in 3 needed and 2 given. With a split it lists the days open to each side and says
// that they cannot be kept apart.
QString TAutoScheduler::CrowdedRuleText(const engine::TCrowdedWeekdayRule &rule) const
{
    const QString name = QStringLiteral("【%1】").arg(Q(RuleStore.GetMutexRuleName(rule.RuleId, rule.Kind)));
    if (!rule.Split)
        return name +
               QStringLiteral("互斥双方至少需要%1个互斥工作日，规则只有%2个").arg(rule.Needed).arg(rule.Days);
    QStringList sides;
    for (int side = 0; side < 2; ++side) {
        QString who = Q(engine::WeekdayRuleSideName(RuleStore, rule, side));
        // A side without a name is called "一方" or "另一方", so the two stay distinct in the sentence.
        if (who.isEmpty())
            who = side == 0 ? QStringLiteral("一方") : QStringLiteral("另一方");
        QStringList days;
        for (int32_t d : rule.SideDays[side])
            days << Q(engine::DayTitle(RuleStore, d));
        // A side with no days left gets its own wording instead of an empty list.
        sides << who + (days.isEmpty() ? QStringLiteral("无可排工作日")
                                       : QStringLiteral("可排") + days.join(QStringLiteral("、")));
    }
    return name + sides.join(QStringLiteral("，")) + QStringLiteral("，互斥双方的工作日分不开");
}

// The teachers come from the lessons of the run, but Overfull weighs all their lessons in the
// store, so work outside the run can also fill a teacher's cells. The set drops repeats and gives
// the ids in ascending order.
void TAutoScheduler::FindOverfullTeachers()
{
    std::set<int32_t> teachers;
    for (int32_t lesson : RuleStore.RunLessonsInRegistryOrder())
        if (const engine::TIntSet *ts = RuleStore.FindLessonTeachers(lesson))
            teachers.insert(ts->begin(), ts->end());
    OverfullTeachers =
        Overfull(RuleStore, std::vector<int32_t>(teachers.begin(), teachers.end()), RunTypes());
}

// Rebuilds the list from the run's classes, with one entry per class and type where the periods
// exceed the cells. ShortReason later quotes both numbers.
void TAutoScheduler::FindOverfullClasses()
{
    // Entries are appended below, so without this a second call would repeat them.
    OverfullClasses.clear();
    for (int ci = 0; ci < RuleStore.GetClassCount(); ++ci) {
        int32_t classId = 0;
        engine::TClassInfo *info = nullptr;
        if (!RuleStore.GetClassIdByIndex(ci, classId) || !RuleStore.IsRunClass(classId) ||
            !RuleStore.TryGetClassInfo(classId, info))
            continue;
        for (engine::TPeriodType type : RunTypes())
            if (const TClassLoad load = ClassLoad(RuleStore, *info, type); load.Periods > load.Cells)
                OverfullClasses.push_back({classId, type, load.Cells, load.Periods});
    }
}

// Loads the rules and the plan as a run would, then logs the findings for each enabled type and
// after that those which span types. No search is started. Each group of findings puts its verdict
// at the top of the log.
void TAutoScheduler::CheckBeforeRun()
{
    if (LoadScheduleData(RuleStore, BuildDisableFilter(), BuildMutexFilter(), BuildLimitFilter(),
                         QStringLiteral(" 1=1 "))) {
        // The check looks at every class, with the options the run would use.
        for (int ci = 0; ci < RuleStore.GetClassCount(); ++ci)
            if (int32_t classId = 0; RuleStore.GetClassIdByIndex(ci, classId))
                RuleStore.AddRunClass(classId);
        // Applied once the classes are registered and before the fixed periods are settled, so the
        // checks that follow work under the run's options.
        ApplyOptionsToStore();
        // The fixed periods settled as the run would: the lines below see
        // the week it would build. Earlier scheduled rows are the week the
        // run replaces, so they hold no cell here.
        FixedConflicts = engine::SettleFixedPeriods(RuleStore, false);
        engine::TPeriodTypeSet checkTypes;
        for (engine::TPeriodType t : RunTypes())
            checkTypes.Include(t);
        // Found once for all enabled types, after the fixed periods are settled; the loop below
        // picks out the entries of its own type.
        BlockRooms = engine::FindBlockRoomShorts(RuleStore, checkTypes, false);
        if (LogMemo)
            LogMemo->Clear();
        Log(QStringLiteral("检查开始时间: ") + Now());
        const int days = RuleStore.DayCount;
        std::vector<int32_t> teachers;
        for (const auto &[id, name] : RuleStore.TeacherNames)
            teachers.push_back(id);
        // Sorted by id, so that the order of the teacher lines does not hang on the order of the
        // name container.
        std::sort(teachers.begin(), teachers.end());
        for (int type = 0; type < engine::kPeriodTypeCount; ++type) {
            if (!RuleStore.GetActivePeriodTypes().Contains(engine::TPeriodType(type)))
                continue;
            // Only the period types this run would schedule are checked.
            const bool enabled = type == engine::ptMorningReading ? Options().MorningSelfStudyEnabled
                                 : type == engine::ptNightStudy   ? Options().EveningSelfStudyEnabled
                                                                  : Options().RegularEnabled;
            if (!enabled)
                continue;
            const QString name = Q(engine::GetPeriodTypeName(type));
            // Starts again for each type, so a fault in one does not spoil the verdict of another.
            int errors = 0;
            for (int ci = 0; ci < RuleStore.GetClassCount(); ++ci) {
                int32_t classId = 0;
                engine::TClassInfo *info = nullptr;
                if (!RuleStore.GetClassIdByIndex(ci, classId) || !RuleStore.TryGetClassInfo(classId, info))
                    continue;
                const TClassLoad load = ClassLoad(RuleStore, *info, type);
                const int hours = load.Periods, avail = load.Cells;
                QString line =
                    QStringLiteral("[%1]%2 ，排课位数%3，总课时%4")
                        .arg(name, ClassTitle(*info), QString::number(avail), QString::number(hours));
                // Spare cells are given up before the build, so only more
                // periods than cells cannot be scheduled.
                if (hours > avail) {
                    // With 32 cells, 33 periods are an error, 32 add nothing to the line and 30
                    // add "空余2节".
                    ++errors;
                    line += QStringLiteral("，异常");
                } else if (hours < avail) {
                    line += QStringLiteral("，空余%1节").arg(avail - hours);
                }
                Log(line);
            }
            Log(QStringLiteral("=========================================================="));
            for (int ci = 0; ci < RuleStore.GetClassCount(); ++ci) {
                int32_t classId = 0;
                engine::TClassInfo *info = nullptr;
                if (!RuleStore.GetClassIdByIndex(ci, classId) || !RuleStore.TryGetClassInfo(classId, info))
                    continue;
                for (int32_t lesson : info->LessonOrder) {
                    int32_t hours = 0;
                    engine::TConsecutiveReq req;
                    const engine::TCourseInfo *display = RuleStore.FindLessonInfo(lesson);
                    // A lesson is skipped when its hours, its block requirement or its display
                    // data cannot be found, since the line needs all three.
                    if (!RuleStore.GetLessonTypeHours(lesson, type, hours) ||
                        !RuleStore.TryGetConsecutiveReq(lesson, req) || !display)
                        continue;
                    const QString head =
                        QStringLiteral("[%1]%2 %3 ").arg(name, ClassTitle(*info), Q(display->CourseName));
                    // Blocks and length are those of this period type; their product is the number
                    // of periods that must stand in blocks.
                    const int blocks = engine::GetReqBlocks(type, req),
                              len = engine::GetReqBlockLength(type, req);
                    const int prod = blocks * len;
                    if (blocks == 0) {
                        if (hours > 0) {
                            // Without blocks each period is given a day of its own: 5 periods fit
                            // 5 days, 6 do not. Zero hours log nothing, and a negative number
                            // counts as an error.
                            if (days >= hours) {
                                Log(head + QStringLiteral("单堂%1节（配置正常）").arg(hours));
                            } else {
                                Log(head + QStringLiteral("单堂总数%1 > 可用天数%2").arg(hours).arg(days));
                                ++errors;
                            }
                        } else if (hours < 0) {
                            Log(head + QStringLiteral("课时数%1无效（必须>=0）").arg(hours));
                            ++errors;
                        }
                        continue;
                    }
                    // Each block takes one day and each single period another. With 5 days, 6
                    // periods and one block of 2, singles is 4 and rest is 4, which fits; with 7
                    // periods, 5 singles face 4 days and the line reports an error.
                    const int singles = hours - prod, rest = days - blocks;
                    // The order of the tests matters for the numbers shown: once this and the next
                    // test have passed, neither rest nor singles is negative.
                    if (days < blocks) {
                        Log(head + QStringLiteral("连堂次数%1 > 总天数%2").arg(blocks).arg(days));
                        ++errors;
                    } else if (hours < prod) {
                        Log(head + QStringLiteral("连堂%1×%2=%3 > 总课时%4")
                                       .arg(blocks)
                                       .arg(len)
                                       .arg(prod)
                                       .arg(hours));
                        ++errors;
                    } else if (singles > 0 && rest < singles) {
                        Log(head + QStringLiteral("单堂次数%1 > 剩余天数%2").arg(singles).arg(rest));
                        ++errors;
                    } else {
                        Log(head + QStringLiteral("配置合法（连堂%1×%2=%3，单堂%4，总%5）")
                                       .arg(blocks)
                                       .arg(len)
                                       .arg(prod)
                                       .arg(singles)
                                       .arg(hours));
                    }
                }
            }
            // What the run would name impossible before its search.
            engine::TPeriodTypeSet only;
            // Limited to the current type, so that the shortfalls count towards this type's
            // verdict and are not repeated under another.
            only.Include(engine::TPeriodType(type));
            for (const engine::TPlanShortfall &shortfall : engine::FindPlanShortfalls(RuleStore, only)) {
                Log(Q(engine::DescribeShortfall(RuleStore, shortfall)));
                ++errors;
            }
            // Blocks no free half-day holds, with the fixed periods in place.
            for (const engine::TBlockRoomShort &b : BlockRooms)
                if (b.Type == type) {
                    Log(QStringLiteral("[%1]%2，异常").arg(name, Q(engine::DescribeBlockRoom(RuleStore, b))));
                    ++errors;
                }
            // A teacher's cells are those where one of her lessons may stand,
            // as a class's are those left after its forbidden cells.
            for (const TOverfullTeacher &o : Overfull(RuleStore, teachers, {engine::TPeriodType(type)})) {
                std::string tname;
                RuleStore.TryGetTeacherName(o.TeacherId, tname);
                Log(QStringLiteral("[%1]%2 ，排课位数%3，总课时%4，异常")
                        .arg(name, Q(tname), QString::number(o.Room.Cells), QString::number(o.Room.Periods)));
                ++errors;
            }
            // Inserted at the top because the verdict is known only after the details are logged.
            // Each later insertion goes above the earlier ones, so the verdict of the last type
            // stands over that of the first.
            if (LogMemo)
                LogMemo->InsertLine(0, errors == 0 ? QStringLiteral("● [%1]基础数据正常.").arg(name)
                                                   : QStringLiteral("● [%1]基础数据异常.").arg(name));
            Log(QStringLiteral("检查结束时间: ") + Now());
        }
        engine::TPeriodTypeSet runTypes;
        for (engine::TPeriodType t : RunTypes())
            runTypes.Include(t);
        // Asked once for all enabled types together, outside the loop, and kept in the member that
        // ShortReason reads.
        CrowdedRules = engine::FindCrowdedWeekdayRules(RuleStore, runTypes);
        for (const engine::TCrowdedWeekdayRule &r : CrowdedRules)
            Log(QStringLiteral("[工作日互斥]%1，异常").arg(CrowdedRuleText(r)));
        if (!CrowdedRules.empty() && LogMemo)
            LogMemo->InsertLine(0, QStringLiteral("● [工作日互斥]基础数据异常."));
        // The call stands first in the condition, so the faults are looked for and logged even
        // when there is no memo to take the verdict.
        if (LogMergedClassFaults() && LogMemo)
            LogMemo->InsertLine(0, QStringLiteral("● [合班走班课]基础数据异常."));
        // These are the conflicts settled near the start of the check; they are logged last, yet
        // their verdict is inserted last too and so ends up on the top line.
        for (const engine::TFixedConflict &c : FixedConflicts)
            Log(QStringLiteral("[固排]%1，异常").arg(Q(engine::DescribeFixedConflict(RuleStore, c))));
        if (!FixedConflicts.empty() && LogMemo)
            LogMemo->InsertLine(0, QStringLiteral("● [固排]基础数据异常."));
    }
    // Runs even when loading failed, so whatever the log then holds is still coloured and shown
    // from its start.
    ColourLog();
    if (LogMemo)
        LogMemo->FocusStart();
}
