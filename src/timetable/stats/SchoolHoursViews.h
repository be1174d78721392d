#pragma once
// 全校班级/教师/场地课程总表: the scheduled timetable of the whole school,
// one row per class, teacher or place and one column per weekday and period.
#include "timetable/stats/SchoolTables.h"
#include "timetable/stats/StatisticsViewBase.h"

class QCheckBox;
class QPushButton;

class TSchoolHoursView : public TStatisticsViewBase
{
    Q_OBJECT
public:
    TSchoolHoursView(TSchoolTableKind kind, QWidget *parent = nullptr);
    ~TSchoolHoursView() override;

    TSchoolTableKind Kind() const { return m_kind; }
    const TSlotAxis &Axis() const { return m_axis; }

    QPushButton *btnquery = nullptr;
    TSelFilterView *sfteacher = nullptr;
    TSelFilterView *sfcourse = nullptr;
    TSelFilterView *sfteachergroup = nullptr;
    TSelFilterView *sfclass = nullptr;
    TCheckComBo *cbbShow = nullptr;
    TCheckComBo *cbbGrade = nullptr;
    QCheckBox *chkCount = nullptr; // teacher table
    std::unique_ptr<TQMemTable> dsteacher, dscourse, dsteachergroup, dsclass;

    void RunQuery() override;
    bool Export() override;
    // 显示统计: the four count columns follow the box.
    void ShowCountColumns();

protected:
    void InitView() override;
    bool QueryInto(TQMemTable &result, QString &msg) override;
    void AfterQuery() override;

private:
    // Every part of a cell on its own line, whole: the columns widen to
    // their longest part and each row takes its tallest cell.
    void fitCells();
    // Slot fields and columns for the current calendar; rebuilt when it changed.
    void buildSlotColumns();
    bool m_rebuild = false;
    TSchoolTableKind m_kind;
    TSlotAxis m_axis;
    TSchoolTableQuery m_query;
};

class Tfrmschoolclasshourscount : public TSchoolHoursView
{
    Q_OBJECT
public:
    explicit Tfrmschoolclasshourscount(QWidget *parent = nullptr)
        : TSchoolHoursView(TSchoolTableKind::Class, parent)
    {
    }
};

class Tfrmschoolteacherhourscount : public TSchoolHoursView
{
    Q_OBJECT
public:
    explicit Tfrmschoolteacherhourscount(QWidget *parent = nullptr)
        : TSchoolHoursView(TSchoolTableKind::Teacher, parent)
    {
    }
};

class Tfrmschoolplacehourscount : public TSchoolHoursView
{
    Q_OBJECT
public:
    explicit Tfrmschoolplacehourscount(QWidget *parent = nullptr)
        : TSchoolHoursView(TSchoolTableKind::Place, parent)
    {
    }
};
