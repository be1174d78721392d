#pragma once
// A template project with one class, weekdays across the columns, a
// school-wide "禁排" on Wednesday's 2nd morning lesson and four exclusion
// rules: 1600 a teacher slot rule marked on Monday's first lesson, 1601 a
// global one marked on Tuesday's 3rd lesson, 1602 a period rule with a
// group-1 line (Monday 1st) and a group-2 line (Tuesday afternoon 1st) and
// 1603 an empty slot rule. Grids sit in a shown host widget, side by side;
// message boxes and text windows are captured, boxes answered by `answer`.
#include "grids/course/CourseCellData.h"
#include "grids/kinds/MutexGrid.h"

#include "core/notice/Messages.h"
#include "support/ProjectFixture.h"

#include <QHBoxLayout>
#include <QWidget>

#include <memory>

class MutexGridFixture : public ProjectFixture
{
protected:
    // Template day: 上午 201-204, break 300, 下午 301-303; weekdays 1-5.
    static constexpr int kSlotRule = 1600, kGlobalRule = 1601, kPeriodRule = 1602, kEmptyRule = 1603;
    static constexpr int kSchoolPeriod = 202, kSchoolDay = 3;

    void SetUp() override
    {
        ProjectFixture::SetUp();
        addSchool();
        exec(QStringLiteral(
                 "delete from res_config where keyname in ('ascoursegrid','asweektype');"
                 "insert into res_config(keyname,keyvalue) "
                 "values('ascoursegrid','datecol'),('asweektype','weekly');"
                 "insert into course_mutex(id,name,mutex_type,is_global,is_group) values"
                 " (1600,'<张老师>|<李老师>',2001,0,0),(1601,'<张老师>|<李老师>',2001,1,0),"
                 " (1602,'张老师;李老师等等',2201,0,0),(1603,'<李老师>|<张老师>',2001,0,0);"
                 "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex) "
                 "values"
                 " (1600,0,201,1,1),(1601,0,203,2,1),(1602,1,201,1,1),(1602,2,301,2,1);"
                 "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                 " values(1,%1,%2,1);")
                 .arg(kSchoolPeriod)
                 .arg(kSchoolDay));
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { texts << text; };
        SetMessageWindows(windows);
        host = std::make_unique<QWidget>();
        layout = new QHBoxLayout(host.get());
        layout->setContentsMargins(4, 4, 4, 4);
        grid = addGrid(2001);
        host->resize(820, 480);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    TMutexGrid *addGrid(int mutexType)
    {
        auto *g = new TMutexGrid(host.get());
        g->OnChange = [this](TMutexGrid *) { ++changes; };
        layout->addWidget(g);
        g->SetRuleSource(QStringLiteral("course.mutex.line"), mutexType);
        return g;
    }

    // A rule's stored is_mutex of a slot (and group when given); -1 without a line.
    int stored(int rule, int period, int weekday, int group = -1)
    {
        QString sql = QStringLiteral("select is_mutex from course_mutex_line where order_id=%1 and"
                                     " section_period_id=%2 and weekly_id=%3")
                          .arg(rule)
                          .arg(period)
                          .arg(weekday);
        if (group >= 0)
            sql += QStringLiteral(" and group_index=%1").arg(group);
        const QVariant v = value(sql);
        return v.isValid() ? v.toInt() : -1;
    }
    TCourseGridData cell(TMutexGrid *g, int period, int weekday)
    {
        TCourseGridData rec;
        EXPECT_TRUE(g->GetCellData().GetCellByKey(period, weekday, rec));
        return rec;
    }
    int mark(int period, int weekday, TMutexGrid *g = nullptr)
    {
        return cell(g ? g : grid, period, weekday).is_mutex;
    }
    QPoint cellOf(TMutexGrid *g, int period, int weekday)
    {
        int p = 0, w = 0, col = 0, row = 0;
        EXPECT_TRUE(g->GetCellData().IdsToIndexes(period, weekday, p, w));
        g->MapCell(w, p, col, row);
        return {col, row};
    }
    QString text(int period, int weekday, TMutexGrid *g = nullptr)
    {
        g = g ? g : grid;
        const QPoint c = cellOf(g, period, weekday);
        return g->Cells(c.x(), c.y());
    }
    QPoint centre(TMutexGrid *g, int period, int weekday)
    {
        const QPoint c = cellOf(g, period, weekday);
        return g->CellRect(c.x(), c.y()).center();
    }
    void toggle(int period, int weekday, TMutexGrid *g = nullptr)
    {
        g = g ? g : grid;
        int p = 0, w = 0;
        ASSERT_TRUE(g->GetCellData().IdsToIndexes(period, weekday, p, w));
        g->ToggleAt(w, p, 2);
    }
    QString lineRows()
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(QStringLiteral("select * from course_mutex_line order by id"), r, &msg));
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
    QHBoxLayout *layout = nullptr;
    TMutexGrid *grid = nullptr;
    QStringList boxes;
    QStringList texts;
    int answer = ID::OK;
    int changes = 0;
};
