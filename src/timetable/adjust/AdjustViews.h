#pragma once
// The timetable adjustment views: one class, one teacher, or a class and a
// teacher side by side following each other, over the scheduled timetable.
#include "timetable/adjust/AdjustView.h"

// 班级单表调课
class Tfrmclassschedule : public TAdjustView
{
    Q_OBJECT
public:
    explicit Tfrmclassschedule(QWidget *parent = nullptr);

protected:
    void InitView() override;
};

// 教师单表调课: no re-scheduling and no saving, moves are stored as made.
class Tfrmteacherschedule : public TAdjustView
{
    Q_OBJECT
public:
    explicit Tfrmteacherschedule(QWidget *parent = nullptr);

protected:
    void InitView() override;
};

// 班级教师双表调课
class Tfrmclassteacherschedule : public TAdjustView
{
    Q_OBJECT
public:
    explicit Tfrmclassteacherschedule(QWidget *parent = nullptr);

protected:
    void InitView() override;
};

// Registers the adjustment views' class factories with the view registry.
void RegisterAdjustViews();
