#pragma once
// The timetable school of the checks' fixture with its scheduled timetable
// loaded into a working timetable, and a timetable grid (mode 2, a class
// unless told otherwise) in a shown host widget with totals. Message boxes
// are captured; the chosen lesson is `chosen`.
#include <QObject>
// The checks' fixture names a variable "slots", which Qt defines as a word
// of its own; nothing here declares slots.
#undef slots
#include "grids/schedule_checks/ScheduleFixture.h"

#include "core/notice/Messages.h"
#include "grids/base/HintPopup.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"

#include <QVBoxLayout>
#include <QWidget>

class ScheduleGridFixture : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(windows);
        core = loadCore(ScheduleMode::Scheduled);
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(4, 4, 4, 4);
        grid = new TScheduleGrid(host.get());
        layout->addWidget(grid);
        host->resize(820, 520);
        host->show();
        grid->OnGetChosenLesson = [this](TScheduleGrid *, int &lesson) { lesson = chosen; };
        show(ScheduleObject::Class, Class1, ScheduleMode::Scheduled);
    }
    void TearDown() override
    {
        host.reset();
        core.reset();
        SetMessageWindows({});
        ScheduleFixture::TearDown();
    }

    // Builds the grid for a class or a teacher in a mode and loads it.
    void show(int kind, int id, int mode)
    {
        grid->SetScheduleCore(core.get());
        grid->SetObjectKind(kind);
        grid->SetScheduleMode(mode);
        grid->SetShowTotals(true);
        grid->ObjectId = id;
        ASSERT_TRUE(grid->BuildLayout());
        grid->SetTitle(kind == ScheduleObject::Class ? QStringLiteral("班级") : QStringLiteral("教师"));
        grid->SetLocked(false);
        if (kind == ScheduleObject::Class) {
            grid->LoadClassTimetable(id);
            grid->ShowClassStatus(id);
        } else {
            grid->LoadTeacherTimetable(id);
            grid->ShowTeacherStatus(id);
        }
    }

    QPoint cellOf(int period, int weekday)
    {
        int w = 0, p = 0, col = 0, row = 0;
        EXPECT_TRUE(grid->GetCellData().FindCellIndexes(period, weekday, w, p)) << period << "-" << weekday;
        grid->MapCell(w, p, col, row);
        return {col, row};
    }
    QPoint centre(int period, int weekday)
    {
        const QPoint c = cellOf(period, weekday);
        return grid->CellRect(c.x(), c.y()).center();
    }
    TScheduleGridData *cell(int period, int weekday) { return grid->GetCellData().FindCell(period, weekday); }
    int gene(int classId, int period, int weekday) { return geneAt(*core, classId, period, weekday); }
    // The stored scheduled row of a class at a slot; -9 when there is none.
    int stored(int classId, int period, int weekday, int scheduleType = 2)
    {
        const QVariant v =
            value(QStringLiteral("select class_hours_id from course_timetable where schedule_type=%1"
                                 " and class_id=%2 and section_period_id=%3 and weekly_id=%4")
                      .arg(scheduleType)
                      .arg(classId)
                      .arg(period)
                      .arg(weekday));
        return v.isValid() ? v.toInt() : -9;
    }
    // Every grid slot the class may use holds in course_timetable what the
    // working timetable holds (a missing row counts as free).
    void expectRowsMatchMemory(int classId)
    {
        for (const auto &[key, c] : grid->GetCellData().Cells()) {
            const int g = gene(classId, c->SectionPeriodId, c->WeeklyId);
            if (g < 0)
                continue;
            const int s = stored(classId, c->SectionPeriodId, c->WeeklyId);
            EXPECT_EQ(qMax(0, s), g) << "slot " << c->SectionPeriodId << "-" << c->WeeklyId;
        }
    }
    QString caption(int period, int weekday) { return grid->GetCellData().GetSlotCaption(period, weekday); }
    QString hintText() const
    {
        return grid->GetGridUI().Hint() && grid->GetGridUI().Hint()->isVisible()
                   ? grid->GetGridUI().Hint()->text()
                   : QString();
    }

    std::unique_ptr<TScheduleCore> core;
    std::unique_ptr<QWidget> host;
    TScheduleGrid *grid = nullptr;
    QStringList boxes;
    int chosen = 0;
};
