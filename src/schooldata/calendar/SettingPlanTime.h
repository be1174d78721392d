#pragma once
// "学校基本设置": the school's identity and calendar (year, term, layout, week
// set, working days, lessons per part of the day) above the school-wide day
// plan grid, on which slots are marked forbidden or fixed to a public
// course. Nothing of the settings or the marks is written before OK, which
// saves all in one transaction; a calendar change rebuilds the grid from the
// marks the dialog holds. The period-time and public-period buttons save
// weekdays and periods first, because those dialogs edit the stored rows,
// and the period counts with them, so stored counts and periods agree.
#include "grids/kinds/CourseSchoolDisableFixedData.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TQMemTable;
class TSectionGrid;

class TfrmSetttingPlanTime : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TfrmSetttingPlanTime(QWidget *parent = nullptr);
    ~TfrmSetttingPlanTime() override;

    QLineEdit *edtschoolname = nullptr;
    QLineEdit *edtschoolshortname = nullptr;
    QLineEdit *edttermname = nullptr;
    QSpinBox *edtyear = nullptr;
    QRadioButton *rbspr = nullptr;
    QRadioButton *rbfal = nullptr;
    QRadioButton *rbdatecol = nullptr;
    QRadioButton *rbdaterow = nullptr;
    QListWidget *clbWeekly = nullptr;
    QRadioButton *rbWeekly = nullptr;
    QRadioButton *rbweekend = nullptr;
    QSpinBox *edtMorningSessionCountSelfStudy = nullptr;
    QSpinBox *edtEveningSessionCountSelfStudy = nullptr;
    QSpinBox *edtMorningSessionCount = nullptr;
    QSpinBox *edtAfternoonSessionCount = nullptr;
    QSpinBox *edtEveningSessionCount = nullptr;
    QTabWidget *pgcmain = nullptr;
    QRadioButton *rbdisable = nullptr;
    QRadioButton *rbcourse = nullptr;
    QComboBox *cbbcourse = nullptr;
    QPushButton *btnpubliccourse = nullptr;
    QPushButton *btnbreaktime = nullptr;
    QPushButton *btnSectionTimeSetting = nullptr;
    QPushButton *btnUndo = nullptr;
    QPushButton *btnRedo = nullptr;
    QPushButton *btnClearAll = nullptr;
    QWidget *pnlmainmid = nullptr;
    QLabel *lbgridcellhint = nullptr;
    TSectionGrid *SectionGrid = nullptr;

    // The public courses of the picker: course_id, course_name (first row
    // the empty entry with 0).
    TQMemTable &dscourse() const { return *FCourses; }

    // The stored settings into the controls, then the grid rebuilt; runs in
    // the dialog's creation.
    void LoadSettings();
    // The grid rebuilt from the counts, layout, week set and ticks; writes
    // nothing.
    void ApplyCalendar(bool reloadWeekdays);
    void UpdateSummary();
    void UpdateTermName();
    void LoadPublicCourses();
    int CountCheckedWeekdays() const;
    // The text of the grid's total row.
    QString SummaryText() const { return FSummary; }

    void btnSectionTimeSettingClick();
    void btnbreaktimeClick();
    void btnpubliccourseClick();

protected:
    void FormCreate() override;
    void DoSave() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void BuildControls();
    // The period counts (and the day count of the stored week set) that the
    // buttons save with the periods; names the shown week set in memory.
    TSettingValues ShownCalendarSettings();
    void GridChanged();
    void GetMarkType(int &value, QString &text) const;
    void GridCellClicked();
    void InitCourseTable();

    std::unique_ptr<TQMemTable> FCourses;
    QString FSummary;
    // Set while the controls are filled or the weekday list is rebuilt:
    // their change signals then start nothing.
    bool FLoading = false;
};
