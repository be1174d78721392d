#pragma once
// "节次时间设置": start and end times of the listed periods in the period time
// grid, one pair or a spring and an autumn pair, with the two time settings.
// OK saves times and settings in one batch; import and clear write at once.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TImportExport;
class TQMemTable;
class TTimeGrid;

class Tfrmsectiontimesetting : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmsectiontimesetting(QWidget *parent = nullptr);
    ~Tfrmsectiontimesetting() override;

    QTabWidget *pgcmain = nullptr;
    TTimeGrid *TimeGrid = nullptr;
    QCheckBox *chkactivedifftime = nullptr;
    QCheckBox *chkprintshowtime = nullptr;
    QPushButton *btnimport = nullptr;
    QPushButton *btnexport = nullptr;
    QPushButton *btnclear = nullptr;

    // The listed periods as stored (row i is grid row i + 1).
    TQMemTable &dsSection() const { return *FSection; }

    void LoadPeriods();
    // The exchange descriptor: export entries, or "不指定" and the same for import.
    std::unique_ptr<TImportExport> MakeExchange(bool exportMode) const;
    // The rows an import dialog converted: checked, written, reloaded.
    void ImportTable(const TQMemTable &rows);
    void btnimportClick();
    void btnexportClick();
    void btnclearClick();

protected:
    void FormCreate() override;
    void DoSave() override;

private:
    std::unique_ptr<TQMemTable> FSection;
};
