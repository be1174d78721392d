#pragma once
// The five fixed-timetable tools: clear the fixed lessons of ticked classes
// or teachers, turn fixed lessons into the scheduled timetable for classes
// or teachers, and turn classes' scheduled timetables into fixed lessons.
#include "rules/prefix/TickToolDialog.h"

class QCheckBox;
struct TToolOutcome;

// The shared OK: refusals in the text window, the success box, close.
class TFixedTimetableTool : public TTickToolDialog
{
    Q_OBJECT
public:
    TFixedTimetableTool(const TTickPickerSpec &spec, const QString &caption, QWidget *parent = nullptr);

protected:
    void DoSave() override;
    // The write of the dialog over the ticked objects.
    virtual TToolOutcome run() = 0;
    virtual QString successText() const = 0;
    QList<int> ticked();
};

class Tfrmselclearclassfixed : public TFixedTimetableTool
{
    Q_OBJECT
public:
    explicit Tfrmselclearclassfixed(QWidget *parent = nullptr);

protected:
    TToolOutcome run() override;
    QString successText() const override;
};

class Tfrmselclearteacherfixed : public TFixedTimetableTool
{
    Q_OBJECT
public:
    explicit Tfrmselclearteacherfixed(QWidget *parent = nullptr);

protected:
    TToolOutcome run() override;
    QString successText() const override;
};

class Tfrmmakeclassfixedtimetable : public TFixedTimetableTool
{
    Q_OBJECT
public:
    explicit Tfrmmakeclassfixedtimetable(QWidget *parent = nullptr);

protected:
    TToolOutcome run() override;
    QString successText() const override;
};

class Tfrmmaketeacherfixedtimetable : public TFixedTimetableTool
{
    Q_OBJECT
public:
    explicit Tfrmmaketeacherfixedtimetable(QWidget *parent = nullptr);

protected:
    TToolOutcome run() override;
    QString successText() const override;
};

class Tfrmmakeclassfixed : public TFixedTimetableTool
{
    Q_OBJECT
public:
    explicit Tfrmmakeclassfixed(QWidget *parent = nullptr);
    QCheckBox *chkClear = nullptr; // "是否清空"

protected:
    TToolOutcome run() override;
    QString successText() const override;
};
