#pragma once
// "临时代课": a teacher's week as the calendar week of the 代课日期 holds
// it (the stored timetable with each day's swaps, never written here); a
// double click on a lesson of that date lists it, the picker gives each
// listed lesson its substitute, and "生成代课" stores the list as one order.
#include "rules/side/HandScheduleView.h"
#include "timetable/orders/DatedTimetable.h"

#include <QDate>
#include <QList>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TDataGrid;
class Tfrmseltakeoverteacher;

class Tfrmcoursetimetabletakeover : public THandScheduleView
{
    Q_OBJECT
public:
    explicit Tfrmcoursetimetabletakeover(QWidget *parent = nullptr);
    ~Tfrmcoursetimetabletakeover() override;

    QDateEdit *dpttakeover = nullptr;
    QLineEdit *edtRemark = nullptr;
    QComboBox *cbbreason = nullptr;
    QPushButton *btnMakeAdjustOrder = nullptr; // "生成代课"
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClearAll = nullptr;
    QPushButton *btnSelTakeOverTeacher = nullptr;
    TDataGrid *dbgrdhmain = nullptr;
    std::unique_ptr<TQMemTable> dsmain;

    // The lessons of the grid's current cell into the list (a merged
    // lesson stands there in each of its classes), when the cell is on the
    // weekday of the 代课日期.
    void AddLesson();
    // The picker for the current row; true when a substitute was set.
    bool SelectSubstitute();
    // "生成代课": the order id, 0 when refused or not written.
    qint64 MakeOrder();
    void DeleteChecked();
    void ClearAll();
    // After a reload of the working timetable: rows whose lesson left its
    // slot leave the list, and are named.
    void DropStaleRows();

    // Runs on the picker just before it is shown modally (tests answer it).
    static std::function<void(Tfrmseltakeoverteacher *)> BeforePickerShown;

protected:
    void InitView() override;
    void RefreshView(int code, int param) override;

private:
    // The list's name columns widen to their longest listed name.
    void fitNames();
    // The swaps of the 代课日期's week put on the working timetable just read.
    void putDatedWeek();
    // Another date: another week is read, and the hint names it.
    void dateChanged();
    void showWeekHint();

    QDate FWeek; // Monday of the week shown
    QList<TDatedCell> FDatedCells;
};
