// The week grids on the 72-class generated school, scheduled once, with a
// day of 12 lessons over 7 days: the slot-rule grid's layout and first
// paint, a toggle with its write of course.disable.line, and its undo. Each
// figure is the best of three runs.
//   bench_weekgrids
#include "support/ScheduledSchool.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

constexpr int kRuleId = 9001;

double bestOf3(const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 1e12;
    for (int i = 0; i < 3; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// A class's forbidden slots, written at once as the per-object grid does.
class TBenchDisableGrid : public TCourseGrid
{
public:
    TBenchDisableGrid()
    {
        GetCellData().SetKindCode(CourseGridKind::DisableFixed);
        GetCellData().SetObjectCode(1002);
    }

protected:
    bool CellClick(int, int, int) override
    {
        GetCellData().SetBrushInt(QStringLiteral("disable_type"), 1);
        return false;
    }
    bool AfterCellChange(const QList<TCourseGridData> &cells, int, int, QString &message) override
    {
        TRemoteApi api;
        api.ResetRequest();
        for (const TCourseGridData &rec : cells) {
            api.AddGroup(QStringLiteral("course.disable.line"));
            api.AddCheck(QStringLiteral("order_id=%1 and section_period_id=%2 and weekly_id=%3")
                             .arg(kRuleId)
                             .arg(rec.section_period_id)
                             .arg(rec.weekly_id),
                         true);
            api.SetDataInt(QStringLiteral("order_id"), kRuleId);
            api.SetDataInt(QStringLiteral("section_period_id"), rec.section_period_id);
            api.SetDataInt(QStringLiteral("weekly_id"), rec.weekly_id);
            api.SetDataInt(QStringLiteral("is_schedule"), rec.disable_type == CourseMark::Own ? rec.is_schedule : 0);
        }
        return api.Execute(message, true, false) > 0;
    }
    bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering) override
    {
        QStringList slotWhere;
        for (const TCourseGridData &rec : expected)
            slotWhere << QStringLiteral("(section_period_id=%1 and weekly_id=%2)")
                         .arg(rec.section_period_id)
                         .arg(rec.weekly_id);
        TRemoteApi api;
        api.ClearQuery();
        api.AddQueryWhere(QStringLiteral("order_id=%1 and (%2)").arg(kRuleId).arg(slotWhere.join(QStringLiteral(" or "))));
        api.AddQueryModel(QStringLiteral("course.disable.line"));
        api.AddQueryFields(QStringLiteral("section_period_id,weekly_id,is_schedule"));
        TQMemTable lines;
        QString msg;
        firstDiffering = 0;
        if (!api.Query({&lines}, msg, false))
            return false;
        for (int i = 0; i < expected.size(); ++i) {
            int stored = 0;
            for (lines.First(); !lines.Eof(); lines.Next())
                if (lines.FieldByName(QStringLiteral("section_period_id"))->AsInteger() ==
                        expected[i].section_period_id &&
                    lines.FieldByName(QStringLiteral("weekly_id"))->AsInteger() == expected[i].weekly_id)
                    stored = lines.FieldByName(QStringLiteral("is_schedule"))->AsInteger();
            const TCourseGridData &e = expected[i];
            if (stored != (e.disable_type == CourseMark::Own ? e.is_schedule : 0)) {
                firstDiffering = i;
                return false;
            }
        }
        return true;
    }
};

// The i-th lesson cell of the grid, row by row.
bool LessonCell(TCourseGrid &grid, int i, int &weekdayIndex, int &periodIndex)
{
    int n = 0;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) {
            int w = 0, p = 0;
            grid.MapCell(col, row, w, p);
            TCourseGridData rec;
            if (!grid.GetCellData().GetCellByIndex(w, p, rec) || n++ < i)
                continue;
            weekdayIndex = w;
            periodIndex = p;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScheduledSchool school;
    QString msg;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("school: %d classes written in %lld ms, scheduled in %lld ms (%d lesson-periods placed)\n",
                school.Classes(), qlonglong(school.WriteMs()), qlonglong(school.ScheduleMs()), school.Placed());
    // 12 lessons a day (1 reading, 5 morning, 4 afternoon, 2 evening study)
    // with their breaks, 7 days, weekdays across the columns; one class rule.
    if (!school.Db().ProjectConnection(1)->ExecScript(
            QStringLiteral(
                "update school_section_period set active=case when id in (101,201,202,203,204,205,300,301,302,"
                "303,304,500,501,502) then 1 else 0 end;"
                "update school_section_weekly set active=1 where id<=7;"
                "delete from res_config where keyname='ascoursegrid';"
                "insert into res_config(keyname,keyvalue) values('ascoursegrid','datecol');"
                "insert into course_disable(id,name,disable_type) values(%1,'1班',1002);")
                .arg(kRuleId),
            &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }

    std::unique_ptr<TBenchDisableGrid> grid;
    const double layout = bestOf3(
        [&] {
            grid = std::make_unique<TBenchDisableGrid>();
            grid->resize(1000, 640);
            grid->show();
            QApplication::processEvents();
        },
        [&] {
            grid->LoadAndBuild();
            grid->RefreshAfterChange(true);
            grid->viewport()->repaint();
        });
    int lessons = 0;
    for (int w = 0, p = 0; LessonCell(*grid, lessons, w, p);)
        ++lessons;

    int next = 0;
    const double toggle = bestOf3({}, [&] {
        int w = 0, p = 0;
        LessonCell(*grid, next++, w, p);
        grid->ToggleAt(w, p, 2);
    });
    const double undo = bestOf3({}, [&] { grid->UndoRedo(true); });
    TSqlRows marked;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral("select count(*) from course_disable_line where order_id=%1 and is_schedule>0").arg(kRuleId),
        marked);

    std::printf("slot-rule grid, %d lesson cells (%d rows x %d columns):\n", lessons, grid->RowCount(),
                grid->ColCount());
    std::printf("  layout and first paint   %7.2f ms  (target < 20 ms)\n", layout);
    std::printf("  toggle with its write    %7.2f ms  (target < 30 ms)\n", toggle);
    std::printf("  undo                     %7.2f ms  (target < 30 ms)\n", undo);
    std::printf("  marks left after three toggles and three undos: %d\n", marked.Rows.value(0).value(0).toInt());
    return 0;
}
