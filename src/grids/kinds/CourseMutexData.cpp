/*
 * Moves one group's mutual-exclusion marks between the stored lines and a grid's cell store,
 * together with the school-wide marks that take precedence over them. LoadLines fills the two
 * member tables, the Apply methods pass them to the cells, and SaveAllMarks writes back what
 * CollectMarks takes from the cells. Queries and command documents are all built in the one FApi,
 * so the loading and saving methods clear it before adding their own parts. StoredCellsMatch and
 * CompareStoredMarks read the lines again to see whether they still agree with the grid. A group
 * index below 1 widens the other filters to the whole rule, while SaveAllMarks compares it as it
 * is.
 */
#include "grids/kinds/CourseMutexData.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/SlotLines.h"
#include "grids/rules/MutexRules.h"

#include <QHash>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// School-wide marks always come from the forbidden-slot lines.
const QString kSchoolModel = QStringLiteral("course.disable.line");

// What a record stores for the group: a mark under a school-wide mark is
// not the group's.
int OwnValue(const TCourseGridData &rec)
{
    // All three conditions must hold: a cell with is_mutex 1 under a school-wide mark gives 0, and
    // so does one whose mutex_type is not OwnMutex. A larger is_mutex is reduced to 1.
    return !TCourseCellData::IsSchoolMarked(rec) && rec.mutex_type == CourseMark::OwnMutex && rec.is_mutex > 0
               ? 1
               : 0;
}

// Rows kept with is_mutex 0 are left out. Rule 7 with group 2 asks for order_id=7 and
// group_index=2; with group 0 the group condition is dropped and lines of every group of rule 7
// match.
QString GroupWhere(int ruleId, int groupIndex)
{
    QString where = S("is_mutex > 0") + S(" and order_id=%1 ").arg(ruleId);
    if (groupIndex >= 1)
        where += S(" and group_index=%1 ").arg(groupIndex);
    return where;
}

QString GroupFields(int groupIndex)
{
    QString fields = S("id,section_period_id,time_type") + S(",section_index,weekly_id,is_mutex");
    if (groupIndex >= 1)
        fields += S(",group_index");
    return fields;
}

// Unlike GroupWhere this key has no is_mutex condition, so a row left at 0 is found and reused
// instead of a second one being added for the slot.
QString SlotWhere(int ruleId, int groupIndex, int sectionPeriodId, int weeklyId)
{
    QString where = S(" order_id=%1 and  section_period_id =%2 and weekly_id =%3  ")
                        .arg(ruleId)
                        .arg(sectionPeriodId)
                        .arg(weeklyId);
    if (groupIndex >= 1)
        where += S("  and group_index=%1 ").arg(groupIndex);
    return where;
}

} // namespace

