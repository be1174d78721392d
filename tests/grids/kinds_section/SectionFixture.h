#pragma once
// A template project (上午 201-208, 下午 301-306, … ids 101-506; weekdays
// 1-7, Monday to Friday active) with the school-wide day plan grid and its
// weekday list in a shown host. The mark brush is "禁排" unless a test sets
// markValue; message boxes are captured and answered with `answer`.
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/SectionGrid.h"
#include "shell/registry/ViewRegistry.h"
#include "support/ProjectFixture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class SectionFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return answer;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(windows);
        TSettings::Load();
    }
    void TearDown() override
    {
        breakDialogOpened() = nullptr;
        host.reset();
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // The public-period dialog runs opened, then closes with OK. The first
    // registration of a view class stays for the process, so it calls
    // whatever the test at hand set.
    void onBreakDialog(std::function<void()> opened)
    {
        breakDialogOpened() = std::move(opened);
        RegisterViewClass(QStringLiteral("Tfrmclassbreaktime"), [](QWidget *parent) -> QWidget * {
            if (breakDialogOpened())
                breakDialogOpened()();
            auto *dialog = new QDialog(parent);
            QTimer::singleShot(0, dialog, &QDialog::accept);
            return dialog;
        });
    }
    static std::function<void()> &breakDialogOpened()
    {
        static std::function<void()> opened;
        return opened;
    }

    // The grid as the settings dialog opens it.
    void open()
    {
        host = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(host.get());
        list = new QListWidget(host.get());
        list->setAccessibleName(QStringLiteral("工作日"));
        list->setMaximumWidth(90);
        grid = new TSectionGrid(host.get());
        layout->addWidget(list);
        layout->addWidget(grid, 1);
        grid->OnGetMarkType = [this](int &value, QString &text) {
            value = markValue;
            text = markText;
        };
        grid->OnChange = [this](TCourseGrid *) { ++changes; };
        host->resize(820, 480);
        host->show();
        grid->LoadWeekdayList(list, false);
    }
    bool apply(int reading, int morning, int afternoon, int evening = 0, int study = 0, bool reload = false)
    {
        return grid->ApplyPlanSettings(reading, study, morning, afternoon, evening, list, true, reload,
                                       false);
    }
    void tick(int row, bool on) { list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

    // (time_type, section_index, is_course) of the grid's period rows.
    QList<QList<int>> periodShape()
    {
        QList<QList<int>> rows;
        const TQMemTable &t = grid->GetCellData().Periods();
        for (int i = 0; i < t.RecordCount(); ++i)
            rows << QList<int>{t.RowValue(i, t.FieldIndex(QStringLiteral("time_type"))).toInt(),
                               t.RowValue(i, t.FieldIndex(QStringLiteral("section_index"))).toInt(),
                               t.RowValue(i, t.FieldIndex(QStringLiteral("is_course"))).toInt()};
        return rows;
    }
    QList<int> periodIds()
    {
        QList<int> ids;
        const TQMemTable &t = grid->GetCellData().Periods();
        for (int i = 0; i < t.RecordCount(); ++i)
            ids << t.RowValue(i, t.FieldIndex(QStringLiteral("id"))).toInt();
        return ids;
    }
    void toggle(int period, int weekday)
    {
        int p = 0, w = 0;
        ASSERT_TRUE(grid->GetCellData().IdsToIndexes(period, weekday, p, w)) << period << "-" << weekday;
        grid->ToggleAt(w, p, 2);
    }
    // The cell's mark; -1 when the slot is not shown.
    int mark(int period, int weekday)
    {
        TCourseGridData rec;
        return grid->GetCellData().GetCellByKey(period, weekday, rec) ? rec.is_schedule : -1;
    }
    int line(int period, int weekday)
    {
        const QVariant v = value(QStringLiteral("select is_schedule from course_disable_line where order_id=1"
                                                " and section_period_id=%1 and weekly_id=%2")
                                     .arg(period)
                                     .arg(weekday));
        return v.isValid() ? v.toInt() : -1;
    }
    // Every row of the tables the save writes, as text.
    QString dump()
    {
        QString out;
        for (const char *table :
             {"res_config", "school_section_weekly", "school_section_period", "course_disable_line"}) {
            TSqlRows r;
            QString msg;
            EXPECT_TRUE(con().QueryRows(
                QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)), r, &msg));
            out += QLatin1String(table) + QLatin1Char('\n');
            for (const auto &row : r.Rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
        return out;
    }

    std::unique_ptr<QWidget> host;
    QListWidget *list = nullptr;
    TSectionGrid *grid = nullptr;
    QStringList boxes;
    int answer = ID::OK;
    int markValue = 1;
    QString markText;
    int changes = 0;
};
