#pragma once
// 临时调课查询: the stored swap lines of the orders overlapping a span of
// days, for chosen teachers; deleting whole orders, the export (two rows per
// swap) and the prints "调课汇总账" and "调课通知单".
#include "shell/baseforms/frmbasehview.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class TImportExport;
class TSelFilterView;

class Tfrmcoursetimetableadjustquery : public Tfrmbasehview
{
    Q_OBJECT
public:
    explicit Tfrmcoursetimetableadjustquery(QWidget *parent = nullptr);
    ~Tfrmcoursetimetableadjustquery() override;

    QPushButton *btnquery = nullptr; // "查询"
    TSelFilterView *sfteacher = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpto = nullptr;
    QComboBox *cbbperiod = nullptr;
    std::unique_ptr<TQMemTable> dsteacher;

    // The span and teacher choice into the filter, then the query.
    void BuildFilter();
    QString Filter() const { return FFilter; }
    // "月份" changes nothing; "本年" the whole year; "N月" that month.
    void ApplyPeriodChoice(int index);
    // Asks, then deletes the orders of the ticked rows; true when deleted.
    bool DeleteCheckedOrders();
    // The export descriptor with its rows; null when its table could not be built.
    std::unique_ptr<TImportExport> MakeExport();
    void ExportSummary();
    bool PrintSummary(bool chooseTemplate);
    bool PrintNotice(bool chooseTemplate);

protected:
    void InitView() override;
    void ExecuteQuery() override;
    void AfterQuery() override;
    void GetCellText(TCellParams &params) override;
    void RefreshView(int code, int param) override;

private:
    void BuildTopPanel();
    void BuildColumns();
    void LoadTeachers();

    QString FFilter;
    QString FQueryError;
};
