#pragma once
// The scheduled hand-scheduling school with the swap views registered and
// the swap view opened from the menu id.
#include "timetable/adjust/AdjustFixture.h"

#include "support/Screenshot.h"
#include "timetable/orders/OrderViews.h"
#include "timetable/orders/SwapList.h"
#include "timetable/orders/SwapView.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class SwapFixture : public AdjustFixture
{
protected:
    void SetUp() override
    {
        AdjustFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterOrderViews();
    }

    Tfrmcoursetimetableadjust *openSwapView()
    {
        auto *v = open<Tfrmcoursetimetableadjust>(101161);
        if (v)
            grid = v->ClassSide->Grid;
        return v;
    }
    // A cell whose lesson is none of the given ones and that the grid lets
    // swap with the fixed cell (fixed as the source, or as the target).
    bool partner(const TCellAt &fixed, bool fixedIsSource, const QList<int> &notLessons, TCellAt &found)
    {
        for (const TCellAt &c : cells(grid)) {
            if (c.Cell == fixed.Cell || notLessons.contains(c.Lesson) || c.Lesson == fixed.Lesson)
                continue;
            if (fixedIsSource ? dropAccepted(grid, fixed, c) : dropAccepted(grid, c, fixed)) {
                found = c;
                return true;
            }
        }
        return false;
    }
    // The cell now shown at the slot of a cell.
    TCellAt at(const TCellAt &slot)
    {
        for (const TCellAt &c : cells(grid, false))
            if (c.Period == slot.Period && c.Weekday == slot.Weekday)
                return c;
        return {};
    }
    static QString S(const char *s) { return QString::fromUtf8(s); }

    TScheduleGrid *grid = nullptr;
};
