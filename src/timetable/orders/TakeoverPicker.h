#pragma once
// "选择代课教师": the teachers of a group with their lessons on the weekday
// ("上午3,晚上1") and their classes; teachers who teach in the slot on the
// day (the weekly timetable with that day's swaps and substitutions) are
// marked "该节有课" and cannot be chosen, nor can the replaced teacher.
#include "coursedata/DatedOrders.h"
#include "shell/baseforms/frmbasesview.h"

#include <QDate>
#include <QList>

#include <memory>

class QLabel;
class QLineEdit;
class QTreeView;
class TMemTreeModel;

class Tfrmseltakeoverteacher : public Tfrmbasesview
{
    Q_OBJECT
public:
    explicit Tfrmseltakeoverteacher(QWidget *parent = nullptr);
    ~Tfrmseltakeoverteacher() override;

    // Set by the caller before showing.
    int SectionPeriodId = 0;
    int WeeklyId = 0;
    int ReplacedTeacherId = 0;
    // The day of the substitution (invalid: the weekly timetable alone) and
    // the substitutions listed beside this one, not stored yet.
    QDate Day;
    QList<TOrderCover> Listed;

    QLabel *lblErrorInfo = nullptr;
    QLineEdit *edttext = nullptr;
    QPushButton *btnquery = nullptr;
    QPushButton *btnquerycategory = nullptr;
    QTreeView *DBTree = nullptr;
    std::unique_ptr<TQMemTable> dscategory;

    // The groups ("全部" first), then the teachers.
    void LoadGroups();
    // Weekday loads, classes and the slot mark of every listed teacher.
    void FillLoads();
    // The current teacher, unless refused (the refusal is shown).
    void SelectCurrent() override;

protected:
    void InitView() override;
    void BuildQuery() override;
    void AfterQuery(TQMemTable *data) override;
    void showEvent(QShowEvent *e) override;

private:
    int CurrentGroupId() const;

    TMemTreeModel *FTreeModel = nullptr;
    bool FTreeEvents = false;
    bool FShown = false;
};
