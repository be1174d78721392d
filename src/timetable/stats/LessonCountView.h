#pragma once
// 教师任课查询: the teaching plan's weekly hours grouped by the ticked
// dimensions (teacher, course, class, teacher group, place).
#include "timetable/stats/StatisticsViewBase.h"

class QPushButton;

class Tfrmcourseclasshourscount : public TStatisticsViewBase
{
    Q_OBJECT
public:
    explicit Tfrmcourseclasshourscount(QWidget *parent = nullptr);
    ~Tfrmcourseclasshourscount() override;

    TCheckComBo *cbbgroupby = nullptr;
    QPushButton *btnquery = nullptr;
    TSelFilterView *sfteacher = nullptr;
    TSelFilterView *sfcourse = nullptr;
    std::unique_ptr<TQMemTable> dsteacher, dscourse;

    // Dimensions 1 to 5 ticked.
    QList<bool> TickedDimensions() const;
    void RunQuery() override;
    bool Export() override;
    // After the list closed: 任教班级数 shows exactly with 教师.
    void GroupByClosed();

protected:
    void InitView() override;
    bool QueryInto(TQMemTable &result, QString &msg) override;

private:
    void showDimensionColumns();
    QString m_groupFields;
    QString m_filter;
    QList<bool> m_queriedDimensions;
};
