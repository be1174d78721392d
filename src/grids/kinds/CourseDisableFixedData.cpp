/*
 * Loads, saves, deletes and compares the forbidden and fixed slots of one rule, next to the
 * school-wide ones kept under rule id 1. Loading fills two line tables, and the Apply methods then
 * hand them to the cell store, so a load has to come before them. Each save builds one request
 * from slot upserts and sends it with a single Execute. A cleared mark is stored as 0, which is
 * why the loaders ask for is_schedule > 0. The compare methods reread the database to tell whether
 * the grid still shows what is stored.
 */
#include "grids/kinds/CourseDisableFixedData.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/SlotLines.h"
#include "grids/rules/RuleRecordParts.h"

#include <QHash>
#include <QStringList>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kLineModel = QStringLiteral("course.disable.line");
const QString kLineFields = QStringLiteral("id,section_period_id,time_type,section_index,weekly_id");

// What a record stores for the edited rule: only its own mark counts.
int OwnValue(const TCourseGridData &rec)
{
    // A school-wide mark counts as 0, so it is not saved as the rule's own: type 99 with course 57
    // gives 57, type 1001 with 57 gives 0.
    return rec.disable_type == CourseMark::Own && rec.is_schedule > 0 ? rec.is_schedule : 0;
}

// Names one slot of one rule. It serves both as the upsert's condition and as the key SaveAllMarks
// uses to spot duplicates.
QString SlotWhere(const QString &keyField, int ruleId, int sectionPeriodId, int weeklyId)
{
    return S(" %1=%2 and section_period_id =%3 and weekly_id =%4  ")
        .arg(keyField)
        .arg(ruleId)
        .arg(sectionPeriodId)
        .arg(weeklyId);
}

} // namespace

TCourseDisableFixedData::TCourseDisableFixedData()
    : FApi(std::make_unique<TRemoteApi>()), FObjectLines(std::make_unique<TQMemTable>()),
      FSchoolLines(std::make_unique<TQMemTable>())
{
}

TCourseDisableFixedData::~TCourseDisableFixedData() = default;

bool TCourseDisableFixedData::LoadLines(int ruleId)
{
    // Emptied before the query, so that no rows of the previous rule remain when ruleId is 0 or
    // the query fails.
    EmptyLineTables({FSchoolLines.get(), FObjectLines.get()});
    FApi->ClearQuery();
    FApi->AddQueryWhere(S(" order_id=1 and  is_schedule > 0"));
    FApi->AddQueryModel(kLineModel);
    FApi->AddQueryFields(kLineFields + S(",is_schedule,is_schedule_name"));
    // The answers go into the tables by position, so this list must keep the order in which the
    // queries are added: school-wide first, then the rule's own.
    QList<TQMemTable *> tables{FSchoolLines.get()};
    if (ruleId > 0) {
        FApi->AddQueryWhere(S("is_schedule > 0") + S(" and order_id=%1 ").arg(ruleId));
        FApi->AddQueryModel(kLineModel);
        FApi->AddQueryFields(kLineFields + S(",is_schedule"));
        tables << FObjectLines.get();
    }
    QString msg;
    const bool ok = FApi->Query(tables, msg);
    if (!ok)
        EmptyLineTables(tables);
    return ok;
}

// Loads only the rule's own lines, into the caller's table. The message of a failed query is
// dropped; the caller sees just the false.
bool TCourseDisableFixedData::LoadObjectLines(int ruleId, TQMemTable &dest)
{
    if (ruleId <= 0)
        return false;
    if (dest.Active())
        dest.EmptyDataSet();
    FApi->ClearQuery();
    FApi->AddQueryWhere(S("is_schedule > 0") + S(" and order_id=%1 ").arg(ruleId));
    FApi->AddQueryModel(kLineModel);
    FApi->AddQueryFields(kLineFields + S(",is_schedule"));
    QString msg;
    return FApi->Query({&dest}, msg);
}

// Does nothing without a cell store or while the school-wide table is closed.
void TCourseDisableFixedData::ApplySchoolMarks()
{
    if (FCells && FSchoolLines->Active())
        FCells->LoadSchoolMarks(*FSchoolLines);
}

void TCourseDisableFixedData::ApplyObjectMarks()
{
    if (FCells && FObjectLines->Active())
        FCells->LoadOwnMarks(*FObjectLines);
}

void TCourseDisableFixedData::CollectMarks(TQMemTable &dest)
{
    if (FCells)
        FCells->ExportOwnMarks(dest);
}

