#pragma once
// "临时代课": a teacher's week over the stored timetable (never written
// here); a double click on a lesson lists it, the picker gives each listed
// lesson its substitute, and "生成代课" stores the list as one order.
#include "rules/side/HandScheduleView.h"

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

    // The lesson of the grid's current cell into the list.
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
};
