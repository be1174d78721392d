// Blocks (连堂) on the timetable grid: a hand move may split one (it stays
// allowed and the grid says so), and the status of a class or teacher with
// a split block is not finished, counted as the run's report counts it.
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridContent.h"

#include "engine/base/EngineSets.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGridUI.h"

#include <QStringList>

void NoteBrokenBlocks(TScheduleStatus &status, int missingBlocks)
{
    if (missingBlocks <= 0)
        return;
    status.Text += QStringLiteral(" 连堂未排成：%1 ").arg(missingBlocks);
    const QString split = QStringLiteral("%1 个连堂被拆开，未排成").arg(missingBlocks);
    if (status.Kind == SchedulePicture::Pass || status.Kind == SchedulePicture::Empty) {
        status.Kind = SchedulePicture::PartAssign;
        status.Hint = split;
    } else {
        status.Hint += QStringLiteral("；") + split;
    }
}

QMap<int, int> TScheduleGrid::MissingBlocks(int objectKind, int objectId) const
{
    QMap<int, int> out;
    // Lessons fixed before a run stand in parts by nature: the run places the rest.
    if (!FCore || objectId <= 0 || FCellData->ScheduleMode == ScheduleMode::Fixed)
        return out;
    const engine::TClassManager &store = FCore->RuleStore();
    auto keep = [&](int32_t lesson) {
        if (objectKind == ScheduleObject::Teacher) {
            const engine::TIntSet *teachers = nullptr;
            return store.TryGetLessonTeachers(lesson, teachers) && teachers && teachers->Contains(objectId);
        }
        int32_t classId = 0;
        return store.TryGetLessonClass(lesson, classId) && classId == objectId;
    };
    for (const engine::TBrokenBlock &b : engine::FindBrokenBlocks(FCore->Individual(), keep))
        out[b.LessonId] += b.Blocks - b.Whole;
    return out;
}

QString TScheduleGrid::SplitBlocksNote(int classId, const QMap<int, int> &before) const
{
    QStringList split;
    const QMap<int, int> after = MissingBlocks(ScheduleObject::Class, classId);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        engine::TCourseInfo info;
        if (it.value() > before.value(it.key()) && FCore->RuleStore().TryGetLessonInfo(it.key(), info))
            split << QStringLiteral("【%1%2】连堂被拆开")
                         .arg(QString::fromStdString(info.ClassFullName),
                              QString::fromStdString(info.CourseName));
    }
    return split.join(QStringLiteral("\r\n"));
}

int TScheduleGrid::ShownMissingBlocks() const
{
    int missing = 0;
    for (int n : MissingBlocks(FLoadedKind, FLoadedId))
        missing += n;
    return missing;
}
