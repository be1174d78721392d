/*
 * Fills an in-memory cell store with known periods, weekdays and courses and gives tests short
 * ways to read, mark and toggle its slots. SetUp loads the three tables and then calls layout,
 * which registers the cells. The helpers share the one store member, so a mark set by one is what
 * the next read sees. Reads hand out copies, and a changed copy counts only once it is written
 * back through the store. GoogleTest builds a new fixture for each test, so marks do not carry
 * over.
 */
#pragma once
// A cell store laid out with weekdays as columns (2 fixed columns, 1 fixed
// row) over hand-made period, weekday and course rows, so that its rules run
// without a project:
//   row 1 早读 101 (time type 1), rows 2-3 上午 201, 202, row 4 a break 300,
//   row 5 下午 301, row 6 晚修 501; columns 2-4 星期一..星期三 (星期三 inactive).
#include "core/data/QMemTable.h"
#include "grids/course/CourseCellData.h"

#include <gtest/gtest.h>

class CellStoreFixture : public ::testing::Test
{
protected:
    struct Period {
        int id;
        const char *name;
        int timeType;
        int sectionIndex;
        int isCourse;
    };

    void SetUp() override
    {
        // Row order matters: a period's index is its position here plus the fixed rows, so 301,
        // the fifth row, gets index 5. The break 300 takes index 4, although layout() registers no
        // cell for it.
        const Period periods[] = {{101, "早读第1节", 1, 1, 1}, {201, "上午第1节", 2, 1, 1},
                                  {202, "上午第2节", 2, 2, 1}, {300, "午休", 3, 0, 0},
                                  {301, "下午第1节", 3, 1, 1}, {501, "晚修第1节", 5, 1, 1}};
        TQMemTable &p = store.Periods();
        p.SetFieldDefs({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("name"), ftWideString, 40},
                        {QStringLiteral("time_type"), ftInteger},
                        {QStringLiteral("section_index"), ftInteger},
                        {QStringLiteral("is_course"), ftInteger},
                        {QStringLiteral("active"), ftInteger}});
        p.Open();
        for (const Period &r : periods)
            p.AppendRecord({r.id, QString::fromUtf8(r.name), r.timeType, r.sectionIndex, r.isCourse, 1});

        TQMemTable &w = store.Weekdays();
        w.SetFieldDefs({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("name"), ftWideString, 20},
                        {QStringLiteral("active"), ftInteger}});
        w.Open();
        w.AppendRecord({1, QStringLiteral("星期一"), 1});
        w.AppendRecord({2, QStringLiteral("星期二"), 1});
        w.AppendRecord({3, QStringLiteral("星期三"), 0});

        TQMemTable &c = store.Courses();
        c.SetFieldDefs({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftWideString, 40}});
        c.Open();
        c.AppendRecord({2, QStringLiteral("晨会")});
        c.AppendRecord({3001, QStringLiteral("语文")});
        c.AppendRecord({3009, QStringLiteral("班会")});

        layout();
    }

    // What the layout does: one cell per lesson period and weekday column.
    void layout()
    {
        // SetLayout drops the registered cells, so calling layout() again also wipes the marks;
        // table-driven tests rely on that between cases.
        store.SetLayout(true, 2, 1);
        for (const int pid : {101, 201, 202, 301, 501}) {
            // Holds just for these ids: 301 / 100 = 3 and 501 / 100 = 5 match the time_type of
            // their rows.
            const int timeType = pid / 100;
            for (const int wid : {1, 2, 3})
                store.RegisterCell(pid, wid, timeType);
        }
    }

    TCourseGridData cell(int pid, int wid) const
    {
        TCourseGridData rec;
        // EXPECT, because ASSERT returns without a value and cannot stand in a function with a
        // result; on a miss the test fails but goes on with the record as it is.
        EXPECT_TRUE(store.GetCellByKey(pid, wid, rec)) << pid << "-" << wid;
        return rec;
    }
    // Grid indexes of a slot in this layout.
    TCellIndex at(int pid, int wid) const
    {
        TCellIndex index;
        EXPECT_TRUE(store.IdsToIndexes(pid, wid, index.periodIndex, index.weekdayIndex)) << pid << "-" << wid;
        return index;
    }
    void mark(int pid, int wid, int typeCode, int value, const QString &name = QString())
    {
        // Starts from the stored record, so an exclusion survives a new forbidden mark in the same
        // slot, and the reverse.
        TCourseGridData rec = cell(pid, wid);
        store.SetCellMark(rec, pid, name, value, typeCode, wid);
    }
    void schoolMark(int pid, int wid, int value, const QString &courseName = QString())
    {
        mark(pid, wid, CourseMark::School, value, TCourseCellData::SchoolMarkText(value, courseName));
    }
    bool toggle(int pid, int wid, QString &message)
    {
        const TCellIndex i = at(pid, wid);
        TCourseGridData after, before;
        int periodId = 0;
        return store.ToggleCell(i.weekdayIndex, i.periodIndex, message, after, before, periodId);
    }

    TCourseCellData store;
};
