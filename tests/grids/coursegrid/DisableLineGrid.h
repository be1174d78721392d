#pragma once
// A per-object forbidden-slot grid for the tests: kind 12 on one rule header
// (order_id 1500, made by the fixture), marking "禁排" with brush 1. Every
// change is written at once as course.disable.line rows keyed by rule and
// slot (0 for a removed mark) in one command document.
#include "grids/course/CourseGrid.h"

class TDisableLineGrid : public TCourseGrid
{
public:
    static constexpr int RuleId = 1500;

    explicit TDisableLineGrid(QWidget *parent = nullptr);

    // Layout, the school-wide marks and this rule's marks; the history stays.
    bool Reload();

    int AfterChanges = 0;
    int Writes = 0;
    int Clicks = 0;

protected:
    bool CellClick(int weekdayIndex, int periodIndex, int action) override;
    bool AfterCellChange(const QList<TCourseGridData> &cells, int reason, int clickMoveType,
                         QString &message) override;
    bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering) override;
    void AfterChange() override { ++AfterChanges; }
};
