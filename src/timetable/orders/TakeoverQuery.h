#pragma once
// "临时代课查询": the stored substitution lines of a date span and a teacher
// filter; deleting whole orders, the export, the summary ("代课汇总账") and
// the notices ("代课通知单").
#include "shell/baseforms/frmbasehview.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class TSelFilterView;

class Tfrmcoursetimetabletakeoverquery : public Tfrmbasehview
{
    Q_OBJECT
public:
    explicit Tfrmcoursetimetabletakeoverquery(QWidget *parent = nullptr);
    ~Tfrmcoursetimetabletakeoverquery() override;

    QPushButton *btnquery = nullptr;
    TSelFilterView *sfteacher = nullptr;
    QDateEdit *dtpfrom = nullptr;
    QDateEdit *dtpto = nullptr;
    QComboBox *cbbperiod = nullptr;
    std::unique_ptr<TQMemTable> dsteacher;

    QString Filter;
    void BuildFilter();
    // After the question; true when orders were deleted.
    bool DeleteCheckedOrders();
    bool ExportSummary();
    bool PrintSummary(bool chooseTemplate);
    bool PrintNotice(bool chooseTemplate);
    void LoadTeachers();

protected:
    void InitView() override;
    void ExecuteQuery() override;
    void AfterQuery() override;
    void GetCellText(TCellParams &params) override;

private:
    void PeriodChanged(int index);
    bool SendPrint(const char *category, const char *title, TQMemTable &master, TQMemTable &detail,
                   bool choose);
};