// Asks the database, not the grid, so unsaved marks do not count. A failed query answers false as
// well.
bool TCourseDisableFixedData::HasLines(const QString &, const QString &, int ruleId)
{
    if (ruleId <= 0)
        return false;
    TQMemTable lines;
    return LoadObjectLines(ruleId, lines) && lines.RecordCount() > 0;
}

// Adds one slot to the pending request without sending it; the caller resets the request before
// and executes it after. A value of 0 is written too, and that is how a mark is cleared.
void TCourseDisableFixedData::AddSlotUpsert(const QString &lineModel, const QString &keyField, int ruleId,
                                            int sectionPeriodId, int weeklyId, int isSchedule)
{
    FApi->AddGroup(lineModel);
    FApi->AddCheck(SlotWhere(keyField, ruleId, sectionPeriodId, weeklyId), true);
    FApi->SetDataInt(keyField, ruleId);
    SetSlotValue(*FApi, sectionPeriodId, weeklyId, S("is_schedule"), isSchedule);
}

bool TCourseDisableFixedData::SaveCellChange(const QString &lineModel, const QString &keyField, int ruleId,
                                             int cellCount, int action, const TCourseGridData &first,
                                             const TCourseGridData &second, QString &msg)
{
    msg.clear();
    if (ruleId <= 0)
        return false;
    FApi->ResetRequest();
    if (cellCount == 2) {
        // For action 2 the records still hold their marks from before the exchange, so each slot
        // is given the other's value: with 57 in first and 0 in second, first's slot stores 0 and
        // second's 57. Any other action stores each record's own value.
        const bool exchange = action == 2;
        AddSlotUpsert(lineModel, keyField, ruleId, first.section_period_id, first.weekly_id,
                      OwnValue(exchange ? second : first));
        AddSlotUpsert(lineModel, keyField, ruleId, second.section_period_id, second.weekly_id,
                      OwnValue(exchange ? first : second));
    } else {
        // A change of one cell is carried by second; first is not looked at.
        AddSlotUpsert(lineModel, keyField, ruleId, second.section_period_id, second.weekly_id,
                      OwnValue(second));
    }
    return FApi->Execute(msg, true, false) > 0;
}

// Sets all lines of the rule to 0 first and then writes the marks the grid holds. A mark taken
// away in the grid is thus cleared without being listed; the order must stay, or the update would
// wipe the new values.
bool TCourseDisableFixedData::SaveAllMarks(const QString &lineModel, const QString &keyField, int ruleId)
{
    if (ruleId <= 0)
        return false;
    FApi->ResetRequest();
    FApi->AddGroup(lineModel);
    FApi->AddUpdate(S(" %1=%2  ").arg(keyField).arg(ruleId));
    FApi->SetDataInt(S("is_schedule"), 0);
    TQMemTable marks;
    CollectMarks(marks);
    const int fp = marks.FieldIndex(S("section_period_id"));
    const int fw = marks.FieldIndex(S("weekly_id"));
    const int fv = marks.FieldIndex(S("is_schedule"));
    for (int i = 0; i < marks.RecordCount(); ++i) {
        const int value = marks.RowValue(i, fv).toInt();
        if (value <= 0)
            continue;
        const int pid = marks.RowValue(i, fp).toInt();
        const int wid = marks.RowValue(i, fw).toInt();
        // A slot that comes up twice is written once, with the value of its first row.
        if (!FApi->MarkKeyOnce(SlotWhere(keyField, ruleId, pid, wid)))
            continue;
        AddSlotUpsert(lineModel, keyField, ruleId, pid, wid, value);
    }
    QString msg;
    return FApi->Execute(msg, true, true) > 0;
}

// Removes the rule's lines altogether, where SaveAllMarks would keep them with the value 0.
bool TCourseDisableFixedData::ClearLines(const QString &lineModel, const QString &keyField, int ruleId)
{
    if (ruleId <= 0)
        return false;
    FApi->ResetRequest();
    FApi->AddGroup(lineModel);
    FApi->AddDelete(S(" %1=%2 ").arg(keyField).arg(ruleId), true, S("id"));
    QString msg;
    return FApi->Execute(msg, true, true) > 0;
}

