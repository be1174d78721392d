#pragma once
// The stored marks behind a forbidden and fixed slot grid: reads the
// school-wide lines (rule 1) and the current rule's lines into the cell
// store and writes the grid's changes back as course.disable.line rows (a
// removed mark keeps its row with is_schedule 0). Every write is one command
// document. The line model and key field are the callers' constants.
#include "grids/course/CourseGridData.h"

#include <QList>
#include <QString>

#include <memory>

class TCourseCellData;
class TQMemTable;
class TRemoteApi;

class TCourseDisableFixedData
{
public:
    TCourseDisableFixedData();
    ~TCourseDisableFixedData();
    TCourseDisableFixedData(const TCourseDisableFixedData &) = delete;
    TCourseDisableFixedData &operator=(const TCourseDisableFixedData &) = delete;

    // The grid's cell store (not owned).
    void SetCellData(TCourseCellData *cells) { FCells = cells; }
    TRemoteApi &Api() const { return *FApi; }
    TQMemTable &ObjectLines() const { return *FObjectLines; }
    TQMemTable &SchoolLines() const { return *FSchoolLines; }

    // Both tables emptied, then one request: the school-wide lines and, for
    // a positive id, the rule's marked lines.
    bool LoadLines(int ruleId);
    // The rule's marked lines into dest; false for an id of 0 or below.
    bool LoadObjectLines(int ruleId, TQMemTable &dest);
    void ApplySchoolMarks();
    void ApplyObjectMarks();
    // section_period_id, weekly_id, is_schedule of every own mark.
    void CollectMarks(TQMemTable &dest);
    bool HasLines(const QString &lineModel, const QString &keyField, int ruleId);

    // Writes one or two slots. action 1 toggle, 2 move, 3 undo or redo;
    // cellCount 1 or 2. A toggle passes (before, after): the second record
    // is written. A move passes the two records as they were before it and
    // the slots exchange their values; otherwise each slot gets its own
    // record's value. Only an own mark is written as a value: a slot under
    // a school-wide mark is written 0. False with the data layer's message
    // (not shown) when the document failed.
    bool SaveCellChange(const QString &lineModel, const QString &keyField, int ruleId, int cellCount,
                        int action, const TCourseGridData &first, const TCourseGridData &second,
                        QString &msg);
    // Zeroes every line of the rule and writes back the own marks of the
    // cells, in one document.
    bool SaveAllMarks(const QString &lineModel, const QString &keyField, int ruleId);
    bool ClearLines(const QString &lineModel, const QString &keyField, int ruleId);
    // The checked rules of the list (the current one when none is checked)
    // with their lines and objects, in one document. The school-wide rule
    // (id 1) is never deleted.
    bool DeleteRules(TQMemTable &ruleList);

    // Whether the stored lines of the rule and of the school in those slots
    // still hold what the records say (one query); firstDiffering names the
    // first record that does not.
    bool StoredCellsMatch(const QString &lineModel, const QString &keyField, int ruleId,
                          const QList<TCourseGridData> &expected, int &firstDiffering);

    enum class TStoredState { Same, Different, RuleGone, Failed };
    // The rule's stored marks against the own marks of the cells, with the
    // rule's header, in one request.
    TStoredState CompareStoredMarks(const QString &lineModel, const QString &keyField, int ruleId);
    // Whether the rule's header is still stored.
    bool RuleExists(int ruleId);

private:
    void AddSlotUpsert(const QString &lineModel, const QString &keyField, int ruleId, int sectionPeriodId,
                       int weeklyId, int isSchedule);

    std::unique_ptr<TRemoteApi> FApi;
    std::unique_ptr<TQMemTable> FObjectLines;
    std::unique_ptr<TQMemTable> FSchoolLines;
    TCourseCellData *FCells = nullptr;
};
