/*
 * Gives each test a prepared database, captured messages and a visible grid, then lets it look at
 * one slot from three sides: the stored row, the mark in memory and the cell on screen. Tests name
 * a slot by period id and weekday id. The helpers turn these into indexes and then into column and
 * row, so the same test code works whichever way the grid is laid out. The rows must be inserted
 * before Reload, which reads them.
 */
#pragma once
// A template project with one class rule (course.disable 1500), a school-wide
// "禁排" on Wednesday's 2nd morning lesson and weekdays across the columns;
// a kind-12 grid in a shown host widget. Message boxes are captured.
#include "DisableLineGrid.h"

#include "core/notice/Messages.h"
#include "grids/course/CourseCellData.h"
#include "support/ProjectFixture.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

class CourseGridFixture : public ProjectFixture
{
protected:
    // Template day: 上午 201-204, break 300, 下午 301-303; weekdays 1-5.
    static constexpr int kSchoolPeriod = 202, kSchoolDay = 3;

    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The two settings are deleted first so that each key has a single value. The rule header
        // gets id 1500 to match TDisableLineGrid::RuleId, and order_id 1 is the one Reload reads
        // as school-wide.
        exec(
            QStringLiteral("delete from res_config where keyname in ('ascoursegrid','asweektype');"
                           "insert into res_config(keyname,keyvalue) values('ascoursegrid','datecol'),"
                           " ('asweektype','weekly');"
                           "insert into course_disable(id,name,disable_type) values(1500,'1班',1002);"
                           "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                           " values(1,%1,%2,1);")
                .arg(kSchoolPeriod)
                .arg(kSchoolDay));
        // Installed before the grid exists, so a failure during the first Reload is captured too.
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(windows);
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(4, 4, 4, 4);
        grid = new TDisableLineGrid(host.get());
        layout->addWidget(grid);
        host->resize(760, 460);
        host->show();
        // A fatal failure in SetUp keeps the test body from running on a grid without cells.
        ASSERT_TRUE(grid->Reload());
    }
    void TearDown() override
    {
        // The grid is a child of the host and is destroyed with it, while the message handlers and
        // the project are still in place.
        host.reset();
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // The rule's stored value of a slot; -1 when it has no line.
    int stored(int period, int weekday)
    {
        // No row gives an invalid value and so -1, which keeps "never written" apart from the 0 of
        // a removed mark.
        const QVariant v =
            value(QStringLiteral("select is_schedule from course_disable_line where order_id=1500"
                                 " and section_period_id=%1 and weekly_id=%2")
                      .arg(period)
                      .arg(weekday));
        return v.isValid() ? v.toInt() : -1;
    }
    int mark(int period, int weekday)
    {
        // Reads the grid's memory, where school-wide marks count too: mark(202, 3) is 1 while
        // stored(202, 3) is -1.
        TCourseGridData rec;
        EXPECT_TRUE(grid->GetCellData().GetCellByKey(period, weekday, rec));
        return rec.is_schedule;
    }
    // Grid cell of a slot.
    QPoint cellOf(int period, int weekday)
    {
        // The ids become indexes first, and MapCell then applies the current layout; it takes the
        // weekday index before the period index.
        int p = 0, w = 0, col = 0, row = 0;
        EXPECT_TRUE(grid->GetCellData().IdsToIndexes(period, weekday, p, w));
        grid->MapCell(w, p, col, row);
        return {col, row};
    }
    QPoint centre(int period, int weekday)
    {
        // In viewport coordinates, so mouse events must be sent to the viewport.
        const QPoint c = cellOf(period, weekday);
        return grid->CellRect(c.x(), c.y()).center();
    }
    void toggle(int period, int weekday)
    {
        // Goes straight to ToggleAt, without mouse or focus.
        int p = 0, w = 0;
        ASSERT_TRUE(grid->GetCellData().IdsToIndexes(period, weekday, p, w));
        grid->ToggleAt(w, p, 2);
    }
    QPoint current() const { return {grid->Col(), grid->Row()}; }
    QString caption(int period, int weekday) { return grid->GetCellData().CellCaption(period, weekday); }

    std::unique_ptr<QWidget> host;
    // Owned by host; not to be deleted here.
    TDisableLineGrid *grid = nullptr;
    QStringList boxes;
};
