#pragma once
// Base of the list dialogs of the school data. Opened from the menu it is a
// maintenance list (new, edit, copy, delete, import, export); opened by a
// picker in selection mode (PickMode 2) its OK button, a double click or
// Enter hands the current row back through DataApi's result document.
// Copy, edit, delete and export wait for a listed row.
#include "shell/baseforms/GridFormBase.h"

class QPushButton;

class Tfrmbasesview : public TGridFormBase
{
    Q_OBJECT
public:
    explicit Tfrmbasesview(QWidget *parent = nullptr);
    ~Tfrmbasesview() override;

    QWidget *pnlbtm;
    QPushButton *btnok;
    QPushButton *btncancel;

    int PickMode = 0;
    // The query of the list, set by BuildQuery before each refresh; the
    // field list ends with ",0 as checked".
    QString ModelName;
    QString QueryWhere;
    QString QueryFields;

    void SetPickMode(int mode);
    void SetViewMode(int mode) { SetPickMode(mode); }
    void Refresh();
    bool GetCheckedIds(QString &idWhere, QString &keyWhere, const QString &keyField);
    // Asks, then deletes the ticked rows (the current one when none) with
    // the reference check; True when rows were deleted. An empty list asks
    // nothing.
    bool DeleteChecked();

    void btnokClick() { DoOk(); }
    void btncancelClick() { done(QDialog::Rejected); }

    virtual void SelectCurrent() {}

protected:
    virtual void InitView() {}
    virtual void DoNew() {}
    virtual void DoEdit() {}
    virtual void DoCopy() {}
    virtual void DoDelete() {}
    virtual void DoExport() {}
    virtual void DoImport() {}
    virtual void DoOk() { SelectCurrent(); }
    virtual void SpareHook1() {}
    virtual void SpareHook2() {}
    virtual void BuildQuery() {}
    virtual void AfterRefresh() {}
    // After the grid shows the rows a refresh read.
    virtual void AfterBind() {}
    virtual void SelectionChanged() {}
    virtual void AfterQuery(TQMemTable *data) {}

    // Hands the current row back: RecordId, Accepted 1, OK. For the derived
    // SelectCurrent after it wrote the result values.
    void AcceptCurrent();

    void FormCreate() override;
    void OnGridDoubleClick() override;
    void OnGridSelectionChanged() override { SelectionChanged(); }
    void OnKeyRelease(int key, Qt::KeyboardModifiers shift) override;

private:
    void RegisterActions();
};
