/*
 * Ties the shared course grid to the stored lines of one rule. Reload builds the layout and then
 * lays the school's marks and the rule's own marks on it. A change arrives in AfterCellChange,
 * which sends its cells as one request, and StoredCellsMatch reads the same slots back to tell
 * whether the database still holds what is expected. Writing and comparing share OwnValue, so both
 * agree on what counts as this rule's mark.
 */
#include "DisableLineGrid.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseCellData.h"

#include <QStringList>

namespace
{

// The value a record stores for this rule: only its own mark counts.
int OwnValue(const TCourseGridData &rec)
{
    // A cell with is_schedule 1 under another disable_type gives 0, so a foreign mark is never
    // written as this rule's own.
    return rec.disable_type == CourseMark::Own ? rec.is_schedule : 0;
}

bool QueryLines(const QString &where, const QString &fields, TQMemTable &table)
{
    TRemoteApi api;
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(QStringLiteral("course.disable.line"));
    api.AddQueryFields(fields);
    QString msg;
    return api.Query({&table}, msg, false);
}

} // namespace

TDisableLineGrid::TDisableLineGrid(QWidget *parent) : TCourseGrid(parent)
{
    GetCellData().SetKindCode(CourseGridKind::DisableFixed);
    GetCellData().SetObjectCode(1002);
}

bool TDisableLineGrid::Reload()
{
    // The layout comes first because the marks are laid on its cells.
    if (!LoadAndBuild())
        return false;
    TQMemTable school;
    if (!QueryLines(QStringLiteral("order_id=1 and is_schedule>0"),
                    QStringLiteral("section_period_id,weekly_id,is_schedule"), school))
        return false;
    GetCellData().LoadSchoolMarks(school);
    TQMemTable own;
    // Removed marks keep a line with 0, and the condition leaves those out.
    if (!QueryLines(QStringLiteral("order_id=%1 and is_schedule>0").arg(RuleId),
                    QStringLiteral("section_period_id,weekly_id,is_schedule"), own))
        return false;
    GetCellData().LoadOwnMarks(own);
    RefreshAfterChange(true);
    return true;
}

bool TDisableLineGrid::CellClick(int, int, int)
{
    ++Clicks;
    // The brush is set again on every click, so the next mark is of type 1 whatever the brush held
    // before.
    GetCellData().SetBrushInt(QStringLiteral("disable_type"), 1);
    GetCellData().SetBrushString(QStringLiteral("course_name"), QString());
    return false;
}

bool TDisableLineGrid::AfterCellChange(const QList<TCourseGridData> &cells, int, int, QString &message)
{
    TRemoteApi api;
    api.ResetRequest();
    // One group for each changed cell. A move sends two, the source with 0 and the target with 1,
    // in the same request.
    for (const TCourseGridData &rec : cells) {
        api.AddGroup(QStringLiteral("course.disable.line"));
        // The check finds the slot's existing line, which is then updated; without one a line is
        // inserted. Toggling a slot twice therefore leaves one row holding 0.
        api.AddCheck(QStringLiteral("order_id=%1 and section_period_id=%2 and weekly_id=%3")
                         .arg(RuleId)
                         .arg(rec.section_period_id)
                         .arg(rec.weekly_id),
                     true);
        api.SetDataInt(QStringLiteral("order_id"), RuleId);
        api.SetDataInt(QStringLiteral("section_period_id"), rec.section_period_id);
        api.SetDataInt(QStringLiteral("weekly_id"), rec.weekly_id);
        api.SetDataInt(QStringLiteral("is_schedule"), OwnValue(rec));
    }
    // A result of 0 or less counts as failure; the text goes back through message and Writes stays
    // as it was.
    if (api.Execute(message, true, false) <= 0)
        return false;
    ++Writes;
    return true;
}

bool TDisableLineGrid::StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering)
{
    QStringList slotWhere;
    for (const TCourseGridData &rec : expected)
        slotWhere << QStringLiteral("(section_period_id=%1 and weekly_id=%2)")
                         .arg(rec.section_period_id)
                         .arg(rec.weekly_id);
    TQMemTable lines;
    // Set before the query, so the index is valid for the caller even when the query fails.
    firstDiffering = 0;
    if (!QueryLines(
            QStringLiteral("order_id=%1 and (%2)").arg(RuleId).arg(slotWhere.join(QStringLiteral(" or "))),
            QStringLiteral("section_period_id,weekly_id,is_schedule"), lines))
        return false;
    for (int i = 0; i < expected.size(); ++i) {
        // A slot without a line counts as 0. If 1 is expected and the line was deleted elsewhere,
        // 0 differs from 1 and this index is reported.
        int stored = 0;
        for (lines.First(); !lines.Eof(); lines.Next())
            if (lines.FieldByName(QStringLiteral("section_period_id"))->AsInteger() ==
                    expected[i].section_period_id &&
                lines.FieldByName(QStringLiteral("weekly_id"))->AsInteger() == expected[i].weekly_id)
                stored = lines.FieldByName(QStringLiteral("is_schedule"))->AsInteger();
        if (stored != OwnValue(expected[i])) {
            firstDiffering = i;
            return false;
        }
    }
    return true;
}