TCourseMutexData::TCourseMutexData()
    : FApi(std::make_unique<TRemoteApi>()), FSchoolLines(std::make_unique<TQMemTable>()),
      FGroupLines(std::make_unique<TQMemTable>())
{
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the complete types.
TCourseMutexData::~TCourseMutexData() = default;

bool TCourseMutexData::LoadLines(const QString &lineModel, int ruleId, int groupIndex)
{
    // Emptied first because a rule id of 0 or below adds no second query; the previous group's
    // lines would otherwise stay in FGroupLines.
    EmptyLineTables({FSchoolLines.get(), FGroupLines.get()});
    FApi->ClearQuery();
    FApi->AddQueryWhere(S(" order_id=1 and is_schedule > 0"));
    FApi->AddQueryModel(kSchoolModel);
    FApi->AddQueryFields(S("id,section_period_id,time_type,section_index,weekly_id") +
                         S(",is_schedule,is_schedule_name"));
    // Results go to the tables by position: the school query is added first, so its table must
    // come first and the group's table second.
    QList<TQMemTable *> tables{FSchoolLines.get()};
    if (ruleId > 0) {
        FApi->AddQueryWhere(GroupWhere(ruleId, groupIndex));
        FApi->AddQueryModel(lineModel);
        FApi->AddQueryFields(GroupFields(groupIndex));
        tables << FGroupLines.get();
    }
    QString msg;
    const bool ok = FApi->Query(tables, msg);
    if (!ok)
        EmptyLineTables(tables);
    return ok;
}

// Fills the caller's table and leaves FGroupLines alone, so HasLines can look at a rule without
// disturbing the loaded group.
bool TCourseMutexData::LoadGroupLines(const QString &lineModel, int ruleId, int groupIndex, TQMemTable &dest)
{
    if (ruleId <= 0)
        return false;
    if (dest.Active())
        dest.EmptyDataSet();
    FApi->ClearQuery();
    FApi->AddQueryWhere(GroupWhere(ruleId, groupIndex));
    FApi->AddQueryModel(lineModel);
    FApi->AddQueryFields(GroupFields(groupIndex));
    QString msg;
    return FApi->Query({&dest}, msg);
}

void TCourseMutexData::ApplySchoolMarks()
{
    if (FCells && FSchoolLines->Active())
        FCells->LoadSchoolMarks(*FSchoolLines);
}

void TCourseMutexData::ApplyMutexMarks()
{
    if (FCells && FGroupLines->Active())
        FCells->LoadMutexMarks(*FGroupLines);
}

void TCourseMutexData::CollectMarks(TQMemTable &dest)
{
    if (FCells)
        FCells->ExportMutexMarks(dest);
}

// A failed query gives false too, so false does not prove that the rule has no marked lines. Rows
// at is_mutex 0 do not count as lines.
bool TCourseMutexData::HasLines(const QString &lineModel, int ruleId, int groupIndex)
{
    if (ruleId <= 0)
        return false;
    TQMemTable lines;
    return LoadGroupLines(lineModel, ruleId, groupIndex, lines) && lines.RecordCount() > 0;
}

// Adds one group to the request under way; the caller resets it before and executes it after.
// order_id and group_index are set as data besides standing in the key, so that an inserted row
// belongs to the rule and group it was looked up by.
void TCourseMutexData::AddSlotUpsert(const QString &lineModel, int ruleId, int groupIndex,
                                     int sectionPeriodId, int weeklyId, int isMutex)
{
    FApi->AddGroup(lineModel);
    FApi->AddCheck(SlotWhere(ruleId, groupIndex, sectionPeriodId, weeklyId), true);
    FApi->SetDataInt(S("order_id"), ruleId);
    if (groupIndex >= 1)
        FApi->SetDataInt(S("group_index"), groupIndex);
    SetSlotValue(*FApi, sectionPeriodId, weeklyId, S("is_mutex"), isMutex);
}

bool TCourseMutexData::SaveCellChange(const QString &lineModel, int ruleId, int groupIndex, int cellCount,
                                      int action, const TCourseGridData &first, const TCourseGridData &second,
                                      QString &msg)
{
    msg.clear();
    if (ruleId <= 0)
        return false;
    FApi->ResetRequest();
    if (cellCount == 2) {
        // For a move with the first record marked and the second free, the first slot is written 0
        // and the second 1. With any other action the same records write 1 and 0.
        const bool exchange = action == 2;
        AddSlotUpsert(lineModel, ruleId, groupIndex, first.section_period_id, first.weekly_id,
                      OwnValue(exchange ? second : first));
        AddSlotUpsert(lineModel, ruleId, groupIndex, second.section_period_id, second.weekly_id,
                      OwnValue(exchange ? first : second));
    } else {
        // A single-slot change writes the second record, the state after the change; the first is
        // not read.
        AddSlotUpsert(lineModel, ruleId, groupIndex, second.section_period_id, second.weekly_id,
                      OwnValue(second));
    }
    return FApi->Execute(msg, true, false) > 0;
}

bool TCourseMutexData::SaveAllMarks(const QString &lineModel, int ruleId, int groupIndex)
{
    if (ruleId <= 0)
        return false;
    FApi->ResetRequest();
    FApi->AddGroup(lineModel);
    // The zeroing must come before the marks: marked slots are then set back to 1, and the rest
    // keep their rows at 0. In the other order the new marks would be wiped. group_index is
    // compared even when it is 0, here and in the key below.
    FApi->AddUpdate(S(" order_id=%1 and group_index =%2 ").arg(ruleId).arg(groupIndex));
    FApi->SetDataInt(S("is_mutex"), 0);
    TQMemTable marks;
    CollectMarks(marks);
    const int fp = marks.FieldIndex(S("section_period_id"));
    const int fw = marks.FieldIndex(S("weekly_id"));
    for (int i = 0; i < marks.RecordCount(); ++i) {
        const int pid = marks.RowValue(i, fp).toInt();
        const int wid = marks.RowValue(i, fw).toInt();
        const QString key =
            S(" order_id=%1 and group_index =%2  and section_period_id =%3 and weekly_id =%4  ")
                .arg(ruleId)
                .arg(groupIndex)
                .arg(pid)
                .arg(wid);
        // A slot is written once per document, even if the collected marks name it twice.
        if (!FApi->MarkKeyOnce(key))
            continue;
        FApi->AddGroup(lineModel);
        FApi->AddCheck(key, true);
        FApi->SetDataInt(S("order_id"), ruleId);
        FApi->SetDataInt(S("group_index"), groupIndex);
        SetSlotValue(*FApi, pid, wid, S("is_mutex"), 1);
    }
    QString msg;
    return FApi->Execute(msg, true, true) > 0;
}

bool TCourseMutexData::ClearLines(const QString &lineModel, int ruleId, int groupIndex)
{
    if (ruleId <= 0)
        return false;
    // Without an is_mutex condition the delete also takes the rows that were kept at 0.
    QString where = S(" order_id=%1 ").arg(ruleId);
    if (groupIndex >= 1)
        where += S(" and  group_index=%1 ").arg(groupIndex);
    FApi->ResetRequest();
    FApi->AddGroup(lineModel);
    FApi->AddDelete(where, true, S("id"));
    QString msg;
    return FApi->Execute(msg, true, true) > 0;
}

bool TCourseMutexData::DeleteRules(TQMemTable &ruleList)
{
    return DeleteMutexRules(*FApi, ruleList);
}

bool TCourseMutexData::StoredCellsMatch(const QString &lineModel, int ruleId, int groupIndex,
                                        const QList<TCourseGridData> &expected, int &firstDiffering)
{
    // The index also stays 0 when the arguments are refused or the query fails, so it names a
    // record only after a real comparison.
    firstDiffering = 0;
    if (ruleId <= 0 || expected.isEmpty())
        return false;
    const QString inSlots = S(" and (%1)").arg(SlotListWhere(expected));
    QString own = S("order_id=%1").arg(ruleId);
    if (groupIndex >= 1)
        own += S(" and group_index=%1").arg(groupIndex);
    TQMemTable lines, school;
    FApi->ClearQuery();
    FApi->AddQueryWhere(own + inSlots);
    FApi->AddQueryModel(lineModel);
    FApi->AddQueryFields(S("section_period_id,weekly_id,is_mutex"));
    FApi->AddQueryWhere(S("order_id=1") + inSlots);
    FApi->AddQueryModel(kSchoolModel);
    FApi->AddQueryFields(S("section_period_id,weekly_id,is_schedule"));
    QString msg;
    if (!FApi->Query({&lines, &school}, msg, false))
        return false;
    // A slot without a line is absent from the hash and reads as 0 below, the same as a line
    // stored with 0.
    const QHash<QString, int> ownValues = LineValuesBySlot(lines, S("is_mutex"));
    const QHash<QString, int> schoolValues = LineValuesBySlot(school, S("is_schedule"));
    for (int i = 0; i < expected.size(); ++i) {
        const TCourseGridData &rec = expected.at(i);
        const QString key = CellKey(rec.section_period_id, rec.weekly_id);
        // For a record with an own mark and no school-wide one, a stored own value of 1 and school
        // value of 0 agree. If the school has since marked the slot, that alone is a difference,
        // whatever the group's line holds.
        const bool schoolMarked = TCourseCellData::IsSchoolMarked(rec);
        // Under a school-wide mark the group's own line is not shown.
        if ((schoolValues.value(key, 0) > 0) != schoolMarked ||
            (!schoolMarked && (ownValues.value(key, 0) > 0 ? 1 : 0) != OwnValue(rec))) {
            firstDiffering = i;
            return false;
        }
    }
    return true;
}

TCourseMutexData::TStoredState TCourseMutexData::CompareStoredMarks(const QString &lineModel, int ruleId,
                                                                    int groupIndex)
{
    if (ruleId <= 0 || !FCells)
        return TStoredState::Failed;
    TQMemTable lines, header;
    FApi->ClearQuery();
    FApi->AddQueryWhere(GroupWhere(ruleId, groupIndex));
    FApi->AddQueryModel(lineModel);
    FApi->AddQueryFields(S("section_period_id,weekly_id,is_mutex"));
    FApi->AddQueryWhere(S("id=%1").arg(ruleId));
    FApi->AddQueryModel(S("course.mutex"));
    FApi->AddQueryFields(S("id"));
    QString msg;
    if (!FApi->Query({&lines, &header}, msg, false))
        return TStoredState::Failed;
    // A deleted rule and a rule without marks both return no lines; only the missing header tells
    // them apart.
    if (header.RecordCount() == 0)
        return TStoredState::RuleGone;
    const QHash<QString, int> stored = LineValuesBySlot(lines, S("is_mutex"));
    // Slots under a school-wide mark, and lines of hidden periods or days,
    // stay as stored.
    return FreeCellsMatchStored(FCells->Cells(), stored, OwnValue, true) ? TStoredState::Same
                                                                         : TStoredState::Different;
}

bool TCourseMutexData::RuleExists(int ruleId)
{
    return RuleHeaderExists(*FApi, S("course.mutex"), ruleId);
}
