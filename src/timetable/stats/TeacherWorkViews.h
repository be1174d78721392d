#pragma once
// 教师工作量统计 (lessons per teacher and course by period kind, with
// substitutions and leaves in a span of days) and 教师上课查询 (teachers with
// or without a lesson in chosen weekdays and periods).
#include "timetable/stats/StatisticsViewBase.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class Tfrmteacherworkcount : public TStatisticsViewBase
{
    Q_OBJECT
public:
    explicit Tfrmteacherworkcount(QWidget *parent = nullptr);
    ~Tfrmteacherworkcount() override;

    QLabel *lblcount = nullptr;
    QDateEdit *dptFrom = nullptr;
    QLabel *LabelTo = nullptr;
    QDateEdit *dptTo = nullptr;
    QPushButton *btnCalc = nullptr;

    void RunQuery() override;
    bool Export() override;

protected:
    void InitView() override;
    bool QueryInto(TQMemTable &result, QString &msg) override;

private:
    QDate m_from, m_to;
};

class Tfrmteacherhourscount : public TStatisticsViewBase
{
    Q_OBJECT
public:
    explicit Tfrmteacherhourscount(QWidget *parent = nullptr);
    ~Tfrmteacherhourscount() override;

    QPushButton *btnquery = nullptr;
    TCheckComBo *cbbWeekly = nullptr;
    TCheckComBo *cbbSection = nullptr;
    QRadioButton *rbyes = nullptr;
    QRadioButton *rbno = nullptr;

    void RunQuery() override;
    bool Export() override;

protected:
    void InitView() override;
    bool QueryInto(TQMemTable &result, QString &msg) override;

private:
    QString m_slots;
    bool m_withLesson = true;
    bool m_hasSlots = false;
};
