#pragma once
// The editor of one forbidden-slot group of a kind: its display order, its
// state and its objects, picked from the kind's tick-tree picker. The group
// and its objects are written together on OK.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataGrid;
class TQMemTable;
struct TDisableKind;

class TDisableRuleEditor : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TDisableRuleEditor(const TDisableKind &kind, QWidget *parent = nullptr);
    ~TDisableRuleEditor() override;

    const TDisableKind &Kind() const { return FKind; }

    QLabel *lblsequence = nullptr;
    QSpinBox *edtsequence = nullptr;
    QCheckBox *chkactive = nullptr;
    QTabWidget *pcMain = nullptr;
    QPushButton *btnimport = nullptr;
    QPushButton *btndelete = nullptr;
    TDataGrid *dbgrdhMain = nullptr;
    // The group's objects: checked, id, the object id and the kind's names.
    std::unique_ptr<TQMemTable> dsmain;

    // Adds picked rows; objects already listed stay once.
    void MergeObjects(TQMemTable &picked);
    void btnimportClick();
    void btndeleteClick();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    void DefineObjectFields();
    void LoadGroupObjects(int id);
    int GetNextSequence();
    // False, after telling which, when an object or the edited rule was
    // deleted in another window.
    bool ObjectsStillStored(bool edit);
    void Rebind();

    const TDisableKind &FKind;
};