bool TCourseDisableFixedData::DeleteRules(TQMemTable &ruleList)
{
    // The school-wide rule (id 1) is part of every project.
    const QStringList ids = CheckedOrCurrentRuleIds(ruleList, 2);
    // Without ids the conditions below would read "IN ()", which is not valid SQL. Ids 4 and 7
    // give "order_id IN (4,7)".
    if (ids.isEmpty())
        return false;
    const QString idList = ids.join(QLatin1Char(','));
    FApi->ResetRequest();
    // Lines and objects first, so that the header goes last.
    FApi->AddGroup(kLineModel);
    FApi->AddDelete(S("%1 IN (%2)").arg(S("order_id"), idList), true, S("id"));
    FApi->AddGroup(S("course.disable.object"));
    FApi->AddDelete(S("%1 IN (%2)").arg(S("order_id"), idList), true, S("id"));
    FApi->AddGroup(S("course.disable"));
    FApi->AddDelete(S("id IN (%1)").arg(idList), true, S("id"));
    QString msg;
    return FApi->Execute(msg, true, true) > 0;
}

bool TCourseDisableFixedData::StoredCellsMatch(const QString &lineModel, const QString &keyField, int ruleId,
                                               const QList<TCourseGridData> &expected, int &firstDiffering)
{
    // Set before the early returns, so a caller that gets false always has a usable index.
    firstDiffering = 0;
    if (ruleId <= 0 || expected.isEmpty())
        return false;
    TQMemTable lines;
    FApi->ClearQuery();
    // Reads the rule's lines and those of rule 1 in one query; the rule_id column lets the loop
    // below tell them apart.
    FApi->AddQueryWhere(S("%1 in (1,%2) and (%3)").arg(keyField).arg(ruleId).arg(SlotListWhere(expected)));
    FApi->AddQueryModel(lineModel);
    FApi->AddQueryFields(S("%1 as rule_id,section_period_id,weekly_id,is_schedule").arg(keyField));
    QString msg;
    if (!FApi->Query({&lines}, msg, false))
        return false;
    const int fr = lines.FieldIndex(S("rule_id"));
    const int fp = lines.FieldIndex(S("section_period_id"));
    const int fw = lines.FieldIndex(S("weekly_id"));
    const int fv = lines.FieldIndex(S("is_schedule"));
    for (int i = 0; i < expected.size(); ++i) {
        const TCourseGridData &rec = expected.at(i);
        // A slot without a stored line stays at 0, the same as a line whose mark was cleared.
        int own = 0, school = 0;
        for (int r = 0; r < lines.RecordCount(); ++r) {
            if (lines.RowValue(r, fp).toInt() != rec.section_period_id ||
                lines.RowValue(r, fw).toInt() != rec.weekly_id)
                continue;
            (lines.RowValue(r, fr).toInt() == 1 ? school : own) = lines.RowValue(r, fv).toInt();
        }
        // Example: a record with own course 57 matches a stored own 57 and school 0. If a
        // school-wide 1 has been stored since, school > 0 no longer fits the unmarked record and
        // the slot counts as changed.
        const bool schoolMarked = TCourseCellData::IsSchoolMarked(rec);
        // Under a school-wide mark the rule's own line is not shown.
        if ((school > 0) != schoolMarked || (!schoolMarked && own != OwnValue(rec))) {
            firstDiffering = i;
            return false;
        }
    }
    return true;
}

// Reads the rule's header together with its lines, since a deleted rule and a rule without marks
// both return no lines. The header is tested first, so a missing rule is not reported as merely
// different.
TCourseDisableFixedData::TStoredState
TCourseDisableFixedData::CompareStoredMarks(const QString &lineModel, const QString &keyField, int ruleId)
{
    if (ruleId <= 0 || !FCells)
        return TStoredState::Failed;
    TQMemTable lines, header;
    FApi->ClearQuery();
    FApi->AddQueryWhere(S("is_schedule > 0 and %1=%2 ").arg(keyField).arg(ruleId));
    FApi->AddQueryModel(lineModel);
    FApi->AddQueryFields(S("section_period_id,weekly_id,is_schedule"));
    FApi->AddQueryWhere(S("id=%1").arg(ruleId));
    FApi->AddQueryModel(S("course.disable"));
    FApi->AddQueryFields(S("id"));
    QString msg;
    if (!FApi->Query({&lines, &header}, msg, false))
        return TStoredState::Failed;
    if (header.RecordCount() == 0)
        return TStoredState::RuleGone;
    // Keyed by slot, so each cell finds its stored value whatever the order of the rows.
    const QHash<QString, int> stored = LineValuesBySlot(lines, S("is_schedule"));
    // Only the slots the grid shows free of a school-wide mark are the
    // cells' to compare; lines of hidden periods or days stay as stored.
    return FreeCellsMatchStored(FCells->Cells(), stored, OwnValue, false) ? TStoredState::Same
                                                                          : TStoredState::Different;
}

bool TCourseDisableFixedData::RuleExists(int ruleId)
{
    return RuleHeaderExists(*FApi, S("course.disable"), ruleId);
}
