#pragma once
// 临时调课: lessons of a class are swapped by dragging on a working copy of
// the timetable (never written); each swap joins the list of the order being
// composed, and "生成调课" stores the list as one swap order.
#include "rules/side/HandScheduleView.h"
#include "timetable/orders/SwapList.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;

class Tfrmcoursetimetableadjust : public THandScheduleView
{
    Q_OBJECT
public:
    explicit Tfrmcoursetimetableadjust(QWidget *parent = nullptr);
    ~Tfrmcoursetimetableadjust() override;

    TSwapList &SwapList() { return FList; }

    QDateEdit *dptFrom = nullptr;
    QDateEdit *dptTo = nullptr;
    QLineEdit *edtRemark = nullptr;
    QPushButton *btnMakeAdjustOrder = nullptr; // "生成调课"
    QPushButton *btnDelete = nullptr;          // "删除"
    QPushButton *btnClearAll = nullptr;        // "清空"
    TDataGrid *dbgrdhmain = nullptr;
    QLabel *lblErrorInfo = nullptr;

    // "生成调课": the checks, then the order; true when it was stored.
    bool MakeAdjustOrder();
    // "删除": the ticked rows leave the list, and the grid shows the stored
    // week with the swaps left in it.
    void DeleteChecked();
    // "清空": the list empties and the grid shows the stored week again.
    void ClearAll();
    // After the grid swapped A (source) with B; lists it or says why not.
    void RecordSwap(int srcPeriodId, int srcWeeklyId, int srcLesson, int destPeriodId, int destWeeklyId,
                    int destLesson);
    // The working timetable again with the listed swaps put back on it;
    // swaps that no longer apply leave the list and are named.
    void ReloadWithSwaps();
    // The swaps already stored for a day of the dates: their cells are
    // marked on the grid (hovering one names the swap), the hint counts
    // them. The number marked.
    int ShowStoredSwaps();

protected:
    void InitView() override;
    void RefreshView(int code, int param) override;

private:
    void BuildTopPanel();
    void BuildListPage();
    // After swaps left the list: the grid shows the stored week with those
    // left (its history goes with the ones that left), so that the next drag
    // is built on what the order will say; the list is shown again.
    void ListChanged();

    TSwapList FList;
    QString FCellHint; // the grid's own hint, before the stored swaps are counted
};
