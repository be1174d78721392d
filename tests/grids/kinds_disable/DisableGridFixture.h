#pragma once
// A template project with one class (2001), the courses 语文 (3001) and 数学
// (3002), two class rules (1500 "1班" with a line of its own on Monday's
// first lesson, 1501 "2班" without lines) and a school-wide "禁排" on
// Wednesday's 2nd morning lesson; weekdays across the columns. A forbidden
// and fixed slot grid bound to the class rules sits in a shown host widget
// with its total row. Message boxes are captured and answered by `answer`.
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridUI.h"
#include "grids/kinds/DisableFixedGrid.h"

#include "core/notice/Messages.h"
#include "support/ProjectFixture.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

class DisableGridFixture : public ProjectFixture
{
protected:
    // Template day: 上午 201-204, break 300, 下午 301-303; weekdays 1-5.
    static constexpr int kRule = 1500, kEmptyRule = 1501;
    static constexpr int kSchoolPeriod = 202, kSchoolDay = 3;

    void SetUp() override
    {
        ProjectFixture::SetUp();
        addSchool();
        exec(
            QStringLiteral("delete from res_config where keyname in ('ascoursegrid','asweektype');"
                           "insert into res_config(keyname,keyvalue) values('ascoursegrid','datecol'),"
                           " ('asweektype','weekly');"
                           "insert into course_disable(id,name,disable_type) values(1500,'1班',1002),"
                           " (1501,'2班',1002);"
                           "insert into course_disable_object(order_id,class_id) values(1500,2001);"
                           "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                           " values(1,%1,%2,1),(1500,201,1,1);")
                .arg(kSchoolPeriod)
                .arg(kSchoolDay));
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(windows);
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(4, 4, 4, 4);
        grid = new TDisableFixedGrid(host.get());
        grid->SetShowTotals(true);
        grid->OnChange = [this](TDisableFixedGrid *) { ++changes; };
        layout->addWidget(grid);
        host->resize(820, 500);
        host->show();
        grid->SetRuleSource(QStringLiteral("course.disable.line"), QStringLiteral("order_id"),
                            QStringLiteral("班级"), 1002);
    }
    void TearDown() override
    {
        host.reset();
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // A rule's stored value of a slot; -1 when it has no line.
    int stored(int period, int weekday, int rule = kRule)
    {
        const QVariant v =
            value(QStringLiteral("select is_schedule from course_disable_line where order_id=%1"
                                 " and section_period_id=%2 and weekly_id=%3")
                      .arg(rule)
                      .arg(period)
                      .arg(weekday));
        return v.isValid() ? v.toInt() : -1;
    }
    TCourseGridData cell(int period, int weekday)
    {
        TCourseGridData rec;
        EXPECT_TRUE(grid->GetCellData().GetCellByKey(period, weekday, rec));
        return rec;
    }
    int mark(int period, int weekday) { return cell(period, weekday).is_schedule; }
    QString text(int period, int weekday)
    {
        const QPoint c = cellOf(period, weekday);
        return grid->Cells(c.x(), c.y());
    }
    QPoint cellOf(int period, int weekday)
    {
        int p = 0, w = 0, col = 0, row = 0;
        EXPECT_TRUE(grid->GetCellData().IdsToIndexes(period, weekday, p, w));
        grid->MapCell(w, p, col, row);
        return {col, row};
    }
    QPoint centre(int period, int weekday)
    {
        const QPoint c = cellOf(period, weekday);
        return grid->CellRect(c.x(), c.y()).center();
    }
    void toggle(int period, int weekday)
    {
        int p = 0, w = 0;
        ASSERT_TRUE(grid->GetCellData().IdsToIndexes(period, weekday, p, w));
        grid->ToggleAt(w, p, 2);
    }
    QString summary()
    {
        const TWeekGridLayout &l = grid->GetGridUI().Layout();
        return grid->Cells(l.SummaryCol(), l.TotalRow());
    }
    // Every stored line, row by row, as text.
    QString lineRows()
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(
            con().QueryRows(QStringLiteral("select * from course_disable_line order by id"), r, &msg));
        QStringList rows;
        for (const QVariantList &row : r.Rows) {
            QStringList values;
            for (const QVariant &v : row)
                values << v.toString();
            rows << values.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char('\n'));
    }

    std::unique_ptr<QWidget> host;
    TDisableFixedGrid *grid = nullptr;
    QStringList boxes;
    int answer = ID::OK;
    int changes = 0;
};
