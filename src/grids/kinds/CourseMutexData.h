#pragma once
// The stored marks behind a mutual-exclusion grid: reads the school-wide
// forbidden and fixed lines and one group of the current rule's lines into
// the cell store and writes the grid's changes back as course.mutex.line
// rows (a removed mark keeps its row with is_mutex 0). Every write is one
// command document.
#include "grids/course/CourseGridData.h"

#include <QList>
#include <QString>

#include <memory>

class TCourseCellData;
class TQMemTable;
class TRemoteApi;

class TCourseMutexData
{
public:
    TCourseMutexData();
    ~TCourseMutexData();
    TCourseMutexData(const TCourseMutexData &) = delete;
    TCourseMutexData &operator=(const TCourseMutexData &) = delete;

    // The grid's cell store (not owned).
    void SetCellData(TCourseCellData *cells) { FCells = cells; }
    TRemoteApi &Api() const { return *FApi; }
    TQMemTable &SchoolLines() const { return *FSchoolLines; }
    TQMemTable &GroupLines() const { return *FGroupLines; }

    // Both tables emptied, then one request: the school-wide lines and, for
    // a positive rule id, the group's marked lines.
    bool LoadLines(const QString &lineModel, int ruleId, int groupIndex);
    // The group's marked lines into dest; false for a rule id of 0 or below.
    bool LoadGroupLines(const QString &lineModel, int ruleId, int groupIndex, TQMemTable &dest);
    void ApplySchoolMarks();
    void ApplyMutexMarks();
    // section_period_id, weekly_id, is_mutex of every marked cell.
    void CollectMarks(TQMemTable &dest);
    bool HasLines(const QString &lineModel, int ruleId, int groupIndex);

    // Writes one or two slots of the group. action 2 is a move: the two
    // records are as before it and the slots exchange their values;
    // otherwise each slot gets its own record's value. A slot under a
    // school-wide mark is written 0. False with the data layer's message
    // (not shown) when the document failed.
    bool SaveCellChange(const QString &lineModel, int ruleId, int groupIndex, int cellCount, int action,
                        const TCourseGridData &first, const TCourseGridData &second, QString &msg);
    // Zeroes the group's lines and writes back the marked cells, in one
    // document.
    bool SaveAllMarks(const QString &lineModel, int ruleId, int groupIndex = 0);
    // Deletes the rule's lines (only the group's for a group index above 0).
    bool ClearLines(const QString &lineModel, int ruleId, int groupIndex);
    // The checked rules of the list (the current one when none is checked)
    // with their lines and objects, in one document.
    bool DeleteRules(TQMemTable &ruleList);

    // Whether the group's stored lines and the school's in those slots still
    // hold what the records say (one query); firstDiffering names the first
    // record that does not.
    bool StoredCellsMatch(const QString &lineModel, int ruleId, int groupIndex,
                          const QList<TCourseGridData> &expected, int &firstDiffering);

    enum class TStoredState { Same, Different, RuleGone, Failed };
    // The group's stored marks against the marked cells, with the rule's
    // header, in one request.
    TStoredState CompareStoredMarks(const QString &lineModel, int ruleId, int groupIndex);
    bool RuleExists(int ruleId);

private:
    void AddSlotUpsert(const QString &lineModel, int ruleId, int groupIndex, int sectionPeriodId,
                       int weeklyId, int isMutex);

    std::unique_ptr<TRemoteApi> FApi;
    std::unique_ptr<TQMemTable> FSchoolLines;
    std::unique_ptr<TQMemTable> FGroupLines;
    TCourseCellData *FCells = nullptr;
};
