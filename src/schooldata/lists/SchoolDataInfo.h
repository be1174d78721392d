#pragma once
// The record editor of the school-data lists: the name box, the member's
// own inputs, the display order, the empty-name and duplicate checks, and
// save, save-and-continue and copy as every school-data editor does them.
// A member gives its texts, inputs and written values.
#include "core/db/UniConnection.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <functional>

class QFormLayout;
class QLineEdit;
class QSpinBox;
class TGridComboBox;
class TQMemTable;
class TRemoteApi;

class TfrmSchoolDataInfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    TfrmSchoolDataInfo(const char *model, const char *caption, const char *nameLabel,
                       QWidget *parent = nullptr);

    QLineEdit *edtname = nullptr;
    QSpinBox *edtsequence = nullptr;

protected:
    // The member's inputs, as rows of the editor's form.
    virtual void AddInputs(QFormLayout *form) {}
    virtual QString EmptyNameText() const = 0;
    virtual QString DuplicateText() const = 0; // %1: the name
    // Narrows the duplicate check to the records that count (fixed SQL).
    virtual QString DuplicateCondition() const { return QString(); }
    // The member's values after the name (trimmed). An update writes only
    // what the editor shows; an insert also the start values of the rest.
    virtual void WriteValues(TRemoteApi &api, const QString &name, bool isNew) = 0;
    // Fills the member's inputs from the record the list handed over.
    virtual void FillInputs() {}
    // The display order proposed for a copy (and for a new record, when the
    // member proposes one).
    virtual int NextSequence();
    // The member's start values for a new record.
    virtual void StartValues() {}
    // Result values of a save that closes the dialog.
    virtual void SetResults(const QString &name);

    // A chooser row of the form: a grid combo box of that object name and label.
    TGridComboBox *AddChooser(QFormLayout *form, const char *name, const char *label);
    // Wires a chooser: cleared text drops the id, a taken row of list or a
    // record picked by pick sets it; refresh and search load the list again.
    void WireChooser(TGridComboBox *box, TQMemTable *list, int *id, std::function<void(bool)> load,
                     bool (*pick)(TSqlParams &));

    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

    const char *const m_model;
    const char *const m_nameLabel;
};
