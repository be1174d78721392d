#pragma once
// The editor of one weekday exclusion: its objects, as one list whose
// members exclude each other or as two groups against each other, the
// weekdays on which it holds, its display order and flags. New, edit and
// copy modes as every record editor; the rule goes in one document on OK.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TCheckComBo;
class TDataGrid;
class TQMemTable;
struct TWeeklyMutexMember;

class TWeeklyMutexEditor : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TWeeklyMutexEditor(const TWeeklyMutexMember &member, QWidget *parent = nullptr);
    ~TWeeklyMutexEditor() override;

    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkactive = nullptr;
    QCheckBox *chkgroups = nullptr;
    QCheckBox *chkclass = nullptr;
    QLabel *lblSelDate = nullptr;
    TCheckComBo *cbbWeekly = nullptr;
    QTabWidget *pcMain = nullptr;
    QGroupBox *pnlLeft1 = nullptr;
    QGroupBox *pnlLeft2 = nullptr;
    QLabel *lblequ = nullptr;
    QPushButton *btnimport1 = nullptr;
    QPushButton *btnimport2 = nullptr;
    QPushButton *btndelete1 = nullptr;
    QPushButton *btndelete2 = nullptr;
    TDataGrid *dbgrdh1 = nullptr;
    TDataGrid *dbgrdh2 = nullptr;
    std::unique_ptr<TQMemTable> dsmain1;  // group 1, or the single list
    std::unique_ptr<TQMemTable> dsmain2;  // group 2
    std::unique_ptr<TQMemTable> dsWeekly; // the weekdays offered

    const TWeeklyMutexMember &Member() const { return m_member; }
    int MutexType() const;

    // The weekdays of the current week type into dsWeekly and the box.
    void LoadWeekdays();
    // The rule's objects into the groups and its weekdays ticked (the
    // ticks stay when the rule has no weekday row); id 0 empties the groups.
    void LoadGroupObjects(int id);
    // The picker on group 1 or 2; the picked objects not listed yet are added.
    void PickObjects(int group);
    // Drops the ticked objects of group 1 or 2.
    void DeleteCheckedObjects(int group);
    // The ticked weekdays (id, name) in the order of the box.
    void CollectWeekdays(TQMemTable &dest) const;

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    QGroupBox *buildGroup(int group, QWidget *host);
    void setUpGrid(int group);
    void rebind(int group);
    void dropVanishedObjects();
    int nextSequence();

    const TWeeklyMutexMember &m_member;
};
